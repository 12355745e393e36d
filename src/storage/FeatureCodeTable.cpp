#include "storage/FeatureCodeTable.h"

#include "storage/Database.h"

bool readFeatureCodes(Database &db, FeatureCodeList *codes, QString *error)
{
    const auto table = db.openTable(QStringLiteral("codes"), error);
    if (!table)
        return false;
    FeatureCodeList read;
    table->moveFirst();
    for (int slot = 0; slot < FeatureCodeCount; ++slot) {
        bool ok = false;
        read[slot] = table->text(0, &ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("table codes has no row %1").arg(slot);
            return false;
        }
        table->moveNext();
    }
    *codes = read;
    return true;
}

FeatureCodeList loadFeatureCodesForEditor(Database &db)
{
    FeatureCodeList codes = defaultFeatureCodes();
    const auto table = db.openTable(QStringLiteral("codes"));
    if (!table)
        return codes;
    table->moveFirst();
    for (int slot = 0; slot < FeatureCodeCount && !table->atEnd(); ++slot) {
        bool ok = false;
        const QString code = table->text(0, &ok);
        if (ok)
            codes[slot] = code;
        table->moveNext();
    }
    return codes;
}

bool saveFeatureCodes(Database &db, const FeatureCodeList &codes, QString *error, const FeatureCodeList *seen,
                      bool *changed)
{
    if (changed)
        *changed = false;
    return db.transaction(
        [&](QString *reason) {
            if (seen && loadFeatureCodesForEditor(db) != *seen) {
                if (changed)
                    *changed = true;
                if (reason)
                    *reason = QStringLiteral("the codes were changed by another program");
                return false;
            }
            const auto table = db.openTable(QStringLiteral("codes"), reason);
            if (!table)
                return false;
            table->moveFirst();
            for (int slot = 0; slot < FeatureCodeCount; ++slot) {
                const ColumnValues value{{0, codes[slot]}};
                if (!(table->atEnd() ? table->addNew(value, reason) : table->update(value, reason)))
                    return false;
                table->moveNext();
            }
            return true;
        },
        error);
}
