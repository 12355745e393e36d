// The user manual help.pdf as the build leaves it beside the program: it
// opens, holds the manual's chapters in Hebrew, its contents name the pages
// the chapters really start on, the pictures of the windows are in it and
// were all taken by this build, and it names every window and every verb of
// the command line.

#include "support/PdfText.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

struct Heading {
    int level;
    QString text;
};

QString source()
{
    QFile file(QStringLiteral(PBX_MANUAL_SOURCE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Bidirectional text extraction turns brackets round in right-to-left runs;
// compare texts without them and with single spaces.
QString comparable(QString text)
{
    text.remove(
        QRegularExpression(QStringLiteral("[()\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}\\x{200E}\\x{200F}]")));
    return text.simplified();
}

QList<Heading> headings()
{
    QList<Heading> found;
    auto matches = QRegularExpression(QStringLiteral("<h([12])[^>]*>(.*?)</h\\1>"),
                                      QRegularExpression::DotMatchesEverythingOption)
                       .globalMatch(source());
    while (matches.hasNext()) {
        const auto match = matches.next();
        QString text = match.captured(2);
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        found.append({match.captured(1).toInt(), comparable(text)});
    }
    return found;
}

// One page as pdftotext lays it out, line by line: a table row stays one line.
QStringList layoutLines(const QString &file, int page)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                     file, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\n'))
        lines.append(comparable(line));
    return lines;
}

// The lines of a list the manual's tools write into the build.
QStringList listLines(const QString &name)
{
    QFile file(QStringLiteral(PBX_MANUAL_BUILD "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The verbs as the command line itself lists them when called without one.
QStringList cliVerbs()
{
    QProcess cli;
    cli.start(QStringLiteral(PBXGUIDE_CLI_PATH), {});
    if (!cli.waitForFinished(60000))
        return {};
    QStringList verbs;
    auto found = QRegularExpression(QStringLiteral("pbxguide-cli ([a-z-]+)"))
                     .globalMatch(QString::fromUtf8(cli.readAllStandardError()));
    while (found.hasNext()) {
        const QString verb = found.next().captured(1);
        if (!verbs.contains(verb))
            verbs << verb;
    }
    return verbs;
}

} // namespace

class tst_Manual : public QObject {
    Q_OBJECT

private:
    const QString pdf = QStringLiteral(PBX_HELP_PDF);

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(pdf), "the build did not leave help.pdf beside the program");
        QVERIFY2(!headings().isEmpty(), "the manual's source has no chapters");
    }

    void opensWithPages()
    {
        const QList<Heading> all = headings();
        const int chapters =
            int(std::count_if(all.cbegin(), all.cend(), [](const Heading &h) { return h.level == 1; }));
        // A title page, the contents, and at least one page for every chapter.
        QVERIFY2(pdfPageCount(pdf) >= chapters + 2,
                 qPrintable(QStringLiteral("%1 pages for %2 chapters").arg(pdfPageCount(pdf)).arg(chapters)));
    }

    void holdsEveryChapterInHebrew()
    {
        const QString text = comparable(pdfPages(pdf).join(u'\n'));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("[\\x{05D0}-\\x{05EA}]{3,}"))));
        for (const Heading &heading : headings())
            QVERIFY2(text.contains(heading.text), qPrintable(heading.text));
    }

    // Each line of the contents reads, left to right on the page, the page
    // number, a dot leader and then the title: right to left, the title comes
    // first. The page named must be the page the heading stands on.
    void contentsNameTheRightPages()
    {
        const QStringList pages = pdfPages(pdf);
        int contentsPage = 0;
        QList<std::pair<QString, int>> entries;
        // The contents may run over several pages: they end at the first page without entries.
        for (int page = 1; page <= pages.size() && (entries.isEmpty() || contentsPage == page - 1); ++page) {
            for (const QString &line : layoutLines(pdf, page)) {
                // The leader comes out before or after the title, as the
                // extraction orders the right-to-left run.
                const auto match =
                    QRegularExpression(QStringLiteral("^(\\d+) ?(\\.{3,})? ?([^\\d.].*?) ?(\\.{3,})?$"))
                        .match(line);
                if (match.hasMatch()) {
                    QVERIFY2(match.capturedLength(2) + match.capturedLength(4) >= 3, qPrintable(line));
                    entries.append({match.captured(3), match.captured(1).toInt()});
                    contentsPage = page;
                }
            }
        }
        const QList<Heading> expected = headings();
        QVERIFY2(entries.size() >= expected.size(), "the contents miss headings");
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const auto &[title, page] = entries.at(i);
            QCOMPARE(title, expected.at(i).text);
            QVERIFY2(page > contentsPage && page <= pages.size(), qPrintable(title));
            QStringList lines;
            for (const QString &line : pages.at(page - 1).split(u'\n'))
                lines.append(comparable(line));
            QVERIFY2(lines.contains(title),
                     qPrintable(QStringLiteral("%1 is not on page %2").arg(title).arg(page)));
        }
    }

    void showsThePicturesOfTheWindows()
    {
        const qsizetype pictures = source().count(QRegularExpression(QStringLiteral("<img\\s")));
        QVERIFY(pictures > 0);
        QProcess pdfimages;
        pdfimages.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        QVERIFY(pdfimages.waitForFinished(60000));
        QCOMPARE(pdfimages.exitCode(), 0);
        // Two heading lines, then one line per image.
        const auto lines =
            QString::fromUtf8(pdfimages.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() - 2 >= pictures,
                 qPrintable(QStringLiteral("%1 images for %2 pictures").arg(lines.size() - 2).arg(pictures)));
    }

    // Each picture placed is a file the picture tool took in this build (the
    // same bytes), and each picture it took is in the manual.
    void picturesWereTakenByThisBuild()
    {
        const QStringList taken = listLines(QStringLiteral("shots/shots.txt"));
        const QStringList placed = listLines(QStringLiteral("placed.txt"));
        QVERIFY2(!taken.isEmpty(), "the picture tool listed no pictures");
        QVERIFY2(!placed.isEmpty(), "the manual's layout listed no pictures");
        for (const QString &picture : placed)
            QVERIFY2(taken.contains(picture),
                     qPrintable(picture + QStringLiteral(" was not taken by this build")));
        const QString html = source();
        for (const QString &picture : taken) {
            const QString name = picture.section(u'\t', 0, 0);
            QVERIFY2(html.contains(QStringLiteral("src=\"%1\"").arg(name)),
                     qPrintable(name + QStringLiteral(" is not in the manual")));
        }
    }

    // Every window by the name it shows, and every verb of the command line
    // with an example; a new window or verb fails until the manual tells it.
    void namesEveryWindowAndVerb_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList windows = listLines(QStringLiteral("shots/windows.txt"));
        QVERIFY2(windows.size() >= 8, "the picture tool named too few windows");
        for (const QString &window : windows)
            QTest::newRow(qPrintable(QStringLiteral("window ") + window)) << window;
        const QStringList verbs = cliVerbs();
        QVERIFY2(verbs.size() >= 8, "the command line listed too few verbs");
        for (const QString &verb : verbs)
            QTest::newRow(qPrintable(QStringLiteral("verb ") + verb))
                << QStringLiteral("pbxguide-cli ") + verb;
    }

    void namesEveryWindowAndVerb()
    {
        QFETCH(QString, name);
        static const QString text = comparable(pdfPages(pdf).join(u'\n'));
        QVERIFY2(text.contains(comparable(name)), qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(tst_Manual)
#include "tst_manual.moc"
