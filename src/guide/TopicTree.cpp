#include "content/Literal.h"
#include "guide/FamilyTrees.h"
#include "guide/frm02TDA.h"

#include <QCoreApplication>
#include <QTreeWidget>

namespace {

const QColor SectionBlue(0, 0, 255);

} // namespace

void LayoutTreeRightToLeft(QTreeWidget *tree)
{
    tree->setLayoutDirection(Qt::RightToLeft);
    // When the selection moves, the view repaints a right-to-left row without
    // its branch area, which keeps the old highlight: repaint the whole view.
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, tree->viewport(),
                     qOverload<>(&QWidget::update));
    tree->viewport()->update();
}

void frm02TDA::addNodes(std::span<const NodeGroup> groups)
{
    for (const NodeGroup &group : groups) {
        QTreeWidgetItem *parent = nullptr;
        if (!group.parentKey.empty()) {
            parent = m_nodeKeys.value(fromView(group.parentKey));
            if (!parent)
                continue;
        }
        for (const TreeNode &node : group.nodes) {
            auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TVW1);
            item->setText(0, fromView(node.text));
            if (!parent)
                item->setForeground(0, SectionBlue);
            if (!node.key.empty())
                m_nodeKeys.insert(fromView(node.key), item);
        }
    }
}

void frm02TDA::FillTreeCommon()
{
    ClearPage();
    TVW1->clear();
    m_nodeKeys.clear();
    addNodes(commonTree());
}

void frm02TDA::FillTreeModelsNT()
{
    addNodes({&modelNodes(PhoneSeries::NT), 1});
}

void frm02TDA::FillTreeModelsDT()
{
    addNodes({&modelNodes(PhoneSeries::DT), 1});
}

void frm02TDA::FillTreeModelsT7600()
{
    addNodes({&modelNodes(PhoneSeries::T7600), 1});
}

void frm02TDA::FillTreeSimple()
{
    ClearPage();
    TVW1->clear();
    m_nodeKeys.clear();
    // Lets the emptied tree paint before the rebuild; clicks wait until it is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    addNodes(simpleTree());
}
