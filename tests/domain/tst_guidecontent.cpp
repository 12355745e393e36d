// The guide's pages through the pure rendering: the rules on a small page of
// our own, then the shape of each real page.

#include "domain/guide/FamilyTrees.h"
#include "domain/guide/Page.h"
#include "domain/guide/Topics.h"

#include <QTest>

namespace {

using enum Variant;
using enum Ink;
using enum Mark;

// One line per variant, so that what a family gets shows which lines it printed.
constexpr PageLine ruleLines[] = {
    {All, Current, NoBullet, {u"all"}},     {SystemPhones, Red, NoBullet, {u"system"}},
    {Simple, Red, NoBullet, {u"simple"}},   {NT, Blue, Bullet, {u"nt"}},
    {Digital, Blue, Bullet, {u" digital"}}, {All, Black, Bullet, {u"<", code(3), u">"}},
    {All, Current, NoBullet, {}},
};
// The heading is built from the section and title fields below, and the lines choose among
// themselves by variant.
constexpr Page rulePage{u"PageRules", u" section - ", u"title", ruleLines};
// An empty title makes the heading use the topic passed to renderPage, as
// headingJoinsPrefixSectionAndTitle checks.
constexpr Page topicTitledPage{u"PageTopicTitled", u" section - ", u"", ruleLines, Black};
constexpr PageLine uncolouredLines[] = {{All, Current, NoBullet, {u"a"}}, {All, Current, Bullet, {u"b"}}};
// No line sets a colour, so the end colour stays Current.
constexpr Page uncolouredPage{u"PageUncoloured", u" s - ", u"t", uncolouredLines};

// Looks a family up by its button name. qFatal stops the whole run, so a misspelt button aborts
// the tests instead of failing a single row.
const Family &family(const char *button)
{
    for (const Family &f : families()) {
        if (QStringView(f.button) == QLatin1String(button))
            return f;
    }
    qFatal("no family %s", button);
}

QString title(const char *button)
{
    return QStringView(family(button).title).toString();
}

// Renders a page by routine name with the family value and heading title of a button. The factory
// codes are used unless others are given.
RenderedPage render(const char *routine, const char *button,
                    const FeatureCodeList &codes = defaultFeatureCodes())
{
    const Page *page = findPage(QString::fromLatin1(routine));
    if (!page)
        qFatal("no page %s", routine);
    return renderPage(*page, family(button).value, title(button), codes);
}

// A page's lines in short: R red, K black, U blue, c current; • a bullet
// first; _ an empty text.
QString shape(const RenderedPage &page)
{
    // Turns each colour into one letter. Current takes the "c" after the switch.
    const auto letter = [](Ink ink) {
        switch (ink) {
        case Red:
            return QStringLiteral("R");
        case Black:
            return QStringLiteral("K");
        case Blue:
            return QStringLiteral("U");
        case Current:
            break;
        }
        return QStringLiteral("c");
    };
    QStringList parts;
    for (const RenderedLine &line : page.lines) {
        QString part = letter(line.colour);
        // A bullet is detected as the text's first character. An empty line adds "_", so "K•" is a
        // black bullet line and "c_" an empty line in the current colour.
        if (line.text.startsWith(QChar(BulletChar)))
            part += QChar(BulletChar);
        if (line.text.isEmpty())
            part += u'_';
        parts << part;
    }
    return parts.join(u' ');
}

QStringList texts(const RenderedPage &page)
{
    QStringList list;
    for (const RenderedLine &line : page.lines)
        list << line.text;
    return list;
}

const char *const BasicPages[] = {"PageMakingCall", "PageAnsweringCall", "PageCallTransfer", "PageRedial"};
const char *const Buttons[] = {"cmdNT", "cmdDT", "cmdT7600", "cmdSimple"};

} // namespace

class tst_GuideContent : public QObject {
    Q_OBJECT

private slots:
    void variantsChooseLinesByFamily_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<QStringList>("lines");
        // Family 0 gets the system and NT lines, family 1 the digital one, and family 2 the simple
        // one without system. A bullet is prefixed with no space, code(3) prints its factory code
        // *751, and the final line with no text is still printed.
        QTest::newRow("NT") << 0 << QStringList{"all", "system", "•nt", "•<*751>", ""};
        QTest::newRow("DT and T7600") << 1 << QStringList{"all", "system", "• digital", "•<*751>", ""};
        QTest::newRow("simple") << 2 << QStringList{"all", "simple", "•<*751>", ""};
    }
    void variantsChooseLinesByFamily()
    {
        QFETCH(int, family);
        QFETCH(QStringList, lines);
        QCOMPARE(texts(renderPage(rulePage, family, "F - ", defaultFeatureCodes())), lines);
    }

    // Lines inside a family test belong to the values the test knows; a line
    // outside it is printed for any value.
    void familyTestKnowsThreeValues_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<QStringList>("lines");
        // Values 3 and -1 lie outside the family test, so only the line for all families is
        // printed.
        QTest::newRow("NT") << 0 << QStringList{"outside", "tested"};
        QTest::newRow("DT and T7600") << 1 << QStringList{"outside", "tested", "digital or simple"};
        QTest::newRow("simple") << 2 << QStringList{"outside", "tested", "digital or simple"};
        QTest::newRow("a value no family has") << 3 << QStringList{"outside"};
        QTest::newRow("a negative value") << -1 << QStringList{"outside"};
    }
    void familyTestKnowsThreeValues()
    {
        QFETCH(int, family);
        QFETCH(QStringList, lines);
        static constexpr PageLine testedLines[] = {
            {All, Current, NoBullet, {u"outside"}},
            {AnyFamily, Current, NoBullet, {u"tested"}},
            {DigitalOrSimple, Current, NoBullet, {u"digital or simple"}},
        };
        static constexpr Page testedPage{u"PageTested", u" s - ", u"t", testedLines};
        // Empty codes suffice, because no line inserts a code.
        QCOMPARE(texts(renderPage(testedPage, family, {}, {})), lines);
    }

    // For a value outside the family test the basic pages print only the line
    // that stands before the test: the first line of answering a call.
    void basicPagesForAValueOutsideTheFamilyTest()
    {
        // Renders with value 3, which no family has. Only answering a call prints a line, and it
        // must equal the first line printed for NT.
        for (const Page &page : basicOperationPages()) {
            const RenderedPage rendered = renderPage(page, 3, QStringLiteral("F - "), defaultFeatureCodes());
            const bool answering = QStringView(page.routine) == QLatin1String("PageAnsweringCall");
            QCOMPARE(rendered.lines.size(), answering ? 1 : 0);
            if (answering)
                QCOMPARE(rendered.lines.first(),
                         renderPage(page, 0, {}, defaultFeatureCodes()).lines.first());
        }
    }

    void headingJoinsPrefixSectionAndTitle()
    {
        // The parts are joined with no separator added: "F - " + " section - " + "title" gives two
        // spaces after the first hyphen. With no prefix, the heading starts at the section.
        QCOMPARE(renderPage(rulePage, 0, "F - ", {}).heading, QStringLiteral("F -  section - title"));
        QCOMPARE(renderPage(topicTitledPage, 0, "F - ", {}, "Some Topic").heading,
                 QStringLiteral("F -  section - Some Topic"));
        QCOMPARE(renderPage(rulePage, 0, QString(), {}).heading, QStringLiteral(" section - title"));
    }

    void codesAreInsertedAsTheyAre_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("site code") << "*77";
        QTest::newRow("empty") << "";
        QTest::newRow("spaces kept") << " 5 ";
    }
    void codesAreInsertedAsTheyAre()
    {
        QFETCH(QString, code);
        FeatureCodeList codes = defaultFeatureCodes();
        codes[3] = code;
        QCOMPARE(renderPage(rulePage, 2, {}, codes).lines[2].text, QStringLiteral("•<") + code + u'>');
    }

    void colourMarks()
    {
        // The first and last lines set no colour, but the end colour is the last colour any line
        // set.
        const RenderedPage rules = renderPage(rulePage, 0, {}, {});
        QCOMPARE(rules.lines.first().colour, Current); // printed before the page sets a colour
        QCOMPARE(rules.lines.last().colour, Current);
        QCOMPARE(rules.endColour, Black); // the last colour set
        QCOMPARE(renderPage(topicTitledPage, 0, {}, {}).endColour, Black);
        QCOMPARE(renderPage(uncolouredPage, 0, {}, {}).endColour, Current);
        // inkName gives a colour name for the three inks, and a null string, not just an empty
        // one, for Current.
        QCOMPARE(inkName(Red), QStringLiteral("#ff0000"));
        QCOMPARE(inkName(Black), QStringLiteral("#000000"));
        QCOMPARE(inkName(Blue), QStringLiteral("#0000ff"));
        QVERIFY(inkName(Current).isNull());
    }

    void pageShapes_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<Ink>("endColour");
        // A shape string uses the letters of shape(), one per line. "R K• K_" means a red line, a
        // black bullet line and a black empty line.
        QTest::newRow("making a call, NT") << "PageMakingCall"
                                           << "cmdNT"
                                           << "R K• K• K K• K_ R K• K K•" << Black;
        QTest::newRow("making a call, simple") << "PageMakingCall"
                                               << "cmdSimple"
                                               << "R K• K• K_ R K•" << Black;
        QTest::newRow("answering, NT") << "PageAnsweringCall"
                                       << "cmdNT"
                                       << "c c• c c•" << Current;
        QTest::newRow("answering, simple") << "PageAnsweringCall"
                                           << "cmdSimple"
                                           << "c c_ c•" << Current;
        QTest::newRow("transfer, NT") << "PageCallTransfer"
                                      << "cmdNT"
                                      << "c c_ R R K• K• K K• K_ R K• K_ R K• K_ R K• K• K• K• U" << Black;
        QTest::newRow("transfer, simple") << "PageCallTransfer"
                                          << "cmdSimple"
                                          << "c c_ R R K• K• K_ R K• K_ R K• K_ R K• K• K• K_ U" << Black;
        QTest::newRow("redial, NT") << "PageRedial"
                                    << "cmdNT"
                                    << "c c_ c• c•" << Current;
        QTest::newRow("redial, simple") << "PageRedial"
                                        << "cmdSimple"
                                        << "c c_ c• c•" << Current;
    }
    void pageShapes()
    {
        QFETCH(QString, routine);
        QFETCH(QString, button);
        QFETCH(QString, shape);
        QFETCH(Ink, endColour);
        const RenderedPage page = render(qPrintable(routine), qPrintable(button));
        QCOMPARE(::shape(page), shape);
        QCOMPARE(page.endColour, endColour);
        // None of these pages lists anything in shows.
        QVERIFY(page.shows.isEmpty());
    }

    // DT and T7600 store the same family value: only the heading tells them apart.
    void digitalFamiliesDifferOnlyInTheHeading()
    {
        // For the basic pages, NT and the two digital families print the same lines. DT and T7600
        // differ only in the title at the start of the heading, which mid() cuts away before
        // comparing the rest.
        for (const char *routine : BasicPages) {
            const RenderedPage nt = render(routine, "cmdNT");
            const RenderedPage dt = render(routine, "cmdDT");
            const RenderedPage t7600 = render(routine, "cmdT7600");
            QCOMPARE(dt.lines, t7600.lines);
            QCOMPARE(nt.lines, dt.lines);
            QVERIFY(dt.heading != t7600.heading);
            QCOMPARE(dt.heading.mid(title("cmdDT").size()), t7600.heading.mid(title("cmdT7600").size()));
        }
    }

    // Two spaces between the family prefix and the section words; the title
    // follows the section's closing space directly.
    void headingsOfTheBasicPages()
    {
        // Each heading starts with the family title and one space, never holds three spaces in a
        // row, ends with the page title after "- ", and holds exactly two " - ".
        for (const char *routine : BasicPages) {
            const Page *page = findPage(QString::fromLatin1(routine));
            for (const char *button : Buttons) {
                const QString heading = render(routine, button).heading;
                QVERIFY2(heading.startsWith(title(button) + u' '), qPrintable(heading));
                QVERIFY(!heading.contains(QStringLiteral("   ")));
                QVERIFY(heading.endsWith(QStringLiteral("- ") + QStringView(page->title).toString()));
                QCOMPARE(heading.count(QStringLiteral(" - ")), 2);
            }
        }
    }

    // Which code slots change a page: each slot in turn gets a code of its own.
    void codeSlotsEachPageUses_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<int>>("codeSlots");
        QTest::newRow("making a call, NT") << "PageMakingCall"
                                           << "cmdNT" << QList<int>{1};
        QTest::newRow("making a call, simple") << "PageMakingCall"
                                               << "cmdSimple" << QList<int>{1};
        QTest::newRow("answering") << "PageAnsweringCall"
                                   << "cmdNT" << QList<int>{};
        QTest::newRow("transfer keeps its fixed 9") << "PageCallTransfer"
                                                    << "cmdNT" << QList<int>{};
        QTest::newRow("transfer, simple") << "PageCallTransfer"
                                          << "cmdSimple" << QList<int>{};
        QTest::newRow("redial, NT dials no code") << "PageRedial"
                                                  << "cmdNT" << QList<int>{};
        QTest::newRow("redial, simple") << "PageRedial"
                                        << "cmdSimple" << QList<int>{32};
    }
    void codeSlotsEachPageUses()
    {
        QFETCH(QString, routine);
        QFETCH(QString, button);
        QFETCH(QList<int>, codeSlots);
        const QStringList plain = texts(render(qPrintable(routine), qPrintable(button)));
        QList<int> used;
        // Each slot in turn gets a code that no factory code equals. A slot counts as used when
        // the rendered text changes, so a code that is printed literally, like transfer's fixed 9,
        // lists no slot.
        for (int slot = 0; slot < FeatureCodeCount; ++slot) {
            FeatureCodeList codes = defaultFeatureCodes();
            codes[slot] = QStringLiteral("<slot>");
            if (texts(render(qPrintable(routine), qPrintable(button), codes)) != plain)
                used << slot;
        }
        QCOMPARE(used, codeSlots);
    }

    // The outside-line code sits between the literals of its step, on both variants.
    void outsideLineCodeInMakingACall_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("line");
        // These are the indexes of the line holding slot 1's code for each family.
        QTest::newRow("NT, row 10") << "cmdNT" << 7;
        QTest::newRow("simple, row 13") << "cmdSimple" << 5;
    }
    void outsideLineCodeInMakingACall()
    {
        QFETCH(QString, button);
        QFETCH(int, line);
        FeatureCodeList codes = defaultFeatureCodes();
        const QString withDefault = render("PageMakingCall", qPrintable(button), codes).lines[line].text;
        codes[1] = QString();
        const QString withEmpty = render("PageMakingCall", qPrintable(button), codes).lines[line].text;
        codes[1] = QStringLiteral("77");
        const QString withSite = render("PageMakingCall", qPrintable(button), codes).lines[line].text;

        // The first '9' on the line is slot 1's default code, and it must not open the line.
        // Emptying the code removes just that character, and "77" replaces it and appears once, so
        // the code is inserted only there.
        const qsizetype at = withDefault.indexOf(u'9');
        QVERIFY(at > 0);
        QCOMPARE(withEmpty, withDefault.left(at) + withDefault.mid(at + 1));
        QCOMPARE(withSite, withDefault.left(at) + QStringLiteral("77") + withDefault.mid(at + 1));
        QCOMPARE(withSite.count(QStringLiteral("77")), 1);
    }

    void redialOfTheSimplePhoneWithAnEmptyCode()
    {
        FeatureCodeList codes = defaultFeatureCodes();
        // Emptying slot 32 removes the final '#', so that code is exactly the line's last
        // character.
        const QString withDefault = render("PageRedial", "cmdSimple", codes).lines.last().text;
        QVERIFY(withDefault.endsWith(u'#'));
        codes[32] = QString();
        QCOMPARE(render("PageRedial", "cmdSimple", codes).lines.last().text, withDefault.chopped(1));
    }

    void topicMatchingIsExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("topic");
        // A topic is found only by its exact text: a missing space, a space before or after, or an
        // empty string finds nothing, and a section name is not a topic.
        const QString speedDial = QStringLiteral("ח.מקוצר - אישי");
        const QString makingCall = QStringLiteral("ביצוע שיחה");
        QTest::newRow("personal speed dial") << speedDial << true;
        QTest::newRow("a space missing around the hyphen")
            << QString(speedDial).replace(" - ", " -") << false;
        QTest::newRow("making a call") << makingCall << true;
        QTest::newRow("trailing space") << makingCall + u' ' << false;
        QTest::newRow("leading space") << u' ' + makingCall << false;
        QTest::newRow("other case") << QStringLiteral("menu") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("a section") << QStringLiteral("פעולות בסיסיות") << false;
    }
    void topicMatchingIsExact()
    {
        QFETCH(QString, text);
        QFETCH(bool, topic);
        QCOMPARE(findTopic(text) != nullptr, topic);
    }

    // Every page the guide holds is named by a topic of some tree.
    void everyPageIsReachable()
    {
        QStringList treeTexts;
        // Gathers the node texts of every family's tree.
        const auto collect = [&treeTexts](std::span<const NodeGroup> groups) {
            for (const NodeGroup &group : groups)
                for (const TreeNode &node : group.nodes)
                    treeTexts << QStringView(node.text).toString();
        };
        for (const Family &f : families())
            collect(familyTree(f));
        for (const Page &page : basicOperationPages()) {
            bool reached = false;
            for (const QString &text : treeTexts) {
                const Topic *topic = findTopic(text);
                // A basic page counts as reached only when a topic opens its routine and findPage
                // returns this very Page object, compared by address.
                if (topic && topic->action == TopicAction::PageRoutine && topic->routine == page.routine)
                    reached = reached || findPage(QStringView(topic->routine)) == &page;
            }
            QVERIFY2(reached, qPrintable(QStringView(page.routine).toString()));
        }
    }
};

// Runs the tests without creating any application object.
QTEST_APPLESS_MAIN(tst_GuideContent)
#include "tst_guidecontent.moc"
