// The server's rules tried as another user would try to break them: plain
// SQL on a connection of that user's own, not the program's stores. Each
// refused or unseen change must leave every table as it was.

#include "storage/server/PgConnection.h"
#include "storage/server/ServerAdmin.h"
#include "storage/server/ServerSchema.h"
#include "storage/server/ServerSettings.h"
#include "support/PostgresSandbox.h"

#include <QTest>

#include <libpq-fe.h>

namespace {

// The marker runAs returns for a rights refusal. Rows name it as their expected outcome, and rules
// uses it to decide when the tables must be unchanged.
constexpr auto Refused = "refused";

// Every row of every table, as one text.
const auto Fingerprint = QStringLiteral(
    "SELECT md5(coalesce((SELECT string_agg(p::text, '|' ORDER BY id) FROM pbxguide.phone_book p), '')"
    " || coalesce((SELECT string_agg(r::text, '|' ORDER BY id) FROM pbxguide.register r), '')"
    " || coalesce((SELECT string_agg(c::text, '|' ORDER BY slot) FROM pbxguide.codes c), '')"
    " || (SELECT string_agg(v::text, '|') FROM pbxguide.schema_version v))");

} // namespace

// Every row runs its statement on a new connection of its own user. The sandbox's own sql runs
// only the set-up and the fingerprint.
class TestServerRights : public QObject {
    Q_OBJECT

    PostgresSandbox *m_server = nullptr;

    // What a statement did for user: "refused" with the server's refusal of
    // rights, else the first value it returned or the rows it changed.
    QString runAs(const QString &user, const QString &statement)
    {
        QString error;
        // The connection uses user's own login, so the statement runs with that role's rights. It
        // is closed when the unique_ptr goes out of scope at return.
        const std::unique_ptr<PgConnection> connection =
            PgConnection::connect(m_server->settings(user), &error);
        // This text matches no expected outcome, so a login that cannot connect fails the row
        // instead of passing as refused.
        if (!connection)
            return QStringLiteral("no connection: ") + error;
        // The statement is sent as UTF-8 with no parameters, so the Hebrew literals in the rows
        // reach the server as written.
        const PgConnection::Result result = connection->exec(statement.toUtf8().constData(), {}, &error);
        if (!result) {
            // 42501: insufficient privilege, also a row its policy does not allow.
            return connection->lastState() == QLatin1String("42501") ? QString::fromLatin1(Refused)
                                                                     : connection->lastState() + u' ' + error;
        }
        // For a query, this is the first column of the first row, or empty when there are no rows.
        // For example, alice counting rows whose owner is not her gets "0", because the policy
        // hides bob's row.
        if (PQresultStatus(result.get()) == PGRES_TUPLES_OK)
            return PQntuples(result.get()) > 0 ? QString::fromUtf8(PQgetvalue(result.get(), 0, 0))
                                               : QString();
        // For any other command, the text is the count of rows it changed. It is "0" when the
        // policy hides every row the statement aims at, and "1" for carol's register update of the
        // single row init leaves.
        return QString::fromLatin1(PQcmdTuples(result.get()));
    }

private slots:
    // The superuser builds schema and roles. carol is an administrator, alice and bob are staff,
    // and eve logs in with no role of the program's at all.
    void initTestCase()
    {
        m_server = new PostgresSandbox;
        QVERIFY2(m_server->failure().isEmpty(), qPrintable(m_server->failure()));
        int from = -1;
        QString error;
        QVERIFY2(ServerAdmin::init(m_server->settings(QString::fromLatin1(PostgresSandbox::Superuser)), &from,
                                   &error),
                 qPrintable(error));
        QVERIFY(m_server->addUser(QStringLiteral("carol"), ServerSchema::AdminRole));
        QVERIFY(m_server->addUser(QStringLiteral("alice"), ServerSchema::StaffRole));
        QVERIFY(m_server->addUser(QStringLiteral("bob"), ServerSchema::StaffRole));
        QVERIFY(m_server->addUser(QStringLiteral("eve"), nullptr));
    }
    void cleanupTestCase() { delete m_server; }
    void init()
    {
        // Every row starts with bob's and alice's phone-book entries and one register entry. So
        // each rule has a row of another owner to aim at, and counts such as "1" are fixed. The
        // codes and schema_version tables stay as init left them.
        for (const char *statement :
             {"DELETE FROM pbxguide.phone_book", "DELETE FROM pbxguide.register",
              "INSERT INTO pbxguide.phone_book (owner, name, phone1) VALUES ('bob', 'שכן', '03-1234567'),"
              " ('alice', 'אמא', '050-1234567')",
              "INSERT INTO pbxguide.register (kind, number, name) VALUES (0, '100', 'קבלה')"})
            QVERIFY(!m_server->sql(QString::fromUtf8(statement)).isNull());
    }

    // The columns are user, statement and expected outcome. "0" marks a change the row policy
    // silently hid, as opposed to one refused with an error.
    void rules_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("outcome");
        const QString refused = QString::fromLatin1(Refused);
        // User names are ASCII, but statements go through fromUtf8 because some carry Hebrew text.
        const auto row = [](const char *name, const char *user, const char *statement,
                            const QString &outcome) {
            QTest::newRow(name) << QString::fromLatin1(user) << QString::fromUtf8(statement) << outcome;
        };
        // A staff user and another's phone book.
        row("staff writes a row in another's name", "alice",
            "INSERT INTO pbxguide.phone_book (owner, name) VALUES ('bob', 'x')", refused);
        row("staff gives her own row to another", "alice",
            "UPDATE pbxguide.phone_book SET owner = 'bob' WHERE owner = current_user", refused);
        // UPDATE and DELETE on rows the policy hides are not errors: they match nothing and report
        // 0.
        row("staff changes another's row", "alice",
            "UPDATE pbxguide.phone_book SET name = 'x' WHERE owner = 'bob'", "0");
        row("staff deletes another's row", "alice", "DELETE FROM pbxguide.phone_book WHERE owner = 'bob'",
            "0");
        row("staff reads another's rows", "alice",
            "SELECT count(*) FROM pbxguide.phone_book WHERE owner <> current_user", "0");
        row("staff empties the phone book", "alice", "TRUNCATE pbxguide.phone_book", refused);
        row("staff turns row security off", "alice",
            "ALTER TABLE pbxguide.phone_book DISABLE ROW LEVEL SECURITY", refused);
        row("staff drops the policy", "alice", "DROP POLICY own_entries ON pbxguide.phone_book", refused);
        // A staff user and what only administrators change.
        row("staff adds to the register", "alice",
            "INSERT INTO pbxguide.register (kind, number, name) VALUES (0, '999', 'x')", refused);
        row("staff changes the register", "alice", "UPDATE pbxguide.register SET name = 'x'", refused);
        row("staff adds to the register, an id of her own", "alice",
            "INSERT INTO pbxguide.register (id, kind, number, name) VALUES (999, 0, '999', 'x')", refused);
        row("staff deletes from the register", "alice", "DELETE FROM pbxguide.register", refused);
        row("staff changes the codes", "alice", "UPDATE pbxguide.codes SET code = '*1'", refused);
        row("staff changes the schema version", "alice", "UPDATE pbxguide.schema_version SET version = 99",
            refused);
        row("staff makes a table", "alice", "CREATE TABLE pbxguide.mine (a integer)", refused);
        // An administrator, too, keeps to his own phone book and the tables as they are.
        row("admin writes a row in another's name", "carol",
            "INSERT INTO pbxguide.phone_book (owner, name) VALUES ('bob', 'x')", refused);
        // With no WHERE clause, the update still reaches only carol's own rows, and she has none,
        // so the count is 0.
        row("admin changes another's row", "carol", "UPDATE pbxguide.phone_book SET name = 'x'", "0");
        row("admin reads another's rows", "carol", "SELECT count(*) FROM pbxguide.phone_book", "0");
        row("admin alters the register", "carol",
            "ALTER TABLE pbxguide.register DROP CONSTRAINT register_pkey", refused);
        // A login without either role sees nothing of the program's.
        row("no role reads the register", "eve", "SELECT count(*) FROM pbxguide.register", refused);
        row("no role reads the phone book", "eve", "SELECT count(*) FROM pbxguide.phone_book", refused);
        row("no role writes a phone-book row", "eve", "INSERT INTO pbxguide.phone_book (name) VALUES ('x')",
            refused);
        // What each may do, so that a refusal above is the rule and not a broken connection.
        row("staff reads her own rows", "alice", "SELECT name FROM pbxguide.phone_book",
            QStringLiteral("אמא"));
        row("staff reads the register", "alice", "SELECT name FROM pbxguide.register",
            QStringLiteral("קבלה"));
        // These allowed rows prove that alice's and carol's connections work and carry their
        // roles.
        row("admin changes the register", "carol", "UPDATE pbxguide.register SET name = 'מרכזיה'", "1");
    }
    void rules()
    {
        QFETCH(QString, user);
        QFETCH(QString, statement);
        QFETCH(QString, outcome);
        // The check also fails when schema_version is empty. The concatenation then becomes null,
        // and the whole fingerprint comes back empty.
        const QString before = m_server->sql(Fingerprint);
        QVERIFY(!before.isEmpty());
        QCOMPARE(runAs(user, statement), outcome);
        // Only refused and zero-row outcomes must leave every table as it was. Reads and carol's
        // allowed update are not compared, since that update does change the register.
        if (outcome == QLatin1String(Refused) || outcome == QLatin1String("0"))
            QCOMPARE(m_server->sql(Fingerprint), before);
    }
};

QTEST_GUILESS_MAIN(TestServerRights)
#include "tst_server_rights.moc"
