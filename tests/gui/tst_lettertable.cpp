// The keypad letter table as the start-up of the main window fills it, and the
// toggle button of the two name pages that shows and hides it.

#include "support/TestFolder.h"
#include "support/gui/GuiTestBase.h"
#include "support/gui/GuideClicks.h"
#include "support/gui/GuideControls.h"
#include "widgets/Grid.h"
#include "widgets/PictureButton.h"
#include "windows/Session.h"
#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QTest>
#include <QTreeWidget>

namespace {

// Caption of the toggle while the table is hidden; the toggle tests compare the button's text
// against it and against the next caption to tell the two states apart.
const QString ShowCaption = QStringLiteral("הצג טבלת אותיות");
const QString HideCaption = QStringLiteral("הסתר טבלת אותיות");
// Tree captions of the two name pages, the only pages in these tests that show the toggle;
// clickNode selects them in the guide's tree.
const QString ExtensionNames = QStringLiteral("הזנת שמות לשלוחות");
const QString SpeedDialNames = QStringLiteral("הזנת שמות למספרים בח.מקוצר");

} // namespace

class tst_LetterTable : public GuiTestBase {
    Q_OBJECT

    // What the windows under test share: the main window's once it runs.
    Session &shared() { return window ? window->session() : session(); }

private:
    std::unique_ptr<MainWindow> window;

    // The main window started as the program starts it; its timer shows the guide.
    GuideWindow *start()
    {
        // The start date is fixed so every run starts up with the same date.
        window = std::make_unique<MainWindow>(MainWindowOptions{folder().path(), QDate(2026, 1, 1)});
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        if (!QTest::qWaitFor([this] { return window->guide() && window->guide()->isVisible(); }))
            return nullptr;
        return window->guide();
    }

    // The grid and its caption label must both be visible; tableHidden checks isHidden rather than
    // negating this, so a widget hidden only through a hidden parent does not count as hidden
    // here.
    static bool tableShown(const GuideWindow *guide)
    {
        return control<Grid>(guide, "GridLetters")->isVisible()
               && control<QLabel>(guide, "lblGridLetters")->isVisible();
    }
    static bool tableHidden(const GuideWindow *guide)
    {
        return control<Grid>(guide, "GridLetters")->isHidden()
               && control<QLabel>(guide, "lblGridLetters")->isHidden();
    }

private slots:
    void init() { GuiTestBase::init(); }
    void cleanup()
    {
        // The main window is destroyed before the base cleanup runs, so no window from this test
        // outlives it.
        window.reset();
        GuiTestBase::cleanup();
    }

    // The guide is loaded unseen during the start-up, before the area has its
    // size; shown by the timer, it fills the area all the same.
    void guideLoadedForTheTableFillsTheArea()
    {
        GuideWindow *guide = start();
        QVERIFY(guide);
        // The guide's parent widget must match the MDI viewport exactly, even though the guide was
        // built before the viewport had its final size.
        QCOMPARE(guide->parentWidget()->size(), window->mdiArea->viewport()->size());
    }

    void startupFillsTheTable()
    {
        GuideWindow *guide = start();
        QVERIFY(guide);
        const Grid *grid = control<Grid>(guide, "GridLetters");
        // The grid has thirteen rows: a heading row plus the twelve keys 1 to 9, 0, * and #. It
        // has ten columns: the key column plus nine press columns, headed 1 to 9.
        QCOMPARE(grid->rows(), 13);
        QCOMPARE(grid->cols(), 10);
        QVERIFY(grid->textMatrix(0, 0).isEmpty());
        for (int col = 1; col < 10; ++col)
            QCOMPARE(grid->textMatrix(0, col), QString::number(col));
        // The key column is 740 wide and each of the other nine is 400, so the total is 740 + 9 ×
        // 400 = 4340, which stays under the 4395 limit.
        QCOMPARE(grid->colWidth(0), 740);
        int width = 0;
        for (int col = 0; col < 10; ++col) {
            if (col > 0)
                QCOMPARE(grid->colWidth(col), 400);
            width += grid->colWidth(col);
        }
        QVERIFY(width <= 4395);
        // Keys 1 to 9, 0, * and # name their rows.
        for (int row = 1; row < 10; ++row)
            QVERIFY(grid->textMatrix(row, 0).endsWith(u' ' + QString::number(row)));
        // Row 10 is the zero key, so its label ends in " 0" rather than " 10"; the * and # rows
        // are labelled by the sign alone.
        QVERIFY(grid->textMatrix(10, 0).endsWith(u" 0"));
        QCOMPARE(grid->textMatrix(11, 0), QStringLiteral("*"));
        QCOMPARE(grid->textMatrix(12, 0), QStringLiteral("#"));
        // All cells centred, the heading row and the key column included.
        for (int row = 0; row < 13; ++row) {
            for (int col = 0; col < 10; ++col)
                QCOMPARE(grid->cellAlignment(row, col), Qt::AlignCenter);
        }
    }

    // Each key row fills as many press columns as the key has characters; the
    // last one is the key's own digit or sign.
    void pressesPerKey()
    {
        GuideWindow *guide = start();
        QVERIFY(guide);
        const Grid *grid = control<Grid>(guide, "GridLetters");
        // Entry row − 1 gives the number of filled press columns for grid row `row`. For example,
        // row 1 fills columns 1 to 4 and leaves 5 to 9 empty, and row 12 (#) fills all nine.
        const QList<int> presses{4, 7, 7, 7, 7, 7, 9, 7, 9, 7, 7, 9};
        for (int row = 1; row < 13; ++row) {
            int filled = 0;
            for (int col = 1; col < 10; ++col) {
                const bool empty = grid->textMatrix(row, col).isEmpty();
                // Filled cells must be contiguous from column 1, so the count of non-empty cells
                // is also the index of the last filled column.
                QCOMPARE(empty, col > presses[row - 1]);
                filled += empty ? 0 : 1;
            }
            // The last press gives the key's own character, so that cell must be a suffix of the
            // row's label. For example, the text at (1, 4) must end row 1's label.
            const QString last = grid->textMatrix(row, filled);
            QVERIFY2(grid->textMatrix(row, 0).endsWith(last), qPrintable(QString::number(row)));
        }
    }

    void specialCells()
    {
        GuideWindow *guide = start();
        QVERIFY(guide);
        const Grid *grid = control<Grid>(guide, "GridLetters");
        QCOMPARE(grid->textMatrix(1, 3), QStringLiteral("\""));
        QCOMPARE(grid->textMatrix(10, 1), QStringLiteral("רווח"));
        QCOMPARE(grid->textMatrix(12, 7), QString(QChar(0x20AC)));
        QCOMPARE(grid->textMatrix(12, 8), QString(QChar(0x00A3)));
        QCOMPARE(grid->textMatrix(12, 9), QStringLiteral("#"));

        const QFont base = grid->font();
        QCOMPARE(base.pointSizeF(), 12.0);
        // The cell at row 10, column 1 uses a smaller size (10 rather than 12 points) but keeps
        // the grid's font family.
        QCOMPARE(grid->cellFont(10, 1).pointSizeF(), 10.0);
        QCOMPARE(grid->cellFont(10, 1).family(), base.family());
        // On the * row, the label cell and its last press cell (column 7) share a separate font
        // family at the base size, while the other press cells keep the grid's base font.
        for (const int col : {0, 7}) {
            QCOMPARE(grid->cellFont(11, col).family(), QStringLiteral("WST_Czec"));
            QCOMPARE(grid->cellFont(11, col).pointSizeF(), 12.0);
        }
        QCOMPARE(grid->cellFont(11, 1), base);
        QCOMPARE(grid->cellFont(12, 0), base);
        // After start-up, the current cell rests on the last press of the * row.
        QCOMPARE(grid->row(), 11);
        QCOMPARE(grid->col(), 7);
    }

    // The heading row and the key column are drawn on the fixed-cell colour.
    void fixedCellsColour()
    {
        GuideWindow *guide = start();
        QVERIFY(guide);
        // The table can be shown only from a name page, so the test opens one and presses the
        // toggle before grabbing the picture.
        clickNode(control<QTreeWidget>(guide, "TVW1"), ExtensionNames);
        QTest::mouseClick(control<PictureButton>(guide, "cmdShowL"), Qt::LeftButton);
        Grid *grid = control<Grid>(guide, "GridLetters");
        QVERIFY(tableShown(guide));
        const QImage image = grid->grab().toImage();
        const QColor fixed(192, 192, 255);
        const QPoint origin = grid->viewport()->mapTo(grid, QPoint(0, 0));
        // A corner of each cell, away from its text and lines.
        const auto cornerOf = [&](int row, int col) {
            if (row == 0) {
                const QHeaderView *header = grid->horizontalHeader();
                const int x = header->sectionViewportPosition(col) + 3;
                return header->mapTo(grid, QPoint(x, 3));
            }
            return origin
                   + QPoint(grid->columnViewportPosition(col) + 3, grid->rowViewportPosition(row - 1) + 3);
        };
        for (const int col : {1, 5, 9})
            QCOMPARE(image.pixelColor(cornerOf(0, col)), fixed);
        for (const int row : {1, 6, 12}) {
            QCOMPARE(image.pixelColor(cornerOf(row, 0)), fixed);
            // Column 4 is an ordinary press cell, so it must be white, in contrast to the fixed
            // colour of the key column.
            QCOMPARE(image.pixelColor(cornerOf(row, 4)), QColor(Qt::white));
        }
        // All thirteen rows are seen without scrolling.
        QVERIFY(grid->rowViewportPosition(11) + grid->rowHeight(11) <= grid->viewport()->height());
        // The one-pixel allowance lets the key column end exactly on the viewport's edge.
        QVERIFY(grid->columnViewportPosition(0) + grid->columnWidth(0) <= grid->viewport()->width() + 1);
    }

    void toggleShowsAndHidesTableAndCaption()
    {
        GuideWindow *guide = start();
        QVERIFY(guide);
        QVERIFY(tableHidden(guide));
        // On the start-up page the toggle is hidden along with the table; it appears only once a
        // name page is selected.
        QVERIFY(control<PictureButton>(guide, "cmdShowL")->isHidden());
        clickNode(control<QTreeWidget>(guide, "TVW1"), ExtensionNames);
        QVERIFY(control<PictureButton>(guide, "cmdShowL")->isVisible());
        QCOMPARE(control<PictureButton>(guide, "cmdShowL")->text(), ShowCaption);
        QVERIFY(tableHidden(guide));

        QTest::mouseClick(control<PictureButton>(guide, "cmdShowL"), Qt::LeftButton);
        QCOMPARE(control<PictureButton>(guide, "cmdShowL")->text(), HideCaption);
        // The button is checkable, and its checked state follows the caption: checked while the
        // table shows, unchecked while it is hidden.
        QVERIFY(control<PictureButton>(guide, "cmdShowL")->isChecked());
        QVERIFY(tableShown(guide));

        QTest::mouseClick(control<PictureButton>(guide, "cmdShowL"), Qt::LeftButton);
        QCOMPARE(control<PictureButton>(guide, "cmdShowL")->text(), ShowCaption);
        QVERIFY(!control<PictureButton>(guide, "cmdShowL")->isChecked());
        QVERIFY(tableHidden(guide));
    }

    // The table shown, then another topic: every page that is drawn clears it away.
    void anotherPageHidesTableCaptionAndButton_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::newRow("a manager page") << QStringLiteral("עדכון שעה ותאריך");
        QTest::newRow("a display page") << QStringLiteral("PROG");
        QTest::newRow("the display picture") << QStringLiteral("MENU");
        QTest::newRow("a basic page") << QStringLiteral("ביצוע שיחה");
    }
    void anotherPageHidesTableCaptionAndButton()
    {
        QFETCH(QString, topic);
        GuideWindow *guide = start();
        QVERIFY(guide);
        clickNode(control<QTreeWidget>(guide, "TVW1"), ExtensionNames);
        QTest::mouseClick(control<PictureButton>(guide, "cmdShowL"), Qt::LeftButton);
        QVERIFY(tableShown(guide));
        // Each data row selects a topic of a different kind, and every one of them must hide the
        // table, its label and the toggle button itself.
        clickNode(control<QTreeWidget>(guide, "TVW1"), topic);
        QVERIFY(tableHidden(guide));
        QVERIFY(control<PictureButton>(guide, "cmdShowL")->isHidden());
    }

    // A name page opened while the table shows offers the button released again.
    void namePageResetsTheToggle_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("extensions, then speed dial") << ExtensionNames << SpeedDialNames;
        QTest::newRow("speed dial, then extensions") << SpeedDialNames << ExtensionNames;
        // Selecting the name page that is already showing must still reset the toggle to unchecked
        // and hide the table.
        QTest::newRow("the same page again") << SpeedDialNames << SpeedDialNames;
    }
    void namePageResetsTheToggle()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        GuideWindow *guide = start();
        QVERIFY(guide);
        clickNode(control<QTreeWidget>(guide, "TVW1"), first);
        QTest::mouseClick(control<PictureButton>(guide, "cmdShowL"), Qt::LeftButton);
        QCOMPARE(control<PictureButton>(guide, "cmdShowL")->text(), HideCaption);
        clickNode(control<QTreeWidget>(guide, "TVW1"), second);
        QVERIFY(control<PictureButton>(guide, "cmdShowL")->isVisible());
        QCOMPARE(control<PictureButton>(guide, "cmdShowL")->text(), ShowCaption);
        QVERIFY(!control<PictureButton>(guide, "cmdShowL")->isChecked());
        QVERIFY(tableHidden(guide));
        // One press shows it again.
        QTest::mouseClick(control<PictureButton>(guide, "cmdShowL"), Qt::LeftButton);
        QVERIFY(tableShown(guide));
    }

    // A start-up that fails before the tables leaves the grid as the guide
    // window builds it: its size, and no text.
    void failedStartupLeavesTheTableEmpty()
    {
        // Code rows filled with 35 copies of "1" make the start-up fail before the tables are
        // filled, as the startupSucceeded check below confirms.
        folder().setCodeRows(QStringList(35, QStringLiteral("1")));
        window = std::make_unique<MainWindow>(MainWindowOptions{folder().path(), QDate(2026, 1, 1)});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(!window->startupSucceeded());
        // With start-up failed, the guide is not shown on its own, so it is opened with the main
        // window's button.
        QTest::mouseClick(window->cmdTDA, Qt::LeftButton);
        GuideWindow *guide = window->guide();
        QVERIFY(guide);
        // The grid keeps the 13 by 10 size the guide window builds, even though every cell,
        // headings included, stays empty.
        QCOMPARE(control<Grid>(guide, "GridLetters")->rows(), 13);
        QCOMPARE(control<Grid>(guide, "GridLetters")->cols(), 10);
        for (int row = 0; row < 13; ++row) {
            for (int col = 0; col < 10; ++col)
                QVERIFY(control<Grid>(guide, "GridLetters")->textMatrix(row, col).isEmpty());
        }
    }
};

QTEST_MAIN(tst_LetterTable)
#include "tst_lettertable.moc"
