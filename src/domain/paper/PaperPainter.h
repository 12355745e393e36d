#pragma once

#include "domain/paper/PaperDocument.h"

#include <QDate>
#include <QList>
#include <QString>

class QPagedPaintDevice;

// Lays a paper document out on A4 and paints it, right to left as the guide
// reads: the same routine paints the print preview, the printer and the PDF.
namespace Paper {

// What a laid-out block is, for checking where pages break.
enum class BlockKind { Other, Title, TableHeading, TableRow, Line };

// One block as placed: its page (from 0), its column (0, or the card's
// left column 1), its top and bottom in device pixels, its kind and its text
// (a table row's cells joined by tabs).
struct PlacedBlock {
    int page = 0;
    int column = 0;
    qreal top = 0;
    qreal bottom = 0;
    BlockKind kind = BlockKind::Other;
    QString text;
};

// Paints the document on a paged device whose painting has not begun; returns
// the number of pages, 0 when the device cannot be painted on. plan, when
// given, receives the blocks in the order they were placed.
int paint(const Document &document, QPagedPaintDevice *device, QList<PlacedBlock> *plan = nullptr);

// The date as guide and register print it: the Hebrew short form whatever
// the system's locale.
QString printedDate(const QDate &date);

// Writes the document as a PDF to path, through a temporary file that replaces
// path only when complete. False, with the reason in error, when it cannot.
bool writePdf(const Document &document, const QString &path, QString *error = nullptr);

} // namespace Paper
