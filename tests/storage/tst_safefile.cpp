// Writing a file whole or not at all: a write that fails midway, a disk that
// fills, and a signal while the temporary file exists leave the old file as
// it was and no temporary file behind; pbxguide-cli says so and exits non-zero.

#include "domain/CodeFile.h"
#include "domain/SafeFile.h"
#include "support/ProgramRun.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString run(const QStringList &command)
{
    QProcess process;
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2%3")
            .arg(command.join(u' '), QString::fromLocal8Bit(process.readAllStandardError()),
                 process.errorString());
    return {};
}

// A 64 KB tmpfs on a temporary folder for the life of the object.
class TinyDisk {
public:
    TinyDisk()
    {
        m_error =
            run({QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=64k"), QStringLiteral("tmpfs"), m_dir.path()});
        m_mounted = m_error.isEmpty();
    }
    ~TinyDisk()
    {
        if (m_mounted)
            run({QStringLiteral("umount"), QStringLiteral("-l"), m_dir.path()});
    }
    QString error() const { return m_error; }
    QString path() const { return m_dir.path(); }
    // Takes every free byte.
    void fill() const
    {
        QFile filler(QDir(path()).filePath(QStringLiteral("filler")));
        filler.open(QIODevice::WriteOnly);
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_error;
    bool m_mounted = false;
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

bool put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The files of a folder, hidden ones too.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class tst_SafeFile : public QObject {
    Q_OBJECT

private slots:
    void writesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        QString reason;
        QVERIFY2(SafeFile::write(path, "first", SafeFile::Existing::Keep, &reason), qPrintable(reason));
        bool exists = false;
        QVERIFY(!SafeFile::write(path, "second", SafeFile::Existing::Keep, &reason, &exists));
        QVERIFY(exists);
        QCOMPARE(contents(path), QByteArray("first"));
        QVERIFY2(SafeFile::write(path, "third", SafeFile::Existing::Replace, &reason), qPrintable(reason));
        QCOMPARE(contents(path), QByteArray("third"));
        QVERIFY(!SafeFile::write(dir.path(), "x", SafeFile::Existing::Replace, &reason));
        QCOMPARE(filesIn(dir.path()), QStringList{"out.txt"});
        // A new file gets the usual permissions, not the temporary file's.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (!(mask & 004))
            QVERIFY(QFile::permissions(path) & QFileDevice::ReadOther);
    }

    // A folder under the name is refused before anything is written: it is
    // not a file the user could be asked to replace, and it keeps what it holds.
    void folderIsNoTarget_data()
    {
        QTest::addColumn<SafeFile::Existing>("existing");
        QTest::newRow("keep") << SafeFile::Existing::Keep;
        QTest::newRow("replace") << SafeFile::Existing::Replace;
    }
    void folderIsNoTarget()
    {
        QFETCH(SafeFile::Existing, existing);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out.txt"));
        QVERIFY(QDir().mkpath(folder));
        QString reason;
        QVERIFY2(SafeFile::write(QDir(folder).filePath(QStringLiteral("inside")), "kept",
                                 SafeFile::Existing::Keep, &reason),
                 qPrintable(reason));
        bool exists = true;
        QVERIFY(!SafeFile::write(folder, "x", existing, &reason, &exists));
        QVERIFY(!exists);
        QVERIFY2(reason.contains(QStringLiteral("folder")), qPrintable(reason));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(filesIn(folder), QStringList{"inside"});
        QCOMPARE(filesIn(dir.path()), QStringList());
    }

    // Replacing a file keeps what its owner set: its permissions, and a link
    // stays a link, the file it names taking the new contents.
    void replacingKeepsModeAndLinks_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("the file itself") << false;
        QTest::newRow("through a link") << true;
    }
    void replacingKeepsModeAndLinks()
    {
        QFETCH(bool, throughLink);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("codes.json"));
        const QString link = dir.filePath(QStringLiteral("link.json"));
        QVERIFY(put(path, "old"));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        QVERIFY(QFile::link(path, link));
        QString reason;
        QVERIFY2(SafeFile::write(throughLink ? link : path, "new", SafeFile::Existing::Replace, &reason),
                 qPrintable(reason));
        QCOMPARE(contents(path), QByteArray("new"));
        QVERIFY(QFileInfo(link).isSymLink());
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), 0640);
        QCOMPARE(filesIn(dir.path()), (QStringList{"codes.json", "link.json"}));
    }

    // The temporary file is made beside the target, whatever the temporary
    // folder is: a rename is whole only within one disk.
    void temporaryBesideTheTarget()
    {
        QTemporaryDir dir;
        const QByteArray temporaryFolder = qgetenv("TMPDIR");
        // A temporary folder that cannot hold files: a file stands in its place.
        const QString notAFolder = dir.filePath(QStringLiteral("not-a-folder"));
        QVERIFY(put(notAFolder, "x"));
        qputenv("TMPDIR", QFile::encodeName(notAFolder));
        QString reason;
        const bool written = SafeFile::write(dir.filePath(QStringLiteral("out.txt")), "x",
                                             SafeFile::Existing::Replace, &reason);
        if (temporaryFolder.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", temporaryFolder);
        QVERIFY2(written, qPrintable(reason));
        QCOMPARE(filesIn(dir.path()), (QStringList{"not-a-folder", "out.txt"}));
    }

    void failureKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<int>("size");
        QTest::newRow("a write fails midway") << false << 200 * 1024;
        QTest::newRow("a small file on a full disk") << true << 3000;
        QTest::newRow("a large file on a full disk") << true << 200 * 1024;
    }
    void failureKeepsTheOldFile()
    {
        QFETCH(bool, fullDisk);
        QFETCH(int, size);
        QTemporaryDir dir;
        std::unique_ptr<TinyDisk> disk;
        QString folder = dir.path();
        if (fullDisk) {
            if (::geteuid() != 0)
                QSKIP("a full disk is a tmpfs this test mounts, which needs root");
            disk = std::make_unique<TinyDisk>();
            QVERIFY2(disk->error().isEmpty(), qPrintable(disk->error()));
            folder = disk->path();
        }
        const QString path = QDir(folder).filePath(QStringLiteral("codes.json"));
        QVERIFY(put(path, "the old file"));
        if (fullDisk)
            disk->fill();
        else
            SafeFile::failWritesAfter(100 * 1024);
        QString reason;
        const bool written =
            SafeFile::write(path, QByteArray(size, 'n'), SafeFile::Existing::Replace, &reason);
        SafeFile::failWritesAfter(-1);
        QVERIFY(!written);
        QVERIFY(!reason.isEmpty());
        QCOMPARE(contents(path), QByteArray("the old file"));
        QCOMPARE(filesIn(folder).filter(u"codes"), QStringList{"codes.json"});
    }

    // The command line on a full disk: the code file it replaces stays whole.
    // Every kind of file the command line writes, onto a full disk: the old
    // file stays as it was, nothing is left beside it, and the status says so.
    void commandLineOnAFullDisk_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("args"); // FILE stands for the target
        QTest::newRow("code file") << "codes.json" << QStringList{"codes", "export", "FILE", "--replace"};
        QTest::newRow("register export")
            << "register.csv"
            << QStringList{"export", "register", "--format", "csv", "--out", "FILE", "--replace"};
        QTest::newRow("card") << "card.pdf"
                              << QStringList{"print", "--family", "NT", "--card", "--pdf", "FILE"};
        QTest::newRow("register print")
            << "register.pdf" << QStringList{"print", "register", "--pdf", "FILE"};
    }
    void commandLineOnAFullDisk()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, args);
        if (::geteuid() != 0)
            QSKIP("a full disk is a tmpfs this test mounts, which needs root");
        TinyDisk disk;
        QVERIFY2(disk.error().isEmpty(), qPrintable(disk.error()));
        const QString path = QDir(disk.path()).filePath(name);
        const QByteArray old = CodeFile::write(defaultFeatureCodes());
        QVERIFY(put(path, old));
        disk.fill();
        TestFolder folder;
        {
            std::unique_ptr<DataFile> store = folder.openStore();
            QVERIFY(store);
            for (int i = 0; i < 200; ++i) {
                QCOMPARE(store->registers().add(
                             RegisterKind::Extensions,
                             {NoEntry, QString::number(100 + i), QStringLiteral("שלוחה %1").arg(i), {}}),
                         RegisterStore::AddResult::Added);
            }
        }
        args.replace(args.indexOf(QStringLiteral("FILE")), path);
        args << QStringLiteral("--db") << folder.dataFile();
        const TextRun cli = asText(runProgram(QStringLiteral(PBXGUIDE_CLI_PATH), args));
        QVERIFY2(cli.exitCode != 0, qPrintable(cli.err));
        QVERIFY2(cli.err.contains(path), qPrintable(cli.err));
        QCOMPARE(contents(path), old);
        QStringList expected{name, "filler"};
        expected.sort();
        QCOMPARE(filesIn(disk.path()), expected);
    }

    // A signal while a temporary file exists: it is removed, and the process
    // ends with 128 + the signal.
    void signalRemovesTemporaryFiles_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalRemovesTemporaryFiles()
    {
        QFETCH(int, number);
        QTemporaryDir dir;
        const QString kept = dir.filePath(QStringLiteral(".kept-XXXXXX"));
        const QString removed = dir.filePath(QStringLiteral(".draft-XXXXXX"));
        const QString forgotten = dir.filePath(QStringLiteral(".done-XXXXXX"));
        for (const QString &path : {kept, removed, forgotten})
            QVERIFY(put(path, "x"));
        const pid_t child = ::fork();
        if (child == 0) {
            SafeFile::removeOnSignal(removed);
            SafeFile::removeOnSignal(forgotten);
            SafeFile::forget(forgotten);
            SafeFile::installSignalHandlers();
            ::raise(number);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 128 + number);
        QVERIFY(!QFile::exists(removed));
        QVERIFY(QFile::exists(kept));
        QVERIFY(QFile::exists(forgotten));
    }
};

QTEST_GUILESS_MAIN(tst_SafeFile)
#include "tst_safefile.moc"
