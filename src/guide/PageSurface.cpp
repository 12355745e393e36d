#include "guide/PageSurface.h"

#include "shell/Twips.h"

#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int LinePitchTwips = 270;
// Keeps the first letter of a line off the surface's right edge.
constexpr int RightMarginTwips = 45;

const QString LineBreak = QStringLiteral("\r\n");

} // namespace

PageSurface::PageSurface(QWidget *parent) : QWidget(parent)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(12);
    setFont(font);
    setLayoutDirection(Qt::RightToLeft);
    QPalette surface = palette();
    surface.setColor(QPalette::Window, Qt::white);
    setPalette(surface);
    setAutoFillBackground(true);
    m_colour = surface.color(QPalette::WindowText);
}

int PageSurface::linePitch()
{
    return tw(LinePitchTwips);
}

void PageSurface::clear()
{
    m_lines.clear();
    m_nextRow = 0;
    update();
}

void PageSurface::setDrawingColour(const QColor &colour)
{
    m_colour = colour;
}

void PageSurface::printLine(const QString &text)
{
    m_lines.append({m_colour, text, m_nextRow});
    m_nextRow += 1 + int(text.count(LineBreak));
    update();
}

void PageSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    const qreal right = width() - tw(RightMarginTwips);

    // Every line is its own right-to-left paragraph, also one that starts with
    // a Latin word, and ends at the right edge.
    QTextOption option(Qt::AlignRight | Qt::AlignAbsolute);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);

    for (const PrintedLine &line : m_lines) {
        painter.setPen(line.colour);
        int row = line.row;
        for (const QString &part : line.text.split(LineBreak)) {
            const int top = row++ * linePitch();
            if (top >= height())
                return;
            if (part.isEmpty())
                continue;
            QTextLayout layout(part, font(), this);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine textLine = layout.createLine();
            textLine.setLineWidth(right);
            layout.endLayout();
            // The line's box is the surface's width; the alignment puts the text at its right end.
            textLine.setPosition(QPointF(0, 0));
            textLine.draw(&painter, QPointF(0, top));
        }
    }
}
