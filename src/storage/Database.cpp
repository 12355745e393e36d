#include "storage/Database.h"

#include "domain/FeatureCodes.h"
#include "domain/Logging.h"
#include "storage/SchemaVersions.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <QFileInfo>
#include <algorithm>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace detail {

struct Connection {
    sqlite3 *db = nullptr;
    // The statements execute ran, prepared once: an import runs the same
    // INSERT a million times, and preparing it (its trigger with it) cost
    // more than running it.
    QHash<QString, sqlite3_stmt *> statements;
    ~Connection()
    {
        for (sqlite3_stmt *statement : std::as_const(statements))
            sqlite3_finalize(statement);
        if (db)
            sqlite3_close_v2(db);
    }
};

} // namespace detail

namespace {

// The smallest page SQLite writes: every database file holds at least one.
constexpr qint64 MinimumPageSize = 512;

QString lastMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

QString quoted(const QString &identifier)
{
    return Database::quoted(identifier);
}

class Statement {
public:
    Statement(sqlite3 *db, const QString &sql) : m_db(db)
    {
        const QByteArray utf8 = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool prepared() const { return m_rc == SQLITE_OK && m_stmt; }
    sqlite3_stmt *get() const { return m_stmt; }
    QString error() const { return lastMessage(m_db); }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_ERROR;
};

void bindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    if (!text)
        return {};
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

bool exec(sqlite3 *db, const char *sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    setError(error, message ? QString::fromUtf8(message) : lastMessage(db));
    sqlite3_free(message);
    return false;
}

bool applyKey(sqlite3 *db, const QString &password, QString *error)
{
    // An empty key would mean a file without encryption.
    if (password.isEmpty()) {
        setError(error, QStringLiteral("no password given"));
        return false;
    }
    const QByteArray key = password.toUtf8();
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK) {
        setError(error, lastMessage(db));
        return false;
    }
    return true;
}

const QString IdsTable = QStringLiteral("entry_ids");

QString triggerName(const QString &table)
{
    return table + QStringLiteral("_lasting_id");
}

// The table of the last id of each entry table, and a trigger per table that
// moves a row added with an id at or below it (SQLite hands out max + 1, so
// the id of a deleted last row) to the next fresh one. Repeatable: it adds only
// what is missing, and catches up with rows written while the trigger was
// away (a table made again by another tool).
QString lastingIdsSql()
{
    QString sql =
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name TEXT PRIMARY KEY, last INTEGER NOT NULL);")
            .arg(quoted(IdsTable));
    for (const QString &table : Database::entryTables()) {
        const QString name = quoted(table);
        const QString literal = u'\'' + QString(table).replace(u'\'', QStringLiteral("''")) + u'\'';
        const QString last =
            QStringLiteral("(SELECT last FROM %1 WHERE name = %2)").arg(quoted(IdsTable), literal);
        sql +=
            QStringLiteral("INSERT OR IGNORE INTO %1 VALUES (%2, 0);"
                           "UPDATE %1 SET last = max(last, (SELECT coalesce(max(rowid), 0) FROM %3))"
                           " WHERE name = %2;"
                           "CREATE TRIGGER IF NOT EXISTS %4 AFTER INSERT ON %3 BEGIN"
                           " UPDATE %3 SET rowid = %5 + 1 WHERE rowid = NEW.rowid AND NEW.rowid <= %5;"
                           " UPDATE %1 SET last = max(last + (NEW.rowid <= last), NEW.rowid) WHERE name = %2;"
                           " END;")
                .arg(quoted(IdsTable), literal, name, quoted(triggerName(table)), last);
    }
    return sql;
}

// The registers' numbers indexed, so that the check for a number already
// there, made at every add, does not read the whole table. Not a step of its
// own: an index changes nothing any other program reads or writes, so a file
// of any version takes it, and one that cannot be written does without.
const QStringList NumberIndexes{QStringLiteral("stations_number"), QStringLiteral("lines_number")};

QString numberIndexesSql()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS stations_number ON stations (data_number);"
                          "CREATE INDEX IF NOT EXISTS lines_number ON lines (data_number);");
}

QString newerReason(int version)
{
    return SchemaVersions::newerReason(QStringLiteral("the data file's tables"), version,
                                       Database::SchemaVersion);
}

} // namespace

// ---------------------------------------------------------------------------

const QStringList &Database::entryTables()
{
    static const QStringList tables{QStringLiteral("stations"), QStringLiteral("lines"),
                                    QStringLiteral("my_phone")};
    return tables;
}

namespace {

bool lastingIdsWhole(Database &db, QString *error)
{
    QStringList expected{IdsTable};
    for (const QString &table : Database::entryTables())
        expected << triggerName(table);
    Database::Rows present;
    if (!db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'trigger')"), {},
                  &present, error))
        return false;
    QStringList names;
    for (const QStringList &row : present.rows)
        names << row.value(0);
    return std::all_of(expected.cbegin(), expected.cend(),
                       [&](const QString &name) { return names.contains(name); });
}

// Step n brings version n to n + 1. A shipped step is never changed: a later
// change is a new step. Each is repeatable, so a file another tool took back
// to an earlier state is mended by running it again.
QString upgradeStep(int step)
{
    switch (step) {
    case 0: // a file made without a version holds the first version's tables
        return {};
    case 1:
        return lastingIdsSql();
    default:
        return {};
    }
}

} // namespace

bool Database::storedVersion(int *version, QString *error)
{
    Rows rows;
    if (!query(QStringLiteral("PRAGMA user_version"), {}, &rows, error))
        return false;
    *version = rows.rows.isEmpty() ? 0 : rows.rows.first().value(0).toInt();
    return true;
}

bool Database::upgrade(QString *error)
{
    // Reading first: a file that has it all is not locked for writing.
    int version = 0;
    if (!storedVersion(&version, error))
        return false;
    if (version > SchemaVersion) {
        setError(error, newerReason(version));
        return false;
    }
    if (version == SchemaVersion && lastingIdsWhole(*this, error)) {
        indexNumbers();
        return true;
    }
    // A table that is missing altogether is left to the stores to report.
    Rows tables;
    if (!query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), {}, &tables, error))
        return false;
    for (const QString &table : entryTables()) {
        if (!std::any_of(tables.rows.cbegin(), tables.rows.cend(),
                         [&](const QStringList &row) { return row.value(0) == table; })) {
            setError(error, QStringLiteral("no table %1").arg(table));
            return false;
        }
    }
    const bool upgraded = transaction(
        [&](QString *why) {
            // Read again inside the transaction: another copy may have upgraded it meanwhile.
            if (!storedVersion(&version, why))
                return false;
            if (version > SchemaVersion) {
                *why = newerReason(version);
                return false;
            }
            if (!SchemaVersions::runSteps(
                    version, SchemaVersion,
                    [this](int step, QString *stepWhy) {
                        const QString sql = upgradeStep(step);
                        return sql.isEmpty() || exec(m_connection->db, sql.toUtf8().constData(), stepWhy);
                    },
                    why))
                return false;
            // A file of this version whose triggers another tool dropped (by
            // making a table again) gets them back, and catches up its ids.
            if (version >= SchemaVersion && !lastingIdsWhole(*this, why)
                && !exec(m_connection->db, lastingIdsSql().toUtf8().constData(), why))
                return false;
            return exec(m_connection->db,
                        QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion).toUtf8().constData(),
                        why);
        },
        error);
    if (upgraded)
        indexNumbers();
    return upgraded;
}

void Database::indexNumbers()
{
    Rows present;
    QString reason;
    if (query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"), {}, &present, &reason)
        && std::all_of(NumberIndexes.cbegin(), NumberIndexes.cend(), [&](const QString &name) {
               return std::any_of(present.rows.cbegin(), present.rows.cend(),
                                  [&](const QStringList &row) { return row.value(0) == name; });
           }))
        return;
    if (reason.isEmpty() && exec(m_connection->db, numberIndexesSql().toUtf8().constData(), &reason))
        return;
    qCWarning(lcStorage).noquote() << "the registers' numbers stay without an index:" << reason;
}

qint64 Database::lastId(const QString &table, qint64 fallback)
{
    Rows rows;
    if (!query(QStringLiteral("SELECT last FROM %1 WHERE name = ?").arg(quoted(IdsTable)), {table}, &rows)
        || rows.rows.isEmpty())
        return fallback;
    bool ok = false;
    const qint64 id = rows.rows.first().value(0).toLongLong(&ok);
    return ok ? id : fallback;
}

Database::Database(std::shared_ptr<detail::Connection> connection) : m_connection(std::move(connection)) {}

Database::~Database() = default;

std::unique_ptr<Database> Database::open(const QString &path, const QString &password, QString *error,
                                         bool *newer, bool *busy)
{
    if (newer)
        *newer = false;
    if (busy)
        *busy = false;
    const QFileInfo info(path);
    if (!info.isFile()) {
        setError(error, QStringLiteral("no data file at %1").arg(path));
        return nullptr;
    }
    // SQLite would take an empty file, or one too short to hold a single page,
    // for a new, empty database.
    if (info.size() == 0) {
        setError(error, QStringLiteral("the data file is empty"));
        return nullptr;
    }
    if (info.size() < MinimumPageSize) {
        setError(error, QStringLiteral("the data file is too short to be a database"));
        return nullptr;
    }

    auto connection = std::make_shared<detail::Connection>();
    const QByteArray file = QFile::encodeName(path);
    // A connection is used by one thread only (a thread that reads opens its
    // own), so SQLite need not lock it at every call: reading a long
    // register spent some 7 % of its time in those locks.
    if (sqlite3_open_v2(file.constData(), &connection->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr)
        != SQLITE_OK) {
        setError(error,
                 connection->db ? lastMessage(connection->db) : QStringLiteral("cannot open the data file"));
        return nullptr;
    }
    // Before the first read: another copy committing at that moment holds
    // the file for an instant, and a read without the wait would fail.
    sqlite3_busy_timeout(connection->db, BusyTimeoutMs);
    if (!applyKey(connection->db, password, error))
        return nullptr;

    // A wrong key is only noticed when the schema is first read.
    sqlite3 *const db = connection->db;
    const auto heldByAnother = [db, busy] {
        if (busy)
            *busy = (sqlite3_errcode(db) & 0xff) == SQLITE_BUSY;
    };
    if (!exec(db, "SELECT count(*) FROM sqlite_master", error)) {
        heldByAnother();
        return nullptr;
    }

    std::unique_ptr<Database> database(new Database(std::move(connection)));
    int version = 0;
    if (!database->storedVersion(&version, error)) {
        heldByAnother();
        return nullptr;
    }
    if (version > SchemaVersion) {
        setError(error, newerReason(version));
        if (newer)
            *newer = true;
        return nullptr;
    }
    return database;
}

bool Database::create(const QString &path, const QString &password, QString *error)
{
    if (QFileInfo::exists(path)) {
        setError(error, QStringLiteral("%1 already exists").arg(path));
        return false;
    }
    const QString temporary = path + QStringLiteral(".new");
    QFile::remove(temporary);

    bool ok = false;
    {
        detail::Connection connection;
        const QByteArray file = QFile::encodeName(temporary);
        if (sqlite3_open_v2(file.constData(), &connection.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr)
            != SQLITE_OK) {
            setError(error, connection.db ? lastMessage(connection.db)
                                          : QStringLiteral("cannot create %1").arg(temporary));
        } else if (applyKey(connection.db, password, error)) {
            const QString schema =
                QStringLiteral("PRAGMA user_version = %1;"
                               "BEGIN;"
                               "CREATE TABLE codes (code TEXT NOT NULL DEFAULT '');"
                               "CREATE TABLE stations (data_number TEXT NOT NULL DEFAULT '',"
                               " data_name TEXT NOT NULL DEFAULT '', data_group TEXT NOT NULL DEFAULT '');"
                               "CREATE TABLE lines (data_number TEXT NOT NULL DEFAULT '',"
                               " data_name TEXT NOT NULL DEFAULT '', data_group TEXT NOT NULL DEFAULT '');"
                               "CREATE TABLE my_phone (name TEXT NOT NULL DEFAULT '',"
                               " phone1 TEXT NOT NULL DEFAULT '', phone2 TEXT NOT NULL DEFAULT '',"
                               " address TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '',"
                               " remark TEXT NOT NULL DEFAULT '');%2%3")
                    .arg(SchemaVersion)
                    .arg(lastingIdsSql(), numberIndexesSql());
            ok = exec(connection.db, schema.toUtf8().constData(), error);
            if (ok) {
                Statement insert(connection.db, QStringLiteral("INSERT INTO codes (code) VALUES (?)"));
                ok = insert.prepared();
                if (!ok)
                    setError(error, insert.error());
                for (const QString &code : defaultFeatureCodes()) {
                    if (!ok)
                        break;
                    bindText(insert.get(), 1, code);
                    ok = sqlite3_step(insert.get()) == SQLITE_DONE;
                    if (!ok)
                        setError(error, insert.error());
                    sqlite3_reset(insert.get());
                }
            }
            ok = ok && exec(connection.db, "COMMIT", error);
        }
    }
    if (ok && !QFile::rename(temporary, path)) {
        setError(error, QStringLiteral("cannot move the new file to %1").arg(path));
        ok = false;
    }
    if (!ok)
        QFile::remove(temporary);
    return ok;
}

// Identifiers cannot be bound; the names come from the program or the file's
// own schema and are quoted so that no name can change what a statement does.
QString Database::quoted(const QString &identifier)
{
    QString escaped = identifier;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

namespace {

bool bindAll(sqlite3_stmt *stmt, const QVariantList &binds)
{
    int index = 1;
    for (const QVariant &value : binds) {
        if (value.typeId() == QMetaType::QString)
            bindText(stmt, index, value.toString());
        else if (value.canConvert<qint64>())
            sqlite3_bind_int64(stmt, index, value.toLongLong());
        else
            return false;
        ++index;
    }
    return true;
}

} // namespace

bool Database::query(const QString &sql, const QVariantList &binds, Rows *result, QString *error)
{
    result->rows.clear();
    return forEachRow(
        sql, binds, [result](const QStringList &, QStringList &row) { result->rows << std::move(row); },
        &result->columns, error);
}

bool Database::forEachRow(const QString &sql, const QVariantList &binds, const RowFunction &each,
                          QStringList *columnNames, QString *error)
{
    QStringList names;
    QStringList row;
    const bool read = readRows(
        sql, binds,
        [&](const StatementRow &statementRow) {
            row.clear();
            row.reserve(names.size());
            for (int i = 0; i < names.size(); ++i)
                row << statementRow.text(i);
            each(names, row);
        },
        error, &names);
    if (columnNames)
        *columnNames = names;
    return read;
}

bool Database::readRows(const QString &sql, const QVariantList &binds, const RowReader &each, QString *error,
                        QStringList *columnNames)
{
    Statement statement(m_connection->db, sql);
    if (!statement.prepared() || !bindAll(statement.get(), binds)) {
        setError(error, statement.error());
        return false;
    }
    const StatementRow row(statement.get());
    int rc = sqlite3_step(statement.get());
    // Only a step tells the statement of a schema another program changed:
    // the columns are known after it, with or without a row.
    if (columnNames) {
        columnNames->clear();
        for (int i = 0; i < row.columnCount(); ++i)
            *columnNames << row.columnName(i);
    }
    for (; rc == SQLITE_ROW; rc = sqlite3_step(statement.get()))
        each(row);
    if (rc != SQLITE_DONE) {
        setError(error, statement.error());
        return false;
    }
    return true;
}

int Database::StatementRow::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString Database::StatementRow::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

QString Database::StatementRow::text(int column) const
{
    return columnText(m_statement, column);
}

void Database::StatementRow::readText(int column, QString *text) const
{
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    const int bytes = utf8 ? sqlite3_column_bytes(m_statement, column) : 0;
    if (bytes == 0) {
        text->resize(0);
        return;
    }
    // As QString::fromUtf8 reads it (a leading byte order mark dropped), each
    // text on its own: nothing is carried to the next.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text->resize(decoder.requiredSpace(bytes));
    const QChar *end = decoder.appendToBuffer(text->data(), QByteArrayView(utf8, bytes));
    text->truncate(end - text->constData());
}

qint64 Database::StatementRow::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

bool Database::execute(const QString &sql, const QVariantList &binds, int *changes, qint64 *insertedId,
                       QString *error)
{
    sqlite3 *db = m_connection->db;
    QHash<QString, sqlite3_stmt *> &cache = m_connection->statements;
    sqlite3_stmt *statement = cache.value(sql);
    if (!statement) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &statement, nullptr) != SQLITE_OK
            || !statement) {
            setError(error, lastMessage(db));
            sqlite3_finalize(statement);
            return false;
        }
        // A few statements are run again and again; the rest need not stay.
        if (cache.size() >= 32) {
            for (sqlite3_stmt *old : std::as_const(cache))
                sqlite3_finalize(old);
            cache.clear();
        }
        cache.insert(sql, statement);
    }
    const bool bound = bindAll(statement, binds);
    const bool done = bound && sqlite3_step(statement) == SQLITE_DONE;
    if (!done)
        setError(error, lastMessage(db));
    // Reset at once: a statement left stepped would hold its read of the file.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (!done)
        return false;
    if (changes)
        *changes = sqlite3_changes(db);
    if (insertedId)
        *insertedId = sqlite3_last_insert_rowid(db);
    return true;
}

bool Database::tableColumns(const QString &table, QStringList *columns, QString *error)
{
    Rows found;
    if (!query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"), {table},
               &found, error))
        return false;
    if (found.rows.isEmpty()) {
        setError(error, QStringLiteral("no table %1").arg(table));
        return false;
    }
    Rows info;
    if (!query(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)), {}, &info, error))
        return false;
    columns->clear();
    for (const QStringList &row : info.rows)
        *columns << row.value(1);
    return true;
}

bool Database::transaction(const std::function<bool(QString *)> &work, QString *error)
{
    sqlite3 *db = m_connection->db;
    if (!exec(db, "BEGIN IMMEDIATE", error))
        return false;
    if (work(error) && exec(db, "COMMIT", error))
        return true;
    exec(db, "ROLLBACK", nullptr);
    return false;
}
