/*
 * Carries out the administrator's two server commands, each on its own connection that closes when
 * the function returns. init hands the schema work to ServerSchema::init and, once it succeeds,
 * looks for other databases that share the roles. importStore accepts only tables at exactly this
 * program's version and reads the whole data file first. It then checks the user's rights and, in
 * one transaction under an advisory lock, compares the codes, writes them if asked, and inserts
 * the register and phone book entries the server lacks; the counts are filled only after that
 * transaction commits.
 */
#include "storage/server/ServerAdmin.h"

#include "storage/SchemaVersions.h"
#include "storage/server/PgConnection.h"
#include "storage/server/ServerSchema.h"

namespace ServerAdmin {

namespace {

// Only the reason is asked for here, not the kind of failure.
std::unique_ptr<PgConnection> connect(const ServerSettings &settings, QString *error)
{
    return PgConnection::connect(settings, error);
}

} // namespace

bool init(const ServerSettings &settings, int *from, QString *error, QString *message,
          QStringList *sharedWith)
{
    *from = 0;
    // When the connection fails, *from keeps the 0 set above, so the newer-tables message below is
    // not added.
    const std::unique_ptr<PgConnection> connection = connect(settings, error);
    if (connection && ServerSchema::init(*connection, from, error)) {
        // Filled only on success; when its query fails, rolesElsewhere gives an empty list and no
        // error.
        if (sharedWith)
            *sharedWith = ServerSchema::rolesElsewhere(*connection);
        return true;
    }
    // *from holds what storedVersion read inside ServerSchema::init. With tables at 4 against
    // Version 3, the user also gets the message; any other failure leaves only error.
    if (*from > ServerSchema::Version && message)
        *message = SchemaVersions::NewerServerMessage;
    return false;
}

bool importStore(const ServerSettings &settings, DataStore &file, bool withCodes, ImportCounts *counts,
                 QString *error, QString *message)
{
    *counts = {};
    const std::unique_ptr<PgConnection> connection = connect(settings, error);
    if (!connection)
        return false;
    int version = 0;
    if (!ServerSchema::storedVersion(*connection, &version, error))
        return false;
    // Tables of a newer program are refused before anything is read from the file, with the log's
    // reason and the user's words.
    if (version > ServerSchema::Version) {
        if (error)
            *error = ServerSchema::newerReason(version);
        if (message)
            *message = SchemaVersions::NewerServerMessage;
        return false;
    }
    // Older tables, and none at all (version 0), are refused too: import writes only into tables
    // this program made, e.g. version 2 gives "run server init".
    if (version != ServerSchema::Version) {
        if (error)
            *error = QStringLiteral("the server's tables are version %1, this program's %2: run server init")
                         .arg(version)
                         .arg(ServerSchema::Version);
        return false;
    }
    // Everything is read from the file before the server is touched.
    const FeatureCodeList codes = file.codes().codesForEditor();
    QList<RegisterEntry> extensions;
    QList<RegisterEntry> lines;
    QList<PhoneBookEntry> book;
    // If any read from the file fails, the import stops with the file's reason and the server is
    // untouched.
    if (!file.registers().entries(RegisterKind::Extensions, &extensions, error)
        || !file.registers().entries(RegisterKind::Lines, &lines, error)
        || !file.phoneBook().entries(&book, error))
        return false;

    // One row with one boolean for the connecting user; in libpq's text form true reads "t", so
    // anything else, NULL included, means no register rights.
    const PgConnection::Result rights =
        connection->exec("SELECT has_table_privilege('pbxguide.codes', 'UPDATE') "
                         "AND has_table_privilege('pbxguide.register', 'INSERT')",
                         {}, error);
    if (!rights)
        return false;
    counts->registerAllowed = cellText(rights.get(), 0, 0) == u"t";
    // Counts gather here and reach *counts only after the commit, so a rollback never reports rows
    // that are not there; until then *counts holds zeros and registerAllowed.
    ImportCounts done;
    done.registerAllowed = counts->registerAllowed;
    const bool imported = connection->transaction(
        [&](QString *why) {
            // Two imports at once take turns, so neither adds what the other did.
            if (!connection->run("SELECT pg_advisory_xact_lock(hashtext('pbxguide import'))", {}, why))
                return false;
            const PgConnection::Result stored =
                connection->exec("SELECT slot, code FROM pbxguide.codes ORDER BY slot", {}, why);
            if (!stored)
                return false;
            // Starting from the factory codes makes a slot with no row compare as its factory
            // code; rows whose slot is outside 0..FeatureCodeCount-1 are skipped.
            FeatureCodeList onServer = defaultFeatureCodes();
            for (int row = 0; row < rowCount(stored.get()); ++row) {
                const int slot = cellText(stored.get(), row, 0).toInt();
                if (slot >= 0 && slot < FeatureCodeCount)
                    onServer[size_t(slot)] = cellText(stored.get(), row, 1);
            }
            // Differences are listed even when the codes are not written, whether because
            // withCodes is false or because the user lacks the rights.
            for (int slot = 0; slot < FeatureCodeCount; ++slot) {
                if (onServer[size_t(slot)] != codes[size_t(slot)])
                    done.codeChanges.append({slot, onServer[size_t(slot)], codes[size_t(slot)]});
            }
            if (done.registerAllowed) {
                // writeCodes writes every slot, but codes counts only the slots that differed:
                // with 3 slots changed it is 3.
                if (withCodes && !done.codeChanges.isEmpty()) {
                    if (!ServerSchema::writeCodes(*connection, codes, why))
                        return false;
                    done.codes = int(done.codeChanges.size());
                }
                // Both kinds go through the same statement; the kind's number fills the kind
                // column.
                for (const auto &[kind, entries] : {std::pair{RegisterKind::Extensions, &extensions},
                                                    std::pair{RegisterKind::Lines, &lines}}) {
                    for (const RegisterEntry &entry : *entries) {
                        // An entry whose number the server holds already, even under another name,
                        // is left as it is, and the insert changes no row.
                        const PgConnection::Result added = connection->exec(
                            "INSERT INTO pbxguide.register (kind, number, name, grp) VALUES ($1, $2, $3, $4) "
                            "ON CONFLICT (kind, number) DO NOTHING",
                            {QByteArray::number(int(kind)), pgText(entry.number), pgText(entry.name),
                             pgText(entry.group)},
                            why);
                        if (!added)
                            return false;
                        // Adds 1 for an inserted row and 0 for a number already there, so a second
                        // run adds 0.
                        done.registerAdded += changedRows(added.get());
                    }
                }
            }
            // The phone book is imported even without register rights, since every staff member
            // may write their own.
            for (const PhoneBookEntry &entry : book) {
                QByteArrayList params;
                // The statement binds six values in the order of its column list, so the fields
                // must come in that order; pgText never sends NULL, which the NOT NULL columns
                // require and which the equality test against existing rows needs.
                for (const QString &field : entry.fields)
                    params << pgText(field);
                // The server shows each user only their own rows, so "not there
                // yet" means not in this user's phone book.
                const PgConnection::Result added = connection->exec(
                    "INSERT INTO pbxguide.phone_book (name, phone1, phone2, address, email, remark) "
                    "SELECT $1, $2, $3, $4, $5, $6 WHERE NOT EXISTS (SELECT 1 FROM pbxguide.phone_book "
                    "WHERE name = $1 AND phone1 = $2 AND phone2 = $3 AND address = $4 AND email = $5 "
                    "AND remark = $6)",
                    params, why);
                if (!added)
                    return false;
                done.phoneBookAdded += changedRows(added.get());
            }
            return true;
        },
        error);
    // Only a committed transaction reports its counts.
    if (imported)
        *counts = done;
    return imported;
}

} // namespace ServerAdmin
