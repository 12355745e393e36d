#include "domain/guide/FamilyTrees.h"
#include "windows/guide/frm02TDA.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

const QColor SectionBlue(0, 0, 255);

// Measures a wrapped node in the width its row really has: the view offers
// the whole column, also to a node indented under its section.
class IndentedWrapDelegate : public QStyledItemDelegate {
public:
    explicit IndentedWrapDelegate(QTreeView *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        int depth = m_tree->rootIsDecorated() ? 1 : 0;
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            ++depth;
        QStyleOptionViewItem narrowed(option);
        narrowed.rect.setWidth(m_tree->header()->sectionSize(0) - depth * m_tree->indentation());
        // The style wraps only within a valid rectangle.
        narrowed.rect.setHeight(qMax(1, option.rect.height()));
        narrowed.features |= QStyleOptionViewItem::WrapText;
        return QStyledItemDelegate::sizeHint(narrowed, index);
    }

private:
    QTreeView *m_tree;
};

} // namespace

void LayoutTreeRightToLeft(QTreeWidget *tree)
{
    tree->setLayoutDirection(Qt::RightToLeft);
    tree->setItemDelegate(new IndentedWrapDelegate(tree));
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
