/*
 * Implements a table widget on a model whose row 0 is a heading row shown as the horizontal
 * header, so grid row r is always view row r - 1. GridModel keeps each row's texts as a list that
 * may be shorter than the column count, per-cell formats in a sparse hash keyed by row and column,
 * column alignments and a fixed-cell colour, and sends model signals except during a batch. Grid
 * tracks the current cell that the setCell calls format, widths and heights in twips, and merged
 * columns that updateSpans turns into spans. paintPicture draws the whole grid for printing.
 */
#include "shell/Grid.h"

#include "shell/Twips.h"

#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <numeric>

namespace {

// HeadingGrey colours the header sections and any printed heading row without a fixed colour,
// EmptyAreaGrey the view area below the last row, and LineGrey the printed cell borders.
const QColor HeadingGrey(212, 212, 212);
const QColor EmptyAreaGrey(192, 192, 192);
const QColor LineGrey(160, 160, 160);
constexpr Qt::Alignment DefaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;

// A cell reads as a number when it is an optionally signed decimal, with
// spaces around it allowed; "012" is the number 12.
std::optional<double> asNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    int i = 0;
    // One leading sign is allowed, then only digits and at most one point, so "1.2.3", "1e3" and
    // "1,000" are texts.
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
    // A sign or a point alone, or an empty cell, is text; "-.5" is the number -0.5.
    if (!digits)
        return std::nullopt;
    return trimmed.toDouble();
}

int sign(int value)
{
    // Maps any comparison result to -1, 0 or 1.
    return (value > 0) - (value < 0);
}

int compareText(const QString &a, const QString &b)
{
    // Case is compared only to break ties, so "apple" sorts before "Banana", and "A" comes before
    // "a" instead of the two comparing equal.
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return sign(folded != 0 ? folded : QString::compare(a, b, Qt::CaseSensitive));
}

struct SortKey {
    std::optional<double> number;
    // Points at a string in the caller's list, which must outlive the key.
    const QString *text;
};

int compareKeys(const SortKey &a, const SortKey &b)
{
    // Equal numbers fall back to text, so "012" sorts before "12".
    if (a.number && b.number) {
        if (*a.number != *b.number)
            return *a.number < *b.number ? -1 : 1;
        return compareText(*a.text, *b.text);
    }
    // A number comes before any text.
    if (a.number)
        return -1;
    if (b.number)
        return 1;
    return compareText(*a.text, *b.text);
}

} // namespace

// ---------------------------------------------------------------------------

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // The heading row exists from the start and setRows never goes below it, so rows() is at least
    // 1 and the view has rows() - 1 rows.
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

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Skip the heading row: view row 0 is grid row 1.
    const int row = index.row() + 1;
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, col);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(row, col));
    case Qt::FontRole:
        // A font is returned only when the cell sets some part of one, built on a default QFont;
        // otherwise the view's own font applies.
        if (const GridCellFormat *f = formatAt(row, col); f && (f->fontName || f->fontSize || f->bold))
            return font(row, col, QFont());
        return {};
    case Qt::DecorationRole:
        if (const GridCellFormat *f = formatAt(row, col); f && !f->picture.isNull())
            return f->picture;
        return {};
    case Qt::BackgroundRole:
        // Data cells in the first fixed columns take the fixed colour, and all other data cells
        // are white.
        if (col < m_fixedCols && m_fixedColour.isValid())
            return m_fixedColour;
        return QColor(Qt::white);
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
    // The heading row is kept even when 0 rows are asked for.
    rows = qMax(rows, 1);
    const int current = this->rows();
    if (rows == current)
        return;
    if (rows < current) {
        // Removing grid rows rows..current-1 removes view rows rows-1..current-2; going from 5
        // rows to 3 removes view rows 2 and 3.
        if (!m_batch)
            beginRemoveRows({}, rows - 1, current - 2);
        m_cells.resize(rows);
        // Formats of the removed rows are dropped, so rows added back later start unformatted.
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
    // Changing the column count resets the whole model instead of inserting or removing columns.
    if (!m_batch)
        beginResetModel();
    m_cols = cols;
    // Longer rows are cut to the new count; shorter rows stay short and read as empty past their
    // end.
    for (QStringList &row : m_cells) {
        if (row.size() > cols)
            row.resize(cols);
    }
    if (!m_batch)
        endResetModel();
}

QString GridModel::text(int row, int col) const
{
    // A cell out of range, or past the end of its row's list, reads as an empty string.
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols)
        return {};
    const QStringList &cells = m_cells.at(row);
    return col < cells.size() ? cells.at(col) : QString();
}

void GridModel::setText(int row, int col, const QString &text)
{
    // Writes out of range are ignored; within range the row's list is padded up to the column.
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols)
        return;
    QStringList &cells = m_cells[row];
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
    // Cells beyond the column count are dropped, and a shorter list leaves the remaining cells
    // empty.
    m_cells.append(cells.size() > m_cols ? cells.first(m_cols) : cells);
    if (!m_batch)
        endInsertRows();
}

void GridModel::clearTexts()
{
    // Rows, formats and alignments stay; only the texts are removed.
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
    // The change is reported before returning because the caller writes through the returned
    // reference; a cell without a format gets an empty one.
    cellChanged(row, col);
    return m_formats[key(row, col)];
}

const GridCellFormat *GridModel::formatAt(int row, int col) const
{
    // Returns null when the cell has no format; the pointer is good only until the formats change.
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
    // A cell alignment comes first; data rows then use their column's alignment, while the heading
    // row uses left and vertically centred unless its cell sets one.
    if (const GridCellFormat *f = formatAt(row, col); f && f->alignment)
        return *f->alignment;
    if (row > 0)
        return m_colAlignments.value(col, DefaultAlignment);
    return DefaultAlignment;
}

void GridModel::setColAlignment(int col, Qt::Alignment alignment)
{
    m_colAlignments.insert(col, alignment);
    // Only the alignment role of that column's data rows is reported.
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
    // Both the headings and the data cells can change colour, so both are reported.
    if (m_cols > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    if (rows() > 1 && m_cols > 0)
        emit dataChanged(index(0, 0), index(rows() - 2, m_cols - 1), {Qt::BackgroundRole});
}

void GridModel::sortRows(int col, Qt::SortOrder order)
{
    // With fewer than two data rows, or a column out of range, the order stays as it is.
    const int dataRows = rows() - 1;
    if (dataRows < 2 || col < 0 || col >= m_cols)
        return;

    std::vector<SortKey> keys;
    keys.reserve(dataRows);
    // Texts are written in place into a list sized in advance, so the pointers stored in keys stay
    // valid during the sort.
    QList<QString> texts(dataRows);
    for (int i = 0; i < dataRows; ++i) {
        texts[i] = text(i + 1, col);
        keys.push_back({asNumber(texts[i]), &texts[i]});
    }
    std::vector<int> order_(dataRows);
    std::iota(order_.begin(), order_.end(), 0);
    // order_ lists old data-row indices in their new order; the comparator is false for equal
    // cells in either direction, so the stable sort keeps equal rows in their old order.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int c = compareKeys(keys[a], keys[b]);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });

    if (!m_batch)
        beginResetModel();
    QList<QStringList> sorted;
    sorted.reserve(rows());
    // The heading row stays first, and each data row is moved, not copied, to its new place.
    sorted.append(m_cells.first());
    for (int from : order_)
        sorted.append(std::move(m_cells[from + 1]));
    m_cells = std::move(sorted);

    // Formats travel with their rows.
    if (!m_formats.isEmpty()) {
        // newRow maps an old grid row to its new one: for order_ {2, 0, 1}, old row 3 goes to 1,
        // row 1 to 2 and row 2 to 3; the heading row stays at 0.
        std::vector<int> newRow(dataRows + 1);
        for (int to = 0; to < dataRows; ++to)
            newRow[order_[to] + 1] = to + 1;
        QHash<quint64, GridCellFormat> moved;
        for (auto it = m_formats.cbegin(); it != m_formats.cend(); ++it) {
            const int row = int(it.key() >> 32);
            // The low 32 bits of a key hold the column and the high 32 bits the row.
            const int c = int(it.key() & 0xffffffffu);
            moved.insert(key(row == 0 ? 0 : newRow[row], c), it.value());
        }
        m_formats = std::move(moved);
    }
    if (!m_batch)
        endResetModel();
}

void GridModel::beginBatch()
{
    if (m_batch)
        return;
    // The reset begins here and ends only in endBatch, so the view does not read the model in
    // between; a second beginBatch is ignored, and a single endBatch closes the batch.
    beginResetModel();
    m_batch = true;
}

void GridModel::endBatch()
{
    if (!m_batch)
        return;
    m_batch = false;
    endResetModel();
}

void GridModel::cellChanged(int row, int col)
{
    if (m_batch)
        return;
    // A heading cell changes the header; a data cell changes the view row one above its grid row.
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else
        emit dataChanged(index(row - 1, col), index(row - 1, col));
}

// ---------------------------------------------------------------------------

Grid::Grid(QWidget *parent) : QTableView(parent), m_model(new GridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are read-only in the view; texts change only through calls such as setTextMatrix.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    QPalette palette = this->palette();
    // Base colours the area below the last row, and Button colours the header sections.
    palette.setColor(QPalette::Base, EmptyAreaGrey);
    palette.setColor(QPalette::Button, HeadingGrey);
    setPalette(palette);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed default height of the font's line height plus 8 pixels, unless
    // setRowHeight sets one.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);

    // A heading click makes the heading cell current, which clears the selection, and reports the
    // click as row 0.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        setCurrentCell(0, col);
        emit cellClicked(0, col);
    });
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // Adding 1 to the view row gives the grid row.
        m_row = index.row() + 1;
        m_col = index.column();
        emit cellClicked(m_row, m_col);
    });
    // A row the user chose, by click or keyboard, is the current row; the view
    // giving itself a current index when it takes the focus chooses nothing.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList chosen = selectionModel()->selectedIndexes();
        if (!chosen.isEmpty()) {
            m_row = chosen.first().row() + 1;
            m_col = currentIndex().isValid() ? currentIndex().column() : m_col;
        }
    });
    // After a refill or a sort the heading row is current again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_row = 0; });
}

void Grid::setRows(int rows)
{
    m_model->setRows(rows);
    // If shrinking removed the current row, the heading row becomes current.
    if (m_row >= m_model->rows())
        m_row = 0;
    updateSpans();
}

void Grid::setCols(int cols)
{
    m_model->setCols(cols);
    // -1 marks a width that was never set; setCols resets the model, so widths set earlier are
    // applied again.
    m_widths.resize(cols, -1);
    m_merge.resize(cols, false);
    for (int c = 0; c < cols; ++c) {
        if (m_widths[c] >= 0)
            setColWidth(c, m_widths[c]);
    }
}

void Grid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= cols())
        return;
    m_widths[col] = twips;
    const int px = tw(twips);
    // A column of width 1 twip is hidden but keeps its texts.
    setColumnHidden(col, px <= 0);
    if (px > 0)
        setColumnWidth(col, px);
}

int Grid::colWidth(int col) const
{
    if (col < 0 || col >= cols())
        return 0;
    // A width that was never set is read from the view as pixels times 15.
    return m_widths[col] >= 0 ? m_widths[col] : columnWidth(col) * 15;
}

void Grid::setRowHeight(int row, int twips)
{
    // Heights are kept by grid row, so rows added later and a grid shown again can get them; row 0
    // sets the header height, and rows that do not exist yet are only stored.
    m_rowHeights.insert(row, twips);
    if (row == 0)
        horizontalHeader()->setFixedHeight(tw(twips));
    else if (row < rows())
        verticalHeader()->resizeSection(row - 1, tw(twips));
}

int Grid::rowHeightPx(int row) const
{
    if (row == 0)
        return horizontalHeader()->height() > 0 ? horizontalHeader()->height()
                                                : horizontalHeader()->sizeHint().height();
    return rowHeight(row - 1);
}

void Grid::setMergeCol(int col, bool merge)
{
    if (col < 0 || col >= cols())
        return;
    m_merge[col] = merge;
    updateSpans();
}

void Grid::setTextMatrix(int row, int col, const QString &text)
{
    m_model->setText(row, col, text);
    // Spans depend only on the data texts of merged columns, so other changes skip the rebuild.
    if (row > 0 && col < m_merge.size() && m_merge[col])
        updateSpans();
}

void Grid::setCurrentCell(int row, int col)
{
    // The cell is clamped into the grid: with 5 rows, row 9 becomes 4 and a negative row becomes
    // 0.
    m_row = qBound(0, row, rows() - 1);
    m_col = qBound(0, col, qMax(cols() - 1, 0));
    if (m_row == 0)
        selectionModel()->clear();
}

void Grid::setCellFontName(const QString &name)
{
    // Acts on the current cell, so setCurrentCell has to come first; the same holds for the four
    // setters below.
    m_model->format(m_row, m_col).fontName = name;
}

void Grid::setCellFontSize(qreal points)
{
    m_model->format(m_row, m_col).fontSize = points;
}

void Grid::setCellFontBold(bool bold)
{
    m_model->format(m_row, m_col).bold = bold;
}

void Grid::setCellAlignment(Qt::Alignment alignment)
{
    m_model->format(m_row, m_col).alignment = alignment;
}

void Grid::setCellPicture(const QIcon &picture)
{
    m_model->format(m_row, m_col).picture = picture;
}

void Grid::addItem(const QString &tabbedText)
{
    // A text with two tabs, one of them at the end, gives three cells, the last one empty.
    addRow(tabbedText.split(u'\t'));
}

void Grid::addRow(const QStringList &cells)
{
    m_model->appendRow(cells);
    const int row = rows() - 1;
    // A height stored for the new row is applied now; during a batch it is applied instead when
    // setGridVisible shows the grid.
    if (const auto it = m_rowHeights.constFind(row); it != m_rowHeights.constEnd() && !m_model->inBatch())
        verticalHeader()->resizeSection(row - 1, tw(*it));
    if (!m_model->inBatch())
        updateSpans();
}

void Grid::clear()
{
    m_model->clearTexts();
    updateSpans();
}

void Grid::sort(Qt::SortOrder order)
{
    // Sorts by the current column, so setCurrentCell chooses it; the model reset that follows
    // makes the heading row current.
    m_model->sortRows(m_col, order);
    updateSpans();
}

int Grid::compareCells(const QString &a, const QString &b)
{
    return compareKeys({asNumber(a), &a}, {asNumber(b), &b});
}

void Grid::setTopRow(int row)
{
    // Scrolling moves by item and the scroll value is a view row, so grid row 1 is value 0 and any
    // row below 1 shows the first data row.
    verticalScrollBar()->setValue(qMax(row, 1) - 1);
}

int Grid::topRow() const
{
    return verticalScrollBar()->value() + 1;
}

void Grid::setGridVisible(bool visible)
{
    if (!visible) {
        // The grid is hidden before the batch starts, so the view shows nothing while changes
        // collect.
        hide();
        m_model->beginBatch();
        return;
    }
    m_model->endBatch();
    // Rows added during the batch skipped their heights in addRow, so all stored heights are
    // applied here before the grid is shown.
    for (auto it = m_rowHeights.cbegin(); it != m_rowHeights.cend(); ++it) {
        if (it.key() > 0 && it.key() < rows())
            verticalHeader()->resizeSection(it.key() - 1, tw(it.value()));
    }
    updateSpans();
    show();
}

void Grid::updateSpans()
{
    // During a batch the spans wait for setGridVisible(true).
    if (m_model->inBatch())
        return;
    clearSpans();
    for (int c = 0; c < m_merge.size(); ++c) {
        if (!m_merge[c])
            continue;
        // start is the first grid row of the current run of equal texts, and r runs one past the
        // last row so the final run is closed too; texts A, A, B, B in rows 1 to 4 give spans over
        // view rows 0-1 and 2-3.
        int start = 1;
        for (int r = 2; r <= rows(); ++r) {
            if (r < rows() && m_model->text(r, c) == m_model->text(start, c))
                continue;
            // A run of one row gets no span.
            if (r - start > 1)
                setSpan(start - 1, c, r - start, 1);
            start = r;
        }
    }
}

QSize Grid::pictureSize() const
{
    int width = 0;
    for (int c = 0; c < cols(); ++c) {
        if (!isColumnHidden(c))
            width += columnWidth(c);
    }
    int height = 0;
    for (int r = 0; r < rows(); ++r)
        height += rowHeightPx(r);
    return QSize(width, height);
}

void Grid::paintPicture(QPainter &painter, const QRectF &target) const
{
    const QSize natural = pictureSize();
    if (natural.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    // Drawing uses the grid's own pixel sizes, stretched separately in x and y to fill the target.
    painter.scale(target.width() / natural.width(), target.height() / natural.height());

    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    QList<int> left(cols(), 0);
    int x = 0;
    for (int c = 0; c < cols(); ++c) {
        if (isColumnHidden(c))
            continue;
        // In right-to-left layout columns start from the right edge: with a width of 300, a first
        // column of 100 pixels has its left edge at 200.
        left[c] = rightToLeft ? natural.width() - x - columnWidth(c) : x;
        x += columnWidth(c);
    }

    // A merged run is drawn once, from its first row, over the rows it covers.
    QList<int> coveredUntil(cols(), 0);
    int y = 0;
    for (int r = 0; r < rows(); ++r) {
        const int height = rowHeightPx(r);
        for (int c = 0; c < cols(); ++c) {
            // Hidden columns are skipped, and so are cells covered by a merged run that an earlier
            // row already drew.
            if (isColumnHidden(c) || r < coveredUntil[c])
                continue;
            int cellHeight = height;
            // rowSpan returns the view span that updateSpans set; the heading row never spans.
            const int span = r > 0 ? rowSpan(r - 1, c) : 1;
            if (span > 1) {
                coveredUntil[c] = r + span;
                for (int k = 1; k < span; ++k)
                    cellHeight += rowHeightPx(r + k);
            }
            const QRect cell(left[c], y, columnWidth(c), cellHeight);
            const QColor fixedColour = m_model->fixedColour();
            QColor background = Qt::white;
            // Headings use the fixed colour, or grey when none is set; data cells in fixed columns
            // take the fixed colour only when one is set.
            if (r == 0)
                background = fixedColour.isValid() ? fixedColour : HeadingGrey;
            else if (c < m_model->fixedCols() && fixedColour.isValid())
                background = fixedColour;
            painter.fillRect(cell, background);
            painter.setPen(LineGrey);
            painter.drawRect(cell.adjusted(0, 0, -1, -1));

            const GridCellFormat *format = m_model->formatAt(r, c);
            if (format && !format->picture.isNull())
                format->picture.paint(&painter, cell.adjusted(2, 2, -2, -2));

            const QString text = m_model->text(r, c);
            // Empty cells still get their background, border and picture.
            if (text.isEmpty())
                continue;
            // Sized in the grid's own pixels, so that the scale above applies on any device.
            QFont cellFont = m_model->font(r, c, font());
            // At 96 logical dots per inch, 9 points become 12 pixels.
            if (cellFont.pointSizeF() > 0)
                cellFont.setPixelSize(qMax(1, qRound(cellFont.pointSizeF() * logicalDpiY() / 72.0)));
            painter.setFont(cellFont);
            painter.setPen(Qt::black);
            const Qt::Alignment logical = m_model->alignment(r, c);
            // The logical alignment is mirrored for right-to-left layout and then made absolute,
            // so the painter does not mirror it a second time.
            QTextOption option(QStyle::visualAlignment(layoutDirection(), logical) | Qt::AlignAbsolute);
            option.setTextDirection(layoutDirection());
            option.setWrapMode(QTextOption::WordWrap);
            painter.drawText(QRectF(cell.adjusted(4, 1, -4, -1)), text, option);
        }
        y += height;
    }
    painter.restore();
}
