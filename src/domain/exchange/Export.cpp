/*
 * Turns register entries and phone-book contacts into CSV bytes. Each entry becomes a row of
 * cells; control characters are dropped and formula-like values get a leading apostrophe. Every
 * record is checked against the target encoding so that refusals can name rows, and then the text
 * is encoded whole. writeFile hands finished bytes to SafeFile and allows an existing file to be
 * replaced.
 */
#include "domain/exchange/Export.h"

#include "domain/SafeFile.h"

#include "domain/exchange/Csv.h"
#include "domain/exchange/Import.h"

#include <QFileInfo>

namespace Exchange {

namespace {

// rowNames runs parallel to rows: rowNames.at(i) names row i in a refusal. multiLine holds the
// column indices where tab and line feed survive. All rows are checked before failing, so refused
// lists every row the encoding lacks, not only the first.
std::optional<QByteArray> csv(const QStringList &headings, const QList<QStringList> &rows,
                              const QStringList &rowNames, Encoding encoding, QStringList *refused,
                              const Progress &progress, const QList<int> &multiLine = {})
{
    QString text = Csv::record(headings);
    QStringList lacking;
    if (refused)
        refused->clear();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Progress is polled every 4096 rows. A cancel returns before refused is set, so refused
        // stays as it was cleared above.
        if (progress && i % 4096 == 0 && !progress(i, rows.size()))
            return std::nullopt;
        QStringList cells;
        for (qsizetype c = 0; c < rows.at(i).size(); ++c) {
            // What the import would refuse never goes out: control characters
            // (tab and line breaks aside in a column that takes them).
            QString value = rows.at(i).at(c);
            dropControls(&value, multiLine.contains(int(c)));
            cells.append(guardedCell(value));
        }
        const QString line = Csv::record(cells);
        // Each record is checked on its own so that a refusal can say which row failed; for UTF-8
        // and UTF-16, canEncode is always true.
        if (!canEncode(line, encoding))
            lacking.append(rowNames.at(i));
        text += line;
    }
    if (refused)
        *refused = lacking;
    if (!lacking.isEmpty())
        return std::nullopt;
    if (progress)
        progress(rows.size(), rows.size());
    return encode(text, encoding);
}

} // namespace

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // Callers have already asked whether an existing file may be replaced.
    return SafeFile::write(path, bytes, SafeFile::Existing::Replace, error);
}

// Example: "=SUM(A1)" becomes "'=SUM(A1)". "'=x" becomes "''=x", because spreadsheetWouldRun looks
// through one leading apostrophe, so that unguarded gives "'=x" back as it was.
QString guardedCell(const QString &value)
{
    return spreadsheetWouldRun(value) ? QLatin1Char('\'') + value : value;
}

std::optional<QByteArray> registerCsv(const QList<RegisterEntry> &entries, RegisterKind kind,
                                      Encoding encoding, QStringList *refused, const Progress &progress)
{
    QList<QStringList> rows;
    QStringList names;
    for (const RegisterEntry &entry : entries) {
        rows.append({entry.number, entry.name, entry.group});
        // A refused register row is named by its number and name, joined by a space.
        names.append(entry.number + QLatin1Char(' ') + entry.name);
    }
    return csv(registerHeadings(kind), rows, names, encoding, refused, progress);
}

std::optional<QByteArray> phoneBookCsv(const QList<PhoneBookEntry> &entries, Encoding encoding,
                                       QStringList *refused, const Progress &progress)
{
    QList<QStringList> rows;
    QStringList names;
    for (const PhoneBookEntry &entry : entries) {
        rows.append(QStringList(entry.fields.begin(), entry.fields.end()));
        names.append(entry.name());
    }
    // Only the Remark column keeps its tabs and line breaks; every other field has them dropped.
    return csv(phoneBookHeadings(), rows, names, encoding, refused, progress, {PhoneBookEntry::Remark});
}

} // namespace Exchange
