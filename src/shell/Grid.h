#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QTableView>

#include <optional>

class QPainter;

// Formatting that one cell carries on top of its column's.
struct GridCellFormat {
    std::optional<QString> fontName;
    std::optional<qreal> fontSize;
    std::optional<bool> bold;
    std::optional<Qt::Alignment> alignment;
    QIcon picture;
};

// The cells of a grid. Row 0 is the heading row, which the view shows as its
// horizontal header; view rows are data rows 1..n-1.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int rows() const { return int(m_cells.size()); }
    int cols() const { return m_cols; }
    void setRows(int rows);
    void setCols(int cols);

    QString text(int row, int col) const;
    void setText(int row, int col, const QString &text);
    void appendRow(const QStringList &cells);
    void clearTexts();

    GridCellFormat &format(int row, int col);
    const GridCellFormat *formatAt(int row, int col) const;
    QFont font(int row, int col, const QFont &base) const;
    Qt::Alignment alignment(int row, int col) const;

    void setColAlignment(int col, Qt::Alignment alignment);
    Qt::Alignment colAlignment(int col) const;

    // Fixed cells: the heading row and the first fixedCols columns, drawn on
    // their own colour when one is set.
    void setFixedCols(int cols);
    int fixedCols() const { return m_fixedCols; }
    void setFixedColour(const QColor &colour);
    QColor fixedColour() const { return m_fixedColour; }

    // Data rows only; equal cells keep their order.
    void sortRows(int col, Qt::SortOrder order);

    // While a batch runs the model sends no per-row signals; its end tells the
    // view once that everything changed.
    void beginBatch();
    void endBatch();
    bool inBatch() const { return m_batch; }

private:
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
    void cellChanged(int row, int col);

    QList<QStringList> m_cells;
    int m_cols = 0;
    QHash<quint64, GridCellFormat> m_formats;
    QHash<int, Qt::Alignment> m_colAlignments;
    int m_fixedCols = 0;
    QColor m_fixedColour;
    bool m_batch = false;
};

// The one grid all tables of the program use: a fixed heading row, column
// widths in twips, cell texts, fonts, alignments and pictures, tab-separated
// row appends, a sort that compares numbers as numbers, merged cells, and a
// picture of itself for printing.
class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);

    GridModel *gridModel() const { return m_model; }

    int rows() const { return m_model->rows(); }
    void setRows(int rows);
    int cols() const { return m_model->cols(); }
    void setCols(int cols);

    void setColWidth(int col, int twips);
    int colWidth(int col) const; // twips
    void setColAlignment(int col, Qt::Alignment alignment) { m_model->setColAlignment(col, alignment); }
    void setRowHeight(int row, int twips);
    void setMergeCol(int col, bool merge);
    // Columns before cols are fixed like the heading row; colour is the fixed cells' background.
    void setFixedCols(int cols) { m_model->setFixedCols(cols); }
    int fixedCols() const { return m_model->fixedCols(); }
    void setBackColorFixed(const QColor &colour) { m_model->setFixedColour(colour); }
    QColor backColorFixed() const { return m_model->fixedColour(); }

    QString textMatrix(int row, int col) const { return m_model->text(row, col); }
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
    QFont cellFont(int row, int col) const { return m_model->font(row, col, font()); }
    Qt::Alignment cellAlignment(int row, int col) const { return m_model->alignment(row, col); }

    // Appends a row from tab-separated texts, starting at column 0; missing cells stay empty.
    void addItem(const QString &tabbedText);
    // Appends a row of cells as they are, tabs included.
    void addRow(const QStringList &cells);
    // Empties every text; sizes and formats stay.
    void clear();

    // Sorts the data rows by the current column.
    void sort(Qt::SortOrder order);
    // Numbers compare as numbers and come before texts; texts compare as text.
    static int compareCells(const QString &a, const QString &b);

    void setTopRow(int row);
    int topRow() const;

    // A hidden grid collects changes silently and is drawn once when shown again.
    void setGridVisible(bool visible);

    // Natural size of the whole grid in pixels: every visible column and row.
    QSize pictureSize() const;
    // Draws all rows and columns, scaled to fill target.
    void paintPicture(QPainter &painter, const QRectF &target) const;

signals:
    // A click on a cell; row 0 is the heading row.
    void cellClicked(int row, int col);

private:
    void updateSpans();
    int rowHeightPx(int row) const;

    GridModel *m_model;
    int m_row = 0;
    int m_col = 0;
    QList<int> m_widths; // twips
    QList<bool> m_merge;
    QHash<int, int> m_rowHeights; // twips, by grid row
};
