/*
 * Draws a single-line plain-text label in a shrunken font, and below a floor size elided in the
 * middle, while text() keeps the full string. shownFont picks the size for the width room leaves,
 * shownText elides with that font, and paintEvent draws the result. event shows the full text as a
 * tooltip only when shownText differs from it. Each call recomputes all of this from the present
 * geometry.
 */
#include "widgets/FittedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <cmath>

FittedLabel::FittedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

qreal FittedLabel::room() const
{
    // A negative indent counts as none; the margin comes off both sides.
    return contentsRect().width() - qMax(indent(), 0) - 2 * margin();
}

QFont FittedLabel::shownFont() const
{
    QFont shown = font();
    const qreal natural = QFontMetricsF(shown).horizontalAdvance(text());
    if (natural <= room() || natural <= 0)
        return shown;
    // Half points at a time, so that the text comes out as wide as it can.
    qreal size = std::floor(font().pointSizeF() * room() / natural * 2) / 2;
    for (; size > m_floor; size -= 0.5) {
        shown.setPointSizeF(size);
        if (QFontMetricsF(shown).horizontalAdvance(text()) <= room())
            return shown;
    }
    shown.setPointSizeF(qMin(m_floor, font().pointSizeF()));
    return shown;
}

QString FittedLabel::shownText() const
{
    return QFontMetricsF(shownFont()).elidedText(text(), Qt::ElideMiddle, room());
}

void FittedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(shownFont());
    painter.setPen(palette().color(foregroundRole()));
    QRectF area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int indented = qMax(indent(), 0);
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment());
    // The indent comes off the edge the text is aligned to; centred text keeps the full width.
    if (horizontal & Qt::AlignRight)
        area.adjust(0, 0, -indented, 0);
    else if (horizontal & Qt::AlignLeft)
        area.adjust(indented, 0, 0, 0);
    QTextOption option(horizontal | (alignment() & Qt::AlignVertical_Mask) | Qt::AlignAbsolute);
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(area, shownText(), option);
}

bool FittedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const QString shown = shownText();
        // The tooltip appears only when the text was elided, not when it was only shrunk; the
        // event is consumed either way.
        if (shown != text())
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}
