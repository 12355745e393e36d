#pragma once

#include "storage/DataFile.h"
#include "storage/Database.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

struct sqlite3;

// The key of a data file under the default password as an SQLCipher raw key,
// "x'<key><salt>'", derived once per salt: the file decrypts with it exactly
// when it does with the password. Empty when the file holds no salt.
QByteArray defaultRawKey(const QString &file);

// A fresh program folder in the temporary folder, holding a new data file made
// the way the build makes it.
class TestFolder {
public:
    enum Content { WithDataFile, Empty };
    explicit TestFolder(Content content = WithDataFile);

    QString path() const { return m_dir.path(); }
    QString dataFile() const;
    std::unique_ptr<Database> open() const;
    // The data file's stores, as the program opens them.
    std::unique_ptr<DataFile> openStore() const;

    // Arranges the file as another program could have left it.
    void sql(const QString &statements) const;
    // Column 0 of every row of a table, in stored order.
    QStringList column0(const QString &table) const;
    // Every row of a table with all its columns (NULL as the empty text), in
    // stored order; column names one of them.
    QList<QStringList> rows(const QString &table) const;
    QStringList column(const QString &table, const QString &name) const;
    // The first column of the first row a statement reads; null when none.
    QString value(const QString &statement) const;
    // Replaces table codes with these rows.
    void setCodeRows(const QStringList &codes) const;

private:
    QTemporaryDir m_dir;
};

// A second program holding a write lock on a data file while it lives.
class WriteLock {
public:
    explicit WriteLock(const QString &file);
    ~WriteLock();
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

private:
    sqlite3 *m_db = nullptr;
};
