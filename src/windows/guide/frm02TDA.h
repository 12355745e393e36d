#pragma once

#include "domain/guide/Navigator.h"
#include "domain/paper/PaperDocument.h"
#include "widgets/Grid.h"

#include <QList>
#include <QWidget>

#include <array>
#include <span>

class QLabel;
class QSvgRenderer;
class QSvgWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;
class CaptionLabel;
class Grid;
class PageSurface;
class PictureButton;
class SvgPicture;
struct ButtonTable;
struct Family;
struct NodeGroup;
struct Page;
struct PhoneModel;
struct Session;
namespace Search {
struct Query;
}

// The guide window: the family buttons at the right, the topic tree beside
// them, and the page area at the left, where one of seven panels lying on the
// same rectangle is seen at a time.
class frm02TDA : public QWidget {
    Q_OBJECT
public:
    // The session gives the codes the pages print, the family on show, and
    // the program folder, where help.pdf lies.
    explicit frm02TDA(Session &session, QWidget *parent = nullptr);

    // Shows what a topic text of the tree stands for; a text that is no topic does nothing.
    void ShowTopic(const QString &topic);
    // Empties the page surface and hides the controls that some topics show on it.
    void ClearPage();
    // Draws the page on show again, with the session's codes as they are now.
    void redrawPage();

    void FillTreeCommon();
    void FillTreeModelsNT();
    void FillTreeModelsDT();
    void FillTreeModelsT7600();
    void FillTreeSimple();

    // Hides the eleven phone photographs and the two red notes of the model panel.
    void HideModelImages();
    // Rewrite the phone-button table with the keys of a family.
    void FillButtonsNT();
    void FillButtonsDigital();

    // The reference tables that start-up fills once, in this order.
    void fillLetterTable();
    void fillProgButtons();
    void fillPersonalProgramming();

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

    // The controls, by their names. Tests and the picture tools read them;
    // other windows act on the guide through the calls above.
    QWidget *Picture2 = nullptr;
    QLabel *lblKot = nullptr;
    QLabel *Label2_1 = nullptr;
    QLabel *Label1_3 = nullptr;

    PageSurface *picText = nullptr;
    QWidget *picPhones = nullptr;
    QWidget *picDemo1 = nullptr;
    QWidget *pic7665Demo = nullptr;
    QWidget *picButt7636 = nullptr;
    PageSurface *picProgB = nullptr;
    QWidget *picTichnutKlali = nullptr;

    QSvgWidget *ImageDemo1 = nullptr;
    SvgPicture *imgDemo7665 = nullptr;
    QLabel *lbl7665d_0 = nullptr;

    // The phone-model panel.
    CaptionLabel *lblNT = nullptr;
    QLabel *lblNT366 = nullptr;
    QLabel *lblDT321 = nullptr;
    std::array<QSvgWidget *, 11> Image1{};

    // The reference tables of the page area.
    Grid *GridButtons = nullptr;
    Grid *GridCodes = nullptr;
    CaptionLabel *lblTkalali = nullptr;
    Grid *gridFeature = nullptr;

    QTreeWidget *TVW1 = nullptr;

    PictureButton *cmdNT = nullptr;
    PictureButton *cmdDT = nullptr;
    PictureButton *cmdT7600 = nullptr;
    PictureButton *cmdSimple = nullptr;

    // On the page surface.
    QLabel *lblGridLetters = nullptr;
    Grid *GridLetters = nullptr;
    PictureButton *cmdShowL = nullptr;
    QSvgWidget *imgScreen = nullptr;
    QLabel *lblLink = nullptr;

    QLabel *imgHand = nullptr;

    // Paper: the print button of the title band (Ctrl+P opens its menu) offers
    // the page on show, its branch, the family's guide and its card, each
    // through a print preview, or saved as a PDF.
    QToolButton *cmdPrint = nullptr;
    void printPreview(Paper::Scope scope);
    // Writes the scope as a PDF to path; false, after telling the user, when it cannot.
    bool savePdf(Paper::Scope scope, const QString &path);
    // Asks for a file (".pdf" added when missing, an existing file replaced
    // only after asking) and writes the scope there.
    void askSavePdf(Paper::Scope scope);

public slots:
    void cmdShowL_Click();
    void lblLink_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildTitleBand();
    void buildPrintButton();
    // The scope for the family and the node on show; empty, after telling the
    // user, when a page or branch is asked for and no node is chosen.
    std::optional<Paper::Document> paperDocument(Paper::Scope scope);
    void buildPageArea();
    void buildSurfaceControls();
    void buildModelPanel();
    void buildTablePanels();
    void showModelPage(const PhoneModel &model);
    void fillButtons(const ButtonTable &table);
    void buildFamilyButtons();
    void selectFamily(const Family &family);
    void addNodes(std::span<const NodeGroup> groups);
    void drawPage(const Navigator::TopicView &view);
    // Moves the link left of the text on its row when that text reaches it.
    void keepLinkBesideItsLine();
    QWidget *panelNamed(const QString &name) const;

    Session &m_session;
    const Family *m_family = nullptr;
    QSvgRenderer *m_background = nullptr;
    std::array<QWidget *, 7> m_panels{};
    QWidget *m_front = nullptr;
    // The tree as data, and the item that shows each of its nodes.
    Navigator::Tree m_tree;
    QList<QTreeWidgetItem *> m_items;
    // The topic whose page the surface shows; empty when it shows none.
    QString m_pageTopic;
};

// Lays a tree out right to left: top-level nodes at the right edge, expand
// marks and indentation running leftward.
void LayoutTreeRightToLeft(QTreeWidget *tree);
