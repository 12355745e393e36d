#include "domain/guide/Navigator.h"
#include "domain/paper/PaperDocument.h"
#include "domain/paper/PaperPainter.h"
#include "domain/paper/RegisterPaper.h"
#include "support/PdfText.h"
#include "support/ProgramRun.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// pbxguide-cli print, started as a user starts it; the PDFs read back with poppler.
class tst_Print : public QObject {
    Q_OBJECT

    static int run(const QStringList &args, QByteArray *err = nullptr)
    {
        const ProgramRun done = runProgram(QStringLiteral(PBXGUIDE_CLI_PATH), QStringList{"print"} + args);
        if (err)
            *err = done.err;
        return done.exitCode;
    }

    static QString simplified(const QString &text) { return text.simplified(); }
    // pdftotext spaces the ends of left-to-right runs as it likes: compare without spaces.
    static QString squeezed(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s+"))); }

    // An earlier printout in a folder of its own below folder, which a print
    // that fails or is stopped must leave as it was; its path, or empty.
    static constexpr char EarlierPrintout[] = "earlier printout";
    static QString placeEarlierPrintout(const TestFolder &folder)
    {
        const QString out = folder.path() + QStringLiteral("/out");
        const QString pdf = out + QStringLiteral("/register.pdf");
        QFile earlier(pdf);
        if (!QDir().mkpath(out) || !earlier.open(QIODevice::WriteOnly) || earlier.write(EarlierPrintout) <= 0)
            return {};
        return pdf;
    }
    // Whether the earlier printout is alone in its folder, as it was.
    static bool earlierPrintoutKept(const QString &pdf)
    {
        QFile earlier(pdf);
        return QFileInfo(pdf).dir().entryList(QDir::Files | QDir::Hidden) == QStringList{"register.pdf"}
               && earlier.open(QIODevice::ReadOnly) && earlier.readAll() == EarlierPrintout;
    }

private slots:
    void bookletHasEveryTopicInOrderWithContentsAndFrames()
    {
        TestFolder folder;
        const QString pdf = folder.path() + QStringLiteral("/guide.pdf");
        QCOMPARE(run({"--family", "NT", "--guide", "--default-codes", "--pdf", pdf}), 0);
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pdfPageCount(pdf), int(pages.size()));
        QVERIFY(pages.size() > 10);
        const int total = int(pages.size());

        // The footer on every page, the header on every page after the cover.
        for (int p = 0; p < total; ++p) {
            QVERIFY2(squeezed(pages[p]).contains(QStringLiteral("עמוד%1מתוך%2").arg(p + 1).arg(total)),
                     qPrintable(QString::number(p + 1)));
            if (p > 0)
                QVERIFY(pages[p].contains(QStringLiteral("KX-NT300")));
        }

        // Contents: each topic with the page where its heading line starts.
        const Family &family = *Paper::familyByName(QStringLiteral("NT"));
        const QStringList topics = Navigator::familyTree(family).textsInOrder();
        const QStringList laidOut = pdfPages(pdf, true);
        const QStringList contentsLines = (laidOut[1] + laidOut[2]).split(QLatin1Char('\n'));
        int checked = 0;
        int searchFrom = 2; // topics follow the contents, each once and in tree order
        for (const QString &topic : topics) {
            int number = -1;
            for (const QString &line : contentsLines) {
                const QRegularExpressionMatch m =
                    QRegularExpression(QStringLiteral("^\\s*(\\d+)\\s+(.+?)\\s*$")).match(line);
                if (m.hasMatch() && simplified(m.captured(2)) == simplified(topic)) {
                    number = m.captured(1).toInt();
                    break;
                }
            }
            if (number < 0)
                continue; // pdftotext split the line: checked by the order below
            ++checked;
            QVERIFY2(number >= searchFrom && number <= total, qPrintable(topic));
            // The page shows the topic's heading as the guide writes it.
            const Navigator::TopicView view =
                Navigator::showTopic(topic, family.value, QStringLiteral("T"), defaultFeatureCodes());
            const QString heading =
                view.heading.isEmpty() ? topic : view.heading.section(QStringLiteral(" - "), -1);
            QVERIFY2(squeezed(pages[number - 1]).contains(squeezed(heading)), qPrintable(topic));
            searchFrom = number;
        }
        QVERIFY2(checked > topics.size() / 2, qPrintable(QString::number(checked)));

        // The appendix: every code with the feature it serves.
        QString appendix;
        for (qsizetype p = pages.size() - 1; p >= 0 && !appendix.contains(QStringLiteral("נספח")); --p)
            appendix.prepend(pages[p]);
        appendix = squeezed(appendix);
        const FeatureCodeList codes = defaultFeatureCodes();
        for (int slot = 0; slot < FeatureCodeCount; ++slot)
            QVERIFY2(appendix.contains(squeezed(featureCodeSlots()[slot].name.toString())),
                     qPrintable(QString::number(slot)));
    }

    void siteCodesPrintInDialOrder()
    {
        TestFolder folder;
        QStringList codes;
        for (const QString &code : defaultFeatureCodes())
            codes.append(code);
        codes[13] = QStringLiteral("*4199"); // pickup from an extension
        codes[18] = QString();               // extension without disturbance: empty
        folder.setCodeRows(codes);
        const QString pdf = folder.path() + QStringLiteral("/topic.pdf");
        QCOMPARE(run({"--family", "NT", "--topic", QStringLiteral("חטיפת שיחה"), "--db", folder.dataFile(),
                      "--pdf", pdf}),
                 0);
        const QString text = pdfPages(pdf).join(QLatin1Char('\n'));
        QVERIFY(text.contains(QStringLiteral("*4199")));
        QVERIFY(!text.contains(QRegularExpression(QStringLiteral("\\*41(?!\\d)"))));
        QVERIFY(!text.contains(QStringLiteral("4199*")));

        // The card: one page, every non-empty code, the site's code in the step.
        const QString card = folder.path() + QStringLiteral("/card.pdf");
        QCOMPARE(run({"--family", "NT", "--card", "--db", folder.dataFile(), "--pdf", card}), 0);
        QCOMPARE(pdfPageCount(card), 1);
        const QString cardText = pdfPages(card).join(QLatin1Char('\n'));
        for (const QString &code : codes) {
            if (!code.isEmpty())
                QVERIFY2(cardText.contains(code), qPrintable(code));
        }
        QVERIFY(cardText.contains(QStringLiteral("*4199")));
    }

    void cardLeavesOutActionsWithoutCode()
    {
        FeatureCodeList codes = defaultFeatureCodes();
        const auto actions = [&] {
            QStringList texts;
            const std::optional<Paper::Document> card = Paper::buildDocument(
                *Paper::familyByName(QStringLiteral("NT")), Paper::Scope::Card, {}, codes);
            for (const Paper::CardStep &step : card->steps)
                texts.append(step.action);
            return texts;
        };
        QVERIFY(actions().contains(QStringLiteral("חטיפת שיחה")));
        codes[12].clear(); // pickup from a group
        codes[13].clear(); // pickup from an extension
        codes[14].clear(); // blocking pickup
        QVERIFY(!actions().contains(QStringLiteral("חטיפת שיחה")));
        QVERIFY(actions().contains(QStringLiteral("כריזה")));
    }

    void cardThatCannotFitSaysSoOnItsSecondPage()
    {
        // Codes far longer than the data file keeps (it cuts them short): no
        // font of 7.5 pt or more fits such a card on one page.
        FeatureCodeList codes;
        codes.fill(QStringLiteral("*1234567890 ").repeated(5));
        const std::optional<Paper::Document> card =
            Paper::buildDocument(*Paper::familyByName(QStringLiteral("NT")), Paper::Scope::Card, {}, codes);
        QVERIFY(card);
        TestFolder folder;
        const QString pdf = folder.path() + QStringLiteral("/card.pdf");
        QVERIFY(Paper::writePdf(*card, pdf));
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pdfPageCount(pdf), 2);
        QVERIFY(!squeezed(pages[0]).contains(QStringLiteral("המשךכרטיסהעזר")));
        QVERIFY(squeezed(pages[1]).contains(QStringLiteral("המשךכרטיסהעזר")));
    }

    // The pictures are drawings (vector paths, not images): they are found by
    // the ink they leave on the page below its heading.
    void picturesArePaintedWhereThePagesShowThem_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<bool>("picture");
        QTest::newRow("display picture") << QStringLiteral("MENU") << true;
        QTest::newRow("model photograph") << QStringLiteral("NT-366") << true;
        QTest::newRow("section without a page") << QStringLiteral("דגמי מכשירים") << false;
    }
    void picturesArePaintedWhereThePagesShowThem()
    {
        QFETCH(QString, topic);
        QFETCH(bool, picture);
        TestFolder folder;
        const QString pdf = folder.path() + QStringLiteral("/page.pdf");
        QCOMPARE(run({"--family", "NT", "--topic", topic, "--default-codes", "--pdf", pdf}), 0);
        QProcess render;
        render.start(QStringLiteral("pdftoppm"), {"-r", "20", "-gray", "-png", "-singlefile", pdf,
                                                  folder.path() + QStringLiteral("/page")});
        QVERIFY(render.waitForFinished(60000) && render.exitCode() == 0);
        const QImage page(folder.path() + QStringLiteral("/page.png"));
        QVERIFY(!page.isNull());
        int inked = 0;
        for (int y = page.height() / 6; y < page.height() * 5 / 6; ++y) {
            for (int x = 0; x < page.width(); ++x)
                inked += qGray(page.pixel(x, y)) < 128;
        }
        QCOMPARE(inked > 500, picture);
    }

    void tablesHaveTheirCells()
    {
        TestFolder folder;
        const QString pdf = folder.path() + QStringLiteral("/keys.pdf");
        QCOMPARE(run({"--family", "DT", "--branch", QStringLiteral("תכנות אישי"), "--default-codes", "--pdf",
                      pdf}),
                 0);
        const QString text = pdfPages(pdf).join(QLatin1Char('\n'));
        QVERIFY(text.contains(QStringLiteral("תכנות לחיצים")));
        QVERIFY(text.contains(QStringLiteral("תכנות כללי")));
    }

    // The register's printout in every build, windows or none: in the number
    // order, 29 entries a page, and nothing on standard error when it is no terminal.
    void registerPrintsInNumberOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pages");
        QTest::newRow("register, one page") << "register"
                                            << "stations" << 29 << 1;
        QTest::newRow("lines, a second page") << "lines"
                                              << "lines" << 30 << 2;
        QTest::newRow("register, 70") << "register"
                                      << "stations" << 70 << 3;
    }
    void registerPrintsInNumberOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(int, count);
        QFETCH(int, pages);
        TestFolder folder;
        // Stored from the highest number down: the printout orders them.
        folder.sql(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i - 1 FROM n WHERE i > 1) "
                           "INSERT INTO %2 (data_number, data_name, data_group) "
                           "SELECT i, 'N' || (1000 + i), 'מחלקה' FROM n")
                .arg(count)
                .arg(table));
        const QString pdf = folder.path() + QStringLiteral("/register.pdf");
        QByteArray err;
        QCOMPARE(run({kind, "--pdf", pdf, "--db", folder.dataFile()}, &err), 0);
        // No progress line where no terminal shows it.
        QVERIFY2(!err.contains('\r') && !err.contains("\033["), err.constData());
        const QStringList text = pdfPages(pdf);
        QCOMPARE(text.size(), pages);
        QStringList names;
        for (const QString &page : text) {
            for (const QRegularExpressionMatch &m :
                 QRegularExpression(QStringLiteral("N\\d{4}")).globalMatch(page))
                names << m.captured();
        }
        QStringList expected;
        for (int i = 1; i <= count; ++i)
            expected << QStringLiteral("N%1").arg(1000 + i);
        QCOMPARE(names, expected);
        QVERIFY(text.last().contains(QStringLiteral("PAGE NUMBER : %1").arg(pages)));
    }

    // The pages are begun while the data file opens: when it cannot be read,
    // or holds nothing to print, the target stays as it was and nothing is left beside it.
    void registerPrintWithoutEntriesWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("status");
        QTest::newRow("not a data file") << QByteArray(4096, 'x') << 2;
        QTest::newRow("missing") << QByteArray() << 2;
        QTest::newRow("no entries") << QByteArray("fresh") << 1;
    }
    void registerPrintWithoutEntriesWritesNothing()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, status);
        TestFolder folder;
        QString db = folder.dataFile();
        if (contents != "fresh") {
            db = folder.path() + QStringLiteral("/other.mdb");
            QFile other(db);
            QVERIFY(contents.isEmpty() || (other.open(QIODevice::WriteOnly) && other.write(contents) > 0));
        }
        const QString pdf = placeEarlierPrintout(folder);
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(run({"register", "--pdf", pdf, "--db", db}), status);
        QVERIFY(earlierPrintoutKept(pdf));
    }

    // On a terminal a long print shows how far it has come, and clears its line at the end.
    void registerPrintShowsProgressOnATerminal()
    {
        const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
        if (script.isEmpty())
            QSKIP("script (util-linux) is not installed");
        TestFolder folder;
        folder.sql(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                           "INSERT INTO stations (data_number, data_name) SELECT i, 'N' || i FROM n"));
        const QString pdf = folder.path() + QStringLiteral("/register.pdf");
        // script gives the command a terminal and copies what it shows.
        const QString command = QStringList{QStringLiteral(PBXGUIDE_CLI_PATH),
                                            "print",
                                            "register",
                                            "--pdf",
                                            pdf,
                                            "--db",
                                            folder.dataFile()}
                                    .join(u' ');
        const ProgramRun shown = runProgram(script, {"-qec", command, "/dev/null"});
        QCOMPARE(shown.exitCode, 0);
        const QString screen = QString::fromUtf8(shown.out);
        QVERIFY2(screen.contains(QStringLiteral("600 מתוך 600")), qPrintable(screen));
        // The line is cleared once the print is done.
        QVERIFY(screen.lastIndexOf(QStringLiteral("\r\033[K"))
                > screen.lastIndexOf(QStringLiteral("600 מתוך 600")));
        QCOMPARE(pdfPageCount(pdf), 21);
    }

    // A signal in the middle of a long print stops it cleanly: a message, the
    // signal's exit status, and the target as it was.
    void registerPrintStopsOnASignal()
    {
        TestFolder folder;
        folder.sql(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                           "INSERT INTO stations (data_number, data_name) SELECT i, 'N' || i FROM n"));
        const QString pdf = placeEarlierPrintout(folder);
        QVERIFY(!pdf.isEmpty());

        // Standard error on a terminal of the test's own, where the progress
        // line tells that the pages are being painted.
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(terminal >= 0 && ::grantpt(terminal) == 0 && ::unlockpt(terminal) == 0);
        const QByteArray side = ::ptsname(terminal);
        QProcess cli;
        cli.setChildProcessModifier([side] {
            const int fd = ::open(side.constData(), O_RDWR | O_NOCTTY);
            if (fd >= 0)
                ::dup2(fd, STDERR_FILENO);
        });
        cli.start(QStringLiteral(PBXGUIDE_CLI_PATH),
                  {"print", "register", "--pdf", pdf, "--db", folder.dataFile()});
        QVERIFY(cli.waitForStarted());
        QByteArray shown;
        const auto painting = [&] {
            char buffer[4096];
            pollfd ready{terminal, POLLIN, 0};
            while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
                const ssize_t got = ::read(terminal, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                shown.append(buffer, got);
            }
            return shown.contains(" 20000") || cli.state() == QProcess::NotRunning;
        };
        QTRY_VERIFY_WITH_TIMEOUT(painting(), 60000);
        cli.terminate();
        QVERIFY(cli.waitForFinished(60000));
        ::close(terminal);
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 128 + SIGTERM);
        QVERIFY(earlierPrintoutKept(pdf));
    }

    // The register's first order: numbers as numbers, before any other text.
    void registerSortsByNumber()
    {
        QList<RegisterEntry> entries;
        for (const char *number : {"10", "b", "9", "A", "+3", "9", "2.5", "a"})
            entries.append({NoEntry, QString::fromLatin1(number), QString::number(entries.size()), {}});
        Paper::sortByNumber(&entries);
        QStringList order;
        for (const RegisterEntry &entry : entries)
            order << entry.number + u'/' + entry.name;
        QCOMPARE(order, (QStringList{"2.5/6", "+3/4", "9/2", "9/5", "10/0", "A/3", "a/7", "b/1"}));
    }

    // A cancelled print leaves the target as it was, with nothing beside it;
    // progress counts the entries up to all of them.
    void cancelledPrintWritesNothing_data()
    {
        QTest::addColumn<int>("cancelAfter"); // calls answered yes before the no; -1 never
        QTest::newRow("before the first page") << 0;
        QTest::newRow("after the first page") << 1;
        QTest::newRow("not cancelled") << -1;
    }
    void cancelledPrintWritesNothing()
    {
        QFETCH(int, cancelAfter);
        TestFolder folder;
        const QString pdf = folder.path() + QStringLiteral("/register.pdf");
        QSaveFile before(pdf);
        QVERIFY(before.open(QIODevice::WriteOnly));
        before.write("earlier printout");
        QVERIFY(before.commit());
        QList<RegisterEntry> entries;
        for (int i = 1; i <= 60; ++i)
            entries.append({NoEntry, QString::number(i), QStringLiteral("N%1").arg(i), {}});
        QList<qint64> seen;
        const auto progress = [&](qint64 done, qint64 total) {
            if (total != entries.size())
                return false;
            seen << done;
            return cancelAfter < 0 || seen.size() <= cancelAfter;
        };
        bool cancelled = true;
        QString error;
        const bool written =
            Paper::writeRegisterPdf(pdf, entries, Paper::registerColumns(RegisterKind::Extensions),
                                    QDate(2026, 12, 13), progress, &error, &cancelled);
        QCOMPARE(written, cancelAfter < 0);
        QCOMPARE(cancelled, cancelAfter >= 0);
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files | QDir::Hidden),
                 QStringList{"register.pdf"});
        if (cancelAfter >= 0) {
            QFile kept(pdf);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("earlier printout"));
            QCOMPARE(seen.size(), cancelAfter + 1);
        } else {
            QCOMPARE(seen, (QList<qint64>{0, 29, 58, 60}));
            QCOMPARE(pdfPageCount(pdf), 3);
        }
    }

    void badInputLeavesNoFile_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("unwritable");
        QTest::newRow("unknown family")
            << QStringList{"--family", "XX", "--card", "--default-codes"} << false;
        QTest::newRow("unknown topic")
            << QStringList{"--family", "NT", "--topic", "nothing", "--default-codes"} << false;
        QTest::newRow("two scopes") << QStringList{"--family", "NT", "--card", "--guide", "--default-codes"}
                                    << false;
        QTest::newRow("folder missing") << QStringList{"--family", "NT", "--card", "--default-codes"} << true;
    }
    void neverWritesOverTheDataFile()
    {
        TestFolder folder;
        QFile data(folder.dataFile());
        QVERIFY(data.open(QIODevice::ReadOnly));
        const QByteArray before = data.readAll();
        data.close();
        QByteArray err;
        QCOMPARE(
            run({"--family", "NT", "--card", "--db", folder.dataFile(), "--pdf", folder.dataFile()}, &err),
            2);
        QVERIFY(!err.isEmpty());
        QVERIFY(data.open(QIODevice::ReadOnly));
        QCOMPARE(data.readAll(), before);
    }

    void badInputLeavesNoFile()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, unwritable);
        TestFolder folder;
        const QString pdf =
            folder.path() + (unwritable ? QStringLiteral("/no/such/out.pdf") : QStringLiteral("/out.pdf"));
        QByteArray err;
        QCOMPARE(run(args + QStringList{"--pdf", pdf}, &err), 2);
        QVERIFY(!err.isEmpty());
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files), QStringList());
    }
};

QTEST_MAIN(tst_Print)
#include "tst_print.moc"
