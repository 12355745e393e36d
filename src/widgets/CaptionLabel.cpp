/*
 * Draws a plain-text label as a stack of paragraphs, one per line break, each laid out on its own
 * with optional word wrap and a hanging indent after a leading bullet. The template layOut does
 * the splitting and line placement and hands each finished QTextLayout to a visitor; textHeight,
 * lineCount and paintEvent differ only in that visitor. A centred or bottom-aligned label is laid
 * out twice per paint: once to find the top, then again to draw.
 */
#include "widgets/CaptionLabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

CaptionLabel::CaptionLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

template <typename Visit> qreal CaptionLabel::layOut(Visit &&visit) const
{
    const QRect area = contentsRect();
    // Only the horizontal part of alignment() goes into the option, made visual for the direction
    // and marked absolute so it is not mirrored again; paintEvent applies the vertical part.
    QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask)
                       | Qt::AlignAbsolute);
    option.setTextDirection(layoutDirection());
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);

    // Split by hand, not by a regular expression: the first paint of the
    // main window need not load and compile one.
    const QString shown = text();
    QStringList paragraphs;
    qsizetype start = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] != u'\n' && shown[i] != u'\r')
            continue;
        paragraphs << shown.mid(start, i - start);
        // A CR LF pair counts as one break: "a\r\nb" gives "a" and "b", with no empty paragraph
        // between them.
        if (shown[i] == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    paragraphs << shown.mid(start);
    // A line break ends the line before it; it does not open another.
    if (paragraphs.size() > 1 && paragraphs.last().isEmpty())
        paragraphs.removeLast();
    // A bulleted paragraph's wrapped lines start under its text, not under
    // its bullet.
    const QString bullet = QStringLiteral("\u2022 ");
    const qreal bulletWidth = QFontMetricsF(font()).horizontalAdvance(bullet);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    qreal y = 0;
    for (const QString &paragraph : std::as_const(paragraphs)) {
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        // Hangs only when the bullet is narrower than half the area: a 12-pixel bullet indents
        // wrapped lines by 12 in a 200-pixel area, and not at all in a 20-pixel one.
        const qreal hang = paragraph.startsWith(bullet) && bulletWidth < area.width() / 2 ? bulletWidth : 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            const qreal indent = line.lineNumber() > 0 ? hang : 0;
            line.setLineWidth(area.width() - indent);
            // Right to left, the line stays at x 0 and its narrower width leaves the gap on the
            // right, under the bullet.
            line.setPosition(QPointF(rightToLeft ? 0 : indent, y));
            // y runs on across paragraphs, so each layout sits below the previous one and the
            // final y is the total height.
            y += line.height();
        }
        layout.endLayout();
        visit(layout);
    }
    return y;
}

qreal CaptionLabel::textHeight() const
{
    return layOut([](const QTextLayout &) {});
}

int CaptionLabel::lineCount() const
{
    int lines = 0;
    layOut([&lines](const QTextLayout &layout) { lines += layout.lineCount(); });
    return lines;
}

void CaptionLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    qreal top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - textHeight()) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - textHeight();
    layOut([&](const QTextLayout &layout) { layout.draw(&painter, QPointF(area.left(), top)); });
}
