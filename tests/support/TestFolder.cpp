/*
 * Makes test program folders and reads or changes their SQLCipher data file behind the program's
 * back. freshDataFile() makes one data file per test program with the program's own
 * Database::create, and each TestFolder gets a copy of it. The row helpers open the file directly
 * through openRaw, each with a connection of its own that it closes before returning. openRaw keys
 * the file with defaultRawKey, which caches one derived key for each salt. WriteLock keeps a write
 * transaction open while it lives and rolls it back when it goes.
 */
#include "support/TestFolder.h"

#include "storage/Settings.h"

#include <QHash>
#include <QMutex>
#include <QTest>

#include <openssl/evp.h>

// Defined before sqlite3.h so the header declares sqlite3_key, SQLCipher's call for setting a key.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace {

// SQLCipher 3's key derivation: PBKDF2-HMAC-SHA1 over the file's first 16
// bytes (its salt), 64,000 rounds, a 256-bit key.
constexpr int SaltBytes = 16;
constexpr int KdfRounds = 64000;
constexpr int KeyBytes = 32;

} // namespace

// Every fixture open would otherwise pay the derivation (tens of
// milliseconds), and a test reads its file back many times.
QByteArray defaultRawKey(const QString &file)
{
    // An unreadable file gives an empty key, and openRaw then falls back to the password.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray salt = in.read(SaltBytes);
    // A file shorter than the salt, such as an empty one, gives an empty key as well.
    if (salt.size() != SaltBytes)
        return {};
    // A test may open its file from a second thread (a lock held meanwhile).
    static QMutex mutex;
    // The mutex guards the static cache below across threads.
    const QMutexLocker locker(&mutex);
    static QHash<QByteArray, QByteArray> keys;
    // The cache is keyed by salt, so every copy of the fresh file shares one derivation.
    auto found = keys.constFind(salt);
    if (found != keys.constEnd())
        return *found;
    const QByteArray password(Settings::DefaultDatabasePassword);
    unsigned char key[KeyBytes];
    // Returns 1 on success; anything else ends the test program.
    if (PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                               reinterpret_cast<const unsigned char *>(salt.constData()), SaltBytes,
                               KdfRounds, KeyBytes, key)
        != 1)
        qFatal("cannot derive the key of %s", qPrintable(file));
    // Key and salt in hex, 64 and 32 digits, inside x'…', so SQLCipher takes the key without
    // deriving it again.
    const QByteArray raw =
        "x'" + QByteArray(reinterpret_cast<const char *>(key), KeyBytes).toHex() + salt.toHex() + "'";
    keys.insert(salt, raw);
    return raw;
}

namespace {

sqlite3 *openRaw(const QString &file)
{
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE, a missing file is fatal instead of being made empty.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(file));
    QByteArray key = defaultRawKey(file);
    // With the password instead, SQLCipher derives the key itself, which is slower.
    if (key.isEmpty())
        key = Settings::DefaultDatabasePassword;
    // The key has to be set before any statement reads the file.
    sqlite3_key(db, key.constData(), int(key.size()));
    return db;
}

// A fresh data file made once per test program; each folder gets a copy, so
// a test that makes many folders pays for making the file only once.
QString freshDataFile()
{
    static QTemporaryDir dir;
    // The lambda runs once per test program, and a failure ends the whole program.
    static const QString file = [] {
        if (!dir.isValid())
            qFatal("no temporary folder");
        const QString path = Settings::dataFilePath(dir.path());
        QString error;
        if (!Database::create(path, QString::fromLatin1(Settings::DefaultDatabasePassword), &error))
            qFatal("cannot make a data file: %s", qPrintable(error));
        return path;
    }();
    return file;
}

void execRaw(sqlite3 *db, const QString &statements)
{
    char *message = nullptr;
    // The message is SQLite's own error text.
    if (sqlite3_exec(db, statements.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
        qFatal("%s: %s", qPrintable(statements), message);
}

// The whole text, NUL characters and all.
QString columnText(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    // The length comes from SQLite, so text past an embedded NUL is kept.
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

} // namespace

TestFolder::TestFolder(Content content)
{
    // When the check fails, QVERIFY2 records the failure and leaves the constructor before any
    // copy is made.
    QVERIFY2(m_dir.isValid(), "no temporary folder");
    // With Empty, the folder holds no data file.
    if (content == WithDataFile && !QFile::copy(freshDataFile(), dataFile()))
        qFatal("cannot copy a fresh data file to %s", qPrintable(dataFile()));
}

QString TestFolder::dataFile() const
{
    return Settings::dataFilePath(path());
}

std::unique_ptr<DataFile> TestFolder::openStore() const
{
    return DataFile::openInFolder(path());
}

std::unique_ptr<Database> TestFolder::open() const
{
    QString error;
    auto db = Database::open(dataFile(), QString::fromLatin1(Settings::DefaultDatabasePassword), &error);
    // The failure is logged and null is returned for the test to check.
    if (!db)
        qWarning("open failed: %s", qPrintable(error));
    return db;
}

void TestFolder::sql(const QString &statements) const
{
    sqlite3 *db = openRaw(dataFile());
    execRaw(db, statements);
    sqlite3_close(db);
}

QStringList TestFolder::column0(const QString &table) const
{
    sqlite3 *db = openRaw(dataFile());
    sqlite3_stmt *stmt = nullptr;
    // The table name is double-quoted, so any table name works. Column 0 is read as a C string, so
    // it ends at its first NUL, unlike columnText.
    const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table).toUtf8();
    QStringList values;
    // A statement that cannot be prepared, such as one on an unknown table, gives an empty list.
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return values;
}

QList<QStringList> TestFolder::rows(const QString &table) const
{
    sqlite3 *db = openRaw(dataFile());
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table).toUtf8();
    QList<QStringList> rows;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                row << columnText(stmt, i);
            rows << row;
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

QStringList TestFolder::column(const QString &table, const QString &name) const
{
    sqlite3 *db = openRaw(dataFile());
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql =
        QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY rowid").arg(name, table).toUtf8();
    QStringList values;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            values << columnText(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return values;
}

QString TestFolder::value(const QString &statement) const
{
    sqlite3 *db = openRaw(dataFile());
    sqlite3_stmt *stmt = nullptr;
    QString value;
    // The value stays null when the statement fails or reads no row.
    if (sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        value = columnText(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

void TestFolder::setCodeRows(const QStringList &codes) const
{
    sqlite3 *db = openRaw(dataFile());
    // All old rows go first, then the codes are inserted one by one, in list order.
    execRaw(db, QStringLiteral("DELETE FROM codes"));
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO codes (code) VALUES (?)", -1, &stmt, nullptr);
    for (const QString &code : codes) {
        const QByteArray utf8 = code.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, because utf8 is destroyed at the end of
        // each loop pass.
        sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        // reset lets the same statement run again with the next binding.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

WriteLock::WriteLock(const QString &file) : m_db(openRaw(file))
{
    // BEGIN IMMEDIATE takes the write lock now rather than at the first write, so other writers
    // find the file busy while this lives.
    execRaw(m_db, QStringLiteral("BEGIN IMMEDIATE"));
}

WriteLock::~WriteLock()
{
    // Nothing was written, so the rollback only releases the lock.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
}
