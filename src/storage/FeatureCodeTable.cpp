/*
 * Reads and writes the feature codes kept as the leading rows of table codes, taken in rowid
 * order. codeRows is the one read path: it fetches up to FeatureCodeCount rows with their rowids
 * and first column. readFeatureCodes demands a full set, while loadFeatureCodesForEditor fills any
 * gap with defaults. writeFeatureCodes updates the rows found in place and inserts the missing
 * ones, leaving the transaction to its caller; saveFeatureCodes supplies one.
 */
#include "storage/FeatureCodeTable.h"

#include "storage/Database.h"

namespace {

const QString CodesTable = QStringLiteral("codes");

// The first 36 rows of table codes in stored order: their rowids and their
// first column, whatever its name (a file another tool wrote may name it
// otherwise).
bool codeRows(Database &db, QList<qint64> *rowids, QStringList *codes, QString *error)
{
    Database::Rows rows;
    // Selecting rowid first puts it in column 0, so the table's first column is always column 1
    // whatever its name. The table name is quoted into the text because names cannot be bound.
    if (!db.query(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid LIMIT %2")
                      .arg(Database::quoted(CodesTable))
                      .arg(FeatureCodeCount),
                  {}, &rows, error))
        return false;
    for (const QStringList &row : rows.rows) {
        if (rowids)
            *rowids << row.value(0).toLongLong();
        *codes << row.value(1);
    }
    return true;
}

} // namespace

bool readFeatureCodes(Database &db, FeatureCodeList *codes, QString *error)
{
    QStringList rows;
    if (!codeRows(db, nullptr, &rows, error))
        return false;
    // For example, a table of 30 rows fails with "table codes has no row 30", which names the
    // first missing slot, counted from 0.
    if (rows.size() < FeatureCodeCount) {
        if (error)
            *error = QStringLiteral("table codes has no row %1").arg(rows.size());
        return false;
    }
    for (int slot = 0; slot < FeatureCodeCount; ++slot)
        (*codes)[size_t(slot)] = rows.at(slot);
    return true;
}

FeatureCodeList loadFeatureCodesForEditor(Database &db)
{
    FeatureCodeList codes = defaultFeatureCodes();
    QStringList rows;
    // A failed read still gives the editor a full list of defaults.
    if (!codeRows(db, nullptr, &rows, nullptr))
        return codes;
    // LIMIT keeps rows.size() at or below FeatureCodeCount, so slot stays inside codes.
    for (int slot = 0; slot < rows.size(); ++slot)
        codes[size_t(slot)] = rows.at(slot);
    return codes;
}

bool writeFeatureCodes(Database &db, const FeatureCodeList &codes, QString *error)
{
    QStringList columns;
    QList<qint64> rowids;
    QStringList stored;
    if (!db.tableColumns(CodesTable, &columns, error) || !codeRows(db, &rowids, &stored, error))
        return false;
    const QString table = Database::quoted(CodesTable);
    // This is the same first column that codeRows read, so the write and the next read agree.
    const QString column = Database::quoted(columns.value(0));
    // The rows there are keep their place; the missing ones follow them.
    for (int slot = 0; slot < FeatureCodeCount; ++slot) {
        const QString code = codes[size_t(slot)];
        // With 30 stored rows, slots 0 to 29 are updated by rowid and slots 30 to 35 are inserted.
        // The first failed statement returns at once, and the earlier slots stay written unless
        // the caller's transaction is rolled back.
        const bool written =
            slot < rowids.size()
                ? db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(table, column),
                             {code, rowids.at(slot)}, nullptr, nullptr, error)
                : db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column), {code},
                             nullptr, nullptr, error);
        if (!written)
            return false;
    }
    return true;
}

bool saveFeatureCodes(Database &db, const FeatureCodeList &codes, QString *error)
{
    // writeFeatureCodes' false and its reason reach the transaction through why, and the
    // transaction then rolls back.
    return db.transaction([&](QString *why) { return writeFeatureCodes(db, codes, why); }, error);
}
