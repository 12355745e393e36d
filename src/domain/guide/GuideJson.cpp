/*
 * Turns the whole guide into one JSON document. For each family in button order it builds the
 * family's Navigator tree, then walks every node text depth first through showTopic and sorts each
 * result into a page entry or a panel entry. The tree itself is written as nested arrays. The
 * phone models and the reference tables are added beside the families. Colours go out as "#rrggbb"
 * names, or as null where a line sets no colour.
 */
#include "domain/guide/GuideJson.h"

#include "domain/guide/ButtonTables.h"
#include "domain/guide/LetterTable.h"
#include "domain/guide/Literal.h"
#include "domain/guide/Navigator.h"
#include "domain/guide/PersonalProgramming.h"
#include "domain/guide/PhoneModels.h"
#include "domain/guide/ProgButtons.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Current becomes JSON null rather than the empty string inkName gives it, so a reader can tell
// "no colour set" from a colour. For example, Ink::Red gives "#ff0000".
QJsonValue colourValue(Ink ink)
{
    return ink == Ink::Current ? QJsonValue(QJsonValue::Null) : QJsonValue(inkName(ink));
}

// Recurses through each node's children list, so the output nests the way the tree does. "blue" is
// true only for top-level sections (parent -1). Each index must be a valid position in
// tree.nodes(). The top call passes tree.roots().
QJsonArray treeJson(const Navigator::Tree &tree, const QList<int> &indexes)
{
    QJsonArray array;
    for (const int index : indexes) {
        const Navigator::Tree::Node &node = tree.nodes()[index];
        array.append(QJsonObject{{QStringLiteral("text"), node.text},
                                 {QStringLiteral("blue"), node.parent < 0},
                                 {QStringLiteral("children"), treeJson(tree, node.children)}});
    }
    return array;
}

// Dereferences view.page, so it must only be called for a view whose page was found; familyJson
// checks this first. Line colours use the same null-for-Current rule as colourValue.
QJsonObject pageJson(const QString &topicText, const Navigator::TopicView &view)
{
    QJsonArray lines;
    for (const RenderedLine &line : view.rendered.lines)
        lines.append(QJsonObject{{QStringLiteral("colour"), colourValue(line.colour)},
                                 {QStringLiteral("text"), line.text}});
    QJsonArray shows;
    for (const SurfaceControl control : view.rendered.shows)
        shows.append(surfaceControlName(control));
    return QJsonObject{{QStringLiteral("topic"), topicText},
                       {QStringLiteral("routine"), fromView(view.page->routine)},
                       {QStringLiteral("heading"), view.rendered.heading},
                       {QStringLiteral("lines"), lines},
                       {QStringLiteral("shows"), shows},
                       {QStringLiteral("endColour"), colourValue(view.rendered.endColour)}};
}

// An empty panel and a null heading are both written as null. A heading that is empty but not null
// stays "", because only a null heading leaves the heading as it is.
QJsonObject panelJson(const Navigator::TopicView &view)
{
    QJsonArray shows;
    for (const SurfaceControl control : view.shows)
        shows.append(surfaceControlName(control));
    // view.topic is not null here: action() returns Nothing for a null topic, and familyJson calls
    // this only for the other actions.
    return QJsonObject{{QStringLiteral("topic"), fromView(view.topic->text)},
                       {QStringLiteral("panel"),
                        view.panel.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(view.panel)},
                       {QStringLiteral("heading"),
                        view.heading.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(view.heading)},
                       {QStringLiteral("shows"), shows}};
}

QJsonObject familyJson(const Family &family, const FeatureCodeList &codes)
{
    // The tree is built once and serves both the topic walk and the "tree" field, so the two
    // always agree.
    const Navigator::Tree tree = Navigator::familyTree(family);
    const QString familyTitle = fromView(family.title);

    QJsonArray pages;
    QJsonArray panels;
    // Texts come depth first, as the fully expanded tree lists them. A text that appears twice in
    // the tree is shown and exported twice.
    for (const QString &text : tree.textsInOrder()) {
        const Navigator::TopicView view = Navigator::showTopic(text, family.value, familyTitle, codes);
        switch (view.action()) {
        case TopicAction::PageRoutine:
            // A PageRoutine topic whose routine has no page yields no entry at all.
            if (view.page)
                pages.append(pageJson(text, view));
            break;
        case TopicAction::DeviceDescription:
        case TopicAction::ButtonTable:
        case TopicAction::PersonalProgramming:
        case TopicAction::KeyProgramming:
        case TopicAction::DisplayPicture:
            panels.append(panelJson(view));
            break;
        // Model pages are not exported per family; modelsJson writes every model once instead.
        case TopicAction::Nothing:
        case TopicAction::ModelPage:
            break;
        }
    }
    return QJsonObject{{QStringLiteral("button"), fromView(family.button)},
                       {QStringLiteral("buttonCaption"), fromView(family.buttonCaption)},
                       {QStringLiteral("CurrentFamily"), family.value},
                       {QStringLiteral("FamilyTitle"), familyTitle},
                       {QStringLiteral("caption"), fromView(family.heading)},
                       {QStringLiteral("tree"), treeJson(tree, tree.roots())},
                       {QStringLiteral("pages"), pages},
                       {QStringLiteral("panels"), panels}};
}

// The keypad letter table as the start-up fills it: rows of cell texts, the heading row first.
QJsonArray gridLettersJson()
{
    QJsonArray rows;
    // LetterTable::cells() already pads every row to Cols and puts the heading row of press counts
    // first.
    for (const QStringList &row : LetterTable::cells())
        rows.append(QJsonArray::fromStringList(row));
    return rows;
}

QJsonArray modelsJson()
{
    QJsonArray models;
    for (const PhoneModel &model : phoneModels()) {
        // A model without a note gets an empty name, which is written as null.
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

// Uses the same colour/text object form as the page lines in pageJson.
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
    // The keys are the names of the tables and panels the guide fills.
    tables->insert(QStringLiteral("GridLetters"), gridLettersJson());
    tables->insert(QStringLiteral("GridButtonsNT"), cellsJson(buttonTableCells(buttonTableNT())));
    tables->insert(QStringLiteral("GridButtonsDigital"), cellsJson(buttonTableCells(buttonTableDigital())));
    tables->insert(QStringLiteral("picProgB"), printedJson(progButtonsPrint()));
    tables->insert(QStringLiteral("GridCodes"), cellsJson(progCodeCells()));
    tables->insert(QStringLiteral("lblTkalali"), personalProgrammingSteps());
    tables->insert(QStringLiteral("gridFeature"), cellsJson(personalProgrammingCells()));
}

} // namespace

// Families follow families() order; the tables are collected before the document object is
// assembled.
QByteArray guideJson(const FeatureCodeList &codes)
{
    QJsonArray familyList;
    for (const Family &family : families())
        familyList.append(familyJson(family, codes));
    QJsonObject tables;
    addReferenceTables(&tables);
    const QJsonObject document{{QStringLiteral("families"), familyList},
                               {QStringLiteral("models"), modelsJson()},
                               {QStringLiteral("tables"), tables}};
    // Indented output keeps the document readable and diffable.
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}
