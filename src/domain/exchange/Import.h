#pragma once

#include "domain/Entries.h"
#include "domain/exchange/Encoding.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Bringing entries in from files: the file read as a table (encoding,
// separator, visual Hebrew, the column of each field), every row put through
// the rules of the entry dialogs and the register's duplicate rule, and the
// plan of what is added, replaced, skipped and rejected, with the reasons.
namespace Exchange {

// Long work tells how far it is (done of total, in units of its own) and
// goes on while the answer is true; false cancels it, and a cancelled import
// writes nothing.
using Progress = std::function<bool(qint64 done, qint64 total)>;

enum class ImportTarget { Extensions, Lines, PhoneBook };
RegisterKind registerKind(ImportTarget target);

// What a column of a file holds. The parts of a name (given, family) are
// joined when the file has no column with the whole name; numbers fill the
// phone book's two phones in order.
enum class Field {
    Ignore,
    Number,
    Name,
    NamePart,
    Group,
    Phone,
    Address,
    Email,
    Note,
    Organization,
    Nickname
};
// The fields a target takes, Ignore first, for the preview's choices.
QList<Field> fieldsFor(ImportTarget target);
QString fieldTitle(Field field);
// The field a heading names (Hebrew or English, Google's and Outlook's
// exports included), or Ignore.
Field fieldForHeading(const QString &heading, ImportTarget target);

// How a file is read; what is not set is detected.
struct TableOptions {
    std::optional<Encoding> encoding;
    std::optional<QChar> separator;
    std::optional<bool> header;
    bool reverseVisual = false;
    std::optional<QList<Field>> mapping; // one per column
};

struct Table {
    Encoding encoding = Encoding::Utf8;
    QChar separator = QLatin1Char(',');
    bool visualDetected = false; // offered to the user, never applied unasked
    bool reversed = false;
    bool hasHeader = false;
    QStringList header;
    QList<QStringList> records; // without the header
    QList<Field> mapping;       // one per column
    int columnCount = 0;
    // The record number in the file of records[i] is i + firstRecord.
    int firstRecord = 1;
};

// The table in a CSV file. Nothing, with a message for the user, when the
// bytes are no text in any encoding tried, or a quote is left open.
std::optional<Table> readTable(const QByteArray &bytes, ImportTarget target, const TableOptions &options,
                               QString *error, const Progress &progress = {});

// What readTable finds of a table from its records (all of them, or the
// first of a file too large to hold): the heading (taken out of records),
// the mapping, the columns, visual order (records reversed when asked).
void shapeTable(Table *table, QList<QStringList> *records, ImportTarget target, const TableOptions &options);

enum class OnDuplicate { Skip, Replace, Stop };
std::optional<OnDuplicate> onDuplicateFromName(const QString &name);

// A phone book value longer than its field: shortened at a word boundary to
// fit (the report keeps the whole value), or the row refused.
enum class LongValues { Shorten, Refuse };
std::optional<LongValues> longValuesFromName(const QString &name);

// True when a spreadsheet would take the cell as a formula or a command:
// it starts with "=", "+", "-", "@", a tab or a carriage return, or is such a
// cell guarded already (an apostrophe before it), so the guard is undone once.
bool spreadsheetWouldRun(const QString &value);
// The cell as a spreadsheet's guard wrote it, the guard taken off.
QString unguarded(const QString &value);

// Control characters no text box holds, dropped (a tab or a line break
// becomes a space; a remark keeps them). True when any were.
bool dropControls(QString *value, bool multiLine);

struct ImportRow {
    enum Action { Add, Replace, Skip, Reject };
    int record = 0;    // in the file, counted from 1 with the heading
    QStringList cells; // as read, for the file of rejected rows
    Action action = Add;
    // Why the row is rejected or skipped; for a row taken, what of it was not kept.
    QString reason;
    RegisterEntry entry; // the register; a replacement carries the stored identity
    PhoneBookEntry contact;
};

struct ImportPlan {
    ImportTarget target = ImportTarget::Extensions;
    QStringList columns; // the headings of the rows' cells
    QList<ImportRow> rows;
    // A duplicate was met with OnDuplicate::Stop: nothing is written.
    bool stopped = false;
    QString stopReason;

    // When rows hold only the rows with something to say (an import read
    // row by row): how many rows took each action, in Action's order.
    QList<int> counts;

    int count(ImportRow::Action action) const;
    bool allTaken() const { return !stopped && count(ImportRow::Reject) == 0; }
    // What the store writes, in the file's order.
    QList<RegisterEntry> registerWrites() const;
    QList<PhoneBookEntry> phoneBookWrites() const;
    // The rejected rows with their cells as read and a last column with the
    // reason, as a CSV file (UTF-8 with a mark, commas) to fix and import again.
    QByteArray rejectsFile() const;
};

// The rows of a table with the entries they give, before any rule.
QList<ImportRow> rowsFromTable(const Table &table, ImportTarget target, const Progress &progress = {},
                               bool *cancelled = nullptr);
// The headings of the table's columns: its own, or the fields they are taken as.
QStringList tableColumns(const Table &table);

// The rows of a table made one record at a time, as rowsFromTable makes
// them: a file too large to hold is read record by record. The table gives
// the shape (heading, mapping, columns), not the records.
class RowMaker {
public:
    RowMaker(const Table &table, ImportTarget target);
    ImportRow make(QStringList cells, int record) const;

private:
    QString heading(qsizetype column) const;

    ImportTarget m_target;
    bool m_phoneBook;
    bool m_wholeName;
    bool m_hasHeader;
    QStringList m_header;
    QList<Field> m_mapping;
    QStringList m_headings;
    QList<qsizetype> m_typeColumn; // per column: its type column (Google's "Phone 1 - Type")
    QList<QString> m_group;        // per column: the address it belongs to
    QList<bool> m_described;       // a type column whose value column is read
    QList<int> m_phoneColumns;
    bool m_phoneSlots = false;
};

// The rows checked against the entry rules and what is stored: a number
// already in the register is skipped, replaces the stored name and
// department, or stops the import; a number twice in the file is rejected the
// second time; a value longer than its field is rejected, never cut.
ImportPlan planRegister(QList<ImportRow> rows, const QStringList &columns, RegisterKind kind,
                        const QList<RegisterEntry> &stored, OnDuplicate onDuplicate);
// The rules of planRegister and planPhoneBook one row at a time, for a file
// read row by row.
class RegisterPlanner {
public:
    RegisterPlanner(RegisterKind kind, const QList<RegisterEntry> &stored, OnDuplicate onDuplicate);
    void plan(ImportRow &row);
    // A duplicate was met with OnDuplicate::Stop: nothing is to be written.
    bool stopped() const { return m_stopped; }
    QString stopReason() const { return m_stopReason; }

private:
    RegisterKind m_kind;
    OnDuplicate m_onDuplicate;
    QHash<QString, EntryId> m_storedIds;
    QHash<QString, int> m_seen; // number -> record that took it
    bool m_stopped = false;
    QString m_stopReason;
};

class PhoneBookPlanner {
public:
    PhoneBookPlanner(const QList<PhoneBookEntry> &stored, LongValues longValues);
    void plan(ImportRow &row);

private:
    LongValues m_longValues;
    QSet<QByteArray> m_known; // a digest of each entry stored or planned
};

// The same for the phone book: a name is required, values fit their fields;
// an entry equal in every field to a stored one (or an earlier row) is skipped.
ImportPlan planPhoneBook(QList<ImportRow> rows, const QStringList &columns,
                         const QList<PhoneBookEntry> &stored, LongValues longValues = LongValues::Shorten);

// A file to import as its rows: a vCard file (phone book only, known by its
// content), an IP telephones' directory (XML), or a CSV table.
struct ImportFile {
    bool vcard = false;
    bool directory = false;
    Table table; // a CSV file's, as read
    QStringList columns;
    QList<ImportRow> rows;
};
// progress hears the bytes of the file read; when it cancels, nothing comes
// back and error is left empty.
std::optional<ImportFile> readImportFile(const QByteArray &bytes, ImportTarget target,
                                         const TableOptions &options, QString *error,
                                         const Progress &progress = {});

// A file to import read a piece at a time, for files too large to hold: a
// vCard card by card, a CSV record by record (a directory or a UTF-16 file,
// never that large, is read whole). The rows are readImportFile's.
class RowSource {
public:
    virtual ~RowSource() = default;
    // The next row; nothing at the end of the file, or when reading failed
    // (error() then says why, for the user).
    virtual std::optional<ImportRow> next() = 0;
    // The headings of the rows' cells (a CSV's are whole at its end).
    virtual QStringList columns() const = 0;
    // How far reading is, of size(), for progress.
    virtual qint64 position() const = 0;
    qint64 size() const { return m_size; }
    QString error() const { return m_error; }

    bool vcard = false;
    bool directory = false;
    Table table; // a CSV's shape: encoding, separator, heading, mapping; no records

protected:
    qint64 m_size = 0;
    QString m_error;
};
// The device's rows, or nothing, with the message for the user, when the
// file is no text in any encoding tried (or the one given), or the wrong kind
// for target. The device stays open and in place while the source lives.
std::unique_ptr<RowSource> openRows(QIODevice *device, ImportTarget target, const TableOptions &options,
                                    QString *error);

// The phone book's columns in order, as its entry dialog names them.
QStringList phoneBookHeadings();
// The register's columns, as its grid heads them.
QStringList registerHeadings(RegisterKind kind);

} // namespace Exchange
