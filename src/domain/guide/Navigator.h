#pragma once

#include "domain/FeatureCodes.h"
#include "domain/guide/FamilyTrees.h"
#include "domain/guide/Page.h"
#include "domain/guide/Topics.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <span>

struct PhoneModel;

// The way through the guide that every front end takes: a family, its topic
// tree, and what a topic of that tree shows. The guide window draws it; the
// export and the command line write it out.
namespace Navigator {

// The family whose CurrentFamily value is value, or null.
const Family *findFamily(int value);

// A topic tree, built group by group as the guide window builds it: each
// group's nodes go under the node that carries its parent key, and a group
// whose parent is not there is left out.
class Tree {
public:
    struct Node {
        QString text;
        int parent = -1; // -1: a top-level section
        QList<int> children;
    };

    void clear();
    // Adds the groups in order; returns the indexes of the nodes added, in the
    // order they were added (a parent always before its children).
    QList<int> add(std::span<const NodeGroup> groups);

    const QList<Node> &nodes() const { return m_nodes; }
    const QList<int> &roots() const { return m_roots; }
    // Every node's text, depth first, as the tree shows them fully expanded.
    QStringList textsInOrder() const;

private:
    void collect(const QList<int> &indexes, QStringList *texts) const;

    QList<Node> m_nodes;
    QList<int> m_roots;
    QHash<QString, int> m_keys;
};

// The whole tree of a family.
Tree familyTree(const Family &family);

// What the guide shows for a topic text, for one family and set of codes.
struct TopicView {
    const Topic *topic = nullptr;      // null: the text is no topic, and nothing happens
    const PhoneModel *model = nullptr; // ModelPage: the model, when the guide has it
    const Page *page = nullptr;        // PageRoutine: the page, when the guide has it
    QString panel;                     // the panel it brings to the front; empty for none
    QString heading;                   // a null string leaves the heading as it is
    bool clearsPage = false;           // the page surface is emptied first
    QList<SurfaceControl> shows;       // surface controls it makes visible
    RenderedPage rendered;             // PageRoutine: the page as drawn

    TopicAction action() const { return topic ? topic->action : TopicAction::Nothing; }
};

TopicView showTopic(QStringView text, int family, const QString &familyTitle, const FeatureCodeList &codes);

} // namespace Navigator
