#pragma once

#include "domain/paper/PaperDocument.h"

#include <QString>

class QPagedPaintDevice;

// Lays a paper document out on A4 and paints it, right to left as the guide
// reads: the same routine paints the print preview, the printer and the PDF.
namespace Paper {

// Paints the document on a paged device whose painting has not begun; returns
// the number of pages, 0 when the device cannot be painted on.
int paint(const Document &document, QPagedPaintDevice *device);

// Writes the document as a PDF to path, through a temporary file that replaces
// path only when complete. False, with the reason in error, when it cannot.
bool writePdf(const Document &document, const QString &path, QString *error = nullptr);

} // namespace Paper
