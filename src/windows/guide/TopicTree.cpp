#include "domain/guide/FamilyTrees.h"
#include "windows/guide/frm02TDA.h"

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
    for (const int index : m_tree.add(groups)) {
        const Navigator::Tree::Node &node = m_tree.nodes()[index];
        auto *item = node.parent >= 0 ? new QTreeWidgetItem(m_items[node.parent]) : new QTreeWidgetItem(TVW1);
        item->setText(0, node.text);
        if (node.parent < 0)
            item->setForeground(0, SectionBlue);
        m_items.append(item);
    }
}

void frm02TDA::FillTreeCommon()
{
    ClearPage();
    TVW1->clear();
    m_tree.clear();
    m_items.clear();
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
    m_tree.clear();
    m_items.clear();
    // Lets the emptied tree paint before the rebuild; clicks wait until it is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    addNodes(simpleTree());
}
