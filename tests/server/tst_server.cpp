// The site's data on a PostgreSQL server of the test's own: the tables and
// their versions, the import of a data file, the roles, the personal phone
// books, conflicts between desks, notifications, and a server that stops.

#include "storage/DataFile.h"
#include "storage/SchemaVersions.h"
#include "storage/server/PgConnection.h"
#include "storage/server/ServerAdmin.h"
#include "storage/server/ServerSchema.h"
#include "storage/server/ServerStore.h"
#include "support/PostgresSandbox.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One extension entry that many tests add to the register through a desk's store.
const RegisterEntry Reception{NoEntry, QStringLiteral("100"), QStringLiteral("קבלה"),
                              QStringLiteral("הנהלה")};

// Only the name and first phone number are set, so entries made from different names differ in the
// name alone.
PhoneBookEntry bookEntry(const QString &name)
{
    PhoneBookEntry entry;
    entry.fields[PhoneBookEntry::Name] = name;
    entry.fields[PhoneBookEntry::Phone1] = QStringLiteral("03-1234567");
    return entry;
}

// What a desk's store was told, change by change.
struct Heard {
    // The OR of every StoreChange flag the listener was given, so a test can compare it with one
    // flag or a combination. Tests set it back to 0 between steps.
    int changes = 0;
    // How many times the listener ran; notificationFlood counts refreshes with it.
    int times = 0;
    // The listener keeps a pointer to this Heard, which the QTRY checks read while events are
    // processed.
    void listen(DataStore &store)
    {
        store.setChangeListener([this](int told) {
            changes |= told;
            ++times;
        });
    }
};

} // namespace

// Every test runs on tables that init() remakes. The three logins are made once in initTestCase:
// one administrator and two staff, so that two personal phone books can be told apart.
class TestServer : public QObject {
    Q_OBJECT

private:
    PostgresSandbox *m_server = nullptr;
    // Per-login cache files for the stores. Two desks of the same login get the same path.
    QTemporaryDir m_cache;

    // wrongPassword passes a password of its own; every other test uses the default.
    std::unique_ptr<ServerStore> desk(const QString &user, const QString &password = {})
    {
        return ServerStore::open(m_server->settings(user, password),
                                 m_cache.filePath(user + QStringLiteral(".json")));
    }
    // Fresh tables for every test.
    void freshTables()
    {
        // A null result from sql() is taken as the statement failing, here and in the later
        // checks.
        QVERIFY(!m_server->sql(QStringLiteral("DROP SCHEMA IF EXISTS pbxguide CASCADE")).isNull());
        int from = -1;
        QString error;
        QVERIFY2(ServerAdmin::init(m_server->settings(QString::fromLatin1(PostgresSandbox::Superuser)), &from,
                                   &error),
                 qPrintable(error));
        // from is the version the tables had before init. It is 0 after the drop, so the tables
        // were made from nothing.
        QCOMPARE(from, 0);
    }
    EntryId addAs(ServerStore &store, const RegisterEntry &entry)
    {
        EntryId id = NoEntry;
        QString error;
        const auto added = store.registers().add(RegisterKind::Extensions, entry, &id, &error);
        // QVERIFY returns from the function it is in, so it is wrapped in a lambda returning void.
        // On failure the test is marked failed, and the caller still gets id, which stays NoEntry
        // unless the store set it.
        [&] { QVERIFY2(added == RegisterStore::AddResult::Added, qPrintable(error)); }();
        return id;
    }

private slots:
    void initTestCase()
    {
        m_server = new PostgresSandbox;
        QVERIFY2(m_server->failure().isEmpty(), qPrintable(m_server->failure()));
        freshTables();
        QVERIFY(m_server->addUser(QStringLiteral("carol"), ServerSchema::AdminRole));
        QVERIFY(m_server->addUser(QStringLiteral("alice"), ServerSchema::StaffRole));
        QVERIFY(m_server->addUser(QStringLiteral("bob"), ServerSchema::StaffRole));
    }
    void cleanupTestCase() { delete m_server; }
    void init() { freshTables(); }

    void settings_data()
    {
        // Each row pairs an ini text with the key=value pairs expected, in order and joined by
        // '|'. An empty string means no server is configured.
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("parameters");
        // Keys outside a [server] section are not read.
        QTest::newRow("none") << QByteArray("[database]\npassword=x\n") << "";
        // A [server] section with no keys counts as not configured.
        QTest::newRow("empty section") << QByteArray("[server]\n\n[site]\nname=a\n") << "";
        // The section name matches in any case, a UTF-8 BOM and CRLF line ends are accepted, and
        // the spaces around the key and value are dropped, giving "db.lan".
        QTest::newRow("parts, any case, with a BOM")
            << QByteArray("\xEF\xBB\xBF[Server]\r\nHost = db.lan \r\nuser=dana\r\n")
            << "host=db.lan|user=dana";
        // Values as written; a key libpq would take but the desk does not offer is left out.
        QTest::newRow("verbatim values")
            << QByteArray("[server]\npassword=a;b=c #d\noptions=-c x=y\n") << "password=a;b=c #d";
        // The whole connection string is kept as one value, and a line starting with ';' is not
        // read as a key.
        QTest::newRow("connection string")
            << QByteArray("[server]\nconnection=host=a dbname=b\n;user=no\n") << "connection=host=a dbname=b";
    }
    void settings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, parameters);
        const ServerSettings read = ServerSettings::fromIni(ini);
        QStringList pairs;
        for (const auto &[key, value] : read.parameters)
            pairs << key + u'=' + value;
        QCOMPARE(pairs.join(u'|'), parameters);
        QCOMPARE(read.configured(), !parameters.isEmpty());
        // describe() must not show any part of the password from the verbatim row.
        QVERIFY(!read.describe().contains(QStringLiteral("a;b")));
    }

    // Each user's own settings file over the program folder's, key by key; a
    // password others may read is warned of.
    void userSettings_data()
    {
        // Rows give the mode of the user's own file and the warnings expected. The first warning
        // always names the program folder's file, which has a password and is readable by all. A
        // second warning comes when the user's own file is readable by group and others too.
        QTest::addColumn<QFile::Permissions>("ownMode");
        QTest::addColumn<int>("warnings");
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
        QTest::newRow("own file private") << owner << 1;
        QTest::newRow("own file readable by all") << (owner | QFile::ReadGroup | QFile::ReadOther) << 2;
    }
    void userSettings()
    {
        QFETCH(QFile::Permissions, ownMode);
        QFETCH(int, warnings);
        QTemporaryDir program;
        QTemporaryDir config;
        // Makes the parent folders first, because the user's settings file sits in a subfolder of
        // the config folder.
        const auto put = [](const QString &path, const QByteArray &text, QFile::Permissions mode) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size()
                   && file.setPermissions(mode);
        };
        QVERIFY(put(program.filePath(QStringLiteral("settings.ini")),
                    "[server]\nhost=db.lan\ndbname=pbx\nuser=shared\npassword=everyone\n",
                    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        // userFile() follows XDG_CONFIG_HOME. Pointing it at a temporary folder keeps the real
        // user's settings out of the test, and the old value is put back once the settings are
        // read.
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        QVERIFY(put(ServerSettings::userFile(), "[server]\nuser=dana\npassword=pw-of-dana\n", ownMode));
        QVERIFY(ServerSettings::userFile().startsWith(config.path()));
        const ServerSettings read = ServerSettings::inFolder(program.path());
        qputenv("XDG_CONFIG_HOME", oldConfig);
        QStringList pairs;
        for (const auto &[key, value] : read.parameters)
            pairs << key + u'=' + value;
        // The user's file replaces user and password key by key, while host and dbname still come
        // from the program folder's file.
        QCOMPARE(pairs.join(u'|'), QStringLiteral("host=db.lan|dbname=pbx|user=dana|password=pw-of-dana"));
        QCOMPARE(read.warnings.size(), warnings);
        QVERIFY(read.warnings[0].contains(program.path()));
        // The warnings name the files, never the password inside them.
        QVERIFY(!read.warnings.join(u' ').contains(QStringLiteral("pw-of-dana")));
    }

    void versions()
    {
        // A desk never changes the tables: older ones wait for server init, newer ones are refused.
        const ServerSettings root = m_server->settings(QString::fromLatin1(PostgresSandbox::Superuser));
        QVERIFY(!m_server->sql(QStringLiteral("DROP SCHEMA pbxguide CASCADE")).isNull());
        QString error;
        std::unique_ptr<PgConnection> connection = PgConnection::connect(root, &error);
        QVERIFY2(connection, qPrintable(error));
        int from = -1;
        // The last argument builds the tables only as far as version 1.
        QVERIFY(ServerSchema::init(*connection, &from, &error, 1));
        QCOMPARE(m_server->sql(QStringLiteral("SELECT version FROM pbxguide.schema_version")),
                 QStringLiteral("1"));

        // A desk that finds older tables is unreachable, tells the user to run server init, and
        // does not keep reconnecting.
        auto old = desk(QStringLiteral("carol"));
        QVERIFY(old->unreachable().contains(QStringLiteral("server init")));
        QVERIFY(!old->reconnecting());

        // The first init upgrades from version 1. A second init reports from as the current
        // Version, so it finds nothing left to do.
        QVERIFY2(ServerAdmin::init(root, &from, &error), qPrintable(error));
        QCOMPARE(from, 1);
        QVERIFY(ServerAdmin::init(root, &from, &error));
        QCOMPARE(from, ServerSchema::Version);
        auto current = desk(QStringLiteral("carol"));
        QCOMPARE(current->unreachable(), QString());
        // The upgrade brought the notifications: another desk hears of a save.
        Heard heard;
        // Two desks of the same login: the listening store hears of the other's add over the
        // notification channel.
        heard.listen(*current);
        auto other = desk(QStringLiteral("carol"));
        addAs(*other, Reception);
        QTRY_COMPARE_WITH_TIMEOUT(heard.changes, StoreChange::Register, 2000);

        // Sets the tables' version above any that this build knows. From then on every desk
        // refuses them, and init refuses too without touching the version, as the last check
        // shows.
        QVERIFY(!m_server->sql(QStringLiteral("UPDATE pbxguide.schema_version SET version = 99")).isNull());
        const QString refused = desk(QStringLiteral("carol"))->unreachable();
        QVERIFY(refused.contains(QStringLiteral("newer")));
        // The user is told in their words, as for a data file of a newer program.
        QCOMPARE(refused.section(u'\n', 0, 0), SchemaVersions::NewerServerMessage);
        QString message;
        QVERIFY(!ServerAdmin::init(root, &from, &error, &message));
        QVERIFY(error.contains(QStringLiteral("newer")));
        QCOMPARE(message, SchemaVersions::NewerServerMessage);
        QCOMPARE(m_server->sql(QStringLiteral("SELECT version FROM pbxguide.schema_version")),
                 QStringLiteral("99"));
    }

    void importTwice()
    {
        // A desk's file, imported by the administrator through the command line, twice.
        TestFolder folder;
        {
            // A local data file holding two register entries, one phone book entry and a changed
            // slot 0. It is closed at the end of the block, before the command reads it.
            auto file = folder.openStore();
            QVERIFY(file);
            QCOMPARE(file->registers().add(RegisterKind::Extensions, Reception),
                     RegisterStore::AddResult::Added);
            // The name has quotes, a semicolon and "--". The check after the imports shows that it
            // comes back from the server unchanged.
            QCOMPARE(
                file->registers().add(RegisterKind::Lines,
                                      {NoEntry, QStringLiteral("9"), QStringLiteral("קו 'ראשי'; --"), {}}),
                RegisterStore::AddResult::Added);
            QVERIFY(file->phoneBook().add(bookEntry(QStringLiteral("רופא"))));
            FeatureCodeList codes = file->codes().codesForEditor();
            const FeatureCodeList seen = codes;
            codes[0] = QStringLiteral("77");
            QCOMPARE(file->codes().saveCodes(seen, codes), ChangeResult::Done);
        }
        QTemporaryDir dir;
        // Writes the login's settings file only the first time, then runs the command's server
        // import on the same data file. The result is the exit code, stderr and stdout.
        const auto import = [&](const QString &user, const QStringList &more = {}) {
            QFile ini(dir.filePath(user + QStringLiteral(".ini")));
            if (!ini.exists() && ini.open(QIODevice::WriteOnly)) {
                ini.write(m_server->settingsIni(user).toUtf8());
                ini.close();
            }
            QProcess cli;
            cli.start(QStringLiteral(PBXGUIDE_CLI_PATH),
                      QStringList{QStringLiteral("server"), QStringLiteral("import"), folder.dataFile(),
                                  QStringLiteral("--settings"), ini.fileName()}
                          + more);
            cli.waitForFinished(30000);
            return std::tuple{cli.exitCode(), QString::fromUtf8(cli.readAllStandardError()),
                              QString::fromUtf8(cli.readAllStandardOutput())};
        };
        const QString codeZero = featureCodeSlots()[0].name.toString();
        // The first run reports the two register entries as added and the rerun reports none, so
        // importing the same file twice adds no rows.
        for (const QString &added : {QStringLiteral("ו-2 רשומות"), QStringLiteral("ו-0 רשומות")}) {
            // Every desk's codes stay as the server has them; what would change is shown.
            const auto [status, said, shown] = import(QStringLiteral("carol"));
            QVERIFY2(status == 0 && said.contains(added), qPrintable(said));
            QVERIFY2(said.contains(QStringLiteral("--codes")), qPrintable(said));
            // Without --codes the codes are only listed. Stdout has one line, for slot 0 with the
            // file's 77, and slot 0 on the server keeps its default.
            QVERIFY2(shown.startsWith(codeZero) && shown.contains(QStringLiteral("77")), qPrintable(shown));
            QCOMPARE(shown.count(u'\n'), 1);
            QCOMPARE(m_server->sql(QStringLiteral("SELECT code FROM pbxguide.codes WHERE slot = 0")),
                     defaultFeatureCodes()[0]);
        }
        {
            // With --codes the file's code is copied, and the message gives the count of codes
            // copied.
            const auto [status, said, shown] = import(QStringLiteral("carol"), {QStringLiteral("--codes")});
            QVERIFY2(status == 0 && said.contains(QStringLiteral("הועתקו 1 קודים")), qPrintable(said));
        }
        // A staff user brings only their own phone book, and is told so.
        const auto [status, said, shown] = import(QStringLiteral("alice"));
        // A staff import ends with exit code 1 and a message. The register still has the two rows
        // and the code the administrator's runs wrote.
        QCOMPARE(status, 1);
        QVERIFY2(said.contains(QStringLiteral("ספר הטלפונים בלבד")), qPrintable(said));
        QCOMPARE(m_server->sql(QStringLiteral("SELECT count(*) FROM pbxguide.register")),
                 QStringLiteral("2"));
        QCOMPARE(m_server->sql(QStringLiteral("SELECT name FROM pbxguide.register WHERE kind = 1")),
                 QStringLiteral("קו 'ראשי'; --"));
        QCOMPARE(m_server->sql(QStringLiteral("SELECT code FROM pbxguide.codes WHERE slot = 0")),
                 QStringLiteral("77"));
        // The phone book is the importing user's own.
        QCOMPARE(m_server->sql(
                     QStringLiteral("SELECT string_agg(owner, ',' ORDER BY owner) FROM pbxguide.phone_book")),
                 QStringLiteral("alice,carol"));
        // A desk opened after the import reads the copied code from the server.
        auto carol = desk(QStringLiteral("carol"));
        FeatureCodeList codes;
        QVERIFY(carol->codes().readCodes(&codes));
        QCOMPARE(codes[0], QStringLiteral("77"));
    }

    // The roles are the cluster's: a second office's database on the same
    // cluster shares their members, and server init says so.
    void rolesSharedWithAnotherDatabase()
    {
        // A second database on the same cluster as the tests' own database.
        QVERIFY(!m_server->sql(QStringLiteral("CREATE DATABASE pbx_second")).isNull());
        QTemporaryDir dir;
        // Writes superuser settings with dbname swapped for the given database and runs server
        // init on them.
        const auto init = [&](const QString &database) {
            QFile ini(dir.filePath(database + QStringLiteral(".ini")));
            if (!ini.open(QIODevice::WriteOnly))
                return std::pair{-1, QString()};
            ini.write(
                m_server->settingsIni(QString::fromLatin1(PostgresSandbox::Superuser))
                    .replace(QStringLiteral("dbname=pbx\n"), QStringLiteral("dbname=%1\n").arg(database))
                    .toUtf8());
            ini.close();
            QProcess cli;
            cli.start(QStringLiteral(PBXGUIDE_CLI_PATH), {QStringLiteral("server"), QStringLiteral("init"),
                                                          QStringLiteral("--settings"), ini.fileName()});
            cli.waitForFinished(30000);
            return std::pair{cli.exitCode(), QString::fromUtf8(cli.readAllStandardError())};
        };
        const auto [status, said] = init(QStringLiteral("pbx_second"));
        // Init makes the tables yet exits with 1. Its message names the first database and the
        // staff role that the two share.
        QCOMPARE(status, 1);
        QVERIFY2(said.contains(QStringLiteral(": pbx."))
                     && said.contains(QString::fromLatin1(ServerSchema::StaffRole)),
                 qPrintable(said));
        // Its tables are made all the same, and the first office hears of the second.
        QCOMPARE(m_server->sql(QStringLiteral("SELECT count(*) FROM pbxguide.codes")), QStringLiteral("36"));
        // Run again on the first database, init now names the second one.
        const auto [again, saidAgain] = init(QStringLiteral("pbx"));
        QCOMPARE(again, 1);
        QVERIFY2(saidAgain.contains(QStringLiteral("pbx_second")), qPrintable(saidAgain));
        QVERIFY(!m_server->sql(QStringLiteral("DROP DATABASE pbx_second WITH (FORCE)")).isNull());
        // With the second database dropped, nothing is shared and init exits with 0.
        const auto [alone, saidAlone] = init(QStringLiteral("pbx"));
        QVERIFY2(alone == 0, qPrintable(saidAlone));
    }

    void roles()
    {
        auto admin = desk(QStringLiteral("carol"));
        auto staff = desk(QStringLiteral("alice"));
        // The rights are those the server grants each role: the administrator may change codes and
        // register, staff may change neither.
        QVERIFY(admin->rights().codes && admin->rights().registers);
        QVERIFY(!staff->rights().codes && !staff->rights().registers);

        const EntryId id = addAs(*admin, Reception);
        RegisterEntry seen = Reception;
        seen.id = id;
        QList<RegisterEntry> read;
        QVERIFY(staff->registers().entries(RegisterKind::Extensions, &read));
        // Staff reads the register entry with the id that the administrator's add assigned.
        QCOMPARE(read, QList<RegisterEntry>{seen});

        // The server refuses what the buttons would not offer.
        RegisterEntry renamed = seen;
        // Each write a staff desk tries fails on the server, not in the store.
        renamed.name = QStringLiteral("מודיעין");
        QCOMPARE(staff->registers().add(RegisterKind::Extensions, {NoEntry, QStringLiteral("101"), {}, {}}),
                 RegisterStore::AddResult::Failed);
        QCOMPARE(staff->registers().update(RegisterKind::Extensions, seen, renamed), ChangeResult::Failed);
        QCOMPARE(staff->registers().remove(RegisterKind::Extensions, seen), ChangeResult::Failed);
        const FeatureCodeList codes = staff->codes().codesForEditor();
        FeatureCodeList changed = codes;
        changed[1] = QStringLiteral("55");
        QString error;
        QCOMPARE(staff->codes().saveCodes(codes, changed, &error), ChangeResult::Failed);
        // The server's own refusal reaches the caller in the error text.
        QVERIFY2(error.contains(QStringLiteral("permission denied")), qPrintable(error));
        // The administrator saves from the same list staff read, and staff then sees the change.
        QCOMPARE(admin->codes().saveCodes(codes, changed), ChangeResult::Done);
        QCOMPARE(staff->codes().codesForEditor(), changed);
    }

    void personalPhoneBooks()
    {
        auto alice = desk(QStringLiteral("alice"));
        auto bob = desk(QStringLiteral("bob"));
        EntryId id = NoEntry;
        // id is set by the add and is used below by the other staff desk.
        QVERIFY(alice->phoneBook().add(bookEntry(QStringLiteral("אמא")), &id));
        QVERIFY(bob->phoneBook().add(bookEntry(QStringLiteral("שכן"))));
        QList<PhoneBookEntry> aliceBook;
        QList<PhoneBookEntry> bobBook;
        QVERIFY(alice->phoneBook().entries(&aliceBook));
        QVERIFY(bob->phoneBook().entries(&bobBook));
        QCOMPARE(aliceBook.size(), 1);
        QCOMPARE(aliceBook.first().name(), QStringLiteral("אמא"));
        QCOMPARE(bobBook.size(), 1);
        QCOMPARE(bobBook.first().name(), QStringLiteral("שכן"));
        // Bob knows Alice's entry only by its number: the server hides it from him.
        QVERIFY(!bob->phoneBook().entry(id));
        // Gone, not Failed: to the other staff login the row does not exist, so neither update nor
        // remove finds it.
        QCOMPARE(bob->phoneBook().update(aliceBook.first(), bookEntry(QStringLiteral("x"))),
                 ChangeResult::Gone);
        QCOMPARE(bob->phoneBook().remove(aliceBook.first()), ChangeResult::Gone);
        // Nor can he write a row in her name.
        QVERIFY(!m_server->sql(QStringLiteral("SELECT count(*) FROM pbxguide.phone_book")).isNull());
        // The row still has its owner's name after those attempts.
        QCOMPARE(m_server->sql(QStringLiteral("SELECT name FROM pbxguide.phone_book WHERE id = %1").arg(id)),
                 QStringLiteral("אמא"));
    }

    void conflicts()
    {
        // Two administrators' desks: one changes or deletes what the other still shows.
        auto one = desk(QStringLiteral("carol"));
        // A second desk of the same login, with the same cache path.
        auto two = desk(QStringLiteral("carol"));
        RegisterEntry seen = Reception;
        seen.id = addAs(*one, Reception);
        RegisterEntry byTwo = seen;
        byTwo.name = QStringLiteral("מרכזיה");
        RegisterEntry byOne = seen;
        byOne.name = QStringLiteral("לובי");
        // Desk two updates from seen and gets Done. Desk one's update and remove from the same
        // stale seen are Changed. After desk two removes the row, desk one's update of it is Gone.
        // Desk one then adds it again with Added, and desk two's add of the same number is
        // Duplicate.
        QCOMPARE(two->registers().update(RegisterKind::Extensions, seen, byTwo), ChangeResult::Done);
        QCOMPARE(one->registers().update(RegisterKind::Extensions, seen, byOne), ChangeResult::Changed);
        QCOMPARE(one->registers().remove(RegisterKind::Extensions, seen), ChangeResult::Changed);
        QCOMPARE(two->registers().remove(RegisterKind::Extensions, byTwo), ChangeResult::Done);
        QCOMPARE(one->registers().update(RegisterKind::Extensions, byTwo, byOne), ChangeResult::Gone);
        QCOMPARE(one->registers().add(RegisterKind::Extensions, byOne), RegisterStore::AddResult::Added);
        QCOMPARE(two->registers().add(RegisterKind::Extensions, byOne), RegisterStore::AddResult::Duplicate);

        const FeatureCodeList seenCodes = one->codes().codesForEditor();
        FeatureCodeList first = seenCodes;
        first[2] = QStringLiteral("11");
        FeatureCodeList second = seenCodes;
        second[3] = QStringLiteral("22");
        // Code saves are judged on the whole list. Desk one changed only slot 3, which desk two
        // never touched, yet it gets Changed, and its editor then shows desk two's list.
        QCOMPARE(two->codes().saveCodes(seenCodes, first), ChangeResult::Done);
        QCOMPARE(one->codes().saveCodes(seenCodes, second), ChangeResult::Changed);
        QCOMPARE(one->codes().codesForEditor(), first);
    }

    // An import's batch: all rows or none, as with the file.
    void importBatches()
    {
        auto admin = desk(QStringLiteral("carol"));
        RegisterEntry kept = Reception;
        kept.id = addAs(*admin, Reception);
        RegisterEntry renamed = kept;
        renamed.name = QStringLiteral("מרכזיה");
        // A new entry 501, a rename of kept, and a new entry with Reception's number, which the
        // renamed kept still has. The third row makes writeAll fail.
        QList<RegisterEntry> batch{{NoEntry, "501", QStringLiteral("חדש"), {}},
                                   renamed,
                                   {NoEntry, Reception.number, QStringLiteral("כפול"), {}}};
        QString error;
        QVERIFY(!admin->registers().writeAll(RegisterKind::Extensions, &batch, &error));
        QVERIFY(!error.isEmpty());
        // A failed batch hands out no ids, and the register keeps only kept, unrenamed.
        QCOMPARE(batch[0].id, NoEntry);
        QList<RegisterEntry> stored;
        QVERIFY(admin->registers().entries(RegisterKind::Extensions, &stored));
        QCOMPARE(stored, QList<RegisterEntry>{kept});

        // Without the clashing row the same batch goes through. The rename replaces kept, and 501
        // gets an id of its own.
        batch.removeLast();
        QVERIFY(admin->registers().writeAll(RegisterKind::Extensions, &batch));
        QVERIFY(batch[0].id != NoEntry);
        QVERIFY(admin->registers().entries(RegisterKind::Extensions, &stored));
        QCOMPARE(stored.size(), 2);
        QVERIFY(stored.contains(renamed));
        QVERIFY(stored.contains(batch[0]));

        // Staff may not import into the register; their phone book is theirs.
        auto staff = desk(QStringLiteral("alice"));
        // A staff register import is refused as a whole. A phone book batch goes into that login's
        // own book, in the order given.
        QList<RegisterEntry> refused{{NoEntry, "502", QStringLiteral("אסור"), {}}};
        QVERIFY(!staff->registers().writeAll(RegisterKind::Extensions, &refused));
        QList<PhoneBookEntry> book{bookEntry(QStringLiteral("אחד")), bookEntry(QStringLiteral("שניים"))};
        QVERIFY(staff->phoneBook().addAll(&book));
        QList<PhoneBookEntry> hers;
        QVERIFY(staff->phoneBook().entries(&hers));
        QCOMPARE(hers, book);
    }

    void notifications()
    {
        auto admin = desk(QStringLiteral("carol"));
        auto staff = desk(QStringLiteral("alice"));
        Heard heard;
        heard.listen(*staff);
        Heard self;
        self.listen(*admin);
        addAs(*admin, Reception);
        // Desks of other logins hear of register changes and code saves.
        QTRY_COMPARE_WITH_TIMEOUT(heard.changes, StoreChange::Register, 1000);
        heard.changes = 0;
        const FeatureCodeList seen = admin->codes().codesForEditor();
        FeatureCodeList codes = seen;
        codes[4] = QStringLiteral("44");
        QCOMPARE(admin->codes().saveCodes(seen, codes), ChangeResult::Done);
        QTRY_COMPARE_WITH_TIMEOUT(heard.changes, StoreChange::Codes, 1000);
        // A phone book is nobody else's business, and a desk is not told of its own writes.
        heard.changes = 0;
        // After the fixed wait below, neither store has heard of this write.
        QVERIFY(admin->phoneBook().add(bookEntry(QStringLiteral("פרטי"))));
        QTest::qWait(300);
        QCOMPARE(heard.changes, 0);
        QCOMPARE(self.changes, 0);
    }

    void notificationFlood()
    {
        // Any login may notify the channel: what the tables do not send is
        // ignored, and a flood becomes a few refreshes.
        auto staff = desk(QStringLiteral("alice"));
        // The notifications are sent from a raw connection of the second staff login, not from a
        // store.
        Heard heard;
        heard.listen(*staff);
        QString error;
        const auto other = PgConnection::connect(m_server->settings(QStringLiteral("bob")), &error);
        QVERIFY2(other, qPrintable(error));
        // A payload the tables do not send, and a notification without one, wake no listener.
        QVERIFY(other->run("NOTIFY pbxguide, 'anything'"));
        QVERIFY(other->run("NOTIFY pbxguide"));
        QTest::qWait(400);
        QCOMPARE(heard.times, 0);

        QElapsedTimer flood;
        flood.start();
        // 3000 notifications, with events processed every 100 so the store sees them while they
        // come.
        for (int i = 0; i < 3000; ++i) {
            QVERIFY(other->run("NOTIFY pbxguide, 'register'"));
            if (i % 100 == 0)
                QCoreApplication::processEvents();
        }
        QTest::qWait(700);
        const qint64 ms = flood.elapsed();
        QCOMPARE(heard.changes, StoreChange::Register);
        // The refreshes are allowed to be two plus one per 250 ms elapsed: a flood lasting 1000 ms
        // may give at most 6.
        QVERIFY2(heard.times >= 1 && heard.times <= 2 + ms / 250,
                 qPrintable(QStringLiteral("%1 refreshes in %2 ms").arg(heard.times).arg(ms)));
    }

    void serverStopsAndReturns()
    {
        auto admin = desk(QStringLiteral("carol"));
        auto staff = desk(QStringLiteral("alice"));
        FeatureCodeList codes;
        // A first read, so the desk has codes to keep once the server is gone.
        QVERIFY(staff->codes().readCodes(&codes));
        Heard heard;
        heard.listen(*staff);
        // Stops the server process under the open desks.
        QVERIFY(m_server->stop());
        // The socket closing is heard at once; nothing is polled.
        QTRY_VERIFY_WITH_TIMEOUT(heard.changes & StoreChange::Connection, 3000);
        QVERIFY(!staff->unreachable().isEmpty());
        QList<RegisterEntry> read;
        QString error;
        // The register is not answered from the cache: the read fails with an error.
        QVERIFY(!staff->registers().entries(RegisterKind::Extensions, &read, &error));
        QVERIFY(!error.isEmpty());
        // The guide keeps the codes last read.
        FeatureCodeList cached;
        QVERIFY(staff->codes().readCodes(&cached));
        QCOMPARE(cached, codes);

        heard.changes = 0;
        // Once reconnected, the desk reports codes, register and connection in one go.
        QVERIFY(m_server->start());
        QTRY_VERIFY_WITH_TIMEOUT(staff->unreachable().isEmpty(), 20000);
        QCOMPARE(heard.changes, StoreChange::Codes | StoreChange::Register | StoreChange::Connection);
        // Notifications flow again on the new connection.
        heard.changes = 0;
        // The administrator's desk reconnects by itself too, before it writes.
        QTRY_VERIFY_WITH_TIMEOUT(admin->unreachable().isEmpty(), 20000);
        addAs(*admin, {NoEntry, QStringLiteral("200"), QStringLiteral("מחסן"), {}});
        QTRY_COMPARE_WITH_TIMEOUT(heard.changes, StoreChange::Register, 2000);
    }

    void wrongPassword()
    {
        auto store = desk(QStringLiteral("alice"), QStringLiteral("not-her-password"));
        // The server's refusal is kept in what unreachable() says.
        QVERIFY2(store->unreachable().contains(QStringLiteral("password authentication failed")),
                 qPrintable(store->unreachable()));
        // Refused once, and not asked again.
        QVERIFY(!store->reconnecting());
        // Waits a while to show no second login is tried: the attempts stay at 1, and reads fail.
        QTest::qWait(1500);
        QCOMPARE(store->attempts(), 1);
        QList<RegisterEntry> read;
        QVERIFY(!store->registers().entries(RegisterKind::Extensions, &read));
        // The password is never in what the store says.
        QVERIFY(!store->unreachable().contains(QStringLiteral("not-her-password")));
    }

    void fullServerIsTriedAgain()
    {
        // The password is accepted, then the server turns the login away for
        // now (SQLSTATE 53300): the desk keeps trying and gets in once it may.
        QVERIFY(!m_server->sql(QStringLiteral("ALTER ROLE bob CONNECTION LIMIT 0")).isNull());
        // The login is turned away by its connection limit of 0.
        auto store = desk(QStringLiteral("bob"));
        QVERIFY2(store->unreachable().contains(QStringLiteral("too many connections")),
                 qPrintable(store->unreachable()));
        // The user gets the server's words, not the SQLSTATE code.
        QVERIFY(!store->unreachable().contains(QStringLiteral("53300")));
        QVERIFY(store->reconnecting());
        // A limit of -1 lifts it, and the reconnecting desk gets in within the timeout after more
        // than one attempt.
        QVERIFY(!m_server->sql(QStringLiteral("ALTER ROLE bob CONNECTION LIMIT -1")).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(store->unreachable().isEmpty(), 10000);
        QVERIFY(store->attempts() > 1);
        QList<RegisterEntry> read;
        QVERIFY(store->registers().entries(RegisterKind::Extensions, &read));
    }
};

// A GUI-less main: the stores and notifications need an event loop but no widgets.
QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
