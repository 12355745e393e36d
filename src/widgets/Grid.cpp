/*
 * Puts a row-and-column interface over a table view whose cells come either from its own GridModel
 * or from any model given to setModel. Row numbers count the heading as row 0, so grid row r is
 * model row r - 1. m_row and m_col hold the current cell and are kept in step by the click,
 * selection and model signals wired in setModel. Column widths, row heights and merged columns are
 * stored on the Grid, so they can be reapplied after column changes, batched appends or
 * re-showing. metrics() and cells() capture layout and contents for paintPicture.
 */
#include "widgets/Grid.h"

#include "widgets/Twips.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

const QColor HeadingGrey(212, 212, 212);

} // namespace

class Grid::Delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Display transforms keyed by column; a column with no entry, or with an empty function, shows
    // its text as it is.
    QHash<int, DrawnForm> forms;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto form = forms.constFind(index.column());
        // Empty cells are never passed to a form.
        if (form != forms.constEnd() && *form && !option->text.isEmpty())
            option->text = (*form)(option->text);
    }
};

Grid::Grid(QWidget *parent) : QTableView(parent), m_model(new GridModel(this)), m_delegate(new Delegate(this))
{
    setItemDelegate(m_delegate);
    // Passing null installs the grid's own model and wires the current-cell tracking to it.
    setModel(nullptr);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
    setCornerButtonEnabled(false);
    // One Tab stop: Tab leaves the grid, the arrows move inside it.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    // Below and beside the cells the window's own background shows, not a
    // grey block: the cells paint their own white.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Button, HeadingGrey);
    setPalette(palette);
    viewport()->setAutoFillBackground(false);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Data rows stay one line of the grid's font plus 8 pixels high until setRowHeight changes
    // them.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);

    // A heading click makes row 0 of that column current, which also clears the selection, and
    // reports it as cell (0, col).
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        setCurrentCell(0, col);
        emit cellClicked(0, col);
    });
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // Model row plus one, since the heading is grid row 0.
        m_row = index.row() + 1;
        m_col = index.column();
        emit cellClicked(m_row, m_col);
    });
}

void Grid::setModel(QAbstractItemModel *model)
{
    if (!model)
        model = m_model;
    // Connections to the previous model and selection model are dropped first, so they no longer
    // move m_row.
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    QTableView::setModel(model);
    m_row = 0;
    // A row the user chose, by click or keyboard, is the current row; the view
    // giving itself a current index when it takes the focus chooses nothing.
    m_modelConnections = {};
    m_modelConnections << connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList chosen = selectionModel()->selectedIndexes();
        if (!chosen.isEmpty()) {
            // With whole rows selected, the first selected index gives the row; the column comes
            // from the current index when there is one.
            m_row = chosen.first().row() + 1;
            m_col = currentIndex().isValid() ? currentIndex().column() : m_col;
        }
    });
    // After a refill or a sort the heading row is current again.
    m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, [this] { m_row = 0; });
    // Rows put in or taken out above the chosen one move it.
    m_modelConnections << connect(model, &QAbstractItemModel::rowsInserted, this,
                                  [this](const QModelIndex &, int first, int last) {
                                      // first is a model row and m_row a grid row, so this holds
                                      // when the chosen row sits at or below first: with m_row 5,
                                      // inserting rows 2 to 3 gives 7.
                                      if (m_row > first)
                                          m_row += last - first + 1;
                                  });
    m_modelConnections << connect(model, &QAbstractItemModel::rowsRemoved, this,
                                  [this](const QModelIndex &, int first, int last) {
                                      // A chosen row below the removed block moves up by the
                                      // block's size (m_row 5, rows 1 to 2 removed: 3). A chosen
                                      // row inside the block is gone, so the heading becomes
                                      // current (rows 3 to 6 removed: 0).
                                      if (m_row > last + 1)
                                          m_row -= last - first + 1;
                                      else if (m_row > first)
                                          m_row = 0;
                                  });
}

int Grid::rows() const
{
    // A foreign model's count gains one for its header, so both cases count the heading as row 0.
    return ownCells() ? m_model->rows() : model()->rowCount() + 1;
}

int Grid::cols() const
{
    return ownCells() ? m_model->cols() : model()->columnCount();
}

QString Grid::textMatrix(int row, int col) const
{
    if (ownCells())
        return m_model->text(row, col);
    if (row == 0)
        return model()->headerData(col, Qt::Horizontal).toString();
    return model()->index(row - 1, col).data().toString();
}

namespace {

// Models give an alignment as Qt::Alignment or as a plain int.
std::optional<Qt::Alignment> alignmentOf(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    if (value.userType() == QMetaType::Int)
        return Qt::Alignment(value.toInt());
    return value.value<Qt::Alignment>();
}

} // namespace

std::unique_ptr<GridModel> Grid::cells() const
{
    auto copy = std::make_unique<GridModel>();
    const int columns = cols();
    copy->setCols(columns);
    // Own cells are copied with their fixed columns and colour, every per-cell format present, and
    // the column alignments.
    if (ownCells()) {
        copy->setFixedCols(m_model->fixedCols());
        copy->setFixedColour(m_model->fixedColour());
        for (int r = 0; r < rows(); ++r) {
            QStringList texts;
            for (int c = 0; c < columns; ++c) {
                texts << m_model->text(r, c);
                if (const GridCellFormat *format = m_model->formatAt(r, c))
                    copy->format(r, c) = *format;
            }
            // Row 0 is written with setText; the rest are appended after it.
            if (r == 0) {
                for (int c = 0; c < columns; ++c)
                    copy->setText(0, c, texts[c]);
            } else {
                copy->appendRow(texts);
            }
        }
        for (int c = 0; c < columns; ++c)
            copy->setColAlignment(c, m_model->colAlignment(c));
        return copy;
    }
    const QAbstractItemModel &source = *model();
    const int dataRows = source.rowCount();
    for (int c = 0; c < columns; ++c) {
        copy->setText(0, c, source.headerData(c, Qt::Horizontal).toString());
        GridCellFormat &heading = copy->format(0, c);
        // A foreign heading takes bold from the header's font role, when given, and its alignment
        // from the header's alignment role.
        if (const QVariant font = source.headerData(c, Qt::Horizontal, Qt::FontRole); font.isValid())
            heading.bold = font.value<QFont>().bold();
        heading.alignment = alignmentOf(source.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole));
        // Column alignment is read from the first data row only, and only when there is one.
        if (dataRows > 0) {
            if (const auto align = alignmentOf(source.index(0, c).data(Qt::TextAlignmentRole)))
                copy->setColAlignment(c, *align);
        }
    }
    copy->beginBatch();
    for (int r = 0; r < dataRows; ++r) {
        QStringList texts;
        texts.reserve(columns);
        for (int c = 0; c < columns; ++c)
            texts << source.index(r, c).data().toString();
        copy->appendRow(texts);
    }
    copy->endBatch();
    return copy;
}

void Grid::setRows(int rows)
{
    // Only the grid's own cells can change their row count; with a foreign model the call does
    // nothing.
    if (!ownCells())
        return;
    m_model->setRows(rows);
    // The current row falls back to the heading when it no longer exists.
    if (m_row >= m_model->rows())
        m_row = 0;
    updateSpans();
}

void Grid::setCols(int cols)
{
    if (ownCells())
        m_model->setCols(cols);
    else
        cols = this->cols();
    // New columns start unmerged with no stored width (-1); every column that has a stored width
    // then gets it again.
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

void Grid::setStretchCol(int col)
{
    // The previous stretch column returns to fixed width; an out-of-range col leaves no column
    // stretching.
    if (m_stretchCol >= 0 && m_stretchCol < cols())
        horizontalHeader()->setSectionResizeMode(m_stretchCol, QHeaderView::Fixed);
    m_stretchCol = col >= 0 && col < cols() ? col : -1;
    if (m_stretchCol >= 0)
        horizontalHeader()->setSectionResizeMode(m_stretchCol, QHeaderView::Stretch);
}

void Grid::setDrawnForm(int col, DrawnForm form)
{
    m_delegate->forms.insert(col, std::move(form));
    viewport()->update();
}

QString Grid::drawnText(int col, const QString &text) const
{
    const auto form = m_delegate->forms.constFind(col);
    return form == m_delegate->forms.constEnd() ? text : (*form)(text);
}

int Grid::colWidth(int col) const
{
    // The stretch column reports the width the header gave it, as its pixel width times 15.
    if (col == m_stretchCol)
        return columnWidth(col) * 15;
    if (col < 0 || col >= cols())
        return 0;
    // A column with no stored width likewise reports its drawn width times 15.
    return m_widths[col] >= 0 ? m_widths[col] : columnWidth(col) * 15;
}

void Grid::setRowHeight(int row, int twips)
{
    // Kept even for rows that do not exist yet, so addRow and setGridVisible can apply it later.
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
    // Only a data cell in a merged column can change that column's spans.
    if (row > 0 && col < m_merge.size() && m_merge[col])
        updateSpans();
}

void Grid::setCurrentCell(int row, int col)
{
    m_row = qBound(0, row, rows() - 1);
    // qMax keeps the upper bound at 0 when there are no columns.
    m_col = qBound(0, col, qMax(cols() - 1, 0));
    // The heading is not a selectable row, so making it current clears the selection.
    if (m_row == 0)
        selectionModel()->clear();
}

void Grid::setCellFontName(const QString &name)
{
    // This setter and the other cell format setters write to the current cell, so setCurrentCell
    // must come first.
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

void Grid::setCellBackColor(const QColor &colour)
{
    m_model->format(m_row, m_col).background = colour;
}

void Grid::addItem(const QString &tabbedText)
{
    // One cell per tab-separated text: "a\tb" fills two cells.
    addRow(tabbedText.split(u'\t'));
}

void Grid::addRow(const QStringList &cells)
{
    m_model->appendRow(cells);
    const int row = rows() - 1;
    // A height stored for this row is applied now unless a batch is open; setGridVisible applies
    // it when the batch ends.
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
    if (!ownCells()) {
        model()->sort(m_col, order);
        return;
    }
    // Own cells sort by the current column, and the spans are rebuilt for the new order.
    m_model->sortRows(m_col, order);
    updateSpans();
}

void Grid::setTopRow(int row)
{
    // With per-item scrolling, the scroll value is the first visible model row, so grid row 1 is
    // value 0; rows below 1 count as 1.
    verticalScrollBar()->setValue(qMax(row, 1) - 1);
}

void Grid::chooseRow(int row)
{
    // Only data rows can be chosen; the heading and rows past the end are ignored.
    if (row < 1 || row >= rows())
        return;
    // By the selection model: a right-to-left view's selectRow() finds no
    // column at its edge and chooses nothing.
    const QModelIndex index = model()->index(row - 1, m_col);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

int Grid::topRow() const
{
    return verticalScrollBar()->value() + 1;
}

void Grid::setGridVisible(bool visible)
{
    if (!ownCells()) {
        setVisible(visible);
        return;
    }
    // Hiding opens a batch on the own model, so rows added meanwhile skip span and height updates.
    if (!visible) {
        hide();
        m_model->beginBatch();
        return;
    }
    // Showing closes the batch, then catches up on what was skipped: stored heights for existing
    // data rows, then the spans.
    m_model->endBatch();
    for (auto it = m_rowHeights.cbegin(); it != m_rowHeights.cend(); ++it) {
        if (it.key() > 0 && it.key() < rows())
            verticalHeader()->resizeSection(it.key() - 1, tw(it.value()));
    }
    updateSpans();
    show();
}

void Grid::updateSpans()
{
    if (!ownCells() || m_model->inBatch())
        return;
    clearSpans();
    for (int c = 0; c < m_merge.size(); ++c) {
        if (!m_merge[c])
            continue;
        // Spans each run of equal texts longer than one among the data rows of a merged column. r
        // goes up to rows(), so the last run is closed too. With rows 1 to 4 holding A, A, B, B
        // and rows() at 5, spans start at model rows 0 and 2, two rows each.
        int start = 1;
        for (int r = 2; r <= rows(); ++r) {
            if (r < rows() && m_model->text(r, c) == m_model->text(start, c))
                continue;
            if (r - start > 1)
                setSpan(start - 1, c, r - start, 1);
            start = r;
        }
    }
}

GridMetrics Grid::metrics() const
{
    GridMetrics metrics;
    metrics.font = font();
    metrics.direction = layoutDirection();
    metrics.dpiY = logicalDpiY();
    for (int c = 0; c < cols(); ++c)
        metrics.columnWidths << (isColumnHidden(c) ? 0 : columnWidth(c));
    for (int r = 0; r < rows(); ++r) {
        metrics.rowHeights << rowHeightPx(r);
        QList<int> spans;
        for (int c = 0; c < cols(); ++c)
            spans << (r > 0 ? rowSpan(r - 1, c) : 1);
        metrics.rowSpans << spans;
    }
    return metrics;
}

bool Grid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? index.data().toString() : QString();
        const QRect cell = visualRect(index);
        // The margins the style keeps on either side of a cell's text.
        const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
        const QVariant cellFont = index.data(Qt::FontRole);
        // The text is measured in the cell's own font, with gaps filled from the grid's font.
        const QFontMetrics metrics(cellFont.isValid() ? cellFont.value<QFont>().resolve(font()) : font());
        // A tooltip with the full text shows only when the text is wider than the cell less the
        // style margins; the event is consumed either way.
        if (!text.isEmpty() && metrics.horizontalAdvance(text) > cell.width() - margin)
            QToolTip::showText(help->globalPos(), text, viewport(), cell);
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}

void Grid::paintPicture(QPainter &painter, const QRectF &target) const
{
    // Own cells are painted directly; a foreign model is first copied into a temporary GridModel
    // by cells().
    if (ownCells())
        paintGrid(painter, *m_model, metrics(), target);
    else
        paintGrid(painter, *cells(), metrics(), target);
}
