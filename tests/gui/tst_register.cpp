/*
 * Drives the register window through its GUI as Qt Test slots: each test seeds the stations or
 * lines table with SQL through the test folder, opens the store and the window, then clicks
 * buttons, headings and the search box and checks grid cells, the stored first column and any
 * message boxes. Dialogs the window opens are answered by DialogAnswer and MessageAnswer(s)
 * objects made before the click that opens them; their lambdas run before that click returns,
 * which the add helper relies on when it returns its outcome right after. Conflict tests open a
 * second DataFile on the same folder to change entries between the window's fill and its write.
 */
#include "domain/DialText.h"
#include "support/TestFolder.h"
#include "support/gui/Dialogs.h"
#include "support/gui/GuiTestBase.h"
#include "widgets/Grid.h"
#include "widgets/GridModel.h"
#include "widgets/Look.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Session.h"
#include "windows/TypingLimit.h"
#include "windows/registers/AddRegisterEntryDialog.h"
#include "windows/registers/EditRegisterEntryDialog.h"
#include "windows/registers/RegisterWindow.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPrinterInfo>
#include <QStyle>
#include <QTest>
#include <QToolTip>

class tst_Register : public GuiTestBase {
    Q_OBJECT

private:
    // Set by open(); every helper but addRows reaches the grid or buttons through it, so each test
    // seeds rows first, then calls open(), then uses the other helpers.
    RegisterWindow *window = nullptr;

    // Builds a single multi-row INSERT from the first three cells of each row, with value() giving
    // an empty string for a missing cell; {{"10","a","x"},{"20","b"}} becomes VALUES
    // ('10','a','x'),('20','b',''). Cells are pasted inside quotes as they are, so seed values
    // must not hold a quote.
    void addRows(const QString &table, const QList<QStringList> &rows)
    {
        QStringList values;
        for (const QStringList &row : rows)
            values << QStringLiteral("('%1','%2','%3')").arg(row.value(0), row.value(1), row.value(2));
        // The table name is pasted too; only "stations" and "lines" are passed.
        folder().sql(QStringLiteral("INSERT INTO %1 (data_number, data_name, data_group) VALUES %2")
                         .arg(table, values.join(u',')));
    }

    void open()
    {
        // Rows seeded before this call are expected in the grid as soon as the window shows.
        openStore();
        window = make<RegisterWindow>(session());
        window->resize(tw(15105), tw(7875));
        window->show();
        // Waiting for exposure lets later visualRect clicks and grabs land on a laid-out, painted
        // viewport.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    Grid *grid() const { return window->GridData; }

    QStringList column(int col) const
    {
        // Grid row 0 holds the headings, so data starts at row 1; a grid with only its heading row
        // gives an empty list.
        QStringList texts;
        for (int r = 1; r < grid()->rows(); ++r)
            texts << grid()->textMatrix(r, col);
        return texts;
    }

    void chooseRow(int row)
    {
        // Grid rows count the heading row while model indexes start at 0, hence row - 1; the
        // comparison confirms the click chose that grid row.
        const QRect cell = grid()->visualRect(grid()->model()->index(row - 1, 1));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(grid()->row(), row);
    }

    // indexOf counts data rows from 0, so adding 1 gives the grid row: with column 0 = {"9","10"},
    // rowOf("10") is 2. A number not shown gives -1 + 1 = 0, the heading row.
    int rowOf(const QString &number) const { return int(column(0).indexOf(number)) + 1; }

    void clickHeading(int col)
    {
        QHeaderView *header = grid()->horizontalHeader();
        // Clicks the middle of the section, 5 pixels below the header's top, in viewport
        // coordinates so scrolling is taken into account.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, 5));
    }

    // What the add dialog says on OK with these inputs; the dialog is closed afterwards.
    struct AddOutcome {
        // Text of the message box raised by OK, empty when none appeared.
        QString message;
        // Object name of the focused dialog widget; filled only when the dialog stayed open.
        QString focused;
        // Selected text of the number field; filled only when the dialog stayed open.
        QString selected;
        // Whether OK left the dialog visible, which means the input was refused.
        bool stayedOpen = false;
    };
    // A null group leaves whatever the dialog prefilled in its group field, so callers can check
    // the default group.
    AddOutcome add(const QString &number, const QString &name, const QString *group = nullptr)
    {
        AddOutcome outcome;
        DialogAnswer fill(
            [&](QWidget *widget) {
                auto *dialog = static_cast<AddRegisterEntryDialog *>(widget);
                dialog->txtInput->setText(number);
                dialog->txtName->setText(name);
                if (group)
                    dialog->txtGroup->setText(*group);
                // Made before the OK click so it catches any message box that click raises.
                MessageAnswer message;
                dialog->cmdOK->click();
                outcome.message = message.message();
                outcome.stayedOpen = dialog->isVisible();
                // A refused dialog is read for focus and selection, then quit, so the window is
                // free for the next step.
                if (outcome.stayedOpen) {
                    outcome.focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
                    outcome.selected = dialog->txtInput->selectedText();
                    dialog->cmdQuit->click();
                }
            },
            QStringLiteral("frm10AddData"));
        // The DialogAnswer above is armed before this click; its lambda fills outcome while the
        // click runs.
        window->cmdAddData->click();
        // Only a warning: outcome stays empty, so the caller's comparisons show the mismatch.
        if (!fill.seen())
            qWarning("the add dialog did not open");
        return outcome;
    }

private slots:

    void opensOnExtensionsSortedByNumber()
    {
        // Numbers sort by value, so "012" falls between 10 and 100; the lines row is seeded to
        // check the switch below.
        addRows(QStringLiteral("stations"),
                {{"10", "דנה", "הנהלה"}, {"9", "אבי", "כללי"}, {"100", "Bob", "IT"}, {"012", "Zoe", "IT"}});
        addRows(QStringLiteral("lines"), {{"1", "קו בזק", "קו בזק"}});
        open();
        QCOMPARE(session().RegisterList, RegisterKind::Extensions);
        // No entry is picked on open, so the record index starts at -1.
        QCOMPARE(window->RegisterRecordIndex(), -1);
        QCOMPARE(grid()->textMatrix(0, 0), QStringLiteral("שלוחה מס"));
        QCOMPARE(grid()->textMatrix(0, 1), QStringLiteral("שם"));
        // The chosen list button is orange and the other white; the colours swap after the switch
        // below.
        QCOMPARE(window->cmdList[0]->faceColor(), Look::HoverOrange);
        QCOMPARE(window->cmdList[1]->faceColor(), QColor(Qt::white));
        QCOMPARE(column(0), (QStringList{"9", "10", "012", "100"}));
        // Each row leads back to its stored entry, by its identity, in no column.
        QStringList ids;
        // Ids follow insert order: 10 was inserted first, 9 second, 100 third and 012 fourth, so
        // sorted by number they read 2, 1, 4, 3.
        for (int r = 0; r < window->entries()->rowCount(); ++r)
            ids << QString::number(grid()->model()->index(r, 0).data(RegisterModel::IdRole).toLongLong());
        QCOMPARE(ids, (QStringList{"2", "1", "4", "3"}));
        // Three columns only: the id travels in IdRole, not in a hidden column.
        QCOMPARE(grid()->model()->columnCount(), 3);
        // Grid row 0 is the heading row, so no data row is chosen on open.
        QCOMPARE(grid()->row(), 0);

        window->cmdList[1]->click();
        QCOMPARE(session().RegisterList, RegisterKind::Lines);
        QCOMPARE(grid()->textMatrix(0, 0), QStringLiteral("קו מס"));
        QCOMPARE(column(1), QStringList{QStringLiteral("קו בזק")});
        QCOMPARE(window->cmdList[1]->faceColor(), Look::HoverOrange);
        // Printing is offered only where the system lists a printer.
        QCOMPARE(window->cmdPrint->isEnabled(), !QPrinterInfo::availablePrinterNames().isEmpty());
    }

    // The model orders its rows as the grid of text cells did: numbers as
    // numbers and before texts, letter case second, equal cells in the
    // order read whichever way the sort goes.
    void modelSortsAsTheTextGrid_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        // Repeated values show whether equal cells keep their input order in both directions; the
        // ids reveal it.
        const QStringList ties{"5", "3", "5", "3", "5"};
        // Different spellings of seven, which both sorts must order alike.
        const QStringList sameNumber{"7", "07", " 7", "7.0", "007", "7"};
        // Negative, decimal, empty and repeated cells among letters exercise the rule that numbers
        // come before texts.
        const QStringList mixed{"abc", "10", "B", "2", "a", "-1", "1.5", "", "b", "10"};
        // Upper and lower case pairs, repeats and a Hebrew letter, sorted on the name column.
        const QStringList letters{"b", "B", "a", "A", "b", "א", "a"};
        for (const bool ascending : {true, false}) {
            const char *way = ascending ? "ascending" : "descending";
            QTest::addRow("ties %s", way) << ties << 0 << ascending;
            QTest::addRow("same number %s", way) << sameNumber << 0 << ascending;
            QTest::addRow("numbers and texts %s", way) << mixed << 0 << ascending;
            QTest::addRow("names %s", way) << letters << 1 << ascending;
            // Input already in order must come out the same, or exactly reversed when descending.
            QTest::addRow("in order %s", way) << QStringList{"1", "2", "3", "4"} << 0 << ascending;
        }
    }
    void modelSortsAsTheTextGrid()
    {
        QFETCH(QStringList, cells);
        QFETCH(int, column);
        QFETCH(bool, ascending);
        const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
        // The reference grid gets four columns: the three fields and the input index.
        GridModel texts;
        texts.setCols(4);
        RegisterModel model;
        model.fill([&](const std::function<void(RegisterEntry &)> &each) {
            for (qsizetype i = 0; i < cells.size(); ++i) {
                // Each cell fills number, name and group alike, so any sorted column sees the same
                // values; i becomes the entry's id.
                RegisterEntry entry{i, cells[i], cells[i], cells[i]};
                // The fourth cell holds i as text so the reference order can be read back as ids.
                texts.appendRow({entry.number, entry.name, entry.group, QString::number(i)});
                each(entry);
            }
            return true;
        });
        // Both models sort the same column the same way before their row orders are compared.
        texts.sortRows(column, order);
        model.sort(column, order);
        QStringList expected;
        QStringList sorted;
        for (int row = 0; row < model.rowCount(); ++row) {
            // text() rows start at 1 after the heading row; column 3 gives the input index of each
            // sorted row.
            expected << texts.text(row + 1, 3);
            sorted << QString::number(model.id(row));
        }
        QCOMPARE(sorted, expected);
    }

    // A name wider than its column is elided on its one line, never cut at
    // the column's edge, and shown whole in the cell's tooltip.
    // The name column takes the room the window has: a name of 30 characters
    // shows whole; one longer than all that room is elided, short of the
    // cell's edge, and its tooltip shows it whole.
    void longNamesShowWholeOrWithTheirTooltip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");
        // Thirty characters, the widest name the tests expect to show whole.
        const QString thirty = QStringLiteral("שמשון שטרנשוס-משמרת שמשששששששש");
        QTest::newRow("30 characters") << thirty << true;
        // Three copies joined by spaces make a name wider than all the room the grid has.
        QTest::newRow("longer than the grid") << thirty + u' ' + thirty + u' ' + thirty << false;
    }
    void longNamesShowWholeOrWithTheirTooltip()
    {
        QFETCH(QString, name);
        QFETCH(bool, whole);
        addRows(QStringLiteral("stations"), {{"159", name, "הנהלה"}});
        open();
        const QRect cell = grid()->visualRect(grid()->model()->index(0, RegisterWindow::NameColumn));
        // The cells reach the grid's far edge: no empty room beside them.
        const QRect group = grid()->visualRect(grid()->model()->index(0, RegisterWindow::GroupColumn));
        // In the right-to-left grid the group column, last of the three, sits at the left; a left
        // edge of 0 or 1 means no room is left beside it.
        QVERIFY2(group.left() <= 1, qPrintable(QString::number(group.left())));
        // The style's margins on either side of a cell's text.
        const int margin =
            2 * (grid()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid()) + 1);
        // whole is true exactly when the name's advance fits inside the cell less those margins.
        QCOMPARE(grid()->fontMetrics().horizontalAdvance(name) <= cell.width() - margin, whole);
        const QImage image = grid()->viewport()->grab(cell).toImage();
        // Setting PBX_KEEP_PNG to a path saves the grabbed cell for inspection.
        if (qEnvironmentVariableIsSet("PBX_KEEP_PNG"))
            image.save(qEnvironmentVariable("PBX_KEEP_PNG"));
        // No letter reaches the cell's left edge.
        for (int y = 0; y < image.height(); ++y) {
            // x runs from 1 to 3; any pixel there with gray at or below 160 counts as ink reaching
            // the cell's left edge and fails.
            for (int x = 1; x < 4; ++x)
                QVERIFY2(qGray(image.pixel(x, y)) > 160, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
        // A synthetic tooltip event at the cell's centre, with its global position as a real hover
        // would give.
        QHelpEvent help(QEvent::ToolTip, cell.center(), grid()->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid()->viewport(), &help);
        if (whole) {
            // A name that fits gets no tooltip.
            QVERIFY(QToolTip::text().isEmpty());
        } else {
            // QTRY_COMPARE polls until the tooltip shows the whole name or times out.
            QTRY_COMPARE(QToolTip::text(), name);
            // Hidden so the tooltip does not carry into later tests.
            QToolTip::hideText();
        }
    }

    // Every column is drawn as the printout draws it: codes in dial order,
    // a Latin phrase with a number in its own order.
    void columnsDrawnAsPrinted()
    {
        // No rows are needed: drawnText works on the text it is given.
        open();
        const QString name = QStringLiteral("Room 12 ליד *52");
        for (const int column :
             {RegisterWindow::NumberColumn, RegisterWindow::NameColumn, RegisterWindow::GroupColumn})
            QCOMPARE(grid()->drawnText(column, name), isolateCodes(name));
    }

    // A value dialled star first ("*972…") is drawn star first, at the left
    // of its digits, as the guide's pages draw codes.
    void starValuesDrawnInDialOrder()
    {
        const QString value = QStringLiteral("*972-3-1234567");
        addRows(QStringLiteral("lines"), {{value, "חוץ לארץ", "קווים"}});
        open();
        // Switches to the lines list, where the seeded value lives.
        window->cmdList[1]->click();
        // The stored and shown text keeps its order; only drawing places the star.
        QCOMPARE(grid()->textMatrix(1, 0), value);
        const QRect cell = grid()->visualRect(grid()->model()->index(0, RegisterWindow::NumberColumn));
        const QImage image = grid()->viewport()->grab(cell).toImage();
        // Where ink is, column by column: the star's column stands alone left of the digits.
        const auto inkColumns = [&](const QImage &picture) {
            QList<int> columns;
            for (int x = 0; x < picture.width(); ++x) {
                for (int y = 0; y < picture.height(); ++y) {
                    if (qGray(picture.pixel(x, y)) < 100) {
                        columns << x;
                        break;
                    }
                }
            }
            return columns;
        };
        const QList<int> ink = inkColumns(image);
        QVERIFY(!ink.isEmpty());
        // Drawn in dial order, the star is the ink furthest left and a digit
        // the ink furthest right: the star's ink ends high above the line the
        // digits stand on.
        const QFontMetrics metrics(grid()->font());
        // Gives the lowest y of dark ink in column x, or 0 when the column has none.
        const auto lowestInk = [&image](int x) {
            int lowest = 0;
            for (int y = 0; y < image.height(); ++y) {
                if (qGray(image.pixel(x, y)) < 100)
                    lowest = y;
            }
            return lowest;
        };
        const int lowest = lowestInk(ink.first());
        const int digitLowest = lowestInk(ink.last());
        // The star's lowest ink must sit more than a quarter of the font ascent above the digit's:
        // with ascent 12 the gap is 3, so a star ending at y 6 passes against a digit ending at
        // 14, while one ending at 12 fails.
        QVERIFY2(lowest < digitLowest - metrics.ascent() / 4,
                 qPrintable(QStringLiteral("%1 against %2").arg(lowest).arg(digitLowest)));
    }

    void headingClicksAlternateAcrossSwitches()
    {
        addRows(QStringLiteral("stations"), {{"1", "b", "x"}, {"2", "c", "x"}, {"3", "a", "x"}});
        addRows(QStringLiteral("lines"), {{"7", "n", "y"}, {"8", "m", "y"}});
        open();
        // The first heading click is set to sort descending when the window opens.
        QVERIFY(window->sortDescending());
        clickHeading(1);
        QCOMPARE(column(1), (QStringList{"c", "b", "a"}));
        window->cmdList[1]->click();
        QCOMPARE(column(0), (QStringList{"7", "8"})); // a fill sorts by number
        // The next click sorts ascending (m before n): the direction keeps alternating across list
        // switches instead of starting over.
        clickHeading(1);
        QCOMPARE(column(1), (QStringList{"m", "n"}));
        window->cmdList[0]->click();
        // Back on extensions, the third click sorts descending again.
        clickHeading(0);
        QCOMPARE(column(0), (QStringList{"3", "2", "1"}));
    }

    // The grid over the entries looks as the grid of text cells did: the
    // same headings, fonts, alignments, colours and widths, pixel for pixel.
    void looksAsTheTextGridDid()
    {
        const QList<QStringList> rows{
            {"9", "אבי", "כללי"}, {"10", "Dana Levi", "הנהלה"}, {"100", "שמשון שטרנשוס-משמרת", "IT"}};
        addRows(QStringLiteral("stations"), rows);
        open();
        // A reference grid of text cells set up as the old one was, over the same area, with the
        // same font and direction.
        Grid cells(window);
        cells.setGeometry(grid()->geometry());
        cells.setFont(grid()->font());
        cells.setLayoutDirection(Qt::RightToLeft);
        cells.setWordWrap(false);
        cells.setCols(4);
        // The fourth column carries the row number and is given a width of one.
        const QList<int> widths{1550, 3650, 3650, 1};
        for (int col = 0; col < 4; ++col)
            cells.setColWidth(col, widths[col]);
        // The name column takes any room left over.
        cells.setStretchCol(1);
        cells.setColAlignment(0, Qt::AlignCenter);
        cells.setColAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
        cells.setColAlignment(2, Qt::AlignLeft | Qt::AlignVCenter);
        const QStringList headings{
            QStringLiteral("שלוחה מס"), QStringLiteral("שם"), QStringLiteral("מחלקה"), {}};
        // Heading row 0 is bold; name and group headings are centred although their data is left
        // aligned.
        for (int col = 0; col < 4; ++col) {
            cells.setTextMatrix(0, col, headings[col]);
            cells.setCurrentCell(0, col);
            cells.setCellFontBold(true);
            if (col == 1 || col == 2)
                cells.setCellAlignment(Qt::AlignCenter);
        }
        for (int row = 0; row < rows.size(); ++row)
            cells.addRow(rows[row] + QStringList{QString::number(row + 1)});
        cells.show();
        // Both grids must grab to identical images.
        QCOMPARE(cells.grab().toImage(), grid()->grab().toImage());

        // And so does its printout's picture.
        QImage printed(grid()->pictureSize(), QImage::Format_RGB32);
        QImage expected(cells.pictureSize(), QImage::Format_RGB32);
        QCOMPARE(printed.size(), expected.size());
        // Each picture is painted onto a white RGB32 image of the size the grid reports, so only
        // the painted content can differ.
        for (auto [image, source] : {std::pair{&printed, grid()}, std::pair{&expected, &cells}}) {
            image->fill(Qt::white);
            QPainter painter(image);
            source->paintPicture(painter, QRectF(QPointF(0, 0), image->size()));
        }
        QCOMPARE(printed, expected);
    }

    // An add puts the one new row where the order on show places it, chosen
    // and in view; the other rows stay as they were.
    void addShowsTheNewRowInTheOrderOnShow()
    {
        QList<QStringList> rows;
        // Numbers 101 to 180 and names padded to two digits, so text order of the names matches
        // their number order.
        for (int i = 1; i <= 80; ++i)
            rows.append(
                {QString::number(100 + i), QStringLiteral("שם %1").arg(i, 2, 10, QLatin1Char('0')), "x"});
        addRows(QStringLiteral("stations"), rows);
        open();
        // One click sorts names descending, putting the name ending in 80 first.
        clickHeading(1); // names, descending
        const QStringList before = column(1);
        QCOMPARE(before.first(), QStringLiteral("שם 80"));
        // Number 55 with a name that extends the one ending in 40.
        const AddOutcome outcome = add(QStringLiteral("55"), QStringLiteral("שם 40א"));
        QCOMPARE(outcome.message, QString());
        QStringList expected = before;
        // Descending, the longer name comes before the one it extends, so it goes in just before
        // it; every other row keeps its place.
        expected.insert(before.indexOf(QStringLiteral("שם 40")), QStringLiteral("שם 40א"));
        QCOMPARE(column(1), expected);
        const int row = rowOf(QStringLiteral("55"));
        QCOMPARE(grid()->row(), row);
        // The new row's cell centre must lie inside the viewport, so the grid scrolled to it.
        QVERIFY(grid()->viewport()->rect().contains(
            grid()->visualRect(grid()->model()->index(row - 1, 1)).center()));
        // The first entry added after the 80 seeded ones gets id 81.
        QCOMPARE(window->entries()->id(row - 1), EntryId(81));

        // An edit moves its row where its new name belongs, and it stays chosen.
        DialogAnswer edit(
            [](QWidget *widget) {
                auto *dialog = static_cast<EditRegisterEntryDialog *>(widget);
                dialog->txtName->setText(QStringLiteral("שם 99"));
                dialog->cmdOK->click();
            },
            QStringLiteral("frm11EditData"));
        window->cmdEditData->click();
        QVERIFY(edit.seen());
        QCOMPARE(column(1).first(), QStringLiteral("שם 99"));
        // The renamed row moved to the top and is still the chosen one.
        QCOMPARE(grid()->row(), 1);
        QCOMPARE(grid()->textMatrix(1, RegisterWindow::NumberColumn), QStringLiteral("55"));
        // The edit changed a row, not the count: 80 seeded plus one added.
        QCOMPARE(column(1).size(), 81);
    }

    void searchScrollsTheNameToTheTop()
    {
        QList<QStringList> rows;
        // Two names that differ only in case: each search finds its own.
        for (int i = 1; i <= 60; ++i) {
            // Rows sorted by number put each name at the grid row equal to its number: the
            // lower-case name at 20, the capitalised one at 40.
            const QString name = i == 20   ? QStringLiteral("dana")
                                 : i == 40 ? QStringLiteral("Dana")
                                           : QStringLiteral("שם %1").arg(i);
            rows.append({QString::number(i), name, "x"});
        }
        addRows(QStringLiteral("stations"), rows);
        open();
        // Typing "Da" scrolls to row 40 though row 20 comes first, so matching respects case.
        QTest::keyClicks(window->Text1, QStringLiteral("Da"));
        QCOMPARE(grid()->topRow(), 40);
        QCOMPARE(grid()->row(), 40); // chosen, so edit and delete take what was found
        // "Dax" matches nothing.
        QTest::keyClicks(window->Text1, QStringLiteral("x"));
        QCOMPARE(grid()->topRow(), 40); // no match leaves the grid where it was
        QCOMPARE(grid()->row(), 40);
        // An empty search returns to the first row.
        window->Text1->clear();
        QCOMPARE(grid()->topRow(), 1);
        QTest::keyClicks(window->Text1, QStringLiteral("da"));
        QCOMPARE(grid()->topRow(), 20);
        // setText searches the same way typing does.
        window->Text1->setText(QStringLiteral("Dan"));
        QCOMPARE(grid()->topRow(), 40);
    }

    void addChecksInOrder_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("numberSelected");
        // Sentinel meaning the group field is left as the dialog prefilled it.
        const QString keep = QStringLiteral("<default>");
        // With everything empty the number's message comes first and focus goes to the number
        // field, so the number is checked before name and group.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "לא נרשם ערך"
                                   << "txtInput" << false;
        QTest::newRow("no name") << "5"
                                 << "" << keep << "יש למלא שם"
                                 << "txtName" << false;
        QTest::newRow("no department") << "5"
                                       << "דנה"
                                       << ""
                                       << "חסר שם מחלקה"
                                       << "txtGroup" << false;
        // Letters, an inner space and digits from another script are all refused with the same
        // message, and the number is selected so it can be retyped.
        QTest::newRow("letter") << "12a"
                                << "דנה" << keep << "יש לכתוב ספרות בלבד"
                                << "txtInput" << true;
        QTest::newRow("space inside") << "1 2"
                                      << "דנה" << keep << "יש לכתוב ספרות בלבד"
                                      << "txtInput" << true;
        QTest::newRow("other digits") << "١٢"
                                      << "דנה" << keep << "יש לכתוב ספרות בלבד"
                                      << "txtInput" << true;
        // 12 is seeded by the test, so it counts as taken.
        QTest::newRow("existing") << "12"
                                  << "דנה" << keep << "נתון קיים בחר מספר שונה"
                                  << "txtInput" << true;
        // "012" is accepted: as text it differs from the stored "12".
        QTest::newRow("leading zero is another number") << "012"
                                                        << "דנה" << keep << ""
                                                        << "" << false;
        // A name of a single space is accepted.
        QTest::newRow("a name of one space") << "13"
                                             << " " << keep << ""
                                             << "" << false;
    }
    void addChecksInOrder()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        QFETCH(bool, numberSelected);
        // The entry every row's duplicate check runs against.
        addRows(QStringLiteral("stations"), {{"12", "קיים", "x"}});
        open();
        const bool keepGroup = group == QLatin1String("<default>");
        const AddOutcome outcome = add(number, name, keepGroup ? nullptr : &group);
        QCOMPARE(outcome.message, message);
        // The dialog stays open exactly when a message was shown.
        QCOMPARE(outcome.stayedOpen, !message.isEmpty());
        QCOMPARE(outcome.focused, focused);
        QCOMPARE(outcome.selected, numberSelected ? number : QString());

        const QStringList stored = folder().column0(QStringLiteral("stations"));
        if (message.isEmpty()) {
            // An accepted add is stored after the seeded row, under the number as typed.
            QCOMPARE(stored, (QStringList{"12", number}));
            QVERIFY(column(0).contains(number)); // shown at once
            // With no group typed, the row shows the group the dialog prefilled.
            QCOMPARE(grid()->textMatrix(rowOf(number), 2), QStringLiteral("כללי"));
        } else {
            QCOMPARE(stored, QStringList{"12"});
        }
    }

    void addOnLinesUsesTheLineDefaults()
    {
        open();
        window->cmdList[1]->click();
        DialogAnswer look(
            [](QWidget *widget) {
                auto *dialog = static_cast<AddRegisterEntryDialog *>(widget);
                // On the lines list the dialog's titles, default group and typing limits (8 for
                // the number, 30 for the name) differ from extensions.
                QCOMPARE(dialog->lblKoteret->text(), QStringLiteral("הוספת קו"));
                QCOMPARE(dialog->lblNum->text(), QStringLiteral("מספר קו"));
                QCOMPARE(dialog->txtGroup->text(), QStringLiteral("קו בזק"));
                QCOMPARE(TypingLimit::of(dialog->txtInput), 8);
                QCOMPARE(TypingLimit::of(dialog->txtName), 30);
                dialog->txtGroup->setFocus();
                // Focusing the group field selects its prefilled text; QTRY_COMPARE waits for the
                // selection to happen.
                QTRY_COMPARE(dialog->txtGroup->selectedText(), QStringLiteral("קו בזק"));
                dialog->txtInput->setText(QStringLiteral("0777"));
                dialog->txtName->setText(QStringLiteral("קו ראשי"));
                dialog->cmdOK->click();
            },
            QStringLiteral("frm10AddData"));
        window->cmdAddData->click();
        QVERIFY(look.seen());
        // The leading zero is kept in the stored number.
        QCOMPARE(folder().column0(QStringLiteral("lines")), QStringList{"0777"});
        QCOMPARE(column(2), QStringList{QStringLiteral("קו בזק")});
    }

    void editKeepsTheNumber()
    {
        const QString longName = QStringLiteral("שם ארוך מאוד של עובד 25");
        // Twenty-three characters, longer than the twenty the name field lets the user type.
        QCOMPARE(longName.size(), 23);
        addRows(QStringLiteral("stations"), {{"30", "שלישי", "x"}, {"20", longName, "y"}});
        open();
        // Sorted by number, 20 is grid row 1.
        chooseRow(rowOf(QStringLiteral("20")));
        DialogAnswer edit(
            [&](QWidget *widget) {
                auto *dialog = static_cast<EditRegisterEntryDialog *>(widget);
                QCOMPARE(dialog->lblKoteret->text(), QStringLiteral("עריכת שלוחה"));
                // The number is shown as a label, not an editable field.
                QCOMPARE(dialog->LblDataFromList->text(), QStringLiteral("20"));
                QCOMPARE(dialog->txtName->text(), longName); // shown whole
                // The whole name is selected once the dialog opens.
                QTRY_COMPARE(dialog->txtName->selectedText(), longName);
                // Past 20 characters nothing more can be typed; deleting still works.
                QTest::keyClick(dialog->txtName, Qt::Key_End);
                QTest::keyClicks(dialog->txtName, QStringLiteral("x"));
                QCOMPARE(dialog->txtName->text(), longName);
                QTest::keyClick(dialog->txtName, Qt::Key_Backspace);
                QCOMPARE(dialog->txtName->text(), longName.chopped(1));
                dialog->txtName->setText(QStringLiteral("חדש"));
                dialog->txtGroup->setText(QStringLiteral("מכירות"));
                dialog->cmdOK->click();
            },
            QStringLiteral("frm11EditData"));
        window->cmdEditData->click();
        QVERIFY(edit.seen());
        // The second entry stored, since 30 was seeded first.
        QCOMPARE(window->RegisterRecordIndex(), 2); // the second entry stored
        const int row = rowOf(QStringLiteral("20"));
        QCOMPARE(grid()->textMatrix(row, 1), QStringLiteral("חדש"));
        QCOMPARE(grid()->textMatrix(row, 2), QStringLiteral("מכירות"));
        // Only name and group change, so the number order stays 20 then 30.
        QCOMPARE(column(0), (QStringList{"20", "30"}));
    }

    void editRefusesAnEmptyName()
    {
        addRows(QStringLiteral("stations"), {{"20", "שם", "y"}});
        open();
        chooseRow(1);
        QString said;
        DialogAnswer edit(
            [&](QWidget *widget) {
                auto *dialog = static_cast<EditRegisterEntryDialog *>(widget);
                dialog->txtName->clear();
                // Made before OK so the refusal message is caught.
                MessageAnswer message;
                dialog->cmdOK->click();
                said = message.message();
                // A refused edit keeps the dialog open.
                QVERIFY(dialog->isVisible());
                dialog->cmdQuit->click();
            },
            QStringLiteral("frm11EditData"));
        window->cmdEditData->click();
        QCOMPARE(said, QStringLiteral("יש למלא שם"));
        // The grid still shows the old name.
        QCOMPARE(grid()->textMatrix(1, 1), QStringLiteral("שם"));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("OK") << "cmdOK" << QStringList{"10", "30"};
        QTest::newRow("Cancel") << "cmdCancel" << QStringList{"10", "20", "30"};
    }
    void deleteAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, left);
        addRows(QStringLiteral("stations"), {{"30", "c", "x"}, {"20", "b", "x"}, {"10", "a", "x"}});
        open();
        clickHeading(0); // descending: the fill afterwards sorts by number again
        chooseRow(rowOf(QStringLiteral("20")));
        MessageAnswers confirm(
            {answer == QLatin1String("cmdOK") ? MessageButton::OK : MessageButton::Cancel});
        window->cmdDelData->click();
        // The entry is named: a search may have scrolled the list since it was chosen.
        QCOMPARE(confirm.messages().value(0), QStringLiteral("20 b\nנתון זה ימחק. האם להמשיך?"));
        QCOMPARE(column(0), left);
        // After either answer no row is chosen.
        QCOMPARE(grid()->row(), 0);
    }

    void nothingChosenDoesNothing()
    {
        addRows(QStringLiteral("stations"), {{"10", "a", "x"}});
        open();
        // No object name is given, so any dialog that appears is caught and closed.
        DialogAnswer unexpected([](QWidget *dialog) { dialog->close(); });
        window->cmdEditData->click();
        window->cmdDelData->click();
        // Gives a dialog raised from a queued event time to appear.
        QTest::qWait(50);
        QVERIFY(!unexpected.seen());
        // Nothing was removed from the store.
        QCOMPARE(folder().column0(QStringLiteral("stations")), QStringList{"10"});
    }

    void emptyRegisterSaysSo()
    {
        open();
        // A fresh MessageAnswer for each button catches that button's own message; both must show
        // the same text.
        for (PictureButton *button : {window->cmdEditData, window->cmdDelData}) {
            MessageAnswer message;
            button->click();
            QCOMPARE(message.message(), QStringLiteral("אין ערכים בטבלה"));
        }
    }

    // Another program changes the table after the fill: the delete still
    // removes the row the user chose.
    void deleteUnderConcurrentChange()
    {
        addRows(QStringLiteral("stations"), {{"10", "a", "x"}, {"20", "b", "x"}, {"30", "c", "x"}});
        open();
        chooseRow(rowOf(QStringLiteral("30")));
        // Changes the table behind the window's back: the grid still shows 10, and the new 5 is
        // not shown yet.
        folder().sql(QStringLiteral("DELETE FROM stations WHERE data_number = '10';"
                                    "INSERT INTO stations VALUES ('5', 'new', 'x');"));
        MessageAnswer confirm;
        window->cmdDelData->click();
        QVERIFY(confirm.seen());
        // Only 30, the chosen entry, is gone; the other copy's changes remain.
        QCOMPARE(folder().column0(QStringLiteral("stations")), (QStringList{"20", "5"}));
        // The grid is refilled from the store and sorted by number, so 5 comes before 20.
        QCOMPARE(column(0), (QStringList{"5", "20"}));
    }

    // Another copy of the program on the same file changes or deletes the
    // chosen entry after this one showed it: nothing is written over its
    // change, the user is told which, and the list refills. An edit keeps the
    // typed input; a second OK then writes it over what is stored now.
    void anotherCopyChangedTheEntry_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("deletedMeanwhile");
        for (const int list : {0, 1}) {
            const QString name = list == 0 ? QStringLiteral("extensions") : QStringLiteral("lines");
            QTest::addRow("%s edit after change", qPrintable(name)) << list << true << false;
            QTest::addRow("%s edit after delete", qPrintable(name)) << list << true << true;
            QTest::addRow("%s delete after change", qPrintable(name)) << list << false << false;
            QTest::addRow("%s delete after delete", qPrintable(name)) << list << false << true;
        }
    }
    void anotherCopyChangedTheEntry()
    {
        QFETCH(int, list);
        QFETCH(bool, editing);
        QFETCH(bool, deletedMeanwhile);
        const QString table = list == 0 ? QStringLiteral("stations") : QStringLiteral("lines");
        const RegisterKind kind = list == 0 ? RegisterKind::Extensions : RegisterKind::Lines;
        addRows(table, {{"10", "a", "x"}, {"20", "b", "x"}});
        open();
        window->cmdList[list]->click();
        chooseRow(rowOf(QStringLiteral("20")));
        // A second store on the same folder acts as the other copy of the program.
        const std::unique_ptr<DataFile> other = folder().openStore();
        const auto otherCopyActs = [&] {
            QList<RegisterEntry> read;
            // read[1] is the second entry stored, number 20, the one chosen in the window.
            QVERIFY(other->registers().entries(kind, &read));
            if (deletedMeanwhile) {
                // ... and adds the same values again: a new entry the user never chose.
                QCOMPARE(other->registers().remove(kind, read[1]), ChangeResult::Done);
                QCOMPARE(other->registers().add(kind, read[1]), RegisterStore::AddResult::Added);
            } else {
                RegisterEntry changed = read[1];
                changed.name = QStringLiteral("אחר");
                QCOMPARE(other->registers().update(kind, read[1], changed), ChangeResult::Done);
            }
        };
        // What row 20 shows once the window refills: the re-added old name, or the other copy's
        // new one.
        const QString otherName = deletedMeanwhile ? QStringLiteral("b") : QStringLiteral("אחר");
        const QString expected = deletedMeanwhile ? QStringLiteral("נתון זה נמחק בינתיים. לא בוצע שינוי")
                                                  : QStringLiteral("נתון זה שונה בינתיים. לא בוצע שינוי");
        QStringList said;
        if (editing) {
            QString kept;
            bool stayedOpen = false;
            DialogAnswer edit(
                [&](QWidget *widget) {
                    auto *dialog = static_cast<EditRegisterEntryDialog *>(widget);
                    // The other copy acts while the dialog is open, before the user's OK.
                    otherCopyActs();
                    dialog->txtName->setText(QStringLiteral("שלי"));
                    MessageAnswer message;
                    dialog->cmdOK->click();
                    said = message.messages();
                    kept = dialog->txtName->text();
                    stayedOpen = dialog->isVisible();
                    // The first OK wrote nothing over the other copy's change.
                    QCOMPARE(folder().column0(table), (QStringList{"10", "20"}));
                    QCOMPARE(column(1), (QStringList{"a", "b"})); // refilled once the dialog closes
                    // A second OK is sent only when the dialog stayed open, which happens after a
                    // change but not after a delete.
                    if (stayedOpen)
                        dialog->cmdOK->click();
                },
                QStringLiteral("frm11EditData"));
            window->cmdEditData->click();
            QVERIFY(edit.seen());
            // Only the message's first line is compared; the rest can name fields.
            QCOMPARE(said.value(0).section(u'\n', 0, 0), expected);
            QCOMPARE(kept, QStringLiteral("שלי"));
            QCOMPARE(stayedOpen, !deletedMeanwhile);
            // After a change the second OK wins with the user's name; after a delete the re-added
            // entry keeps its old name.
            QCOMPARE(column(1), (QStringList{"a", deletedMeanwhile ? otherName : QStringLiteral("שלי")}));
        } else {
            otherCopyActs();
            // Two answers: one for the confirmation, one for the conflict report.
            MessageAnswers answers({MessageButton::OK, MessageButton::OK});
            window->cmdDelData->click();
            said = answers.messages();
            QCOMPARE(said.size(), 2);
            QCOMPARE(said.value(0), QStringLiteral("20 b\nנתון זה ימחק. האם להמשיך?"));
            QCOMPARE(said.value(1), expected);
            QCOMPARE(column(1), (QStringList{"a", otherName}));
        }
        // In every case both numbers stay stored: the delete never removes the changed or re-added
        // entry.
        QCOMPARE(folder().column0(table), (QStringList{"10", "20"}));
    }

    // After a conflict the dialog names the field the other copy changed and
    // shows its stored value where the user typed nothing; the second OK
    // writes the user's name and keeps the other copy's department.
    void conflictNamesAndKeepsTheOtherCopysFields()
    {
        addRows(QStringLiteral("stations"), {{"10", "a", "x"}, {"20", "b", "x"}});
        open();
        chooseRow(rowOf(QStringLiteral("20")));
        const std::unique_ptr<DataFile> other = folder().openStore();
        QString said, named, shown;
        DialogAnswer edit(
            [&](QWidget *widget) {
                auto *dialog = static_cast<EditRegisterEntryDialog *>(widget);
                QList<RegisterEntry> read;
                QVERIFY(other->registers().entries(RegisterKind::Extensions, &read));
                RegisterEntry changed = read[1];
                // The other copy changes only the group.
                changed.group = QStringLiteral("y");
                QCOMPARE(other->registers().update(RegisterKind::Extensions, read[1], changed),
                         ChangeResult::Done);
                dialog->txtName->setText(QStringLiteral("שלי"));
                {
                    MessageAnswer message;
                    dialog->cmdOK->click();
                    said = message.message();
                }
                // The group field's label, which the message must name.
                named = dialog->lblGroup->text();
                shown = dialog->txtGroup->text();
                dialog->cmdOK->click();
            },
            QStringLiteral("frm11EditData"));
        window->cmdEditData->click();
        QVERIFY(edit.seen());
        // The second line of the message names the changed field's label after a fixed prefix.
        QCOMPARE(said.section(u'\n', 1, 1), QStringLiteral("שונו בתוכנה אחרת: ") + named);
        // The field the user left alone now shows the other copy's stored value.
        QCOMPARE(shown, QStringLiteral("y"));
        QCOMPARE(column(1), (QStringList{"a", "שלי"}));
        // The second OK kept the other copy's group beside the user's name.
        QCOMPARE(column(2), (QStringList{"x", "y"}));
    }

    void failedWritesAreReportedAndKeepTheInput()
    {
        addRows(QStringLiteral("stations"), {{"10", "a", "x"}});
        open();
        chooseRow(1);
        // Holds a write lock on the data file for the rest of the test, so every write below
        // fails.
        WriteLock lock(folder().dataFile());

        const AddOutcome added = add(QStringLiteral("11"), QStringLiteral("חדש"));
        QCOMPARE(added.message, QStringLiteral("שמירת הנתונים נכשלה"));
        // A failed write keeps the add dialog open with its input.
        QVERIFY(added.stayedOpen);

        QString said;
        QString kept;
        DialogAnswer edit(
            [&](QWidget *widget) {
                auto *dialog = static_cast<EditRegisterEntryDialog *>(widget);
                dialog->txtName->setText(QStringLiteral("שונה"));
                MessageAnswer message;
                dialog->cmdOK->click();
                said = message.message();
                kept = dialog->txtName->text();
                dialog->cmdQuit->click();
            },
            QStringLiteral("frm11EditData"));
        window->cmdEditData->click();
        QCOMPARE(said, QStringLiteral("שמירת הנתונים נכשלה"));
        // The failed edit keeps the typed name in the field.
        QCOMPARE(kept, QStringLiteral("שונה"));

        chooseRow(1);
        // Two answers: the confirmation, then the failure report.
        MessageAnswers answers({MessageButton::OK, MessageButton::OK});
        window->cmdDelData->click();
        QCOMPARE(answers.messages().size(), 2);
        QCOMPARE(answers.messages().value(1), QStringLiteral("שמירת הנתונים נכשלה"));
        // The row is still shown since the delete could not be written.
        QCOMPARE(column(1), QStringList{"a"});
    }
};

// Creates the application and runs every private slot as a test.
QTEST_MAIN(tst_Register)
#include "tst_register.moc"
