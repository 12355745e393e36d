#pragma once

#include "domain/Entries.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class QPainter;

// The register on paper: pages of 29 entries under the repeated column
// headings, each page with the logo, the dated heading and its number. The
// register window and pbxguide-cli print through the same routine.
namespace Paper {

// One printed column: its heading, its width in the grid's 96-dpi pixels (0
// for a column that is not printed), how its cells align, and the field of
// the entry it shows.
struct RegisterColumn {
    QString title;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString RegisterEntry::*field = &RegisterEntry::name;
};

// The register window's columns for kind: number, name and department.
QList<RegisterColumn> registerColumns(RegisterKind kind);

// The register's first order: by number, numbers as numbers before other
// texts, equal numbers in the order they came.
void sortByNumber(QList<RegisterEntry> *entries);

// Table rows on one printed page: the heading row and up to 29 entries.
inline constexpr int RegisterRowsPerPage = 30;

// The heading of a printed page: the caption, a space, then the date in the
// Hebrew short date format (dd.MM.yyyy), whatever the system's locale.
QString registerPrintHeading(const QDate &date);

// text (as isolateCodes gives it) without the isolates that change nothing
// on paper: when every run of digits is isolated left to right and the rest
// is only Hebrew letters and spaces, the bidirectional rules keep that order
// anyway. Each isolate costs a PDF a text object of its own (a fifth of a
// register's page), so the printout leaves them out where it can; otherwise
// text comes back as it is.
QString withoutNeedlessIsolates(const QString &text);

// Told how many entries are on paper so far of all of them; returning false
// cancels the print.
using PrintProgress = std::function<bool(qint64 done, qint64 total)>;

// Paints entries in their order on the paged device painter has begun on,
// one page after another. Returns the number of pages, or 0 when progress
// cancelled the print: the caller then discards what the device holds.
int paintRegister(QPainter &painter, const QList<RegisterEntry> &entries,
                  const QList<RegisterColumn> &columns, const QDate &today,
                  const PrintProgress &progress = {});

// Writes the printout of entries as an A4 PDF to path. False, with the reason
// in error, when it could not; a cancelled print (cancelled set) writes nothing.
bool writeRegisterPdf(const QString &path, const QList<RegisterEntry> &entries,
                      const QList<RegisterColumn> &columns, const QDate &today,
                      const PrintProgress &progress = {}, QString *error = nullptr,
                      bool *cancelled = nullptr);

// Gives the entries to print, in their order; false when there is nothing to
// print (the source has said why).
using RegisterSource = std::function<bool(QList<RegisterEntry> *entries)>;

// As above, but the entries are asked of source only once the first page has
// its logo and heading, which need none: a source that waits for the data
// file (its key takes a while to derive) loses no time. False, with error
// empty and cancelled unset, when source had nothing to print.
bool writeRegisterPdfFrom(const QString &path, const RegisterSource &source,
                          const QList<RegisterColumn> &columns, const QDate &today,
                          const PrintProgress &progress = {}, QString *error = nullptr,
                          bool *cancelled = nullptr);

} // namespace Paper
