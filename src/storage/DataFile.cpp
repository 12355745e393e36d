/*
 * Reads and writes the program's data file through one Database connection that DataFile owns: the
 * feature codes, the two registers (lines and stations) and the phone book. The static open
 * functions get the password from Settings, give a user a private copy of the shipped file on
 * first use, set the journal and upgrade the schema before a DataFile is made. Every write runs
 * inside Database::transaction. Edits and deletions go through changeSeen, which reads the stored
 * entry again inside that transaction and lets SeenCheck refuse the write when the entry differs
 * from what the user saw. Imports take their ids from AddedIds.
 */
#include "storage/DataFile.h"

#include "domain/Logging.h"
#include "storage/Database.h"
#include "storage/FeatureCodeTable.h"
#include "storage/SchemaVersions.h"
#include "storage/SeenCheck.h"
#include "storage/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QSet>
#include <algorithm>

namespace {

// The phone book's table. Unlike the registers, its fields are found by position, not by column
// name.
const QString PhoneBookTable = QStringLiteral("my_phone");

// The register's columns, by name: a file another tool wrote may order them otherwise.
const QString NumberColumn = QStringLiteral("data_number");
const QString NameColumn = QStringLiteral("data_name");
const QString GroupColumn = QStringLiteral("data_group");

// Writes the message only when the caller passed somewhere to put it; a null error means the
// caller ignores reasons.
void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

// Logs why a store call failed and hands the reason on.
bool failed(const QString &what, const QString &reason, QString *error)
{
    // Always returns false, so callers can end with return done || failed(...) and still return
    // the right result.
    qCWarning(lcStorage).noquote() << what << "failed:" << reason;
    setError(error, reason);
    return false;
}

QString gone(const QString &table)
{
    // The reason given when a rowid matches no row, for example after another program deleted the
    // entry. entry() hands this reason on without logging it.
    return QStringLiteral("the entry is no longer in %1").arg(table);
}

// Where a register's fields lie in its rows: column 0 is the rowid; a column
// the table lacks is -1 and reads as empty.
struct RegisterColumns {
    // Searching from index 1 skips column 0, the rowid. For example, columns rowid, data_number,
    // data_name give number 1, name 2 and group -1.
    explicit RegisterColumns(const QStringList &columns)
        : number(columns.indexOf(NumberColumn, 1)), name(columns.indexOf(NameColumn, 1)),
          group(columns.indexOf(GroupColumn, 1))
    {
    }
    qsizetype number;
    qsizetype name;
    qsizetype group;
};

RegisterEntry registerEntry(const RegisterColumns &at, const QStringList &row)
{
    // Only a missing column has an index of 0 or less here, so it reads as empty. value() also
    // gives an empty text for an index past the row's end.
    const auto field = [&](qsizetype index) { return index > 0 ? row.value(index) : QString(); };
    return {row.value(0).toLongLong(), field(at.number), field(at.name), field(at.group)};
}

RegisterEntry registerEntry(const QStringList &columns, const QStringList &row)
{
    return registerEntry(RegisterColumns(columns), row);
}

PhoneBookEntry phoneBookEntry(const QStringList &row)
{
    // The fields are the table's first six columns, after the rowid.
    PhoneBookEntry entry;
    entry.id = row.value(0).toLongLong();
    // Field i is row column i + 1. A row with fewer columns leaves the remaining fields empty.
    for (int i = 0; i < PhoneBookEntry::FieldCount; ++i)
        entry.fields[i] = row.value(i + 1);
    return entry;
}

// The ids rows get as a batch adds them: SQLite's, unless the file's trigger
// moved the row on to a fresh id (SQLite would hand out the id of a deleted
// last row again). Made inside the batch's transaction.
class AddedIds {
public:
    // m_last starts at what lastId gives for the table before the batch inserts anything.
    AddedIds(Database &database, QString table)
        : m_database(database), m_table(std::move(table)), m_last(database.lastId(m_table, 0))
    {
    }
    EntryId operator()(qint64 inserted)
    {
        // An id that is not above the highest one seen may be a reused id that the trigger
        // replaced, so the real id is read back. For example, with m_last at 10, an insert
        // reporting 10 is read again from the table, while one reporting 11 is kept and m_last
        // becomes 11.
        if (inserted <= m_last)
            inserted = m_database.lastId(m_table, inserted);
        // max keeps m_last from dropping if the id read back is lower.
        m_last = std::max(m_last, inserted);
        return inserted;
    }

private:
    Database &m_database;
    QString m_table;
    qint64 m_last;
};

// An import's statements. OR FAIL: the trigger that keeps ids lasting makes
// an INSERT a statement of several writes, and with the default ABORT SQLite
// journals every page it touches for that one statement (each encrypted);
// any failure rolls the whole import back anyway.
QString insertSql(RegisterKind kind)
{
    return QStringLiteral("INSERT OR FAIL INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
        .arg(Database::quoted(DataFile::tableName(kind)), Database::quoted(NumberColumn),
             Database::quoted(NameColumn), Database::quoted(GroupColumn));
}

// Only the name and the group change. The number is never updated, so the stored numbers an import
// reads at its start stay valid for the rows it updates.
QString updateSql(RegisterKind kind)
{
    return QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE rowid = ?")
        .arg(Database::quoted(DataFile::tableName(kind)), Database::quoted(NameColumn),
             Database::quoted(GroupColumn));
}

// A larger page cache while a big import writes: with the default 2 MB the
// pages are written out and read back (each decrypted) again and again.
class BigWrite {
public:
    explicit BigWrite(Database &database) : m_database(database)
    {
        // A negative size counts kibibytes: 32768 KiB is 32 MiB.
        m_database.execute(QStringLiteral("PRAGMA cache_size = -32768"), {});
    }
    // The default is restored whenever the import's lambda returns, whether it succeeds, fails or
    // is cancelled, because the object lives on that lambda's stack.
    ~BigWrite() { m_database.execute(QStringLiteral("PRAGMA cache_size = -2000"), {}); }

private:
    Database &m_database;
};

// The rollback journal stays beside the file between writes, and a write
// ends by clearing its header, synced: SQLite's default deletes it instead,
// and a deletion not yet on the disk at a power cut brings the journal back
// and undoes an add the user saw done. Kept to a small size after a large
// import. A rollback journal still: a file on a network share or in a folder
// others only read works as before, and the file alone is whole after each
// write, for a backup by copying.
void keepJournal(Database &database)
{
    Database::Rows rows;
    QString reason;
    // The size limit is tried only after the mode was set. A failure of either is logged, and the
    // file still opens.
    if (!database.query(QStringLiteral("PRAGMA journal_mode = PERSIST"), {}, &rows, &reason)
        || !database.query(QStringLiteral("PRAGMA journal_size_limit = 1048576"), {}, &rows, &reason))
        qCWarning(lcStorage).noquote() << "the journal is left as SQLite keeps it:" << reason;
}

} // namespace

// Takes sole ownership of the connection. The open functions here are its only callers.
DataFile::DataFile(std::unique_ptr<Database> database) : m_database(std::move(database)) {}

DataFile::~DataFile() = default;

std::unique_ptr<DataFile> DataFile::open(const QString &path, const QString &password, QString *error,
                                         QString *message, bool *busy)
{
    QString reason;
    bool newer = false;
    auto database = Database::open(path, password, &reason, &newer, busy);
    if (!database) {
        // The newer-file message is set only for a file of a later schema, and only when the
        // caller gave a place for it. The failure is logged in every case.
        if (newer && message)
            *message = SchemaVersions::NewerFileMessage;
        failed(QStringLiteral("opening the data file"), reason, error);
        return nullptr;
    }
    // A file of an earlier version is brought up now; one that cannot be
    // written (read-only, or held by another program) still opens as it is:
    // the stores read and write every earlier version, and its edits still
    // check what the user saw.
    keepJournal(*database);
    // Runs after keepJournal, so the upgrade's own writes already use the kept journal. A failed
    // upgrade is only logged, and the file opens at the version it has.
    if (!database->upgrade(&reason))
        qCWarning(lcStorage).noquote() << "the data file stays at its version:" << reason;
    return std::unique_ptr<DataFile>(new DataFile(std::move(database)));
}

std::unique_ptr<DataFile> DataFile::openInFolder(const QString &programFolder, QString *error,
                                                 QString *message, bool *busy)
{
    // Cleared first, because a settings failure returns before Database::open could set it.
    if (busy)
        *busy = false;
    QString password;
    QString reason;
    if (!Settings::databasePassword(programFolder, &password, &reason)) {
        failed(QStringLiteral("reading the settings"), reason, error);
        return nullptr;
    }
    const QString path = Settings::dataFilePath(programFolder);
    const QString shipped = Settings::shippedDataFilePath(programFolder);
    // A user's own data file starts as a private copy of the shipped one.
    if (path != shipped && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink()
        && QFileInfo(shipped).isFile() && QDir().mkpath(QFileInfo(path).absolutePath())) {
        // The copy goes to a side name and is renamed only once it is complete and readable and
        // writable by its owner alone, so path never holds a partial copy. A leftover side file is
        // removed first, because QFile::copy does not overwrite an existing file.
        const QString partial = path + QStringLiteral(".new");
        QFile::remove(partial);
        if (QFile::copy(shipped, partial)
            && QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            QFile::rename(partial, path);
        // Clears the side file when any step failed. After a good rename there is nothing left to
        // remove.
        QFile::remove(partial);
    }
    return open(path, password, error, message, busy);
}

std::unique_ptr<DataFile> DataFile::openExisting(const QString &path, QString *error, QString *message)
{
    // Unlike openInFolder, this makes no copy, and the password comes from the settings in the
    // file's own folder.
    if (!QFileInfo::exists(path)) {
        setError(error, QStringLiteral("%1 does not exist").arg(path));
        return nullptr;
    }
    QString password;
    QString reason;
    if (!Settings::databasePassword(QFileInfo(path).absolutePath(), &password, &reason)) {
        failed(QStringLiteral("reading the settings"), reason, error);
        return nullptr;
    }
    return open(path, password, error, message);
}

bool DataFile::codesForGuide(const QString &path, FeatureCodeList *codes, QString *error, QString *message)
{
    // The DataFile is destroyed when file leaves scope at return.
    const auto file = openExisting(path, error, message);
    if (!file)
        return false;
    // When readFeatureCodes fails, the editor's loader fills codes instead, and the call still
    // reports success.
    if (!readFeatureCodes(*file->m_database, codes))
        *codes = loadFeatureCodesForEditor(*file->m_database);
    return true;
}

QString DataFile::tableName(RegisterKind kind)
{
    // Any kind other than Lines names the stations table.
    return kind == RegisterKind::Lines ? QStringLiteral("lines") : QStringLiteral("stations");
}

quint64 DataFile::othersChanges()
{
    // SQLite moves data_version when another connection commits, never for
    // this one's own writes.
    Database::Rows rows;
    if (!m_database->query(QStringLiteral("PRAGMA data_version"), {}, &rows) || rows.rows.isEmpty())
        return 0;
    return rows.rows.first().value(0).toULongLong();
}

// Codes --------------------------------------------------------------------

bool DataFile::readCodes(FeatureCodeList *codes, QString *error)
{
    QString reason;
    // True when the codes are read; otherwise failed logs the reason and gives false.
    return readFeatureCodes(*m_database, codes, &reason)
           || failed(QStringLiteral("reading the codes"), reason, error);
}

FeatureCodeList DataFile::codesForEditor()
{
    return loadFeatureCodesForEditor(*m_database);
}

ChangeResult DataFile::saveCodes(const FeatureCodeList &seen, const FeatureCodeList &codes, QString *error)
{
    SeenCheck check;
    QString reason;
    // The seen check and the write run in one transaction, so another program cannot change the
    // codes between them. If stillSeen fails, the lambda returns false and nothing is written.
    const bool saved = m_database->transaction(
        [&](QString *why) {
            return check.stillSeen(std::optional(loadFeatureCodesForEditor(*m_database)), seen, why)
                   && writeFeatureCodes(*m_database, codes, why);
        },
        &reason);
    if (!saved)
        failed(QStringLiteral("saving the codes"), reason, error);
    // check.result combines whether the save happened with what stillSeen found, and gives the
    // ChangeResult.
    return check.result(saved);
}

// Register -----------------------------------------------------------------

bool DataFile::forEachEntry(RegisterKind kind, const std::function<void(RegisterEntry &)> &each,
                            QString *error)
{
    const QString table = tableName(kind);
    QString reason;
    // Only the three fields, straight into one entry whose texts keep their
    // buffers from row to row; a column the table lacks reads as empty.
    QStringList columns;
    if (!m_database->tableColumns(table, &columns, &reason))
        return failed(QStringLiteral("reading %1").arg(table), reason, error);
    // A column the table lacks is selected as the literal '', which keeps the statement at four
    // columns so that indices 1 to 3 below stay fixed.
    QStringList selected;
    for (const QString &column : {NumberColumn, NameColumn, GroupColumn})
        selected << (columns.contains(column) ? Database::quoted(column) : QStringLiteral("''"));
    // each gets the same object for every row, with its values replaced. A caller that keeps
    // entries must copy them.
    RegisterEntry entry;
    if (!m_database->readRows(
            QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid")
                .arg(selected.join(QStringLiteral(", ")), Database::quoted(table)),
            {},
            [&](const Database::StatementRow &row) {
                entry.id = row.integer(0);
                row.readText(1, &entry.number);
                row.readText(2, &entry.name);
                row.readText(3, &entry.group);
                each(entry);
            },
            &reason))
        return failed(QStringLiteral("reading %1").arg(table), reason, error);
    return true;
}

std::optional<RegisterEntry> DataFile::entry(RegisterKind kind, EntryId id, QString *error)
{
    QString reason;
    std::optional<RegisterEntry> stored = storedEntry(kind, id, &reason);
    // An empty reason means the row is missing; that is reported as gone and not logged. Any other
    // reason is a read failure and is logged.
    if (!stored) {
        if (reason.isEmpty())
            setError(error, gone(tableName(kind)));
        else
            failed(QStringLiteral("reading an entry of %1").arg(tableName(kind)), reason, error);
    }
    return stored;
}

// Nothing, with no reason, when the entry is not there.
std::optional<RegisterEntry> DataFile::storedEntry(RegisterKind kind, EntryId id, QString *error)
{
    Database::Rows rows;
    // The rowid comes first and then every column, so registerEntry finds the fields by name from
    // index 1.
    if (!m_database->query(QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = ?")
                               .arg(Database::quoted(DataFile::tableName(kind))),
                           {id}, &rows, error))
        return std::nullopt;
    if (rows.rows.isEmpty())
        return std::nullopt;
    return registerEntry(rows.columns, rows.rows.first());
}

RegisterStore::AddResult DataFile::add(RegisterKind kind, const RegisterEntry &entry, EntryId *id,
                                       QString *error)
{
    const QString table = Database::quoted(DataFile::tableName(kind));
    bool duplicate = false;
    QString reason;
    const bool added = m_database->transaction(
        [&](QString *why) {
            Database::Rows same;
            // The stored rows with this number are read and tested with RegisterRules::sameNumber.
            // The check and the insert share one transaction, so no other connection can store the
            // number between them.
            if (!m_database->query(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?")
                                       .arg(Database::quoted(NumberColumn), table),
                                   {entry.number}, &same, why))
                return false;
            for (const QStringList &row : same.rows)
                duplicate = duplicate || RegisterRules::sameNumber(row.value(0), entry.number);
            // A duplicate ends the transaction without writing. It is returned as Duplicate and is
            // not logged as a failure.
            if (duplicate)
                return false;
            return m_database->execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                                           .arg(table, Database::quoted(NumberColumn),
                                                Database::quoted(NameColumn), Database::quoted(GroupColumn)),
                                       {entry.number, entry.name, entry.group}, nullptr, id, why)
                   && (!id || (*id = m_database->lastId(tableName(kind), *id), true));
        },
        &reason);
    if (added)
        return AddResult::Added;
    if (duplicate)
        return AddResult::Duplicate;
    failed(QStringLiteral("adding to %1").arg(tableName(kind)), reason, error);
    return AddResult::Failed;
}

// Runs write inside one transaction after checking that the entry is still
// stored as seen; stored reads it as it is inside that transaction.
template <typename Entry>
ChangeResult DataFile::changeSeen(const QString &what, const Entry &seen,
                                  const std::function<std::optional<Entry>(QString *)> &stored,
                                  const std::function<bool(QString *)> &write, QString *error)
{
    SeenCheck check;
    QString reason;
    const bool done = m_database->transaction(
        [&](QString *why) {
            QString readError;
            // stored returns nothing with an empty reason when the row is gone. That case goes on
            // to stillSeen, so SeenCheck judges a deleted entry; only a real read failure ends the
            // transaction here. write runs only after stillSeen accepts.
            const std::optional<Entry> now = stored(&readError);
            if (!now && !readError.isEmpty()) {
                *why = readError;
                return false;
            }
            return check.stillSeen(now, seen, why) && write(why);
        },
        &reason);
    if (!done)
        failed(what, reason, error);
    return check.result(done);
}

ChangeResult DataFile::update(RegisterKind kind, const RegisterEntry &seen, const RegisterEntry &now,
                              QString *error)
{
    const QString table = tableName(kind);
    return changeSeen<RegisterEntry>(
        QStringLiteral("editing an entry of %1").arg(table), seen,
        [&](QString *why) { return storedEntry(kind, seen.id, why); },
        [&](QString *why) {
            return m_database->execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE rowid = ?")
                                           .arg(Database::quoted(table), Database::quoted(NameColumn),
                                                Database::quoted(GroupColumn)),
                                       {now.name, now.group, seen.id}, nullptr, nullptr, why);
        },
        error);
}

ChangeResult DataFile::remove(RegisterKind kind, const RegisterEntry &seen, QString *error)
{
    const QString table = tableName(kind);
    return changeSeen<RegisterEntry>(
        QStringLiteral("deleting an entry of %1").arg(table), seen,
        [&](QString *why) { return storedEntry(kind, seen.id, why); },
        [&](QString *why) {
            return m_database->execute(
                QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Database::quoted(table)), {seen.id},
                nullptr, nullptr, why);
        },
        error);
}

bool DataFile::writeAll(RegisterKind kind, QList<RegisterEntry> *entries, QString *error)
{
    const QString table = Database::quoted(DataFile::tableName(kind));
    QList<qsizetype> added;
    QString reason;
    const bool written = m_database->transaction(
        [&](QString *why) {
            // The numbers stored, read once inside the transaction: no other
            // program can add one between the check and the write.
            QSet<QString> numbers;
            if (!m_database->forEachRow(
                    QStringLiteral("SELECT %1 FROM %2").arg(Database::quoted(NumberColumn), table), {},
                    [&numbers](const QStringList &, QStringList &row) { numbers.insert(row.value(0)); },
                    nullptr, why))
                return false;
            // Made inside the transaction after the numbers are read, so its starting id is the
            // one this import builds on.
            AddedIds addedId(*m_database, tableName(kind));
            const QString insert = insertSql(kind), update = updateSql(kind);
            // An entry with id NoEntry is inserted; any other id updates that row.
            for (RegisterEntry &entry : *entries) {
                if (entry.id == NoEntry) {
                    // numbers grows with each added entry. So the import fails both for two new
                    // entries in the list with the same number and for one that clashes with a
                    // stored number.
                    if (numbers.contains(entry.number)) {
                        *why = QStringLiteral("a number to add is stored already");
                        return false;
                    }
                    numbers.insert(entry.number);
                    // Records the entry's position in the list before the insert writes its id;
                    // for example, the third entry records 2.
                    added.append(&entry - entries->data());
                    if (!m_database->execute(insert, {entry.number, entry.name, entry.group}, nullptr,
                                             &entry.id, why))
                        return false;
                    // The id SQLite reported is replaced when the trigger moved the row to a new
                    // id.
                    entry.id = addedId(entry.id);
                } else {
                    int changes = 0;
                    if (!m_database->execute(update, {entry.name, entry.group, entry.id}, &changes, nullptr,
                                             why))
                        return false;
                    // Any count other than 1 means the row is gone, and the whole import fails.
                    if (changes != 1) {
                        *why = gone(tableName(kind));
                        return false;
                    }
                }
            }
            return true;
        },
        &reason);
    if (!written) {
        // The entries this call added carry ids from inserts that the failed import did not keep,
        // so their positions go to forgetIdentities.
        forgetIdentities(entries, added);
        return failed(QStringLiteral("importing into %1").arg(tableName(kind)), reason, error);
    }
    return true;
}

bool DataFile::writeBatches(RegisterKind kind, const std::function<bool(QList<RegisterEntry> *)> &next,
                            QString *error)
{
    bool cancelled = false;
    QString reason;
    const bool written = m_database->transaction(
        [&](QString *why) {
            // What is stored, read inside the transaction; the new entries
            // are distinct among themselves, so only these are held.
            QSet<QString> numbers;
            if (!m_database->forEachRow(
                    QStringLiteral("SELECT %1 FROM %2")
                        .arg(Database::quoted(NumberColumn), Database::quoted(DataFile::tableName(kind))),
                    {}, [&numbers](const QStringList &, QStringList &row) { numbers.insert(row.value(0)); },
                    nullptr, why))
                return false;
            // The larger cache starts only after the stored numbers are read, and it stays until
            // the lambda returns.
            const BigWrite big(*m_database);
            AddedIds addedId(*m_database, tableName(kind));
            const QString insert = insertSql(kind), update = updateSql(kind);
            // Each batch as written (new entries with their identity) goes
            // back to next, which clears it and fills it again.
            for (QList<RegisterEntry> batch; next(&batch);) {
                // An empty batch from next ends the import and commits it.
                if (batch.isEmpty())
                    return true;
                for (RegisterEntry &entry : batch) {
                    int changes = 0;
                    const bool added = entry.id == NoEntry;
                    // New numbers are not added to the set, so a clash is detected only against
                    // what was stored when the import began.
                    if (added && numbers.contains(entry.number)) {
                        *why = QStringLiteral("a number to add is stored already");
                        return false;
                    }
                    if (added ? !m_database->execute(insert, {entry.number, entry.name, entry.group}, nullptr,
                                                     &entry.id, why)
                              : !m_database->execute(update, {entry.name, entry.group, entry.id}, &changes,
                                                     nullptr, why))
                        return false;
                    if (added) {
                        entry.id = addedId(entry.id);
                    } else if (changes != 1) {
                        *why = gone(tableName(kind));
                        return false;
                    }
                }
            }
            // next returned false before any empty batch: the import is cancelled and none of it
            // is kept.
            cancelled = true;
            return false;
        },
        &reason);
    if (cancelled) {
        // A cancel returns false with an empty error, which tells it apart from a failure.
        if (error)
            error->clear();
        return false;
    }
    if (!written)
        return failed(QStringLiteral("importing into %1").arg(tableName(kind)), reason, error);
    return true;
}

// Phone book ---------------------------------------------------------------

bool DataFile::entries(QList<PhoneBookEntry> *entries, QString *error)
{
    // Cleared at the start and again on failure, so a caller never gets part of the table.
    entries->clear();
    QString reason;
    if (!m_database->forEachRow(
            QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(Database::quoted(PhoneBookTable)),
            {}, [entries](const QStringList &, QStringList &row) { entries->append(phoneBookEntry(row)); },
            nullptr, &reason)) {
        entries->clear();
        return failed(QStringLiteral("reading the phone book"), reason, error);
    }
    return true;
}

bool DataFile::names(QList<PhoneBookName> *names, QString *error)
{
    names->clear();
    QString reason;
    // The name is the table's first column, whatever it is called.
    QStringList columns;
    // When the columns cannot be read, the select is not run. columns.value(0) is the name of the
    // first column, which holds the name.
    const bool read = m_database->tableColumns(PhoneBookTable, &columns, &reason)
                      && m_database->readRows(
                          QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid")
                              .arg(Database::quoted(columns.value(0)), Database::quoted(PhoneBookTable)),
                          {},
                          [names](const Database::StatementRow &row) {
                              names->append({row.integer(0), row.text(1)});
                          },
                          &reason);
    if (!read) {
        names->clear();
        return failed(QStringLiteral("reading the phone book"), reason, error);
    }
    return true;
}

std::optional<PhoneBookEntry> DataFile::entry(EntryId id, QString *error)
{
    QString reason;
    std::optional<PhoneBookEntry> stored = storedEntry(id, &reason);
    if (!stored) {
        if (reason.isEmpty())
            setError(error, gone(PhoneBookTable));
        else
            failed(QStringLiteral("reading a phone book entry"), reason, error);
    }
    return stored;
}

std::optional<PhoneBookEntry> DataFile::storedEntry(EntryId id, QString *error)
{
    Database::Rows rows;
    if (!m_database->query(
            QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = ?").arg(Database::quoted(PhoneBookTable)),
            {id}, &rows, error))
        return std::nullopt;
    if (rows.rows.isEmpty())
        return std::nullopt;
    return phoneBookEntry(rows.rows.first());
}

namespace {

// The phone book's fields are its first six columns, whatever their names.
bool phoneBookColumns(Database &database, QStringList *columns, QString *error)
{
    if (!database.tableColumns(PhoneBookTable, columns, error))
        return false;
    // Fewer than six columns is an error; extra columns are left out. For example, an eight-column
    // table gives its first six, quoted and ready to join into a statement.
    if (columns->size() < PhoneBookEntry::FieldCount) {
        setError(error, QStringLiteral("%1 has fewer than %2 columns")
                            .arg(PhoneBookTable)
                            .arg(PhoneBookEntry::FieldCount));
        return false;
    }
    *columns = columns->mid(0, PhoneBookEntry::FieldCount);
    for (QString &column : *columns)
        column = Database::quoted(column);
    return true;
}

QVariantList fieldValues(const PhoneBookEntry &entry)
{
    QVariantList values;
    // The values follow the order of entry.fields, which matches the columns from
    // phoneBookColumns.
    for (const QString &field : entry.fields)
        values << field;
    return values;
}

} // namespace

bool DataFile::add(const PhoneBookEntry &entry, EntryId *id, QString *error)
{
    QString reason;
    const bool added = m_database->transaction(
        [&](QString *why) {
            QStringList columns;
            // The columns are read inside the transaction, so the insert uses the table as it is
            // when the row is written.
            return phoneBookColumns(*m_database, &columns, why)
                   && m_database->execute(
                       QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?)")
                           .arg(Database::quoted(PhoneBookTable), columns.join(QStringLiteral(", "))),
                       fieldValues(entry), nullptr, id, why)
                   && (!id || (*id = m_database->lastId(PhoneBookTable, *id), true));
        },
        &reason);
    return added || failed(QStringLiteral("adding to the phone book"), reason, error);
}

bool DataFile::addAll(QList<PhoneBookEntry> *entries, QString *error)
{
    QStringList columns;
    QString reason;
    // Here the columns are read before the transaction opens. A failure there skips the
    // transaction and leaves its reason in reason.
    const bool added =
        phoneBookColumns(*m_database, &columns, &reason)
        && m_database->transaction(
            [&](QString *why) {
                const QString sql =
                    QStringLiteral("INSERT OR FAIL INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?)")
                        .arg(Database::quoted(PhoneBookTable), columns.join(QStringLiteral(", ")));
                AddedIds addedId(*m_database, PhoneBookTable);
                for (PhoneBookEntry &entry : *entries) {
                    if (!m_database->execute(sql, fieldValues(entry), nullptr, &entry.id, why))
                        return false;
                    entry.id = addedId(entry.id);
                }
                return true;
            },
            &reason);
    if (!added) {
        // Every entry loses its id on failure, including those the loop never reached, because
        // none of the import is kept.
        for (PhoneBookEntry &entry : *entries)
            entry.id = NoEntry;
        return failed(QStringLiteral("importing into the phone book"), reason, error);
    }
    return true;
}

bool DataFile::addBatches(const std::function<bool(QList<PhoneBookEntry> *)> &next, QString *error)
{
    QStringList columns;
    QString reason;
    bool cancelled = false;
    const bool added =
        phoneBookColumns(*m_database, &columns, &reason)
        && m_database->transaction(
            [&](QString *why) {
                const QString sql =
                    QStringLiteral("INSERT OR FAIL INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?)")
                        .arg(Database::quoted(PhoneBookTable), columns.join(QStringLiteral(", ")));
                const BigWrite big(*m_database);
                AddedIds addedId(*m_database, PhoneBookTable);
                // Follows the same order as writeBatches: next refills the batch, an empty batch
                // commits and false cancels. The phone book has no number check.
                for (QList<PhoneBookEntry> batch; next(&batch);) {
                    if (batch.isEmpty())
                        return true;
                    for (PhoneBookEntry &entry : batch) {
                        if (!m_database->execute(sql, fieldValues(entry), nullptr, &entry.id, why))
                            return false;
                        entry.id = addedId(entry.id);
                    }
                }
                cancelled = true;
                return false;
            },
            &reason);
    if (cancelled) {
        if (error)
            error->clear();
        return false;
    }
    if (!added)
        return failed(QStringLiteral("importing into the phone book"), reason, error);
    return true;
}

ChangeResult DataFile::update(const PhoneBookEntry &seen, const PhoneBookEntry &now, QString *error)
{
    return changeSeen<PhoneBookEntry>(
        QStringLiteral("editing a phone book entry"), seen,
        [&](QString *why) { return storedEntry(seen.id, why); },
        [&](QString *why) {
            QStringList columns;
            if (!phoneBookColumns(*m_database, &columns, why))
                return false;
            // Turns each quoted column into a pair of the form column = ?. The six field values
            // come first, and seen.id comes last for the rowid.
            for (QString &column : columns)
                column += QStringLiteral(" = ?");
            QVariantList values = fieldValues(now);
            values << seen.id;
            return m_database->execute(
                QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                    .arg(Database::quoted(PhoneBookTable), columns.join(QStringLiteral(", "))),
                values, nullptr, nullptr, why);
        },
        error);
}

ChangeResult DataFile::remove(const PhoneBookEntry &seen, QString *error)
{
    return changeSeen<PhoneBookEntry>(
        QStringLiteral("deleting a phone book entry"), seen,
        [&](QString *why) { return storedEntry(seen.id, why); },
        [&](QString *why) {
            return m_database->execute(
                QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Database::quoted(PhoneBookTable)),
                {seen.id}, nullptr, nullptr, why);
        },
        error);
}
