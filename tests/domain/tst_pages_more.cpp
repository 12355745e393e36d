// The additions, display menu, manager and shortcuts pages through the pure
// rendering: each page's shape, the code slots it uses, its heading, and the
// rules that only these pages have.

#include "domain/guide/FamilyTrees.h"
#include "domain/guide/Page.h"
#include "domain/guide/Topics.h"

#include <QTest>

namespace {

using enum Ink;

// Finds the family whose button name is given; an unknown name aborts the run through qFatal,
// which never returns.
const Family &family(const QString &button)
{
    for (const Family &f : families()) {
        if (QStringView(f.button) == button)
            return f;
    }
    qFatal("no family %s", qPrintable(button));
}

// The family's title, which render passes as the heading prefix.
QString title(const QString &button)
{
    return QStringView(family(button).title).toString();
}

// Aborts through qFatal when findPage knows no such routine, so a misspelled name in a table fails
// loudly.
const Page &page(const QString &routine)
{
    const Page *found = findPage(routine);
    if (!found)
        qFatal("no page %s", qPrintable(routine));
    return *found;
}

// Renders with the family's real value and title; the topic, empty by default, is what the display
// menu entries take as their title.
RenderedPage render(const QString &routine, const QString &button, const QString &topic = QString(),
                    const FeatureCodeList &codes = defaultFeatureCodes())
{
    return renderPage(page(routine), family(button).value, title(button), codes, topic);
}

// A page's lines in short: R red, K black, U blue, c current; then • for a
// bullet first, _ for an empty text, / for a text that ends in CR LF. The
// gap under the display picture is written as "gap".
QString shape(const RenderedPage &page)
{
    // Each line gives one part: its colour letter, then any of the bullet, empty and CR LF marks
    // it earns.
    QStringList parts;
    for (const RenderedLine &line : page.lines) {
        QString part;
        switch (line.colour) {
        case Red:
            part = u'R';
            break;
        case Black:
            part = u'K';
            break;
        case Blue:
            part = u'U';
            break;
        // Current is listed here, so these shapes write "c" for it; the general pages' shape
        // helper falls back to "c" instead.
        case Current:
            part = u'c';
            break;
        }
        if (line.text.startsWith(QChar(BulletChar)))
            part += QChar(BulletChar);
        if (line.text.isEmpty())
            part += u'_';
        // A line whose text ends in CR LF, as the manager lock page has, gets a trailing "/".
        if (line.text.endsWith(QStringLiteral("\r\n")))
            part += u'/';
        parts << part;
    }
    QString text = parts.join(u' ');
    // The blank lines under the display picture are ScreenImageLines tokens of "c_", joined the
    // same way as the parts.
    const QString gap = QStringList(ScreenImageLines, QStringLiteral("c_")).join(u' ');
    // Only a run at the very start of the page is replaced, so a row reads "gap R K ..." for the
    // display menu pages.
    if (text.startsWith(gap))
        text.replace(0, gap.size(), QStringLiteral("gap"));
    return text;
}

QStringList texts(const RenderedPage &page)
{
    QStringList list;
    for (const RenderedLine &line : page.lines)
        list << line.text;
    return list;
}

// Control names in the order the page asks for them, compared as lists in pageShapes.
QStringList shows(const RenderedPage &page)
{
    QStringList names;
    for (const SurfaceControl control : page.shows)
        names << surfaceControlName(control);
    return names;
}

// The routines of these four content areas, and the topic that selects each.
QList<std::pair<QString, QString>> routinesAndTopics()
{
    // For each page of the four areas, the last PageRoutine topic naming it is kept, since the
    // loop does not stop; a page with no topic keeps an empty text, which everyTopicHasItsPage
    // rejects.
    QList<std::pair<QString, QString>> list;
    for (const auto area : {additionsPages, displayMenuPages, managerPages, shortcutsPages}) {
        for (const Page &p : area()) {
            const QString routine = QStringView(p.routine).toString();
            QString topicText;
            for (const Topic &topic : topics()) {
                if (topic.action == TopicAction::PageRoutine && QStringView(topic.routine) == routine)
                    topicText = QStringView(topic.text).toString();
            }
            list.append({routine, topicText});
        }
    }
    return list;
}

// Rebuilds the whole list on each call and returns an empty string for a routine that is not among
// them.
QString topicOf(const QString &routine)
{
    for (const auto &[r, topic] : routinesAndTopics()) {
        if (r == routine)
            return topic;
    }
    return {};
}

} // namespace

class tst_PagesMore : public QObject {
    Q_OBJECT

private slots:
    // Columns: the routine, the button of the family to render for, the expected shape, the colour
    // left after the page, and the controls it shows.
    void pageShapes_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<Ink>("endColour");
        QTest::addColumn<QStringList>("shows");
        const QStringList none;
        const QStringList picture{"imgScreen"};
        const QStringList pictureAndLink{"imgScreen", "lblLink"};
        const QStringList letterButton{"cmdShowL"};
        // Every row goes through this helper so the column order is written only once.
        const auto row = [](const char *name, const char *routine, const char *button, const char *shape,
                            Ink end, const QStringList &shows) {
            QTest::newRow(name) << routine << button << shape << end << shows;
        };

        // Additions.
        for (const char *button : {"cmdNT", "cmdSimple"}) {
            row(qPrintable(QStringLiteral("greeting, %1").arg(button)), "PageVoiceMailGreeting", button,
                "c c_ R K• K• K• K_ K• K K K K• K_ K K K", Black, none);
            row(qPrintable(QStringLiteral("password, %1").arg(button)), "PageVoiceMailPassword", button,
                "c c_ R K• K• K• K• U K_ K K", Black, none);
            row(qPrintable(QStringLiteral("retrieve, %1").arg(button)), "PageVoiceMailRetrieve", button,
                "c c_ c• c• c• c_ c• c c c U K_ K K K K K_ K K K K", Black, none);
            row(qPrintable(QStringLiteral("door, %1").arg(button)), "PageDoorphone", button,
                "R K• K• K_ R K• K• K• K_ R K• K• K•", Black, none);
        }

        // Display menu: the picture, twelve blank lines, then the page's own lines.
        row("PROG", "PageDisplayProg", "cmdNT", "gap R K K_ R K K_ K", Black, pictureAndLink);
        row("INFO", "PageDisplayInfo", "cmdNT", "gap c c_ R K• K• K•", Black, picture);
        row("RING", "PageDisplayRing", "cmdNT", "gap c c_ c c", Current, picture);
        for (const char *routine :
             {"PageDisplayPersonalDirectory", "PageDisplaySystemDirectory", "PageDisplayExtensionDirectory"})
            row(routine, routine, "cmdNT", "gap R K_ K K K K K_ K_ R K", Black, picture);
        row("feature access", "PageDisplayFeatureAccess", "cmdNT", "gap R K_ K K K_ K_ K", Black,
            pictureAndLink);
        for (const char *routine : {"PageDisplayIncomingLog", "PageDisplayOutgoingLog"})
            row(routine, routine, "cmdNT", "gap R K_ K K K_ R K K_ R K", Black, picture);

        // Manager options.
        row("lock", "PageManagerLock", "cmdNT", "c/ R K K K K/ R K K K K", Black, none);
        row("background music", "PageManagerBackgroundMusic", "cmdNT", "c R K K K K K K_ K K K", Black, none);
        row("night service", "PageManagerNightService", "cmdNT", "c c c c c c c c_ c", Current, none);
        row("date and time", "PageManagerDateTime", "cmdNT", "R K K K K K K K K K K K K K K K K K_ R K",
            Black, none);
        row("speed dial numbers", "PageManagerSpeedDialNumbers", "cmdNT",
            "R K K K K K K K K K K_ K_ R K K_ R K K_ R K", Black, none);
        for (const char *routine : {"PageManagerSpeedDialNames", "PageManagerExtensionNames"})
            row(routine, routine, "cmdNT", "R K K K K K K K K K_ K_ R K K_ R K K_ R K", Black, letterButton);

        row("shortcuts", "PageShortcuts", "cmdNT", "R K K K K_ R K K K K_ R K K K K_ R K K_ R K K_ R K K K",
            Black, none);
    }
    void pageShapes()
    {
        QFETCH(QString, routine);
        QFETCH(QString, button);
        QFETCH(QString, shape);
        QFETCH(Ink, endColour);
        QFETCH(QStringList, shows);
        // The page's own topic is passed so that headings built from it match what the guide
        // shows.
        const RenderedPage rendered = render(routine, button, topicOf(routine));
        // The scope operator reaches the namespace helpers, because the fetched locals named shape
        // and shows hide them.
        QCOMPARE(::shape(rendered), shape);
        QCOMPARE(rendered.endColour, endColour);
        QCOMPARE(::shows(rendered), shows);
    }

    // Which code slots change a page: each slot in turn gets a code of its own.
    void codeSlotsEachPageUses_data()
    {
        // codeSlots lists the slots that change the page, in ascending order.
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QList<int>>("codeSlots");
        const QList<int> voiceMail{20};
        QTest::newRow("greeting") << "PageVoiceMailGreeting" << voiceMail;
        QTest::newRow("password") << "PageVoiceMailPassword" << voiceMail;
        QTest::newRow("retrieve") << "PageVoiceMailRetrieve" << voiceMail;
        QTest::newRow("door") << "PageDoorphone" << QList<int>{22, 23};
        QTest::newRow("speed dial numbers") << "PageManagerSpeedDialNumbers" << QList<int>{1};
        // The codes the manager pages name in their steps are fixed text.
        for (const auto &[routine, topic] : routinesAndTopics()) {
            if (!routine.startsWith(u"PageVoiceMail") && routine != u"PageDoorphone"
                && routine != u"PageManagerSpeedDialNumbers")
                QTest::newRow(qPrintable(routine)) << routine << QList<int>{};
        }
    }
    void codeSlotsEachPageUses()
    {
        QFETCH(QString, routine);
        QFETCH(QList<int>, codeSlots);
        // Both a system family and the simple telephone must use the same slots.
        for (const char *button : {"cmdNT", "cmdSimple"}) {
            const QString topic = topicOf(routine);
            const QStringList plain = texts(render(routine, button, topic));
            QList<int> used;
            for (int slot = 0; slot < FeatureCodeCount; ++slot) {
                FeatureCodeList codes = defaultFeatureCodes();
                codes[slot] = QStringLiteral("<slot>");
                // A slot counts as used when giving it its own code changes the text of any line.
                if (texts(render(routine, button, topic, codes)) != plain)
                    used << slot;
            }
            // Slots are found in ascending order, so the expected lists are written ascending too.
            QCOMPARE(used, codeSlots);
        }
    }

    // A code goes in between the literals of its step, as it is, also when empty.
    void codesInTheirSteps_data()
    {
        // Columns: the routine, the family button, the slot, the index of the line that inserts
        // it, and the literals before and after the code.
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const QString bullet(QChar{BulletChar});
        for (const char *routine : {"PageVoiceMailGreeting", "PageVoiceMailPassword"})
            QTest::newRow(routine) << routine << "cmdNT" << 20 << 3 << bullet + " חייג לשלוחת הדואר הקולי ("
                                   << ")";
        QTest::newRow("retrieve, simple") << "PageVoiceMailRetrieve"
                                          << "cmdSimple" << 20 << 2 << bullet + " חייג לשלוחת הדואר הקולי ("
                                          << ")";
        QTest::newRow("opening the door") << "PageDoorphone"
                                          << "cmdNT" << 22 << 5 << bullet + " חייג "
                                          << "";
        QTest::newRow("calling the door") << "PageDoorphone"
                                          << "cmdSimple" << 23 << 11 << bullet + " חייג "
                                          << "";
        QTest::newRow("speed dial numbers") << "PageManagerSpeedDialNumbers"
                                            << "cmdNT" << 1 << 7 << "חייג "
                                            << "";
    }
    void codesInTheirSteps()
    {
        QFETCH(QString, routine);
        QFETCH(QString, button);
        QFETCH(int, slot);
        QFETCH(int, line);
        QFETCH(QString, before);
        QFETCH(QString, after);
        FeatureCodeList codes = defaultFeatureCodes();
        // The default code, an empty code and a code padded with spaces: each must appear
        // verbatim, with no trimming and no separator added.
        for (const QString &code : {defaultFeatureCodes()[slot], QString(), QStringLiteral(" 7 ")}) {
            codes[slot] = code;
            // An empty topic is passed, which does not change these pages' lines.
            QCOMPARE(render(routine, button, QString(), codes).lines[line].text, before + code + after);
        }
    }

    // Every heading is the family prefix, a section of the guide and the title;
    // the six entries of the MENU key end with the topic they were given.
    void headings_data()
    {
        // section is the literal after the family title; titleIsTopic is whether the rest of the
        // heading equals the topic text.
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("titleIsTopic");
        for (const char *routine : {"PageVoiceMailGreeting", "PageVoiceMailPassword"})
            QTest::newRow(routine) << routine << " תוספות - דואר קולי - " << false;
        // Retrieve is the only voice mail page whose title is its topic.
        QTest::newRow("retrieve") << "PageVoiceMailRetrieve"
                                  << " תוספות - דואר קולי - " << true;
        QTest::newRow("door") << "PageDoorphone"
                              << " תוספות - " << false;
        // Display menu pages take the topic as title; manager pages do too, except the two speed
        // dial pages, which have titles of their own.
        for (const auto &[routine, topic] : routinesAndTopics()) {
            if (routine.startsWith(u"PageDisplay"))
                QTest::newRow(qPrintable(routine)) << routine << " תפריט תצוגה - " << true;
            else if (routine.startsWith(u"PageManager"))
                QTest::newRow(qPrintable(routine))
                    << routine << " אפשרויות מנהל - "
                    << (routine != u"PageManagerSpeedDialNumbers" && routine != u"PageManagerSpeedDialNames");
        }
    }
    // Checked for four buttons, including DT and T7600.
    void headings()
    {
        QFETCH(QString, routine);
        QFETCH(QString, section);
        QFETCH(bool, titleIsTopic);
        const QString topic = topicOf(routine);
        for (const char *button : {"cmdNT", "cmdDT", "cmdT7600", "cmdSimple"}) {
            const QString heading = render(routine, button, topic).heading;
            QVERIFY2(heading.startsWith(title(button) + section), qPrintable(heading));
            // What follows the prefix must be a title that is not empty and has no space at either
            // end.
            const QString rest = heading.mid(title(button).size() + section.size());
            QVERIFY(!rest.isEmpty());
            QVERIFY(!rest.startsWith(u' ') && !rest.endsWith(u' '));
            QCOMPARE(rest == topic, titleIsTopic);
        }
    }

    // A non-empty topic and an empty one; an empty topic must leave the heading ending right after
    // the section literal.
    void menuEntriesTakeTheTopicAsTitle_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::newRow("a topic") << "Some Topic";
        QTest::newRow("empty") << "";
    }
    void menuEntriesTakeTheTopicAsTitle()
    {
        QFETCH(QString, topic);
        int entries = 0;
        for (const Page &p : displayMenuPages()) {
            const QString routine = QStringView(p.routine).toString();
            const QString heading = render(routine, "cmdNT", topic).heading;
            // Rendering with a second topic tells the pages that ignore the topic apart from the
            // ones that take it.
            const QString fixed = render(routine, "cmdNT", QStringLiteral("other")).heading;
            if (heading == fixed)
                continue; // PROG, INFO and RING have their own titles
            QCOMPARE(heading, title("cmdNT") + " תפריט תצוגה - " + topic);
            ++entries;
        }
        // The table in pageShapes_data lists nine display pages; six of them must take the topic.
        QCOMPARE(entries, 6);
    }

    // The shortcuts heading is the family title followed by a fixed literal; the simple
    // telephone's button is not checked here.
    void shortcutsHeadingHasNoTitle()
    {
        for (const char *button : {"cmdNT", "cmdDT", "cmdT7600"})
            QCOMPARE(render("PageShortcuts", button).heading, title(button) + " קיצורי דרך ");
    }

    // The DT and T7600 buttons store the same family value; NT differs from
    // them in no line of these pages.
    void systemPhonesShareTheirLines()
    {
        // Whole line lists are compared, colour and text, for every page of the four areas.
        for (const auto &[routine, topic] : routinesAndTopics()) {
            const RenderedPage nt = render(routine, "cmdNT", topic);
            QCOMPARE(render(routine, "cmdDT", topic).lines, nt.lines);
            QCOMPARE(render(routine, "cmdT7600", topic).lines, nt.lines);
        }
    }

    // Lamp sentence for the system phones, tone sentence for the simple
    // telephone; the other lines are the same for all.
    void retrieveDiffersInItsFirstLineOnly()
    {
        const QStringList system = texts(render("PageVoiceMailRetrieve", "cmdNT"));
        const QStringList simple = texts(render("PageVoiceMailRetrieve", "cmdSimple"));
        // Twenty-one lines for the system families, as the retrieve shape also shows.
        QCOMPARE(system.size(), 21);
        QVERIFY(system.first() != simple.first());
        QCOMPARE(system.mid(1), simple.mid(1));
    }

    void doorVariantsDifferInTheOpeningStep()
    {
        const QStringList system = texts(render("PageDoorphone", "cmdNT"));
        const QStringList simple = texts(render("PageDoorphone", "cmdSimple"));
        QCOMPARE(system.size(), simple.size());
        for (int i = 0; i < system.size(); ++i)
            QCOMPARE(system[i] == simple[i], i != 1);
        // Four literals joined with nothing between them.
        QCOMPARE(simple[1], QChar(BulletChar) + QStringLiteral(" חייג ") + "[איתות / FLASH]" + " +"
                                + " הסיפרה 5 לפתיחת הדלת.");
    }

    // The link label completes the last line of two display pages: that line
    // is the nineteenth, counting the gap under the picture.
    void linkCompletesTheNineteenthLine()
    {
        // Exactly the PROG and feature access pages show the link label.
        for (const Page &p : displayMenuPages()) {
            const QString routine = QStringView(p.routine).toString();
            const RenderedPage rendered = render(routine, "cmdNT", topicOf(routine));
            const bool link = shows(rendered).contains(QStringLiteral("lblLink"));
            QCOMPARE(link, routine == u"PageDisplayProg" || routine == u"PageDisplayFeatureAccess");
            if (link) {
                // The gap lines count toward the nineteen.
                QCOMPARE(rendered.lines.size(), 19);
                QCOMPARE(rendered.lines.last().text, QStringLiteral("לפרוט רשימת הקודים ראה"));
            }
        }
    }

    // Only the two pages on which names are keyed offer the letter table.
    void onlyNamePagesOfferTheLetterTable()
    {
        // Only the two name pages offer the letter table control.
        for (const auto &[routine, topic] : routinesAndTopics()) {
            const bool offered = shows(render(routine, "cmdNT", topic)).contains(QStringLiteral("cmdShowL"));
            QCOMPARE(offered,
                     routine == u"PageManagerSpeedDialNames" || routine == u"PageManagerExtensionNames");
        }
    }

    void shortcutsCloseThreeSectionsAndTheLastWithTheSameLine()
    {
        // The shortcuts page ends four sections with this same line: first at index 3 and last as
        // the page's final line.
        const QStringList lines = texts(render("PageShortcuts", "cmdNT"));
        const QString dial = QStringLiteral("בהרמת שפופרת או לחיצה על [SP-PHONE] מבצעים חיוג");
        QCOMPARE(lines.count(dial), 4);
        QCOMPARE(lines.last(), dial);
        QCOMPARE(lines.indexOf(dial), 3);
    }

    // Every page of these areas is what its topic calls, and every topic of
    // these areas has its page.
    void everyTopicHasItsPage()
    {
        // Four additions, nine display menu, seven manager and one shortcuts page.
        const QList<std::pair<QString, QString>> list = routinesAndTopics();
        QCOMPARE(list.size(), 4 + 9 + 7 + 1);
        for (const auto &[routine, topic] : list) {
            QVERIFY2(!topic.isEmpty(), qPrintable(routine));
            const Topic *found = findTopic(topic);
            QVERIFY(found);
            // Pointer comparison: the topic's routine must lead back to the very page entry the
            // area lists return.
            QCOMPARE(findPage(QStringView(found->routine)), &page(routine));
        }
    }
};

// The tests create no QApplication; they only render and compare data.
QTEST_APPLESS_MAIN(tst_PagesMore)
#include "tst_pages_more.moc"
