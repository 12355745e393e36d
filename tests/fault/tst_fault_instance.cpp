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

#include <csignal>

namespace {

QString copyProgram(const TestFolder &folder)
{
    const QString target = QDir(folder.path()).filePath(QStringLiteral("pbxguide"));
    if (!QFile::copy(QStringLiteral(PBXGUIDE_PATH), target))
        qFatal("cannot copy the program to %s", qPrintable(target));
    return target;
}

std::unique_ptr<QProcess> launch(const QString &program)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->start(program, {});
    return process;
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
        const QString lockPath = SingleInstance(folder.path()).lockFilePath();
        auto first = launch(program);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockPath), 20000);
        ::kill(pid_t(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(10000));
        QVERIFY(QFile::exists(lockPath));

        auto next = launch(program);
        QTest::qWait(1500);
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
        const QString lockPath = SingleInstance(folder.path()).lockFilePath();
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
            // The others end by themselves, quickly, with no error.
            QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 20000);
            QTest::qWait(1000);
            QCOMPARE(running(), 1);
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
};

QTEST_GUILESS_MAIN(tst_FaultInstance)
#include "tst_fault_instance.moc"
