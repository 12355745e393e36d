/*
 * Runs pbxguide-cli and guide-export as separate processes and checks their exit codes, standard
 * output and standard error. The guide verb's JSON must match guide-export's byte for byte, both
 * with the factory codes and with a data file's own codes, and guide-export's factory-code output
 * must equal a stored snapshot. Bad arguments give exit status 2, nothing on standard output and a
 * message on standard error; search uses 0, 1 and 2; a signal during a waiting import ends it with
 * 128 plus the signal's number. Tests that need data build their own TestFolder.
 */
#include "support/ProgramRun.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>

// pbxguide-cli, started as a user starts it, against guide-export.
class tst_Cli : public QObject {
    Q_OBJECT

    using Run = ProgramRun;
    // Run holds the finished program's exitCode, out and err, which every test below compares.
    static Run run(const QString &program, const QStringList &args) { return runProgram(program, args); }

private slots:
    void guideMatchesTheExport_data()
    {
        QTest::addColumn<bool>("ownFile");
        QTest::newRow("default codes") << false;
        QTest::newRow("codes of a data file") << true;
    }
    void guideMatchesTheExport()
    {
        QFETCH(bool, ownFile);
        TestFolder folder;
        // All 36 code rows get "*9", a code the factory output lacks, so its presence in the
        // output shows which codes were used.
        folder.setCodeRows(QStringList(36, QStringLiteral("*9")));
        const QStringList source =
            ownFile ? QStringList{QStringLiteral("--db"), folder.dataFile()} : QStringList{"--default-codes"};
        // Both programs get the same source arguments; only the verb differs.
        const Run cli = run(QStringLiteral(PBXGUIDE_CLI_PATH), QStringList{"guide", "--json"} + source);
        const Run tool = run(QStringLiteral(GUIDE_EXPORT_PATH), QStringList{"--json"} + source);
        QCOMPARE(cli.exitCode, 0);
        QCOMPARE(tool.exitCode, 0);
        // The size floor keeps two equally empty or truncated outputs from passing as a match.
        QVERIFY(cli.out.size() > 100000);
        QCOMPARE(cli.out, tool.out);
        // "*9" appears only for the data file's codes, so the default row proves the file was not
        // read.
        QCOMPARE(cli.out.contains("*9"), ownFile);
    }

    // The whole guide with the factory codes, as reviewed word by word: any
    // change to a heading, a line, a colour, a tree or a table shows here as a
    // diff of the snapshot.
    void guideIsTheReviewedOne()
    {
        const QString snapshotPath = QStringLiteral(PBX_TEST_DATA "/guide-default-codes.json");
        QFile snapshot(snapshotPath);
        QVERIFY2(snapshot.open(QIODevice::ReadOnly), qPrintable(snapshotPath));
        const QByteArray reviewed = snapshot.readAll();
        const Run tool = run(QStringLiteral(GUIDE_EXPORT_PATH), {"--json", "--default-codes"});
        QCOMPARE(tool.exitCode, 0);
        // An identical output passes at once and writes nothing.
        if (tool.out == reviewed)
            return;

        // The new output is written beside the test binary so it can be reviewed and copied over
        // the snapshot; a failed write still leads to the failure message.
        const QString actualPath =
            QDir(QCoreApplication::applicationDirPath()).filePath("guide-default-codes.json");
        QFile actual(actualPath);
        if (actual.open(QIODevice::WriteOnly))
            actual.write(tool.out);
        const QList<QByteArray> want = reviewed.split('\n');
        const QList<QByteArray> got = tool.out.split('\n');
        qsizetype line = 0;
        while (line < want.size() && line < got.size() && want[line] == got[line])
            ++line;
        QFAIL(qPrintable(
            QStringLiteral("the guide differs from %1 at line %2:\n  reviewed: %3\n  now:      %4\n"
                           "The whole output is in %5; if the change is meant, review the diff and "
                           "copy it over the snapshot.")
                .arg(snapshotPath)
                .arg(line + 1)
                .arg(QString::fromUtf8(want.value(line)).trimmed(),
                     QString::fromUtf8(got.value(line)).trimmed(), actualPath)));
    }

    void badArgumentsAndUnreadableInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no verb") << QStringList{};
        QTest::newRow("unknown verb") << QStringList{"fly"};
        QTest::newRow("no --json") << QStringList{"guide", "--default-codes"};
        QTest::newRow("both sources") << QStringList{"guide", "--json", "--default-codes", "--db", "x"};
        QTest::newRow("--db without a path") << QStringList{"guide", "--json", "--db"};
        QTest::newRow("missing file") << QStringList{"guide", "--json", "--db", "/nonexistent/price.mdb"};
        // The CLI executable itself is passed as a file that exists but is not a data file.
        QTest::newRow("not a data file")
            << QStringList{"guide", "--json", "--db", QStringLiteral(PBXGUIDE_CLI_PATH)};
    }
    void badArgumentsAndUnreadableInput()
    {
        QFETCH(QStringList, args);
        const Run cli = run(QStringLiteral(PBXGUIDE_CLI_PATH), args);
        // Every bad call exits with 2, prints nothing on standard output and explains itself on
        // standard error.
        QCOMPARE(cli.exitCode, 2);
        QVERIFY(cli.out.isEmpty());
        QVERIFY(!cli.err.isEmpty());
    }

    // The search verb against a data file with entries: what it prints and its exit status.
    void search_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("printed");
        QTest::newRow("extension by name") << QStringList{"משה"} << 0 << "משה כהן | 101";
        QTest::newRow("phone book by number")
            << QStringList{"+972 3 123 4567"} << 0 << "דוד לוי | 03-1234567";
        QTest::newRow("guide topic by code") << QStringList{"*444"} << 0 << "הודעת העדרות | חייג *444";
        QTest::newRow("another family on show")
            << QStringList{"--family", "simple", "חנית"} << 0 << "טלפון פשוט (";
        QTest::newRow("json") << QStringList{"--json", "משה"} << 0 << "\"group\":\"extensions\"";
        QTest::newRow("nothing found") << QStringList{"xyzzy"} << 1 << "";
        QTest::newRow("no text") << QStringList{} << 2 << "";
        QTest::newRow("two texts") << QStringList{"a", "b"} << 2 << "";
        QTest::newRow("unknown family") << QStringList{"--family", "X", "a"} << 2 << "";
        QTest::newRow("unknown option") << QStringList{"--fast", "a"} << 2 << "";
    }
    void search()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, printed);
        TestFolder folder;
        QStringList codes;
        for (const QString &code : defaultFeatureCodes())
            codes << code;
        // Slot 3 gets "*444" so the "guide topic by code" row can find the topic by that code.
        codes[3] = QStringLiteral("*444");
        folder.setCodeRows(codes);
        {
            // The store is closed when this block ends, before the CLI opens the same file.
            const std::unique_ptr<DataFile> store = folder.openStore();
            store->registers().add(RegisterKind::Extensions, {NoEntry, "101", "משה כהן", "הנהלה"});
            PhoneBookEntry entry;
            entry.fields = {"דוד לוי", "03-1234567", "", "", "", ""};
            store->phoneBook().add(entry);
        }
        const Run cli =
            run(QStringLiteral(PBXGUIDE_CLI_PATH), QStringList{"search", "--db", folder.dataFile()} + args);
        QCOMPARE(cli.exitCode, exitCode);
        // An empty printed text is contained in any output, so those rows lean on the next check
        // instead.
        QVERIFY2(QString::fromUtf8(cli.out).contains(printed), cli.out.constData());
        // Output is empty exactly when the call was refused or nothing was expected, so "nothing
        // found" prints nothing while exiting 1.
        QCOMPARE(cli.out.isEmpty(), exitCode == 2 || printed.isEmpty());
        // Standard error is empty only on success, so exit 1 still says something there.
        QCOMPARE(cli.err.isEmpty(), exitCode == 0);
    }

    // A signal ends the command with a status that says so (and, through the
    // safe-file routine, without its temporary files), never a crash.
    void signalEndsTheCommand_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalEndsTheCommand()
    {
        QFETCH(int, number);
#ifndef __x86_64__
        // Other architectures number their system calls differently, so the read check below would
        // not hold.
        QSKIP("the test tells a waiting read by x86-64's system call number");
#endif
        TestFolder folder;
        // An import reading from a pipe that stays open waits for its input.
        QProcess cli;
        // The child's standard input is QProcess's pipe, which stays open because the write
        // channel is never closed, so the import waits.
        cli.start(QStringLiteral(PBXGUIDE_CLI_PATH),
                  {"import", "register", "/dev/stdin", "--db", folder.dataFile()});
        QVERIFY(cli.waitForStarted());
        // The first field of /proc/<pid>/syscall is the number of the system call the process is
        // blocked in.
        const QString syscall = QStringLiteral("/proc/%1/syscall").arg(cli.processId());
        // Waits until it reads (system call 0), so the signal comes after start-up.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QFile file(syscall);
                return file.open(QIODevice::ReadOnly) && file.readAll().startsWith("0 ");
            }(),
            20000);
        ::kill(pid_t(cli.processId()), number);
        // Twenty seconds are allowed for the program to stop after the signal.
        QVERIFY(cli.waitForFinished(20000));
        // A normal exit means the program ended itself after the signal rather than being killed
        // by it.
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        // e.g. SIGTERM, 15, must give exit code 143.
        QCOMPARE(cli.exitCode(), 128 + number);
    }

    // Without a source the program's own data file, beside the command, is read.
    void ownDataFileByDefault()
    {
        const Run cli = run(QStringLiteral(PBXGUIDE_CLI_PATH), {"guide", "--json"});
        // The expected status depends on whether price.mdb lies beside the built command, so the
        // test holds either way.
        const bool present =
            QFile::exists(QFileInfo(QStringLiteral(PBXGUIDE_CLI_PATH)).dir().filePath("price.mdb"));
        QCOMPARE(cli.exitCode, present ? 0 : 2);
    }
};

QTEST_GUILESS_MAIN(tst_Cli)
#include "tst_cli.moc"
