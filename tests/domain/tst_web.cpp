/*
 * Checks the browser guide that Web::buildSite makes as a map of file paths to bytes, and how
 * Web::writeSite and the command-line program put it on disk. initTestCase builds one site with
 * the default feature codes and fills one search index with extensions read from a CSV file. Most
 * tests then read those two shared members; register_ builds its own site, and writeTwice changes
 * only a copy. The writing tests work in temporary folders prepared in each starting state, and
 * then check both the result and that nothing else is left beside the target.
 */
#include "domain/guide/FamilyTrees.h"
#include "domain/guide/Navigator.h"
#include "domain/search/SearchIndex.h"
#include "domain/web/Site.h"
#include "support/ProgramRun.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The browser guide as files: every link stays inside the site, every page
// says its language and direction, the search finds what the program finds,
// and writing a site never leaves half of one or writes over other files.
class WebTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void searchCases_data();
    void searchCases();
    void staysInside();
    void everyPageOnce();
    void register_();
    void write_data();
    void write();
    void writeTwice();
    void commandLine_data();
    void commandLine();

private:
    // Built once in initTestCase; every later test sees the same files, so none may change it in
    // place.
    Web::SiteFiles m_site;
    // Holds the default codes and only the CSV extensions; the other two entry lists given to
    // setEntries are empty.
    Search::SearchIndex m_index;
};

// Runs once before the tests; a failing check here stops the whole test case, so no test runs on a
// half-built site.
void WebTest::initTestCase()
{
    Web::SiteOptions options;
    options.codes = defaultFeatureCodes();
    m_site = Web::buildSite(options);
    m_index.setCodes(options.codes);
    // The extensions the browser tests' site holds (tests/web/make-site.sh).
    QFile csv(QStringLiteral(PBX_WEB_TESTS "/extensions.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QList<RegisterEntry> extensions;
    // mid(1) drops the header row, and SkipEmptyParts drops the empty piece after the last
    // newline: "h\nA,B,C\n" leaves just "A,B,C".
    const QStringList rows = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts).mid(1);
    for (const QString &row : rows) {
        const QStringList cells = row.split(u',');
        // Ids count up from 1 in row order; value() gives an empty string for a missing cell, so a
        // short row yields empty fields instead of failing.
        extensions.append({EntryId(extensions.size() + 1), cells.value(0), cells.value(1), cells.value(2)});
    }
    m_index.setEntries(extensions, {}, {});
    QVERIFY(m_site.contains(QStringLiteral("index.html")));
}

// The table the page script is tested with too (tests/web): both must agree.
void WebTest::searchCases_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("total");
    QFile file(QStringLiteral(PBX_TEST_DATA "/web-search-cases.tsv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Counts every line, blank and comment lines too, so each row's name carries its line in the
    // file.
    int row = 0;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        ++row;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cells = line.split(u'\t');
        // Each kept line has four tab-separated cells: query, family, expected results and total.
        QCOMPARE(cells.size(), 4);
        const QStringList expected =
            cells[2] == QStringLiteral("-") ? QStringList() : cells[2].split(QStringLiteral(" | "));
        QTest::addRow("%d %s", row, qPrintable(cells[0]))
            << cells[0] << cells[1] << expected << cells[3].toInt();
    }
}

void WebTest::searchCases()
{
    QFETCH(QString, query);
    QFETCH(QString, family);
    QFETCH(QStringList, expected);
    QFETCH(int, total);
    // EXT: the extensions' names, found with the family NT on show.
    const bool extensions = family == QStringLiteral("EXT");
    // A family name that Search::familyByName does not know gives null and fails the row here.
    const Family *shown = Search::familyByName(extensions ? QStringLiteral("NT") : family);
    QVERIFY(shown);
    const Search::Results results = m_index.search(query, *shown);
    QStringList found;
    if (extensions) {
        for (const Search::Result &result : results.groups[int(Search::Group::Extensions)].results)
            found << result.title.text;
        QCOMPARE(results.groups[int(Search::Group::Extensions)].total, total);
    } else {
        for (const Search::Result &result : results.groups[int(Search::Group::FamilyOnShow)].results)
            found << result.topic;
        // Only the family-on-show topics are listed, but the total counts the other families'
        // matches as well.
        QCOMPARE(results.groups[int(Search::Group::FamilyOnShow)].total
                     + results.groups[int(Search::Group::OtherFamilies)].total,
                 total);
    }
    // Only a prefix is compared: with two expected and five found, the first two must match. With
    // none expected, only the total is checked.
    QCOMPARE(found.mid(0, expected.size()), expected);
}

// Every link and picture names a file of the site; nothing is asked of
// another server; every page is Hebrew, right to left, with pictures described.
void WebTest::staysInside()
{
    // Reads only double-quoted attribute values; single-quoted or unquoted ones are not checked.
    static const QRegularExpression reference(QStringLiteral("(?:href|src|action)=\"([^\"]*)\""));
    static const QRegularExpression image(QStringLiteral("<img [^>]*>"));
    int pages = 0;
    for (auto it = m_site.cbegin(); it != m_site.cend(); ++it) {
        // Scripts and other files are checked only as link targets, not for their own content.
        if (!it.key().endsWith(QStringLiteral(".html")))
            continue;
        ++pages;
        const QString html = QString::fromUtf8(it.value());
        QVERIFY2(html.contains(QStringLiteral("<html lang=\"he\" dir=\"rtl\">")), qPrintable(it.key()));
        QVERIFY2(html.contains(QStringLiteral("Content-Security-Policy")), qPrintable(it.key()));
        QVERIFY2(!html.contains(QStringLiteral("<script>")), qPrintable(it.key())); // none inline
        const QString folder = QFileInfo(it.key()).path();
        for (const QRegularExpressionMatch &match : reference.globalMatch(html)) {
            // The fragment is dropped: "t3.html#x" becomes "t3.html", and a bare "#top" becomes
            // empty and is skipped.
            const QString target = match.captured(1).section(u'#', 0, 0);
            if (target.isEmpty())
                continue;
            // Any "//" or ':' rules out scheme and protocol-relative targets such as "https:…" or
            // "mailto:".
            QVERIFY2(!target.contains(QStringLiteral("//")) && !target.contains(u':'),
                     qPrintable(it.key() + u' ' + target));
            // Targets resolve against the page's own folder: "../index.html" from "nt/t3.html"
            // gives "index.html".
            const QString path = QDir::cleanPath(folder + u'/' + target);
            QVERIFY2(m_site.contains(path), qPrintable(it.key() + QStringLiteral(" → ") + target));
        }
        // Each <img> tag must carry a non-empty alt text.
        for (const QRegularExpressionMatch &match : image.globalMatch(html))
            QVERIFY2(match.captured().contains(QRegularExpression(QStringLiteral("alt=\"[^\"]+\""))),
                     qPrintable(it.key() + u' ' + match.captured()));
    }
    // There must be more pages than the 171 routine pages counted in everyPageOnce, since the
    // family home pages come on top.
    QVERIFY(pages > 171);
}

// Each family's page of every topic its tree shows, and the page's lines in it.
void WebTest::everyPageOnce()
{
    int routines = 0;
    for (const Family &family : families()) {
        const Navigator::Tree tree = Navigator::familyTree(family);
        // The folder is the lowercased family name, such as "nt" for "NT", which write also looks
        // for.
        const QString folder = Search::familyName(family).toLower();
        const QString home = QString::fromUtf8(m_site.value(folder + QStringLiteral("/index.html")));
        QVERIFY(!home.isEmpty());
        // The node's index in the tree names its page: node 12 is "t12.html".
        for (int node = 0; node < int(tree.nodes().size()); ++node) {
            const Navigator::TopicView view =
                Navigator::showTopic(tree.nodes()[node].text, family.value, QString(), defaultFeatureCodes());
            // Only topics shown as a page routine with a page get a file of their own.
            if (view.action() != TopicAction::PageRoutine || !view.page)
                continue;
            ++routines;
            const QString file = QStringLiteral("t%1.html").arg(node);
            QVERIFY2(home.contains(QStringLiteral("href=\"%1\"").arg(file)),
                     qPrintable(folder + u'/' + file));
            const QString html = QString::fromUtf8(m_site.value(folder + u'/' + file));
            // Each rendered line becomes one paragraph of class "line …" on the page.
            QCOMPARE(html.count(QStringLiteral("<p class=\"line ")), view.rendered.lines.size());
        }
    }
    // An exact total across all families; adding or removing a routine topic changes this number
    // and the bound in staysInside.
    QCOMPARE(routines, 171);
}

// The extensions, when asked for: a page of their own and found by the search;
// never without being asked.
void WebTest::register_()
{
    // The default site has neither the page nor a search-index pointer to it.
    QVERIFY(!m_site.contains(QStringLiteral("register.html")));
    QVERIFY(
        !m_site.value(QStringLiteral("search-index.js")).contains("\"extensionsHref\":\"register.html\""));
    Web::SiteOptions options;
    options.codes = defaultFeatureCodes();
    options.withRegister = true;
    options.extensions = {
        {1, QStringLiteral("214"), QStringLiteral("<b>רינה</b> & שות' %1"), QStringLiteral("כספים")}};
    const Web::SiteFiles site = Web::buildSite(options);
    const QByteArray page = site.value(QStringLiteral("register.html"));
    // Escaped, and taken as text: no "%1" of it filled in.
    QVERIFY(QString::fromUtf8(page)
                .remove(QRegularExpression(QStringLiteral("<[^>]*>")))
                .contains(QStringLiteral("&lt;b&gt;רינה&lt;/b&gt; &amp; שות' %1")));
    // No raw "<b>" anywhere in the bytes, so the entry's markup never reaches the page as markup.
    QVERIFY(!page.contains("<b>"));
    QVERIFY(site.value(QStringLiteral("index.html")).contains("href=\"register.html\""));
    const QByteArray index = site.value(QStringLiteral("search-index.js"));
    // The search index maps both the number and a word of the name to entry id 1.
    QVERIFY(index.contains("\"214\":[1]")); // a number of a primary field
    QVERIFY(index.contains("\"רינה\":[1]"));
}

void WebTest::write_data()
{
    // "link" and "dangling" also make the target a symbolic link, to a site or to nothing.
    QTest::addColumn<QString>("before"); // what the target is before: none, empty, site, files, file
    QTest::addColumn<bool>("written");
    QTest::newRow("missing") << "none" << true;
    QTest::newRow("empty folder") << "empty" << true;
    QTest::newRow("an earlier site") << "site" << true;
    // A folder with foreign files, a plain file and a dangling link are all refused.
    QTest::newRow("a folder of other files") << "files" << false;
    QTest::newRow("a file") << "file" << false;
    QTest::newRow("a link to an earlier site") << "link" << true;
    QTest::newRow("a dangling link") << "dangling" << false;
}

void WebTest::write()
{
    QFETCH(QString, before);
    QFETCH(bool, written);
    // Removed with everything in it when the test ends.
    QTemporaryDir parent;
    const QString target = parent.filePath(QStringLiteral("site"));
    const QByteArray kept("a letter\n");
    if (before == QStringLiteral("empty") || before == QStringLiteral("files")
        || before == QStringLiteral("site"))
        QVERIFY(QDir().mkdir(target));
    // Fails on an open error or a short write, so each QVERIFY catches both.
    const auto put = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    if (before == QStringLiteral("files"))
        QVERIFY(put(target + QStringLiteral("/letter.txt"), kept));
    if (before == QStringLiteral("site")) {
        // The mark file makes the folder count as an earlier site; stale.html must be gone
        // afterwards, so the old site is replaced, not merged.
        QVERIFY(put(target + u'/' + QString::fromLatin1(Web::SiteMark), "old\n"));
        QVERIFY(put(target + QStringLiteral("/stale.html"), "old\n"));
    }
    if (before == QStringLiteral("file"))
        QVERIFY(put(target, kept));
    // Created only in the "link" case; in the "dangling" case the link points at a path that does
    // not exist.
    const QString real = parent.filePath(QStringLiteral("real"));
    if (before == QStringLiteral("link") || before == QStringLiteral("dangling")) {
        if (before == QStringLiteral("link")) {
            QVERIFY(QDir().mkdir(real));
            QVERIFY(put(real + u'/' + QString::fromLatin1(Web::SiteMark), "old\n"));
        }
        QVERIFY(QFile::link(real, target));
    }

    QString error;
    // The return value and the error agree: an error text is set exactly when writing fails.
    QCOMPARE(Web::writeSite(target, m_site, &error), written);
    QCOMPARE(error.isEmpty(), written);
    if (written) {
        QVERIFY(QFile::exists(target + QStringLiteral("/nt/index.html")));
        QVERIFY(!QFile::exists(target + QStringLiteral("/stale.html")));
        QFile page(target + QStringLiteral("/index.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QCOMPARE(page.readAll(), m_site.value(QStringLiteral("index.html")));
        // The written site must be readable by other users.
        QVERIFY(QFileInfo(target).permissions() & QFileDevice::ReadOther);
        // A link stays a link, to the new site.
        QCOMPARE(QFileInfo(target).isSymLink(), before == QStringLiteral("link"));
    } else if (before == QStringLiteral("files")) {
        QFile letter(target + QStringLiteral("/letter.txt"));
        QVERIFY(letter.open(QIODevice::ReadOnly));
        QCOMPARE(letter.readAll(), kept);
    }
    // Nothing left beside it, whatever happened.
    QStringList left{QStringLiteral("site")};
    if (before == QStringLiteral("link"))
        left.prepend(QStringLiteral("real"));
    // Hidden and System also list hidden names and broken links, so neither can slip past.
    QCOMPARE(
        QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
        left);
}

// Written again over itself: the new site whole, and nothing beside it.
void WebTest::writeTwice()
{
    QTemporaryDir parent;
    const QString target = parent.filePath(QStringLiteral("site"));
    QString error;
    QVERIFY2(Web::writeSite(target, m_site, &error), qPrintable(error));
    // The copy differs in one changed file and one removed file, so the second write must both
    // change and delete.
    Web::SiteFiles changed = m_site;
    changed.insert(QStringLiteral("index.html"), "changed\n");
    changed.remove(QStringLiteral("letters.html"));
    QVERIFY2(Web::writeSite(target, changed, &error), qPrintable(error));
    QFile page(target + QStringLiteral("/index.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(page.readAll(), QByteArray("changed\n"));
    // The removed page must be gone, not carried over from the first write.
    QVERIFY(!QFile::exists(target + QStringLiteral("/letters.html")));
    QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("site")});
}

void WebTest::commandLine_data()
{
    // The upper-case words are placeholders, replaced in commandLine before the program runs.
    QTest::addColumn<QStringList>("args"); // OUT: the target folder, DB: the data file
    QTest::addColumn<QString>("before");   // the target: none, files (a letter in it)
    QTest::addColumn<int>("exitCode");
    QTest::newRow("default codes") << QStringList{"--out", "OUT", "--default-codes"} << "none" << 0;
    QTest::newRow("with the register")
        << QStringList{"--out", "OUT", "--db", "DB", "--with-register"} << "none" << 0;
    // Without --out the program must refuse with exit code 2.
    QTest::newRow("no folder") << QStringList{"--default-codes"} << "none" << 2;
    // Default codes and a data file together are refused.
    QTest::newRow("defaults and a data file")
        << QStringList{"--out", "OUT", "--default-codes", "--db", "DB"} << "none" << 2;
    QTest::newRow("a folder of other files")
        << QStringList{"--out", "OUT", "--default-codes"} << "files" << 2;
    // Writing the site into the data file's own folder is refused.
    QTest::newRow("the data file's folder") << QStringList{"--out", "DBFOLDER", "--db", "DB"} << "none" << 2;
    QTest::newRow("no data file") << QStringList{"--out", "OUT", "--db", "MISSING", "--with-register"}
                                  << "none" << 2;
}

// pbxguide-cli web as a user runs it: what it writes, and what it refuses.
void WebTest::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, before);
    QFETCH(int, exitCode);
    TestFolder program;
    {
        const std::unique_ptr<DataFile> store = program.openStore();
        QVERIFY(store);
        EntryId id = NoEntry;
        // Adds one extension, so that a register page made from the data file has something to
        // show.
        QCOMPARE(store->registers().add(
                     RegisterKind::Extensions,
                     {NoEntry, QStringLiteral("214"), QStringLiteral("רינה לוי"), QStringLiteral("כספים")},
                     &id),
                 RegisterStore::AddResult::Added);
    }
    QTemporaryDir parent;
    const QString out = parent.filePath(QStringLiteral("site"));
    if (before == QStringLiteral("files")) {
        QVERIFY(QDir().mkdir(out));
        QFile letter(out + QStringLiteral("/letter.txt"));
        // 9 is the byte length of "a letter\n".
        QVERIFY(letter.open(QIODevice::WriteOnly) && letter.write("a letter\n") == 9);
    }
    QFile data(program.dataFile());
    QVERIFY(data.open(QIODevice::ReadOnly));
    // The bytes before the run, to show that the program never changes the data file.
    const QByteArray dataBefore = data.readAll();
    data.close();
    // The placeholders become this test's own paths.
    for (QString &arg : args) {
        if (arg == QStringLiteral("OUT"))
            arg = out;
        else if (arg == QStringLiteral("DB"))
            arg = program.dataFile();
        else if (arg == QStringLiteral("DBFOLDER"))
            arg = program.path();
        else if (arg == QStringLiteral("MISSING"))
            arg = parent.filePath(QStringLiteral("none.mdb"));
    }
    // The program is run with "web" as its first argument, as a user would.
    const TextRun run = asText(runProgram(QStringLiteral(PBXGUIDE_CLI_PATH), QStringList{"web"} + args));
    QCOMPARE(run.exitCode, exitCode);
    // The site exists exactly when the program succeeds; a refusal must also leave no site behind.
    QCOMPARE(QFile::exists(out + QStringLiteral("/index.html")), exitCode == 0);
    if (exitCode != 0)
        QVERIFY(!run.err.isEmpty());
    QFile register_(out + QStringLiteral("/register.html"));
    // The register page appears only when it is asked for and the run succeeds.
    QCOMPARE(register_.open(QIODevice::ReadOnly),
             args.contains(QStringLiteral("--with-register")) && exitCode == 0);
    if (register_.isOpen())
        QVERIFY(QString::fromUtf8(register_.readAll()).contains(QStringLiteral("רינה לוי")));
    // In the refused "files" case, the foreign file stays in place.
    if (before == QStringLiteral("files"))
        QVERIFY(QFile::exists(out + QStringLiteral("/letter.txt")));
    QVERIFY(data.open(QIODevice::ReadOnly));
    // Byte for byte the same, even in runs that read the data file.
    QCOMPARE(data.readAll(), dataBefore);
}

// Makes a main function that needs no GUI.
QTEST_GUILESS_MAIN(WebTest)
#include "tst_web.moc"
