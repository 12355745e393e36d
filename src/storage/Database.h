#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace detail {
struct Connection;
}

// A column addressed either by its 0-based position or by its name.
class Column {
public:
    Column(int position) : m_position(position) {}
    Column(const char *name) : m_name(QString::fromUtf8(name)) {}
    Column(const QString &name) : m_name(name) {}

    bool byName() const { return m_position < 0; }
    int position() const { return m_position; }
    const QString &name() const { return m_name; }

private:
    int m_position = -1;
    QString m_name;
};

using ColumnValues = QList<std::pair<Column, QString>>;

// An updatable cursor over a whole table in stored (rowid) order. The rowids are
// taken when the table is opened, so position n is always the row the user was
// shown, even if another program has changed the file since.
class TableCursor {
public:
    ~TableCursor();
    TableCursor(const TableCursor &) = delete;
    TableCursor &operator=(const TableCursor &) = delete;

    const QString &table() const { return m_table; }
    const QStringList &columns() const { return m_columns; }

    int recordCount() const { return int(m_rowids.size()); }
    int position() const { return m_position; }
    bool atEnd() const { return m_position < 0 || m_position >= recordCount(); }

    // Moving on row by row reads the rows ahead in blocks; any other move reads
    // its row afresh.
    void moveFirst()
    {
        m_position = 0;
        dropBlock();
    }
    void moveNext() { ++m_position; }
    void move(int n)
    {
        m_position += n;
        dropBlock();
    }

    // The value of a column of the current row as text; NULL reads as the empty
    // text. ok is false when there is no current row, the row has gone or the
    // column does not exist.
    QString text(const Column &column, bool *ok = nullptr) const;

    // Overwrites columns of the current row; the row keeps its position.
    bool update(const ColumnValues &values, QString *error = nullptr);
    // Appends a row. The cursor's rows stay as they were: reopen to see it.
    bool addNew(const ColumnValues &values, QString *error = nullptr);
    // Removes the current row from the table. The cursor's positions stay as
    // they were: reopen to see the shifted positions.
    bool remove(QString *error = nullptr);

private:
    friend class Database;
    TableCursor(std::shared_ptr<detail::Connection> connection, QString table);

    bool load(QString *error);
    bool columnName(const Column &column, QString *name, QString *error) const;
    // The current row's values, or null when there is none or it has gone.
    const QStringList *currentRow() const;
    bool execute(const QString &sql, const QStringList &binds, qint64 rowid, QString *error);

    std::shared_ptr<detail::Connection> m_connection;
    QString m_table;
    QStringList m_columns;
    QList<qint64> m_rowids;
    int m_position = 0;

    void dropBlock() const { m_blockStart = -1; }

    // Rows of the snapshot read ahead: m_block[i] is position m_blockStart + i,
    // empty when that row has gone.
    mutable sqlite3_stmt *m_rowStatement = nullptr;
    mutable int m_blockStart = -1;
    mutable QList<std::optional<QStringList>> m_block;
};

// The one connection to an encrypted data file.
class Database {
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing file for reading and writing. Fails when the file is
    // missing, empty, not a database or the password does not fit it.
    static std::unique_ptr<Database> open(const QString &path, const QString &password,
                                          QString *error = nullptr);

    // Makes a fresh data file with the four tables and the default feature codes.
    // Writes it under a temporary name first, so a failure leaves no half file.
    static bool create(const QString &path, const QString &password, QString *error = nullptr);

    std::unique_ptr<TableCursor> openTable(const QString &table, QString *error = nullptr);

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

    // Makes the rowids of the entry tables last: an id once handed out is never
    // handed out again, even after the row with the highest id is deleted and
    // even by a program that knows nothing of it (a trigger moves such a row
    // to a fresh id). The tables, their rows and their order stay as they were,
    // so older programs read and write the file as before. Writes only when
    // the file lacks it; a file that cannot be written keeps plain rowids.
    bool keepIdsLasting(QString *error = nullptr);
    // The id the last row added to table got; fallback when the file keeps no
    // lasting ids.
    qint64 lastId(const QString &table, qint64 fallback);
    // The tables whose rows are entries with an identity.
    static const QStringList &entryTables();

    // How long a write waits for another program's lock before it fails.
    static constexpr int BusyTimeoutMs = 2000;
    static constexpr int SchemaVersion = 1;

private:
    explicit Database(std::shared_ptr<detail::Connection> connection);
    std::shared_ptr<detail::Connection> m_connection;
};
