// Every window's main controls stand where their layout tables put them: the
// twips of the tables, turned into logical pixels the way the windows do.

#include "support/TestFolder.h"
#include "support/gui/GuideControls.h"
#include "support/gui/ModalGuard.h"
#include "widgets/Grid.h"
#include "widgets/MessageDialog.h"
#include "widgets/PageSurface.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Session.h"
#include "windows/codes/CodeEditor.h"
#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"
#include "windows/phonebook/PhoneBookEntryDialog.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/AddRegisterEntryDialog.h"
#include "windows/registers/EditRegisterEntryDialog.h"
#include "windows/registers/RegisterPrintDialog.h"
#include "windows/registers/RegisterWindow.h"

#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <map>

namespace {

// How many lines a text's bounding rectangle holds.
int wrappedLines(const QRect &needed, const QFontMetrics &metrics)
{
    // Rounds the rectangle's height plus one leading to whole line spacings, never fewer than one.
    // With a line spacing of 16 and a leading of 1, a height of 47 gives (47 + 1) / 16 = 3 lines.
    // An empty rectangle gives round(1 / 16) = 0, which qMax lifts to 1.
    return qMax(1, qRound(qreal(needed.height() + metrics.leading()) / metrics.lineSpacing()));
}

// A field the layout table leaves open.
constexpr int Open = -1;

// One control's place in twips, as its layout table gives it. Any field set to Open is not
// compared.
struct Place {
    int left, top, width, height;
};

} // namespace

// Registers Place with Qt's meta-type system so that it can fill a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(Place)

class tst_Geometry : public QObject {
    Q_OBJECT

    // The windows are made once for every test: one guard watches them all.
    ModalGuard guard;
    // The session used while no main window exists. initTestCase resets it, and cleanupTestCase
    // falls back to it once main has been reset.
    Session session;
    // What the windows under test share: the main window's once it runs.
    Session &shared() { return main ? main->session() : session; }

private:
    // The data folder the main window is opened on. It lives for the whole test case.
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<MainWindow> main;
    // Owns every window except the main and guide windows, keyed by the layout name the data rows
    // use.
    std::map<QString, std::unique_ptr<QWidget>> windows;

    // Maps a layout name to its widget. The main and guide windows come from main, and all the
    // others come from the map. An unknown name gives nullptr, which controls() rejects with
    // QVERIFY(top).
    QWidget *window(const QString &name) const
    {
        if (name == QLatin1String("frm01Main"))
            return main.get();
        if (name == QLatin1String("frm02TDA"))
            return main->guide();
        const auto found = windows.find(name);
        return found == windows.end() ? nullptr : found->second.get();
    }

    // Names the data row "window control", for example "frm01Main cmdExit". The three values are
    // streamed in the same order as the columns declared in controls_data.
    static void row(const char *window, const char *control, Place place)
    {
        QTest::addRow("%s %s", window, control)
            << QString::fromLatin1(window) << QString::fromLatin1(control) << place;
    }

private slots:
    // Order matters here. The folder is seeded with one stations row and one my_phone row before
    // the main window opens on it with a fixed date. QTRY_VERIFY then polls until the guide window
    // exists, because frm02TDA is looked up through it.
    void initTestCase()
    {
        session = {};
        folder = std::make_unique<TestFolder>();
        folder->sql(QStringLiteral("INSERT INTO stations VALUES ('100', 'a', 'b');"
                                   "INSERT INTO my_phone VALUES ('a', '1', '2', 'c', 'd', 'e');"));
        main = std::make_unique<MainWindow>(MainWindowOptions{folder->path(), QDate(2008, 1, 1)});
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QTRY_VERIFY(main->guide());

        // From here on shared() returns the main window's session, so every window below is built
        // over it.
        auto *registerWindow = new RegisterWindow(shared());
        auto *book = new PhoneBookWindow(shared());
        // The two windows are handed to the map only after being created with plain new, because
        // the dialogs below are made from them.
        windows["Frm09UpDate"].reset(registerWindow);
        windows["frm13Book"].reset(book);
        windows["frm12code"] = std::make_unique<CodeEditor>(shared());
        windows["frm10AddData"] = registerWindow->newAddDialog();
        // The edit dialog is opened on the first entry's id.
        windows["frm11EditData"] = registerWindow->newEditDialog(registerWindow->entries()->id(0));
        windows["frm14AddP"] = book->newEntryDialog(NoEntry);
        windows["frm21PrintFile"] = registerWindow->newPrintDialog();
        windows["frm42MSG"] = std::make_unique<MessageDialog>();
    }
    // The windows go first: they were built over the main window's session. With main reset,
    // shared() falls back to the member session, and its store is reset.
    void cleanupTestCase()
    {
        windows.clear();
        main.reset();
        shared().store.reset();
    }

    // Position and size of each control in its parent; a window's row gives its size.
    void controls_data()
    {
        // The column order must match the order in which row() streams its values.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<Place>("place");

        // A window's own row leaves left and top open, so only its size is checked.
        row("frm01Main", "frm01Main", {Open, Open, 15105, 9240});
        row("frm01Main", "Picture1", {0, 0, 15105, 735});
        row("frm01Main", "lblPBXtype", {300, 120, 5295, 495});
        row("frm01Main", "cmdPhoneB", {8400, 0, 1335, 735});
        row("frm01Main", "cmdList", {9720, 0, 1335, 735});
        row("frm01Main", "cmdCodes", {11040, 0, 1335, 735});
        row("frm01Main", "cmdTDA", {12360, 0, 1335, 735});
        row("frm01Main", "cmdExit", {13680, 0, 1440, 735});
        // The bottom strip's top is worked out from the form's height: 9240 - 630 = 8610 twips.
        row("frm01Main", "Picture3", {0, 9240 - 630, 15105, 630});
        // This width is larger than the window's 15105 twips, and its height is left open.
        row("frm01Main", "Line1", {0, 0, 16000, Open});
        row("frm01Main", "lblLogo", {360, 120, 2295, 495});
        row("frm01Main", "lblZerakon", {13200, 120, 1695, 375});

        row("frm02TDA", "frm02TDA", {Open, Open, 15240, 7890});
        row("frm02TDA", "Picture2", {0, 0, 15240, 375});
        row("frm02TDA", "lblKot", {1060, 15, 7715, 300});
        row("frm02TDA", "Label2_1", {9480, 15, 2805, 300});
        row("frm02TDA", "Label1_3", {12720, 15, 2055, 300});
        // All seven panels share one place, and each one is checked on its own.
        for (const char *panel : {"picText", "picPhones", "picDemo1", "pic7665Demo", "picButt7636",
                                  "picProgB", "picTichnutKlali"})
            row("frm02TDA", panel, {120, 480, 8895, 7215});
        row("frm02TDA", "ImageDemo1", {240, 240, 8400, 6420});
        row("frm02TDA", "imgDemo7665", {0, 240, 9000, 6705});
        row("frm02TDA", "TVW1", {9240, 480, 3315, 7200});
        row("frm02TDA", "cmdNT", {13080, 840, 1575, 1080});
        row("frm02TDA", "cmdDT", {13080, 2160, 1575, 1080});
        row("frm02TDA", "cmdT7600", {13080, 3480, 1575, 1080});
        row("frm02TDA", "cmdSimple", {13080, 4800, 1575, 1080});
        row("frm02TDA", "lblGridLetters", {240, 1560, 4395, 255});
        row("frm02TDA", "GridLetters", {240, 1920, 4395, 4905});
        row("frm02TDA", "cmdShowL", {5280, 2520, 1935, 375});
        row("frm02TDA", "imgScreen", {1560, 120, 5805, 2850});
        row("frm02TDA", "lblNT", {4920, 360, 3735, 4935});
        row("frm02TDA", "lblNT366", {5520, 6120, 2775, 375});
        row("frm02TDA", "lblDT321", {240, 360, 2775, 375});
        // Listed in index order: entry i is checked against the control Image1_i.
        const std::array<Place, 11> photographs{{{240, 720, 4875, 4935},
                                                 {240, 720, 4875, 4920},
                                                 {240, 720, 4875, 4605},
                                                 {240, 720, 4875, 4635},
                                                 {240, 840, 4875, 4920},
                                                 {240, 720, 4875, 4920},
                                                 {240, 720, 4875, 4920},
                                                 {240, 720, 4875, 4635},
                                                 {240, 600, 4800, 5295},
                                                 {360, 720, 4665, 5070},
                                                 {120, 720, 4800, 5355}}};
        // The temporary QByteArray lives to the end of the full expression, so constData() stays
        // valid while row() copies it.
        for (std::size_t i = 0; i < photographs.size(); ++i)
            row("frm02TDA", QByteArray("Image1_" + QByteArray::number(int(i))).constData(), photographs[i]);
        // These two grow rightward, inside their panel, to the sum of their
        // columns' widths, which is a little more than the grid's.
        row("frm02TDA", "GridButtons", {120, 60, Open, 7065});
        // These three end where the page's lines end (tst_reftables).
        row("frm02TDA", "GridCodes", {Open, 3000, Open, 2895});
        row("frm02TDA", "lblTkalali", {Open, 40, 7680, 2160});
        row("frm02TDA", "gridFeature", {Open, 2280, 8325, 4695});

        // Three columns of twelve, read from the right: the boxes' right edges,
        // and a row every 400 twips from 1200.
        const std::array<int, 3> rightEdges{14595, 10275, 4755};
        // slot / 12 picks the column from rightEdges and slot % 12 picks the row. For example,
        // slot 13 gives left 10275 - 1335 = 8940 and top 1200 + 400 * 1 = 1600.
        for (int slot = 0; slot < 36; ++slot) {
            const QByteArray name = "Text1_" + QByteArray::number(slot);
            row("frm12code", name.constData(),
                {rightEdges[slot / 12] - 1335, 1200 + 400 * (slot % 12), 1335, 300});
        }

        row("frm42MSG", "frm42MSG", {Open, Open, 5085, 2115});
        // These are the two-button places; messageWithOneButton checks OK's place when Cancel is
        // hidden.
        row("frm42MSG", "lblMSG", {435, 300, 4215, 735});
        row("frm42MSG", "cmdOK", {2775, 1200, 1695, 615});
        row("frm42MSG", "cmdCancel", {615, 1200, 1695, 615});

        // Only the size of these two windows is checked.
        row("Frm09UpDate", "Frm09UpDate", {Open, Open, 15270, 7950});
        row("frm13Book", "frm13Book", {Open, Open, 15360, 7890});

        // The add and edit dialogs share one layout. The three labels' heights are left open.
        for (const char *dialog : {"frm10AddData", "frm11EditData"}) {
            row(dialog, dialog, {Open, Open, 5595, 3270});
            row(dialog, "lblKoteret", {1245, 120, 3255, 375});
            row(dialog, "lblNum", {3765, 600, 1335, Open});
            row(dialog, "lblName", {3765, 1200, 1335, Open});
            row(dialog, "lblGroup", {3765, 1800, 1335, Open});
            row(dialog, "txtName", {525, 1200, 3255, 420});
            row(dialog, "txtGroup", {525, 1800, 3255, 420});
            row(dialog, "cmdOK", {3030, 2400, 1215, 495});
            row(dialog, "cmdQuit", {1350, 2400, 1215, 495});
        }
        // The two dialogs differ only in the first field: an input box in one, a label in the
        // other.
        row("frm10AddData", "txtInput", {525, 600, 3255, 420});
        row("frm11EditData", "LblDataFromList", {525, 600, 3255, 420});

        row("frm14AddP", "frm14AddP", {Open, Open, 5595, 5055});

        row("frm21PrintFile", "frm21PrintFile", {Open, Open, 6000, 4305});
        row("frm21PrintFile", "lstPrinter", {413, 600, 5175, 2730});
        row("frm21PrintFile", "cmdOK", {3353, 3480, 1215, 495});
        row("frm21PrintFile", "cmdCancel", {1433, 3480, 1215, 495});
    }
    // A window row compares only the size, taken as a rectangle at the origin. Any other control
    // is found by object name, and its geometry is relative to its parent. Each field that is not
    // Open is compared with tw() of its twips.
    void controls()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(Place, place);

        QWidget *top = this->window(window);
        QVERIFY(top);
        // findChild searches all descendants and returns the first widget with that name.
        QWidget *widget = control == window ? top : top->findChild<QWidget *>(control);
        QVERIFY2(widget, qPrintable(control));
        const QRect actual = control == window ? QRect(QPoint(), top->size()) : widget->geometry();
        if (place.left != Open)
            QCOMPARE(actual.x(), tw(place.left));
        if (place.top != Open)
            QCOMPARE(actual.y(), tw(place.top));
        if (place.width != Open)
            QCOMPARE(actual.width(), tw(place.width));
        if (place.height != Open)
            QCOMPARE(actual.height(), tw(place.height));
    }

    // The one-button message puts OK near the middle.
    void messageWithOneButton()
    {
        // Both values start opposite to what is expected, so a lambda that never runs fails the
        // checks below. A failed QVERIFY inside the lambda only leaves the lambda; the defaults
        // then fail those checks.
        QPoint ok;
        bool cancelShown = true;
        // A zero-delay timer fires once the modal message has started its own event loop. Escape
        // then closes the message, so Mmsg returns.
        QTimer::singleShot(0, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            ok = dialog->findChild<QWidget *>(QStringLiteral("cmdOK"))->pos();
            cancelShown = dialog->findChild<QWidget *>(QStringLiteral("cmdCancel"))->isVisible();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        Mmsg(QStringLiteral("x"), MessageButtons::OK);
        // With Cancel hidden, OK sits at 1635 twips instead of the two-button place of 2775.
        QCOMPARE(ok, QPoint(tw(1635), tw(1200)));
        QVERIFY(!cancelShown);
    }

    // The 12-point page text stays on the surface: no line runs past its left
    // edge, and the last line ends above its bottom edge.
    void pagesStayOnTheSurface()
    {
        GuideWindow *guide = main->guide();
        PageSurface *surface = control<PageSurface>(guide, "picText");
        // Integer division gives the whole rows that fit. For example, a height of 480 with a
        // pitch of 20 gives rows 0 to 23.
        const int rows = surface->height() / PageSurface::linePitch();
        int lines = 0;
        for (PictureButton *family :
             {control<PictureButton>(guide, "cmdNT"), control<PictureButton>(guide, "cmdDT"),
              control<PictureButton>(guide, "cmdT7600"), control<PictureButton>(guide, "cmdSimple")}) {
            // Clicking a family button refills the tree, so the topics are collected before any
            // page is shown.
            family->click();
            QStringList topics;
            for (QTreeWidgetItemIterator it(control<QTreeWidget>(guide, "TVW1")); *it; ++it)
                topics << (*it)->text(0);
            for (const QString &topic : topics) {
                guide->ShowTopic(topic);
                for (const PageSurface::PrintedLine &line : surface->printedLines()) {
                    ++lines;
                    // A printed line holding "\r\n" fills more than one row. For example, "a\r\nb"
                    // starting at row 5 covers rows 5 and 6.
                    const int lineRows = int(line.text.count(QStringLiteral("\r\n"))) + 1;
                    for (int row = line.row; row < line.row + lineRows; ++row) {
                        QVERIFY2(row < rows, qPrintable(family->objectName() + u' ' + topic));
                        QVERIFY2(surface->textLeft(row) >= 0,
                                 qPrintable(family->objectName() + u' ' + topic));
                    }
                }
            }
        }
        // Without this check, families that drew nothing would pass the loop unchecked.
        QVERIFY(lines > 1000); // every family's pages were drawn
        // The windows are shared by every test, so the guide is left on its first family.
        control<PictureButton>(guide, "cmdNT")->click();
    }

    // Every node's text is shown whole inside the tree's width: a long text
    // wraps within its row, and no sideways scroll bar covers the chosen node.
    void treeShowsWholeNodeTexts()
    {
        GuideWindow *guide = main->guide();
        QTreeWidget *tree = control<QTreeWidget>(guide, "TVW1");
        // Every node is expanded and laid out first, so visualItemRect gives a real rectangle for
        // each one.
        tree->expandAll();
        tree->doItemsLayout();
        int widest = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QString text = (*it)->text(0);
            const QRect rect = tree->visualItemRect(*it);
            QVERIFY2(rect.left() >= 0 && rect.right() < tree->viewport()->width(), qPrintable(text));
            // The style keeps a margin on either side of the text.
            const int room =
                rect.width()
                - 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
            // The 1000-pixel height lets the text wrap to as many lines as it needs without being
            // cut.
            const QRect needed =
                tree->fontMetrics().boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, text);
            // The wrapped text must fit the room in width, and its line count times the font
            // height must fit within the row's height.
            QVERIFY2(needed.width() <= room
                         && wrappedLines(needed, tree->fontMetrics()) * tree->fontMetrics().height()
                                <= rect.height(),
                     qPrintable(text));
            widest = qMax(widest, tree->fontMetrics().horizontalAdvance(text));
        }
        QCOMPARE(tree->textElideMode(), Qt::ElideNone);
        // The longest texts are wider than the tree: they wrap, it does not scroll.
        QVERIFY(widest > tree->viewport()->width());
        QVERIFY(!tree->horizontalScrollBar()->isVisible());
        // The tree is collapsed again for the tests that follow on the same window.
        tree->collapseAll();
    }
};

QTEST_MAIN(tst_Geometry)
#include "tst_geometry.moc"
