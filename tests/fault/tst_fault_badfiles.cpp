// Damaged, foreign and odd data files: the program always starts, falls back
// to the default codes when it cannot read them, and every window either works
// on what it finds or refuses to open with its message.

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
#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"
#include "windows/phonebook/PhoneBookEntryDialog.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/AddRegisterEntryDialog.h"
#include "windows/registers/RegisterWindow.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

// Defined before the include, as sqlite3.h needs for its codec declarations.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace {

// The codes are "s0" up to "s" followed by count minus one, so a row can tell the file's codes
// apart from the defaults.
QStringList siteCodes(int count)
{
    QStringList codes;
    for (int i = 0; i < count; ++i)
        codes << QStringLiteral("s%1").arg(i);
    return codes;
}

// The defaults as a QStringList, the form the data rows compare against.
QStringList defaults()
{
    const FeatureCodeList codes = defaultFeatureCodes();
    return QStringList(codes.begin(), codes.end());
}

// Truncates the file first; a failed or short write is fatal, so no row runs on a half-made file.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The seed comes from the caller; for a "random N" row it is N itself, so "random 512" writes the
// same 512 bytes on every run.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// An unencrypted SQLite file with the program's tables and 36 codes.
void writePlainFile(const QString &path)
{
    // Removed first so that the open with SQLITE_OPEN_CREATE starts an empty file rather than
    // reusing what is there.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    // No key is set, so the file is plain SQLite, which the rows expect the program's password
    // open to refuse.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    QString sql = QStringLiteral("CREATE TABLE codes (code TEXT);"
                                 "CREATE TABLE stations (data_number TEXT, data_name TEXT, data_group TEXT);"
                                 "CREATE TABLE lines (data_number TEXT, data_name TEXT, data_group TEXT);"
                                 "CREATE TABLE my_phone (name TEXT, phone1 TEXT, phone2 TEXT, address TEXT,"
                                 " email TEXT, remark TEXT);");
    for (const QString &code : siteCodes(36))
        sql += QStringLiteral("INSERT INTO codes VALUES ('%1');").arg(code);
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("cannot make a plain file: %s", sqlite3_errmsg(db));
    sqlite3_close(db);
}

} // namespace

class tst_FaultBadFiles : public QObject {
    Q_OBJECT

    Session session;
    // What the windows under test share: the main window's once it runs.
    Session &shared() { return window ? window->session() : session; }

private:
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<MainWindow> window;

    // Reshapes the folder's data file before start() according to the row's how string; every
    // branch matches a name used in startsAndFallsBack_data.
    void arrange(const QString &how)
    {
        const QString file = folder->dataFile();
        if (how == QLatin1String("zero length")) {
            writeFile(file, {});
        } else if (how.startsWith(QLatin1String("truncated"))) {
            folder->setCodeRows(siteCodes(36));
            QFile data(file);
            const qint64 size = data.size();
            const QString where = how.section(u' ', 1);
            // "truncated header" keeps 100 bytes, "truncated page" keeps 1024, and any other word
            // keeps half: a 6144-byte file goes down to 3072.
            const qint64 keep = where == QLatin1String("header") ? 100
                                : where == QLatin1String("page") ? 1024
                                                                 : size / 2;
            // A failing QVERIFY returns from arrange and marks the row as failed.
            QVERIFY(data.resize(keep));
        } else if (how.startsWith(QLatin1String("random"))) {
            // "random 4096" gives a size of 4096, which is also the seed.
            const qsizetype size = how.section(u' ', 1).toLongLong();
            writeFile(file, randomBytes(size, quint32(size)));
        } else if (how == QLatin1String("plain sqlite")) {
            writePlainFile(file);
        } else if (how == QLatin1String("flipped bytes")) {
            // A few bytes changed inside a page: its authentication code no longer fits.
            folder->setCodeRows(siteCodes(36));
            QFile data(file);
            QVERIFY(data.open(QIODevice::ReadWrite));
            QByteArray all = data.readAll();
            // Inverts the eight bytes at offsets 1224 to 1231, all past the first 1024 bytes,
            // which the row expects to leave the file opening while reading the codes fails.
            for (qsizetype i = 1024 + 200; i < 1024 + 208; ++i)
                all[i] = char(~all[i]);
            // The whole buffer is written back from offset 0, so the file keeps its length.
            data.seek(0);
            data.write(all);
        } else if (how == QLatin1String("missing columns")) {
            // Each table keeps only one column with one row, so reads find data but the row
            // expects writes to the register and the book to fail.
            folder->sql(QStringLiteral("DROP TABLE stations; CREATE TABLE stations (data_number TEXT);"
                                       "INSERT INTO stations VALUES ('10');"
                                       "DROP TABLE my_phone; CREATE TABLE my_phone (name TEXT);"
                                       "INSERT INTO my_phone VALUES ('only a name');"));
        } else if (how == QLatin1String("no register tables")) {
            folder->sql(QStringLiteral("DROP TABLE stations; DROP TABLE lines; DROP TABLE my_phone;"));
        } else if (how == QLatin1String("nulls")) {
            // The codes are copied into a new table that replaces the old one; its sixth row
            // becomes NULL, which the data row expects as an empty slot 5 of the defaults.
            folder->sql(QStringLiteral(
                "CREATE TABLE c2 (code TEXT); INSERT INTO c2 SELECT code FROM codes; DROP TABLE codes;"
                "ALTER TABLE c2 RENAME TO codes; UPDATE codes SET code = NULL WHERE rowid = 6;"
                "DROP TABLE stations; CREATE TABLE stations (data_number TEXT, data_name TEXT, data_group "
                "TEXT);"
                "INSERT INTO stations VALUES ('10', NULL, NULL), (NULL, 'no number', NULL);"
                "DROP TABLE my_phone; CREATE TABLE my_phone (name TEXT, phone1 TEXT, phone2 TEXT,"
                " address TEXT, email TEXT, remark TEXT);"
                "INSERT INTO my_phone VALUES (NULL, NULL, NULL, NULL, NULL, NULL), ('b', NULL, '2', NULL, "
                "NULL, NULL);"));
        } else if (how == QLatin1String("numbers and blobs")) {
            // Code row 1 becomes an integer and row 2 a three-byte blob; the stations row mixes an
            // integer, a real and a blob instead of text.
            folder->sql(QStringLiteral("UPDATE codes SET code = 42 WHERE rowid = 1;"
                                       "UPDATE codes SET code = x'00ff2a' WHERE rowid = 2;"
                                       "INSERT INTO stations VALUES (12, 3.5, x'41');"));
        } else if (how.startsWith(QLatin1String("codes rows"))) {
            // "codes rows 1000" writes s0 to s35 first, then the recursive query adds s36 up to
            // s999 (964 rows) for 1000 in all; a count of 36 or fewer adds nothing.
            const int count = how.section(u' ', 2).toInt();
            folder->setCodeRows(siteCodes(qMin(count, 36)));
            if (count > 36)
                folder->sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 36 UNION ALL SELECT i + 1 FROM n"
                                           " WHERE i < %1) INSERT INTO codes SELECT 's' || i FROM n")
                                .arg(count - 1));
        }
    }

    void start()
    {
        // A fixed date keeps every run the same.
        window = std::make_unique<MainWindow>(MainWindowOptions{folder->path(), QDate(2026, 1, 1)});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Looks the button up by its object name; it returns null if no button has that name.
    QAbstractButton *button(const char *name) const
    {
        return window->findChild<QAbstractButton *>(QString::fromLatin1(name));
    }

    // Adds through the register's add dialog; the message it showed, if any.
    QString addToRegister()
    {
        // Stays empty unless the OK click shows a message.
        QString said;
        DialogAnswer fill(
            [&](QWidget *widget) {
                auto *dialog = static_cast<AddRegisterEntryDialog *>(widget);
                dialog->txtInput->setText(QStringLiteral("99"));
                dialog->txtName->setText(QStringLiteral("added"));
                // Made before the click so it answers any message the OK shows and records its
                // text.
                MessageAnswer message;
                dialog->cmdOK->click();
                said = message.message();
                // Once a save has failed the dialog stays open; quitting it lets the click below
                // return.
                if (dialog->isVisible())
                    dialog->cmdQuit->click();
            },
            QStringLiteral("frm10AddData"));
        window->registerWindow()->cmdAddData->click();
        // "(no dialog)" never equals an expected value, so a dialog that did not appear fails the
        // comparison.
        return fill.seen() ? said : QStringLiteral("(no dialog)");
    }

    // Does the same through the phone book's add dialog, filling only the first box.
    QString addToBook()
    {
        QString said;
        DialogAnswer fill(
            [&](QWidget *widget) {
                auto *dialog = static_cast<PhoneBookEntryDialog *>(widget);
                dialog->Text1[0]->setText(QStringLiteral("added"));
                MessageAnswer message;
                dialog->cmdOK->click();
                said = message.message();
                if (dialog->isVisible())
                    dialog->cmdQuit->click();
            },
            QStringLiteral("frm14AddP"));
        window->phoneBook()->cmdAddData->click();
        return fill.seen() ? said : QStringLiteral("(no dialog)");
    }

private slots:
    // Each row gets a new, empty session and a new folder.
    void init()
    {
        session = {};
        folder = std::make_unique<TestFolder>();
    }
    // The window goes before the folder, so nothing of the window remains once the folder is gone.
    void cleanup()
    {
        window.reset();
        session = {};
        folder.reset();
    }

    void startsAndFallsBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("fileOpens");
        // registerWrites, bookWrites and codesWrite say whether each write succeeds; rows whose
        // file does not open stop before any write.
        QTest::addColumn<bool>("startupReads"); // codes read in full, the guide opens by itself
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("registerWrites");
        QTest::addColumn<bool>("bookWrites");
        QTest::addColumn<bool>("codesWrite");

        const QStringList site = siteCodes(36);
        // The file does not open, so the defaults stand in and every group window refuses.
        QTest::newRow("zero length") << "zero length" << false << false << defaults() << false << false
                                     << true;
        QTest::newRow("truncated in the header")
            << "truncated header" << false << false << defaults() << false << false << true;
        QTest::newRow("truncated to one page")
            << "truncated page" << false << false << defaults() << false << false << true;
        QTest::newRow("truncated to half")
            << "truncated half" << false << false << defaults() << false << false << true;
        // The file opens (its first page is sound); reading the codes fails.
        QTest::newRow("flipped bytes")
            << "flipped bytes" << true << false << defaults() << true << true << false;
        for (const int size : {1, 16, 100, 511, 512, 1024, 4096, 65536})
            QTest::addRow("random %d bytes", size) << QStringLiteral("random %1").arg(size) << false << false
                                                   << defaults() << false << false << true;
        QTest::newRow("plain sqlite")
            << "plain sqlite" << false << false << defaults() << false << false << true;
        QTest::newRow("missing columns")
            << "missing columns" << true << true << defaults() << false << false << true;
        QTest::newRow("no register tables")
            << "no register tables" << true << true << defaults() << false << false << true;
        QStringList withNull = defaults();
        withNull[5].clear(); // a NULL reads as the empty text
        QTest::newRow("nulls") << "nulls" << true << true << withNull << true << true << true;
        QStringList typed = defaults();
        typed[0] = QStringLiteral("42");
        typed[1] = QString::fromUtf8("\x00\xff*", 3);
        QTest::newRow("numbers and blobs")
            << "numbers and blobs" << true << true << typed << true << true << true;
        // With 0 or 35 rows the codes are not read in full: the defaults stand in, yet the
        // editor's save completes the table.
        QTest::newRow("codes rows 0")
            << "codes rows 0" << true << false << defaults() << true << true << true;
        QTest::newRow("codes rows 35")
            << "codes rows 35" << true << false << defaults() << true << true << true;
        QTest::newRow("codes rows 36") << "codes rows 36" << true << true << site << true << true << true;
        // With 1000 rows the program reads the first 36.
        QTest::newRow("codes rows 1000") << "codes rows 1000" << true << true << site << true << true << true;
    }
    void startsAndFallsBack()
    {
        QFETCH(QString, how);
        QFETCH(bool, fileOpens);
        QFETCH(bool, startupReads);
        QFETCH(QStringList, codes);
        QFETCH(bool, registerWrites);
        QFETCH(bool, bookWrites);
        QFETCH(bool, codesWrite);
        arrange(how);
        // shared() is still the test's own session here, because no window exists yet.
        shared().FeatureCodes.fill(QStringLiteral("stale"));

        start();
        // The store is null exactly when the file did not open.
        QCOMPARE(bool(shared().store), fileOpens);
        QCOMPARE(window->startupSucceeded(), startupReads);
        // Timer1 runs only after a startup that read the codes in full.
        QCOMPARE(window->Timer1->isActive(), startupReads);
        QCOMPARE(QStringList(shared().FeatureCodes.begin(), shared().FeatureCodes.end()), codes);

        // The guide opens whatever the file holds.
        button("cmdTDA")->click();
        QVERIFY(window->guide());
        QVERIFY(window->guide()->isVisible());
        window->guide()->ShowTopic(QStringLiteral("חנית שיחה"));

        // With an open file each button opens its group window; without one each shows NoDataFile
        // and opens nothing.
        for (const char *name : {"cmdList", "cmdPhoneB", "cmdCodes"}) {
            if (fileOpens) {
                button(name)->click();
                QVERIFY2(window->openGroupWindow(), name);
            } else {
                MessageAnswer reply;
                button(name)->click();
                QCOMPARE(reply.message(), Messages::NoDataFile);
                QVERIFY(!window->openGroupWindow());
            }
        }
        // Without a file there is nothing to write to.
        if (!fileOpens)
            return;

        // Writing works where the tables allow it, and says so where they do not.
        const QString failed = Messages::SaveFailed;
        button("cmdList")->click();
        RegisterWindow *list = window->registerWindow();
        QVERIFY(list);
        // Counted before the add, so the comparison checks that exactly one row was added or none.
        const int before = list->GridData->rows();
        QCOMPARE(addToRegister(), registerWrites ? QString() : failed);
        QCOMPARE(list->GridData->rows(), before + (registerWrites ? 1 : 0));
        // Only when the grid has more than one row: the edit dialog opens on the first and is
        // closed with cmdQuit.
        if (list->GridData->rows() > 1) {
            list->GridData->setCurrentCell(1, 1);
            DialogAnswer quit(press(QStringLiteral("cmdQuit")), QStringLiteral("frm11EditData"));
            list->cmdEditData->click();
            QVERIFY(quit.seen());
        }

        button("cmdPhoneB")->click();
        PhoneBookWindow *book = window->phoneBook();
        QVERIFY(book);
        const int entries = book->List1->model()->rowCount();
        QCOMPARE(addToBook(), bookWrites ? QString() : failed);
        QCOMPARE(book->List1->model()->rowCount(), entries + (bookWrites ? 1 : 0));
        // Steps through every row so whatever the window does on a change of selection runs on
        // each entry, NULL fields included.
        for (int row = 0; row < book->List1->model()->rowCount(); ++row)
            book->List1->setCurrentIndex(book->List1->model()->index(row, 0));

        // The editor saves all 36 codes, completing a short table.
        button("cmdCodes")->click();
        CodeEditor *editor = window->codeEditor();
        QVERIFY(editor);
        // What a damaged file leaves in the boxes may be marked: the user saves anyway.
        MessageAnswers said({MessageButton::OK, MessageButton::OK});
        editor->CmdUpdate->click();
        const QStringList messages = said.messages();
        // A warning about marks is taken off the count: in the flipped bytes row, a warning plus
        // SaveFailed gives 2 minus 1, which is 1, as expected.
        QCOMPARE(messages.size() - int(!editor->marks().isEmpty()), codesWrite ? 0 : 1);
        QCOMPARE(messages.contains(failed), !codesWrite);
        if (!codesWrite)
            return;
        FeatureCodeList saved;
        // The saved codes are read back through the store and must be exactly what the editor's
        // boxes held.
        QVERIFY(shared().store->codes().readCodes(&saved));
        QCOMPARE(saved, editor->typedCodes());
    }
};

// QTEST_MAIN makes a QApplication, which the windows under test need.
QTEST_MAIN(tst_FaultBadFiles)
#include "tst_fault_badfiles.moc"
