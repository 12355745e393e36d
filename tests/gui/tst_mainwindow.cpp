/*
 * Drives the main window under Qt Test, each test building a fresh window through start() on the
 * folder and session that GuiTestBase provides. The startup cases first damage or reshape the data
 * file, then check what reached the session: the feature codes, whether the store opened, and
 * whether the guide timer was armed. The other tests cover what the buttons and the guide timer do
 * in order: at most one group window open at a time, a message when the data file is gone, a label
 * that depends on the date, a fixed size, button order and exit order.
 */
#include "support/TestFolder.h"
#include "support/gui/Dialogs.h"
#include "support/gui/GuiTestBase.h"
#include "widgets/PictureButton.h"
#include "windows/Session.h"
#include "windows/codes/CodeEditor.h"
#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/RegisterWindow.h"

#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>
#include <QTimer>

namespace {

// Copies the code list into a QStringList so that QCOMPARE can compare it with the expected list
// and print it.
QStringList toList(const FeatureCodeList &codes)
{
    return QStringList(codes.begin(), codes.end());
}

// Builds codes named s0 to s(count-1); siteCodes(3) gives s0, s1, s2. The same list seeds the
// table rows and serves as the expected result.
QStringList siteCodes(int count)
{
    QStringList codes;
    for (int i = 0; i < count; ++i)
        codes << QStringLiteral("s%1").arg(i);
    return codes;
}

} // namespace

class tst_MainWindow : public GuiTestBase {
    Q_OBJECT

    MainWindow *window = nullptr;

    // The 300 ms default lets the guide timer fire soon; startup passes a far longer delay so that
    // the timer is still running when it is checked.
    void start(QDate today = QDate(2026, 1, 1), int guideDelayMs = 300)
    {
        window = startMainWindow(today, guideDelayMs);
    }

    // The timer is found by its object name; the tests treat it as the timer that brings up the
    // guide.
    QTimer *timer() const { return control<QTimer>(QStringLiteral("Timer1")); }
    void click(const char *button) const { control<QAbstractButton>(QString::fromLatin1(button))->click(); }
    // The heading label's text follows whichever window or page is in front, so comparing it shows
    // which one opened.
    QString title() const { return control<QLabel>(QStringLiteral("lblPBXtype"))->text(); }

private slots:
    // The arrange column says how startup() changes the folder beforehand. The codes column holds
    // the expected session list, databaseOpen tells whether the session keeps a store, and
    // guideTimer tells whether startup reports success and arms the timer.
    void startup_data()
    {
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("databaseOpen");
        QTest::addColumn<bool>("guideTimer");
        const QStringList defaults = toList(defaultFeatureCodes());
        QTest::newRow("fresh file") << "" << defaults << true << true;
        QTest::newRow("36 site codes") << "36" << siteCodes(36) << true << true;
        // Forty rows still load: only the first 36 are taken.
        QTest::newRow("40 rows: the first 36") << "40" << siteCodes(36) << true << true;
        // With one row short of 36, the defaults are used and startup counts as failed, although
        // the store stays open.
        QTest::newRow("35 rows: all defaults") << "35" << defaults << true << false;
        QTest::newRow("no codes table") << "drop" << defaults << true << false;
        QTest::newRow("missing file") << "missing" << defaults << false << false;
        QTest::newRow("wrong password") << "password" << defaults << false << false;
        QTest::newRow("not a database") << "garbage" << defaults << false << false;
    }
    void startup()
    {
        QFETCH(QString, arrange);
        QFETCH(QStringList, codes);
        QFETCH(bool, databaseOpen);
        QFETCH(bool, guideTimer);

        // The three row-count cases turn the text into the row count, so "35" writes s0 to s34.
        if (arrange == QLatin1String("36") || arrange == QLatin1String("40")
            || arrange == QLatin1String("35"))
            folder().setCodeRows(siteCodes(arrange.toInt()));
        else if (arrange == QLatin1String("drop"))
            folder().sql(QStringLiteral("DROP TABLE codes"));
        else if (arrange == QLatin1String("missing"))
            QVERIFY(QFile::remove(folder().dataFile()));
        else if (arrange == QLatin1String("password"))
            QSettings(folder().path() + QStringLiteral("/settings.ini"), QSettings::IniFormat)
                .setValue(QStringLiteral("database/password"), QStringLiteral("other"));
        else if (arrange == QLatin1String("garbage")) {
            QFile file(folder().dataFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Overwrites the data file with 4096 identical bytes, so the file exists but cannot
            // open as a database.
            file.write(QByteArray(4096, '\x5a'));
        }
        // Filling the list with a marker means a passing comparison proves that startup replaced
        // every entry, in the failing cases as well.
        session().FeatureCodes.fill(QStringLiteral("stale"));

        // The guide shows itself a minute on, not 300 ms: on a loaded machine
        // the first paint alone may take longer, and what is checked is that
        // the tables are filled unseen before the guide shows.
        start(QDate(2026, 1, 1), 60'000);
        QCOMPARE(toList(session().FeatureCodes), codes);
        QCOMPARE(bool(session().store), databaseOpen);
        // A successful startup and an armed timer must agree in every row.
        QCOMPARE(window->startupSucceeded(), guideTimer);
        QCOMPARE(timer()->isActive(), guideTimer);
        // A good start loads the guide unseen right after the window first
        // paints, for the reference tables; the timer shows it later.
        if (guideTimer) {
            QTRY_VERIFY(window->referenceTablesFilled());
            QVERIFY(timer()->isActive());
            QVERIFY(!window->guide()->isVisible());
        } else {
            // Gives a deferred load a chance to run, so that finding no tables and no guide means
            // something.
            QTest::qWait(50);
            QVERIFY(!window->referenceTablesFilled());
            QVERIFY(!window->guide());
        }
        // The caption breaks into two lines with CR LF, whatever the startup outcome.
        QCOMPARE(control<QAbstractButton>(QStringLiteral("cmdTDA"))->text(),
                 QStringLiteral("הוראות\r\nהפעלה"));
    }

    // Firing the timer must act like the guide button: the heading changes from the code editor's
    // heading, the group window closes and the interval stays at 300 ms.
    void timerTicksOnceLikeTheGuideButton()
    {
        start();
        click("cmdCodes");
        QCOMPARE(title(), QStringLiteral("עדכון קודים להפעלת המרכזיה"));
        // Waits until the single shot has fired.
        QTRY_VERIFY(!timer()->isActive());
        QCOMPARE(title(), QStringLiteral("TDA / TDE / NCP"));
        QVERIFY(!window->openGroupWindow());
        QCOMPARE(timer()->interval(), 300);
    }

    // A dialog opened before the start timer's moment keeps its window: the
    // guide comes once the dialog has closed.
    void timerWaitsForAnOpenDialog()
    {
        start();
        click("cmdList");
        QPointer<RegisterWindow> list = window->registerWindow();
        QVERIFY(list);
        bool listStayed = false;
        DialogAnswer slowUser(
            [&](QWidget *dialog) {
                // Waits 600 ms, twice the interval, so the timer's moment passes while the dialog
                // is still open.
                QTest::qWait(timer()->interval() * 2);
                listStayed = list && list->isVisible();
                press(QStringLiteral("cmdQuit"))(dialog);
            },
            QStringLiteral("frm10AddData"));
        // The DialogAnswer callback runs on the dialog with this object name once it appears,
        // records whether the register survived, and then quits.
        list->cmdAddData->click();
        QVERIFY(slowUser.seen());
        QVERIFY(listStayed);
        // The timer fires only after the dialog has closed; it then closes the register and shows
        // the guide.
        QTRY_VERIFY(!timer()->isActive());
        QVERIFY(!window->openGroupWindow());
        QVERIFY(window->guide()->isVisible());
    }

    // The register, the phone book and the code editor: at most one is open.
    void openingButtons()
    {
        start();
        // The guide would otherwise interrupt the sequence of clicks below.
        timer()->stop();
        click("cmdCodes");
        QPointer<CodeEditor> editor = window->codeEditor();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(window->openGroupWindow()->pos(), QPoint(0, 0));

        // A second click brings the same editor back, so the pointer stays equal.
        click("cmdCodes"); // shown again, not reloaded
        QCOMPARE(window->codeEditor(), editor.data());

        click("cmdList");
        QCOMPARE(title(), QStringLiteral("רשימת קווים ושלוחות"));
        // The editor is destroyed later, not during the click, so the QPointer is polled until it
        // clears.
        QTRY_VERIFY(!editor);
        QVERIFY(window->registerWindow());
        QCOMPARE(window->openGroupWindow()->widget(), window->registerWindow());

        click("cmdCodes");
        QVERIFY(window->codeEditor());
        click("cmdPhoneB");
        QCOMPARE(title(), QStringLiteral("ספר טלפונים"));
        QTRY_VERIFY(!window->codeEditor());
        QVERIFY(window->phoneBook());
        // Opening the phone book closes the editor, and the register stays closed from before.
        QVERIFY(!window->registerWindow());
    }

    void windowsThatNeedTheDataFile_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("register") << "cmdList";
        QTest::newRow("phone book") << "cmdPhoneB";
        QTest::newRow("code editor") << "cmdCodes";
    }
    void windowsThatNeedTheDataFile()
    {
        QFETCH(QString, button);
        QVERIFY(QFile::remove(folder().dataFile()));
        start();
        // Catches the message box the click raises, so its text can be read and the test does not
        // block.
        MessageAnswer reply;
        window->findChild<QAbstractButton *>(button)->click();
        QCOMPARE(reply.message(), QStringLiteral("לא ניתן לפתוח את קובץ הנתונים"));
        QVERIFY(!window->openGroupWindow());
    }

    void companyLabelBeforeJuly2008_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("shown");
        // The first row is the last day the label shows and the second is the first day it is
        // hidden, pinning the boundary.
        QTest::newRow("6 July 2008") << QDate(2008, 7, 6) << true;
        QTest::newRow("7 July 2008") << QDate(2008, 7, 7) << false;
        QTest::newRow("later") << QDate(2026, 12, 13) << false;
    }
    void companyLabelBeforeJuly2008()
    {
        QFETCH(QDate, today);
        QFETCH(bool, shown);
        start(today);
        QCOMPARE(control<QLabel>(QStringLiteral("lblZerakon"))->isVisible(), shown);
    }

    void sizeStaysFixed()
    {
        start();
        const QSize fixed = window->size();
        // The size is fixed at 1007 by 616; neither a resize nor a minimize and restore changes
        // it, and there is no maximize button.
        QCOMPARE(fixed, QSize(1007, 616));
        window->resize(1400, 900);
        QCOMPARE(window->size(), fixed);
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        window->showMinimized();
        window->showNormal();
        QCOMPARE(window->size(), fixed);
    }

    void topBarButtonsInReadingOrder()
    {
        start();
        QList<QAbstractButton *> leftToRight;
        // The buttons are listed left to right; each tip below pairs with its button by index, and
        // every x must exceed the one before it.
        for (const char *name : {"cmdPhoneB", "cmdList", "cmdCodes", "cmdTDA", "cmdExit"})
            leftToRight << control<QAbstractButton>(QString::fromLatin1(name));
        const QStringList tips{QStringLiteral("ספר טלפונים"), QStringLiteral("רשימת קווים ושלוחות"),
                               QStringLiteral("קודי הפעלה"), QStringLiteral("הוראות הפעלה"),
                               QStringLiteral("יציאה")};
        for (int i = 0; i < leftToRight.size(); ++i) {
            QCOMPARE(leftToRight[i]->toolTip(), tips[i]);
            if (i > 0)
                QVERIFY(leftToRight[i]->x() > leftToRight[i - 1]->x());
        }
        QCOMPARE(window->windowTitle(), QStringLiteral("Vantiro TDA\\TDE\\NCP"));
    }

    void longestTitleIsNotClipped()
    {
        start();
        // The code editor's heading serves as the longest title; its drawn width must fit the
        // label.
        click("cmdCodes");
        const QLabel *label = control<QLabel>(QStringLiteral("lblPBXtype"));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    }

    void exitUnloadsChildrenThenReleasesTheFile()
    {
        start();
        click("cmdCodes");
        QPointer<QMdiSubWindow> editor = window->openGroupWindow();
        click("cmdExit");
        // Exit hides the window and drops the store at once, while the editor's sub-window goes
        // later, hence the polling.
        QVERIFY(!window->isVisible());
        QVERIFY(!session().store);
        QTRY_VERIFY(!editor);
    }
};

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
