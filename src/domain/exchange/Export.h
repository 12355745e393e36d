#pragma once

#include "domain/Entries.h"
#include "domain/exchange/Encoding.h"
#include "domain/exchange/Import.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Taking entries out: CSV for spreadsheets, and the one way every export
// reaches the disk.
namespace Exchange {

// Writes bytes to path through a temporary file in the same folder, renamed
// over path only when all is written: a failure leaves path as it was.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The register in the order given, with a Hebrew heading row, commas, CRLF;
// UTF-8 with its mark (so Excel reads Hebrew), or Windows-1255 for older
// tools. Nothing when a value has a character Windows-1255 lacks: refused
// then names those rows ("number name"). progress hears the rows written of
// all; when it cancels, nothing comes back and refused is empty.
std::optional<QByteArray> registerCsv(const QList<RegisterEntry> &entries, RegisterKind kind,
                                      Encoding encoding, QStringList *refused = nullptr,
                                      const Progress &progress = {});
std::optional<QByteArray> phoneBookCsv(const QList<PhoneBookEntry> &entries, Encoding encoding,
                                       QStringList *refused = nullptr, const Progress &progress = {});

// A cell a spreadsheet would run as a formula ("=", "+", "-", "@", a tab or a
// carriage return first, phone numbers too) gets a leading apostrophe; the
// import takes it off again, so the value comes back as it went.
QString guardedCell(const QString &value);

} // namespace Exchange
