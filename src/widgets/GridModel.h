#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>

#include <optional>

// Formatting that one cell carries on top of its column's.
struct GridCellFormat {
    std::optional<QString> fontName;
    std::optional<qreal> fontSize;
    std::optional<bool> bold;
    std::optional<Qt::Alignment> alignment;
    QIcon picture;
    QColor background; // the cell's own, when valid; else white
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
    // A cell's background below the heading row: the fixed columns' colour,
    // else the cell's own, else white.
    QColor background(int row, int col) const;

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

// Numbers compare as numbers and come before texts; texts compare as text.
int compareGridCells(QStringView a, QStringView b);
// A cell's text as the sort reads a number: an optionally signed decimal,
// spaces around it allowed ("012" is 12); nothing for any other text.
std::optional<double> gridCellNumber(QStringView text);
// Two texts as the sort compares them: letter case only breaks ties.
int compareGridTexts(QStringView a, QStringView b);
