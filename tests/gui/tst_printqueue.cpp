/*
 * Prints the register through a print server of the test's own with two queues, and checks the
 * output files the server collects. main starts the CupsSandbox before QApplication and keeps a
 * pointer to it in printServer for the tests. Each test fills the stations table, opens a
 * RegisterWindow and presses its print button. openChooser answers the printer chooser through
 * DialogAnswer, records what it listed and selected, and runs the test's action on it. Tests take
 * a snapshot of the server's output files before printing and then wait for a new one, whose pages
 * they count.
 */
#include "support/CupsSandbox.h"
#include "support/PdfText.h"
#include "support/TestFolder.h"
#include "support/gui/Dialogs.h"
#include "support/gui/GuiTestBase.h"
#include "widgets/PictureButton.h"
#include "windows/Session.h"
#include "windows/registers/RegisterPrintDialog.h"
#include "windows/registers/RegisterWindow.h"

#include <QApplication>
#include <QListWidget>
#include <QPrinterInfo>
#include <QTest>

#include <cstdio>

// The register printed through a real print queue: a print server of the
// test's own with two cups-pdf queues, chosen in the printer chooser.
namespace {
// Set by main before the tests run; it points to a server on main's stack that lives until qExec
// returns.
CupsSandbox *printServer = nullptr;
// The queues main creates; the first is expected to be the default printer.
const QString FirstQueue = QStringLiteral("PbxQueueA");
const QString SecondQueue = QStringLiteral("PbxQueueB");
} // namespace

class tst_PrintQueue : public GuiTestBase {
    Q_OBJECT

private:
    std::unique_ptr<RegisterWindow> window;

    void openRegister(int entries)
    {
        // Each entry's name is a fixed word followed by its number, all in one group.
        folder().sql(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO stations (data_number, data_name, data_group) "
                           "SELECT i, 'שם ' || i, 'כללי' FROM n")
                .arg(entries));
        session().store = folder().openStore();
        window = std::make_unique<RegisterWindow>(session());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // What openChooser saw: the queue names listed, the item current on opening, and whether the
    // chooser was still visible after the action.
    struct ChooserSeen {
        QStringList printers;
        QString selected;
        bool stayedOpen = false;
    };

    // Presses the print button and lets action answer the chooser; returns what it listed.
    ChooserSeen openChooser(const std::function<void(RegisterPrintDialog *)> &action)
    {
        ChooserSeen seen;
        // The handler runs on the dialog named frm21PrintFile and fills seen by reference; answer
        // stays alive until this function returns, after the click.
        DialogAnswer answer(
            [&](QWidget *dialog) {
                auto *chooser = static_cast<RegisterPrintDialog *>(dialog);
                for (int i = 0; i < chooser->lstPrinter->count(); ++i)
                    seen.printers << chooser->lstPrinter->item(i)->text();
                if (chooser->lstPrinter->currentItem())
                    seen.selected = chooser->lstPrinter->currentItem()->text();
                action(chooser);
                // Choosing and cancelling both close it at once; one left open fails the test, not hangs it.
                if (chooser->isVisible()) {
                    seen.stayedOpen = true;
                    chooser->reject();
                }
            },
            QStringLiteral("frm21PrintFile"));
        window->cmdPrint->click();
        // A chooser that never opened leaves seen empty and only warns here; the caller's checks
        // then fail.
        if (!answer.seen())
            qWarning("the printer chooser did not open");
        return seen;
    }

    static void select(RegisterPrintDialog *chooser, const QString &printer)
    {
        // Matches the exact text; with no such queue the chooser keeps its current item.
        const auto items = chooser->lstPrinter->findItems(printer, Qt::MatchExactly);
        if (!items.isEmpty())
            chooser->lstPrinter->setCurrentItem(items.first());
    }

private slots:
    void init() { GuiTestBase::init(); }
    void cleanup()
    {
        window.reset();
        GuiTestBase::cleanup();
    }

    void serverListsTheQueues()
    {
        // Qt lists the sandbox's queues in this order, with the first as default.
        QCOMPARE(QPrinterInfo::availablePrinterNames(), (QStringList{FirstQueue, SecondQueue}));
        QCOMPARE(QPrinterInfo::defaultPrinterName(), FirstQueue);
        openRegister(1);
        QVERIFY(window->cmdPrint->isEnabled());
    }

    // OK, a double click and the space key in the list all print at once on the chosen queue.
    void choosingPrints_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("double click") << "double";
        QTest::newRow("space key") << "space";
    }
    void choosingPrints()
    {
        QFETCH(QString, how);
        openRegister(40);
        const QStringList before = printServer->outputFiles();
        // The second queue is chosen rather than the default, so PrintTarget shows the choice took
        // effect.
        const ChooserSeen seen = openChooser([&](RegisterPrintDialog *chooser) {
            select(chooser, SecondQueue);
            QListWidget *list = chooser->lstPrinter;
            if (how == QLatin1String("ok")) {
                chooser->cmdOK->click();
            } else if (how == QLatin1String("double")) {
                const QRect item = list->visualItemRect(list->currentItem());
                // A single click makes the item current under the mouse before the double click.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
            } else {
                QTest::keyClick(list, Qt::Key_Space);
            }
        });
        QVERIFY(!seen.stayedOpen);
        QCOMPARE(seen.printers, (QStringList{FirstQueue, SecondQueue}));
        QCOMPARE(session().PrintTarget, SecondQueue);
        // No modal dialog may remain after the choice.
        QVERIFY(!QApplication::activeModalWidget());

        // Waits for a file in the output folder that was not in the snapshot; returns empty if
        // none arrives.
        const QString document = printServer->waitForNewOutput(before);
        QVERIFY2(!document.isEmpty(),
                 qPrintable(QStringLiteral("no document in %1").arg(printServer->outputFolder())));
        QCOMPARE(pdfPageCount(document), 2); // 40 entries: 29 and 11
        // Removed so files do not pile up in the server's output folder across rows.
        QFile::remove(document);
    }

    void chooserPreselectsTheDefaultThenTheLastChosen()
    {
        openRegister(3);
        ChooserSeen seen = openChooser([](RegisterPrintDialog *chooser) { chooser->cmdCancel->click(); });
        // The first opening preselects the server's default queue.
        QCOMPARE(seen.selected, FirstQueue);
        QVERIFY(session().PrintTarget.isEmpty()); // cancelling chooses nothing

        const QStringList before = printServer->outputFiles();
        openChooser([](RegisterPrintDialog *chooser) {
            select(chooser, SecondQueue);
            chooser->cmdOK->click();
        });
        const QString document = printServer->waitForNewOutput(before);
        QVERIFY(!document.isEmpty());
        QFile::remove(document);

        seen = openChooser([](RegisterPrintDialog *chooser) { chooser->cmdCancel->click(); });
        // After printing on the second queue, the next opening preselects that queue.
        QCOMPARE(seen.selected, SecondQueue);
    }
};

int main(int argc, char **argv)
{
    // The print server comes first: Qt's printing support asks it for the queues.
    CupsSandbox server({FirstQueue, SecondQueue});
    // If the server fails to start, no test runs and the process returns 1.
    if (!server.failure().isEmpty()) {
        std::fprintf(stderr, "FAIL: no print server for the print queue tests: %s\n",
                     qPrintable(server.failure()));
        return 1;
    }
    printServer = &server;
    // Created only after the server is up, as the comment above requires.
    QApplication app(argc, argv);
    tst_PrintQueue test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printqueue.moc"
