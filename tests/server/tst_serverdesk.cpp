// The windows over the site's server: what a staff desk may not change, other
// desks' changes showing at once, and a server out of reach or lost awhile.

#include "storage/server/ServerAdmin.h"
#include "storage/server/ServerSchema.h"
#include "storage/server/ServerStore.h"
#include "support/PostgresSandbox.h"
#include "support/gui/Dialogs.h"
#include "widgets/Grid.h"
#include "widgets/PictureButton.h"
#include "windows/Messages.h"
#include "windows/Session.h"
#include "windows/codes/CodeEditor.h"
#include "windows/main/MainWindow.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/RegisterWindow.h"

#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestServerDesk : public QObject {
    Q_OBJECT

    PostgresSandbox *m_server = nullptr;
    // Temporary folder handed to MainWindow as the desk's program folder; start writes
    // settings.ini into it, and serverOutOfReach builds a server host path inside it that does not
    // exist.
    QTemporaryDir m_folder;
    // Created by start and reset by cleanup after every test, so each test begins with a fresh
    // window and no window outlives its test.
    std::unique_ptr<MainWindow> m_window;

    // The desk's program folder holds only its settings, readable by its
    // owner alone, as a password wants.
    void start(const QString &ini, QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        QFile file(m_folder.filePath(QStringLiteral("settings.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini.toUtf8());
        file.close();
        // Permissions are set only after the file is written and closed; the default leaves owner
        // read and write only, while readablePasswordIsSaidOnScreen adds group and other read bits
        // to bring on the warning.
        QVERIFY(file.setPermissions(permissions));
        m_window = std::make_unique<MainWindow>(MainWindowOptions{m_folder.path(), QDate(2026, 1, 1)});
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The guide shows itself shortly after start-up, closing the other windows.
        QTest::qWait(m_window->Timer1->interval() * 2);
        // Waiting twice the interval gives Timer1 time to fire; the QTRY then holds until the
        // timer has stopped, so every test starts from the windows the guide leaves open.
        QTRY_VERIFY(!m_window->Timer1->isActive());
    }
    RegisterWindow *openRegister()
    {
        // The register window is reached by clicking, as a user would; callers that need it check
        // the returned pointer before use.
        m_window->cmdList->click();
        return m_window->registerWindow();
    }
    static QStringList numbers(RegisterWindow *list)
    {
        QStringList shown;
        // Row 0 holds no entry (entries()->id is given row - 1), so the loop starts at 1; an empty
        // register gives an empty list.
        for (int row = 1; row < list->GridData->rows(); ++row)
            shown << list->GridData->textMatrix(row, RegisterWindow::NumberColumn);
        return shown;
    }
    std::unique_ptr<ServerStore> otherDesk()
    {
        // A second connection as carol, the admin user, stands for another desk changing the
        // server while the window is open.
        return ServerStore::open(m_server->settings(QStringLiteral("carol")), {});
    }

private slots:
    void initTestCase()
    {
        // Test mode keeps QStandardPaths away from the real user's folders for the whole run.
        QStandardPaths::setTestModeEnabled(true);
        m_server = new PostgresSandbox;
        // A sandbox that failed to start ends the whole class here with its own reason.
        QVERIFY2(m_server->failure().isEmpty(), qPrintable(m_server->failure()));
        int from = 0;
        QString error;
        // The schema is set up as the superuser; from is filled by init but unused, and error
        // feeds the failure message.
        QVERIFY2(ServerAdmin::init(m_server->settings(QString::fromLatin1(PostgresSandbox::Superuser)), &from,
                                   &error),
                 qPrintable(error));
        // carol gets the admin role and alice the staff role; the tests compare what each may do.
        QVERIFY(m_server->addUser(QStringLiteral("carol"), ServerSchema::AdminRole));
        QVERIFY(m_server->addUser(QStringLiteral("alice"), ServerSchema::StaffRole));
    }
    void cleanupTestCase() { delete m_server; }
    // Each test starts with an empty register table; a null result from sql means the statement
    // failed.
    void init() { QVERIFY(!m_server->sql(QStringLiteral("TRUNCATE pbxguide.register")).isNull()); }
    void cleanup() { m_window.reset(); }

    // A password others may read is said on screen once as the desk starts,
    // not only in the log; the password itself never.
    void readablePasswordIsSaidOnScreen()
    {
        // The message box is answered with OK in advance so start does not block, and the texts
        // shown are recorded.
        MessageAnswers answers({MessageButton::OK});
        start(m_server->settingsIni(QStringLiteral("alice")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // Exactly one message, so the warning is said once and not repeated by later start-up
        // steps.
        QCOMPARE(answers.messages().size(), 1);
        QVERIFY2(answers.messages().at(0).contains(QStringLiteral("chmod 600")),
                 qPrintable(answers.messages().at(0)));
        QVERIFY(!answers.messages().at(0).contains(QStringLiteral("pw-alice")));
    }

    void staffMayOnlyRead()
    {
        start(m_server->settingsIni(QStringLiteral("alice")));
        RegisterWindow *list = openRegister();
        QVERIFY(list);
        // For staff, adding, editing and deleting are each disabled and each says why through the
        // AdminOnly tooltip.
        for (PictureButton *button : {list->cmdAddData, list->cmdEditData, list->cmdDelData}) {
            QVERIFY(!button->isEnabled());
            QCOMPARE(button->toolTip(), Messages::AdminOnly);
        }
        // cmdList[1] stays enabled for staff.
        QVERIFY(list->cmdList[1]->isEnabled());
        // The server label stays hidden while the server answers.
        QVERIFY(list->lblServer->isHidden());
        m_window->cmdCodes->click();
        CodeEditor *editor = m_window->codeEditor();
        QVERIFY(editor);
        // Saving codes is refused to staff in the same way, while exporting them stays open.
        QVERIFY(!editor->CmdUpdate->isEnabled());
        QCOMPARE(editor->CmdUpdate->toolTip(), Messages::AdminOnly);
        QVERIFY(editor->cmdExport->isEnabled());
    }

    void otherDesksChangesShowAtOnce()
    {
        auto other = otherDesk();
        EntryId kept = NoEntry;
        // The entry exists before the window starts; kept receives its id to check later that the
        // chosen row follows it.
        QCOMPARE(other->registers().add(RegisterKind::Extensions,
                                        {NoEntry, QStringLiteral("300"), QStringLiteral("מחסן"), {}}, &kept),
                 RegisterStore::AddResult::Added);
        start(m_server->settingsIni(QStringLiteral("carol")));
        RegisterWindow *list = openRegister();
        QVERIFY(list->cmdAddData->isEnabled());
        QCOMPARE(numbers(list), QStringList{QStringLiteral("300")});
        // Row 1 is chosen now so the check after the next add can show the choice survives a
        // reload.
        list->GridData->chooseRow(1);

        // 100 sorts before 300, so the chosen entry moves from row 1 to row 2 without anyone
        // touching the window.
        QCOMPARE(other->registers().add(RegisterKind::Extensions,
                                        {NoEntry, QStringLiteral("100"), QStringLiteral("קבלה"), {}}),
                 RegisterStore::AddResult::Added);
        // The window must show the other desk's entry within a second, with no action taken in the
        // window.
        QTRY_COMPARE_WITH_TIMEOUT(numbers(list), (QStringList{QStringLiteral("100"), QStringLiteral("300")}),
                                  1000);
        // The entry chosen before stays chosen, though its row moved.
        QCOMPARE(list->entries()->id(list->GridData->row() - 1), kept);

        // New codes reach the guide the same way.
        const FeatureCodeList seen = other->codes().codesForEditor();
        // saveCodes is given both the list as read and the new list.
        FeatureCodeList codes = seen;
        codes[0] = QStringLiteral("99");
        QCOMPARE(other->codes().saveCodes(seen, codes), ChangeResult::Done);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->session().FeatureCodes[0], QStringLiteral("99"), 1000);
        // The factory codes are put back, since init clears only the register table and the codes
        // would otherwise carry into later tests.
        QCOMPARE(other->codes().saveCodes(codes, seen), ChangeResult::Done);
    }

    void serverOutOfReach()
    {
        // A host starting with a slash names a Unix socket directory for PostgreSQL; this one does
        // not exist, so connecting fails with a "No such file" error.
        start(QStringLiteral("[server]\nhost=%1/none\ndbname=pbx\nuser=carol\n").arg(m_folder.path()));
        // Without a server the session falls back to the factory codes.
        QCOMPARE(m_window->session().FeatureCodes, defaultFeatureCodes());
        RegisterWindow *list = openRegister();
        QVERIFY(list);
        QVERIFY(list->lblServer->isVisible());
        QVERIFY2(list->lblServer->text().startsWith(Messages::ServerUnreachable),
                 qPrintable(list->lblServer->text()));
        // The label text stays short while its tooltip carries the underlying connection error.
        QVERIFY(list->lblServer->toolTip().contains(QStringLiteral("No such file")));
        m_window->cmdPhoneB->click();
        PhoneBookWindow *book = m_window->phoneBook();
        QVERIFY(book);
        // Said in the window's status, never inside a field.
        QVERIFY(book->lblServer->isVisible());
        QCOMPARE(book->lblServer->text(), Messages::ServerUnreachable);
        QVERIFY(book->lblServer->toolTip().contains(QStringLiteral("No such file")));
        // Every field of the phone book stays blank instead of showing the error.
        for (const QLabel *field : book->lblLeft)
            QCOMPARE(field->text(), QString());
    }

    void connectionLostAndBack()
    {
        start(m_server->settingsIni(QStringLiteral("carol")));
        RegisterWindow *list = openRegister();
        // Stopping the sandbox while the register window is open; the label must appear within
        // three seconds.
        QVERIFY(m_server->stop());
        QTRY_VERIFY_WITH_TIMEOUT(list->lblServer->isVisible(), 3000);
        QVERIFY(m_server->start());
        // A fresh connection after the restart adds 400 while the window is still cut off, so the
        // window can only show it by reloading on its own.
        auto other = otherDesk();
        QCOMPARE(other->registers().add(RegisterKind::Extensions,
                                        {NoEntry, QStringLiteral("400"), QStringLiteral("חניה"), {}}),
                 RegisterStore::AddResult::Added);
        // Back by itself, with what changed meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(list->lblServer->isHidden(), 20000);
        // Only 400 is listed because init emptied the register before this test.
        QCOMPARE(numbers(list), QStringList{QStringLiteral("400")});
    }
};

QTEST_MAIN(TestServerDesk)
#include "tst_serverdesk.moc"
