#pragma once

#include "domain/FeatureCodes.h"
#include "domain/guide/FamilyTrees.h"
#include "domain/guide/Page.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What goes on paper, as data: the topics of a page, a branch, the family's
// whole guide or its quick-reference card, each as the guide shows it with the
// site's codes. PaperPainter lays it out and paints it.
namespace Paper {

// A table with ruled cells: the heading row first; column 0 at the right.
struct Table {
    QList<QStringList> cells;
    QList<int> widths;    // relative widths of the columns
    QStringList pictures; // per row, a picture drawn in column 0; empty for none
    qreal pointSize = 10; // the size it starts from; shrinks to fit the width
};

// One topic as the guide shows it.
struct Topic {
    QString text;    // the tree's text, for the contents
    int depth = 0;   // 0: a top-level section of the tree
    QString section; // the section it belongs to, for the page header
    QString heading; // the page title
    QString picture; // drawn above the lines; empty for none
    QList<RenderedLine> lines;
    QList<Table> tables;

    bool isEmpty() const { return picture.isEmpty() && lines.isEmpty() && tables.isEmpty(); }
};

// One everyday action of the card: what it is and the step that does it.
struct CardStep {
    QString action;
    RenderedLine step;
};

enum class Scope { Topic, Branch, Guide, Card };

struct Document {
    Scope scope = Scope::Topic;
    QString family; // the family's title
    QString siteName;
    QDate date;
    QList<Topic> topics;   // in tree order
    QList<CardStep> steps; // the card
    FeatureCodeList codes; // the appendix and the card's code table

    bool booklet() const { return scope == Scope::Guide; }
};

// The family whose name on the command line is name (NT, DT, T7600, SIMPLE), or null.
const Family *familyByName(const QString &name);

// The document of a scope for a family: the topic text names the page (Topic)
// or the node whose branch is printed (Branch); Guide and Card take none.
// Empty, with the reason in error, when the text is no node of the family's tree.
std::optional<Document> buildDocument(const Family &family, Scope scope, const QString &text,
                                      const FeatureCodeList &codes, QString *error = nullptr);

// The codes table of the appendix and the card: one row per slot, its name and code.
Table codeTable(const FeatureCodeList &codes);

} // namespace Paper
