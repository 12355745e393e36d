// Register printing speed: 10,000 entries (345 pages) read from the data file
// and printed to a PDF file by the paper library, with the process's peak memory.

#include "PeakMemory.h"
#include "domain/paper/RegisterPaper.h"
#include "support/PdfText.h"
#include "support/TestFolder.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestFolder folder;
    folder.sql(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                       "INSERT INTO stations (data_number, data_name, data_group) "
                       "SELECT i, 'כהן ישראל ' || i, 'מחלקה ' || (i % 40) FROM n"));
    const auto store = folder.openStore();
    if (!store)
        qFatal("cannot open the benchmark's data file");

    QTemporaryDir output;
    const QString file = output.filePath(QStringLiteral("register.pdf"));
    QElapsedTimer timer;
    timer.start();
    QList<RegisterEntry> entries;
    if (!store->registers().entries(RegisterKind::Extensions, &entries))
        qFatal("cannot read the benchmark's register");
    Paper::sortByNumber(&entries);
    QString error;
    if (!Paper::writeRegisterPdf(file, entries, Paper::registerColumns(RegisterKind::Extensions),
                                 QDate::currentDate(), {}, &error))
        qFatal("the register was not printed: %s", qPrintable(error));
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    const double rss = peakRssMb();

    // The figures count only when the document is whole and keeps its text.
    if (pdfPageCount(file) != 345 || !pdfPages(file).value(344).contains(QStringLiteral("כהן")))
        qFatal("the benchmark's document is not what the register holds");
    std::printf("BENCH print_10k_pdf_ms %.1f ms\n", elapsed);
    std::printf("BENCH print_10k_rss_mb %.1f MB\n", rss);
    return 0;
}
