// Starts the real program as a user does, on its own X display.

#include "storage/Database.h"
#include "storage/Settings.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// Runs the built program in child processes on a private Xvfb display and checks its window count,
// exit status and error output. initTestCase starts the X server once; each test copies the
// program into its own TestFolder, launches it, waits for its main window with xdotool, then ends
// it.
class tst_Program : public QObject {
    Q_OBJECT

private:
    // Xvfb process started in initTestCase and terminated in cleanupTestCase.
    QProcess xserver;
    // Display name such as :124 picked in initTestCase; every child process and xdotool gets it as
    // DISPLAY.
    QString display;
    // Passed to the program as XDG_RUNTIME_DIR and made owner-only in initTestCase, as Qt expects
    // of that directory.
    QTemporaryDir runtimeDir;

    static QString copyProgram(const TestFolder &folder)
    {
        const QString target = QDir(folder.path()).filePath(QStringLiteral("pbxguide"));
        // PBXGUIDE_PATH comes from the build; qFatal stops the whole run if the copy fails.
        if (!QFile::copy(QStringLiteral(PBXGUIDE_PATH), target))
            qFatal("cannot copy the program to %s", qPrintable(target));
        return target;
    }

    std::unique_ptr<QProcess> launch(const QString &program)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
        process->setProcessEnvironment(env);
        process->start(program, {});
        // A failed start only warns; waitForMainWindow then reports the process as ended.
        if (!process->waitForStarted(5000))
            qWarning("cannot start %s", qPrintable(program));
        return process;
    }

    // Visible top-level windows whose title is the main window's.
    int mainWindows()
    {
        QProcess search;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        search.setProcessEnvironment(env);
        // Prints one window id per line for each visible window whose name matches the pattern;
        // the lines are counted, so a failed search counts 0.
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^Vantiro TDA")});
        search.waitForFinished(5000);
        return int(
            QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size());
    }

    // Waits until process shows its main window; the reason when it does not.
    QString waitForMainWindow(QProcess &process)
    {
        // Waits up to 30 seconds for exactly one main window or for the process to end; it
        // succeeds only if the process is still running when the wait ends.
        if (QTest::qWaitFor([&] { return mainWindows() == 1 || process.state() == QProcess::NotRunning; },
                            30000)
            && process.state() == QProcess::Running)
            return {};
        // The text carries state, exit code and standard error, so a crash at start-up shows its
        // message in the test log.
        return QStringLiteral("no main window; program %1, exit code %2, said: %3")
            .arg(process.state() == QProcess::Running ? QStringLiteral("running") : QStringLiteral("ended"))
            .arg(process.exitCode())
            .arg(QString::fromLocal8Bit(process.readAllStandardError()));
    }

private slots:
    void initTestCase()
    {
        // Both tools are needed: Xvfb for the display and xdotool to find windows.
        for (const char *tool : {"Xvfb", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 is not installed; scripts/setup installs it").arg(tool)));
        }
        QVERIFY(runtimeDir.isValid());
        QFile::setPermissions(runtimeDir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Display numbers start at 90 plus the pid modulo 400 and step by 7 below 1000, so
        // parallel runs seldom try the same one; pid 1234 tries 124, 131, 138 and so on. A number
        // whose socket or lock file exists is in use and is skipped.
        for (int number = 90 + QCoreApplication::applicationPid() % 400; number < 1000; number += 7) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
                || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            display = QStringLiteral(":%1").arg(number);
            // -nolisten tcp keeps the server local, and -noreset keeps it from resetting when its
            // last client leaves.
            xserver.start(QStringLiteral("Xvfb"),
                          {display, QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1280x800x24")});
            // The server is ready once its socket file appears; if Xvfb exits, the wait ends early
            // instead of running the full 10 seconds.
            if (QTest::qWaitFor(
                    [&] {
                        return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
                               || xserver.state() == QProcess::NotRunning;
                    },
                    10000)
                && xserver.state() == QProcess::Running)
                return;
            // A failed server is stopped before the next number is tried.
            xserver.kill();
            xserver.waitForFinished();
        }
        QFAIL("no X display could be started for the program");
    }

    void cleanupTestCase()
    {
        xserver.terminate();
        xserver.waitForFinished(5000);
    }

    void startsWithItsMainWindowAndEndsCleanly()
    {
        TestFolder folder;
        auto program = launch(copyProgram(folder));
        const QString failure = waitForMainWindow(*program);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Half a second more, so a crash right after the window shows is caught.
        QTest::qWait(500);
        QCOMPARE(program->state(), QProcess::Running);

        // terminate sends SIGTERM; the program must exit normally with code 0 and leave a data
        // file that still opens.
        program->terminate();
        QVERIFY(program->waitForFinished(10000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
        auto db = folder.open();
        QVERIFY2(db, "the data file must still open after the program ended");
    }

    // A signal while the search reads a long register on its thread: the
    // program still ends at once, with exit code 0 and nothing said.
    void endsCleanlyWhileTheSearchReads()
    {
        TestFolder folder;
        // 200000 rows give the search a long read, so the signal arrives while it is still
        // running.
        folder.sql(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                           "INSERT INTO my_phone (name, phone1, phone2, address, email, remark) "
                           "SELECT 'אדם ' || i, '03-' || i, '', '', '', '' FROM n;"));
        auto program = launch(copyProgram(folder));
        const QString failure = waitForMainWindow(*program);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        program->terminate();
        QVERIFY(program->waitForFinished(10000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
        const QString said = QString::fromLocal8Bit(program->readAllStandardError());
        // Qt warns with a QThread message when a thread is destroyed while running; no such
        // message may appear.
        QVERIFY2(!said.contains(QLatin1String("QThread")), qPrintable(said));
    }

    void secondCopyEndsSilently()
    {
        TestFolder folder;
        const QString path = copyProgram(folder);
        auto first = launch(path);
        const QString failure = waitForMainWindow(*first);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // A second copy from the same path must quit by itself with code 0 and show no second
        // window.
        auto second = launch(path);
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(mainWindows(), 1);
        QCOMPARE(first->state(), QProcess::Running);

        first->terminate();
        QVERIFY(first->waitForFinished(10000));
    }

    void lockOfAKilledCopyDoesNotBlock()
    {
        TestFolder folder;
        const QString path = copyProgram(folder);
        auto first = launch(path);
        const QString failure = waitForMainWindow(*first);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // kill sends SIGKILL, so the program gets no chance to clean up any lock it holds.
        first->kill();
        QVERIFY(first->waitForFinished(10000));
        // The next copy starts only after the killed one's window is gone.
        QTRY_COMPARE_WITH_TIMEOUT(mainWindows(), 0, 5000);

        auto next = launch(path);
        const QString nextFailure = waitForMainWindow(*next);
        QVERIFY2(nextFailure.isEmpty(), qPrintable(nextFailure));
        next->terminate();
        QVERIFY(next->waitForFinished(10000));
    }
};

// The test process needs no GUI of its own; only the child processes draw on the X display.
QTEST_GUILESS_MAIN(tst_Program)
#include "tst_program.moc"
