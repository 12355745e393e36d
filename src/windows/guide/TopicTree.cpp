#include "windows/guide/TopicTree.h"

#include "domain/guide/FamilyTrees.h"
#include "widgets/FocusMark.h"
#include "widgets/Look.h"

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

TopicTree::TopicTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TVW1"));
    // As the title over it reads.
    setAccessibleName(QStringLiteral("רשימת נושאים"));
    FocusMark::attach(this);
    setFont(Look::arial(12));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A node's whole text is shown inside the tree's width: a long one wraps
    // onto a second line. No horizontal scroll bar covers the chosen node.
    setTextElideMode(Qt::ElideNone);
    setWordWrap(true);
    setUniformRowHeights(false);
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(QHeaderView::Stretch);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { emit topicChosen(item->text(0)); });
    // Enter on a node shows it as a click does.
    connect(this, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { emit topicChosen(item->text(0)); });
    LayoutTreeRightToLeft(this);
}

void TopicTree::showFamily(const Family &family)
{
    if (family.systemPhone) {
        FillTreeCommon();
        switch (family.series) {
        case PhoneSeries::NT:
            FillTreeModelsNT();
            break;
        case PhoneSeries::DT:
            FillTreeModelsDT();
            break;
        case PhoneSeries::T7600:
            FillTreeModelsT7600();
            break;
        }
    } else {
        FillTreeSimple();
    }
}

void TopicTree::reveal(const QString &text)
{
    const QList<Navigator::Tree::Node> &nodes = m_tree.nodes();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].text != text)
            continue;
        QTreeWidgetItem *item = m_items[i];
        for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        setCurrentItem(item);
        scrollToItem(item);
        return;
    }
}

QString TopicTree::chosenTopic() const
{
    // Chosen is selected: the keyboard's first stand on a node chooses nothing.
    const QList<QTreeWidgetItem *> chosen = selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text(0);
}

void TopicTree::addNodes(std::span<const NodeGroup> groups)
{
    for (const int index : m_tree.add(groups)) {
        const Navigator::Tree::Node &node = m_tree.nodes()[index];
        auto *item = node.parent >= 0 ? new QTreeWidgetItem(m_items[node.parent]) : new QTreeWidgetItem(this);
        item->setText(0, node.text);
        if (node.parent < 0)
            item->setForeground(0, SectionBlue);
        m_items.append(item);
    }
}

void TopicTree::emptyTree()
{
    clear();
    m_tree.clear();
    m_items.clear();
}

void TopicTree::FillTreeCommon()
{
    emptyTree();
    addNodes(commonTree());
}

void TopicTree::FillTreeModelsNT()
{
    addNodes({&modelNodes(PhoneSeries::NT), 1});
}

void TopicTree::FillTreeModelsDT()
{
    addNodes({&modelNodes(PhoneSeries::DT), 1});
}

void TopicTree::FillTreeModelsT7600()
{
    addNodes({&modelNodes(PhoneSeries::T7600), 1});
}

void TopicTree::FillTreeSimple()
{
    emptyTree();
    // Lets the emptied tree paint before the rebuild; clicks wait until it is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    addNodes(simpleTree());
}

void TopicTree::focusInEvent(QFocusEvent *event)
{
    // The keyboard needs a node to stand on, and the eye its mark: the first
    // node, neither chosen nor opened.
    if (!currentItem() && topLevelItemCount() > 0)
        selectionModel()->setCurrentIndex(indexFromItem(topLevelItem(0)), QItemSelectionModel::NoUpdate);
    QTreeWidget::focusInEvent(event);
}
