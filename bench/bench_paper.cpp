// Paper speed: the whole NT family guide and one quick-reference card written
// as PDF, each with the process's peak memory when it is done (the card first,
// so its figure does not include the guide's).

#include "PeakMemory.h"
#include "domain/paper/PaperPainter.h"
#include "support/PdfText.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds and writes one document; returns the milliseconds it took.
double timed(Paper::Scope scope, const QString &file, const QString &topic = QString())
{
    const Family &family = *Paper::familyByName(QStringLiteral("NT"));
    QElapsedTimer timer;
    timer.start();
    const std::optional<Paper::Document> document =
        Paper::buildDocument(family, scope, topic, defaultFeatureCodes());
    if (!document || !Paper::writePdf(*document, file))
        qFatal("cannot write %s", qPrintable(file));
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir output;
    // The fonts load once per program: a page first, not counted.
    timed(Paper::Scope::Topic, output.filePath(QStringLiteral("warm.pdf")), QStringLiteral("חטיפת שיחה"));

    const QString card = output.filePath(QStringLiteral("card.pdf"));
    const double cardMs = timed(Paper::Scope::Card, card);
    const double cardRss = peakRssMb();
    const QString guide = output.filePath(QStringLiteral("guide.pdf"));
    const double guideMs = timed(Paper::Scope::Guide, guide);
    const double guideRss = peakRssMb();

    // The figures count only when the documents are whole.
    if (pdfPageCount(card) != 1 || pdfPageCount(guide) < 10
        || !pdfPages(guide).last().contains(QStringLiteral("*760")))
        qFatal("the benchmark's documents are not whole");
    std::printf("BENCH guide_pdf_ms %.1f ms\n", guideMs);
    std::printf("BENCH guide_pdf_rss_mb %.1f MB\n", guideRss);
    std::printf("BENCH card_pdf_ms %.1f ms\n", cardMs);
    std::printf("BENCH card_pdf_rss_mb %.1f MB\n", cardRss);
    return 0;
}
