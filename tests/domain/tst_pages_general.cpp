// The general operation pages (call handling, extension settings, dialling,
// paging and reminder) through the pure rendering: each page's shape for each
// family value, its heading, the code slots it carries, and the family test.

#include "domain/guide/FamilyTrees.h"
#include "domain/guide/Page.h"
#include "domain/guide/Topics.h"

#include <QRegularExpression>
#include <QTest>

namespace {

using enum Ink;

// A page's lines in short, one token per line: its colour (R red, K black,
// U blue, c none set), • when the text begins with a bullet, _ for an empty
// text, and {n} for every code slot n the line carries (see markedCodes).
struct Shape {
    // Routine name as the page stores it; everyPageHasItsShapes matches it against each page
    // through routineName, and pageNamed looks it up with findPage.
    const char *routine;
    // Family values this shape holds for; across all entries naming one routine, the values must
    // come out as exactly 0, 1 and 2, each once.
    QList<int> families;
    // One token per rendered line, space-separated, in the same order shape() emits them, so token
    // i describes line i of the render.
    const char *lines;
};

// Each entry becomes one data row per listed family in pageShapes_data, and
// aChangedSlotChangesItsLines and emptySlotsJoinTheirLiterals reuse those rows; for example
// "K•{5}" reads as a black line that begins with a bullet and carries the code of slot 5.
const Shape Shapes[] = {
    {"PageSpeakerBargeIn", {0, 1, 2}, "c c_ R K• K•{5} K•"},
    {"PageCampOn", {0, 1, 2}, "c c c c c_ R K• K•{1} K K•{6} K• K_ R K• K•{7} K•"},
    {"PageCallHold", {0, 1}, "R K• K• K_ R K• K• K K•"},
    {"PageCallHold", {2}, "R K• K•{9} K• K_ R K• K•{9}"},
    {"PageCallIntrusion", {0, 1, 2}, "c c_ R K• K• K•{10} U"},
    {"PageCallPark", {0, 1, 2}, "c c_ R K• K•{11} K• K• K_ K K K_ R K• K•{11} K•"},
    {"PageCallPickup", {0, 1}, "c c_ R K• K•{13} K• K•{12} K_ R K• K•{14} K_ R K• K•{14}"},
    {"PageCallPickup", {2}, "c c_ R K• K•{13} K K•{12} K_ R K• K•{14} K_ R K• K•{14}"},
    {"PageCallWaiting", {0, 1}, "R K_ K• K• K_ K K_ R K• K K• K_ K K K•{16} K• K K K K K•"},
    {"PageCallWaiting", {2}, "R K_ K• K• K_ K K_ R K• K K•{15} K_ R K•{15} K_ R K• K•{16} K• K• K•"},
    {"PageConference", {0, 1}, "c c_ R K• K• K• K• K_ R K• K_ R K• K• K_ R K• K• K• K_ U"},
    {"PageConference", {2}, "c c_ R K• K• K• K• K_ R K•"},

    {"PageWalkingExtension", {0, 1, 2}, "c c c_ R K•{21} K• K•"},
    {"PageAbsentMessage", {0, 1}, "c c_ R K K{3} R• K K K K K K K_ K"},
    {"PageAbsentMessage", {2}, "c c_ R K• K{3} R• K K K K K K K_ K"},
    {"PageAccountCode", {0, 1, 2}, "c c_ R K• K•{4} K• K•"},
    {"PageNoInterruption", {0, 1, 2}, "c c c_ R K• K•{18} K• K_ R K• K•{18} K•"},
    {"PageDoNotDisturb", {0}, "c c_ R K• K_ R• K K"},
    {"PageDoNotDisturb", {1, 2}, "c c_ R K• K•{19} K_ R• K K K_ K•"},
    {"PageExtensionLock", {0, 1}, "c c_ R K• K•{24} K• K• K_ R K• K•{24} K• K• K•"},
    {"PageExtensionLock", {2}, "c c_ R K• K•{24} K• K• K_ R K• K•{24} K• K•"},
    {"PageExtensionReset", {0, 1, 2}, "R K• K•{26} K• K_ R K K K K K"},
    {"PagePersonalCode", {0, 1, 2}, "c c_ R K• K•{27} K• K• K• K• K_ R K• K•{27} K• K• K•"},
    {"PageCallForwarding",
     {0, 1, 2},
     "c R K• K•{19} K_ R• K K K K_ R• K K K K K K_ K• K• K_ R K• K• K• K• U"},
    {"PageHotLine", {0, 1}, "c c_ R K• K•{28} K• K• K_ R K• K•{28} K• K K K•"},
    {"PageHotLine", {2}, "c c_ R K• K• K• K• K_ R K• K•{28} K• K• K•"},

    {"PagePaging",
     {0, 1},
     "c c_ R K• K•{29} K• K• K_ R K• K•{30} K_ R K• K•{29} K• K• K_ R K• K•{31} K• K• K•"},
    {"PagePaging", {2}, "c c_ R K• K•{29} K• K•"},
    {"PagePersonalSpeedDial", {0, 1, 2}, "c c_ R K• K•{33} K• K• K• K_ R K• K• K•"},
    {"PageSystemSpeedDial", {0, 1}, "c c_ R K• K• K•"},
    {"PageSystemSpeedDial", {2}, "c c_ R K• K•{34} K•"},
    {"PageTimedReminder", {0, 1, 2}, "c c_ R K• K•{35} K• K_ R K K R K K K K K_ K• K• K• K_ R K K•{35} K• K"},
};

// The three page-list functions of these areas; areaPages walks them in this order, which is also
// the order of the per-page data rows.
const auto Areas = {callHandlingPages, extensionSettingPages, diallingPages};

// Turns the page's routine view into a QString so it can be compared with the table's names and
// used as a QHash key.
QString routineName(const Page &page)
{
    return QStringView(page.routine).toString();
}

// Pointers are collected area by area and, within an area, in the order its list returns the
// pages; everyPageHasItsShapes expects 22 of them.
QList<const Page *> areaPages()
{
    QList<const Page *> pages;
    for (const auto area : Areas) {
        for (const Page &page : area())
            pages << &page;
    }
    return pages;
}

// A routine name that findPage does not know aborts the run through qFatal, so a misspelled table
// name fails loudly instead of dereferencing null.
const Page &pageNamed(const QString &routine)
{
    const Page *page = findPage(routine);
    if (!page)
        qFatal("no page %s", qPrintable(routine));
    return *page;
}

// Slot n holds "{n}", so every inserted code names its slot.
FeatureCodeList markedCodes()
{
    // Starts from a default-constructed list, the same value emptySlotsJoinTheirLiterals renders
    // with, and then overwrites every slot.
    FeatureCodeList codes;
    // Slot 5, for example, gets "{5}", so any line that inserts slot 5 shows "{5}" in its text and
    // shape() records it as {5}.
    for (int slot = 0; slot < FeatureCodeCount; ++slot)
        codes[slot] = QStringLiteral("{%1}").arg(slot);
    return codes;
}

// Marked codes are the default so shape() can read the slot marks; the family prefix is the fixed
// "F - ", and headings uses renderPage directly with real family titles instead.
RenderedPage render(const QString &routine, int family, const FeatureCodeList &codes = markedCodes())
{
    return renderPage(pageNamed(routine), family, QStringLiteral("F - "), codes);
}

QString shape(const RenderedPage &page)
{
    // Compiled once and shared across calls; it matches a brace, one or more digits and a closing
    // brace, which is the form markedCodes writes.
    static const QRegularExpression slotMark(QStringLiteral("\\{\\d+\\}"));
    QStringList tokens;
    for (const RenderedLine &line : page.lines) {
        // Only red, black and blue get their own letters; any other colour, such as the current
        // one, becomes "c".
        QString token = line.colour == Red     ? QStringLiteral("R")
                        : line.colour == Black ? QStringLiteral("K")
                        : line.colour == Blue  ? QStringLiteral("U")
                                               : QStringLiteral("c");
        // The bullet is recorded only when it is the very first character, so the reminder's
        // indented bullets, which follow spaces, add no mark here.
        if (line.text.startsWith(QChar(BulletChar)))
            token += QChar(BulletChar);
        // An empty text gets "_", so "c_" is a line with no colour set and no text.
        if (line.text.isEmpty())
            token += u'_';
        // Every slot mark in the line is appended in order of appearance, so a line that inserted
        // slot 3 twice would give "{3}{3}".
        for (const QRegularExpressionMatch &match : slotMark.globalMatch(line.text))
            token += match.captured();
        tokens << token;
    }
    // Single spaces between tokens, the same separator aChangedSlotChangesItsLines splits the
    // table string on.
    return tokens.join(u' ');
}

// Plain texts in line order, used to compare two renders of one page that differ only in their
// codes.
QStringList texts(const RenderedPage &page)
{
    QStringList list;
    for (const RenderedLine &line : page.lines)
        list << line.text;
    return list;
}

// The topic text that shows a page.
QString topicOf(const Page &page)
{
    // The first PageRoutine topic naming the page wins; an empty result means no topic shows the
    // page, and headings_data rejects that case.
    for (const Topic &topic : topics()) {
        if (topic.action == TopicAction::PageRoutine && topic.routine == page.routine)
            return QStringView(topic.text).toString();
    }
    return QString();
}

} // namespace

class tst_PagesGeneral : public QObject {
    Q_OBJECT

private slots:
    // Rows are named like "PageCallHold, 2", one for each routine and family pair in the table.
    void pageShapes_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("lines");
        for (const Shape &shape : Shapes) {
            for (const int family : shape.families)
                QTest::addRow("%s, %d", shape.routine, family) << shape.routine << family << shape.lines;
        }
    }
    // Renders with the marked codes, so the expected tokens also pin down which slots each line
    // inserts.
    void pageShapes()
    {
        QFETCH(QString, routine);
        QFETCH(int, family);
        QFETCH(QString, lines);
        const RenderedPage page = render(routine, family);
        QCOMPARE(shape(page), lines);
        // Every page leaves the surface black, also those that end with a blue note.
        QCOMPARE(page.endColour, Black);
        // None of these pages asks for any extra surface control.
        QVERIFY(page.shows.isEmpty());
    }

    // Checks that the table covers every page of the three areas for all three family values, with
    // no family given twice.
    void everyPageHasItsShapes()
    {
        const QList<const Page *> pages = areaPages();
        // Eight, ten and four pages in the three areas, in the order of Areas.
        QCOMPARE(pages.size(), 8 + 10 + 4);
        for (const Page *page : pages) {
            QList<int> covered;
            for (const Shape &shape : Shapes) {
                if (routineName(*page) == QLatin1String(shape.routine))
                    covered << shape.families;
            }
            // Sorting before the comparison lets the entries list families in any split, while a
            // family given twice, say {0, 1} and {1, 2}, gives 0 1 1 2 and fails.
            std::sort(covered.begin(), covered.end());
            QCOMPARE(covered, (QList<int>{0, 1, 2}));
        }
    }

    // A value no family has: a page with a family test shows only its
    // heading, apart from lines that stand outside the test.
    void valueOutsideTheFamilyTest_data()
    {
        // Each row holds a routine and the shape expected for a family value outside the test.
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("lines");
        QTest::newRow("no test: barge-in") << "PageSpeakerBargeIn"
                                           << "c c_ R K• K•{5} K•";
        QTest::newRow("no test: walking extension") << "PageWalkingExtension"
                                                    << "c c c_ R K•{21} K• K•";
        QTest::newRow("no test: forwarding")
            << "PageCallForwarding"
            << "c R K• K•{19} K_ R• K K K K_ R• K K K K K K_ K• K• K_ R K• K• K• K• U";
        QTest::newRow("no test: reminder")
            << "PageTimedReminder"
            << "c c_ R K• K•{35} K• K_ R K K R K K K K K_ K• K• K• K_ R K K•{35} K• K";
        // For the reset page only the lines after its family test stay, the part from the empty
        // black line onward.
        QTest::newRow("reset: the lines after its test") << "PageExtensionReset"
                                                         << "K_ R K K K K K";
        // These five names must match the rows above; they are skipped so they are not added a
        // second time with the wrong expectation.
        const QStringList untested{"PageSpeakerBargeIn", "PageWalkingExtension", "PageCallForwarding",
                                   "PageTimedReminder", "PageExtensionReset"};
        // Every other area page is expected to render no line at all, and joining an empty token
        // list gives the empty string that is compared here.
        for (const Page *page : areaPages()) {
            if (!untested.contains(routineName(*page)))
                QTest::addRow("%s", qPrintable(routineName(*page))) << routineName(*page) << QString();
        }
    }
    void valueOutsideTheFamilyTest()
    {
        QFETCH(QString, routine);
        QFETCH(QString, lines);
        // 3 and -1 lie above and below the family values 0 to 2 that the pages test for.
        for (const int family : {3, -1}) {
            const RenderedPage page = render(routine, family);
            QCOMPARE(shape(page), lines);
            // The heading does not depend on the family test: it must equal the heading for family
            // 0, since render always uses the same prefix.
            QCOMPARE(page.heading, render(routine, 0).heading);
        }
    }

    // DT and T7600 share a family value; NT shares their lines except where a
    // page tells the three values apart.
    void familiesThatShareLines_data()
    {
        // one and other are two family values; same is whether their rendered lines must be equal.
        QTest::addColumn<QString>("routine");
        QTest::addColumn<int>("one");
        QTest::addColumn<int>("other");
        QTest::addColumn<bool>("same");
        for (const Page *page : areaPages()) {
            const QString routine = routineName(*page);
            // Only these two pages render different lines for family values 0 and 1; every other
            // area page must give the same lines for both.
            const bool threeWay =
                routine == QLatin1String("PageConference") || routine == QLatin1String("PageDoNotDisturb");
            QTest::addRow("%s, NT and DT", qPrintable(routine)) << routine << 0 << 1 << !threeWay;
        }
        // The following rows compare against family 2, the value the simple telephone's shapes
        // use, for the pages where the table gives it equal or different lines.
        QTest::newRow("do not disturb, DT and simple") << "PageDoNotDisturb" << 1 << 2 << true;
        QTest::newRow("conference, DT and simple") << "PageConference" << 1 << 2 << false;
        QTest::newRow("barge-in, NT and simple") << "PageSpeakerBargeIn" << 0 << 2 << true;
        QTest::newRow("walking extension, NT and simple") << "PageWalkingExtension" << 0 << 2 << true;
        QTest::newRow("forwarding, NT and simple") << "PageCallForwarding" << 0 << 2 << true;
        QTest::newRow("reminder, NT and simple") << "PageTimedReminder" << 0 << 2 << true;
        QTest::newRow("account code, NT and simple") << "PageAccountCode" << 0 << 2 << true;
        QTest::newRow("no interruption, NT and simple") << "PageNoInterruption" << 0 << 2 << true;
        QTest::newRow("reset, NT and simple") << "PageExtensionReset" << 0 << 2 << true;
        QTest::newRow("personal code, NT and simple") << "PagePersonalCode" << 0 << 2 << true;
        QTest::newRow("hot line, NT and simple") << "PageHotLine" << 0 << 2 << false;
    }
    void familiesThatShareLines()
    {
        QFETCH(QString, routine);
        QFETCH(int, one);
        QFETCH(int, other);
        QFETCH(bool, same);
        // Compares the whole line lists, colour as well as text, as RenderedLine's equality
        // defines it, and demands equality exactly when same is true.
        QCOMPARE(render(routine, one).lines == render(routine, other).lines, same);
    }

    // The family prefix, the section's two spaces, and the title as the page
    // names it: the topic text, except where the page's title says more.
    void headings_data()
    {
        // title is the part of the heading after the section literal.
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("title");
        // Pages whose heading title differs from their topic text; the expected strings are kept
        // exactly, including the leading space in one of them.
        const QHash<QString, QString> ownTitles{
            {"PageCampOn", QStringLiteral("חניה על קו / שלוחה בתפוס")},
            {"PageCallPark", QStringLiteral("חנית שיחה באזור חניה")},
            {"PageNoInterruption", QStringLiteral("שלוחה ללא הפרעות")},
            {"PageWalkingExtension", QStringLiteral(" ניידות שלוחה")},
            {"PagePersonalSpeedDial", QStringLiteral("חיוג מקוצר - אישי")},
            {"PageSystemSpeedDial", QStringLiteral("חיוג מקוצר - מערכתי")},
        };
        // Each area page must have a topic, and a page not in ownTitles expects the topic text
        // itself as its title.
        for (const Page *page : areaPages()) {
            const QString routine = routineName(*page);
            QVERIFY2(!topicOf(*page).isEmpty(), qPrintable(routine));
            QTest::addRow("%s", qPrintable(routine)) << routine << ownTitles.value(routine, topicOf(*page));
        }
    }
    void headings()
    {
        QFETCH(QString, routine);
        QFETCH(QString, title);
        // Uses each family's real title and value with the default codes, so the heading is
        // checked with the prefix each family really gets.
        for (const Family &family : families()) {
            const QString familyTitle = QStringView(family.title).toString();
            const RenderedPage page =
                renderPage(pageNamed(routine), family.value, familyTitle, defaultFeatureCodes());
            // The heading is the family title, then the fixed section literal, then the page's
            // title, with nothing added between them.
            QCOMPARE(page.heading, familyTitle + QStringLiteral(" פעולות כלליות - ") + title);
        }
    }

    // Changing one code slot changes exactly the lines that carry it, and
    // nothing but the code within them.
    void aChangedSlotChangesItsLines_data() { pageShapes_data(); }
    // Reuses the shape rows: a slot's mark in token i says whether line i should react when that
    // slot changes.
    void aChangedSlotChangesItsLines()
    {
        QFETCH(QString, routine);
        QFETCH(int, family);
        QFETCH(QString, lines);
        // Token i belongs to line i, which holds as long as the page renders as many lines as the
        // table has tokens.
        const QStringList tokens = lines.split(u' ');
        const FeatureCodeList defaults = defaultFeatureCodes();
        // The reference texts use the default codes, not the marked ones, so each slot is swapped
        // one at a time against its real default.
        const QStringList before = texts(render(routine, family, defaults));
        for (int slot = 0; slot < FeatureCodeCount; ++slot) {
            FeatureCodeList codes = defaults;
            codes[slot] = QStringLiteral("<site code>");
            const QStringList after = texts(render(routine, family, codes));
            // Changing a code must never add or drop a line.
            QCOMPARE(after.size(), before.size());
            const QString mark = QStringLiteral("{%1}").arg(slot);
            for (int i = 0; i < after.size(); ++i) {
                // A line must change exactly when its token carries this slot's mark, so a wrong
                // slot in the table or in the page fails both ways.
                const bool carries = tokens[i].contains(mark);
                QVERIFY2((after[i] != before[i]) == carries,
                         qPrintable(QStringLiteral("slot %1, line %2").arg(slot).arg(i)));
                // Putting the default back into a changed line must recover the original text
                // exactly, so nothing besides the code moved.
                if (carries)
                    QCOMPARE(QString(after[i]).replace(QStringLiteral("<site code>"), defaults[slot]),
                             before[i]);
            }
        }
    }

    // An empty code leaves the literals on either side of it joined directly.
    void emptySlotsJoinTheirLiterals_data() { pageShapes_data(); }
    // Reuses the shape rows; only the routine and family columns are read.
    void emptySlotsJoinTheirLiterals()
    {
        QFETCH(QString, routine);
        QFETCH(int, family);
        static const QRegularExpression slotMark(QStringLiteral("\\{\\d+\\}"));
        // Removing every slot mark from the marked texts models empty codes: a line such as "x
        // ({5})" is expected as "x ()".
        QStringList expected = texts(render(routine, family));
        for (QString &text : expected)
            text.remove(slotMark);
        // The default-constructed list holds an empty code in every slot.
        QCOMPARE(texts(render(routine, family, FeatureCodeList{})), expected);
    }

    // The reminder's indented steps: spaces, then their bullets, then the text.
    void bulletsAfterAnIndent()
    {
        // Family value 1 is rendered, with the marked codes.
        const RenderedPage page = render(QStringLiteral("PageTimedReminder"), 1);
        const QString bullet{QChar(BulletChar)};
        // Line indices whose text starts with three spaces, one bullet and a space.
        const QList<int> indented{8, 9, 11, 12};
        // Line indices whose text starts with five spaces, two bullets and a space.
        const QList<int> doubled{13, 14};
        for (int i = 0; i < page.lines.size(); ++i) {
            const QString &text = page.lines[i].text;
            // QVERIFY2 prints the offending text, so a failure shows which line broke the rule.
            if (indented.contains(i))
                QVERIFY2(text.startsWith(QStringLiteral("   ") + bullet + u' '), qPrintable(text));
            else if (doubled.contains(i))
                QVERIFY2(text.startsWith(QStringLiteral("     ") + bullet + bullet + u' '), qPrintable(text));
            else
                QVERIFY2(!text.mid(1).contains(bullet), qPrintable(text));
        }
    }

    // Every page of these areas is what the dispatch finds for its topic.
    void topicsReachThePages()
    {
        // For each area page: its topic must be found by text, must lead back to this very page,
        // and must appear in the tree of every family.
        for (const Page *page : areaPages()) {
            const Topic *topic = findTopic(topicOf(*page));
            QVERIFY(topic);
            // Pointer comparison: findPage must return the same entry areaPages collected, not
            // just an equal one.
            QCOMPARE(findPage(QStringView(topic->routine)), page);
            bool inEveryTree = true;
            for (const Family &family : families()) {
                bool found = false;
                // Any node in any group counts, so the topic may sit at any depth of the family's
                // tree.
                for (const NodeGroup &group : familyTree(family)) {
                    for (const TreeNode &node : group.nodes)
                        found = found || node.text == topic->text;
                }
                // A page missing from even one family's tree fails the check below.
                inEveryTree = inEveryTree && found;
            }
            QVERIFY2(inEveryTree, qPrintable(routineName(*page)));
        }
    }
};

// The tests create no QApplication; they only render and compare data.
QTEST_APPLESS_MAIN(tst_PagesGeneral)
#include "tst_pages_general.moc"
