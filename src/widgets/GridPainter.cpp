#include "widgets/GridPainter.h"

#include "widgets/GridModel.h"

#include <QPainter>
#include <QStyle>
#include <QTextOption>

#include <algorithm>
#include <numeric>

namespace {

const QColor HeadingGrey(212, 212, 212);
const QColor LineGrey(160, 160, 160);

// The text on one line in box: at the painter's font when it fits, else
// shrunk as far as floorPixels (the font's size in the grid's pixels), and
// elided at the end when it still does not fit.
void drawOneLine(QPainter &painter, const QString &text, const QRectF &box, QTextOption option,
                 qreal floorPixels)
{
    option.setWrapMode(QTextOption::NoWrap);
    const QFontMetricsF metrics(painter.font());
    const qreal natural = metrics.horizontalAdvance(text);
    const qreal size = painter.font().pixelSize();
    qreal factor = 1;
    if (natural > box.width() && size > 0)
        factor = std::max(box.width() / natural, std::min(1.0, floorPixels / size));
    const QString shown = natural <= box.width() / factor
                              ? text
                              : metrics.elidedText(text, Qt::ElideRight, box.width() / factor);
    if (factor == 1) {
        painter.drawText(box, shown, option);
        return;
    }
    // Scaled as a whole, so that the size shrinks smoothly and not by whole pixels.
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(factor, factor);
    painter.drawText(QRectF(0, 0, box.width() / factor, box.height() / factor), shown, option);
    painter.restore();
}

} // namespace

QSize GridMetrics::naturalSize() const
{
    return QSize(std::accumulate(columnWidths.begin(), columnWidths.end(), 0),
                 std::accumulate(rowHeights.begin(), rowHeights.end(), 0));
}

void paintGrid(QPainter &painter, const GridModel &model, const GridMetrics &metrics, const QRectF &target)
{
    const QSize natural = metrics.naturalSize();
    if (natural.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / natural.width(), target.height() / natural.height());

    const int cols = int(metrics.columnWidths.size());
    const int rows = int(metrics.rowHeights.size());
    const bool rightToLeft = metrics.direction == Qt::RightToLeft;
    QList<int> left(cols, 0);
    int x = 0;
    for (int c = 0; c < cols; ++c) {
        const int width = metrics.columnWidths[c];
        if (width <= 0)
            continue;
        left[c] = rightToLeft ? natural.width() - x - width : x;
        x += width;
    }

    // Where each cell is: a merged run is one cell, from its first row, over
    // the rows it covers.
    struct Cell {
        QRect rect;
        int row;
        int col;
    };
    QList<Cell> cells;
    cells.reserve(rows * cols);
    QList<int> coveredUntil(cols, 0);
    int y = 0;
    for (int r = 0; r < rows; ++r) {
        const int height = metrics.rowHeights[r];
        for (int c = 0; c < cols; ++c) {
            if (metrics.columnWidths[c] <= 0 || r < coveredUntil[c])
                continue;
            int cellHeight = height;
            const int span = metrics.rowSpans.value(r).value(c, 1);
            if (span > 1) {
                coveredUntil[c] = r + span;
                for (int k = 1; k < span && r + k < rows; ++k)
                    cellHeight += metrics.rowHeights[r + k];
            }
            cells.append({QRect(left[c], y, metrics.columnWidths[c], cellHeight), r, c});
        }
        y += height;
    }

    // The backgrounds, one fill for each colour, then every cell's lines in
    // one stroke: on paper a page of cells is a few paths, not hundreds.
    const QColor fixedColour = model.fixedColour();
    QList<QPair<QColor, QList<QRect>>> fills;
    QList<QRect> outlines;
    outlines.reserve(cells.size());
    for (const Cell &cell : cells) {
        const QColor background = cell.row > 0            ? model.background(cell.row, cell.col)
                                  : fixedColour.isValid() ? fixedColour
                                                          : HeadingGrey;
        auto same = std::find_if(fills.begin(), fills.end(),
                                 [&](const auto &fill) { return fill.first == background; });
        if (same == fills.end())
            fills.append({background, {cell.rect}});
        else
            same->second.append(cell.rect);
        outlines.append(cell.rect.adjusted(0, 0, -1, -1));
    }
    painter.setPen(Qt::NoPen);
    for (const auto &[colour, rects] : std::as_const(fills)) {
        painter.setBrush(colour);
        painter.drawRects(rects);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(LineGrey);
    painter.drawRects(outlines);

    painter.setPen(Qt::black);
    QFont lastFont;
    bool fontSet = false;
    for (const Cell &cell : std::as_const(cells)) {
        const GridCellFormat *format = model.formatAt(cell.row, cell.col);
        if (format && !format->picture.isNull())
            format->picture.paint(&painter, cell.rect.adjusted(2, 2, -2, -2));

        const QString text = model.text(cell.row, cell.col);
        if (text.isEmpty())
            continue;
        // Sized in the grid's own pixels, so that the scale above applies on any device.
        QFont cellFont = model.font(cell.row, cell.col, metrics.font);
        if (cellFont.pointSizeF() > 0)
            cellFont.setPixelSize(qMax(1, qRound(cellFont.pointSizeF() * metrics.dpiY / 72.0)));
        if (!fontSet || cellFont != lastFont) {
            painter.setFont(cellFont);
            lastFont = cellFont;
            fontSet = true;
        }
        const Qt::Alignment logical = model.alignment(cell.row, cell.col);
        QTextOption option(QStyle::visualAlignment(metrics.direction, logical) | Qt::AlignAbsolute);
        option.setTextDirection(metrics.direction);
        const QRectF box(cell.rect.adjusted(4, 1, -4, -1));
        if (metrics.oneLineFloor > 0) {
            drawOneLine(painter, text, box, option, metrics.oneLineFloor * metrics.dpiY / 72.0);
            continue;
        }
        option.setWrapMode(QTextOption::WordWrap);
        painter.drawText(box, text, option);
    }
    painter.restore();
}
