/*
 * Routes a topic chosen in the tree to what the guide window shows. The topic's action decides the
 * result: nothing, a phone model's page, a new heading with a family panel raised, a cleared
 * surface with a picture, or a page drawn line by line. drawPage calls ClearPage first, so a
 * page's extra controls appear only when the rendered page lists them. Colours carry over from one
 * line to the next, and from one page to the next, because ClearPage leaves the drawing colour as
 * it is.
 */
#include "content/Page.h"
#include "content/PhoneModels.h"
#include "data/AppState.h"
#include "guide/PageSurface.h"
#include "guide/Topics.h"
#include "guide/frm02TDA.h"
#include "shell/PictureButton.h"

#include <QLabel>
#include <QSvgWidget>

namespace {

// Turns the packed RGB value that inkRgb gives for an ink into a QColor for the surface's pen.
QColor inkColour(Ink ink)
{
    return QColor(QRgb(inkRgb(ink)));
}

} // namespace

void frm02TDA::ClearPage()
{
    // The drawing colour, the heading and the panel in front stay as they are.
    picText->clear();
    GridLetters->hide();
    lblGridLetters->hide();
    cmdShowL->hide();
    imgScreen->hide();
    lblLink->hide();
}

void frm02TDA::ShowTopic(const QString &text)
{
    // Text that names no topic leaves the page exactly as it was.
    const Topic *topic = findTopic(text);
    if (!topic)
        return;
    switch (topic->action) {
    case TopicAction::Nothing:
        return;
    case TopicAction::ModelPage:
        // Nothing changes unless the text also names a known phone model.
        if (const PhoneModel *model = findPhoneModel(text))
            showModelPage(*model);
        return;
    case TopicAction::DeviceDescription:
    case TopicAction::ButtonTable:
    case TopicAction::KeyProgramming:
        lblKot->setText(topicHeading(*topic, FamilyTitle));
        // When panelNamed finds no panel, only the heading changes.
        if (QWidget *panel = panelNamed(topicPanel(*topic, CurrentFamily)))
            bringToFront(panel);
        return;
    case TopicAction::PersonalProgramming:
        ClearPage();
        lblKot->setText(topicHeading(*topic, FamilyTitle));
        bringToFront(picTichnutKlali);
        return;
    case TopicAction::DisplayPicture:
        bringToFront(picText);
        // ClearPage runs before imgScreen->show(), because ClearPage hides imgScreen.
        ClearPage();
        imgScreen->show();
        return;
    case TopicAction::PageRoutine:
        // A topic whose page the guide does not hold yet shows nothing.
        if (const Page *page = findPage(topic->routine)) {
            bringToFront(picText);
            drawPage(*page, text);
        }
        return;
    }
}

void frm02TDA::drawPage(const Page &page, const QString &topic)
{
    ClearPage();
    const RenderedPage rendered = renderPage(page, CurrentFamily, FamilyTitle, FeatureCodes, topic);
    lblKot->setText(rendered.heading);
    // These controls were just hidden by ClearPage, so only the ones the rendered page lists come
    // back.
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
        // A line marked Ink::Current keeps whatever colour is in force. A page whose first line is
        // Current therefore draws in the colour the previous page ended with.
        if (line.colour != Ink::Current)
            picText->setDrawingColour(inkColour(line.colour));
        picText->printLine(line.text);
    }
    // The end colour stays set after this call, so it becomes the starting colour of the next page
    // drawn.
    if (rendered.endColour != Ink::Current)
        picText->setDrawingColour(inkColour(rendered.endColour));
    // lblLink is visible here only if this page's shows listed it. It is placed only after every
    // line has been printed.
    if (!lblLink->isHidden())
        keepLinkBesideItsLine();
}
