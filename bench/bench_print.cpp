// Register printing speed: 10,000 entries (345 pages) printed to a PDF file,
// with the process's peak memory.

#include "PeakMemory.h"
#include "support/PdfText.h"
#include "support/TestFolder.h"
#include "widgets/Grid.h"
#include "windows/Session.h"
#include "windows/registers/RegisterPrinting.h"
#include "windows/registers/RegisterWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Session session;
    TestFolder folder;
    folder.sql(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                       "INSERT INTO stations (data_number, data_name, data_group) "
                       "SELECT i, 'כהן ישראל ' || i, 'מחלקה ' || (i % 40) FROM n"));
    session.store = folder.openStore();
    if (!session.store)
        qFatal("cannot open the benchmark's data file");
    RegisterWindow window(session);
    window.show();

    QTemporaryDir output;
    const QString file = output.filePath(QStringLiteral("register.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);

    QElapsedTimer timer;
    timer.start();
    const int pages = PrintRegister(printer, *window.GridData->cells(), window.GridData->metrics());
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    const double rss = peakRssMb();

    // The figures count only when the document is whole and keeps its text.
    if (pages != 345 || pdfPageCount(file) != 345
        || !pdfPages(file).value(344).contains(QStringLiteral("כהן")))
        qFatal("the benchmark's document is not what the register holds (%d pages)", pages);
    std::printf("BENCH print_10k_pdf_ms %.1f ms\n", elapsed);
    std::printf("BENCH print_10k_rss_mb %.1f MB\n", rss);
    session.store.reset();
    return 0;
}
