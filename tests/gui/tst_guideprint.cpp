// The guide on paper from the guide window: the print button and Ctrl+P, the
// print preview, and "save as PDF" with the session's codes. Qt's own windows
// come up as the program has them: Hebrew, right to left, in one font.

#include "support/PdfText.h"
#include "support/TestFolder.h"
#include "support/gui/Dialogs.h"
#include "support/gui/GuiTestBase.h"
#include "support/gui/GuideClicks.h"
#include "support/gui/GuideControls.h"
#include "support/gui/TestSession.h"
#include "widgets/QtHebrew.h"
#include "windows/Session.h"
#include "windows/guide/GuidePrinting.h"
#include "windows/guide/GuideWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>

// Test class for printing from the guide window. Each test gets a fresh guide window, built in
// init on the session and test folder that GuiTestBase provides. The window is held in a
// unique_ptr so that cleanup can delete it before the base tears down.
class tst_GuidePrint : public GuiTestBase {
    Q_OBJECT

    std::unique_ptr<GuideWindow> guide;

    // Gives the actions of the guide's child menu with this object name, or an empty list when
    // there is none, so a size check fails plainly instead of dereferencing null.
    QList<QAction *> menuActions(const QString &menuName)
    {
        auto *menu = guide->findChild<QMenu *>(menuName);
        return menu ? menu->actions() : QList<QAction *>{};
    }

    // True when at least one character lies in U+05D0..U+05EA, the Hebrew letters. One Hebrew
    // letter among Latin text is enough, and an empty string gives false.
    static bool hebrew(const QString &text)
    {
        return std::any_of(text.begin(), text.end(),
                           [](QChar c) { return c >= u'\u05D0' && c <= u'\u05EA'; });
    }

private slots:
    // These checks run once, before any test. Without the installed Hebrew Qt texts, every later
    // check on Qt's own dialogs would fail, so the run stops here with a message.
    void initTestCase()
    {
        QVERIFY2(QtHebrew::install(*qApp), "Qt's Hebrew texts (qt6-translations-l10n) are not installed");
        // Tooltips must use the application font, and that font must be Arial, so Qt's windows
        // share one font with the program.
        QCOMPARE(QToolTip::font().family(), QApplication::font().family());
        QCOMPARE(QApplication::font().family(), QStringLiteral("Arial"));
    }

    void init()
    {
        GuiTestBase::init();
        // Default codes are put in place before the window is built, so each test starts from them
        // even if an earlier test changed an entry.
        session().FeatureCodes = defaultFeatureCodes();
        // The window is built on the session, placed in the test folder, that the base creates for
        // every test.
        guide = std::make_unique<GuideWindow>(inFolder(session(), folder().path()));
        guide->show();
        QVERIFY(QTest::qWaitForWindowExposed(guide.get()));
    }
    void cleanup()
    {
        // The window goes first, because it was built from the base's session and folder, which
        // the base's cleanup tears down.
        guide.reset();
        GuiTestBase::cleanup();
    }

    void buttonSitsInTheTitleBandAndOffersEveryScope()
    {
        QToolButton *button = guide->findChild<QToolButton *>(QStringLiteral("cmdPrint"));
        QVERIFY(button);
        QVERIFY(button->isVisible());
        // The button must be a child of Picture2 and lie wholly inside its rectangle, without
        // covering the lblKot heading label.
        QCOMPARE(button->parentWidget(), control<QWidget>(guide.get(), "Picture2"));
        QVERIFY(control<QWidget>(guide.get(), "Picture2")->rect().contains(button->geometry()));
        QVERIFY(!button->geometry().intersects(control<QLabel>(guide.get(), "lblKot")->geometry()));
        QCOMPARE(menuActions(QStringLiteral("printMenu")).size(), 6); // four scopes, a rule, the PDF menu
        QCOMPARE(menuActions(QStringLiteral("pdfMenu")).size(), 4);

        // Ctrl+P opens the same menu.
        bool shown = false;
        // The timer is armed before the key press, because the menu may open in its own event loop
        // and the key press would return only once it closes. The lambda records whether the
        // active popup is printMenu and closes it; QTRY_VERIFY waits for either order of events.
        QTimer::singleShot(200, this, [&] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                shown = popup->objectName() == QLatin1String("printMenu");
                popup->close();
            }
        });
        QTest::keyClick(guide.get(), Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY(shown);
    }

    void previewShowsTheCardOnOnePage()
    {
        // Starts at -1, so the compare also fails if no preview dialog or preview widget is ever
        // found.
        int pages = -1;
        // printPreview returns only after its dialog closes, so the timer is armed beforehand and
        // runs inside the dialog's modal loop. There it reads the page count and rejects the
        // dialog to end the call.
        QTimer::singleShot(300, this, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto *view = dialog->findChild<QPrintPreviewWidget *>())
                pages = view->pageCount();
            dialog->reject();
        });
        // The Card scope must fit on exactly one page.
        guide->printing().printPreview(Paper::Scope::Card);
        QCOMPARE(pages, 1);
    }

    // The preview reads right to left: a Hebrew title and tools, the arrow of
    // the next page pointing left, where the next page of a Hebrew book lies.
    void previewIsHebrew()
    {
        QPrintPreviewDialog plain; // as Qt makes it
        // Finds an action of the dialog by Qt's translated label and returns its icon at 24
        // pixels, or a null image when no action has that text.
        const auto iconOf = [](QPrintPreviewDialog *dialog, const char *text) {
            const QString shown = QCoreApplication::translate("QPrintPreviewDialog", text);
            for (QAction *action : dialog->findChildren<QAction *>()) {
                if (action->text() == shown)
                    return action->icon().pixmap(24).toImage();
            }
            return QImage();
        };
        // The icon that an unchanged preview dialog shows for the previous page is the picture
        // that the next-page arrow must show in the guide's right-to-left preview.
        const QImage previous = iconOf(&plain, "Previous page");
        QVERIFY(!previous.isNull());
        bool checked = false;
        QTimer::singleShot(300, this, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Checks sit in an immediately called lambda. A failing QCOMPARE or QVERIFY then
            // returns only from it, and reject() below still runs, so the modal preview always
            // closes. The failure then shows as checked still false.
            [&] {
                QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
                QVERIFY2(hebrew(dialog->windowTitle()), qPrintable(dialog->windowTitle()));
                QAction *next = nullptr;
                for (QAction *action : dialog->findChildren<QAction *>()) {
                    // Actions without text and separators carry nothing to translate. Every other
                    // action needs Hebrew in both its text and its tooltip.
                    if (action->text().isEmpty() || action->isSeparator())
                        continue;
                    QVERIFY2(hebrew(action->text()) && hebrew(action->toolTip()), qPrintable(action->text()));
                    // This Hebrew label picks out the next-page action, whose icon is compared
                    // below.
                    if (action->text() == QStringLiteral("העמוד הבא"))
                        next = action;
                }
                QVERIFY(next);
                QCOMPARE(next->icon().pixmap(24).toImage(), previous);
                checked = true;
            }();
            dialog->reject();
        });
        // A node is chosen first so that the Topic scope has a page to print.
        clickNode(control<QTreeWidget>(guide.get(), "TVW1"), QStringLiteral("חטיפת שיחה"));
        guide->printing().printPreview(Paper::Scope::Topic);
        QVERIFY(checked);
    }

    // Save as PDF asks in Qt's file dialog: Hebrew, right to left, and its
    // date column shows the dates whole.
    void fileDialogIsHebrewWithWholeDates()
    {
        // An empty PDF in the folder gives the file dialog at least one row with a date to check.
        QFile(folder().path() + QStringLiteral("/earlier.pdf")).open(QIODevice::WriteOnly);
        bool checked = false;
        QTimer::singleShot(300, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Wrapped in a lambda for the same reason as in the preview test: a failed check still
            // reaches reject().
            [&] {
                QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
                const auto *lookIn = dialog->findChild<QLabel *>(QStringLiteral("lookInLabel"));
                QVERIFY(lookIn && hebrew(lookIn->text()));
                // The detail view is switched on and pointed at the test folder so that the date
                // column exists and lists the file made above.
                dialog->setViewMode(QFileDialog::Detail);
                dialog->setDirectory(folder().path());
                auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
                QVERIFY(details);
                // The rows of the file dialog's model arrive after the directory is set, so the
                // test waits for them. The short wait afterwards lets the view settle its column
                // widths.
                QTRY_VERIFY(details->model()->rowCount(details->rootIndex()) > 0);
                QTest::qWait(100);
                // In Qt's file system model the columns are name, size, type and date modified, so
                // index 3 is the date.
                constexpr int DateColumn = 3;
                for (int row = 0; row < details->model()->rowCount(details->rootIndex()); ++row) {
                    const QString date =
                        details->model()->index(row, DateColumn, details->rootIndex()).data().toString();
                    QVERIFY(!date.isEmpty());
                    // The text width of each date must not exceed the width of its header section.
                    // A date cut short by the column would fail here, and the date text becomes
                    // the failure message.
                    QVERIFY2(details->fontMetrics().horizontalAdvance(date)
                                 <= details->header()->sectionSize(DateColumn),
                             qPrintable(date));
                }
                checked = true;
            }();
            dialog->reject();
        });
        guide->printing().askSavePdf(Paper::Scope::Card);
        QVERIFY(checked);
    }

    // A tooltip of many lines opens above its control, clear of what lies below.
    void longTooltipOpensAbove()
    {
        // A 400 by 400 window holds a box near its bottom, at y 300. The tip's 15 lines could not
        // open below the box without running past that area.
        QWidget window;
        window.resize(400, 400);
        auto *box = new QLineEdit(&window);
        box->setGeometry(150, 300, 100, 24);
        QStringList lines;
        for (int i = 0; i < 15; ++i)
            lines << QStringLiteral("*7 %1").arg(i);
        box->setToolTip(lines.join(u'\n'));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A synthetic tooltip help event, at the box centre in local and global coordinates, asks
        // Qt to show the box's tooltip as a hover would.
        QHelpEvent help(QEvent::ToolTip, box->rect().center(), box->mapToGlobal(box->rect().center()));
        QApplication::sendEvent(box, &help);
        QWidget *tip = nullptr;
        // Qt shows its tooltip as a top-level widget of class QTipLabel. The test polls until a
        // visible one appears.
        QTRY_VERIFY((tip = [] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->inherits("QTipLabel") && top->isVisible())
                    return top;
            }
            return static_cast<QWidget *>(nullptr);
        }()));
        // Compared in global coordinates: the tip's bottom row must lie above the box's top-left
        // point.
        QVERIFY2(tip->geometry().bottom() < box->mapToGlobal(QPoint(0, 0)).y(),
                 qPrintable(QStringLiteral("tip down to %1, box from %2")
                                .arg(tip->geometry().bottom())
                                .arg(box->mapToGlobal(QPoint(0, 0)).y())));
        // The tip is hidden so it does not stay open into later tests.
        QToolTip::hideText();
    }

    void pdfCarriesTheCodesTheEditorSet()
    {
        // What the code editor writes into the session when the user saves.
        session().FeatureCodes[13] = QStringLiteral("*4188");
        // A topic is chosen so that Topic scope has a page, with the changed code, to save.
        clickNode(control<QTreeWidget>(guide.get(), "TVW1"), QStringLiteral("חטיפת שיחה"));
        const QString pdf = folder().path() + QStringLiteral("/page.pdf");
        QVERIFY(guide->printing().savePdf(Paper::Scope::Topic, pdf));
        // pdfPages presumably gives the text of each page; the pages are joined so that a search
        // spans them all.
        QCOMPARE(pdfPageCount(pdf), 1);
        const QString text = pdfPages(pdf).join(QLatin1Char('\n'));
        QVERIFY(text.contains(QStringLiteral("*4188")));
        // "*4188" itself begins with "*41", so only the trailing space makes this a check that no
        // shorter code stands alone in the text.
        QVERIFY(!text.contains(QStringLiteral("*41 ")));
        // section(" - ", -1) takes what follows the heading's last " - ". For "A - B - C" that is
        // "C", the part the PDF must carry.
        QVERIFY(
            text.contains(control<QLabel>(guide.get(), "lblKot")->text().section(QStringLiteral(" - "), -1)));
    }

    void neverWritesOverTheDataFile()
    {
        // The data file's size is taken before the attempt, so it can be checked afterwards that
        // nothing was written to it.
        const QString data = folder().dataFile();
        const qint64 size = QFileInfo(data).size();
        // The answer object exists before the call so it is in place when the message comes up.
        // seen() then confirms that a message appeared.
        MessageAnswer answer;
        QVERIFY(!guide->printing().savePdf(Paper::Scope::Card, data));
        QVERIFY(answer.seen());
        QCOMPARE(QFileInfo(data).size(), size);
    }

    void pageWithoutAChosenNodeSaysSo()
    {
        // No node has been clicked since init, so Branch scope has nothing to print. The save must
        // fail with a message and leave no file.
        MessageAnswer answer;
        const QString pdf = folder().path() + QStringLiteral("/none.pdf");
        QVERIFY(!guide->printing().savePdf(Paper::Scope::Branch, pdf));
        QVERIFY(answer.seen());
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_MAIN(tst_GuidePrint)
#include "tst_guideprint.moc"
