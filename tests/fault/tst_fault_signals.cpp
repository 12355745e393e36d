// SIGTERM, SIGHUP and SIGINT end the program cleanly in every state: with a
// dialog up, the code editor holding unsaved codes, a print running, and
// while it starts. The process exits 0 (under AddressSanitizer too, with no
// finding), nothing is written, and its private temporary folder is gone.

#include "storage/DataFile.h"
#include "support/Processes.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

// The child inherits the environment but runs offscreen, so no display is needed. XDG_RUNTIME_DIR
// points at the test's folder, so the child's private temporary folder is made where the test can
// find it and check that it is gone. Separate channels keep the READY and PRINTED lines on
// standard output apart from the sanitizer text on standard error.
std::unique_ptr<QProcess> start(const QString &program, const QStringList &arguments, const QString &runtime)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, arguments);
    return process;
}

} // namespace

class tst_FaultSignals : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> folder;
    // One runtime folder serves every row; each child must remove its own folder inside it.
    QTemporaryDir runtime;

    // Column 0 of stations, read before and after a child runs, shows whether the child wrote to
    // the register.
    QStringList registerNumbers() { return folder->column0(QStringLiteral("stations")); }

private slots:
    // Runs before each row. The runtime folder is set to owner-only, as the XDG runtime directory
    // rule requires, and a fresh TestFolder gets 3000 stations added in one multi-row INSERT.
    void init()
    {
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ExeOwner));
        folder = std::make_unique<TestFolder>();
        QStringList rows;
        for (int i = 1; i <= 3000; ++i)
            rows << QStringLiteral("('%1', 'שם %1', 'מחלקה')").arg(i);
        folder->sql(QStringLiteral("INSERT INTO stations (data_number, data_name, data_group) VALUES %1")
                        .arg(rows.join(u',')));
    }

    // 7 states times 3 signals gives 21 rows, named like "edit HUP".
    void signalInEveryState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("signal");
        for (const char *state : {"idle", "edit", "confirm", "message", "printer", "codes", "printing"}) {
            for (const auto &[name, signal] : {std::pair{"TERM", SIGTERM}, {"HUP", SIGHUP}, {"INT", SIGINT}})
                QTest::addRow("%s %s", state, name) << QString::fromLatin1(state) << signal;
        }
    }
    void signalInEveryState()
    {
        QFETCH(QString, state);
        QFETCH(int, signal);
        const QStringList before = registerNumbers();
        const FeatureCodeList codes = folder->openStore()->codes().codesForEditor();
        auto process = start(QStringLiteral(SIGNAL_STATES_PATH), {state, folder->path()}, runtime.path());
        QVERIFY(process->waitForStarted(10000));
        // Waiting for either a line or the child's end means a child that dies early fails at the
        // READY check instead of hanging until the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(process->canReadLine() || process->state() == QProcess::NotRunning, 60000);
        const QByteArray line = process->readLine().trimmed();
        QVERIFY2(line.startsWith("READY "), line.constData());
        // Everything after the 6 characters of "READY " is the path of the child's temporary
        // folder.
        const QString temporary = QString::fromLocal8Bit(line.mid(6));
        QVERIFY(temporary.startsWith(runtime.path()));
        QVERIFY(QFileInfo(temporary).isDir());
        // The group and other read bits must both be clear on the temporary folder.
        QCOMPARE(QFileInfo(temporary).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        ::kill(pid_t(process->processId()), signal);
        QVERIFY(process->waitForFinished(60000));
        const QByteArray errors = process->readAllStandardError();
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QVERIFY2(process->exitCode() == 0, errors.constData());
        // A sanitizer report on standard error fails the row even when the exit code is 0.
        QVERIFY2(!errors.contains("AddressSanitizer") && !errors.contains("runtime error"),
                 errors.constData());
        // A print cut short is cancelled, never handed on half.
        if (state == u"printing")
            QVERIFY(!process->readAllStandardOutput().contains("PRINTED"));
        QVERIFY(!QFileInfo::exists(temporary));
        // Both the stations and the feature codes must equal what was read before the child
        // started.
        QCOMPARE(registerNumbers(), before);
        QCOMPARE(folder->openStore()->codes().codesForEditor(), codes);
    }

    // A signal that comes while the program starts, before its window is up,
    // ends it as cleanly, once its handler is in place.
    void signalWhileStarting()
    {
        // Three waits after the handler is seen, 0, 30 and 150 ms, reach different points of
        // start-up.
        for (const int delayMs : {0, 30, 150}) {
            auto process = start(QStringLiteral(PBXGUIDE_PATH), {}, runtime.path());
            QVERIFY(process->waitForStarted(10000));
            // Sending SIGTERM only after the child catches it avoids the default action, which
            // would kill the child and fail the NormalExit check.
            QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(process->processId()), 20000);
            QTest::qWait(delayMs);
            ::kill(pid_t(process->processId()), SIGTERM);
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
        }
    }
};

// No GUI is needed here; the programs under test run as child processes.
QTEST_GUILESS_MAIN(tst_FaultSignals)
#include "tst_fault_signals.moc"
