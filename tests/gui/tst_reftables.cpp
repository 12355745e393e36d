// The reference tables of the guide's page area: the phone-button table that
// the family buttons refill, and the programmable-key and personal programming
// panels that start-up fills once.

#include "domain/guide/ButtonTables.h"
#include "domain/guide/PersonalProgramming.h"
#include "domain/guide/ProgButtons.h"
#include "support/TestFolder.h"
#include "support/gui/GuiTestBase.h"
#include "support/gui/GuideClicks.h"
#include "support/gui/GuideControls.h"
#include "support/gui/TestSession.h"
#include "widgets/CaptionLabel.h"
#include "widgets/Grid.h"
#include "widgets/PageSurface.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Session.h"
#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QPainter>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// The cells' texts as a reader sees them: the no-break spaces that keep a
// wrapped line's last words together read as spaces.
QList<QStringList> gridCells(const Grid *grid)
{
    QList<QStringList> cells;
    for (int r = 0; r < grid->rows(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->cols(); ++c)
            row << QString(grid->textMatrix(r, c)).replace(QChar(0x00A0), u' ');
        cells << row;
    }
    return cells;
}

QImage pictureImage(const QIcon &icon, const QSize &size)
{
    // At one image pixel per picture pixel, whatever the screen's scale.
    return icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The same picture, but for the anti-aliasing of its edges: hardly a pixel
// differs by more than a shade.
bool alike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qGray(p) - qGray(q)) > 24 || qAbs(qAlpha(p) - qAlpha(q)) > 24)
                ++differing;
        }
    }
    return differing * 100 < a.width() * a.height();
}

QImage svgImage(const QString &path)
{
    QSvgRenderer renderer(path);
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QStringList printedOn(const PageSurface *surface)
{
    QStringList lines;
    for (const PageSurface::PrintedLine &line : surface->printedLines())
        lines << line.text;
    return lines;
}

QStringList textsOf(const RenderedPage &page)
{
    QStringList lines;
    for (const RenderedLine &line : page.lines)
        lines << line.text;
    return lines;
}

// Every row shows without scrolling, and no text of a single-row cell is cut
// off at its column's edge.
void verifyAllShows(const Grid *grid)
{
    int height = grid->horizontalHeader()->height() + 2 * grid->frameWidth();
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        height += grid->rowHeight(r);
    QVERIFY(height <= grid->height());
    int width = 2 * grid->frameWidth();
    for (int c = 0; c < grid->cols(); ++c)
        width += grid->columnWidth(c);
    QVERIFY(width <= grid->width());
    for (int r = 0; r < grid->rows(); ++r) {
        for (int c = 0; c < grid->cols(); ++c) {
            if (r > 0 && grid->rowSpan(r - 1, c) > 1)
                continue;
            const QFontMetrics metrics(grid->cellFont(r, c));
            QVERIFY2(metrics.horizontalAdvance(grid->textMatrix(r, c)) + 6 < grid->columnWidth(c),
                     qPrintable(grid->textMatrix(r, c)));
        }
    }
}

} // namespace

class tst_RefTables : public GuiTestBase {
    Q_OBJECT

    // What the windows under test share: the main window's once it runs.
    Session &shared() { return mainWindow ? mainWindow->session() : session(); }

private:
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<GuideWindow> ownGuide;
    GuideWindow *guide = nullptr;

    void openGuide()
    {
        ownGuide = std::make_unique<GuideWindow>(inFolder(session(), folder().path()));
        guide = ownGuide.get();
        guide->show();
        QVERIFY(QTest::qWaitForWindowExposed(guide));
    }

    // The guide as start-up leaves it: loaded unseen and its tables filled.
    void startProgram()
    {
        mainWindow = std::make_unique<MainWindow>(MainWindowOptions{folder().path(), QDate(2026, 1, 1)});
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
        mainWindow->cmdTDA_Click();
        guide = mainWindow->guide();
        QVERIFY(guide);
    }

    void clickButton(const QString &name) { ::clickButton(guide, name); }

    void clickNode(const QString &text) { ::clickNode(control<QTreeWidget>(guide, "TVW1"), text); }

    void verifyButtonTable(const ButtonTable &table)
    {
        Grid *grid = control<Grid>(guide, "GridButtons");
        const int rows = int(table.rows.size()) + 1;
        QCOMPARE(grid->rows(), rows);
        QCOMPARE(grid->model()->rowCount(), rows - 1);
        // No-break spaces keep a line's last words together when it wraps.
        QCOMPARE(gridCells(grid), buttonTableCells(table));
        // The names' column widens to its longest line, taking from the purposes'.
        QCOMPARE(grid->colWidth(0), table.widths[0]);
        QVERIFY(grid->colWidth(1) >= table.widths[1]);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(grid->cellAlignment(0, c), Qt::Alignment(Qt::AlignCenter));
        for (int r = 1; r < rows; ++r) {
            QCOMPARE(grid->rowHeight(r - 1), tw(KeyRowHeight));
            const GridCellFormat *format = grid->gridModel()->formatAt(r, 0);
            QVERIFY2(format && !format->picture.isNull(), qPrintable(QString::number(r)));
            const QImage expected = svgImage(keyPicturePath(keyPictureNumber(table, r)));
            const QImage shown = pictureImage(format->picture, expected.size());
            QCOMPARE(shown.size(), expected.size());
            QVERIFY2(alike(shown, expected), qPrintable(QString::number(r)));
            QVERIFY(!grid->gridModel()->formatAt(r, 1)
                    || grid->gridModel()->formatAt(r, 1)->picture.isNull());
        }
        QVERIFY(!grid->gridModel()->formatAt(rows, 0));

        // Beside a key picture its own grey, not a white strip: the first
        // row's picture cell, drawn, has no white column at either side.
        // Drawn as seen: its panel in front (panels behind it are hidden).
        guide->bringToFront(control<QWidget>(guide, "picButt7636"));
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        const QImage drawn = grid->viewport()->grab(cell).toImage();
        for (const int x : {1, drawn.width() - 2}) {
            QVERIFY2(drawn.pixelColor(x, drawn.height() / 2) != QColor(Qt::white),
                     qPrintable(QString::number(x)));
        }

        // The columns show whole beside the vertical scroll bar, within the panel.
        int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
        for (int c = 0; c < 3; ++c)
            width += grid->columnWidth(c);
        QVERIFY(width <= grid->width());
        QVERIFY(grid->geometry().right() < control<QWidget>(guide, "picButt7636")->width());
    }

private slots:
    void init()
    {
        GuiTestBase::init();
        shared().FeatureCodes = defaultFeatureCodes();
    }
    void cleanup()
    {
        guide = nullptr;
        ownGuide.reset();
        mainWindow.reset();
        GuiTestBase::cleanup();
    }

    // Each family button rewrites the whole table: nothing of the other
    // family's rows, texts or pictures stays behind.
    void familiesRefillTheButtonTable()
    {
        openGuide();
        verifyButtonTable(buttonTableNT());
        clickButton(QStringLiteral("cmdDT"));
        verifyButtonTable(buttonTableDigital());
        QCOMPARE(control<Grid>(guide, "GridButtons")->rows() - 1, 12);
        clickButton(QStringLiteral("cmdNT"));
        verifyButtonTable(buttonTableNT());
        QCOMPARE(control<Grid>(guide, "GridButtons")->rows() - 1, 17);

        clickButton(QStringLiteral("cmdT7600"));
        verifyButtonTable(buttonTableDigital());
        // The simple telephone has no key table: the grid keeps the last one.
        clickButton(QStringLiteral("cmdSimple"));
        verifyButtonTable(buttonTableDigital());

        clickButton(QStringLiteral("cmdNT"));
        clickNode(QStringLiteral("תאור הכפתורים"));
        QCOMPARE(guide->frontPanel(), control<QWidget>(guide, "picButt7636"));
        QVERIFY(control<Grid>(guide, "GridButtons")->isVisible());
    }

    void buttonTableShape_data()
    {
        QTest::addColumn<bool>("nt");
        QTest::addColumn<QList<int>>("purposeLines");
        QTest::addColumn<QList<int>>("oneLineNames");
        QTest::newRow("NT") << true << QList<int>{1, 3, 1, 1, 2, 2, 1, 1, 1, 1, 1, 3, 1, 1, 2, 3, 2}
                            << QList<int>{12, 14, 17};
        QTest::newRow("digital") << false << QList<int>{1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 2, 2} << QList<int>{};
    }
    void buttonTableShape()
    {
        QFETCH(bool, nt);
        QFETCH(QList<int>, purposeLines);
        QFETCH(QList<int>, oneLineNames);
        const ButtonTable &table = nt ? buttonTableNT() : buttonTableDigital();
        QCOMPARE(int(table.rows.size()), purposeLines.size());
        QCOMPARE(table.widths[0] + table.widths[1], 3300);
        for (int r = 1; r <= purposeLines.size(); ++r) {
            const KeyRow &row = table.rows[std::size_t(r - 1)];
            const QString name = keyNameCell(row);
            QCOMPARE(name.count(LineBreak), oneLineNames.contains(r) ? 0 : 1);
            QVERIFY(!name.contains(u'\n') || name.count(u'\n') == name.count(LineBreak));
            QCOMPARE(keyPurposeCell(row).split(LineBreak).size(), purposeLines[r - 1]);
            QVERIFY(!keyPurposeCell(row).contains(LineBreak + LineBreak));
            const int number = keyPictureNumber(table, r);
            QCOMPARE(number, (nt ? 100 : 117) + r);
            // Each key its own picture, told apart from its neighbour's.
            if (r > 1)
                QVERIFY(!alike(svgImage(keyPicturePath(number)), svgImage(keyPicturePath(number - 1))));
            // About 83 x 67 pixels; a few a little larger.
            const QSize size = QSvgRenderer(keyPicturePath(number)).defaultSize();
            QVERIFY2(size.width() >= 83 && size.width() <= 89 && size.height() >= 67 && size.height() <= 70,
                     qPrintable(QString::number(number)));
        }
    }

    // The two tables keep their own spellings.
    void eachTableItsOwnTexts()
    {
        const QString nt = keyPurposeCell(buttonTableNT().rows[4]);
        const QString digital = keyPurposeCell(buttonTableDigital().rows[4]);
        QVERIFY(nt.contains(QStringLiteral("המקרופון")));
        QVERIFY(digital.contains(QStringLiteral("המיקרופון")));
        QVERIFY(keyNameCell(buttonTableNT().rows[14]).startsWith(QStringLiteral("co")));
        QVERIFY(keyNameCell(buttonTableDigital().rows[10]).startsWith(QStringLiteral("CO")));
        QCOMPARE(buttonTableHeadings().size(), 3);
    }

    // Start-up prints the instructions once and fills the code table; opening
    // the topic, from any family and as often as wished, shows them unchanged.
    void startUpFillsTheKeyProgrammingPanel()
    {
        startProgram();
        const RenderedPage print = progButtonsPrint();
        QCOMPARE(print.lines.size(), 11);
        QCOMPARE(print.endColour, Ink::Black);
        const QList<PageSurface::PrintedLine> printed =
            control<PageSurface>(guide, "picProgB")->printedLines();
        QCOMPARE(printed.size(), print.lines.size());
        QColor colour = printed.first().colour;
        for (int i = 0; i < printed.size(); ++i) {
            QCOMPARE(printed[i].text, print.lines[i].text);
            if (print.lines[i].colour != Ink::Current)
                colour = QColor(QRgb(inkRgb(print.lines[i].colour)));
            QCOMPARE(printed[i].colour, colour);
        }
        QCOMPARE(control<PageSurface>(guide, "picProgB")->drawingColour(), QColor(Qt::black));
        QCOMPARE(printed[2].colour, QColor(Qt::red));
        QCOMPARE(printed[10].colour, QColor(Qt::red));
        QVERIFY(printed[3].text.startsWith(QStringLiteral("\u2022 ")));

        Grid *grid = control<Grid>(guide, "GridCodes");
        QCOMPARE(grid->rows(), 9);
        QCOMPARE(gridCells(grid), progCodeCells());
        for (int c = 0; c < 2; ++c) {
            QCOMPARE(grid->colWidth(c), ProgCodeWidths[std::size_t(c)]);
            // The heading on the side its cells are shown on: the right.
            QCOMPARE(grid->cellAlignment(0, c), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
            QVERIFY(grid->cellFont(0, c).bold());
            QVERIFY(!grid->cellFont(1, c).bold());
            QVERIFY(grid->cellAlignment(1, c) & Qt::AlignLeft);
        }
        verifyAllShows(grid);
        // The printed lines end above the grid, which ends where they do.
        QVERIFY(printed.size() * PageSurface::linePitch() <= grid->y());
        QCOMPARE(grid->geometry().right() + 1,
                 control<PageSurface>(guide, "picProgB")->width() - PageSurface::rightMargin());

        for (const char *family : {"cmdNT", "cmdDT", "cmdT7600", "cmdNT"}) {
            clickButton(QString::fromLatin1(family));
            for (int i = 0; i < 2; ++i) {
                clickNode(QStringLiteral("תכנות לחיצים"));
                QCOMPARE(guide->frontPanel(), control<PageSurface>(guide, "picProgB"));
                QCOMPARE(printedOn(control<PageSurface>(guide, "picProgB")), textsOf(print));
                QCOMPARE(gridCells(grid), progCodeCells());
            }
        }
    }

    void startUpFillsThePersonalProgrammingPanel()
    {
        startProgram();
        const QString steps = personalProgrammingSteps();
        QCOMPARE(control<CaptionLabel>(guide, "lblTkalali")->text(), steps);
        const QStringList lines = steps.split(LineBreak);
        QCOMPARE(lines.size(), 9); // eight lines, each ended by a line break
        for (int i = 1; i <= 5; ++i)
            QVERIFY(lines[i].startsWith(QStringLiteral("\u2022 ")));
        QVERIFY(lines[6].isEmpty());
        QVERIFY(!lines[7].isEmpty());
        QVERIFY(lines[8].isEmpty());

        Grid *grid = control<Grid>(guide, "gridFeature");
        QCOMPARE(grid->rows(), 15);
        QCOMPARE(gridCells(grid), personalProgrammingCells());
        QCOMPARE(gridCells(grid).first()[2], QString());
        QCOMPARE(gridCells(grid).first()[0], gridCells(grid).first()[3]);
        QCOMPARE(grid->colWidth(0), FeatureOptionWidth);
        QVERIFY(grid->colWidth(3) >= FeatureMeaningWidth);
        QVERIFY(grid->colWidth(3) <= FeatureMeaningWidth + 150);
        QVERIFY(grid->cellAlignment(1, 1) & Qt::AlignHCenter);
        QVERIFY(grid->cellAlignment(1, 2) & Qt::AlignHCenter);
        QVERIFY(grid->cellAlignment(1, 3) & Qt::AlignLeft);
        // Headings sit as their cells do; the table and its text share one right edge.
        QCOMPARE(grid->cellAlignment(0, 1), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(grid->cellAlignment(0, 3), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        const int right = control<QWidget>(guide, "picTichnutKlali")->width() - PageSurface::rightMargin();
        QCOMPARE(grid->geometry().right() + 1, right);
        QCOMPARE(control<CaptionLabel>(guide, "lblTkalali")->geometry().right() + 1, right);
        verifyAllShows(grid);
        QVERIFY(control<CaptionLabel>(guide, "lblTkalali")->textHeight()
                <= control<CaptionLabel>(guide, "lblTkalali")->contentsRect().height());

        for (const char *family : {"cmdDT", "cmdNT"}) {
            clickButton(QString::fromLatin1(family));
            clickNode(QStringLiteral("תכנות כללי"));
            QCOMPARE(guide->frontPanel(), control<QWidget>(guide, "picTichnutKlali"));
            QCOMPARE(control<CaptionLabel>(guide, "lblTkalali")->text(), steps);
            QCOMPARE(gridCells(grid), personalProgrammingCells());
        }
    }

    void mergedGroups_data()
    {
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("rows");
        QTest::newRow("display brightness") << 1 << 4;
        QTest::newRow("forwarding and do not disturb") << 5 << 6;
        QTest::newRow("headset") << 11 << 2;
        QTest::newRow("key tones") << 13 << 2;
    }
    void mergedGroups()
    {
        QFETCH(int, firstRow);
        QFETCH(int, rows);
        startProgram();
        Grid *grid = control<Grid>(guide, "gridFeature");
        for (int c = 0; c < 2; ++c) {
            QCOMPARE(grid->rowSpan(firstRow - 1, c), rows);
            QCOMPARE(grid->columnSpan(firstRow - 1, c), 1);
        }
        for (int r = firstRow; r < firstRow + rows; ++r) {
            QCOMPARE(grid->rowSpan(r - 1, 2), 1);
            QCOMPARE(grid->rowSpan(r - 1, 3), 1);
        }
    }

    // Each table's frame ends at its last row, with no empty band below it,
    // and every row leaves its text clear of the lines above and below it.
    void tablesEndAtTheirLastRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("key programming") << QStringLiteral("GridCodes");
        QTest::newRow("personal programming") << QStringLiteral("gridFeature");
        QTest::newRow("letters") << QStringLiteral("GridLetters");
    }
    void tablesEndAtTheirLastRow()
    {
        QFETCH(QString, name);
        startProgram();
        Grid *grid = control<Grid>(guide, name);
        QVERIFY(grid->rows() > 1);
        const int clearance = 1; // pixels at least between a line of text and each rule
        const int textHeight = QFontMetrics(grid->font()).height();
        int height = grid->horizontalHeader()->height() + 2 * grid->frameWidth();
        QVERIFY2(grid->horizontalHeader()->height() >= textHeight + 2 * clearance,
                 qPrintable(QString::number(grid->horizontalHeader()->height())));
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            QVERIFY2(grid->rowHeight(r) >= textHeight + 2 * clearance,
                     qPrintable(QStringLiteral("row %1: %2 < %3 + %4")
                                    .arg(r)
                                    .arg(grid->rowHeight(r))
                                    .arg(textHeight)
                                    .arg(2 * clearance)));
            height += grid->rowHeight(r);
        }
        QCOMPARE(grid->height(), height);
        QVERIFY(grid->geometry().bottom() < grid->parentWidget()->height());
    }

    // The guide that start-up loaded unseen shows whole when the timer opens it.
    void guideLoadedAtStartUpShowsWhole()
    {
        mainWindow = std::make_unique<MainWindow>(MainWindowOptions{folder().path(), QDate(2026, 1, 1)});
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
        QTRY_VERIFY(mainWindow->guide() && mainWindow->guide()->isVisible());
        guide = mainWindow->guide();
        QCOMPARE(guide->parentWidget()->geometry(),
                 QRect(QPoint(0, 0), mainWindow->mdiArea->viewport()->size()));
        QCOMPARE(control<Grid>(guide, "GridCodes")->rows(), 9);
    }

    // Without its data file start-up fills nothing, and the guide opened by
    // hand shows the panels empty.
    void failedStartUpLeavesThemEmpty()
    {
        QVERIFY(QFile::remove(folder().dataFile()));
        mainWindow = std::make_unique<MainWindow>(MainWindowOptions{folder().path(), QDate(2026, 1, 1)});
        QVERIFY(!mainWindow->startupSucceeded());
        QVERIFY(!mainWindow->guide());
        mainWindow->cmdTDA_Click();
        guide = mainWindow->guide();
        QVERIFY(guide);
        QVERIFY(control<PageSurface>(guide, "picProgB")->printedLines().isEmpty());
        QCOMPARE(control<Grid>(guide, "GridCodes")->rows(), 1);
        QCOMPARE(control<Grid>(guide, "gridFeature")->rows(), 1);
        QVERIFY(control<CaptionLabel>(guide, "lblTkalali")->text().isEmpty());
        // The key table is the family's, start-up or not.
        QCOMPARE(control<Grid>(guide, "GridButtons")->rows(), 18);
    }
};

QTEST_MAIN(tst_RefTables)
#include "tst_reftables.moc"
