// The data file on a disk that fills up, on a read-only disk, and in a
// read-only folder: every write that cannot be made is reported, the file stays
// sound, and nothing already stored is lost. The test mounts small tmpfs disks
// itself, so it must run as root.

#include "storage/FeatureCodeTable.h"
#include "storage/Settings.h"
#include "support/TestFolder.h"
#include "support/gui/Dialogs.h"
#include "widgets/Grid.h"
#include "widgets/MessageDialog.h"
#include "widgets/PictureButton.h"
#include "windows/Messages.h"
#include "windows/Session.h"
#include "windows/codes/CodeEditor.h"
#include "windows/main/MainWindow.h"
#include "windows/phonebook/PhoneBookEntryDialog.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/AddRegisterEntryDialog.h"
#include "windows/registers/RegisterWindow.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Defined before including sqlite3.h so that the header declares sqlite3_key, which integrity()
// uses to open the encrypted data file.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace {

// Runs a command and waits up to 20 seconds for it. It returns an empty string on success.
// Otherwise it returns the command line, its standard error and the QProcess error text. A
// timeout, a crash and a nonzero exit code all count as failure, and callers treat only an empty
// result as success.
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

// A tmpfs of the given size, mounted on a temporary folder for the life of the object.
class TinyDisk {
public:
    // Mounts a tmpfs of the given size on the temporary folder. A failure is stored in m_error
    // rather than thrown, so each test checks error() first and stops with that message.
    explicit TinyDisk(int kilobytes)
    {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        m_error =
            run({QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), m_dir.path()});
        // The prefix names the usual cause of a failed mount: the test is not running as root.
        if (!m_error.isEmpty())
            m_error =
                QStringLiteral("this test mounts a tmpfs and must run as root with the right to mount: ")
                + m_error;
        // Mount points are prepended so that the destructor unmounts the newest first.
        m_mounted.prepend(m_dir.path());
    }
    // A bind mount lies over a file on the tmpfs, so it is unmounted before the tmpfs beneath it.
    // The lazy unmount (-l) detaches even while a file is still open. The QTemporaryDir member is
    // destroyed after this body, once the folder is no longer a mount point.
    ~TinyDisk()
    {
        for (const QString &point : m_mounted)
            run({QStringLiteral("umount"), QStringLiteral("-l"), point});
    }

    QString error() const { return m_error; }
    QString path() const { return m_dir.path(); }
    // Remounts the whole tmpfs read-only. Files on it stay readable, but nothing can be written,
    // created or removed. Returns run's message, which is empty on success.
    QString remountReadOnly() const
    {
        return run(
            {QStringLiteral("mount"), QStringLiteral("-o"), QStringLiteral("remount,ro"), m_dir.path()});
    }
    // Mounts source over target, a file or folder on this disk.
    QString bind(const QString &source, const QString &target)
    {
        const QString error = run({QStringLiteral("mount"), QStringLiteral("--bind"), source, target});
        // Only a successful bind is recorded, so the destructor undoes it before the tmpfs.
        if (error.isEmpty())
            m_mounted.prepend(target);
        return error;
    }

    // Fills the disk up to `free` bytes.
    void fill(qint64 free) const
    {
        // Writes 4 KiB blocks into one filler file until a write or flush falls short, that is
        // until the disk is full. It then shrinks the file by `free` bytes to give exactly that
        // much room back. Example: fill(8192) truncates the filler by 8192 bytes, which frees two
        // blocks' worth; fill(0) frees nothing. qMax keeps the new size from going below zero when
        // `free` is larger than the filler.
        QFile filler(QDir(path()).filePath(QStringLiteral("filler")));
        filler.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'x');
        // flush pushes Qt's buffer to the disk, so a write that does not fit shows up here and not
        // only at close.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        filler.resize(qMax<qint64>(0, filler.size() - free));
    }
    // Removing the filler returns all its space, which the second half of diskFills relies on.
    void empty() const { QFile::remove(QDir(path()).filePath(QStringLiteral("filler"))); }

private:
    // Declared first, so it exists before the constructor body mounts on its path.
    QTemporaryDir m_dir;
    QString m_error;
    // Mount points still to undo, newest first.
    QStringList m_mounted;
};

QString integrity(const QString &file)
{
    sqlite3 *db = nullptr;
    // The file is opened read-only, so the check works on the read-only disk and never changes the
    // file it examines.
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray key(Settings::DefaultDatabasePassword);
    // The key is set before the first statement, because the codec cannot read any page without
    // it.
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_stmt *stmt = nullptr;
    QString result;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            result += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    } else {
        result = QString::fromUtf8(sqlite3_errmsg(db));
    }
    // Reached on both paths; sqlite3_finalize accepts the null statement left when prepare fails.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

} // namespace

// Sends each window's write through a data file on a tmpfs that is full, nearly full or read-only.
// It then compares what the windows reported with the file's integrity and content.
class tst_FaultDisk : public QObject {
    Q_OBJECT

    Session session;

private:
    // Holds the prepared data file. init rebuilds it for each data row, and placeOn copies it onto
    // the tiny disk.
    std::unique_ptr<TestFolder> source;

    // The content every write is checked against.
    struct Content {
        // Feature code 0, or empty if the codes could not be read.
        QString code0;
        // The data_number of every station, in rowid order.
        QStringList stations;
        // The name of every phone book entry, in rowid order.
        QStringList book;
        bool operator==(const Content &) const = default;
    };

    // Reads the file through a new connection of its own, separate from the session's store. If
    // the file cannot be opened, the Content stays empty.
    static Content read(const QString &file)
    {
        Content content;
        auto db = Database::open(file, QString::fromLatin1(Settings::DefaultDatabasePassword));
        if (!db)
            return content;
        FeatureCodeList codes;
        if (readFeatureCodes(*db, &codes))
            content.code0 = codes[0];
        // Each pair names a table and the one column kept from it. Ordering by rowid keeps the
        // before and after lists in the order the rows were inserted.
        for (const auto &[table, column] :
             {std::pair{"stations", "data_number"}, std::pair{"my_phone", "name"}}) {
            Database::Rows rows;
            db->query(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                          .arg(QLatin1String(column), QLatin1String(table)),
                      {}, &rows);
            QStringList &into =
                QLatin1String(table) == QLatin1String("stations") ? content.stations : content.book;
            for (const QStringList &row : rows.rows)
                into << row.value(0);
        }
        return content;
    }

    // Each write the windows make, once, on the windows' session; the message each showed.
    struct Said {
        // The message each write showed: empty when none appeared, Messages::SaveFailed when the
        // save was reported as failed.
        QString codes, registerAdd, registerDelete, bookAdd;
    };

    // newCode is a code without marks, so that the editor asks nothing before it saves.
    static Said writeEverything(Session &windows, const QString &newCode)
    {
        // Makes four writes in this order: feature code 0, register entry 77, deleting register
        // entry 10, and a phone book entry. Each window lives in its own block, so it is destroyed
        // before the next one opens.
        Said said;
        {
            CodeEditor editor(windows);
            editor.Text1[0]->setText(newCode);
            // Created before the click and read after it, so the message that the save shows is
            // recorded.
            MessageAnswer message;
            editor.CmdUpdate->click();
            said.codes = message.message();
        }
        {
            RegisterWindow list(windows);
            // Runs the lambda on the dialog named frm10AddData once the add button opens it.
            DialogAnswer fill(
                [&](QWidget *widget) {
                    auto *dialog = static_cast<AddRegisterEntryDialog *>(widget);
                    dialog->txtInput->setText(QStringLiteral("77"));
                    dialog->txtName->setText(QStringLiteral("added"));
                    MessageAnswer message;
                    dialog->cmdOK->click();
                    said.registerAdd = message.message();
                    // A failed save leaves the dialog open. Quit closes it, so the click on the
                    // add button can return.
                    if (dialog->isVisible())
                        dialog->cmdQuit->click();
                },
                QStringLiteral("frm10AddData"));
            list.cmdAddData->click();

            // The entry that was there first.
            for (int row = 1; row < list.GridData->rows(); ++row) {
                if (list.GridData->textMatrix(row, RegisterWindow::NumberColumn) == QLatin1String("10"))
                    list.GridData->setCurrentCell(row, 1);
            }
            // OK to the confirmation; what follows it is the outcome.
            MessageAnswers answers({MessageButton::OK, MessageButton::OK});
            list.cmdDelData->click();
            const QStringList messages = answers.messages();
            // The first message is the confirmation and the second the outcome. value(1) is empty
            // when only the confirmation appeared, which means no failure was shown.
            said.registerDelete =
                messages.isEmpty() ? QStringLiteral("(no confirmation)") : messages.value(1);
        }
        {
            PhoneBookWindow book(windows);
            DialogAnswer fill(
                [&](QWidget *widget) {
                    auto *dialog = static_cast<PhoneBookEntryDialog *>(widget);
                    dialog->Text1[0]->setText(QStringLiteral("added"));
                    dialog->remark->setPlainText(QString(140, u'r'));
                    MessageAnswer message;
                    dialog->cmdOK->click();
                    said.bookAdd = message.message();
                    if (dialog->isVisible())
                        dialog->cmdQuit->click();
                },
                QStringLiteral("frm14AddP"));
            book.cmdAddData->click();
        }
        return said;
    }

    // Each write either went through or said it failed, and the file shows which.
    static void checkOutcome(const Said &said, const Content &before, const Content &after,
                             const QString &newCode, bool mustFail)
    {
        // Each message must be either absent or SaveFailed, and a write must be reported exactly
        // when the file did not change. Example: if the codes save showed SaveFailed but code0
        // reads *9001, reported and changed are both true, and the check fails. With mustFail,
        // every write must also have been reported.
        const auto check = [&](const char *what, const QString &message, bool changed) {
            QVERIFY2(message.isEmpty() || message == Messages::SaveFailed,
                     qPrintable(QStringLiteral("%1 said %2").arg(what, message)));
            const bool reported = message == Messages::SaveFailed;
            QVERIFY2(reported != changed, qPrintable(QStringLiteral("%1: reported %2, changed %3")
                                                         .arg(QLatin1String(what))
                                                         .arg(reported)
                                                         .arg(changed)));
            if (mustFail)
                QVERIFY2(reported, what);
        };
        check("codes", said.codes, after.code0 == newCode);
        // The feature code is either the new value or the old one, never anything else.
        QCOMPARE(after.code0 == newCode || after.code0 == before.code0, true);
        check("register add", said.registerAdd, after.stations.contains(QStringLiteral("77")));
        // The delete counts as changed once 10 is missing from the stations.
        check("register delete", said.registerDelete, !after.stations.contains(QStringLiteral("10")));
        check("phone book add", said.bookAdd, after.book.contains(QStringLiteral("added")));
        // What was stored before is still there, unless its own delete went through.
        for (const QString &number : before.stations) {
            if (number != QLatin1String("10"))
                QVERIFY(after.stations.contains(number));
        }
        for (const QString &name : before.book)
            QVERIFY(after.book.contains(name));
    }

    // Copies the prepared data file onto the disk and opens it as the program does.
    static QString placeOn(const TinyDisk &disk, const TestFolder &from)
    {
        // The data file is placed where the program would look for its shipped data inside this
        // folder.
        const QString file = Settings::shippedDataFilePath(disk.path());
        if (!QFile::copy(from.dataFile(), file))
            qFatal("cannot copy the data file to %s", qPrintable(file));
        // Named outright: a read-only program folder would otherwise send the
        // program to a copy of its own in the user's data folder.
        QFile settings(Settings::settingsFilePath(disk.path()));
        if (!settings.open(QIODevice::WriteOnly) || settings.write("[database]\npath=price.mdb\n") < 0)
            qFatal("cannot write the settings on %s", qPrintable(disk.path()));
        return file;
    }

private slots:
    // Each data row starts from a new session and a new folder. The folder holds thirty stations
    // numbered 10 to 39 and one phone book entry named "kept".
    void init()
    {
        session = {};
        source = std::make_unique<TestFolder>();
        QString rows;
        for (int i = 0; i < 30; ++i)
            rows += QStringLiteral("INSERT INTO stations VALUES ('%1', 'name %1', 'group');").arg(10 + i);
        source->sql(rows + QStringLiteral("INSERT INTO my_phone VALUES ('kept', '1', '', '', '', '');"));
    }
    void cleanup()
    {
        // The session's store is released before its folder is removed.
        session = {};
        source.reset();
    }

    void diskFills_data()
    {
        // Ranges from no free room to four 4 KiB blocks, so the writes can run out of space at
        // different points. Only 0 requires every write to fail.
        QTest::addColumn<int>("freeBytes");
        for (const int free : {0, 4096, 8192, 12288, 16384})
            QTest::addRow("%d bytes free", free) << free;
    }
    void diskFills()
    {
        QFETCH(int, freeBytes);
        TinyDisk disk(256);
        QVERIFY2(disk.error().isEmpty(), qPrintable(disk.error()));
        const QString file = placeOn(disk, *source);
        // The store is opened before the disk is filled. Both rounds of writes use this same
        // connection.
        session.store = DataFile::open(file, QString::fromLatin1(Settings::DefaultDatabasePassword));
        QVERIFY(session.store);
        const Content before = read(file);

        disk.fill(freeBytes);
        const Said said = writeEverything(session, QStringLiteral("*9001"));
        // Which writes fail depends on the free room, so this is only logged. checkOutcome checks
        // that each outcome matches what was reported.
        qInfo("failed: codes %d, register add %d, register delete %d, phone book add %d",
              said.codes == Messages::SaveFailed, said.registerAdd == Messages::SaveFailed,
              said.registerDelete == Messages::SaveFailed, said.bookAdd == Messages::SaveFailed);
        QCOMPARE(integrity(file), QStringLiteral("ok"));
        const Content after = read(file);
        checkOutcome(said, before, after, QStringLiteral("*9001"), freeBytes == 0);

        // With room again, the same connection writes.
        disk.empty();
        const Said again = writeEverything(session, QStringLiteral("*9002"));
        // Only the codes and the phone book are checked here. Whether 77 already exists and 10 is
        // already gone depends on the first round, so the register messages may differ.
        QCOMPARE(again.codes, QString());
        QCOMPARE(again.bookAdd, QString());
        QCOMPARE(integrity(file), QStringLiteral("ok"));
        QCOMPARE(read(file).code0, QStringLiteral("*9002"));
        // The connection is released before the disk is unmounted at the end of this scope.
        session.store.reset();
    }

    void readOnly_data()
    {
        QTest::addColumn<bool>("fileWritable"); // only the folder is read-only
        QTest::newRow("read-only disk") << false;
        QTest::newRow("read-only folder, writable file") << true;
    }
    void readOnly()
    {
        QFETCH(bool, fileWritable);
        TinyDisk disk(256);
        QVERIFY2(disk.error().isEmpty(), qPrintable(disk.error()));
        const QString file = placeOn(disk, *source);
        QTemporaryDir elsewhere;
        // The file is copied off the disk, the disk is remounted read-only, and the copy is bound
        // over the file's path. The file itself can then be written, but no new file, such as
        // SQLite's journal, can be created beside it.
        if (fileWritable) {
            const QString writable = QDir(elsewhere.path()).filePath(QStringLiteral("price.mdb"));
            QVERIFY(QFile::copy(file, writable));
            QCOMPARE(disk.remountReadOnly(), QString());
            QCOMPARE(disk.bind(writable, file), QString());
        } else {
            QCOMPARE(disk.remountReadOnly(), QString());
        }
        // The raw bytes are kept to show afterwards that not a single byte changed.
        QFile bytes(file);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        const QByteArray original = bytes.readAll();
        bytes.close();
        const Content before = read(file);

        // The program starts as usual and shows the stored codes.
        {
            // The program starts on the disk folder, reaching the file through the settings that
            // placeOn wrote. Startup must succeed even though nothing there can be written.
            MainWindow window(MainWindowOptions{disk.path(), QDate(2026, 1, 1)});
            QVERIFY(window.startupSucceeded());
            QVERIFY(window.session().store);
            const Said said = writeEverything(window.session(), QStringLiteral("*9003"));
            // true: on a read-only disk or folder, every write must be reported as failed.
            checkOutcome(said, before, read(file), QStringLiteral("*9003"), true);
        }
        session.store.reset();
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        // Byte for byte the same as before the writes.
        QVERIFY(bytes.readAll() == original);
        QCOMPARE(integrity(file), QStringLiteral("ok"));
    }
};

QTEST_MAIN(tst_FaultDisk)
#include "tst_fault_disk.moc"
