/*
 * Implements the navigation shared by every front end. It looks up a family by its CurrentFamily
 * value and builds that family's topic tree into an index-linked node list with roots and a key
 * map. It then resolves a topic text into a TopicView that states the panel, heading, page and
 * visible controls.
 */
#include "domain/guide/Navigator.h"

#include "domain/guide/Literal.h"
#include "domain/guide/PhoneModels.h"

namespace Navigator {

// A linear search in families() order; the first family with a matching value wins.
const Family *findFamily(int value)
{
    for (const Family &family : families()) {
        if (family.value == value)
            return &family;
    }
    return nullptr;
}

void Tree::clear()
{
    m_nodes.clear();
    m_roots.clear();
    m_keys.clear();
}

QList<int> Tree::add(std::span<const NodeGroup> groups)
{
    QList<int> added;
    for (const NodeGroup &group : groups) {
        int parent = -1;
        if (!group.parentKey.empty()) {
            parent = m_keys.value(fromView(group.parentKey), -1);
            // A group whose parent key has not been registered by an earlier group, or earlier in
            // the same call, is skipped whole. So group order matters: parents before children.
            if (parent < 0)
                continue;
        }
        for (const TreeNode &node : group.nodes) {
            // A node's index is its position in m_nodes. Nodes are only appended, or removed all
            // together by clear(), so stored child and root indexes stay valid.
            const int index = int(m_nodes.size());
            m_nodes.append({fromView(node.text), parent, {}});
            if (parent < 0)
                m_roots.append(index);
            else
                m_nodes[parent].children.append(index);
            // If the same key appears twice, insert replaces the earlier entry, so later groups
            // attach under the most recently added node with that key.
            if (!node.key.empty())
                m_keys.insert(fromView(node.key), index);
            added.append(index);
        }
    }
    return added;
}

QStringList Tree::textsInOrder() const
{
    QStringList texts;
    collect(m_roots, &texts);
    return texts;
}

// Pre-order recursion: each node's text comes before its children's texts.
void Tree::collect(const QList<int> &indexes, QStringList *texts) const
{
    for (const int index : indexes) {
        texts->append(m_nodes[index].text);
        collect(m_nodes[index].children, texts);
    }
}

Tree familyTree(const Family &family)
{
    Tree tree;
    const std::vector<NodeGroup> groups = ::familyTree(family);
    tree.add(groups);
    return tree;
}

// An unknown text returns a view whose topic is null, so action() reports Nothing. A ModelPage
// sets its panel only when a model matches the text. A PageRoutine takes its heading and shown
// controls from the rendered page.
TopicView showTopic(QStringView text, int family, const QString &familyTitle, const FeatureCodeList &codes)
{
    TopicView view;
    view.topic = findTopic(text);
    if (!view.topic)
        return view;
    const Topic &topic = *view.topic;
    switch (topic.action) {
    case TopicAction::Nothing:
        break;
    case TopicAction::ModelPage:
        view.model = findPhoneModel(text);
        if (view.model)
            view.panel = topicPanel(topic, family);
        break;
    case TopicAction::DeviceDescription:
    case TopicAction::ButtonTable:
    case TopicAction::KeyProgramming:
        view.heading = topicHeading(topic, familyTitle);
        view.panel = topicPanel(topic, family);
        break;
    case TopicAction::PersonalProgramming:
        view.clearsPage = true;
        view.heading = topicHeading(topic, familyTitle);
        view.panel = topicPanel(topic, family);
        break;
    case TopicAction::DisplayPicture:
        view.clearsPage = true;
        view.panel = topicPanel(topic, family);
        view.shows.append(SurfaceControl::imgScreen);
        break;
    case TopicAction::PageRoutine:
        // A topic whose page the guide does not hold yet shows nothing.
        view.page = findPage(topic.routine);
        if (view.page) {
            view.clearsPage = true;
            view.panel = topicPanel(topic, family);
            view.rendered = renderPage(*view.page, family, familyTitle, codes, text.toString());
            view.heading = view.rendered.heading;
            view.shows = view.rendered.shows;
        }
        break;
    }
    return view;
}

} // namespace Navigator
