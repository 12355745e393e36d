/*
 * Keeps each item's text within its view's viewport width by shrinking the font, and below a floor
 * size by eliding the text in the middle. initStyleOption alone decides the drawn font and elide
 * mode. shownFont and shownText rebuild a style option through it to report what is drawn, and
 * helpEvent compares shownText with the full text to decide on a tooltip. sizeHint switches
 * fitting off through m_measuring, so the size is taken with the unchanged font.
 */
#include "widgets/FittedItemDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

#include <cmath>

FittedItemDelegate::FittedItemDelegate(QAbstractItemView *view, qreal floorPointSize)
    : QStyledItemDelegate(view), m_view(view), m_floor(floorPointSize)
{
}

qreal FittedItemDelegate::room() const
{
    // The margins the style keeps on either side of an item's text.
    const int margin = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
    return m_view->viewport()->width() - 2 * margin;
}

QFont FittedItemDelegate::fitted(const QString &text, const QFont &font) const
{
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    // The font comes back unchanged when the text already fits, has no width, or the viewport
    // leaves no room.
    if (natural <= room() || natural <= 0 || room() <= 0)
        return font;
    QFont shown = font;
    // Half points at a time, so that the text comes out as wide as it can.
    for (qreal size = std::floor(font.pointSizeF() * room() / natural * 2) / 2; size > m_floor; size -= 0.5) {
        // The first size is the proportional estimate rounded down to a half point: 12 pt text 240
        // pixels wide in 200 pixels of room starts at 10 pt. Each size that fails steps down by
        // 0.5 while it stays above the floor.
        shown.setPointSizeF(size);
        if (QFontMetricsF(shown).horizontalAdvance(text) <= room())
            return shown;
    }
    // Reached when no size above the floor fits: 10 pt text 300 wide in 200 of room estimates 6.5,
    // so with the default floor of 8 the loop never runs and 8 is used. A font already below the
    // floor keeps its size.
    shown.setPointSizeF(qMin(m_floor, font.pointSizeF()));
    return shown;
}

QFont FittedItemDelegate::shownFont(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    option.initFrom(m_view);
    // Goes through the override below, so the font is the fitted one unless a sizeHint is in
    // progress.
    initStyleOption(&option, index);
    return option.font;
}

QString FittedItemDelegate::shownText(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    option.initFrom(m_view);
    initStyleOption(&option, index);
    // Elides with the fitted font in the same room the font was fitted to, matching the drawing;
    // text that comes back unchanged was not cut.
    return QFontMetricsF(option.font).elidedText(option.text, Qt::ElideMiddle, room());
}

void FittedItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // While sizeHint measures, the option keeps the model's own font, so the hint does not shrink
    // with the text.
    if (m_measuring)
        return;
    option->font = fitted(option->text, option->font);
    // The metrics are replaced too, so anything that measures through option->fontMetrics sees the
    // fitted font.
    option->fontMetrics = QFontMetrics(option->font);
    option->textElideMode = Qt::ElideMiddle;
}

QSize FittedItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // As high as a line in the view's own font, whatever the text, and never
    // wider than the view.
    m_measuring = true;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    m_measuring = false;
    return {qMin(size.width(), m_view->viewport()->width()), size.height()};
}

bool FittedItemDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    // A tooltip shows only for non-empty text that was elided; otherwise any tooltip still showing
    // is hidden.
    if (!text.isEmpty() && shownText(index) != text)
        QToolTip::showText(event->globalPos(), text, view, view->visualRect(index));
    else
        QToolTip::hideText();
    // The tooltip event is consumed either way, so the base class does not handle it.
    return true;
}
