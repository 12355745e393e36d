#pragma once

#include "widgets/GridModel.h"
#include "widgets/GridPainter.h"

#include <QTableView>

#include <functional>
#include <memory>

class QPainter;

// The one grid all tables of the program use: a fixed heading row, column
// widths in twips, a sort that compares numbers as numbers, and a picture of
// itself for printing. By default it shows its own text cells (texts, fonts,
// alignments, pictures, tab-separated row appends, merged cells); over
// another model (setModel) it looks the same and shows that model's rows,
// with the model's headings as its heading row.
class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);

    // Another model in place of the grid's own cells; null gives them back.
    void setModel(QAbstractItemModel *model) override;
    // The grid's own cells; null while it shows another model.
    GridModel *gridModel() const { return model() == m_model ? m_model : nullptr; }
    // What the grid shows now as text cells, for painting elsewhere: its own
    // cells, or a copy of the other model's texts, headings and alignments.
    std::unique_ptr<GridModel> cells() const;

    // Rows with the heading row: row 0 is the heading, rows 1.. the model's rows.
    int rows() const;
    // Only for the grid's own cells.
    void setRows(int rows);
    int cols() const;
    // Sets the grid's own cells' columns; over another model, the columns its
    // widths are kept for.
    void setCols(int cols);

    void setColWidth(int col, int twips);
    int colWidth(int col) const; // twips
    // The column that takes the room the others leave in the grid's width,
    // whatever width it was given; -1 for none.
    void setStretchCol(int col);

    // The form a column's texts are drawn in, such as direction marks that
    // keep codes in the order they are dialled; the texts stay as they are.
    using DrawnForm = std::function<QString(const QString &)>;
    void setDrawnForm(int col, DrawnForm form);
    QString drawnText(int col, const QString &text) const; // text in col's drawn form
    void setColAlignment(int col, Qt::Alignment alignment) { m_model->setColAlignment(col, alignment); }
    void setRowHeight(int row, int twips);
    void setMergeCol(int col, bool merge);
    // Columns before cols are fixed like the heading row; colour is the fixed cells' background.
    void setFixedCols(int cols) { m_model->setFixedCols(cols); }
    int fixedCols() const { return m_model->fixedCols(); }
    void setBackColorFixed(const QColor &colour) { m_model->setFixedColour(colour); }
    QColor backColorFixed() const { return m_model->fixedColour(); }

    // Any model's text; the heading row is its heading.
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);

    // The current cell, which the cell formatting calls act on.
    void setCurrentCell(int row, int col);
    int row() const { return m_row; }
    int col() const { return m_col; }

    void setCellFontName(const QString &name);
    void setCellFontSize(qreal points);
    void setCellFontBold(bool bold);
    void setCellAlignment(Qt::Alignment alignment);
    void setCellPicture(const QIcon &picture);
    void setCellBackColor(const QColor &colour);
    QFont cellFont(int row, int col) const { return m_model->font(row, col, font()); }
    Qt::Alignment cellAlignment(int row, int col) const { return m_model->alignment(row, col); }

    // Appends a row from tab-separated texts, starting at column 0; missing cells stay empty.
    void addItem(const QString &tabbedText);
    // Appends a row of cells as they are, tabs included.
    void addRow(const QStringList &cells);
    // Empties every text; sizes and formats stay.
    void clear();

    // Sorts the data rows by the current column (another model by its sort()).
    void sort(Qt::SortOrder order);
    // Numbers compare as numbers and come before texts; texts compare as text.
    static int compareCells(const QString &a, const QString &b) { return compareGridCells(a, b); }

    void setTopRow(int row);
    // Chooses a row below the heading, as a click on it does, and scrolls it into view.
    void chooseRow(int row);
    int topRow() const;

    // A hidden grid collects changes silently and is drawn once when shown again.
    void setGridVisible(bool visible);

    // The grid's measures as drawn now, for painting its cells elsewhere.
    GridMetrics metrics() const;
    // Natural size of the whole grid in pixels: every visible column and row.
    QSize pictureSize() const { return metrics().naturalSize(); }
    // Draws all rows and columns, scaled to fill target.
    void paintPicture(QPainter &painter, const QRectF &target) const;

signals:
    // A click on a cell; row 0 is the heading row.
    void cellClicked(int row, int col);

protected:
    // A text wider than its cell is shown whole in a tooltip.
    bool viewportEvent(QEvent *event) override;

private:
    bool ownCells() const { return model() == m_model; }
    void updateSpans();
    int rowHeightPx(int row) const;

    GridModel *m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    int m_row = 0;
    int m_col = 0;
    QList<int> m_widths; // twips
    QList<bool> m_merge;
    QHash<int, int> m_rowHeights; // twips, by grid row
    int m_stretchCol = -1;
    class Delegate;
    Delegate *m_delegate;
};
