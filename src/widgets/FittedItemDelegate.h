#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// Items of a list whose texts are never cut: a text too wide for the view
// is drawn in a smaller font, down to a floor, and past that elided in the
// middle, with the whole text as the item's tooltip. No item is wider than
// the view, so the view needs no sideways scroll bar. The sizes of the
// items do not depend on their texts, so a list of any length lays out at
// once (QListView::setUniformItemSizes).
class FittedItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FittedItemDelegate(QAbstractItemView *view, qreal floorPointSize = 8);

    // The font and the text of an item as they are drawn in the view's present width.
    QFont shownFont(const QModelIndex &index) const;
    QString shownText(const QModelIndex &index) const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    // The room for a text in the view's width, in pixels.
    qreal room() const;
    QFont fitted(const QString &text, const QFont &font) const;

    QAbstractItemView *m_view;
    qreal m_floor;
    mutable bool m_measuring = false;
};
