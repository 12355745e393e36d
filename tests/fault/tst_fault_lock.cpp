// Another program holds a write lock on the data file: every save waits a
// short, bounded time, says it failed and keeps what the user typed; once the
// lock is gone the same save succeeds. Reading goes on meanwhile.

#include "storage/FeatureCodeTable.h"
#include "support/TestFolder.h"
#include "support/gui/Dialogs.h"
#include "widgets/Grid.h"
#include "widgets/MessageDialog.h"
#include "widgets/PictureButton.h"
#include "windows/Messages.h"
#include "windows/Session.h"
#include "windows/codes/CodeEditor.h"
#include "windows/phonebook/PhoneBookEntryDialog.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/AddRegisterEntryDialog.h"
#include "windows/registers/EditRegisterEntryDialog.h"
#include "windows/registers/RegisterWindow.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <future>
#include <optional>
#include <thread>

namespace {

// A lock that another program takes now and lets go of after holdMs, while
// this thread is busy saving.
class BriefLock {
public:
    // Starts a thread that takes the write lock, holds it for holdMs and then lets it go when the
    // thread's WriteLock goes out of scope. The constructor returns only once the lock is taken.
    BriefLock(const QString &file, int holdMs)
    {
        std::promise<void> taken;
        auto ready = taken.get_future();
        // The lambda is mutable because it owns the moved-in promise and must call set_value on
        // it. The file name and hold time are captured by value, so the thread does not depend on
        // the caller's arguments staying alive.
        m_thread = std::thread([file, holdMs, taken = std::move(taken)]() mutable {
            WriteLock lock(file);
            taken.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        });
        // Without this wait the save that follows could run before the thread has the lock, and
        // the test would not exercise waiting at all.
        ready.wait();
    }
    // Joining blocks until the hold time has run out and the lock is released. Destroying a
    // joinable std::thread would call std::terminate.
    ~BriefLock() { m_thread.join(); }

private:
    std::thread m_thread;
};

} // namespace

// Each test row builds one window on a fresh folder, takes the lock on the data file right before
// saving and inspects both the message shown and what the file holds afterwards.
class tst_FaultLock : public QObject {
    Q_OBJECT

    Session session;

private:
    // Recreated in init, so every test starts from one station and one phone book row.
    std::unique_ptr<TestFolder> folder;
    // Owns the window under test so that cleanup can destroy it before the session and the folder
    // it was built on.
    std::unique_ptr<QWidget> window;
    // A lock held on this thread until reset; retry and the delete retries release it by resetting
    // it.
    std::optional<WriteLock> lock;
    std::optional<BriefLock> briefLock;

    // What happened on the first OK, with the file locked.
    struct Outcome {
        QString message;
        // Stays -1 when no message appeared, which fails the lower bound on the wait.
        qint64 waitedMs = -1;
        // Set to "(closed)" when the dialog closed after a failed save, so it can never match the
        // typed text.
        QString keptInput;
        QString afterRetry; // a message on the second OK, after the lock went
        bool retried = false;
    };

    // Clicks save with a message watcher; records the message and how long it took to come.
    static void saveAndWatch(QAbstractButton *save, Outcome &outcome)
    {
        QElapsedTimer clock;
        clock.start();
        // The answer is set up before the click, so it is already waiting when the message appears
        // during the save. The elapsed time therefore covers the wait on the lock up to the
        // message, and pressing OK lets the click return.
        DialogAnswer message(
            [&](QWidget *dialog) {
                outcome.waitedMs = clock.elapsed();
                press(QStringLiteral("cmdOK"))(dialog);
            },
            QStringLiteral("frm42MSG"));
        save->click();
        outcome.message = message.message();
    }

    // Confirms a delete; the message that follows the confirmation is the outcome.
    static void confirmDelete(QAbstractButton *remove, Outcome &outcome)
    {
        QElapsedTimer clock;
        std::unique_ptr<DialogAnswer> failure;
        // The first frm42MSG is the delete confirmation. Its handler sets up a second answer for
        // the message that follows it.
        DialogAnswer confirm(
            [&](QWidget *dialog) {
                failure = std::make_unique<DialogAnswer>(
                    [&](QWidget *message) {
                        outcome.waitedMs = clock.elapsed();
                        press(QStringLiteral("cmdOK"))(message);
                    },
                    QStringLiteral("frm42MSG"));
                // The clock starts only after the confirmation is up, so waitedMs covers the
                // delete itself and not the time spent asking.
                clock.start();
                press(QStringLiteral("cmdOK"))(dialog);
            },
            QStringLiteral("frm42MSG"));
        remove->click();
        // If the confirmation never appeared, failure is still null and the outcome has no
        // message.
        outcome.message = failure ? failure->message() : QString();
    }

    // A second save, after the lock has gone: it must say nothing.
    void retry(QAbstractButton *save, Outcome &outcome)
    {
        // Releases the held lock before the second click, so this save should meet no lock.
        lock.reset();
        MessageAnswer message;
        save->click();
        outcome.afterRetry = message.message();
        outcome.retried = true;
    }

    // Runs a save of the named kind once with the lock taken by lockUp, then
    // retries it when retryAfter is set.
    Outcome attempt(const QString &kind, const std::function<void()> &lockUp, bool retryAfter)
    {
        Outcome outcome;
        if (kind == QLatin1String("codes")) {
            auto *editor = new CodeEditor(session);
            window.reset(editor);
            // The value "*000" is what stored("codes") must return once the retry has written.
            editor->Text1[0]->setText(QStringLiteral("*000"));
            lockUp();
            saveAndWatch(editor->CmdUpdate, outcome);
            outcome.keptInput = editor->Text1[0]->text();
            if (retryAfter)
                retry(editor->CmdUpdate, outcome);
        } else if (kind.startsWith(QLatin1String("register"))) {
            auto *list = new RegisterWindow(session);
            window.reset(list);
            list->show();
            if (kind == QLatin1String("register delete")) {
                // The grid has a header row, and the station from init is row 1; readingGoesOn
                // checks the two rows.
                list->GridData->setCurrentCell(1, 1);
                lockUp();
                confirmDelete(list->cmdDelData, outcome);
                // On the retry only the confirmation is answered. afterRetry stays empty here, so
                // the file contents decide the result.
                if (retryAfter) {
                    lock.reset();
                    // The row is selected again before the second delete.
                    list->GridData->setCurrentCell(1, 1);
                    DialogAnswer again(press(QStringLiteral("cmdOK")), QStringLiteral("frm42MSG"));
                    list->cmdDelData->click();
                    outcome.retried = true;
                }
                return outcome;
            }
            const bool adding = kind == QLatin1String("register add");
            // The handler runs inside the add or edit dialog: it types, locks, saves, records,
            // retries and closes, all before the click that opened the dialog returns.
            DialogAnswer fill(
                [&](QWidget *dialog) {
                    QLineEdit *name = adding ? static_cast<AddRegisterEntryDialog *>(dialog)->txtName
                                             : static_cast<EditRegisterEntryDialog *>(dialog)->txtName;
                    auto *ok = dialog->findChild<QAbstractButton *>(QStringLiteral("cmdOK"));
                    // An added station also needs a number; "11" is the extra number expected next
                    // to "10" in the stored numbers.
                    if (adding)
                        static_cast<AddRegisterEntryDialog *>(dialog)->txtInput->setText(
                            QStringLiteral("11"));
                    name->setText(QStringLiteral("typed name"));
                    lockUp();
                    saveAndWatch(ok, outcome);
                    outcome.keptInput = dialog->isVisible() ? name->text() : QStringLiteral("(closed)");
                    if (retryAfter)
                        retry(ok, outcome);
                    // Closes a dialog that stayed open so that the opening click can return.
                    if (dialog->isVisible())
                        dialog->findChild<QAbstractButton *>(QStringLiteral("cmdQuit"))->click();
                },
                adding ? QStringLiteral("frm10AddData") : QStringLiteral("frm11EditData"));
            // The dialog answer above exists before either click opens its dialog.
            if (adding) {
                list->cmdAddData->click();
            } else {
                list->GridData->setCurrentCell(1, 1);
                list->cmdEditData->click();
            }
        } else {
            auto *book = new PhoneBookWindow(session);
            window.reset(book);
            book->show();
            // Selects the only phone book row, 'a' from init, for editing or deleting.
            book->List1->setCurrentIndex(book->List1->model()->index(0, 0));
            if (kind == QLatin1String("book delete")) {
                lockUp();
                confirmDelete(book->cmdDelData, outcome);
                if (retryAfter) {
                    lock.reset();
                    book->List1->setCurrentIndex(book->List1->model()->index(0, 0));
                    DialogAnswer again(press(QStringLiteral("cmdOK")), QStringLiteral("frm42MSG"));
                    book->cmdDelData->click();
                    outcome.retried = true;
                }
                return outcome;
            }
            const bool adding = kind == QLatin1String("book add");
            DialogAnswer fill(
                [&](QWidget *widget) {
                    auto *dialog = static_cast<PhoneBookEntryDialog *>(widget);
                    dialog->Text1[0]->setText(QStringLiteral("typed name"));
                    dialog->remark->setPlainText(QStringLiteral("line one\nline two"));
                    lockUp();
                    saveAndWatch(dialog->cmdOK, outcome);
                    outcome.keptInput =
                        dialog->isVisible() ? dialog->Text1[0]->text() : QStringLiteral("(closed)");
                    // A multi-line remark that did not survive the failed save marks the kept
                    // input, so the comparison in the test fails.
                    if (dialog->isVisible()
                        && dialog->remark->toPlainText() != QStringLiteral("line one\nline two"))
                        outcome.keptInput += QStringLiteral(" (remark lost)");
                    if (retryAfter)
                        retry(dialog->cmdOK, outcome);
                    if (dialog->isVisible())
                        dialog->cmdQuit->click();
                },
                QStringLiteral("frm14AddP"));
            (adding ? book->cmdAddData : book->cmdEditData)->click();
        }
        return outcome;
    }

    // What the file holds after the save of kind went through, and before.
    QStringList stored(const QString &kind) const
    {
        // After the codes save this is {"*000"}; before it, it is whatever the first stored code
        // was.
        if (kind == QLatin1String("codes"))
            return {folder->column0(QStringLiteral("codes")).first()};
        // Numbers come first, then names. For an add this goes from {"10","a"} to
        // {"10","11","a","typed name"}.
        if (kind.startsWith(QLatin1String("register"))) {
            // Numbers and names together.
            return folder->column0(QStringLiteral("stations")) + namesOf(QStringLiteral("stations"));
        }
        return folder->column0(QStringLiteral("my_phone"));
    }

    QStringList namesOf(const QString &table) const
    {
        return folder->column(table, QStringLiteral("data_name"));
    }

private slots:
    void init()
    {
        // The store is opened only after the rows are inserted.
        session = {};
        folder = std::make_unique<TestFolder>();
        folder->sql(QStringLiteral("INSERT INTO stations VALUES ('10', 'a', 'x');"
                                   "INSERT INTO my_phone VALUES ('a', '1', '', '', '', '')"));
        session.store = folder->openStore();
    }
    void cleanup()
    {
        // The order matters: the window goes first, then the locks, so a brief lock's thread is
        // joined, then the session, and the folder last.
        window.reset();
        lock.reset();
        briefLock.reset();
        session = {};
        folder.reset();
    }

    void lockedSaveFailsThenSucceeds_data()
    {
        QTest::addColumn<QString>("kind");
        // An empty list for deletes means the single row is gone.
        QTest::addColumn<QStringList>("after"); // what the file holds once the save went through
        QTest::newRow("code editor") << "codes" << QStringList{"*000"};
        QTest::newRow("register add") << "register add" << QStringList{"10", "11", "a", "typed name"};
        QTest::newRow("register edit") << "register edit" << QStringList{"10", "typed name"};
        QTest::newRow("register delete") << "register delete" << QStringList{};
        QTest::newRow("phone book add") << "book add" << QStringList{"a", "typed name"};
        QTest::newRow("phone book edit") << "book edit" << QStringList{"typed name"};
        QTest::newRow("phone book delete") << "book delete" << QStringList{};
    }
    void lockedSaveFailsThenSucceeds()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, after);
        const QStringList before = stored(kind);

        const Outcome outcome = attempt(
            kind, [this] { lock.emplace(folder->dataFile()); }, true);
        QCOMPARE(outcome.message, Messages::SaveFailed);
        // It waits about two seconds for the other program, and no longer: the
        // bounds are the user's, not the constant's, with room for a loaded machine.
        QVERIFY2(outcome.waitedMs >= 1800,
                 qPrintable(QStringLiteral("gave up after %1 ms").arg(outcome.waitedMs)));
        // For example, a message after 2100 ms passes, while one after 500 ms or none at all (-1)
        // fails.
        QVERIFY2(outcome.waitedMs < 7000, qPrintable(QStringLiteral("waited %1 ms").arg(outcome.waitedMs)));
        // Deletes have no typed input to keep.
        if (!kind.endsWith(QLatin1String("delete")))
            QVERIFY2(outcome.keptInput == QStringLiteral("typed name")
                         || outcome.keptInput == QStringLiteral("*000"),
                     qPrintable(outcome.keptInput));

        QVERIFY(outcome.retried);
        QCOMPARE(outcome.afterRetry, QString());
        QCOMPARE(stored(kind), after);
        // Because the contents before and after differ, matching after proves that the retry
        // actually wrote.
        QVERIFY(before != after);
    }

    // A lock that goes away while the save waits costs the user nothing.
    void briefLockIsWaitedFor_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("code editor") << "codes" << QStringList{"*000"};
        QTest::newRow("register add") << "register add" << QStringList{"10", "11", "a", "typed name"};
        QTest::newRow("phone book edit") << "book edit" << QStringList{"typed name"};
    }
    void briefLockIsWaitedFor()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, after);
        const Outcome outcome = attempt(
            kind, [this] { briefLock.emplace(folder->dataFile(), 300); }, false);
        QCOMPARE(outcome.message, QString());
        QCOMPARE(stored(kind), after);
    }

    // While another program holds its write lock, every window still reads.
    void readingGoesOn()
    {
        lock.emplace(folder->dataFile());
        FeatureCodeList codes;
        // Reading the codes must succeed while the write lock is held.
        QVERIFY(session.store->codes().readCodes(&codes));

        auto editor = std::make_unique<CodeEditor>(session);
        // Index 1 must still show its default code.
        QCOMPARE(editor->Text1[1]->text(), defaultFeatureCodes()[1]);

        auto list = std::make_unique<RegisterWindow>(session);
        QCOMPARE(list->GridData->rows(), 2);
        QCOMPARE(list->GridData->textMatrix(1, RegisterWindow::NameColumn), QStringLiteral("a"));

        auto book = std::make_unique<PhoneBookWindow>(session);
        QCOMPARE(book->List1->model()->rowCount(), 1);
        // lblLeft[0] shows "1", the second column of the row inserted in init.
        QCOMPARE(book->lblLeft[0]->text(), QStringLiteral("1"));
    }
};

// QTEST_MAIN creates the application object that the windows and dialogs need.
QTEST_MAIN(tst_FaultLock)
#include "tst_fault_lock.moc"
