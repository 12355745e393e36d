#pragma once

#include "domain/guide/Navigator.h"

#include <QObject>

#include <array>

class FittedLabel;
class PageSurface;
class QLabel;
class QSvgWidget;
class ReferenceTables;
class SvgPicture;
struct Family;
struct Session;
namespace Search {
struct Query;
}

// The page of the guide window: the heading in the title band, the page
// surface (picText) with the pictures and the link that some pages show on
// it, and the two description panels (picDemo1, pic7665Demo).
class GuidePage : public QObject {
    Q_OBJECT
public:
    // Makes the heading in titleBand and the panels in window; the letter
    // table of tables lies on the surface. The session gives the program
    // folder, where help.pdf lies.
    GuidePage(QWidget *window, QWidget *titleBand, ReferenceTables &tables, const Session &session);

    // Empties the page surface and hides the controls that some topics show on it.
    void ClearPage();
    // Draws a topic's page on the surface, in place of what it shows.
    void draw(const QString &topic, const Navigator::TopicView &view);
    // The picture of the telephone's display, on the emptied surface.
    void showDisplayPicture();
    // Marks the query's words on the lines drawn, until the next page.
    void markFound(const Search::Query &query);
    // The topic whose page the surface shows; empty when it shows none.
    const QString &topic() const { return m_topic; }

    void setHeading(const QString &text);
    // The description of the digital families shows the family's own model.
    void showDescriptionOf(const Family &family);

    // Its panels, for the window to bring one to the front: the surface first.
    std::array<QWidget *, 3> panels() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lblLink_Click();
    // Empties the surface as ClearPage() does, without telling a screen reader.
    void clearSurface();
    // Moves the link left of the text on its row when that text reaches it.
    void keepLinkBesideItsLine();

    const Session &m_session;
    ReferenceTables &m_tables;
    FittedLabel *lblKot = nullptr;
    QWidget *picDemo1 = nullptr;
    QSvgWidget *ImageDemo1 = nullptr;
    QWidget *pic7665Demo = nullptr;
    SvgPicture *imgDemo7665 = nullptr;
    QLabel *lbl7665d_0 = nullptr;
    PageSurface *picText = nullptr;
    QSvgWidget *imgScreen = nullptr;
    QLabel *lblLink = nullptr;
    QLabel *imgHand = nullptr;
    QString m_topic;
};
