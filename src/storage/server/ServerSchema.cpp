/*
 * Keeps the server's tables at the program's version. Steps holds one SQL script for each step
 * from version n to n + 1. init takes an advisory lock inside one transaction, reads the stored
 * version with storedVersion, refuses newer tables, and runs the scripts from the stored version
 * up through SchemaVersions::runSteps. It then writes the factory codes on a fresh install and
 * records the new version, so a failing step rolls everything back. writeCodes upserts the codes,
 * and rolesElsewhere asks the cluster's shared catalogs which other databases depend on the two
 * roles.
 */
#include "storage/server/ServerSchema.h"

#include "domain/FeatureCodes.h"
#include "storage/SchemaVersions.h"
#include "storage/server/PgConnection.h"

#include <libpq-fe.h>

#include <array>

namespace ServerSchema {

namespace {

// Step n brings version n to version n + 1. Steps are never changed once
// shipped: a later change is a new step.
const std::array<const char *, Version> Steps = {
    // 0 -> 1: the tables, the roles and their rights; the phone book is each
    // user's own, enforced by the server.
    R"sql(
CREATE SCHEMA IF NOT EXISTS pbxguide;
REVOKE ALL ON SCHEMA pbxguide FROM PUBLIC;
CREATE TABLE pbxguide.schema_version (version integer NOT NULL);
INSERT INTO pbxguide.schema_version VALUES (0);
CREATE TABLE pbxguide.codes (
    slot integer PRIMARY KEY CHECK (slot >= 0 AND slot < 36),
    code text NOT NULL DEFAULT '');
CREATE TABLE pbxguide.register (
    id bigserial PRIMARY KEY,
    kind smallint NOT NULL CHECK (kind IN (0, 1)),
    number text NOT NULL,
    name text NOT NULL DEFAULT '',
    grp text NOT NULL DEFAULT '',
    UNIQUE (kind, number));
CREATE TABLE pbxguide.phone_book (
    id bigserial PRIMARY KEY,
    owner name NOT NULL DEFAULT current_user,
    name text NOT NULL DEFAULT '',
    phone1 text NOT NULL DEFAULT '',
    phone2 text NOT NULL DEFAULT '',
    address text NOT NULL DEFAULT '',
    email text NOT NULL DEFAULT '',
    remark text NOT NULL DEFAULT '');
CREATE INDEX phone_book_owner ON pbxguide.phone_book (owner, id);
ALTER TABLE pbxguide.phone_book ENABLE ROW LEVEL SECURITY;
ALTER TABLE pbxguide.phone_book FORCE ROW LEVEL SECURITY;
CREATE POLICY own_entries ON pbxguide.phone_book
    USING (owner = current_user) WITH CHECK (owner = current_user);
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'pbxguide_staff') THEN
        CREATE ROLE pbxguide_staff NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'pbxguide_admin') THEN
        CREATE ROLE pbxguide_admin NOLOGIN;
    END IF;
END $$;
GRANT pbxguide_staff TO pbxguide_admin;
GRANT USAGE ON SCHEMA pbxguide TO pbxguide_staff;
GRANT SELECT ON pbxguide.schema_version, pbxguide.codes, pbxguide.register TO pbxguide_staff;
GRANT SELECT, INSERT, UPDATE, DELETE ON pbxguide.phone_book TO pbxguide_staff;
GRANT USAGE ON SEQUENCE pbxguide.phone_book_id_seq TO pbxguide_staff;
GRANT INSERT, UPDATE, DELETE ON pbxguide.codes, pbxguide.register TO pbxguide_admin;
GRANT USAGE ON SEQUENCE pbxguide.register_id_seq TO pbxguide_admin;
)sql",
    // 1 -> 2: every desk hears of a change to the codes or the register.
    R"sql(
CREATE FUNCTION pbxguide.tell_desks() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_notify('pbxguide', TG_TABLE_NAME);
    RETURN NULL;
END $$;
CREATE TRIGGER codes_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON pbxguide.codes
    FOR EACH STATEMENT EXECUTE FUNCTION pbxguide.tell_desks();
CREATE TRIGGER register_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON pbxguide.register
    FOR EACH STATEMENT EXECUTE FUNCTION pbxguide.tell_desks();
)sql",
    // 2 -> 3: each added row keeps the key its desk chose for the write, so a
    // write tried again after its answer was lost finds itself.
    R"sql(
ALTER TABLE pbxguide.register ADD COLUMN write_key uuid UNIQUE;
ALTER TABLE pbxguide.phone_book ADD COLUMN write_key uuid UNIQUE;
)sql",
};

} // namespace

// to_regclass gives NULL for a table that does not exist, so a server without the schema reads as
// version 0 rather than as an error.
bool storedVersion(PgConnection &connection, int *version, QString *error)
{
    const PgConnection::Result exists =
        connection.exec("SELECT to_regclass('pbxguide.schema_version') IS NOT NULL", {}, error);
    if (!exists)
        return false;
    if (cellText(exists.get(), 0, 0) != u"t") {
        *version = 0;
        return true;
    }
    // max copes with any number of rows; an empty table gives NULL, which cellText turns into an
    // empty text and toInt into 0.
    const PgConnection::Result stored =
        connection.exec("SELECT max(version) FROM pbxguide.schema_version", {}, error);
    if (!stored)
        return false;
    *version = cellText(stored.get(), 0, 0).toInt();
    return true;
}

// Everything runs in one transaction: a failing step rolls back the earlier ones and the version
// row, so the tables stay at the version found.
bool init(PgConnection &connection, int *from, QString *error, int upTo)
{
    return connection.transaction(
        [&](QString *why) {
            // Two administrators running init at once take turns.
            if (!connection.run("SELECT pg_advisory_xact_lock(hashtext('pbxguide schema'))", {}, why)
                || !storedVersion(connection, from, why))
                return false;
            // Newer tables are refused before any script runs; *from keeps the version found so
            // the caller can say why.
            if (*from > Version) {
                *why = newerReason(*from);
                return false;
            }
            // Each step number n handed back runs Steps[n], which brings version n to n + 1; a
            // script failing stops the whole init.
            if (!SchemaVersions::runSteps(
                    *from, upTo,
                    [&](int step, QString *stepWhy) {
                        return connection.runScript(Steps[size_t(step)], stepWhy);
                    },
                    why))
                return false;
            // New tables start with the factory codes, as a new data file does.
            if (*from == 0 && !writeCodes(connection, defaultFeatureCodes(), why))
                return false;
            // Step 0's script inserts the first row, so this UPDATE always has one to change. The
            // max never lowers the stored version: found 3 with upTo 2 stays 3.
            return connection.run("UPDATE pbxguide.schema_version SET version = $1",
                                  {QByteArray::number(std::max(*from, upTo))}, why);
        },
        error);
}

// pg_shdepend records, for shared objects such as roles, the objects in any database that depend
// on them, grants included. The two role names are bound as one array literal,
// "{pbxguide_staff,pbxguide_admin}", cast to name[]. A failed query reports nothing and gives an
// empty list.
QStringList rolesElsewhere(PgConnection &connection)
{
    const PgConnection::Result result = connection.exec(
        "SELECT DISTINCT d.datname FROM pg_shdepend s JOIN pg_database d ON d.oid = s.dbid "
        "WHERE s.refclassid = 'pg_authid'::regclass AND d.datname <> current_database() "
        "AND s.refobjid IN (SELECT oid FROM pg_roles WHERE rolname = ANY($1::name[])) ORDER BY 1",
        {QByteArrayLiteral("{") + StaffRole + ',' + AdminRole + '}'});
    QStringList names;
    for (int row = 0; result && row < rowCount(result.get()); ++row)
        names << cellText(result.get(), row, 0);
    return names;
}

QString newerReason(int version)
{
    return SchemaVersions::newerReason(QStringLiteral("the server's tables"), version, Version);
}

// One upsert per slot: a fresh table gets its rows inserted and existing rows get their code
// replaced. The first failure stops the loop, leaving the caller's transaction to roll back the
// slots already written; the table's CHECK limits slots to 0..35.
bool writeCodes(PgConnection &connection, const FeatureCodeList &codes, QString *error)
{
    for (int slot = 0; slot < FeatureCodeCount; ++slot) {
        if (!connection.run("INSERT INTO pbxguide.codes (slot, code) VALUES ($1, $2) "
                            "ON CONFLICT (slot) DO UPDATE SET code = EXCLUDED.code",
                            {QByteArray::number(slot), pgText(codes[size_t(slot)])}, error))
            return false;
    }
    return true;
}

} // namespace ServerSchema
