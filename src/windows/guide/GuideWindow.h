#pragma once

#include "domain/guide/Navigator.h"

#include <QWidget>

#include <array>

class GuidePage;
class GuidePrinting;
class ModelPanel;
class QSvgRenderer;
class ReferenceTables;
class TopicTree;
struct Family;
struct Session;
namespace Search {
struct Query;
}

// The guide window, form frm02TDA: the family buttons at the right, the topic
// tree beside them, and the page area at the left, where one of seven panels
// lying on the same rectangle is seen at a time. Its parts own their
// controls: the topic tree, the page, the model panel, the reference tables
// and the printing.
class GuideWindow : public QWidget {
    Q_OBJECT
public:
    // The session gives the codes the pages print, the family on show, and
    // the program folder, where help.pdf lies.
    explicit GuideWindow(Session &session, QWidget *parent = nullptr);

    // Shows what a topic text of the tree stands for; a text that is no topic does nothing.
    void ShowTopic(const QString &topic);
    // Draws the page on show again, with the session's codes as they are now.
    void redrawPage();

    // The family whose guide is on show.
    const Family &shownFamily() const { return *m_family; }
    // Shows a topic a search found: the family's guide, the topic's node
    // opened into view and selected, and its page with the query's words
    // marked until the next topic.
    void showFound(const Family &family, const QString &topic, const Search::Query &query);

    // Writes the heading over the page area until a family or a topic writes its own.
    void setHeading(const QString &text);

    // The panel of the page area seen now.
    QWidget *frontPanel() const { return m_front; }
    void bringToFront(QWidget *panel);

    // Its parts, for what other windows and tests do through their interfaces.
    TopicTree &topics() const { return *m_tree; }
    ModelPanel &models() const { return *m_models; }
    ReferenceTables &tables() const { return *m_tables; }
    GuidePrinting &printing() const { return *m_printing; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildTitleBand();
    void buildFamilyButtons();
    // Tab goes from the right: family buttons, topics, page.
    void orderTabFromTheRight();
    void selectFamily(const Family &family);
    QWidget *panelNamed(const QString &name) const;

    Session &m_session;
    const Family *m_family = nullptr;
    QSvgRenderer *m_background = nullptr;
    GuidePrinting *m_printing = nullptr;
    ModelPanel *m_models = nullptr;
    ReferenceTables *m_tables = nullptr;
    GuidePage *m_page = nullptr;
    TopicTree *m_tree = nullptr;
    QWidget *m_surface = nullptr; // the page surface, one of the panels
    std::array<QWidget *, 7> m_panels{};
    QWidget *m_front = nullptr;
};
