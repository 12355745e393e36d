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
    // Scaled as a whole, so that the size shrinks smoothly and not by whole pixels.
    const QRectF room(0, 0, box.width() / factor, box.height() / factor);
    const QString shown =
        natural <= room.width() ? text : metrics.elidedText(text, Qt::ElideRight, room.width());
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(factor, factor);
    painter.drawText(room, shown, option);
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

    // A merged run is drawn once, from its first row, over the rows it covers.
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
            const QRect cell(left[c], y, metrics.columnWidths[c], cellHeight);
            const QColor fixedColour = model.fixedColour();
            QColor background = Qt::white;
            if (r == 0)
                background = fixedColour.isValid() ? fixedColour : HeadingGrey;
            else if (c < model.fixedCols() && fixedColour.isValid())
                background = fixedColour;
            else if (const GridCellFormat *own = model.formatAt(r, c); own && own->background.isValid())
                background = own->background;
            painter.fillRect(cell, background);
            painter.setPen(LineGrey);
            painter.drawRect(cell.adjusted(0, 0, -1, -1));

            const GridCellFormat *format = model.formatAt(r, c);
            if (format && !format->picture.isNull())
                format->picture.paint(&painter, cell.adjusted(2, 2, -2, -2));

            const QString text = model.text(r, c);
            if (text.isEmpty())
                continue;
            // Sized in the grid's own pixels, so that the scale above applies on any device.
            QFont cellFont = model.font(r, c, metrics.font);
            if (cellFont.pointSizeF() > 0)
                cellFont.setPixelSize(qMax(1, qRound(cellFont.pointSizeF() * metrics.dpiY / 72.0)));
            painter.setFont(cellFont);
            painter.setPen(Qt::black);
            const Qt::Alignment logical = model.alignment(r, c);
            QTextOption option(QStyle::visualAlignment(metrics.direction, logical) | Qt::AlignAbsolute);
            option.setTextDirection(metrics.direction);
            const QRectF box(cell.adjusted(4, 1, -4, -1));
            if (metrics.oneLineFloor > 0) {
                drawOneLine(painter, text, box, option, metrics.oneLineFloor * metrics.dpiY / 72.0);
                continue;
            }
            option.setWrapMode(QTextOption::WordWrap);
            painter.drawText(box, text, option);
        }
        y += height;
    }
    painter.restore();
}
