// guide-export run as a reviewer runs it, and its pages held against what the
// guide window shows for the same clicks.

#include "domain/guide/Page.h"
#include "domain/guide/PhoneModels.h"
#include "support/TestFolder.h"
#include "support/gui/GuiTestBase.h"
#include "support/gui/GuideClicks.h"
#include "support/gui/GuideControls.h"
#include "support/gui/TestSession.h"
#include "widgets/CaptionLabel.h"
#include "widgets/Grid.h"
#include "widgets/PageSurface.h"
#include "windows/Session.h"
#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QSvgWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// exitCode stays -1 when the run did not finish in time or did not exit normally. In that case out
// and err stay empty.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the guide-export program from the path built in at compile time and waits up to 30
// seconds. On a timeout the defaults are returned, and the QProcess destructor ends the process.
Run runExport(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(GUIDE_EXPORT_PATH), arguments);
    Run run;
    if (!process.waitForFinished(30000))
        return run;
    // A crash gives -1, which never equals the 0, 1 or 2 the tests expect.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A failed run is reported along with its standard error, but the output is still parsed. Unusable
// output gives an empty object, so later comparisons fail rather than crash.
QJsonObject exportedDocument(const QStringList &arguments)
{
    const Run run = runExport(arguments);
    if (run.exitCode != 0)
        qWarning("guide-export failed: %s", run.err.constData());
    return QJsonDocument::fromJson(run.out).object();
}

// The grid's texts; the no-break spaces that keep a wrapped line's last words
// together read as the spaces they stand for.
QJsonArray gridJson(const Grid *grid)
{
    // Row 0, the heading, is included, so row counts compared against this array count the heading
    // too.
    QJsonArray rows;
    for (int r = 0; r < grid->rows(); ++r) {
        QJsonArray row;
        for (int c = 0; c < grid->cols(); ++c)
            row.append(QString(grid->textMatrix(r, c)).replace(QChar(0x00A0), u' '));
        rows.append(row);
    }
    return rows;
}

// A parse error is only reported. A document with no "families" key gives an empty array, which
// fails the size checks in the callers.
QJsonArray exportedFamilies(const QStringList &arguments)
{
    const Run run = runExport(arguments);
    if (run.exitCode != 0)
        qWarning("guide-export failed: %s", run.err.constData());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("no JSON: %s", qPrintable(error.errorString()));
    return document.object().value(QStringLiteral("families")).toArray();
}

// Each node counts itself plus all its descendants. For example, one node with two leaf children
// counts 1 + 1 + 1 = 3.
int countNodes(const QJsonArray &nodes)
{
    int count = 0;
    for (const QJsonValue &node : nodes)
        count += 1 + countNodes(node[QStringLiteral("children")].toArray());
    return count;
}

// Returns the first page whose routine matches, or an empty object, which the tests treat as a
// missing page.
QJsonObject pageFor(const QJsonObject &family, const QString &routine)
{
    for (const QJsonValue &page : family[QStringLiteral("pages")].toArray()) {
        if (page[QStringLiteral("routine")].toString() == routine)
            return page.toObject();
    }
    return {};
}

} // namespace

class tst_GuideExport : public GuiTestBase {
    Q_OBJECT

private:
    // Rebuilds the tree in the export's own form, so the two can be compared as JSON. A null
    // parent walks the top-level items. "blue" is true only for a foreground of exactly 0, 0, 255.
    static QJsonArray treeOf(const QTreeWidgetItem *parent, const QTreeWidget *tree)
    {
        QJsonArray nodes;
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count; ++i) {
            const QTreeWidgetItem *item = parent ? parent->child(i) : tree->topLevelItem(i);
            nodes.append(QJsonObject{{"text", item->text(0)},
                                     {"blue", item->foreground(0).color() == QColor(0, 0, 255)},
                                     {"children", treeOf(item, tree)}});
        }
        return nodes;
    }

private slots:
    void init()
    {
        GuiTestBase::init();
        // The window then uses the same codes as an export run with --default-codes.
        session().FeatureCodes = defaultFeatureCodes();
    }
    // This empty slot replaces the base class's cleanup. The base cleanup runs only where a test
    // calls it itself, as writesEveryFamily does.
    void cleanup() {}

    void writesEveryFamily()
    {
        const QJsonArray families = exportedFamilies({"--json", "--default-codes"});
        QCOMPARE(families.size(), 4);
        const QStringList buttons{"cmdNT", "cmdDT", "cmdT7600", "cmdSimple"};
        // cmdDT and cmdT7600 both export CurrentFamily 1. The node counts include nested nodes.
        const QList<int> values{0, 1, 1, 2};
        const QList<int> nodes{65, 65, 65, 34};
        for (int i = 0; i < 4; ++i) {
            const QJsonObject family = families[i].toObject();
            QCOMPARE(family["button"].toString(), buttons[i]);
            QCOMPARE(family["CurrentFamily"].toInt(), values[i]);
            QVERIFY(family["FamilyTitle"].toString().endsWith(" - "));
            QCOMPARE(countNodes(family["tree"].toArray()), nodes[i]);
            for (const char *routine :
                 {"PageMakingCall", "PageAnsweringCall", "PageCallTransfer", "PageRedial"})
                QVERIFY2(!pageFor(family, routine).isEmpty(), routine);
        }
        GuiTestBase::cleanup();
    }

    // The general operation pages stand in every family's tree, so every family exports them.
    void exportsTheGeneralPages()
    {
        const QJsonArray families = exportedFamilies({"--json", "--default-codes"});
        QCOMPARE(families.size(), 4);
        for (const QJsonValue &family : families) {
            // Each entry is a function that lists one area's pages. Every page's routine must
            // appear in every family.
            for (const auto area : {callHandlingPages, extensionSettingPages, diallingPages}) {
                for (const Page &page : area()) {
                    const QString routine = QStringView(page.routine).toString();
                    QVERIFY2(!pageFor(family.toObject(), routine).isEmpty(), qPrintable(routine));
                }
            }
        }
    }

    // Every exported page is what the window draws after the same clicks:
    // heading, each line's text and colour, the controls it shows and the
    // colour it leaves.
    void pagesEqualWhatTheSurfaceShows()
    {
        // For each family: click its button, compare the caption, title and tree, then walk its
        // pages and panels. Clicks build on one another, so the order of the exported families and
        // pages matters.
        const QJsonArray families = exportedFamilies({"--json", "--default-codes"});
        QVERIFY(!families.isEmpty());
        GuideWindow guide(inFolder(session(), folder().path()));
        guide.show();
        QVERIFY(QTest::qWaitForWindowExposed(&guide));

        for (const QJsonValue &familyValue : families) {
            const QJsonObject family = familyValue.toObject();
            auto *button = guide.findChild<QAbstractButton *>(family["button"].toString());
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(control<QLabel>(&guide, "lblKot")->text(), family["caption"].toString());
            QCOMPARE(session().FamilyTitle, family["FamilyTitle"].toString());
            QCOMPARE(treeOf(nullptr, control<QTreeWidget>(&guide, "TVW1")), family["tree"].toArray());

            for (const QJsonValue &pageValue : family["pages"].toArray()) {
                const QJsonObject page = pageValue.toObject();
                // The colour is taken before the click. A null colour in the export means the
                // colour at that point was kept.
                const QColor before = control<PageSurface>(&guide, "picText")->drawingColour();
                clickNode(control<QTreeWidget>(&guide, "TVW1"), page["topic"].toString());
                QCOMPARE(control<QLabel>(&guide, "lblKot")->text(), page["heading"].toString());

                const QList<PageSurface::PrintedLine> printed =
                    control<PageSurface>(&guide, "picText")->printedLines();
                const QJsonArray lines = page["lines"].toArray();
                QCOMPARE(printed.size(), lines.size());
                for (int i = 0; i < printed.size(); ++i) {
                    QCOMPARE(printed[i].text, lines[i]["text"].toString());
                    const QJsonValue colour = lines[i]["colour"];
                    QCOMPARE(printed[i].colour, colour.isNull() ? before : QColor(colour.toString()));
                }
                QStringList visible;
                // The visible names are gathered in this fixed order, so the export's "shows" list
                // must be in the same order.
                for (const char *name : {"imgScreen", "lblLink", "cmdShowL"}) {
                    if (guide.findChild<QWidget *>(name)->isVisible())
                        visible << name;
                }
                QStringList shows;
                for (const QJsonValue &name : page["shows"].toArray())
                    shows << name.toString();
                QCOMPARE(visible, shows);
                const QJsonValue endColour = page["endColour"];
                QCOMPARE(control<PageSurface>(&guide, "picText")->drawingColour(),
                         endColour.isNull() ? before : QColor(endColour.toString()));
            }

            for (const QJsonValue &panelValue : family["panels"].toArray()) {
                const QJsonObject panel = panelValue.toObject();
                const QString headingBefore = control<QLabel>(&guide, "lblKot")->text();
                // A panel topic brings a panel to the front. A null heading means the heading was
                // left as it was before the click.
                clickNode(control<QTreeWidget>(&guide, "TVW1"), panel["topic"].toString());
                QCOMPARE(guide.frontPanel()->objectName(), panel["panel"].toString());
                QCOMPARE(control<QLabel>(&guide, "lblKot")->text(),
                         panel["heading"].isNull() ? headingBefore : panel["heading"].toString());
                for (const QJsonValue &name : panel["shows"].toArray())
                    QVERIFY(guide.findChild<QWidget *>(name.toString())->isVisible());
            }
        }
    }

    // The letter table is exported as the start-up fills it: all 13 rows of
    // 10 cells, empty cells as empty texts.
    void letterTableEqualsTheGrid()
    {
        const Run run = runExport({"--json", "--default-codes"});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject tables = QJsonDocument::fromJson(run.out).object()["tables"].toObject();
        const QJsonArray rows = tables["GridLetters"].toArray();
        // The export holds all 13 rows of the letter table, including empty ones.
        QCOMPARE(rows.size(), 13);

        MainWindow window(MainWindowOptions{folder().path(), QDate(2026, 1, 1)});
        QVERIFY(window.startupSucceeded());
        window.show();
        // QTRY_VERIFY polls until the start-up has filled the reference tables.
        QTRY_VERIFY(window.referenceTablesFilled());
        const Grid *grid = control<Grid>(window.guide(), "GridLetters");
        QCOMPARE(grid->rows(), rows.size());
        for (int row = 0; row < rows.size(); ++row) {
            const QJsonArray cells = rows[row].toArray();
            QCOMPARE(cells.size(), 10);
            for (int col = 0; col < cells.size(); ++col) {
                // Empty cells must be exported as strings, never as nulls.
                QVERIFY(cells[col].isString());
                QCOMPARE(cells[col].toString(), grid->textMatrix(row, col));
            }
        }
        // Pins one non-ASCII cell, so the character must survive the JSON round trip.
        QCOMPARE(rows[12][7].toString(), QString(QChar(0x20AC)));
    }

    // Each model page as the window shows it after a click on its node.
    void modelsEqualWhatThePanelShows()
    {
        const QJsonArray models = exportedDocument({"--json", "--default-codes"})["models"].toArray();
        QCOMPARE(models.size(), 12);
        GuideWindow guide(inFolder(session(), folder().path()));
        guide.show();
        QVERIFY(QTest::qWaitForWindowExposed(&guide));
        for (const QJsonValue &value : models) {
            const QJsonObject model = value.toObject();
            const QString topic = model["topic"].toString();
            // The topic's prefix picks the family button. For example, a topic starting with "DT"
            // clicks cmdDT, and one with neither prefix clicks cmdT7600.
            const char *button = topic.startsWith(u"NT")   ? "cmdNT"
                                 : topic.startsWith(u"DT") ? "cmdDT"
                                                           : "cmdT7600";
            QTest::mouseClick(guide.findChild<QAbstractButton *>(button), Qt::LeftButton);
            clickNode(control<QTreeWidget>(&guide, "TVW1"), topic);
            QCOMPARE(guide.frontPanel(), control<QWidget>(&guide, "picPhones"));
            QCOMPARE(control<QLabel>(&guide, "lblKot")->text(), model["heading"].toString());
            QCOMPARE(control<CaptionLabel>(&guide, "lblNT")->text(), model["features"].toString());
            // Exactly one photo, the one at the exported index, must be visible.
            for (int i = 0; i < ModelPhotoCount; ++i)
                QCOMPARE(control<QSvgWidget>(&guide, QStringLiteral("Image1_%1").arg(i))->isVisible(),
                         i == model["photo"].toInt());
            const QJsonValue note = model["note"];
            // A null note reads as an empty string, so both note labels must then be hidden.
            QCOMPARE(control<QLabel>(&guide, "lblNT366")->isVisible(), note.toString() == u"lblNT366");
            QCOMPARE(control<QLabel>(&guide, "lblDT321")->isVisible(), note.toString() == u"lblDT321");
            QVERIFY(note.isNull() || note.toString().startsWith(u"lbl"));
        }
    }

    // The reference tables as start-up and the family buttons fill them.
    void tablesEqualWhatTheWindowShows()
    {
        const QJsonObject tables = exportedDocument({"--json", "--default-codes"})["tables"].toObject();
        MainWindow main(MainWindowOptions{folder().path(), QDate(2026, 1, 1)});
        QVERIFY(main.startupSucceeded());
        // The guide is opened as its button would open it. The first comparison runs before any
        // family click, so the guide as opened must show the GridButtonsNT rows.
        main.cmdTDA_Click();
        GuideWindow *guide = main.guide();
        QVERIFY(guide);

        QCOMPARE(gridJson(control<Grid>(guide, "GridButtons")), tables["GridButtonsNT"].toArray());
        QTest::mouseClick(guide->findChild<QAbstractButton *>("cmdDT"), Qt::LeftButton);
        QCOMPARE(gridJson(control<Grid>(guide, "GridButtons")), tables["GridButtonsDigital"].toArray());
        // These counts include the heading row, since gridJson includes row 0.
        QCOMPARE(tables["GridButtonsNT"].toArray().size(), 18);
        QCOMPARE(tables["GridButtonsDigital"].toArray().size(), 13);

        QCOMPARE(gridJson(control<Grid>(guide, "GridCodes")), tables["GridCodes"].toArray());
        QCOMPARE(gridJson(control<Grid>(guide, "gridFeature")), tables["gridFeature"].toArray());
        QCOMPARE(control<CaptionLabel>(guide, "lblTkalali")->text(), tables["lblTkalali"].toString());

        const QJsonArray lines = tables["picProgB"].toArray();
        const QList<PageSurface::PrintedLine> printed =
            control<PageSurface>(guide, "picProgB")->printedLines();
        QCOMPARE(printed.size(), lines.size());
        // A null colour carries the previous line's colour forward, starting from the first
        // printed line's colour.
        QColor colour = printed.first().colour;
        for (int i = 0; i < printed.size(); ++i) {
            QCOMPARE(printed[i].text, lines[i]["text"].toString());
            if (!lines[i]["colour"].isNull())
                colour = QColor(lines[i]["colour"].toString());
            QCOMPARE(printed[i].colour, colour);
        }
    }

    void usesTheCodesOfADataFile()
    {
        const FeatureCodeList defaults = defaultFeatureCodes();
        // Starts from the default codes, sets the code at index 1 to "71" and empties the one at
        // index 32. The list is then written into the folder's data file.
        QStringList codes(defaults.begin(), defaults.end());
        codes[1] = QStringLiteral("71");
        codes[32] = QString();
        folder().setCodeRows(codes);

        const QJsonArray families = exportedFamilies({"--db", folder().dataFile(), "--json"});
        QCOMPARE(families.size(), 4);
        for (const QJsonValue &family : families) {
            const QString making = QJsonDocument(pageFor(family.toObject(), "PageMakingCall")).toJson();
            const QString transfer = QJsonDocument(pageFor(family.toObject(), "PageCallTransfer")).toJson();
            // The calling page must show the new code exactly once and no longer show the old " 9
            // ". The transfer page must keep " 9" and never show "71".
            QCOMPARE(making.count(QStringLiteral(" 71 ")), 1);
            QVERIFY(!making.contains(QStringLiteral(" 9 ")));
            QVERIFY(transfer.contains(QStringLiteral(" 9")));
            QVERIFY(!transfer.contains(QStringLiteral("71")));
        }
        // With the code at index 32 emptied, the last line of the fourth family's redial page must
        // hold no '#'.
        const QJsonArray redial = pageFor(families[3].toObject(), "PageRedial")["lines"].toArray();
        QVERIFY(!redial.last()["text"].toString().contains(u'#'));
    }

    void refusesWhatItCannotDo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // Usage errors exit with 2. A data file that cannot be found exits with 1.
        QTest::newRow("nothing") << QStringList{} << 2;
        QTest::newRow("no codes chosen") << QStringList{"--json"} << 2;
        QTest::newRow("no format") << QStringList{"--default-codes"} << 2;
        QTest::newRow("both code sources") << QStringList{"--json", "--default-codes", "--db", "x"} << 2;
        QTest::newRow("--db without a path") << QStringList{"--json", "--db"} << 2;
        QTest::newRow("unknown option") << QStringList{"--json", "--default-codes", "--xml"} << 2;
        QTest::newRow("missing data file") << QStringList{"--json", "--db", "/nonexistent/price.mdb"} << 1;
    }
    void refusesWhatItCannotDo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        const Run run = runExport(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // Every refusal writes nothing to standard output and something to standard error.
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
    }
};

QTEST_MAIN(tst_GuideExport)
#include "tst_guideexport.moc"
