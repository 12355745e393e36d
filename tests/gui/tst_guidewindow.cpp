// The guide window driven as a user drives it: family buttons, tree clicks,
// the page area, and the main window that opens the guide.

#include "domain/guide/Page.h"
#include "domain/guide/Topics.h"
#include "support/TestFolder.h"
#include "support/gui/GuiTestBase.h"
#include "support/gui/GuideClicks.h"
#include "support/gui/GuideControls.h"
#include "support/gui/TestSession.h"
#include "widgets/Grid.h"
#include "widgets/PageSurface.h"
#include "widgets/PictureButton.h"
#include "widgets/SvgPicture.h"
#include "widgets/Twips.h"
#include "windows/Session.h"
#include "windows/codes/CodeEditor.h"
#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"
#include "windows/main/TopBar.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSvgWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Object names of the seven panels that seenPanel looks among. Other child widgets of the guide
// are ignored when judging which panel is on show.
const QStringList PanelNames{"picText",     "picPhones", "picDemo1",       "pic7665Demo",
                             "picButt7636", "picProgB",  "picTichnutKlali"};

// QTreeWidgetItemIterator visits every item depth first, children of collapsed items included. The
// counts in the tests therefore cover all levels.
QList<QTreeWidgetItem *> allNodes(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        nodes << *it;
    return nodes;
}

// A null item gives an empty list, the loop condition guards it. So a section that a family lacks
// compares the same as one without children.
QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Keeps only the texts of the printed lines and drops their colours.
QStringList lineTexts(const PageSurface *surface)
{
    QStringList texts;
    for (const PageSurface::PrintedLine &line : surface->printedLines())
        texts << line.text;
    return texts;
}

// Receives what the desktop is asked to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Opening a file URL through QDesktopServices now calls open() on this object instead of the
    // desktop, so a test can read what would have opened.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The handler is removed again so that later tests get the normal handling of file URLs.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace

class tst_GuideWindow : public GuiTestBase {
    Q_OBJECT

    // What the windows under test share: the main window's once it runs.
    Session &shared() { return session(); }

private:
    // Cleared in cleanup so that no test drives the window of an earlier one. Tests that open the
    // guide through the main window point it at that window.
    GuideWindow *guide = nullptr; // the one the helpers drive

    void openGuide()
    {
        // Builds the guide on the shared session in the test folder and waits until it is on
        // screen, so that clicks and grabs see it laid out.
        guide = make<GuideWindow>(inFolder(session(), folder().path()));
        guide->show();
        QVERIFY(QTest::qWaitForWindowExposed(guide));
    }

    QWidget *frontSubWindow() const
    {
        // StackingOrder lists sub-windows from back to front, so the last is the one in front. Its
        // content widget is returned, or nullptr when the area is empty.
        const QList<QMdiSubWindow *> stack = mainWindow()->mdiArea->subWindowList(QMdiArea::StackingOrder);
        return stack.isEmpty() ? nullptr : stack.last()->widget();
    }

    PictureButton *button(const QString &name) { return guide->findChild<PictureButton *>(name); }

    void clickButton(const QString &name) { ::clickButton(guide, name); }

    QTreeWidgetItem *node(const QString &text)
    {
        // Returns the first item whose text matches exactly, in depth-first order, or nullptr when
        // none does.
        for (QTreeWidgetItem *item : allNodes(control<QTreeWidget>(guide, "TVW1"))) {
            if (item->text(0) == text)
                return item;
        }
        return nullptr;
    }

    void clickNode(const QString &text) { ::clickNode(control<QTreeWidget>(guide, "TVW1"), text); }

    // The panel of the page area a user sees: the visible one highest in the stack.
    QString seenPanel() const
    {
        // A widget's children list follows its stacking order, and raising a widget moves it to
        // the end. Walking backwards finds the topmost visible panel. The result is an empty
        // string when no panel is visible.
        const QObjectList children = guide->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            auto *widget = qobject_cast<QWidget *>(*it);
            if (widget && widget->isVisible() && PanelNames.contains(widget->objectName()))
                return widget->objectName();
        }
        return QString();
    }

    QWidget *child(const QString &name) { return guide->findChild<QWidget *>(name); }

    const Page &page(const char *routine)
    {
        // Tests hold the returned reference, so a missing routine stops the whole run instead of
        // returning a dangling one.
        const Page *p = findPage(QString::fromLatin1(routine));
        if (!p)
            qFatal("no page %s", routine);
        return *p;
    }

    RenderedPage expected(const char *routine)
    {
        // Renders the page for the family, family title and codes in the session at the time of
        // the call, as the guide would draw it.
        return renderPage(page(routine), int(shared().CurrentFamily), shared().FamilyTitle,
                          shared().FeatureCodes);
    }

private slots:
    void init()
    {
        GuiTestBase::init();
        // Every test starts from the default codes, whatever an earlier test saved.
        shared().FeatureCodes = defaultFeatureCodes();
    }
    void cleanup()
    {
        guide = nullptr;
        GuiTestBase::cleanup();
    }

    void opensOnTheNtFamily()
    {
        openGuide();
        // Family 0 is the NT family. The session title ends in " - ", and the label shows the same
        // caption without it.
        QCOMPARE(int(shared().CurrentFamily), 0);
        QCOMPARE(shared().FamilyTitle, QStringLiteral("טלפוני IP מסדרת NT - "));
        QCOMPARE(control<QLabel>(guide, "lblKot")->text(), QStringLiteral("טלפוני IP מסדרת NT"));
        QCOMPARE(allNodes(control<QTreeWidget>(guide, "TVW1")).size(), 65);
        QCOMPARE(seenPanel(), QStringLiteral("picText"));
        QVERIFY(control<PageSurface>(guide, "picText")->printedLines().isEmpty());
        // None of these controls should show before a topic is chosen.
        for (const char *hidden :
             {"picPhones", "lblGridLetters", "GridLetters", "cmdShowL", "imgScreen", "lblLink"})
            QVERIFY2(!child(QString::fromLatin1(hidden))->isVisible(), hidden);
        QCOMPARE(guide->size(), QSize(tw(15240), tw(7890)));
    }

    // Sections at the right edge, children indented leftward.
    void treeReadsRightToLeft()
    {
        openGuide();
        QTreeWidget *tree = control<QTreeWidget>(guide, "TVW1");
        QCOMPARE(tree->layoutDirection(), Qt::RightToLeft);
        // Index 2 is the third section. It is expanded so that its first child gets a visual
        // rectangle.
        QTreeWidgetItem *section = tree->topLevelItem(2);
        section->setExpanded(true);
        const QRect sectionRect = tree->visualItemRect(section);
        const QRect childRect = tree->visualItemRect(section->child(0));
        // In right-to-left order the section ends close to the viewport's right edge, and its
        // child ends further left but still in the right half.
        QVERIFY(sectionRect.right() > tree->viewport()->width() - tw(600));
        QVERIFY(childRect.right() < sectionRect.right());
        QVERIFY(childRect.right() > tree->viewport()->width() / 2);
    }

    void familySelection_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<int>("sections");
        QTest::addColumn<QStringList>("models");
        // Each row clicks a family button first, then the one under test, so that every switch
        // starts from a changed state. The last row clicks the same family twice. Captions must
        // match the label character for character, trailing spaces included, as in the DT and T76
        // rows.
        QTest::newRow("NT after DT") << "cmdDT"
                                     << "cmdNT" << 0 << QStringLiteral("טלפוני IP מסדרת NT - ")
                                     << QStringLiteral("טלפוני IP מסדרת NT") << 65 << 8
                                     << QStringList{"NT-366", "NT-346", "NT-343", "NT-321"};
        QTest::newRow("DT") << "cmdNT"
                            << "cmdDT" << 1 << QStringLiteral("טלפון דיגיטלי מסדרת DT - ")
                            << QStringLiteral("טלפון דיגיטלי מסדרת DT ") << 65 << 8
                            << QStringList{"DT-346", "DT-343", "DT-333", "DT-321"};
        // The T7600 button leaves the session family at 1, like DT, and changes only the title,
        // caption and models.
        QTest::newRow("T7600 after DT") << "cmdDT"
                                        << "cmdT7600" << 1 << QStringLiteral("טלפון דיגיטלי מסדרת T76 - ")
                                        << QStringLiteral("טלפון דיגיטלי מסדרת T76 ") << 65 << 8
                                        << QStringList{"T7636", "T7633", "T7630", "T7665"};
        // The simple family has 34 nodes in 3 sections and an empty models list.
        QTest::newRow("simple") << "cmdNT"
                                << "cmdSimple" << 2 << QStringLiteral("טלפון פשוט - ")
                                << QStringLiteral("טלפון פשוט") << 34 << 3 << QStringList{};
        QTest::newRow("same family again") << "cmdDT"
                                           << "cmdDT" << 1 << QStringLiteral("טלפון דיגיטלי מסדרת DT - ")
                                           << QStringLiteral("טלפון דיגיטלי מסדרת DT ") << 65 << 8
                                           << QStringList{"DT-346", "DT-343", "DT-333", "DT-321"};
    }
    void familySelection()
    {
        QFETCH(QString, before);
        QFETCH(QString, button);
        QFETCH(int, family);
        QFETCH(QString, title);
        QFETCH(QString, caption);
        QFETCH(int, nodes);
        QFETCH(int, sections);
        QFETCH(QStringList, models);

        openGuide();
        // A page is drawn and then another panel is brought in front. The switch must undo both,
        // putting picText back in front and emptying it.
        clickButton(before);
        clickNode(QStringLiteral("העברת שיחה"));
        QVERIFY(!control<PageSurface>(guide, "picText")->printedLines().isEmpty());
        clickNode(QStringLiteral("תכנות לחיצים")); // another panel in front

        clickButton(button);
        QCOMPARE(int(shared().CurrentFamily), family);
        QCOMPARE(shared().FamilyTitle, title);
        QCOMPARE(control<QLabel>(guide, "lblKot")->text(), caption);
        QCOMPARE(seenPanel(), QStringLiteral("picText"));
        QVERIFY(control<PageSurface>(guide, "picText")->printedLines().isEmpty());

        const QList<QTreeWidgetItem *> all = allNodes(control<QTreeWidget>(guide, "TVW1"));
        QCOMPARE(all.size(), nodes);
        QCOMPARE(control<QTreeWidget>(guide, "TVW1")->topLevelItemCount(), sections);
        QCOMPARE(childTexts(node(QStringLiteral("דגמי מכשירים"))), models);
        // After a switch every item is collapsed. Children carry no foreground of their own, and
        // sections are pure blue.
        for (QTreeWidgetItem *item : all) {
            QVERIFY(!item->isExpanded());
            if (item->parent()) // the tree's own text colour
                QVERIFY(!item->data(0, Qt::ForegroundRole).isValid());
            else
                QCOMPARE(item->foreground(0).color(), QColor(0, 0, 255));
        }
    }

    void simpleTelephoneHasThreeSections()
    {
        openGuide();
        clickButton(QStringLiteral("cmdSimple"));
        QStringList sections;
        for (int i = 0; i < control<QTreeWidget>(guide, "TVW1")->topLevelItemCount(); ++i)
            sections << control<QTreeWidget>(guide, "TVW1")->topLevelItem(i)->text(0);
        QCOMPARE(sections, (QStringList{QStringLiteral("פעולות בסיסיות"), QStringLiteral("פעולות כלליות"),
                                        QStringLiteral("תוספות")}));
        // The voice-mail section of the simple family has three entries.
        QCOMPARE(childTexts(node(QStringLiteral("דואר קולי"))).size(), 3);
    }

    // Every leaf names a topic; those whose page or panel the guide holds show it.
    void everyLeafReachesItsTopic()
    {
        openGuide();
        int shown = 0;
        // Every leaf of all four families is checked. A leaf is an item without children.
        for (const char *familyButton : {"cmdNT", "cmdDT", "cmdT7600", "cmdSimple"}) {
            clickButton(QString::fromLatin1(familyButton));
            QStringList leaves;
            for (QTreeWidgetItem *item : allNodes(control<QTreeWidget>(guide, "TVW1"))) {
                if (item->childCount() == 0)
                    leaves << item->text(0);
            }
            for (const QString &leaf : leaves) {
                const Topic *topic = findTopic(leaf);
                // Every leaf must map to a topic whose action is not Nothing.
                QVERIFY2(topic && topic->action != TopicAction::Nothing, qPrintable(leaf));
                // The heading is cleared first, so that a matching heading afterwards proves that
                // this click set it.
                control<QLabel>(guide, "lblKot")->clear();
                clickNode(leaf);
                if (topic->action == TopicAction::PageRoutine) {
                    // Page topics whose routine has no page are skipped. ModelPage topics are not
                    // checked at all.
                    if (const Page *page = findPage(topic->routine)) {
                        const RenderedPage rendered =
                            renderPage(*page, int(shared().CurrentFamily), shared().FamilyTitle,
                                       shared().FeatureCodes, leaf);
                        QCOMPARE(seenPanel(), QStringLiteral("picText"));
                        QCOMPARE(control<QLabel>(guide, "lblKot")->text(), rendered.heading);
                        QCOMPARE(control<PageSurface>(guide, "picText")->printedLines().size(),
                                 rendered.lines.size());
                        ++shown;
                    }
                } else if (topic->action != TopicAction::ModelPage) {
                    QCOMPARE(seenPanel(), topicPanel(*topic, int(shared().CurrentFamily)));
                    ++shown;
                }
            }
        }
        // 3 * (4 + 4) + 4 is 28 topics at the least.
        QVERIFY(shown >= 3 * (4 + 4) + 4); // the basic pages, and the panels of the system phones
    }

    void textsThatAreNoTopicChangeNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inTree");
        const QString makingCall = QStringLiteral("ביצוע שיחה");
        // The texts of rows marked false are not tree nodes and go straight to ShowTopic.
        // Near-copies of topic names must change nothing, just like section texts clicked in the
        // tree.
        QTest::newRow("trailing space") << makingCall + u' ' << false;
        QTest::newRow("leading space") << u' ' + makingCall << false;
        // Turns the " - " of the speed-dial name into " -", a text one space short of the topic's
        // name.
        QTest::newRow("speed dial without its spaces")
            << QStringLiteral("ח.מקוצר - אישי").replace(QStringLiteral(" - "), QStringLiteral(" -")) << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("models section") << QStringLiteral("דגמי מכשירים") << true;
        QTest::newRow("phone section") << QStringLiteral("מכשיר הטלפון") << true;
        QTest::newRow("basic section") << QStringLiteral("פעולות בסיסיות") << true;
        QTest::newRow("general section") << QStringLiteral("פעולות כלליות") << true;
        QTest::newRow("additions section") << QStringLiteral("תוספות") << true;
        QTest::newRow("voice mail") << QStringLiteral("דואר קולי") << true;
        QTest::newRow("personal programming") << QStringLiteral("תכנות אישי") << true;
        QTest::newRow("manager section") << QStringLiteral("אפשרויות מנהל") << true;
    }
    void textsThatAreNoTopicChangeNothing()
    {
        QFETCH(QString, text);
        QFETCH(bool, inTree);
        openGuide();
        clickNode(QStringLiteral("העברת שיחה"));
        const QString heading = control<QLabel>(guide, "lblKot")->text();
        const QStringList lines = lineTexts(control<PageSurface>(guide, "picText"));
        // Besides the heading and the line texts, the surface's pixels are kept, so that even a
        // redraw with the same texts counts as a change.
        const QImage surface = control<PageSurface>(guide, "picText")->grab().toImage();

        if (inTree)
            clickNode(text);
        else
            guide->ShowTopic(text);
        QCOMPARE(control<QLabel>(guide, "lblKot")->text(), heading);
        QCOMPARE(lineTexts(control<PageSurface>(guide, "picText")), lines);
        QCOMPARE(seenPanel(), QStringLiteral("picText"));
        QCOMPARE(control<PageSurface>(guide, "picText")->grab().toImage(), surface);
    }

    void displayTopicsShowThePictureAndKeepTheHeading_data()
    {
        QTest::addColumn<QString>("topic");
        // Both the plain "MENU" and the section name count as display topics.
        QTest::newRow("MENU") << "MENU";
        QTest::newRow("display menu section") << QStringLiteral("תפריט תצוגה");
    }
    void displayTopicsShowThePictureAndKeepTheHeading()
    {
        QFETCH(QString, topic);
        openGuide();
        clickNode(QStringLiteral("ביצוע שיחה"));
        const QString heading = control<QLabel>(guide, "lblKot")->text();
        // Choosing the button description first sets the heading that the display topic must then
        // keep. The same topic after a page must keep that page's heading instead.
        clickNode(QStringLiteral("תאור הכפתורים"));
        clickNode(topic);
        QCOMPARE(seenPanel(), QStringLiteral("picText"));
        QVERIFY(control<PageSurface>(guide, "picText")->printedLines().isEmpty());
        // A display topic empties the page but shows the screen picture over it.
        QVERIFY(control<QSvgWidget>(guide, "imgScreen")->isVisible());
        QCOMPARE(control<QLabel>(guide, "lblKot")->text(),
                 shared().FamilyTitle + QStringLiteral(" מכשיר הטלפון - ") + QStringLiteral("תאור הכפתורים"));
        clickNode(QStringLiteral("ביצוע שיחה"));
        // Any page hides the screen picture again.
        QVERIFY(!control<QSvgWidget>(guide, "imgScreen")->isVisible());
        clickNode(topic);
        QCOMPARE(control<QLabel>(guide, "lblKot")->text(), heading);
    }

    void panelTopics_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("clears");
        // Section parts of the heading: a panel topic's heading is the family title, then the
        // section, then the topic.
        const QString phone = QStringLiteral(" מכשיר הטלפון - ");
        const QString personal = QStringLiteral(" תכנות אישי - ");
        const QString description = QStringLiteral("תאור המכשיר");
        QTest::newRow("NT description") << "cmdNT" << description << "picDemo1" << phone << false;
        QTest::newRow("DT description") << "cmdDT" << description << "pic7665Demo" << phone << false;
        QTest::newRow("T7600 description") << "cmdT7600" << description << "pic7665Demo" << phone << false;
        QTest::newRow("button table")
            << "cmdNT" << QStringLiteral("תאור הכפתורים") << "picButt7636" << phone << false;
        QTest::newRow("key programming")
            << "cmdDT" << QStringLiteral("תכנות לחיצים") << "picProgB" << personal << false;
        // Of these panels, only general programming empties the page behind it. The others leave
        // the lines of the earlier page in place.
        QTest::newRow("general programming")
            << "cmdT7600" << QStringLiteral("תכנות כללי") << "picTichnutKlali" << personal << true;
    }
    void panelTopics()
    {
        QFETCH(QString, family);
        QFETCH(QString, topic);
        QFETCH(QString, panel);
        QFETCH(QString, section);
        QFETCH(bool, clears);
        openGuide();
        clickButton(family);
        // A page is drawn first, so it can be seen whether the panel's topic keeps or empties its
        // lines.
        clickNode(QStringLiteral("העברת שיחה"));
        const QStringList lines = lineTexts(control<PageSurface>(guide, "picText"));

        clickNode(topic);
        QCOMPARE(seenPanel(), panel);
        QCOMPARE(control<QLabel>(guide, "lblKot")->text(), shared().FamilyTitle + section + topic);
        QCOMPARE(lineTexts(control<PageSurface>(guide, "picText")), clears ? QStringList() : lines);
        // The digital description carries the model of the family on show.
        if (panel == QLatin1String("pic7665Demo"))
            QCOMPARE(control<SvgPicture>(guide, "imgDemo7665")->file(),
                     family == QLatin1String("cmdT7600") ? QStringLiteral(":/guide/digital-phone-t7600.svg")
                                                         : QStringLiteral(":/guide/digital-phone.svg"));

        // Going back to a page must bring picText to the front with every line of that page.
        clickNode(QStringLiteral("ביצוע שיחה"));
        QCOMPARE(seenPanel(), QStringLiteral("picText"));
        QCOMPARE(lineTexts(control<PageSurface>(guide, "picText")).size(),
                 expected("PageMakingCall").lines.size());
    }

    void pageLinesAndColours()
    {
        openGuide();
        clickButton(QStringLiteral("cmdSimple"));
        clickNode(QStringLiteral("העברת שיחה"));
        const RenderedPage rendered = expected("PageCallTransfer");
        const QList<PageSurface::PrintedLine> printed =
            control<PageSurface>(guide, "picText")->printedLines();
        // Lines marked Ink::Current take the colour in force, so only lines with their own ink are
        // checked for colour here.
        QCOMPARE(printed.size(), rendered.lines.size());
        for (int i = 0; i < printed.size(); ++i) {
            QCOMPARE(printed[i].text, rendered.lines[i].text);
            if (rendered.lines[i].colour != Ink::Current)
                QCOMPARE(printed[i].colour, QColor(QRgb(inkRgb(rendered.lines[i].colour))));
        }
        // Black is the colour in force after the page is drawn.
        QCOMPARE(control<PageSurface>(guide, "picText")->drawingColour(), QColor(Qt::black));
    }

    // A topic of each general area, clicked in the tree, draws its page: the
    // heading, every line in its colour, and black left in force.
    void generalPagesDrawnFromTheTree_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("topic");
        QTest::newRow("call park, NT") << "cmdNT" << QStringLiteral("חנית שיחה");
        QTest::newRow("conference, T7600") << "cmdT7600" << QStringLiteral("שיחת ועידה");
        QTest::newRow("forwarding, DT") << "cmdDT" << QStringLiteral("עקוב אחרי");
        QTest::newRow("do not disturb, simple") << "cmdSimple" << QStringLiteral("נא לא להפריע");
        QTest::newRow("paging, simple") << "cmdSimple" << QStringLiteral("כריזה");
        QTest::newRow("reminder, NT") << "cmdNT" << QStringLiteral("צלצול תזכורת");
    }
    void generalPagesDrawnFromTheTree()
    {
        QFETCH(QString, family);
        QFETCH(QString, topic);
        openGuide();
        clickButton(family);
        // Green is set by hand so that a later Current line would show if it kept a colour from
        // before the page.
        control<PageSurface>(guide, "picText")->setDrawingColour(Qt::green);
        clickNode(QStringLiteral("חדירה לשיחה")); // ends with a blue note, then black
        QCOMPARE(control<PageSurface>(guide, "picText")->printedLines().last().colour, QColor(Qt::blue));
        clickNode(topic);

        // The topic's routine names the page to render for the expected lines.
        const RenderedPage rendered = expected(qPrintable(QStringView(findTopic(topic)->routine).toString()));
        QCOMPARE(seenPanel(), QStringLiteral("picText"));
        QCOMPARE(control<QLabel>(guide, "lblKot")->text(), rendered.heading);
        const QList<PageSurface::PrintedLine> printed =
            control<PageSurface>(guide, "picText")->printedLines();
        QCOMPARE(printed.size(), rendered.lines.size());
        for (int i = 0; i < printed.size(); ++i) {
            QCOMPARE(printed[i].text, rendered.lines[i].text);
            // After the earlier page, the colour in force is black, so Current lines must come out
            // black and not green.
            const Ink ink = rendered.lines[i].colour == Ink::Current ? Ink::Black : rendered.lines[i].colour;
            QCOMPARE(printed[i].colour, QColor(QRgb(inkRgb(ink))));
        }
        QCOMPARE(control<PageSurface>(guide, "picText")->drawingColour(), QColor(Qt::black));
    }

    void generalHeadingsFitTheirLabel()
    {
        openGuide();
        const QLabel *label = control<QLabel>(guide, "lblKot");
        // The room for text is the label's contents width less its indent.
        const int room = label->contentsRect().width() - label->indent();
        for (const char *familyButton : {"cmdNT", "cmdDT", "cmdT7600", "cmdSimple"}) {
            clickButton(QString::fromLatin1(familyButton));
            // Each family renders every page of the three general areas, and every heading must
            // fit within that room.
            for (const auto area : {callHandlingPages, extensionSettingPages, diallingPages}) {
                for (const Page &p : area()) {
                    const QString heading = renderPage(p, int(shared().CurrentFamily), shared().FamilyTitle,
                                                       shared().FeatureCodes)
                                                .heading;
                    QVERIFY2(label->fontMetrics().horizontalAdvance(heading) <= room, qPrintable(heading));
                }
            }
        }
    }

    // Uncoloured lines take the colour in force: the surface's own before any
    // page, black after any page that set colours, also across a clear.
    void uncolouredLinesTakeTheColourInForce()
    {
        const QPalette original = QApplication::palette();
        QPalette palette = original;
        // The changed palette is in force only while the window is built. The test expects the
        // surface to keep this colour as its own after the palette is restored.
        palette.setColor(QPalette::WindowText, QColor(0, 100, 0));
        QApplication::setPalette(palette);
        openGuide();
        QApplication::setPalette(original);

        const auto colours = [this] {
            QSet<QRgb> set;
            for (const PageSurface::PrintedLine &line :
                 control<PageSurface>(guide, "picText")->printedLines())
                set.insert(line.colour.rgb());
            return set;
        };
        clickNode(QStringLiteral("מענה לשיחה"));
        // Before any page has set colours, every line has the surface's own colour.
        QCOMPARE(colours(), QSet<QRgb>{QColor(0, 100, 0).rgb()});

        clickNode(QStringLiteral("העברת שיחה")); // ends with a blue note, then black
        QVERIFY(colours().contains(QColor(Qt::blue).rgb()));
        clickNode(QStringLiteral("מענה לשיחה"));
        // Once a page has set colours, black stays in force for the next page.
        QCOMPARE(colours(), QSet<QRgb>{QColor(Qt::black).rgb()});

        control<PageSurface>(guide, "picText")->setDrawingColour(Qt::blue);
        // After the family switch empties the page, the hand-set blue must still be in force for
        // the next page.
        clickButton(QStringLiteral("cmdDT")); // clears the page, not its colour
        clickNode(QStringLiteral("חיוג חוזר"));
        QCOMPARE(colours(), QSet<QRgb>{QColor(Qt::blue).rgb()});
    }

    void surfaceKeepsItsLinesWhenCovered()
    {
        openGuide();
        clickNode(QStringLiteral("ביצוע שיחה"));
        // Pixels and texts are taken before another panel covers the surface. They must come back
        // unchanged when it is raised again.
        const QImage before = control<PageSurface>(guide, "picText")->grab().toImage();
        const QStringList lines = lineTexts(control<PageSurface>(guide, "picText"));
        clickNode(QStringLiteral("תכנות לחיצים"));
        QCOMPARE(seenPanel(), QStringLiteral("picProgB"));
        guide->bringToFront(control<PageSurface>(guide, "picText"));
        QCOMPARE(seenPanel(), QStringLiteral("picText"));
        QCOMPARE(lineTexts(control<PageSurface>(guide, "picText")), lines);
        QCOMPARE(control<PageSurface>(guide, "picText")->grab().toImage(), before);
    }

    // Lines 270 twips apart from the top, ending at the right edge; what runs
    // past the bottom is cut off, and the surface neither grows nor scrolls.
    void surfacePrintsAtAFixedPitch()
    {
        PageSurface surface;
        surface.resize(tw(8895), tw(7215));
        const QSize size = surface.size();
        const QSet<int> redLines{0, 5, 20, 30};
        for (int i = 0; i < 40; ++i) {
            surface.setDrawingColour(redLines.contains(i) ? Qt::red : Qt::black);
            surface.printLine(QStringLiteral("MMMMM"));
        }
        surface.setDrawingColour(Qt::blue);
        // The clear must wipe the first batch's lines but keep blue as the colour in force.
        surface.clear();
        QCOMPARE(surface.drawingColour(), QColor(Qt::blue));
        for (int i = 0; i < 40; ++i) {
            surface.setDrawingColour(redLines.contains(i) ? Qt::red : Qt::black);
            surface.printLine(i == 1 ? QStringLiteral("MMMMM\r\n") : QStringLiteral("MMMMM"));
        }

        QCOMPARE(surface.size(), size);
        QVERIFY(surface.findChildren<QScrollBar *>().isEmpty());
        const QImage image = surface.grab().toImage();
        const int pitch = tw(270);
        QCOMPARE(PageSurface::linePitch(), pitch);
        QSet<int> rowsWithRed;
        int rightmost = 0;
        int leftmost = image.width();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                    // The image row is turned into a line index by taking off the top margin and
                    // dividing by the pitch.
                    rowsWithRed.insert((y - PageSurface::topMargin()) / pitch);
                    rightmost = qMax(rightmost, x);
                    leftmost = qMin(leftmost, x);
                }
            }
        }
        // The CR LF of line 1 moves every later line down one more row.
        QCOMPARE(rowsWithRed, (QSet<int>{0, 6, 21}));
        QVERIFY2(rightmost > image.width() - tw(200), qPrintable(QString::number(rightmost)));
        // The text keeps clear of the surface's top and right edges.
        QVERIFY2(rightmost < image.width() - 6, qPrintable(QString::number(rightmost)));
        // All red lies in the right half, so the lines are aligned right.
        QVERIFY(leftmost > image.width() / 2);
    }

    // A surface of another width lays its lines out again at its own right edge.
    void linesFollowTheRightEdge()
    {
        PageSurface surface;
        surface.setDrawingColour(Qt::red);
        surface.printLine(QStringLiteral("MMMMM"));
        auto rightmostRed = [&surface] {
            const QImage image = surface.grab().toImage();
            int rightmost = -1;
            // Only the band of the first line's pitch is scanned, where the single red line lies.
            for (int y = 0; y < tw(270); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                        rightmost = qMax(rightmost, x);
                }
            }
            return rightmost;
        };
        // The width shrinks and grows back. Each time the red text must end within tw(200) of the
        // new right edge, so the layout follows each resize.
        for (const int width : {8895, 4000, 8895}) {
            surface.resize(tw(width), tw(1000));
            const int rightmost = rightmostRed();
            QVERIFY2(rightmost > tw(width) - tw(200) && rightmost < tw(width),
                     qPrintable(QString::number(rightmost)));
        }
    }

    void linesRunningPastTheBottomAreCut()
    {
        PageSurface surface;
        surface.resize(tw(8895), tw(7215));
        // Only the last of 27 lines, index 26, is red, so its pixels show where the surface cuts
        // it off.
        for (int i = 0; i < 27; ++i) {
            surface.setDrawingColour(i == 26 ? Qt::red : Qt::black);
            surface.printLine(QStringLiteral("MMMMM"));
        }
        const QImage image = surface.grab().toImage();
        int lastRed = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    lastRed = y;
            }
        }
        // Line 26 starts 13 pixels above the bottom: its top shows, the rest is cut.
        QVERIFY(lastRed >= 26 * tw(270));
        // Red reaches the image's last row, so the line is cut at the bottom edge and does not
        // move up.
        QCOMPARE(lastRed, image.height() - 1);
    }

    void letterTableToggle()
    {
        openGuide();
        // The toggle is hidden when the guide opens, so it is shown by hand before it can be
        // clicked.
        control<PictureButton>(guide, "cmdShowL")->show(); // as the name-entry pages offer it
        QTest::mouseClick(control<PictureButton>(guide, "cmdShowL"), Qt::LeftButton);
        QCOMPARE(control<PictureButton>(guide, "cmdShowL")->text(), QStringLiteral("הסתר טבלת אותיות"));
        QVERIFY(control<PictureButton>(guide, "cmdShowL")->isChecked());
        QVERIFY(control<Grid>(guide, "GridLetters")->isVisible());
        QVERIFY(control<QLabel>(guide, "lblGridLetters")->isVisible());

        QTest::mouseClick(control<PictureButton>(guide, "cmdShowL"), Qt::LeftButton);
        QCOMPARE(control<PictureButton>(guide, "cmdShowL")->text(), QStringLiteral("הצג טבלת אותיות"));
        QVERIFY(!control<PictureButton>(guide, "cmdShowL")->isChecked());
        QVERIFY(!control<Grid>(guide, "GridLetters")->isVisible());
        QVERIFY(!control<QLabel>(guide, "lblGridLetters")->isVisible());

        // A clear hides the toggle and the table but keeps the toggle's state.
        QTest::mouseClick(control<PictureButton>(guide, "cmdShowL"), Qt::LeftButton);
        clickNode(QStringLiteral("חיוג חוזר"));
        QVERIFY(!control<PictureButton>(guide, "cmdShowL")->isVisible());
        QVERIFY(!control<Grid>(guide, "GridLetters")->isVisible());
        QVERIFY(!control<QLabel>(guide, "lblGridLetters")->isVisible());
        QVERIFY(control<PictureButton>(guide, "cmdShowL")->isChecked());
        QCOMPARE(control<PictureButton>(guide, "cmdShowL")->text(), QStringLiteral("הסתר טבלת אותיות"));
    }

    void userManualOpensHelpPdf()
    {
        // The handler is set before the click so that the help file's URL is caught and not opened
        // on the desktop.
        OpenedUrls opened;
        openGuide();
        control<QLabel>(guide, "lblLink")->show();
        QCOMPARE(control<QLabel>(guide, "lblLink")->text(), QStringLiteral("User Manual"));
        // The link has a cursor of its own drawing, not a standard shape.
        QCOMPARE(control<QLabel>(guide, "lblLink")->cursor().shape(), Qt::BitmapCursor);
        QTest::mouseClick(control<QLabel>(guide, "lblLink"), Qt::LeftButton);
        // The manual is help.pdf in the folder the session was placed in, opened as a local file
        // URL.
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QDir(folder().path()).filePath("help.pdf"))});
    }

    void headingsFitTheirLabel()
    {
        openGuide();
        const QLabel *label = control<QLabel>(guide, "lblKot");
        const int room = label->contentsRect().width() - label->indent();
        for (const char *familyButton : {"cmdNT", "cmdDT", "cmdT7600", "cmdSimple"}) {
            clickButton(QString::fromLatin1(familyButton));
            // The label's current text, every basic page's heading and every topic's heading are
            // checked for each family.
            QStringList headings{label->text()};
            for (const Page &p : basicOperationPages())
                headings << renderPage(p, int(shared().CurrentFamily), shared().FamilyTitle,
                                       shared().FeatureCodes)
                                .heading;
            for (const Topic &topic : topics())
                headings << topicHeading(topic, shared().FamilyTitle);
            for (const QString &heading : headings)
                QVERIFY2(label->fontMetrics().horizontalAdvance(heading) <= room, qPrintable(heading));
        }
        const QLabel *navigation = control<QLabel>(guide, "lbl7665d_0");
        // The navigation label of the digital description must also fit its text within its own
        // width.
        QVERIFY(navigation->fontMetrics().horizontalAdvance(navigation->text()) <= navigation->width());
    }

    void mainWindowTimerOpensTheGuide()
    {
        startMainWindow();
        // The guide is opened by the main window's timer, not by a click, so the test polls until
        // it exists and is visible.
        QTRY_VERIFY(mainWindow()->guide() && mainWindow()->guide()->isVisible());
        GuideWindow *opened = mainWindow()->guide();
        QCOMPARE(frontSubWindow(), opened);
        QCOMPARE(int(shared().CurrentFamily), 0);
        QCOMPARE(control<QLabel>(opened, "lblKot")->text(), QStringLiteral("טלפוני IP מסדרת NT"));
        QCOMPARE(opened->findChild<QTreeWidget *>("TVW1")->topLevelItemCount(), 8);
    }

    // The guide stays loaded behind the other windows and comes back with its family.
    void guideButtonBringsTheGuideBack()
    {
        startMainWindow();
        // The timer is stopped so that the guide opens only through the button.
        mainWindow()->Timer1->stop();
        mainWindow()->cmdTDA->click();
        // QPointer becomes null if the guide is deleted, so the checks below can tell whether the
        // same guide came back.
        QPointer<GuideWindow> opened = mainWindow()->guide();
        QVERIFY(opened);
        QTest::mouseClick(control<PictureButton>(opened, "cmdDT"), Qt::LeftButton);
        mainWindow()->cmdCodes->click();
        QVERIFY(mainWindow()->codeEditor());
        QCOMPARE(frontSubWindow(), mainWindow()->codeEditor());

        mainWindow()->cmdTDA->click();
        // The guide button must raise the same guide object, not a new one, and put it in front.
        QCOMPARE(mainWindow()->guide(), opened.data());
        QCOMPARE(frontSubWindow(), opened.data());
        // The code editor is gone once the guide comes back. Its closing may come later, hence the
        // polling.
        QTRY_VERIFY(!mainWindow()->codeEditor());
        QCOMPARE(mainWindow()->topBar()->title(), QStringLiteral("TDA / TDE / NCP"));
        QCOMPARE(control<QLabel>(opened, "lblKot")->text(), QStringLiteral("טלפוני IP מסדרת NT"));
        QCOMPARE(int(shared().CurrentFamily), 1);
        QCOMPARE(shared().FamilyTitle, QStringLiteral("טלפון דיגיטלי מסדרת DT - "));
        // The node helper searches the window in this pointer, so it is set to the guide of the
        // main window.
        guide = opened;
        QCOMPARE(childTexts(node(QStringLiteral("דגמי מכשירים"))),
                 (QStringList{"DT-346", "DT-343", "DT-333", "DT-321"}));
    }

    void changedCodeReachesThePage()
    {
        startMainWindow();
        mainWindow()->Timer1->stop();
        mainWindow()->cmdCodes->click();
        // Text1_1 is the code editor's entry for the code at index 1 of the session's codes.
        QLineEdit *outsideLine = mainWindow()->codeEditor()->findChild<QLineEdit *>("Text1_1");
        outsideLine->setText(QStringLiteral("71"));
        // CmdUpdate writes the entry into the session.
        QTest::mouseClick(mainWindow()->codeEditor()->CmdUpdate, Qt::LeftButton);
        QCOMPARE(shared().FeatureCodes[1], QStringLiteral("71"));

        mainWindow()->cmdTDA->click();
        guide = mainWindow()->guide();
        clickNode(QStringLiteral("ביצוע שיחה"));
        // The code is matched with spaces on both sides, so that 71 inside a longer number does
        // not count. " 9 " is what this page shows with the default codes, as the next test checks
        // first.
        QCOMPARE(lineTexts(control<PageSurface>(guide, "picText")).filter(QStringLiteral(" 71 ")).size(), 1);
        QCOMPARE(lineTexts(control<PageSurface>(guide, "picText")).filter(QStringLiteral(" 9 ")).size(), 0);
    }

    // A save draws the page on show again at once, with the new code.
    void savedCodeRedrawsThePageOnShow()
    {
        startMainWindow();
        mainWindow()->Timer1->stop();
        mainWindow()->cmdTDA->click();
        guide = mainWindow()->guide();
        clickNode(QStringLiteral("ביצוע שיחה"));
        QCOMPARE(lineTexts(control<PageSurface>(guide, "picText")).filter(QStringLiteral(" 9 ")).size(), 1);
        const QString heading = control<QLabel>(guide, "lblKot")->text();

        mainWindow()->cmdCodes->click();
        QLineEdit *outsideLine = mainWindow()->codeEditor()->findChild<QLineEdit *>("Text1_1");
        outsideLine->setText(QStringLiteral("71"));
        // No page is clicked after the save, so the new code must come from the save redrawing the
        // page on show. The heading stays as it was.
        QTest::mouseClick(mainWindow()->codeEditor()->CmdUpdate, Qt::LeftButton);
        QCOMPARE(lineTexts(control<PageSurface>(guide, "picText")).filter(QStringLiteral(" 71 ")).size(), 1);
        QCOMPARE(lineTexts(control<PageSurface>(guide, "picText")).filter(QStringLiteral(" 9 ")).size(), 0);
        QCOMPARE(control<QLabel>(guide, "lblKot")->text(), heading);
    }
};

QTEST_MAIN(tst_GuideWindow)
#include "tst_guidewindow.moc"
