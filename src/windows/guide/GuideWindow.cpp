#include "windows/guide/GuideWindow.h"

#include "domain/guide/FamilyTrees.h"
#include "domain/guide/Literal.h"
#include "domain/guide/PhoneModels.h"
#include "domain/guide/Topics.h"
#include "widgets/Look.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Session.h"
#include "windows/guide/GuidePage.h"
#include "windows/guide/GuidePrinting.h"
#include "windows/guide/ModelPanel.h"
#include "windows/guide/ReferenceTables.h"
#include "windows/guide/TopicTree.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

namespace {

constexpr int WindowWidth = 15240;
constexpr int WindowHeight = 7890;

const QColor WindowGrey(196, 196, 196);
const QColor BandBlue(0, 66, 136);
const QColor FamilyHover(255, 192, 128);

} // namespace

GuideWindow::GuideWindow(Session &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("frm02TDA"));
    m_background = new QSvgRenderer(QStringLiteral(":/guide/background.svg"), this);

    // Made in the order the controls are reached with Tab.
    QWidget *band = buildTitleBand();
    m_printing = new GuidePrinting(*this, band, session);
    m_models = new ModelPanel(this);
    m_tables = new ReferenceTables(this);
    m_page = new GuidePage(this, band, *m_tables, session);
    const std::array<QWidget *, 3> pagePanels = m_page->panels();
    const std::array<QWidget *, 3> tablePanels = m_tables->panels();
    m_surface = pagePanels[0];
    m_panels = {m_surface,      m_models,       pagePanels[1], pagePanels[2],
                tablePanels[0], tablePanels[1], tablePanels[2]};
    // Stacked bottom to top as a screen reader meets them, the page surface in front.
    for (QWidget *panel :
         {m_panels[1], m_panels[2], m_panels[3], m_panels[4], m_panels[5], m_panels[6], m_surface})
        panel->raise();
    m_front = m_surface;

    m_tree = new TopicTree(this);
    m_tree->setGeometry(twRect(9240, 480, 3315, 7200));
    connect(m_tree, &TopicTree::topicChosen, this, &GuideWindow::ShowTopic);

    buildFamilyButtons();
    orderTabFromTheRight();

    // The load: fixed size and the NT family.
    setFixedSize(tw(WindowWidth), tw(WindowHeight));
    selectFamily(families().front());
}

QWidget *GuideWindow::buildTitleBand()
{
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("Picture2"));
    band->setGeometry(twRect(0, 0, WindowWidth, 375));
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, BandBlue);
    band->setPalette(palette);
    band->setAutoFillBackground(true);

    const auto title = [band](const char *name, const QString &text, QRect geometry) {
        auto *label = new QLabel(text, band);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(geometry);
        label->setFont(Look::arial(12, true));
        label->setLayoutDirection(Qt::RightToLeft);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, BandBlue);
        colours.setColor(QPalette::Window, Qt::white);
        label->setPalette(colours);
        label->setAutoFillBackground(true);
    };
    title("Label2_1", QStringLiteral("רשימת נושאים"), twRect(9480, 15, 2805, 300));
    title("Label1_3", QStringLiteral("בחר סוג מכשיר"), twRect(12720, 15, 2055, 300));
    return band;
}

void GuideWindow::buildFamilyButtons()
{
    const std::span<const Family> table = families();
    const std::array<int, 4> tops{840, 2160, 3480, 4800};
    for (std::size_t i = 0; i < table.size() && i < tops.size(); ++i) {
        const Family &family = table[i];
        auto *button = new PictureButton(this);
        button->setObjectName(fromView(family.button));
        button->setText(fromView(family.buttonCaption));
        button->setGeometry(twRect(13080, tops[i], 1575, 1080));
        button->setFont(Look::arial(14.25));
        button->setFaceColor(Qt::white);
        button->setHoverColor(FamilyHover);
        button->setLayoutDirection(Qt::RightToLeft);
        // The caption mixes the directions on screen; the name reads in
        // logical order, the Hebrew words first, then the series.
        const QString caption = fromView(family.buttonCaption);
        button->setAccessibleName(fromView(family.heading).trimmed() + QStringLiteral(", ")
                                  + caption.section(u' ', -1));
        connect(button, &QAbstractButton::clicked, this, [this, &family] { selectFamily(family); });
    }
}

void GuideWindow::selectFamily(const Family &family)
{
    // The value first: what is called next already reads it.
    m_session.CurrentFamily = PhoneFamily(family.value);
    m_family = &family;
    m_page->showDescriptionOf(family);
    // The simple telephone has no key table; the grid keeps the last one.
    if (family.systemPhone) {
        if (family.series == PhoneSeries::NT)
            m_tables->FillButtonsNT();
        else
            m_tables->FillButtonsDigital();
    }
    m_page->ClearPage();
    m_tree->showFamily(family);
    m_session.FamilyTitle = fromView(family.title);
    m_page->setHeading(fromView(family.heading));
    bringToFront(m_surface);
    m_page->ClearPage();
}

void GuideWindow::ShowTopic(const QString &text)
{
    const Navigator::TopicView view = Navigator::showTopic(text, int(m_session.CurrentFamily),
                                                           m_session.FamilyTitle, m_session.FeatureCodes);
    switch (view.action()) {
    case TopicAction::Nothing:
        return;
    case TopicAction::ModelPage:
        if (view.model) {
            // The page surface behind the panel keeps what it shows.
            m_page->setHeading(modelHeading(*view.model));
            m_models->showModel(*view.model);
            bringToFront(m_models);
        }
        return;
    case TopicAction::DeviceDescription:
    case TopicAction::ButtonTable:
    case TopicAction::KeyProgramming:
        m_page->setHeading(view.heading);
        if (QWidget *panel = panelNamed(view.panel))
            bringToFront(panel);
        return;
    case TopicAction::PersonalProgramming:
        m_page->ClearPage();
        m_page->setHeading(view.heading);
        if (QWidget *panel = panelNamed(view.panel))
            bringToFront(panel);
        return;
    case TopicAction::DisplayPicture:
        bringToFront(m_surface);
        m_page->showDisplayPicture();
        return;
    case TopicAction::PageRoutine:
        // A topic whose page the guide does not hold yet shows nothing.
        if (view.page) {
            bringToFront(m_surface);
            m_page->draw(text, view);
        }
        return;
    }
}

void GuideWindow::redrawPage()
{
    if (!m_page->topic().isEmpty() && m_front == m_surface)
        ShowTopic(QString(m_page->topic()));
}

void GuideWindow::showFound(const Family &family, const QString &topic, const Search::Query &query)
{
    if (&family != m_family)
        selectFamily(family);
    else
        setHeading(fromView(family.heading));
    m_tree->reveal(topic);
    ShowTopic(topic);
    m_page->markFound(query);
}

void GuideWindow::setHeading(const QString &text)
{
    m_page->setHeading(text);
}

void GuideWindow::bringToFront(QWidget *panel)
{
    // The others are hidden, not only covered: a screen reader and Tab meet
    // only the panel that is seen.
    for (QWidget *other : m_panels) {
        if (other != panel)
            other->hide();
    }
    panel->raise();
    panel->show();
    m_front = panel;
}

QWidget *GuideWindow::panelNamed(const QString &name) const
{
    for (QWidget *panel : m_panels) {
        if (panel->objectName() == name)
            return panel;
    }
    return nullptr;
}

void GuideWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), WindowGrey);
    m_background->render(&painter, rect());
}

void GuideWindow::orderTabFromTheRight()
{
    // As the window is read: the family buttons at the right, the topics, the
    // page area and what lies on it. (The printing button in the title band
    // keeps its place first: moved, its menu takes it out of the chain.)
    QList<QWidget *> order;
    for (const Family &family : families()) {
        if (auto *button = findChild<QWidget *>(fromView(family.button)))
            order << button;
    }
    order << m_tree;
    for (const char *name :
         {"GridButtons", "GridCodes", "gridFeature", "picText", "cmdShowL", "GridLetters", "lblLink"}) {
        if (auto *control = findChild<QWidget *>(QString::fromLatin1(name)))
            order << control;
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}
