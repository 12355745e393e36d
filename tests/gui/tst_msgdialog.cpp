/*
 * Tests the modal message box shown by Mmsg: the answer each way of dismissing it returns, which
 * buttons it shows and where, that a reused MessageDialog forgets its last answer, where it sits
 * relative to an owner dialog, and that a dialog no test answers fails the test. Each test arms a
 * DialogAnswer whose callback acts on the dialog once it shows, while Mmsg waits for an answer.
 * Afterwards the test checks Mmsg's result and what the callback recorded. The last pair of tests
 * reruns this same executable with PlantedRun set in its environment.
 */
#include "support/gui/Dialogs.h"
#include "support/gui/GuiTestBase.h"
#include "widgets/Look.h"
#include "widgets/MessageDialog.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Messages.h"

#include <QAbstractButton>
#include <QDialog>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {
// Set in the copy of this test that plants an unexpected dialog.
constexpr auto PlantedRun = "PBX_TEST_PLANTED_DIALOG";
} // namespace

class tst_MsgDialog : public GuiTestBase {
    Q_OBJECT

private slots:
    // Each row pairs a button set with a way of dismissing and the expected answer. Escape and a
    // window-manager close both count as Cancel, even on an OK-only message that shows no Cancel
    // button.
    void answers_data()
    {
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<QString>("how"); // a button's name, "escape" or "close"
        QTest::addColumn<MessageButton>("answer");
        const auto OK = MessageButtons::OK;
        const auto OKCancel = MessageButtons::OKCancel;
        QTest::newRow("message, OK") << OK << "cmdOK" << MessageButton::OK;
        QTest::newRow("message, closed by the window manager") << OK << "close" << MessageButton::Cancel;
        QTest::newRow("question, OK") << OKCancel << "cmdOK" << MessageButton::OK;
        QTest::newRow("question, Cancel") << OKCancel << "cmdCancel" << MessageButton::Cancel;
        QTest::newRow("question, Escape") << OKCancel << "escape" << MessageButton::Cancel;
        QTest::newRow("question, closed by the window manager")
            << OKCancel << "close" << MessageButton::Cancel;
    }
    void answers()
    {
        QFETCH(MessageButtons, buttons);
        QFETCH(QString, how);
        QFETCH(MessageButton, answer);

        bool cancelShown = false;
        QPoint okPosition;
        // The callback records whether Cancel is visible and where OK sits before it dismisses the
        // dialog. These values can no longer be read once Mmsg has returned.
        DialogAnswer reply([&](QWidget *dialog) {
            cancelShown = dialog->findChild<QWidget *>(QStringLiteral("cmdCancel"))->isVisible();
            okPosition = dialog->findChild<QWidget *>(QStringLiteral("cmdOK"))->pos();
            if (how == QLatin1String("escape"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (how == QLatin1String("close"))
                dialog->close();
            else
                dialog->findChild<QAbstractButton *>(how)->click();
        });
        const QString text = QStringLiteral("נתון זה ימחק. האם להמשיך?");
        QCOMPARE(Mmsg(text, buttons), answer);
        QVERIFY(reply.seen());
        QCOMPARE(reply.message(), text);
        QCOMPARE(cancelShown, buttons == MessageButtons::OKCancel);
        // OK moves when Cancel shares its row: it is at tw(1635) alone and at tw(2775) beside
        // Cancel.
        QCOMPARE(okPosition.x(), buttons == MessageButtons::OK ? tw(1635) : tw(2775));
        // Answering must leave no modal widget behind.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void eachShowingStartsWithoutAnAnswer()
    {
        // One dialog object is shown twice. The first showing is answered OK and the second is
        // only closed. If the first answer stuck, the second call would return OK instead of
        // Cancel.
        MessageDialog dialog;
        DialogAnswer first(press("cmdOK"));
        QCOMPARE(dialog.Mmsg(QStringLiteral("אין ערכים בטבלה"), MessageButtons::OKCancel), MessageButton::OK);
        DialogAnswer second([](QWidget *d) { d->close(); });
        QCOMPARE(dialog.Mmsg(QStringLiteral("אין ערכים בטבלה"), MessageButtons::OKCancel),
                 MessageButton::Cancel);
    }

    // A message over an entry dialog (both centred on the screen) leaves the
    // dialog's buttons in sight; over no dialog it stays centred.
    void overADialogKeepsItsButtonsInSight()
    {
        // The owner is sized like an entry dialog, 5595 by 3270 twips. Its two buttons sit side by
        // side at y 2400 twips.
        QDialog owner;
        Look::entryDialogFrame(&owner, 5595, 3270);
        const QList<PictureButton *> buttons{
            Look::okButton(&owner, twRect(3030, 2400, 1215, 495)),
            Look::crossButton(&owner, twRect(1350, 2400, 1215, 495), "cmdQuit")};
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QRect shown;
        // For a top-level dialog, pos() is in screen coordinates, so shown can be compared with
        // the buttons' mapToGlobal rectangles.
        const auto seen = [&](QWidget *dialog) {
            shown = QRect(dialog->pos(), dialog->size());
            dialog->findChild<QAbstractButton *>(QStringLiteral("cmdOK"))->click();
        };
        {
            // The inner scope ends this DialogAnswer before the one for the showing without an
            // owner is made.
            DialogAnswer reply(seen);
            Mmsg(QStringLiteral("יש להזין מספר"), MessageButtons::OK, &owner);
            QVERIFY(reply.seen());
        }
        for (const PictureButton *button : buttons) {
            const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY2(!shown.intersects(place), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                              .arg(shown.x())
                                                              .arg(shown.y())
                                                              .arg(shown.width())
                                                              .arg(shown.height())));
        }
        QVERIFY(shown.intersects(QRect(owner.pos(), owner.size()))); // still over its dialog

        // Once the owner is hidden it plays no part. The unowned message must centre on the
        // screen's available area, within 2 pixels to allow for rounding.
        owner.hide();
        DialogAnswer reply(seen);
        Mmsg(QStringLiteral("יש להזין מספר"), MessageButtons::OK);
        QVERIFY((shown.center() - owner.screen()->availableGeometry().center()).manhattanLength() <= 2);
    }

    // A modal dialog that no test announced fails the test within moments,
    // naming the dialog, instead of hanging until the time limit: a copy of
    // this test runs the planted test below and fails it.
    void unexpectedDialogFailsTheTest()
    {
        // The child process has PlantedRun set, so this test skips there and only the planted test
        // acts. Without this check, each run would start another copy.
        if (qEnvironmentVariableIsSet(PlantedRun))
            QSKIP("the planted run itself");
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(PlantedRun), QStringLiteral("1"));
        run.setProcessEnvironment(env);
        // The child runs only the planted test function, so its output and exit code belong to
        // that one test.
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("plantedUnexpectedDialog")});
        // The 60000 ms bound makes a hang in the child fail here instead of stalling this run.
        QVERIFY(run.waitForFinished(60000));
        const QString said = QString::fromUtf8(run.readAllStandardOutput());
        QCOMPARE(run.exitCode(), 1); // one test failed
        QVERIFY2(said.contains(QLatin1String("FAIL!  : tst_MsgDialog::plantedUnexpectedDialog()")),
                 qPrintable(said));
        // The guard's report must carry the dialog's object name and its message text.
        QVERIFY2(said.contains(QLatin1String("frm42MSG")), qPrintable(said));
        QVERIFY2(said.contains(Messages::ConfirmDelete), qPrintable(said));
    }
    void plantedUnexpectedDialog()
    {
        // In an ordinary run this skips, so no unanswered dialog is ever shown there.
        if (!qEnvironmentVariableIsSet(PlantedRun))
            QSKIP("run by unexpectedDialogFailsTheTest in a copy of this test");
        // Nobody answers it: the guard names it, fails the test and closes it.
        QCOMPARE(Mmsg(Messages::ConfirmDelete, MessageButtons::OKCancel), MessageButton::Cancel);
    }
};

QTEST_MAIN(tst_MsgDialog)
#include "tst_msgdialog.moc"
