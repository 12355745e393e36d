// pbxguide-cli on a desk whose settings.ini names the site's server: every
// verb reads and writes the server's data, as this user may, and never the
// local data file beside the command.

#include "domain/CodeFile.h"
#include "storage/server/ServerAdmin.h"
#include "storage/server/ServerSchema.h"
#include "storage/server/ServerStore.h"
#include "support/PdfText.h"
#include "support/PostgresSandbox.h"
#include "support/ProgramRun.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// One extension entry that a desk adds through the server. The tests then look for its name and
// number in what the command exports, prints, searches and writes to the web site.
const RegisterEntry Reception{NoEntry, QStringLiteral("100"), QStringLiteral("קבלה"),
                              QStringLiteral("הנהלה")};

// The write succeeds only if the file opens, every byte is written and the flush goes through.
// That lets a caller's QVERIFY stop before the command reads a half-written settings.ini.
bool put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

// Each test starts on server tables remade by init() and ends with cleanup() checking the desk's
// local data file. The command runs from a copy inside the desk folder, so it reads the
// settings.ini written beside it.
class tst_CliServer : public QObject {
    Q_OBJECT

private:
    // Made in initTestCase and deleted in cleanupTestCase.
    PostgresSandbox *m_server = nullptr;
    // The desk's program folder: the command, its settings.ini, and a local
    // data file that must stay as it was made.
    TestFolder m_desk;
    // Files that the verbs read or write: CSV, JSON, PDF and the web site folder.
    QTemporaryDir m_files;
    // Cache files for stores opened in this process, one JSON file per login name.
    QTemporaryDir m_cache;
    QString m_cli;

    // settings.ini is rewritten before every run, so calls in a row can act as different logins on
    // the same copy of the command. If the write fails, an empty TextRun comes back and the
    // command does not run with the previous login's settings.
    TextRun cli(const QString &user, const QStringList &args, const QString &password = {})
    {
        if (!put(QDir(m_desk.path()).filePath(QStringLiteral("settings.ini")),
                 m_server->settingsIni(user, password).toUtf8()))
            return {};
        return asText(runProgram(m_cli, args));
    }
    // A store opened in-process as the given login. The test uses it to set up or change the
    // server's data, which the command must then see.
    std::unique_ptr<ServerStore> desk(const QString &user)
    {
        return ServerStore::open(m_server->settings(user), m_cache.filePath(user + QStringLiteral(".json")));
    }
    QString file(const QString &name) const { return m_files.filePath(name); }

private slots:
    void initTestCase()
    {
        m_server = new PostgresSandbox;
        QVERIFY2(m_server->failure().isEmpty(), qPrintable(m_server->failure()));
        init(); // the roles come with the tables
        QVERIFY(m_server->addUser(QStringLiteral("carol"), ServerSchema::AdminRole));
        QVERIFY(m_server->addUser(QStringLiteral("alice"), ServerSchema::StaffRole));
        // The command is copied next to the settings.ini that cli() writes and given the owner's
        // execute bit so it can be started.
        m_cli = QDir(m_desk.path()).filePath(QStringLiteral("pbxguide-cli"));
        QVERIFY(QFile::copy(QStringLiteral(PBXGUIDE_CLI_PATH), m_cli));
        QVERIFY(QFile::setPermissions(m_cli, QFile::permissions(m_cli) | QFileDevice::ExeOwner));
    }
    void cleanupTestCase() { delete m_server; }
    void init()
    {
        // Dropping the schema with CASCADE removes every table and row. ServerAdmin::init then
        // makes them again as the superuser, so no test sees another's data.
        m_server->sql(QStringLiteral("DROP SCHEMA IF EXISTS pbxguide CASCADE"));
        int from = -1;
        QString error;
        QVERIFY2(ServerAdmin::init(m_server->settings(QString::fromLatin1(PostgresSandbox::Superuser)), &from,
                                   &error),
                 qPrintable(error));
    }
    // Whatever a verb did, the local data file holds what it was made with.
    void cleanup()
    {
        std::unique_ptr<DataFile> local = m_desk.openStore();
        QVERIFY(local);
        QList<RegisterEntry> entries;
        // If a verb had written to the local file instead of the server, an extension entry or a
        // changed code would show here.
        QVERIFY(local->registers().entries(RegisterKind::Extensions, &entries));
        QVERIFY(entries.isEmpty());
        QCOMPARE(local->codes().codesForEditor(), defaultFeatureCodes());
    }

    // The browser guide written from the server, and written again as soon
    // as an administrator's desk changes the codes.
    void webFollowsTheServer()
    {
        auto admin = desk(QStringLiteral("carol"));
        QCOMPARE(admin->registers().add(RegisterKind::Extensions, Reception),
                 RegisterStore::AddResult::Added);
        // From here on the command runs as a staff login. The administrator's store in this
        // process makes the changes the site must follow.
        QVERIFY(put(QDir(m_desk.path()).filePath(QStringLiteral("settings.ini")),
                    m_server->settingsIni(QStringLiteral("alice")).toUtf8()));
        const QString site = file(QStringLiteral("site"));
        // Searches every .html and .js file under the site folder, subfolders included. The search
        // runs again on each QTRY poll, because watch mode rewrites the files.
        const auto siteHolds = [&site](const QString &text) {
            QDirIterator pages(site, {QStringLiteral("*.html"), QStringLiteral("*.js")}, QDir::Files,
                               QDirIterator::Subdirectories);
            while (pages.hasNext()) {
                QFile page(pages.next());
                if (page.open(QIODevice::ReadOnly) && QString::fromUtf8(page.readAll()).contains(text))
                    return true;
            }
            return false;
        };
        QProcess watching;
        // With --watch the command keeps running. The test polls the site folder meanwhile and
        // ends the process itself.
        watching.start(m_cli, {"web", "--out", site, "--with-register", "--watch"});
        QVERIFY(watching.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(siteHolds(Reception.name), 20000);
        QVERIFY(siteHolds(QStringLiteral("*52")));

        FeatureCodeList codes = admin->codes().codesForEditor();
        const auto park = std::find(codes.begin(), codes.end(), QStringLiteral("*52"));
        QVERIFY(park != codes.end());
        const FeatureCodeList seen = codes;
        *park = QStringLiteral("*5299");
        // saveCodes is given the list as it was read and the new list. Done means the server took
        // the changed code.
        QCOMPARE(admin->codes().saveCodes(seen, codes), ChangeResult::Done);
        QTRY_VERIFY_WITH_TIMEOUT(siteHolds(QStringLiteral("*5299")), 20000);
        // The watcher must still be running after it rewrote the site, not have exited after one
        // rewrite.
        QVERIFY(watching.state() == QProcess::Running);
        watching.terminate();
        QVERIFY(watching.waitForFinished(10000));
    }

    void exportAndPrintTheServersRegister()
    {
        auto admin = desk(QStringLiteral("carol"));
        QCOMPARE(admin->registers().add(RegisterKind::Extensions, Reception),
                 RegisterStore::AddResult::Added);

        // The staff login only reads here; the CSV on stdout must carry the entry that the
        // administrator's store added on the server.
        const TextRun exported = cli(QStringLiteral("alice"), {"export", "register", "--format", "csv"});
        QCOMPARE(exported.exitCode, 0);
        QVERIFY2(exported.out.contains(Reception.name) && exported.out.contains(Reception.number),
                 qPrintable(exported.out + exported.err));

        const QString pdf = file(QStringLiteral("register.pdf"));
        // Printing goes through the same server read, and the PDF's text is searched for the
        // entry's name.
        const TextRun printed = cli(QStringLiteral("alice"), {"print", "register", "--pdf", pdf});
        QVERIFY2(printed.exitCode == 0, qPrintable(printed.err));
        QVERIFY(pdfPages(pdf).join(u'\n').contains(Reception.name));
        // The entries are read on a thread of their own: one that the store's
        // notifier and timers can live in, without Qt's complaints.
        QVERIFY2(!printed.err.contains(QStringLiteral("QThread")), qPrintable(printed.err));

        // A search by name must print the entry's number, again read from the server.
        const TextRun found = cli(QStringLiteral("alice"), {"search", Reception.name});
        QVERIFY2(found.exitCode == 0 && found.out.contains(Reception.number),
                 qPrintable(found.out + found.err));
    }

    // The server decides who may change the register: a staff desk is told.
    void importRegister_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("allowed");
        // Rows give a login and whether the server lets it import into the register.
        QTest::newRow("administrator") << "carol" << true;
        QTest::newRow("staff") << "alice" << false;
    }
    void importRegister()
    {
        QFETCH(QString, user);
        QFETCH(bool, allowed);
        const QString csv = file(QStringLiteral("register.csv"));
        // One header row and one entry numbered 200. Rows with that number are counted on the
        // server after the run.
        QVERIFY(put(csv, QStringLiteral("מספר,שם,מחלקה\n200,Desk,Office\n").toUtf8()));
        const TextRun run = cli(user, {"import", "register", csv});
        QCOMPARE(run.exitCode == 0, allowed);
        // Both logins get text on stderr: the administrator a report of the import, the staff
        // login its refusal.
        QCOMPARE(run.err.isEmpty(), false);
        QCOMPARE(m_server->sql(QStringLiteral("SELECT count(*) FROM pbxguide.register WHERE number = '200'")),
                 allowed ? QStringLiteral("1") : QStringLiteral("0"));
    }

    void codesMoveThroughTheServer()
    {
        auto admin = desk(QStringLiteral("carol"));
        FeatureCodeList codes = admin->codes().codesForEditor();
        const FeatureCodeList seen = codes;
        // Slot 0 is changed on the server only. Seeing 77 in the staff export shows the export
        // read the server, because the local file keeps the default codes.
        codes[0] = QStringLiteral("77");
        QCOMPARE(admin->codes().saveCodes(seen, codes), ChangeResult::Done);

        const QString exported = file(QStringLiteral("server-codes.json"));
        QFile::remove(exported);
        QCOMPARE(cli(QStringLiteral("alice"), {"codes", "export", exported}).exitCode, 0);
        QFile read(exported);
        QVERIFY(read.open(QIODevice::ReadOnly));
        FeatureCodeList fromFile;
        QString reason;
        QVERIFY2(CodeFile::read(read.readAll(), &fromFile, &reason), qPrintable(reason));
        QCOMPARE(fromFile[0], QStringLiteral("77"));

        codes[1] = QStringLiteral("55");
        const QString changed = file(QStringLiteral("changed-codes.json"));
        QVERIFY(put(changed, CodeFile::write(codes)));
        const TextRun staff = cli(QStringLiteral("alice"), {"codes", "import", changed});
        // A staff import of codes ends with exit code 2, and slot 1 on the server keeps the value
        // read before.
        QCOMPARE(staff.exitCode, 2);
        QVERIFY(!staff.err.isEmpty());
        QCOMPARE(m_server->sql(QStringLiteral("SELECT code FROM pbxguide.codes WHERE slot = 1")), seen[1]);
        // The same file imported by the administrator does reach the server.
        const TextRun administrator = cli(QStringLiteral("carol"), {"codes", "import", changed});
        QVERIFY2(administrator.exitCode == 0, qPrintable(administrator.err));
        QCOMPARE(m_server->sql(QStringLiteral("SELECT code FROM pbxguide.codes WHERE slot = 1")),
                 QStringLiteral("55"));
    }

    // A server that refuses the desk: said, and nothing read from the local file instead.
    void unreachableServerIsSaid()
    {
        // A password the server rejects.
        const TextRun run =
            cli(QStringLiteral("alice"), {"export", "register", "--format", "csv"}, QStringLiteral("wrong"));
        // Exit code 2 and an empty stdout show that no local data was exported in the server's
        // place. The error text must not echo the password that was given.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
        QVERIFY(!run.err.contains(QStringLiteral("wrong")));
    }
};

// A GUI-less main: the command runs in its own process and no widgets are made here.
QTEST_GUILESS_MAIN(tst_CliServer)
#include "tst_cli_server.moc"
