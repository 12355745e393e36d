/*
 * Gives a PageSurface widget a read-only, multi-line text interface for screen readers, built
 * afresh by readText on each query: the accessible name as row 0, then each printed line split at
 * CR LF into rows, all joined with LF. Every query (ranges, line boundaries, rects, points, colour
 * attributes) recomputes that string through all(), so offsets index the joined text. Row n below
 * the heading maps to the surface's band at topMargin plus n-1 line pitches. A caller takes
 * readText before changing the surface and passes it to announceChange afterwards. The only state
 * kept is a cursor position, and the selection is always empty.
 */
#include "widgets/PageSurfaceAccessible.h"

#include "widgets/PageSurface.h"

#include <QAccessibleEvent>

namespace {

// Separates rows inside one printed line's text, and each part read becomes its own row.
const QString LineBreak = QStringLiteral("\r\n");
// Rows of the read text are joined with a bare LF, so every line search below looks for this
// character alone.
const QChar LineEnd = u'\n';

// The row of the surface's text (0: the heading) that a character offset lies in.
int rowOf(const QString &text, int offset)
{
    // Counts the LFs before the clamped offset: in "Head\nA\nB", offset 6 (the LF ending "A") has
    // one before it and stays on row 1, while offset 7 has two and is on row 2.
    return int(QStringView(text).left(qBound(0, offset, int(text.size()))).count(LineEnd));
}

} // namespace

PageSurfaceAccessible::PageSurfaceAccessible(QWidget *surface)
    : QAccessibleWidget(surface, QAccessible::Document)
{
}

QAccessibleInterface *PageSurfaceAccessible::factory(const QString &className, QObject *object)
{
    // Only objects whose class name is exactly PageSurface get this interface; anything else gets
    // null.
    if (className == QLatin1String("PageSurface") && object && object->isWidgetType())
        return new PageSurfaceAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

QString PageSurfaceAccessible::readText(const PageSurface *surface)
{
    // The heading goes first, so row 0 is the accessible name even when nothing is printed.
    QStringList rows{surface->accessibleName()};
    for (const PageSurface::PrintedLine &line : surface->printedLines()) {
        // A line that moves on a row before the next one is printed reads as two.
        for (const QString &part : line.text.split(LineBreak))
            rows.append(part);
    }
    // Example: name "Menu" and lines "1 Dial" and "2 A\r\nB" read "Menu\n1 Dial\n2 A\nB", four
    // rows.
    return rows.join(LineEnd);
}

void PageSurfaceAccessible::announceChange(PageSurface *surface, const QString &before)
{
    const QString now = readText(surface);
    // Comparing with the text taken before the change keeps an unchanged page silent.
    if (now == before)
        return;
    // The event carries the whole old and new text from offset 0, not just the changed part.
    QAccessibleTextUpdateEvent update(surface, 0, before, now);
    QAccessible::updateAccessibility(&update);
    // Screen readers that read the surface's description hear the new page too.
    QAccessibleEvent description(surface, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
}

const PageSurface *PageSurfaceAccessible::surface() const
{
    return static_cast<const PageSurface *>(widget());
}

void *PageSurfaceAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Exposes the inherited QAccessibleTextInterface; other interface types go to the base class.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString PageSurfaceAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value || type == QAccessible::Description) {
        const QString text = all();
        // Without the heading, which is the name.
        const qsizetype end = text.indexOf(LineEnd);
        // A text with no LF (heading only) gives an empty string; "Menu\n1 Dial" gives "1 Dial".
        return end < 0 ? QString() : text.mid(end + 1);
    }
    return QAccessibleWidget::text(type);
}

QAccessible::State PageSurfaceAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    return state;
}

void PageSurfaceAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
}

int PageSurfaceAccessible::cursorPosition() const
{
    // The stored cursor can outlast a longer page, so it is clamped to the current text when read.
    return qMin(m_cursor, characterCount());
}

void PageSurfaceAccessible::setCursorPosition(int position)
{
    m_cursor = qBound(0, position, characterCount());
}

QString PageSurfaceAccessible::text(int startOffset, int endOffset) const
{
    const QString text = all();
    const int from = qBound(0, startOffset, int(text.size()));
    // A negative end means up to the text's end, and an end before the start gives nothing: with
    // 10 characters, (3, -1) gives offsets 3 to 9 and (8, 20) gives 8 and 9.
    const int to = endOffset < 0 ? int(text.size()) : qBound(from, endOffset, int(text.size()));
    return text.mid(from, to - from);
}

int PageSurfaceAccessible::characterCount() const
{
    return int(all().size());
}

void PageSurfaceAccessible::lineAround(const QString &text, int offset, int *start, int *end) const
{
    // The start is one past the last LF before the clamped offset (0 if none), and the end is the
    // next LF from the start, or the text's size. In "Head\nA\nB", offsets 5 and 6 both give start
    // 5, end 6.
    const int at = qBound(0, offset, int(text.size()));
    *start = at == 0 ? 0 : int(text.lastIndexOf(LineEnd, at - 1)) + 1;
    const qsizetype next = text.indexOf(LineEnd, *start);
    *end = next < 0 ? int(text.size()) : int(next);
    // An offset on a line end belongs to the line it ends.
    if (at > *end)
        lineAround(text, *end + 1, start, end);
}

QString PageSurfaceAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int *startOffset, int *endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary && boundaryType != QAccessible::ParagraphBoundary)
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    const QString text = all();
    *startOffset = *endOffset = -1;
    // An offset equal to the size is the position after the last character and reads the last
    // line.
    if (offset < 0 || offset > text.size())
        return QString();
    int start = 0;
    int end = 0;
    lineAround(text, offset, &start, &end);
    // A line is read with its line end, as the other toolkits hand it out.
    if (end < text.size())
        ++end;
    *startOffset = start;
    *endOffset = end;
    // In "Head\nA\nB", offset 5 gives "A\n" with offsets 5 and 7, and offset 7 gives "B" with 7
    // and 8, since the last line has no line end.
    return text.mid(start, end - start);
}

QString PageSurfaceAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                int *startOffset, int *endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary && boundaryType != QAccessible::ParagraphBoundary)
        return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
    const QString text = all();
    int start = 0;
    int end = 0;
    lineAround(text, offset, &start, &end);
    // Row 0, the heading, has no line before it.
    if (start == 0) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    // start - 1 is the LF that ends the previous line, which lineAround places on that line.
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString PageSurfaceAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                               int *startOffset, int *endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary && boundaryType != QAccessible::ParagraphBoundary)
        return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
    const QString text = all();
    int start = 0;
    int end = 0;
    lineAround(text, offset, &start, &end);
    // The last line has no line after it.
    if (end >= text.size()) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    // end + 1 is the first character after this line's LF.
    return textAtOffset(end + 1, boundaryType, startOffset, endOffset);
}

QRect PageSurfaceAccessible::characterRect(int offset) const
{
    // The row's band across the surface: where a magnifier should look.
    const int row = rowOf(all(), offset);
    // The heading row is not drawn on the surface, so its rect is empty.
    if (row == 0)
        return QRect();
    // If topMargin were 10 and linePitch 20, row 3 would start at y 50 in widget coordinates,
    // mapped to the screen.
    const QPoint topLeft =
        surface()->mapToGlobal(QPoint(0, PageSurface::topMargin() + (row - 1) * PageSurface::linePitch()));
    return QRect(topLeft, QSize(surface()->width(), PageSurface::linePitch()));
}

int PageSurfaceAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = surface()->mapFromGlobal(point);
    // Points outside the widget, or in the margin above the first row, map to no offset.
    if (!surface()->rect().contains(local) || local.y() < PageSurface::topMargin())
        return -1;
    // This is the inverse of characterRect: y 50 with margin 10 and pitch 20 gives 1 + 40 / 20 =
    // row 3.
    const int row = 1 + (local.y() - PageSurface::topMargin()) / PageSurface::linePitch();
    const QString text = all();
    qsizetype at = 0;
    // Walks past one LF per row to reach that row's first character, so the result is the row's
    // start, not the character under the point. A row beyond the text gives -1.
    for (int r = 0; r < row; ++r) {
        at = text.indexOf(LineEnd, at);
        if (at < 0)
            return -1;
        ++at;
    }
    return int(at);
}

QString PageSurfaceAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // The colour a row is drawn in, as a sighted reader sees it.
    const QString text = all();
    int start = 0;
    int end = 0;
    lineAround(text, offset, &start, &end);
    *startOffset = start;
    *endOffset = end;
    const int row = rowOf(text, start);
    // The heading has no colour.
    if (row == 0)
        return QString();
    // After each printed line, seen is one past its last row: lines covering one, two and one rows
    // end at 2, 4 and 5, so row 3 takes the second line's colour.
    int seen = 1;
    for (const PageSurface::PrintedLine &line : surface()->printedLines()) {
        seen += int(line.text.count(LineBreak)) + 1;
        if (row < seen) {
            const QColor colour = line.colour;
            // Given as one name:value; pair spanning the whole line.
            return QStringLiteral("fg-color:%1,%2,%3;")
                .arg(colour.red())
                .arg(colour.green())
                .arg(colour.blue());
        }
    }
    return QString();
}
