#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace detail {
struct Connection;
}
struct sqlite3_stmt;

// The one connection to an encrypted data file.
class Database {
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing file for reading and writing. Fails when the file is
    // missing, empty, not a database, the password does not fit it, or it is
    // of a version newer than this program's (*newer set): a program does not
    // write a file whose rules it does not know. *busy: it failed only because
    // another program held the file longer than BusyTimeoutMs.
    static std::unique_ptr<Database> open(const QString &path, const QString &password,
                                          QString *error = nullptr, bool *newer = nullptr,
                                          bool *busy = nullptr);

    // Makes a fresh data file with the four tables and the default feature codes.
    // Writes it under a temporary name first, so a failure leaves no half file.
    static bool create(const QString &path, const QString &password, QString *error = nullptr);

    // The rows of one statement as texts (NULL reads as the empty text), with
    // the names of its columns. binds fill its ? marks in order: a QString
    // binds text, an integer binds an integer.
    struct Rows {
        QStringList columns;
        QList<QStringList> rows;
    };
    bool query(const QString &sql, const QVariantList &binds, Rows *result, QString *error = nullptr);
    // The same, row by row, without keeping the rows: each gets the column
    // names and a row it may take from.
    using RowFunction = std::function<void(const QStringList &columns, QStringList &row)>;
    bool forEachRow(const QString &sql, const QVariantList &binds, const RowFunction &each,
                    QStringList *columnNames = nullptr, QString *error = nullptr);
    // One row of a statement as it is read: a column is converted only when
    // asked for, straight from the statement, so a long read makes no list
    // of texts per row. Valid only during the call that hands it out.
    class StatementRow {
    public:
        int columnCount() const;
        QString columnName(int column) const;
        // NULL reads as the empty text, as in query.
        QString text(int column) const;
        // The same into *text, reusing the buffer it holds when no one shares it.
        void readText(int column, QString *text) const;
        qint64 integer(int column) const;

    private:
        friend class Database;
        explicit StatementRow(sqlite3_stmt *statement) : m_statement(statement) {}
        sqlite3_stmt *m_statement;
    };
    using RowReader = std::function<void(const StatementRow &row)>;
    // columnNames: the statement's columns, known also when it has no row.
    bool readRows(const QString &sql, const QVariantList &binds, const RowReader &each,
                  QString *error = nullptr, QStringList *columnNames = nullptr);
    // Runs one statement that returns no rows. changes: the rows it changed;
    // insertedId: the rowid of the row an INSERT added.
    bool execute(const QString &sql, const QVariantList &binds, int *changes = nullptr,
                 qint64 *insertedId = nullptr, QString *error = nullptr);
    // The column names of a table in their order; fails when there is no such table.
    bool tableColumns(const QString &table, QStringList *columns, QString *error = nullptr);
    // A table or column name quoted for a statement; names cannot be bound.
    static QString quoted(const QString &identifier);

    // Runs work inside one write transaction: committed when work returns true,
    // rolled back otherwise.
    bool transaction(const std::function<bool(QString *error)> &work, QString *error = nullptr);

    // The file's version (PRAGMA user_version; 0 for a file that never set it).
    bool storedVersion(int *version, QString *error = nullptr);
    // Brings a file of an earlier version to SchemaVersion: the numbered steps
    // from its version on, and the new version, in one transaction. Writes
    // nothing when the file is whole at SchemaVersion already (but the
    // numbers' index, below), so a file held locked by another program still
    // opens.
    bool upgrade(QString *error = nullptr);
    // Gives the registers' numbers their index when the file lacks it (an add
    // checks them); a file that cannot take it is used without, and says so
    // in the log.
    void indexNumbers();
    // The id the last row added to table got; fallback when the file keeps no
    // lasting ids.
    qint64 lastId(const QString &table, qint64 fallback);
    // The tables whose rows are entries with an identity.
    static const QStringList &entryTables();

    // How long a write waits for another program's lock before it fails.
    static constexpr int BusyTimeoutMs = 2000;
    // 1: the four tables. 2: entry ids are never handed out again, even after
    // the row with the highest id is deleted and even by a program that knows
    // nothing of it (a trigger moves such a row to a fresh id); the tables,
    // their rows and their order stay as they were, so older programs read
    // and write the file as before.
    static constexpr int SchemaVersion = 2;

private:
    explicit Database(std::shared_ptr<detail::Connection> connection);
    std::shared_ptr<detail::Connection> m_connection;
};
