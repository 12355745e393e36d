// Writes the whole guide as the program shows it, as one JSON document: for
// each family button its tree, and every page and panel its tree reaches,
// rendered with the feature codes of a data file or with the defaults. It reads
// the same tables and renders with the same code as the guide window.

#include "content/Literal.h"
#include "content/Page.h"
#include "content/PhoneModels.h"
#include "data/Database.h"
#include "data/FeatureCodes.h"
#include "data/Settings.h"
#include "guide/FamilyTrees.h"
#include "guide/Topics.h"
#include "tables/ButtonTables.h"
#include "tables/LetterTable.h"
#include "tables/PersonalProgramming.h"
#include "tables/ProgButtons.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

QJsonValue colourValue(Ink ink)
{
    return ink == Ink::Current ? QJsonValue(QJsonValue::Null) : QJsonValue(inkName(ink));
}

struct Node {
    QString text;
    bool section = false;
    QList<int> children;
};

// The tree as the guide window builds it: groups added in order, each under
// the node that carries its parent key.
QList<Node> buildTree(const Family &family, QList<int> *roots)
{
    QList<Node> nodes;
    QHash<QString, int> keys;
    for (const NodeGroup &group : familyTree(family)) {
        int parent = -1;
        if (!group.parentKey.empty()) {
            parent = keys.value(fromView(group.parentKey), -1);
            if (parent < 0)
                continue;
        }
        for (const TreeNode &node : group.nodes) {
            const int index = int(nodes.size());
            nodes.append({fromView(node.text), parent < 0, {}});
            if (parent < 0)
                roots->append(index);
            else
                nodes[parent].children.append(index);
            if (!node.key.empty())
                keys.insert(fromView(node.key), index);
        }
    }
    return nodes;
}

QJsonArray treeJson(const QList<Node> &nodes, const QList<int> &indexes)
{
    QJsonArray array;
    for (const int index : indexes) {
        const Node &node = nodes[index];
        array.append(QJsonObject{{QStringLiteral("text"), node.text},
                                 {QStringLiteral("blue"), node.section},
                                 {QStringLiteral("children"), treeJson(nodes, node.children)}});
    }
    return array;
}

void inTreeOrder(const QList<Node> &nodes, const QList<int> &indexes, QStringList *texts)
{
    for (const int index : indexes) {
        texts->append(nodes[index].text);
        inTreeOrder(nodes, nodes[index].children, texts);
    }
}

QJsonObject pageJson(const QString &topicText, const Page &page, const Family &family,
                     const FeatureCodeList &codes)
{
    const RenderedPage rendered = renderPage(page, family.value, fromView(family.title), codes, topicText);
    QJsonArray lines;
    for (const RenderedLine &line : rendered.lines)
        lines.append(QJsonObject{{QStringLiteral("colour"), colourValue(line.colour)},
                                 {QStringLiteral("text"), line.text}});
    QJsonArray shows;
    for (const SurfaceControl control : rendered.shows)
        shows.append(surfaceControlName(control));
    return QJsonObject{{QStringLiteral("topic"), topicText},
                       {QStringLiteral("routine"), fromView(page.routine)},
                       {QStringLiteral("heading"), rendered.heading},
                       {QStringLiteral("lines"), lines},
                       {QStringLiteral("shows"), shows},
                       {QStringLiteral("endColour"), colourValue(rendered.endColour)}};
}

QJsonObject panelJson(const Topic &topic, const Family &family)
{
    const QString heading = topicHeading(topic, fromView(family.title));
    QJsonArray shows;
    if (topic.action == TopicAction::DisplayPicture)
        shows.append(surfaceControlName(SurfaceControl::imgScreen));
    const QString panel = topicPanel(topic, family.value);
    return QJsonObject{
        {QStringLiteral("topic"), fromView(topic.text)},
        {QStringLiteral("panel"), panel.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(panel)},
        {QStringLiteral("heading"), heading.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(heading)},
        {QStringLiteral("shows"), shows}};
}

QJsonObject familyJson(const Family &family, const FeatureCodeList &codes)
{
    QList<int> roots;
    const QList<Node> nodes = buildTree(family, &roots);
    QStringList texts;
    inTreeOrder(nodes, roots, &texts);

    QJsonArray pages;
    QJsonArray panels;
    for (const QString &text : texts) {
        const Topic *topic = findTopic(text);
        if (!topic)
            continue;
        switch (topic->action) {
        case TopicAction::PageRoutine:
            if (const Page *page = findPage(topic->routine))
                pages.append(pageJson(text, *page, family, codes));
            break;
        case TopicAction::DeviceDescription:
        case TopicAction::ButtonTable:
        case TopicAction::PersonalProgramming:
        case TopicAction::KeyProgramming:
        case TopicAction::DisplayPicture:
            panels.append(panelJson(*topic, family));
            break;
        case TopicAction::Nothing:
        case TopicAction::ModelPage:
            break;
        }
    }
    return QJsonObject{{QStringLiteral("button"), fromView(family.button)},
                       {QStringLiteral("buttonCaption"), fromView(family.buttonCaption)},
                       {QStringLiteral("CurrentFamily"), family.value},
                       {QStringLiteral("FamilyTitle"), fromView(family.title)},
                       {QStringLiteral("caption"), fromView(family.heading)},
                       {QStringLiteral("tree"), treeJson(nodes, roots)},
                       {QStringLiteral("pages"), pages},
                       {QStringLiteral("panels"), panels}};
}

// The keypad letter table as the start-up fills it: rows of cell texts, the heading row first.
QJsonArray gridLettersJson()
{
    QJsonArray rows;
    for (const QStringList &row : LetterTable::cells())
        rows.append(QJsonArray::fromStringList(row));
    return rows;
}

QJsonArray modelsJson()
{
    QJsonArray models;
    for (const PhoneModel &model : phoneModels()) {
        const QString note = modelNoteName(model.note);
        models.append(QJsonObject{
            {QStringLiteral("topic"), fromView(model.topic)},
            {QStringLiteral("heading"), modelHeading(model)},
            {QStringLiteral("features"), modelFeatureCaption(model)},
            {QStringLiteral("photo"), model.photo},
            {QStringLiteral("note"), note.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(note)}});
    }
    return models;
}

QJsonArray cellsJson(const QList<QStringList> &rows)
{
    QJsonArray array;
    for (const QStringList &row : rows)
        array.append(QJsonArray::fromStringList(row));
    return array;
}

QJsonArray printedJson(const RenderedPage &print)
{
    QJsonArray lines;
    for (const RenderedLine &line : print.lines)
        lines.append(QJsonObject{{QStringLiteral("colour"), colourValue(line.colour)},
                                 {QStringLiteral("text"), line.text}});
    return lines;
}

// The reference tables: every cell text, heading row first, and the printed
// and label texts of their panels.
void addReferenceTables(QJsonObject *tables)
{
    tables->insert(QStringLiteral("GridLetters"), gridLettersJson());
    tables->insert(QStringLiteral("GridButtonsNT"), cellsJson(buttonTableCells(buttonTableNT())));
    tables->insert(QStringLiteral("GridButtonsDigital"), cellsJson(buttonTableCells(buttonTableDigital())));
    tables->insert(QStringLiteral("picProgB"), printedJson(progButtonsPrint()));
    tables->insert(QStringLiteral("GridCodes"), cellsJson(progCodeCells()));
    tables->insert(QStringLiteral("lblTkalali"), personalProgrammingSteps());
    tables->insert(QStringLiteral("gridFeature"), cellsJson(personalProgrammingCells()));
}

// The codes the program would print with this data file: the first 36 rows, or
// what the code editor shows when the table is short.
bool codesFromFile(const QString &path, FeatureCodeList *codes, QString *error)
{
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("%1 does not exist").arg(path);
        return false;
    }
    const auto db = Database::open(path, Settings::databasePassword(QFileInfo(path).absolutePath()), error);
    if (!db)
        return false;
    if (!readFeatureCodes(*db, codes))
        *codes = loadFeatureCodesForEditor(*db);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr);
    const auto usage = [&err] {
        err << "usage: guide-export --json (--db PATH | --default-codes)\n";
        return 2;
    };

    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    const bool defaults = args.removeAll(QStringLiteral("--default-codes")) > 0;
    QString dbPath;
    const qsizetype db = args.indexOf(QStringLiteral("--db"));
    if (db >= 0) {
        if (db + 1 >= args.size())
            return usage();
        dbPath = args.takeAt(db + 1);
        args.removeAt(db);
    }
    if (!json || !args.isEmpty() || defaults == !dbPath.isEmpty())
        return usage();

    FeatureCodeList codes = defaultFeatureCodes();
    if (!dbPath.isEmpty()) {
        QString error;
        if (!codesFromFile(dbPath, &codes, &error)) {
            err << "guide-export: cannot read the codes of " << dbPath << ": " << error << "\n";
            return 1;
        }
    }

    QJsonArray familyList;
    for (const Family &family : families())
        familyList.append(familyJson(family, codes));
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    QJsonObject tables;
    addReferenceTables(&tables);
    const QJsonObject document{{QStringLiteral("families"), familyList},
                               {QStringLiteral("models"), modelsJson()},
                               {QStringLiteral("tables"), tables}};
    out.write(QJsonDocument(document).toJson(QJsonDocument::Indented));
    return 0;
}
