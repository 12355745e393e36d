#pragma once

#include <QAccessibleWidget>
#include <QString>

class PageSurface;

// What a screen reader reads of the page surface: its accessible name (the
// page's heading) on the first line, then each row the surface draws, in the
// order drawn and in logical order (codes as they are dialled, without the
// marks that only keep them in order on screen), one line per row.
class PageSurfaceAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PageSurfaceAccessible(QWidget *surface);

    // For QAccessible::installFactory: the interface of every PageSurface.
    static QAccessibleInterface *factory(const QString &className, QObject *object);
    // The text read out for the surface as it is now.
    static QString readText(const PageSurface *surface);
    // Tells a screen reader that the surface now reads otherwise than before.
    static void announceChange(PageSurface *surface, const QString &before);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    const PageSurface *surface() const;
    QString all() const { return readText(surface()); }
    // The line (without its line end) that holds offset: its start and end.
    void lineAround(const QString &text, int offset, int *start, int *end) const;

    int m_cursor = 0;
};
