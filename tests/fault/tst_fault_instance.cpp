// The single-instance lock after crashes and races: a lock left behind by a
// copy that died never blocks the next start, and copies started at the same
// instant leave exactly one running.

#include "app/SingleInstance.h"
#include "support/TestFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString copyProgram(const TestFolder &folder)
{
    const QString target = QDir(folder.path()).filePath(QStringLiteral("pbxguide"));
    if (!QFile::copy(QStringLiteral(PBXGUIDE_PATH), target))
        qFatal("cannot copy the program to %s", qPrintable(target));
    return target;
}

std::unique_ptr<QProcess> launch(const QString &program,
                                 QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                                 std::function<void()> asUser = {})
{
    auto process = std::make_unique<QProcess>();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    if (asUser)
        process->setChildProcessModifier(asUser);
    process->start(program, {});
    return process;
}

// A folder only its owner can use, as a runtime folder is.
QString privateFolder(const QTemporaryDir &dir, uid_t owner = ::geteuid(), gid_t group = ::getegid())
{
    if (!QFile::setPermissions(dir.path(),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || ::chown(QFile::encodeName(dir.path()).constData(), owner, group) != 0)
        qFatal("cannot make %s private", qPrintable(dir.path()));
    return dir.path();
}

// Still running after a while: it did not take itself for a second copy.
bool keepsRunning(QProcess &process)
{
    QTest::qWait(2000);
    return process.state() == QProcess::Running;
}

// The copy holds the lock and has passed the point where a second copy
// ends: the lock file names it and it answers on its socket.
bool holdsLock(const QProcess &copy, const SingleInstance &instance)
{
    if (copy.state() != QProcess::Running)
        return false;
    QFile lock(instance.lockFilePath());
    if (!lock.open(QIODevice::ReadOnly) || lock.readLine().trimmed().toLongLong() != copy.processId())
        return false;
    QLocalSocket probe;
    probe.connectToServer(instance.socketPath());
    return probe.waitForConnected(1000);
}

void stop(QProcess &process)
{
    process.terminate();
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
}

// The lock as a copy that died at different moments leaves it.
void leaveLock(const QString &path, const QString &how)
{
    QFile lock(path);
    QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (how.startsWith(QLatin1String("empty"))) { // died between creating and writing it
        if (how == QLatin1String("empty"))
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                     QFileDevice::FileModificationTime));
        return;
    }
    if (how == QLatin1String("garbage")) {
        lock.write("\x01\x02 not a lock\n");
        lock.flush();
        QVERIFY(
            lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    } else if (how == QLatin1String("dead process"))
        lock.write("999999\npbxguide\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    else if (how == QLatin1String("process id reused"))
        // A running process, but not the program.
        lock.write("1\npbxguide\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

} // namespace

class tst_FaultInstance : public QObject {
    Q_OBJECT

private slots:
    void staleLockDoesNotBlock_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("owner died") << "dead process";
        QTest::newRow("owner's id now another program's") << "process id reused";
        QTest::newRow("empty lock file") << "empty";
        QTest::newRow("garbage lock file") << "garbage";
    }
    void staleLockDoesNotBlock()
    {
        QFETCH(QString, how);
        TestFolder folder(TestFolder::Empty);
        SingleInstance next(folder.path());
        leaveLock(next.lockFilePath(), how);
        QVERIFY2(next.tryAcquire(), qPrintable(how));
        QVERIFY(QFile::exists(next.lockFilePath()));
        // And it really holds it now.
        SingleInstance other(folder.path());
        QVERIFY(!other.tryAcquire());
    }

    // A lock file that names no owner yet may be one a copy is writing now.
    void lockBeingWrittenIsRespected()
    {
        TestFolder folder(TestFolder::Empty);
        SingleInstance next(folder.path());
        leaveLock(next.lockFilePath(), QStringLiteral("empty, just made"));
        QVERIFY(!next.tryAcquire());
        QVERIFY(QFile::exists(next.lockFilePath()));
        QFile::remove(next.lockFilePath());
    }

    // The real program killed while it runs leaves its lock file; the next start runs.
    void killedProgramDoesNotBlock()
    {
        TestFolder folder;
        const QString program = copyProgram(folder);
        const SingleInstance instance(folder.path());
        const QString lockPath = instance.lockFilePath();
        auto first = launch(program);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockPath), 20000);
        ::kill(pid_t(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(10000));
        QVERIFY(QFile::exists(lockPath));

        auto next = launch(program);
        QTRY_VERIFY_WITH_TIMEOUT(holdsLock(*next, instance) || next->state() == QProcess::NotRunning, 20000);
        QCOMPARE(next->state(), QProcess::Running);
        next->terminate();
        QVERIFY(next->waitForFinished(10000));
        QCOMPARE(next->exitCode(), 0);
    }

    void copiesStartedTogether_data()
    {
        QTest::addColumn<QString>("lockBefore");
        QTest::newRow("no lock") << "";
        QTest::newRow("stale lock of a dead copy") << "dead process";
        QTest::newRow("empty lock of a dead copy") << "empty";
    }
    void copiesStartedTogether()
    {
        QFETCH(QString, lockBefore);
        constexpr int Copies = 3;
        constexpr int Rounds = 4;
        TestFolder folder;
        const QString program = copyProgram(folder);
        const SingleInstance instance(folder.path());
        const QString lockPath = instance.lockFilePath();
        for (int round = 0; round < Rounds; ++round) {
            QFile::remove(lockPath);
            if (!lockBefore.isEmpty())
                leaveLock(lockPath, lockBefore);
            std::vector<std::unique_ptr<QProcess>> copies;
            for (int i = 0; i < Copies; ++i)
                copies.push_back(launch(program));
            const auto running = [&] {
                int count = 0;
                for (const auto &copy : copies)
                    count += copy->state() != QProcess::NotRunning;
                return count;
            };
            const auto oneHoldsLock = [&] {
                return std::any_of(copies.begin(), copies.end(),
                                   [&](const auto &copy) { return holdsLock(*copy, instance); });
            };
            // One holds the lock and serves; the others end by themselves,
            // quickly, with no error.
            QTRY_VERIFY_WITH_TIMEOUT(oneHoldsLock() || running() == 0, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 20000);
            QVERIFY(oneHoldsLock());
            for (const auto &copy : copies) {
                if (copy->state() == QProcess::NotRunning) {
                    QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
                    QCOMPARE(copy->exitCode(), 0);
                } else {
                    copy->terminate();
                    QVERIFY(copy->waitForFinished(10000));
                }
            }
        }
    }

    // A second start by the same user on the same data file finds the running
    // copy through its socket, asks it to come to the front and ends at once.
    void secondStartShowsTheRunningCopy()
    {
        TestFolder folder;
        const QString program = copyProgram(folder);
        QTemporaryDir runtimeDir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), privateFolder(runtimeDir));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
        const SingleInstance expected(folder.path());
        qunsetenv("XDG_RUNTIME_DIR");
        QVERIFY(expected.lockFilePath().startsWith(runtimeDir.path()));

        auto first = launch(program, env);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(expected.socketPath()), 20000);
        QLocalSocket probe;
        probe.connectToServer(expected.socketPath());
        QVERIFY(probe.waitForConnected(5000));
        probe.disconnectFromServer();

        auto second = launch(program, env);
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
        stop(*first);
    }

    // Locks another user left or planted where everyone can write (the shared
    // temporary folder, a runtime folder that is not private) never block a start.
    void plantedLocksDoNotBlock()
    {
        TestFolder folder;
        const QString program = copyProgram(folder);
        QTemporaryDir shared;
        QVERIFY(QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777)));
        ::chmod(QFile::encodeName(shared.path()).constData(), 01777);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), shared.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), shared.path());
        env.insert(QStringLiteral("HOME"), folder.path());
        // Whatever the names: a live owner's lock for every file a copy might look at.
        const QByteArray live = "1\npbxguide\n" + QSysInfo::machineHostName().toUtf8() + "\n";
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared.path()));
        qputenv("TMPDIR", QFile::encodeName(shared.path()));
        const QString lockName = QFileInfo(SingleInstance(folder.path()).lockFilePath()).fileName();
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("TMPDIR");
        QVERIFY(!lockName.isEmpty());
        const QString planted = QDir(shared.path()).filePath(QStringLiteral("pbxguide-%1").arg(::geteuid()));
        QVERIFY(QDir().mkpath(planted));
        for (const QString &dir : {shared.path(), planted}) {
            QFile lock(QDir(dir).filePath(lockName));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(live);
        }
        // The folder named after the user, made by someone else first.
        if (::geteuid() == 0)
            QCOMPARE(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
        else
            QVERIFY(QFile::setPermissions(planted, QFileDevice::Permissions(0x7777)));

        auto copy = launch(program, env);
        QVERIFY(keepsRunning(*copy));
        stop(*copy);
    }

    // The lock is per user: a second user on the same machine and the same
    // data file starts while the first user's copy runs.
    void secondUserStarts()
    {
        if (::geteuid() != 0)
            QSKIP("making a second user needs root");
        const QByteArray user = "pbxguidetest";
        const bool made = !::getpwnam(user.constData());
        // A user this test made goes with it.
        const auto removeUser = qScopeGuard([&] {
            if (made)
                QProcess::execute(QStringLiteral("userdel"), {QString::fromLatin1(user)});
        });
        if (made) {
            QProcess add;
            add.start(QStringLiteral("useradd"),
                      {QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                       QStringLiteral("/usr/sbin/nologin"), QString::fromLatin1(user)});
            QVERIFY(add.waitForFinished(30000));
            QVERIFY2(add.exitCode() == 0, add.readAllStandardError().constData());
        }
        const passwd *other = ::getpwnam(user.constData());
        QVERIFY(other);
        const uid_t uid = other->pw_uid;
        const gid_t gid = other->pw_gid;

        TestFolder folder;
        const QString program = copyProgram(folder);
        QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder.dataFile()).constData(), 0666) == 0);
        QTemporaryDir rootRuntime;
        QTemporaryDir otherRuntime;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), privateFolder(rootRuntime));
        auto first = launch(program, env);
        QVERIFY(keepsRunning(*first));

        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), privateFolder(otherRuntime, uid, gid));
        env.insert(QStringLiteral("HOME"), otherRuntime.path());
        auto second = launch(program, env, [uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(99);
        });
        QVERIFY(keepsRunning(*second));
        stop(*second);
        stop(*first);
    }

    // Without a display the program says so in one line and exits 1.
    void noDisplayIsOneLine()
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(PBXGUIDE_PATH), {});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QByteArray said = program.readAllStandardError();
        QCOMPARE(said.count('\n'), 1);
        QVERIFY(said.contains("display"));
    }
};

QTEST_GUILESS_MAIN(tst_FaultInstance)
#include "tst_fault_instance.moc"
