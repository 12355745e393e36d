#include "widgets/PageSurface.h"

#include "widgets/Look.h"
#include "widgets/PageSurfaceAccessible.h"
#include "widgets/Twips.h"

#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace {

constexpr int LinePitchTwips = 270;
// Keep the text off the surface's top and right edges.
constexpr int TopMarginTwips = 90;
constexpr int RightMarginTwips = 90;

const QString LineBreak = QStringLiteral("\r\n");

// Behind a marked word, as a highlighter marks it on paper.
const QColor MarkYellow(255, 236, 110);

// One printed line laid out as its own right-to-left paragraph, also one that
// starts with a Latin word, ending at the right edge: the line's box is the
// surface's width, and the alignment puts the text at its right end.
QTextLine layOutLine(QTextLayout &layout, qreal right)
{
    QTextOption option(Qt::AlignRight | Qt::AlignAbsolute);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(right);
    layout.endLayout();
    line.setPosition(QPointF(0, 0));
    return line;
}

} // namespace

PageSurface::PageSurface(QWidget *parent) : QWidget(parent)
{
    setFont(Look::arial(12));
    setLayoutDirection(Qt::RightToLeft);
    QPalette surface = palette();
    surface.setColor(QPalette::Window, Qt::white);
    setPalette(surface);
    setAutoFillBackground(true);
    m_colour = surface.color(QPalette::WindowText);
    static const bool readable = (QAccessible::installFactory(&PageSurfaceAccessible::factory), true);
    Q_UNUSED(readable);
}

int PageSurface::linePitch()
{
    return tw(LinePitchTwips);
}

int PageSurface::topMargin()
{
    return tw(TopMarginTwips);
}

int PageSurface::rightMargin()
{
    return tw(RightMarginTwips);
}

void PageSurface::setDrawnForm(DrawnForm form)
{
    m_drawnForm = std::move(form);
    m_layouts.clear();
    update();
}

void PageSurface::clear()
{
    m_lines.clear();
    m_marks.clear();
    m_nextRow = 0;
    update();
}

void PageSurface::setMarks(const QList<QList<Stretch>> &marks)
{
    m_marks = marks;
    update();
}

void PageSurface::paintMarks(QPainter &painter, const QString &part, qsizetype offset,
                             const QList<Stretch> &marks, int top) const
{
    // Laid out as the line itself is, so that the highlight sits under its words.
    const QString drawn = m_drawnForm ? m_drawnForm(part) : part;
    QTextLayout layout(drawn, font(), this);
    const QTextLine line = layOutLine(layout, width() - tw(RightMarginTwips));
    // The drawn form only adds characters: the printed ones keep their order.
    QList<qsizetype> at(part.size() + 1);
    for (qsizetype i = 0, j = 0; i <= part.size(); ++i) {
        while (i < part.size() && j < drawn.size() && drawn[j] != part[i])
            ++j;
        at[i] = i < part.size() ? j++ : drawn.size();
    }
    for (const auto &[start, length] : marks) {
        const qsizetype from = at[qBound<qsizetype>(0, start - offset, part.size())];
        const qsizetype to = at[qBound<qsizetype>(0, start + length - offset, part.size())];
        if (from >= to)
            continue;
        // By the glyphs the characters became: in a line of both directions a
        // stretch ("52" of "*52") need not run between two cursor positions.
        for (const QGlyphRun &glyphs : layout.glyphRuns(int(from), int(to - from))) {
            const QRectF box = glyphs.boundingRect();
            painter.fillRect(QRectF(box.left(), top, box.width(), line.height()), MarkYellow);
        }
    }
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

const PageSurface::LaidOutLine &PageSurface::laidOut(const QString &text) const
{
    if (m_layoutWidth != width()) {
        m_layouts.clear();
        m_layoutWidth = width();
    }
    if (const LaidOutLine *kept = m_layouts.object(text))
        return *kept;
    const qreal right = width() - tw(RightMarginTwips);
    QTextLayout layout(m_drawnForm ? m_drawnForm(text) : text, font(), this);
    const QTextLine line = layOutLine(layout, right);
    auto *laid = new LaidOutLine{layout.glyphRuns(), line.naturalTextWidth()};
    m_layouts.insert(text, laid);
    return *laid;
}

int PageSurface::textLeft(int row) const
{
    const qreal right = width() - tw(RightMarginTwips);
    qreal left = right;
    for (const PrintedLine &line : m_lines) {
        const QStringList parts = line.text.split(LineBreak);
        if (row < line.row || row >= line.row + parts.size() || parts[row - line.row].isEmpty())
            continue;
        left = qMin(left, right - laidOut(parts[row - line.row]).width);
    }
    return qFloor(left);
}

void PageSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const PrintedLine &line = m_lines[i];
        painter.setPen(line.colour);
        int row = line.row;
        qsizetype offset = 0;
        for (const QString &part : line.text.split(LineBreak)) {
            const int top = topMargin() + row++ * linePitch();
            if (top >= height())
                return;
            const qsizetype partOffset = offset;
            offset += part.size() + LineBreak.size();
            if (part.isEmpty())
                continue;
            if (i < m_marks.size() && !m_marks[i].isEmpty())
                paintMarks(painter, part, partOffset, m_marks[i], top);
            for (const QGlyphRun &glyphs : laidOut(part).glyphs)
                painter.drawGlyphRun(QPointF(0, top), glyphs);
        }
    }
}

void PageSurface::changeEvent(QEvent *event)
{
    // Layouts belong to one font.
    if (event->type() == QEvent::FontChange)
        m_layouts.clear();
    QWidget::changeEvent(event);
}
