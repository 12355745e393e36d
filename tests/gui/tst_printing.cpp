/*
 * Prints the register to PDF files and reads their text back, checking page count, entry order,
 * page frames and cell contents. Each test fills the stations table or the store and opens a
 * RegisterWindow on the session. It then hands the window's shown entries and the register columns
 * to printRegister, which writes through a QPrinter into a fresh file in the temporary folder;
 * pdfPages returns one string per page. Entry names are N plus four digits, so namesOn can pull
 * them out of a page in reading order and compare them with the grid's name column.
 */
#include "support/PdfText.h"
#include "support/TestFolder.h"
#include "support/gui/Dialogs.h"
#include "support/gui/GuiTestBase.h"
#include "widgets/Grid.h"
#include "windows/Session.h"
#include "windows/registers/RegisterPrintDialog.h"
#include "windows/registers/RegisterPrinting.h"
#include "windows/registers/RegisterWindow.h"

#include "widgets/PictureButton.h"
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPrinterInfo>
#include <QTimer>

#include <QHeaderView>
#include <QLocale>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The register printed to a PDF file and read back.
class tst_Printing : public GuiTestBase {
    Q_OBJECT

private:
    // Built anew by each test and reset in cleanup.
    std::unique_ptr<RegisterWindow> window;
    // Holds every PDF written during the run; each job gets its own file name from m_jobs, and
    // QTemporaryDir removes the folder when it is destroyed.
    QTemporaryDir output;

    // count extensions: number i (1..count) is called "N<code>", where the codes
    // run in another order than the numbers.
    void openRegister(int count)
    {
        // Entry i is named N followed by (i*37) mod (count+1) plus 1000. With count 29 the modulus
        // is 30, so entries 1, 2 and 3 become N1007, N1014 and N1021. For the counts used here, 37
        // shares no factor with count+1, so the names are distinct; their order differs from the
        // numbers' unless 37 mod (count+1) is 1, as it is for counts 1 and 3.
        folder().sql(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO stations (data_number, data_name, data_group) "
                           "SELECT i, 'N' || ((i * 37) % %2 + 1000), 'מחלקה' FROM n")
                .arg(count)
                .arg(count + 1));
        session().store = folder().openStore();
        window = std::make_unique<RegisterWindow>(session());
        window->show();
        // Waits until the window is on screen before any test clicks or prints.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    QStringList printToPdf(int *pages)
    {
        // The pre-increment names the first job register-1.pdf and the second register-2.pdf, so a
        // test that prints twice reads each job's own file.
        const QString file = output.filePath(QStringLiteral("register-%1.pdf").arg(++m_jobs));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        *pages = printRegister(printer, window->shownEntries(),
                               Paper::registerColumns(session().RegisterList), QDate(2026, 12, 13));
        // Setting PBX_KEEP_PDF copies the printed file to that path so it can be looked at by hand
        // after the temporary folder is gone.
        if (qEnvironmentVariableIsSet("PBX_KEEP_PDF"))
            QFile::copy(file, qEnvironmentVariable("PBX_KEEP_PDF"));
        // One string per page, in page order; tests compare its size with the page count
        // printRegister returned.
        return pdfPages(file);
    }

    // The entry names of a page, top to bottom.
    static QStringList namesOn(const QString &page)
    {
        QStringList names;
        // Picks each N-plus-four-digits token in the order the page text holds them; group names,
        // bare numbers and the page heading have no N directly before four digits, so they are not
        // matched.
        for (const QRegularExpressionMatch &m :
             QRegularExpression(QStringLiteral("N\\d{4}")).globalMatch(page))
            names << m.captured();
        return names;
    }

    QStringList gridColumn(int col) const
    {
        QStringList texts;
        // Row 0 is the heading row, so a grid with n entries has n+1 rows and this returns n
        // texts.
        for (int r = 1; r < window->GridData->rows(); ++r)
            texts << window->GridData->textMatrix(r, col);
        return texts;
    }

    // Counts print jobs for the whole test object and is never reset, so file names stay unique
    // across every test of the run.
    int m_jobs = 0;

private slots:
    void init() { GuiTestBase::init(); }
    void cleanup()
    {
        // The window was built on session(); it is destroyed before the base class's cleanup runs.
        window.reset();
        GuiTestBase::cleanup();
    }

    void pagesAndOrder_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("sortByName");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("lastPageEntries");
        // A page holds 29 entries: 30 entries print as 29 and 1, and 100 print as 29, 29, 29 and
        // 13.
        QTest::newRow("1") << 1 << false << 1 << 1;
        QTest::newRow("29: one full page") << 29 << false << 1 << 29;
        QTest::newRow("30: a second page with one") << 30 << false << 2 << 1;
        QTest::newRow("58: two full pages") << 58 << false << 2 << 29;
        QTest::newRow("87: three full pages") << 87 << true << 3 << 29;
        QTest::newRow("100, sorted by name on screen") << 100 << true << 4 << 13;
    }
    void pagesAndOrder()
    {
        QFETCH(int, entries);
        QFETCH(bool, sortByName);
        QFETCH(int, pages);
        QFETCH(int, lastPageEntries);

        openRegister(entries);
        // A click in the middle of the name heading sorts the grid; the check below expects
        // descending order, and the print must then follow the screen's order, not the numbers'.
        if (sortByName) {
            QHeaderView *header = window->GridData->horizontalHeader();
            const int col = RegisterWindow::NameColumn;
            window->GridData->setCurrentCell(0, col);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, 5));
            QStringList byName = gridColumn(col);
            std::sort(byName.begin(), byName.end(), std::greater<>());
            QCOMPARE(gridColumn(col), byName);
        }

        int printed = 0;
        const QStringList text = printToPdf(&printed);
        QCOMPARE(printed, pages);
        QCOMPARE(text.size(), pages);

        // Every entry once, in the grid's order, 29 to a page.
        QStringList names;
        for (int page = 0; page < text.size(); ++page) {
            const QStringList onPage = namesOn(text[page]);
            // Every page but the last holds exactly 29 names; the last holds lastPageEntries.
            QCOMPARE(onPage.size(), page == text.size() - 1 ? lastPageEntries : 29);
            names += onPage;
        }
        // Joined in page order, the printed names must equal the name column from top to bottom,
        // so no entry is lost, repeated or moved.
        QCOMPARE(names, gridColumn(RegisterWindow::NameColumn));
    }

    void everyPageHasItsFrame()
    {
        // 60 entries print as 29, 29 and 2, so three pages.
        openRegister(60);
        int printed = 0;
        const QStringList text = printToPdf(&printed);
        QCOMPARE(text.size(), 3);
        // The test runs in the Hebrew locale, whose short date is dd.MM.yyyy.
        const QString date = QStringLiteral("13.12.2026");
        for (int page = 0; page < text.size(); ++page) {
            const QString &content = text[page];
            QVERIFY2(content.contains(QStringLiteral("PAGE NUMBER : %1").arg(page + 1)), qPrintable(content));
            // The following page's number must not appear, so each page carries only its own
            // number.
            QVERIFY(!content.contains(QStringLiteral("PAGE NUMBER : %1").arg(page + 2)));
            QVERIFY2(content.contains(QStringLiteral("רשימת שלוחות/קווים נכון לתאריך")), qPrintable(content));
            QVERIFY2(content.contains(date), qPrintable(content));
            for (const char *heading : {"שלוחה מס", "שם", "מחלקה"})
                QVERIFY2(content.contains(QString::fromUtf8(heading)), heading);
        }
        // A second job counts its pages from 1 again.
        const QStringList again = printToPdf(&printed);
        // The second job writes a new file, and its first page must again say page 1.
        QVERIFY(again.value(0).contains(QStringLiteral("PAGE NUMBER : 1")));
    }

    // Whatever a name holds is printed as text in its cell: direction controls,
    // combining marks, control characters, quotes and SQL do not disturb the page.
    void hostileNamesPrintInTheirCells()
    {
        // One name for each kind of input: SQL text, direction controls and marks, stacked
        // combining marks, control characters, quotes and backslashes, and thirty of one Hebrew
        // letter, the length limit.
        const QStringList names{
            QStringLiteral("'; DROP TABLE stations; --"),
            QStringLiteral("\u202Eabc\u202C \u2066xyz\u2069 \u200F\u200E"),
            QStringLiteral("a\u0301\u0301\u0301\u05B0\u05B0"),
            QStringLiteral("tab\there\abell\x01"),
            QStringLiteral("\"quoted\" \\ back\\slash"),
            QString(30, QChar(0x05D0)),
        };
        session().store = folder().openStore();
        // Added through the store rather than raw SQL; every add must report Added.
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(session().store->registers().add(RegisterKind::Extensions,
                                                      {NoEntry, QString::number(i + 1), names[i], {}}),
                     RegisterStore::AddResult::Added);
        window = std::make_unique<RegisterWindow>(session());
        window->show();
        // One heading row plus one row per name.
        QCOMPARE(window->GridData->rows(), names.size() + 1);

        int printed = 0;
        const QStringList text = printToPdf(&printed);
        QCOMPARE(printed, 1);
        QCOMPARE(text.size(), 1);
        // Laid out right to left like every cell: the Latin run keeps its order.
        QVERIFY2(text[0].contains(QStringLiteral("DROP TABLE stations")), qPrintable(text[0]));
        QVERIFY(text[0].contains(QStringLiteral("\"quoted\" \\ back\\slash")));
        QVERIFY(text[0].contains(QStringLiteral("PAGE NUMBER : 1")));
        // Still one row per name in stations after printing, so nothing in the names altered the
        // table.
        QCOMPARE(folder().column0(QStringLiteral("stations")).size(), names.size());
    }

    // The Hebrew short date whatever the locale, a space before it.
    void headingIsCaptionAndShortDate()
    {
        // Day and month appear without leading zeros, after one space.
        QCOMPARE(Paper::registerPrintHeading(QDate(2026, 3, 4)),
                 QStringLiteral("רשימת שלוחות/קווים נכון לתאריך 4.3.2026"));
    }

    // A name at the length limit stays on its one line, shrunk or elided,
    // never wrapped into two cut halves.
    void longNameStaysOnItsLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole"); // printed whole (shrunk), or elided
        QTest::newRow("30 Hebrew") << QStringLiteral("שלוחת הנהלת חשבונות וכספים אבג") << true;
        QTest::newRow("30 wide Latin") << QString(30, u'W') << false;
    }
    void longNameStaysOnItsLine()
    {
        QFETCH(QString, name);
        QFETCH(bool, whole);
        // Both rows sit at exactly 30 characters, the length limit.
        QCOMPARE(name.size(), 30);
        session().store = folder().openStore();
        QCOMPARE(session().store->registers().add(RegisterKind::Extensions,
                                                  {NoEntry, QStringLiteral("101"), name, {}}),
                 RegisterStore::AddResult::Added);
        window = std::make_unique<RegisterWindow>(session());
        window->show();
        int printed = 0;
        const QString page = printToPdf(&printed).value(0);
        // Split on line breaks, so a name wrapped onto two lines would show as two lines and fail
        // the whole-name check.
        const QStringList lines = page.split(u'\n');
        // Seven characters from index 11 lie inside the name, so they locate its line whether all
        // of it is printed or only part.
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const QString &l) { return l.contains(name.mid(11, 7)); });
        QVERIFY2(line != lines.end(), qPrintable(page));
        // Whole means all 30 characters on that one line; elided means the line holds an ellipsis
        // and the full name appears nowhere on the page.
        if (whole)
            QVERIFY2(line->contains(name), qPrintable(*line));
        else
            QVERIFY2(line->contains(u'\u2026') && !page.contains(name), qPrintable(page));
    }

    // With no printer set up the chooser says so, offers the list as a PDF
    // and cannot be confirmed.
    void noPrinterOffersPdf()
    {
        // The test only means something on a machine with no printers, so it is skipped elsewhere.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("this machine has printers");
        openRegister(40);
        RegisterPrintDialog chooser(session(), window->shownEntries(),
                                    Paper::registerColumns(session().RegisterList), window.get());
        chooser.show();
        // With no printer to choose, OK stays disabled.
        QVERIFY(!chooser.cmdOK->isEnabled());
        auto *none = chooser.findChild<QLabel *>(QStringLiteral("lblNoPrinter"));
        QVERIFY(none && none->isVisible() && none->text().contains(QStringLiteral("PDF")));
        QVERIFY(chooser.cmdSavePdf && chooser.cmdSavePdf->isVisible());
        const QString pdf = output.filePath(QStringLiteral("chosen"));
        // Answers the file dialog that the PDF button opens with this path; the 40 entries then
        // print as 29 and 11, two pages.
        DialogAnswer answer(choosePath(pdf + QStringLiteral(".pdf")), QStringLiteral("QFileDialog"));
        chooser.cmdSavePdf->click();
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(pdfPageCount(pdf + QStringLiteral(".pdf")), 2);
    }

    void hiddenPositionColumnIsNotPrinted()
    {
        openRegister(3);
        // The names' digits are four long; the positions 0, 1, 2 would stand alone.
        int printed = 0;
        const QString page = printToPdf(&printed).value(0);
        // Split into whitespace-separated words so that a 0 inside a name's digits or the date
        // does not count.
        const QStringList words = page.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QVERIFY2(!words.contains(QStringLiteral("0")), qPrintable(page));
        // The number column's 1 and 3 must appear, while a lone 0 could come only from the hidden
        // positions.
        QVERIFY(words.contains(QStringLiteral("1")) && words.contains(QStringLiteral("3"))); // the numbers
    }
};

QTEST_MAIN(tst_Printing)
#include "tst_printing.moc"
