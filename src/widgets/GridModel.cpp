/*
 * Holds a grid's texts and formats in a table model whose row 0 is the heading, served through
 * headerData, while Qt model row r is grid row r + 1. Texts live in ragged per-row lists, and
 * per-cell formats live in a hash keyed by row in the high 32 bits and column in the low 32. Each
 * mutator either emits fine-grained signals or, between beginBatch and endBatch, stays silent so
 * that one model reset covers everything. Sorting reorders data rows with a stable, numbers-first
 * comparison and carries each row's formats along with it.
 */
#include "widgets/GridModel.h"

#include <QBrush>
#include <QLinearGradient>

#include <algorithm>
#include <numeric>

namespace {

constexpr Qt::Alignment DefaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;

// Accepts an optional sign followed by digits with at most one point, and needs at least one
// digit. For example, "  -012 " trims to "-012" and gives -12, while "1.2.3" (second point) and
// "." (no digit) both give nothing.
std::optional<double> asNumber(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    int i = 0;
    if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-'))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    // Whole numbers of up to 15 digits are exact in a double: added up here,
    // as a register's numbers are, without the locale's parser.
    if (!point && trimmed.size() <= 15) {
        // The summing loop below skips the sign character, so the sign is applied afterwards; the
        // length limit of 15 counts that sign too.
        const bool negative = trimmed[0] == u'-';
        double value = 0;
        for (const QChar c : trimmed) {
            if (c >= u'0' && c <= u'9')
                value = value * 10 + (c.unicode() - u'0');
        }
        return negative ? -value : value;
    }
    return trimmed.toDouble();
}

// Maps any value to -1, 0 or 1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Case decides only a tie. For "apple" against "Apple" the folded result is 0, so the
// case-sensitive compare gives 1, putting "Apple" first.
int compareText(QStringView a, QStringView b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return sign(folded != 0 ? folded : a.compare(b, Qt::CaseSensitive));
}

// The text view must point into storage that outlives the key; sortRows keeps that storage in its
// texts list.
struct SortKey {
    std::optional<double> number;
    QStringView text;
};

// Equal numbers fall back to text, so "05" sorts before "5". A number always sorts before a
// non-number.
int compareKeys(const SortKey &a, const SortKey &b)
{
    if (a.number && b.number) {
        if (*a.number != *b.number)
            return *a.number < *b.number ? -1 : 1;
        return compareText(a.text, b.text);
    }
    if (a.number)
        return -1;
    if (b.number)
        return 1;
    return compareText(a.text, b.text);
}

} // namespace

// ---------------------------------------------------------------------------

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // The heading row always exists, so rows() is at least 1 and rowCount never goes negative.
    m_cells.append(QStringList());
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows() - 1;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QColor GridModel::background(int row, int col) const
{
    // The fixed columns' colour wins over a cell's own background.
    if (col < m_fixedCols && m_fixedColour.isValid())
        return m_fixedColour;
    if (const GridCellFormat *f = formatAt(row, col); f && f->background.isValid())
        return f->background;
    return Qt::white;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Shifts the view row past the heading row.
    const int row = index.row() + 1;
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, col);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(row, col));
    case Qt::FontRole:
        // A font is returned only when some part of it is set, so that unformatted cells keep the
        // view's font.
        if (const GridCellFormat *f = formatAt(row, col); f && (f->fontName || f->fontSize || f->bold))
            return font(row, col, QFont());
        return {};
    case Qt::DecorationRole:
        if (const GridCellFormat *f = formatAt(row, col); f && !f->picture.isNull())
            return f->picture;
        return {};
    case Qt::BackgroundRole:
        return background(row, col);
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_cols)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(0, section);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(0, section));
    case Qt::FontRole:
        if (const GridCellFormat *f = formatAt(0, section); f && (f->fontName || f->fontSize || f->bold))
            return font(0, section, QFont());
        return {};
    case Qt::DecorationRole:
        if (const GridCellFormat *f = formatAt(0, section); f && !f->picture.isNull())
            return f->picture;
        return {};
    case Qt::BackgroundRole:
        if (m_fixedColour.isValid()) {
            // The style shades a plain header colour; a gradient of one colour it paints as it is.
            QLinearGradient flat(0, 0, 0, 1);
            flat.setCoordinateMode(QGradient::ObjectBoundingMode);
            flat.setColorAt(0, m_fixedColour);
            flat.setColorAt(1, m_fixedColour);
            return QBrush(flat);
        }
        return {};
    default:
        return {};
    }
}

void GridModel::setRows(int rows)
{
    // Clamping to 1 keeps the heading row.
    rows = qMax(rows, 1);
    const int current = this->rows();
    if (rows == current)
        return;
    if (rows < current) {
        if (!m_batch)
            beginRemoveRows({}, rows - 1, current - 2);
        m_cells.resize(rows);
        // Drops the formats of removed grid rows, reading the row from the key's high half.
        for (auto it = m_formats.begin(); it != m_formats.end();) {
            if (int(it.key() >> 32) >= rows)
                it = m_formats.erase(it);
            else
                ++it;
        }
        if (!m_batch)
            endRemoveRows();
    } else {
        if (!m_batch)
            beginInsertRows({}, current - 1, rows - 2);
        m_cells.resize(rows);
        if (!m_batch)
            endInsertRows();
    }
}

void GridModel::setCols(int cols)
{
    cols = qMax(cols, 0);
    if (cols == m_cols)
        return;
    // A column count change resets the whole model; texts beyond the new count are cut.
    if (!m_batch)
        beginResetModel();
    m_cols = cols;
    for (QStringList &row : m_cells) {
        if (row.size() > cols)
            row.resize(cols);
    }
    if (!m_batch)
        endResetModel();
}

QString GridModel::text(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols)
        return {};
    const QStringList &cells = m_cells.at(row);
    return col < cells.size() ? cells.at(col) : QString();
}

void GridModel::setText(int row, int col, const QString &text)
{
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols)
        return;
    QStringList &cells = m_cells[row];
    // Rows may be shorter than m_cols, so a row grows only when a cell past its end is written;
    // text() reads missing cells as empty.
    if (cells.size() <= col)
        cells.resize(col + 1);
    cells[col] = text;
    cellChanged(row, col);
}

void GridModel::appendRow(const QStringList &cells)
{
    const int row = rows();
    if (!m_batch)
        beginInsertRows({}, row - 1, row - 1);
    // Longer rows are cut to the column count, and shorter rows are stored as they are.
    m_cells.append(cells.size() > m_cols ? cells.first(m_cols) : cells);
    if (!m_batch)
        endInsertRows();
}

void GridModel::clearTexts()
{
    // Only texts are emptied; the row count and the formats stay.
    for (QStringList &row : m_cells)
        row.clear();
    if (!m_batch) {
        emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
        if (rows() > 1 && m_cols > 0)
            emit dataChanged(index(0, 0), index(rows() - 2, m_cols - 1));
    }
}

GridCellFormat &GridModel::format(int row, int col)
{
    cellChanged(row, col);
    // operator[] inserts an empty format when the cell has none.
    return m_formats[key(row, col)];
}

const GridCellFormat *GridModel::formatAt(int row, int col) const
{
    const auto it = m_formats.constFind(key(row, col));
    return it == m_formats.constEnd() ? nullptr : &it.value();
}

QFont GridModel::font(int row, int col, const QFont &base) const
{
    QFont font = base;
    if (const GridCellFormat *f = formatAt(row, col)) {
        if (f->fontName)
            font.setFamily(*f->fontName);
        if (f->fontSize)
            font.setPointSizeF(*f->fontSize);
        if (f->bold)
            font.setBold(*f->bold);
    }
    return font;
}

Qt::Alignment GridModel::alignment(int row, int col) const
{
    // Precedence is the cell's own alignment, then the column's for data rows; the heading row
    // falls back to the default.
    if (const GridCellFormat *f = formatAt(row, col); f && f->alignment)
        return *f->alignment;
    if (row > 0)
        return m_colAlignments.value(col, DefaultAlignment);
    return DefaultAlignment;
}

void GridModel::setColAlignment(int col, Qt::Alignment alignment)
{
    m_colAlignments.insert(col, alignment);
    // Only data rows are signalled, since the heading row's alignment ignores column alignments.
    if (!m_batch && rows() > 1 && col < m_cols)
        emit dataChanged(index(0, col), index(rows() - 2, col), {Qt::TextAlignmentRole});
}

Qt::Alignment GridModel::colAlignment(int col) const
{
    return m_colAlignments.value(col, DefaultAlignment);
}

void GridModel::setFixedCols(int cols)
{
    m_fixedCols = qMax(cols, 0);
    if (!m_batch && rows() > 1 && m_cols > 0)
        emit dataChanged(index(0, 0), index(rows() - 2, m_cols - 1), {Qt::BackgroundRole});
}

void GridModel::setFixedColour(const QColor &colour)
{
    m_fixedColour = colour;
    if (m_batch)
        return;
    if (m_cols > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    if (rows() > 1 && m_cols > 0)
        emit dataChanged(index(0, 0), index(rows() - 2, m_cols - 1), {Qt::BackgroundRole});
}

void GridModel::sortRows(int col, Qt::SortOrder order)
{
    // With fewer than two data rows there is nothing to reorder.
    const int dataRows = rows() - 1;
    if (dataRows < 2 || col < 0 || col >= m_cols)
        return;

    std::vector<SortKey> keys;
    keys.reserve(dataRows);
    // Sized up front and never resized, so the views stored in keys stay valid.
    QList<QString> texts(dataRows);
    for (int i = 0; i < dataRows; ++i) {
        texts[i] = text(i + 1, col);
        keys.push_back({asNumber(texts[i]), texts[i]});
    }
    std::vector<int> order_(dataRows);
    std::iota(order_.begin(), order_.end(), 0);
    // Indices are sorted rather than rows. Descending order flips the comparison, so equal cells
    // keep their original order in both directions.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int c = compareKeys(keys[a], keys[b]);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });

    if (!m_batch)
        beginResetModel();
    QList<QStringList> sorted;
    sorted.reserve(rows());
    // The heading row stays first.
    sorted.append(m_cells.first());
    for (int from : order_)
        sorted.append(std::move(m_cells[from + 1]));
    m_cells = std::move(sorted);

    // Formats travel with their rows.
    if (!m_formats.isEmpty()) {
        // Maps old grid rows to new ones. For order_ [2,0,1], old row 3 becomes 1, old row 1
        // becomes 2 and old row 2 becomes 3.
        std::vector<int> newRow(dataRows + 1);
        for (int to = 0; to < dataRows; ++to)
            newRow[order_[to] + 1] = to + 1;
        QHash<quint64, GridCellFormat> moved;
        for (auto it = m_formats.cbegin(); it != m_formats.cend(); ++it) {
            const int row = int(it.key() >> 32);
            const int c = int(it.key() & 0xffffffffu);
            // Heading formats stay on row 0.
            moved.insert(key(row == 0 ? 0 : newRow[row], c), it.value());
        }
        m_formats = std::move(moved);
    }
    if (!m_batch)
        endResetModel();
}

// Starts the reset at once. A nested call is ignored, so the first endBatch ends the batch.
void GridModel::beginBatch()
{
    if (m_batch)
        return;
    beginResetModel();
    m_batch = true;
}

void GridModel::endBatch()
{
    if (!m_batch)
        return;
    // The flag is cleared before the reset ends, so signals emitted from then on are not
    // suppressed.
    m_batch = false;
    endResetModel();
}

void GridModel::cellChanged(int row, int col)
{
    if (m_batch)
        return;
    // Heading changes go to the header; data cells go to view row row - 1.
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else
        emit dataChanged(index(row - 1, col), index(row - 1, col));
}

// These functions expose the file-local rules to other code, such as Grid::compareCells.
int compareGridCells(QStringView a, QStringView b)
{
    return compareKeys({asNumber(a), a}, {asNumber(b), b});
}

std::optional<double> gridCellNumber(QStringView text)
{
    return asNumber(text);
}

int compareGridTexts(QStringView a, QStringView b)
{
    return compareText(a, b);
}
