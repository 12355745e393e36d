// Live refresh on the office server: every kind of change one desk makes to
// the register or the codes is heard by another desk as that kind, whether
// it comes through the program or through plain SQL.

#include "storage/server/ServerAdmin.h"
#include "storage/server/ServerSchema.h"
#include "storage/server/ServerStore.h"
#include "support/PostgresSandbox.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The one entry every row adds first. Its id is NoEntry until the add fills one in, and that id is
// copied into seen so that edit and delete can name the stored row.
const RegisterEntry Reception{NoEntry, QStringLiteral("100"), QStringLiteral("קבלה"),
                              QStringLiteral("הנהלה")};

} // namespace

class TestServerRefresh : public QObject {
    Q_OBJECT

    PostgresSandbox *m_server = nullptr;
    // One temporary directory for the whole run. Each desk's cache file inside it is named after
    // its user, so the admin and staff desks opened in one row use different files.
    QTemporaryDir m_cache;

    // Each call opens a new store on the sandbox server as that user. Both desks in a row talk to
    // the same tables through separate stores.
    std::unique_ptr<ServerStore> desk(const QString &user)
    {
        return ServerStore::open(m_server->settings(user, {}),
                                 m_cache.filePath(user + QStringLiteral(".json")));
    }

    // Fresh tables, and with them the roles.
    void freshTables()
    {
        // CASCADE drops the tables along with the schema, so init below builds everything from
        // nothing. A null result from sql is taken as a failed statement.
        QVERIFY(!m_server->sql(QStringLiteral("DROP SCHEMA IF EXISTS pbxguide CASCADE")).isNull());
        // init writes into from, but this test never looks at it.
        int from = -1;
        QString error;
        QVERIFY2(ServerAdmin::init(m_server->settings(QString::fromLatin1(PostgresSandbox::Superuser)), &from,
                                   &error),
                 qPrintable(error));
    }

private slots:
    // The order matters: the sandbox has to be up before the tables exist, and the tables, with
    // their roles, have to exist before users can be given those roles.
    void initTestCase()
    {
        m_server = new PostgresSandbox;
        QVERIFY2(m_server->failure().isEmpty(), qPrintable(m_server->failure()));
        freshTables();
        QVERIFY(m_server->addUser(QStringLiteral("carol"), ServerSchema::AdminRole));
        QVERIFY(m_server->addUser(QStringLiteral("alice"), ServerSchema::StaffRole));
    }
    void cleanupTestCase() { delete m_server; }
    // Each row starts on fresh tables, so no entry or pending notice from an earlier row carries
    // over.
    void init() { freshTables(); }

    // The words add, edit, delete, import and codes choose a call on the admin's store. Any other
    // text is run as SQL directly on the server. heard is the single StoreChange kind the staff
    // desk must be told of.
    void otherDesksHearEveryChange_data()
    {
        QTest::addColumn<QString>("change"); // through the administrator's desk, or plain SQL
        QTest::addColumn<int>("heard");
        QTest::newRow("register: add") << "add" << int(StoreChange::Register);
        QTest::newRow("register: edit") << "edit" << int(StoreChange::Register);
        QTest::newRow("register: delete") << "delete" << int(StoreChange::Register);
        QTest::newRow("register: import") << "import" << int(StoreChange::Register);
        QTest::newRow("register: SQL delete")
            << "DELETE FROM pbxguide.register WHERE number = '100'" << int(StoreChange::Register);
        QTest::newRow("register: SQL emptied") << "TRUNCATE pbxguide.register" << int(StoreChange::Register);
        QTest::newRow("codes: saved") << "codes" << int(StoreChange::Codes);
        QTest::newRow("codes: SQL update")
            << "UPDATE pbxguide.codes SET code = '*99' WHERE slot = 4" << int(StoreChange::Codes);
    }
    void otherDesksHearEveryChange()
    {
        QFETCH(QString, change);
        QFETCH(int, heard);
        auto admin = desk(QStringLiteral("carol"));
        auto staff = desk(QStringLiteral("alice"));
        QVERIFY2(admin->unreachable().isEmpty(), qPrintable(admin->unreachable()));
        QVERIFY2(staff->unreachable().isEmpty(), qPrintable(staff->unreachable()));
        int told = 0;
        // The listener ORs every kind it is told into told. A stray notice of the other kind would
        // add its bit, and the exact compares below would then fail.
        staff->setChangeListener([&told](int changes) { told |= changes; });
        EntryId id = NoEntry;
        QCOMPARE(admin->registers().add(RegisterKind::Extensions, Reception, &id),
                 RegisterStore::AddResult::Added);
        RegisterEntry seen = Reception;
        seen.id = id;

        // What the first add told is not this change's.
        QTRY_COMPARE_WITH_TIMEOUT(told, int(StoreChange::Register), 2000);
        // told is reset only after the first notice has arrived. Otherwise a late notice from the
        // setup add could land after the reset and be counted as this row's change.
        told = 0;

        if (change == u"add") {
            QCOMPARE(admin->registers().add(RegisterKind::Extensions,
                                            {NoEntry, QStringLiteral("101"), QStringLiteral("שני"), {}}),
                     RegisterStore::AddResult::Added);
        } else if (change == u"edit") {
            RegisterEntry now = seen;
            now.name = QStringLiteral("קבלה ראשית");
            QCOMPARE(admin->registers().update(RegisterKind::Extensions, seen, now), ChangeResult::Done);
        } else if (change == u"delete") {
            QCOMPARE(admin->registers().remove(RegisterKind::Extensions, seen), ChangeResult::Done);
        } else if (change == u"import") {
            QList<RegisterEntry> batch{{NoEntry, QStringLiteral("102"), QStringLiteral("שלישי"), {}}};
            QVERIFY(admin->registers().writeAll(RegisterKind::Extensions, &batch));
        } else if (change == u"codes") {
            const FeatureCodeList before = admin->codes().codesForEditor();
            FeatureCodeList codes = before;
            // Slot 4 is also the slot the SQL row updates. The list as first read is passed to
            // saveCodes together with the edited one.
            codes[4] = QStringLiteral("44");
            QCOMPARE(admin->codes().saveCodes(before, codes), ChangeResult::Done);
        } else {
            // This path goes through neither store, so whatever the staff desk hears must come
            // from the server.
            QVERIFY(!m_server->sql(change).isNull());
        }
        QTRY_COMPARE_WITH_TIMEOUT(told, heard, 2000);
        // Nothing of the other kind.
        QTest::qWait(200);
        // The 200 ms wait gives a second notice time to arrive. For the codes rows, for example,
        // told must still be Codes alone, with no Register bit added.
        QCOMPARE(told, heard);
    }
};

QTEST_GUILESS_MAIN(TestServerRefresh)
#include "tst_server_refresh.moc"
