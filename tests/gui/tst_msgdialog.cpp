#include "support/gui/Dialogs.h"
#include "widgets/Twips.h"
#include "widgets/frm42MSG.h"

#include <QAbstractButton>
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
};

QTEST_MAIN(tst_MsgDialog)
#include "tst_msgdialog.moc"
