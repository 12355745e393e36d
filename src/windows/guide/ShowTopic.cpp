/*
 * Shows a topic of the guide window and highlights a search result. ShowTopic asks Navigator what
 * the text stands for, given the session's family, title and feature codes, and acts on the
 * returned view: it raises a panel, shows the display picture, or prints a rendered page on
 * picText. m_pageTopic remembers the topic whose page was drawn, and redrawPage repeats it.
 * showFound reuses ShowTopic and then marks the query's matches on the printed lines.
 */
#include "domain/guide/Literal.h"
#include "domain/guide/Navigator.h"
#include "domain/guide/Page.h"
#include "domain/guide/PhoneModels.h"
#include "domain/guide/Topics.h"
#include "domain/search/Query.h"
#include "widgets/PageSurface.h"
#include "widgets/PictureButton.h"
#include "windows/Session.h"
#include "windows/guide/frm02TDA.h"

#include <QLabel>
#include <QSvgWidget>
#include <QTreeWidget>

namespace {

QColor inkColour(Ink ink)
{
    // A QColor built from a QRgb ignores its alpha, so each ink is drawn opaque.
    return QColor(QRgb(inkRgb(ink)));
}

} // namespace

void frm02TDA::ClearPage()
{
    // The drawing colour, the heading and the panel in front stay as they are.
    picText->clear();
    // Once emptied, redrawPage has nothing to redraw until a page routine sets it again.
    m_pageTopic.clear();
    GridLetters->hide();
    lblGridLetters->hide();
    cmdShowL->hide();
    imgScreen->hide();
    lblLink->hide();
}

void frm02TDA::ShowTopic(const QString &text)
{
    const Navigator::TopicView view = Navigator::showTopic(text, int(m_session.CurrentFamily),
                                                           m_session.FamilyTitle, m_session.FeatureCodes);
    switch (view.action()) {
    case TopicAction::Nothing:
        return;
    case TopicAction::ModelPage:
        if (view.model)
            showModelPage(*view.model);
        return;
    case TopicAction::DeviceDescription:
    case TopicAction::ButtonTable:
    case TopicAction::KeyProgramming:
        lblKot->setText(view.heading);
        // An unknown panel name gives null: the heading still changes, but no panel is raised.
        if (QWidget *panel = panelNamed(view.panel))
            bringToFront(panel);
        return;
    case TopicAction::PersonalProgramming:
        ClearPage();
        lblKot->setText(view.heading);
        bringToFront(picTichnutKlali);
        return;
    case TopicAction::DisplayPicture:
        bringToFront(picText);
        ClearPage();
        imgScreen->show();
        return;
    case TopicAction::PageRoutine:
        // A topic whose page the guide does not hold yet shows nothing.
        if (view.page) {
            bringToFront(picText);
            drawPage(view);
            // Set after drawPage, because drawPage's ClearPage empties it.
            m_pageTopic = text;
        }
        return;
    }
}

void frm02TDA::redrawPage()
{
    if (!m_pageTopic.isEmpty() && m_front == picText)
        ShowTopic(QString(m_pageTopic));
}

void frm02TDA::drawPage(const Navigator::TopicView &view)
{
    ClearPage();
    const RenderedPage &rendered = view.rendered;
    lblKot->setText(rendered.heading);
    for (const SurfaceControl control : rendered.shows) {
        switch (control) {
        case SurfaceControl::imgScreen:
            imgScreen->show();
            break;
        case SurfaceControl::lblLink:
            lblLink->show();
            break;
        case SurfaceControl::cmdShowL:
            // Offered released, with the letter table hidden.
            cmdShowL->setText(QStringLiteral("הצג טבלת אותיות"));
            cmdShowL->setChecked(false);
            cmdShowL->show();
            break;
        }
    }
    for (const RenderedLine &line : rendered.lines) {
        // Ink::Current keeps the colour in use, so a line inherits the one before it.
        if (line.colour != Ink::Current)
            picText->setDrawingColour(inkColour(line.colour));
        picText->printLine(line.text);
    }
    if (rendered.endColour != Ink::Current)
        picText->setDrawingColour(inkColour(rendered.endColour));
    // Runs after printing, since it reads where the text on the link's row starts.
    if (!lblLink->isHidden())
        keepLinkBesideItsLine();
}

void frm02TDA::showFound(const Family &family, const QString &topic, const Search::Query &query)
{
    // selectFamily rebuilds the tree and clears the page; for the family on show, only the heading
    // is reset.
    if (&family != m_family)
        selectFamily(family);
    else
        setHeading(fromView(family.heading));
    const QList<Navigator::Tree::Node> &nodes = m_tree.nodes();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].text != topic)
            continue;
        // m_items runs parallel to the tree's nodes, so the same index finds the node's item.
        QTreeWidgetItem *item = m_items[i];
        for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        TVW1->setCurrentItem(item);
        TVW1->scrollToItem(item);
        break;
    }
    ShowTopic(topic);
    QList<QList<PageSurface::Stretch>> marks;
    for (const PageSurface::PrintedLine &line : picText->printedLines()) {
        QList<PageSurface::Stretch> stretches;
        for (const Search::Span &span : Search::matchedSpans(query, line.text))
            stretches.append({span.start, span.length});
        // An empty list is still added, so marks stays one entry per printed line.
        marks.append(stretches);
    }
    picText->setMarks(marks);
}
