#pragma once

#include "domain/guide/Navigator.h"

#include <QList>
#include <QTreeWidget>

#include <span>

struct Family;
struct NodeGroup;

// The topic tree of the guide window (TVW1): the chosen family's sections
// and topics, laid out right to left. A click, or Enter, on a node chooses
// its text.
class TopicTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TopicTree(QWidget *parent = nullptr);

    // The family's tree in place of the one shown, every section closed.
    void showFamily(const Family &family);
    // Opens the sections above the first node with this text, chooses it and
    // scrolls it into view; a text that is no node changes nothing.
    void reveal(const QString &text);
    // The text of the chosen node; empty when none is chosen.
    QString chosenTopic() const;
    // The tree on show, as data.
    const Navigator::Tree &shownTree() const { return m_tree; }

signals:
    void topicChosen(const QString &text);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void FillTreeCommon();
    void FillTreeModelsNT();
    void FillTreeModelsDT();
    void FillTreeModelsT7600();
    void FillTreeSimple();
    void addNodes(std::span<const NodeGroup> groups);
    void emptyTree();

    // The tree as data, and the item that shows each of its nodes.
    Navigator::Tree m_tree;
    QList<QTreeWidgetItem *> m_items;
};

// Lays a tree out right to left: top-level nodes at the right edge, expand
// marks and indentation running leftward.
void LayoutTreeRightToLeft(QTreeWidget *tree);
