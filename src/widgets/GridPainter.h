#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QSize>

class GridModel;
class QPainter;

// How a grid is laid out when it is drawn: pixel widths of its columns (0 for
// a hidden one), heights of its rows (the heading row first), how many rows
// each cell's merged run covers, and the font and direction of its texts.
struct GridMetrics {
    QFont font;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    int dpiY = 96;
    QList<int> columnWidths;
    QList<int> rowHeights;
    QList<QList<int>> rowSpans; // [row][col]; 1 for a cell that is not merged
    // Above 0: each cell's text stays on one line, shrunk to fit its cell down
    // to this point size, then elided with "…". At 0 a text wraps in its cell.
    qreal oneLineFloor = 0;

    QSize naturalSize() const;
};

// Draws every row and column of a grid's cells, scaled to fill target: the
// same picture on the screen, on PDF and on a printer.
void paintGrid(QPainter &painter, const GridModel &model, const GridMetrics &metrics, const QRectF &target);
