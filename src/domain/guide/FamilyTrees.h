#pragma once

#include <span>
#include <string_view>
#include <vector>

// The phone families the guide offers and the topic tree of each, as data.
// The tree is added group by group: a group's nodes become children of the node
// with its parent key (none: top-level sections).

struct TreeNode {
    std::u16string_view text;
    std::u16string_view key = {}; // only nodes that have children of their own
};

struct NodeGroup {
    std::u16string_view parentKey;
    std::span<const TreeNode> nodes;
};

enum class PhoneSeries { NT, DT, T7600 };

// The tree all system phones share: eight sections and their topics.
std::span<const NodeGroup> commonTree();
// The four models of a series, added under the models node of the common tree.
const NodeGroup &modelNodes(PhoneSeries series);
// The simple telephone's tree: three sections.
std::span<const NodeGroup> simpleTree();

struct Family {
    std::u16string_view button; // object name of its button
    std::u16string_view buttonCaption;
    int value;                   // CurrentFamily
    std::u16string_view title;   // FamilyTitle
    std::u16string_view heading; // written into the heading label
    bool systemPhone;            // common tree and models of its series; otherwise the simple tree
    PhoneSeries series;
};

// In the order of their buttons, top to bottom.
std::span<const Family> families();

// The groups a family's tree is built from, in the order they are added.
std::vector<NodeGroup> familyTree(const Family &family);
