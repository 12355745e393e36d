#include "support/gui/Dialogs.h"
#include "widgets/Look.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "widgets/frm42MSG.h"

#include <QAbstractButton>
#include <QDialog>
#include <QScreen>
#include <QTest>

class tst_MsgDialog : public QObject {
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<int>("btype");
        QTest::addColumn<QString>("how"); // a button's name, "escape" or "close"
        QTest::addColumn<int>("answer");
        QTest::newRow("message, OK") << 1 << "cmdOK" << 1;
        QTest::newRow("message, closed by the window manager") << 1 << "close" << 2;
        QTest::newRow("question, OK") << 2 << "cmdOK" << 1;
        QTest::newRow("question, Cancel") << 2 << "cmdCancel" << 2;
        QTest::newRow("question, Escape") << 2 << "escape" << 2;
        QTest::newRow("question, closed by the window manager") << 2 << "close" << 2;
        QTest::newRow("any other btype is a question") << 0 << "cmdCancel" << 2;
    }
    void answers()
    {
        QFETCH(int, btype);
        QFETCH(QString, how);
        QFETCH(int, answer);

        bool cancelShown = false;
        QPoint okPosition;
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
        QCOMPARE(Mmsg(text, btype), answer);
        QVERIFY(reply.seen());
        QCOMPARE(reply.message(), text);
        QCOMPARE(cancelShown, btype != 1);
        QCOMPARE(okPosition.x(), btype == 1 ? tw(1635) : tw(2775));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void eachShowingStartsWithoutAnAnswer()
    {
        frm42MSG dialog;
        DialogAnswer first(press("cmdOK"));
        QCOMPARE(dialog.Mmsg(QStringLiteral("אין ערכים בטבלה"), 2), 1);
        DialogAnswer second([](QWidget *d) { d->close(); });
        QCOMPARE(dialog.Mmsg(QStringLiteral("אין ערכים בטבלה"), 2), 2);
    }

    // A message over an entry dialog (both centred on the screen) leaves the
    // dialog's buttons in sight; over no dialog it stays centred.
    void overADialogKeepsItsButtonsInSight()
    {
        QDialog owner;
        Look::entryDialogFrame(&owner, 5595, 3270);
        const QList<PictureButton *> buttons{
            Look::okButton(&owner, twRect(3030, 2400, 1215, 495)),
            Look::crossButton(&owner, twRect(1350, 2400, 1215, 495), "cmdQuit")};
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QRect shown;
        const auto seen = [&](QWidget *dialog) {
            shown = QRect(dialog->pos(), dialog->size());
            dialog->findChild<QAbstractButton *>(QStringLiteral("cmdOK"))->click();
        };
        {
            DialogAnswer reply(seen);
            Mmsg(QStringLiteral("יש להזין מספר"), 1, &owner);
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

        owner.hide();
        DialogAnswer reply(seen);
        Mmsg(QStringLiteral("יש להזין מספר"), 1);
        QVERIFY((shown.center() - owner.screen()->availableGeometry().center()).manhattanLength() <= 2);
    }
};

QTEST_MAIN(tst_MsgDialog)
#include "tst_msgdialog.moc"
