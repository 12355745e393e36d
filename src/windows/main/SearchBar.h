#pragma once

#include "domain/search/SearchIndex.h"

#include <QHash>
#include <QObject>

#include <functional>

struct Family;
struct Session;
class FoundList;
class QKeyEvent;
class QLineEdit;
class SearchEntries;

// The main window's search: the field in the top bar (txtFind) and the list
// of what it found (lstFound) dropping over the client area, with the index
// they search kept fresh. It opens nothing itself: a chosen result is handed
// on through topicChosen or entryChosen.
class SearchBar : public QObject {
    Q_OBJECT
public:
    // The field goes into bar at its place; the list over area, under the
    // field, as high as below leaves room for. shown gives the family whose
    // guide is on show.
    SearchBar(Session &session, QWidget *bar, QWidget *area, QWidget *below,
              std::function<const Family &()> shown);
    ~SearchBar() override;

    // Puts the focus in the field, its text chosen, and searches again for it.
    void focusSearch();
    // The index's entries: the opened data is wrapped by it, and it is told
    // of the changes others make.
    SearchEntries &entries() { return *m_entries; }

signals:
    // A topic of the guide, with the query whose words it marks.
    void topicChosen(const Family *family, const QString &topic, const Search::Query &query);
    // An entry of the register (Extensions, Lines) or the phone book.
    void entryChosen(Search::Group group, EntryId id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Indexes the guide and makes the list's first showing ready, once: when
    // the field first takes the focus, before the first key press, so that
    // the program holds neither until the search is used.
    void prepare();
    // Tells a screen reader which result the arrows stand on.
    void announceCurrent();
    // Searches for what the field holds and shows the list.
    void runSearch();
    void addClearButton();
    void searchAhead(int next);
    void placeFoundList();
    // Hands on what a row of the list stands for.
    void openFound(int row);
    bool searchKey(QKeyEvent *event);

    Session &m_session;
    QWidget *m_area;
    QWidget *m_below;
    std::function<const Family &()> m_shown;
    SearchEntries *m_entries;
    QLineEdit *txtFind;
    FoundList *lstFound;
    // The last results, and the result each row of the list stands for.
    Search::Results m_results;
    QHash<int, Search::Result> m_foundRows;
    bool m_prepared = false;
};
