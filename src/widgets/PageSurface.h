#pragma once

#include <QCache>
#include <QColor>
#include <QGlyphRun>
#include <QList>
#include <QWidget>

// The white surface the instruction pages are printed on: one line per print,
// one below the other at a fixed pitch, right-aligned and read right to left.
// It keeps what was printed until it is cleared, and a drawing colour that
// stays in force until it is set again; clearing does not reset it. It neither
// wraps nor scrolls: what runs past its edges is not seen.
class PageSurface : public QWidget {
    Q_OBJECT
public:
    struct PrintedLine {
        QColor colour;
        QString text;
        int row; // of its first line; a CR LF in the text moves on one row
    };

    explicit PageSurface(QWidget *parent = nullptr);

    void clear();
    void setDrawingColour(const QColor &colour);
    QColor drawingColour() const { return m_colour; }
    void printLine(const QString &text);

    const QList<PrintedLine> &printedLines() const { return m_lines; }
    // The x at which the text printed on a row begins, at its left end; the
    // right edge of the text area when nothing is printed on the row.
    int textLeft(int row) const;

    // 270 twips from one line to the next.
    static int linePitch();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // One line of text laid out at the right edge: its glyphs and its width.
    struct LaidOutLine {
        QList<QGlyphRun> glyphs;
        qreal width = 0;
    };
    // The laid-out line for a text; the same texts come back page after page
    // and family after family, so layouts are kept for the surface's width.
    const LaidOutLine &laidOut(const QString &text) const;

    QList<PrintedLine> m_lines;
    mutable QCache<QString, LaidOutLine> m_layouts{2000};
    mutable int m_layoutWidth = -1;
    QColor m_colour;
    int m_nextRow = 0;
};
