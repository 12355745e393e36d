/*
 * Checks the Grid widget: its sort order, how rows are added and cut, hidden one-twip columns,
 * merged runs of equal texts, formatting of the current cell, scrolling and the current row,
 * viewing another model, and drawing a picture for paper. Each test builds its own Grid. Row 0 is
 * the heading row, which addItem never fills and the column helper skips. Over its own cells,
 * model row r is grid row r + 1, as several checks below rely on. The guard turns an unexpected
 * dialog into a failure.
 */
#include "widgets/Grid.h"

#include "support/gui/ModalGuard.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {

// Collects the texts of one column from row 1 down, leaving out the heading row 0.
QStringList column(const Grid &grid, int col)
{
    QStringList texts;
    for (int r = 1; r < grid.rows(); ++r)
        texts << grid.textMatrix(r, col);
    return texts;
}

} // namespace

class tst_Grid : public QObject {
    Q_OBJECT

    ModalGuard guard; // a dialog nobody expected fails the test, never hangs it

private slots:
    // Each row gives the cells in their input order and the column as it must read after an
    // ascending sort.
    void sortOrder_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("numbers as numbers")
            << QStringList{"10", "9", "100", "2"} << QStringList{"2", "9", "10", "100"};
        // "012" and "12" have the same value, and "012" comes first.
        QTest::newRow("leading zero ties after its number")
            << QStringList{"12", "012", "11"} << QStringList{"11", "012", "12"};
        QTest::newRow("numbers before texts")
            << QStringList{"abc", "10", "9", "שלוחה"} << QStringList{"9", "10", "abc", "שלוחה"};
        QTest::newRow("texts ignore case first")
            << QStringList{"b", "B", "a", "A"} << QStringList{"A", "a", "B", "b"};
        QTest::newRow("hebrew alphabet")
            << QStringList{"שרה", "אבי", "דנה", "בני"} << QStringList{"אבי", "בני", "דנה", "שרה"};
        QTest::newRow("signs and decimals")
            << QStringList{"-1", "1.5", " 3 ", "1 2"} << QStringList{"-1", "1.5", " 3 ", "1 2"};
        QTest::newRow("signs on whole numbers")
            << QStringList{"+5", "-7", "4", "-0", "0"} << QStringList{"-7", "-0", "0", "4", "+5"};
        // These values go beyond the 32-bit range, yet they still sort by value.
        QTest::newRow("long numbers")
            << QStringList{"100000000000000000", "99999999999999", "5", "999999999999999"}
            << QStringList{"5", "99999999999999", "999999999999999", "100000000000000000"};
    }
    // Each cell is given its input index in column 1, so the check after the sort can trace every
    // row back to where it came from.
    void sortOrder()
    {
        QFETCH(QStringList, cells);
        QFETCH(QStringList, ascending);
        Grid grid;
        grid.setCols(2);
        grid.setTextMatrix(0, 0, QStringLiteral("heading"));
        for (int i = 0; i < cells.size(); ++i)
            grid.addItem(cells[i] + u'\t' + QString::number(i));

        // The current cell is set to column 0 before sorting.
        grid.setCurrentCell(0, 0);
        grid.sort(Qt::AscendingOrder);
        QCOMPARE(column(grid, 0), ascending);
        QCOMPARE(grid.textMatrix(0, 0), QStringLiteral("heading"));
        // Each row moved whole.
        for (int r = 1; r < grid.rows(); ++r)
            QCOMPARE(cells.at(grid.textMatrix(r, 1).toInt()), grid.textMatrix(r, 0));

        grid.sort(Qt::DescendingOrder);
        // The descending order must be the exact reverse of the ascending one. This holds for
        // every data set, since none holds two equal texts.
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(column(grid, 0), descending);
    }

    // addItem splits on tabs. A short line leaves the missing cells empty, and fields past the
    // last column are dropped. The row count includes the heading, so two items make 3 rows.
    void appendAndCut()
    {
        Grid grid;
        grid.setCols(4);
        grid.addItem(QStringLiteral("1\tשם\tמחלקה"));
        grid.addItem(QStringLiteral("2\ta\tb\tc\textra"));
        QCOMPARE(grid.rows(), 3);
        QCOMPARE(grid.textMatrix(1, 2), QStringLiteral("מחלקה"));
        QCOMPARE(grid.textMatrix(1, 3), QString());
        QCOMPARE(grid.textMatrix(2, 3), QStringLiteral("c"));
        QCOMPARE(grid.textMatrix(2, 4), QString());

        grid.setTextMatrix(0, 1, QStringLiteral("שם"));
        // Cutting to one row keeps the heading and its texts, and leaves the underlying model with
        // no rows.
        grid.setRows(1);
        QCOMPARE(grid.rows(), 1);
        QCOMPARE(grid.textMatrix(0, 1), QStringLiteral("שם"));
        QCOMPARE(grid.model()->rowCount(), 0);

        grid.addItem(QStringLiteral("x"));
        // After clear() there are two rows, both empty, and the heading text is gone as well.
        grid.clear();
        QCOMPARE(grid.rows(), 2);
        QCOMPARE(grid.textMatrix(1, 0), QString());
        QCOMPARE(grid.textMatrix(0, 1), QString());
    }

    // A width of 1550 gives 103 pixels. A width of 1 hides the column, but its cells still hold
    // their texts.
    void widthOneHidesColumnButKeepsTexts()
    {
        Grid grid;
        grid.setCols(2);
        grid.setColWidth(0, 1550);
        grid.setColWidth(1, 1);
        grid.addItem(QStringLiteral("12\t7"));
        QVERIFY(!grid.isColumnHidden(0));
        QCOMPARE(grid.columnWidth(0), 103);
        QVERIFY(grid.isColumnHidden(1));
        QCOMPARE(grid.textMatrix(1, 1), QStringLiteral("7"));
    }

    // The rowSpan calls use model rows 0 to 5, which hold a, a, a, b, c, c. Column 1 is not
    // merged, so its span stays 1.
    void mergedRunsFollowTheTexts()
    {
        Grid grid;
        grid.setCols(2);
        for (const char *row : {"a\t1", "a\t2", "a\t3", "b\t4", "c\t5", "c\t6"})
            grid.addItem(QString::fromLatin1(row));
        grid.setMergeCol(0, true);
        QCOMPARE(grid.rowSpan(0, 0), 3);
        QCOMPARE(grid.rowSpan(3, 0), 1);
        QCOMPARE(grid.rowSpan(4, 0), 2);
        QCOMPARE(grid.rowSpan(0, 1), 1);

        // Grid row 2 is model row 1. Once it holds "z", the run of "a" at row 0 shrinks to 1.
        grid.setTextMatrix(2, 0, QStringLiteral("z"));
        QCOMPARE(grid.rowSpan(0, 0), 1);
    }

    void cellFormatsOnlyTheCurrentCell()
    {
        Grid grid;
        grid.setCols(2);
        grid.addItem(QStringLiteral("a\tb"));
        // The current cell is in the heading row, so its bold font lands in the model's header
        // data for column 1.
        grid.setCurrentCell(0, 1);
        grid.setCellFontBold(true);
        grid.setCellAlignment(Qt::AlignCenter);
        QVERIFY(grid.cellFont(0, 1).bold());
        QVERIFY(!grid.cellFont(0, 0).bold());
        QVERIFY(!grid.cellFont(1, 1).bold());
        QCOMPARE(grid.cellAlignment(0, 1), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold(), true);
    }

    void topRowAndCurrentRow()
    {
        Grid grid;
        grid.resize(300, 200);
        grid.setCols(1);
        // The grid is hidden while the 100 rows are added and shown again afterwards.
        grid.setGridVisible(false);
        for (int i = 1; i <= 100; ++i)
            grid.addItem(QString::number(i));
        grid.setGridVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        // With grid row 50 at the top, a point 1 pixel into the viewport lies on model row 49,
        // which is grid row 50.
        grid.setTopRow(50);
        QCOMPARE(grid.topRow(), 50);
        QCOMPARE(grid.rowAt(1), 49);

        QCOMPARE(grid.row(), 0);
        QSignalSpy clicks(&grid, &Grid::cellClicked);
        // Model index 49 is grid row 50, so a click on its centre makes row 50 current and emits
        // one cellClicked.
        const QRect cell = grid.visualRect(grid.model()->index(49, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(grid.row(), 50);
        QCOMPARE(clicks.size(), 1);
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(grid.row(), 51);

        // A click on the heading makes row 0 current and reports cellClicked with row 0 and column
        // 0.
        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid.columnViewportPosition(0) + 5, 5));
        QCOMPARE(grid.row(), 0);
        QCOMPARE(clicks.last(), (QList<QVariant>{0, 0}));
    }

    // Over another model the grid reads that model's rows and headings,
    // sorts through it, and follows the chosen row as rows come and go.
    void viewOverAnotherModel()
    {
        QStandardItemModel entries(0, 2);
        entries.setHorizontalHeaderLabels({QStringLiteral("מס"), QStringLiteral("שם")});
        for (const auto &[number, name] : {std::pair{"10", "b"}, {"9", "a"}, {"100", "c"}})
            entries.appendRow(
                {new QStandardItem(QString::fromUtf8(number)), new QStandardItem(QString::fromUtf8(name))});
        entries.item(0, 0)->setTextAlignment(Qt::AlignCenter);
        QFont bold;
        bold.setBold(true);
        entries.horizontalHeaderItem(1)->setFont(bold);

        Grid grid;
        // Over another model, gridModel() is null and the row count is the model's 3 rows plus the
        // heading.
        grid.setModel(&entries);
        QVERIFY(!grid.gridModel());
        QCOMPARE(grid.rows(), 4);
        QCOMPARE(grid.cols(), 2);
        QCOMPARE(grid.textMatrix(0, 1), QStringLiteral("שם"));
        QCOMPARE(column(grid, 0), (QStringList{"10", "9", "100"}));

        grid.setCurrentCell(0, 0);
        grid.sort(Qt::AscendingOrder);
        // The model sorts "10", "100", "9" as text, which gives the names b, c, a.
        QCOMPARE(column(grid, 1), (QStringList{"b", "c", "a"})); // the model's own sort: as text

        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.chooseRow(2);
        QCOMPARE(grid.row(), 2);
        // After the row is inserted, "c" moves to grid row 3 and the current row follows it.
        entries.insertRow(0,
                          {new QStandardItem(QStringLiteral("1")), new QStandardItem(QStringLiteral("z"))});
        QCOMPARE(grid.row(), 3);
        QCOMPARE(grid.textMatrix(grid.row(), 1), QStringLiteral("c"));
        // Its row goes: the view chooses the next one, and so does the grid.
        entries.removeRow(2);
        // "a" is now model row 2, which is grid row 3. That is why the selection check subtracts
        // one.
        QCOMPARE(grid.textMatrix(grid.row(), 1), QStringLiteral("a"));
        QVERIFY(grid.selectionModel()->isRowSelected(grid.row() - 1));
        entries.removeRow(0);
        QCOMPARE(column(grid, 1), (QStringList{"b", "a"}));
        QCOMPARE(grid.textMatrix(grid.row(), 1), QStringLiteral("a"));

        // A copy of what is shown, for paper: texts, headings and their fonts, alignments.
        const std::unique_ptr<GridModel> cells = grid.cells();
        QCOMPARE(cells->rows(), grid.rows());
        QCOMPARE(cells->text(0, 1), QStringLiteral("שם"));
        QCOMPARE(cells->text(2, 1), QStringLiteral("a"));
        QVERIFY(cells->font(0, 1, QFont()).bold());
        QVERIFY(!cells->font(0, 0, QFont()).bold());
        // The first row is still "10", whose item was centred before the sort.
        QCOMPARE(cells->colAlignment(0), Qt::AlignCenter); // from the first row
        QCOMPARE(cells->colAlignment(1), Qt::AlignLeft | Qt::AlignVCenter);

        // Back to its own cells.
        grid.setModel(nullptr);
        // With no model set, the grid returns to its own cells, which hold only the heading row.
        QVERIFY(grid.gridModel());
        QCOMPARE(grid.rows(), 1);
    }

    void pictureDrawsEveryRowRightToLeft()
    {
        Grid grid;
        grid.setLayoutDirection(Qt::RightToLeft);
        grid.setCols(3);
        grid.setColWidth(0, 1500);
        grid.setColWidth(1, 3000);
        // Column 2 is one twip wide and hidden. That leaves 100 + 200 pixels of width from the
        // 1500 and 3000 twips.
        grid.setColWidth(2, 1);
        grid.setTextMatrix(0, 0, QStringLiteral("מס"));
        for (int i = 0; i < 40; ++i)
            grid.addItem(QStringLiteral("%1\tשם\t%2").arg(i).arg(i));
        const QSize size = grid.pictureSize();
        QCOMPARE(size.width(), 100 + 200);
        // 40 rows at more than 10 pixels each, plus the heading, must exceed 400 pixels.
        QVERIFY(size.height() > 40 * 10);

        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        grid.paintPicture(painter, QRectF(QPointF(0, 0), size));
        painter.end();
        // The heading is grey and column 0 stands at the right.
        QVERIFY(image.pixelColor(size.width() - 50, 3) != QColor(Qt::white));
        // Reports whether any pixel in the range is dark, meaning its grey level is below 100.
        const auto inkIn = [&](int x0, int x1, int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (qGray(image.pixel(x, y)) < 100)
                        return true;
            return false;
        };
        // The last row's top is found using row 0's height. Ink in column 0 there shows the
        // picture was drawn down to the last row.
        const int lastRowTop = size.height() - grid.rowHeight(0);
        QVERIFY(inkIn(size.width() - 99, size.width() - 2, lastRowTop + 2, size.height() - 2));
    }
};

QTEST_MAIN(tst_Grid)
#include "tst_grid.moc"
