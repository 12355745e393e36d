#pragma once

#include <QCache>
#include <QColor>
#include <QGlyphRun>
#include <QList>
#include <QWidget>

#include <functional>
#include <utility>

// The white surface the instruction pages are printed on: one line per print,
// one below the other at a fixed pitch, right-aligned and read right to left.
// It keeps what was printed until it is cleared, and a drawing colour that
// stays in force until it is set again; clearing does not reset it. It neither
// wraps nor scrolls: what runs past its edges is not seen.
class QPainter;

class PageSurface : public QWidget {
    Q_OBJECT
public:
    struct PrintedLine {
        QColor colour;
        QString text;
        int row; // of its first line; a CR LF in the text moves on one row
    };

    explicit PageSurface(QWidget *parent = nullptr);

    // A stretch of a printed line's text: (start, length).
    using Stretch = std::pair<qsizetype, qsizetype>;

    // Empties the surface, and takes away the marks.
    void clear();
    void setDrawingColour(const QColor &colour);
    QColor drawingColour() const { return m_colour; }
    void printLine(const QString &text);

    const QList<PrintedLine> &printedLines() const { return m_lines; }

    // Marks words of the printed lines (by their index in printedLines()) with
    // a highlight behind them, until the surface is cleared.
    void setMarks(const QList<QList<Stretch>> &marks);
    const QList<QList<Stretch>> &marks() const { return m_marks; }
    // The x at which the text printed on a row begins, at its left end; the
    // right edge of the text area when nothing is printed on the row.
    int textLeft(int row) const;

    // How a printed line is drawn: the form may add characters to the text
    // (direction marks that keep codes in the order they are dialled), never
    // take any away. printedLines() and the marks keep to the printed text.
    using DrawnForm = std::function<QString(const QString &)>;
    void setDrawnForm(DrawnForm form);

    // 270 twips from one line to the next.
    static int linePitch();
    // Where the first row's text begins, and the room kept at the right edge.
    static int topMargin();
    static int rightMargin();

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

    void paintMarks(QPainter &painter, const QString &part, qsizetype offset, const QList<Stretch> &marks,
                    int top) const;

    QList<PrintedLine> m_lines;
    QList<QList<Stretch>> m_marks;
    mutable QCache<QString, LaidOutLine> m_layouts{2000};
    mutable int m_layoutWidth = -1;
    QColor m_colour;
    int m_nextRow = 0;
    DrawnForm m_drawnForm;
};
