#include "widgets/Grid.h"

#include "widgets/Twips.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>

namespace {

const QColor HeadingGrey(212, 212, 212);

} // namespace

Grid::Grid(QWidget *parent) : QTableView(parent), m_model(new GridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
    setCornerButtonEnabled(false);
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
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        setCurrentCell(0, col);
        emit cellClicked(0, col);
    });
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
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
    if (m_row >= m_model->rows())
        m_row = 0;
    updateSpans();
}

void Grid::setCols(int cols)
{
    m_model->setCols(cols);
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
    return m_widths[col] >= 0 ? m_widths[col] : columnWidth(col) * 15;
}

void Grid::setRowHeight(int row, int twips)
{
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
    if (row > 0 && col < m_merge.size() && m_merge[col])
        updateSpans();
}

void Grid::setCurrentCell(int row, int col)
{
    m_row = qBound(0, row, rows() - 1);
    m_col = qBound(0, col, qMax(cols() - 1, 0));
    if (m_row == 0)
        selectionModel()->clear();
}

void Grid::setCellFontName(const QString &name)
{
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
    addRow(tabbedText.split(u'\t'));
}

void Grid::addRow(const QStringList &cells)
{
    m_model->appendRow(cells);
    const int row = rows() - 1;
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
    m_model->sortRows(m_col, order);
    updateSpans();
}

void Grid::setTopRow(int row)
{
    verticalScrollBar()->setValue(qMax(row, 1) - 1);
}

void Grid::chooseRow(int row)
{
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
    if (!visible) {
        hide();
        m_model->beginBatch();
        return;
    }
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
    if (m_model->inBatch())
        return;
    clearSpans();
    for (int c = 0; c < m_merge.size(); ++c) {
        if (!m_merge[c])
            continue;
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
        const QString text = index.isValid() ? m_model->text(index.row() + 1, index.column()) : QString();
        const QRect cell = visualRect(index);
        // The margins the style keeps on either side of a cell's text.
        const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
        const QFontMetrics metrics(m_model->font(index.row() + 1, index.column(), font()));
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
    paintGrid(painter, *m_model, metrics(), target);
}
