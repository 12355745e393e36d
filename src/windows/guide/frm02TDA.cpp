#include "windows/guide/frm02TDA.h"
#include "domain/guide/Literal.h"

#include "domain/DialText.h"
#include "domain/guide/FamilyTrees.h"
#include "domain/guide/LetterTable.h"
#include "widgets/FittedLabel.h"
#include "widgets/Grid.h"
#include "widgets/Look.h"
#include "widgets/PageSurface.h"
#include "widgets/PictureButton.h"
#include "widgets/SvgPicture.h"
#include "widgets/Twips.h"
#include "windows/Session.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTreeWidget>
#include <QUrl>

namespace {

constexpr int WindowWidth = 15240;
constexpr int WindowHeight = 7890;
constexpr QRect PageArea(120, 480, 8895, 7215);   // in twips
constexpr QRect LinkPlace(4920, 4860, 1695, 375); // in twips, on the page surface

const QColor WindowGrey(196, 196, 196);
const QColor BandBlue(0, 66, 136);
const QColor FamilyHover(255, 192, 128);
const QColor ShowLettersFace(192, 255, 255);
const QColor ShowLettersHover(255, 224, 192);
const QColor DescriptionLabelBlue(0, 59, 122); // the labels drawn in the description picture
const QColor LinkBlue(0, 0, 255);
const QColor LettersFixedCells(192, 192, 255);

void setTextColours(QWidget *widget, const QColor &text, const QColor &background = QColor())
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    if (background.isValid()) {
        palette.setColor(QPalette::Window, background);
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

QWidget *whitePanel(QWidget *parent, const char *name)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(twRect(PageArea.x(), PageArea.y(), PageArea.width(), PageArea.height()));
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    return panel;
}

} // namespace

frm02TDA::frm02TDA(Session &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("frm02TDA"));
    m_background = new QSvgRenderer(QStringLiteral(":/guide/background.svg"), this);

    buildTitleBand();
    buildPageArea();
    buildSurfaceControls();

    TVW1 = new QTreeWidget(this);
    TVW1->setObjectName(QStringLiteral("TVW1"));
    TVW1->setGeometry(twRect(9240, 480, 3315, 7200));
    TVW1->setFont(Look::arial(12));
    TVW1->setHeaderHidden(true);
    TVW1->setColumnCount(1);
    TVW1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A node's whole text is shown inside the tree's width: a long one wraps
    // onto a second line. No horizontal scroll bar covers the chosen node.
    TVW1->setTextElideMode(Qt::ElideNone);
    TVW1->setWordWrap(true);
    TVW1->setUniformRowHeights(false);
    TVW1->header()->setStretchLastSection(true);
    TVW1->header()->setSectionResizeMode(QHeaderView::Stretch);
    TVW1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(TVW1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { ShowTopic(item->text(0)); });
    // Enter on a node shows it as a click does.
    connect(TVW1, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { ShowTopic(item->text(0)); });

    buildFamilyButtons();

    imgHand = Look::handPicture(this);

    // The load: fixed size, the link's hand, the tree's direction, and the NT family.
    setFixedSize(tw(WindowWidth), tw(WindowHeight));
    lblLink->setCursor(Look::handCursor(imgHand));
    LayoutTreeRightToLeft(TVW1);
    selectFamily(families().front());
}

void frm02TDA::buildTitleBand()
{
    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setGeometry(twRect(0, 0, WindowWidth, 375));
    QPalette band = Picture2->palette();
    band.setColor(QPalette::Window, BandBlue);
    Picture2->setPalette(band);
    Picture2->setAutoFillBackground(true);

    const auto title = [this](const char *name, const QString &text, QRect geometry, Qt::Alignment alignment,
                              QLabel *label = nullptr) {
        if (!label)
            label = new QLabel(Picture2);
        label->setText(text);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(geometry);
        label->setFont(Look::arial(12, true));
        label->setLayoutDirection(Qt::RightToLeft);
        label->setAlignment(alignment | Qt::AlignVCenter);
        setTextColours(label, BandBlue, Qt::white);
        return label;
    };
    // A heading wider than its band shrinks, then loses its middle, never a letter.
    lblKot = title("lblKot", QString(), twRect(1060, 15, 7715, 300), Qt::AlignRight | Qt::AlignAbsolute,
                   new FittedLabel(Picture2));
    lblKot->setIndent(tw(45)); // keeps the heading's first letter off the label's edge
    Label2_1 =
        title("Label2_1", QStringLiteral("רשימת נושאים"), twRect(9480, 15, 2805, 300), Qt::AlignHCenter);
    Label1_3 =
        title("Label1_3", QStringLiteral("בחר סוג מכשיר"), twRect(12720, 15, 2055, 300), Qt::AlignHCenter);
    buildPrintButton();
}

void frm02TDA::buildPageArea()
{
    // Bottom to top; the page surface ends up in front.
    picPhones = whitePanel(this, "picPhones");
    picPhones->hide();
    buildModelPanel();

    picDemo1 = whitePanel(this, "picDemo1");
    ImageDemo1 = new SvgPicture(QStringLiteral(":/guide/nt-phone.svg"), picDemo1);
    ImageDemo1->setObjectName(QStringLiteral("ImageDemo1"));
    ImageDemo1->setGeometry(twRect(240, 240, 8400, 6420));

    pic7665Demo = whitePanel(this, "pic7665Demo");
    imgDemo7665 = new SvgPicture(QStringLiteral(":/guide/digital-phone.svg"), pic7665Demo);
    imgDemo7665->setObjectName(QStringLiteral("imgDemo7665"));
    imgDemo7665->setGeometry(twRect(0, 240, 9000, 6705));
    lbl7665d_0 = new QLabel(QStringLiteral("מקש ניווט"), pic7665Demo);
    lbl7665d_0->setObjectName(QStringLiteral("lbl7665d_0"));
    lbl7665d_0->setGeometry(twRect(6720, 6480, 1095, 375));
    // In the style of the picture's own labels: bold, in its blue, at its size.
    lbl7665d_0->setFont(Look::arial(12, true));
    QPalette labelInk = lbl7665d_0->palette();
    labelInk.setColor(QPalette::WindowText, DescriptionLabelBlue);
    lbl7665d_0->setPalette(labelInk);
    lbl7665d_0->setLayoutDirection(Qt::RightToLeft);
    lbl7665d_0->setAttribute(Qt::WA_TranslucentBackground);
    // Our Arial is wider than the one the layout was measured with: the label
    // grows leftward from its right edge, under the drawing's arrow, so that
    // its last letter is not cut off.
    const int needed = lbl7665d_0->sizeHint().width();
    if (needed > lbl7665d_0->width())
        lbl7665d_0->setGeometry(lbl7665d_0->geometry().adjusted(lbl7665d_0->width() - needed, 0, 0, 0));

    picButt7636 = whitePanel(this, "picButt7636");
    // The programmable-key panel keeps what start-up prints on it, as the page surface does.
    picProgB = new PageSurface(this);
    picProgB->setObjectName(QStringLiteral("picProgB"));
    picProgB->setGeometry(twRect(PageArea.x(), PageArea.y(), PageArea.width(), PageArea.height()));
    picProgB->setDrawnForm(isolateCodes);
    picTichnutKlali = whitePanel(this, "picTichnutKlali");
    buildTablePanels();

    picText = new PageSurface(this);
    picText->setObjectName(QStringLiteral("picText"));
    picText->setGeometry(twRect(PageArea.x(), PageArea.y(), PageArea.width(), PageArea.height()));
    picText->setDrawnForm(isolateCodes);

    m_panels = {picText, picPhones, picDemo1, pic7665Demo, picButt7636, picProgB, picTichnutKlali};
    m_front = picText;
}

void frm02TDA::buildSurfaceControls()
{
    lblGridLetters = new QLabel(QStringLiteral("מספר הפעמים שיש ללחוץ על הלחיץ"), picText);
    lblGridLetters->setObjectName(QStringLiteral("lblGridLetters"));
    lblGridLetters->setGeometry(twRect(240, 1560, 4395, 255));
    lblGridLetters->setFont(Look::arial(12));
    lblGridLetters->setAlignment(Qt::AlignCenter);
    lblGridLetters->setLayoutDirection(Qt::RightToLeft);
    lblGridLetters->setAttribute(Qt::WA_TranslucentBackground);
    lblGridLetters->hide();

    // The letter table's frame; FillLetterTable writes its content.
    GridLetters = new Grid(picText);
    GridLetters->setObjectName(QStringLiteral("GridLetters"));
    GridLetters->setGeometry(twRect(240, 1920, 4395, 4905));
    GridLetters->setFont(Look::arial(12));
    GridLetters->setLayoutDirection(Qt::RightToLeft);
    GridLetters->setCols(LetterTable::Cols);
    GridLetters->setRows(LetterTable::Rows);
    GridLetters->setFixedCols(1);
    GridLetters->setBackColorFixed(LettersFixedCells);
    // Rows as high as the grid's font needs, so that all thirteen are seen;
    // the columns fill the width, so the grid needs no scroll bars.
    GridLetters->verticalHeader()->setDefaultSectionSize(GridLetters->fontMetrics().height() + 4);
    // The key names and the word for a space fill their narrow columns: shown
    // on one line and whole, not wrapped or elided.
    GridLetters->setWordWrap(false);
    GridLetters->setTextElideMode(Qt::ElideNone);
    GridLetters->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridLetters->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridLetters->hide();

    cmdShowL = new PictureButton(picText);
    cmdShowL->setObjectName(QStringLiteral("cmdShowL"));
    cmdShowL->setGeometry(twRect(5280, 2520, 1935, 375));
    cmdShowL->setFont(Look::arial(9.75));
    cmdShowL->setFaceColor(ShowLettersFace);
    cmdShowL->setHoverColor(ShowLettersHover);
    cmdShowL->setLayoutDirection(Qt::RightToLeft);
    cmdShowL->setCheckable(true);
    cmdShowL->setText(QStringLiteral("הצג טבלת אותיות"));
    cmdShowL->hide();
    connect(cmdShowL, &QAbstractButton::clicked, this, &frm02TDA::cmdShowL_Click);

    imgScreen = new SvgPicture(QStringLiteral(":/guide/display.svg"), picText);
    imgScreen->setObjectName(QStringLiteral("imgScreen"));
    imgScreen->setGeometry(twRect(1560, 120, 5805, 2850));
    imgScreen->hide();

    lblLink = new QLabel(QStringLiteral("User Manual"), picText);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    // Level with the row it completes, which the surface's top margin moves down.
    lblLink->setGeometry(twRect(LinkPlace.x(), LinkPlace.y(), LinkPlace.width(), LinkPlace.height())
                             .translated(0, PageSurface::topMargin()));
    // Its text stands at the top, like the surface's line on the same row.
    lblLink->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont linkFont(QStringLiteral("MS Sans Serif"));
    linkFont.setStyleHint(QFont::SansSerif);
    linkFont.setPointSizeF(12);
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    lblLink->setFont(linkFont);
    setTextColours(lblLink, LinkBlue);
    lblLink->setAttribute(Qt::WA_TranslucentBackground);
    lblLink->installEventFilter(this);
    // A wider font than the one the place was measured with still shows the whole link.
    lblLink->resize(qMax(lblLink->width(), lblLink->sizeHint().width()), lblLink->height());
    lblLink->hide();
}

void frm02TDA::buildFamilyButtons()
{
    const std::span<const Family> table = families();
    std::array<PictureButton *, 4> buttons{};
    const std::array<int, 4> tops{840, 2160, 3480, 4800};
    for (std::size_t i = 0; i < table.size() && i < buttons.size(); ++i) {
        const Family &family = table[i];
        auto *button = new PictureButton(this);
        button->setObjectName(fromView(family.button));
        button->setText(fromView(family.buttonCaption));
        button->setGeometry(twRect(13080, tops[i], 1575, 1080));
        button->setFont(Look::arial(14.25));
        button->setFaceColor(Qt::white);
        button->setHoverColor(FamilyHover);
        button->setLayoutDirection(Qt::RightToLeft);
        connect(button, &QAbstractButton::clicked, this, [this, &family] { selectFamily(family); });
        buttons[i] = button;
    }
    cmdNT = buttons[0];
    cmdDT = buttons[1];
    cmdT7600 = buttons[2];
    cmdSimple = buttons[3];
}

void frm02TDA::selectFamily(const Family &family)
{
    // The value first: what is called next already reads it.
    m_session.CurrentFamily = PhoneFamily(family.value);
    m_family = &family;
    // The DT and T7600 families share the description; each shows its own model.
    imgDemo7665->setFile(family.series == PhoneSeries::T7600
                             ? QStringLiteral(":/guide/digital-phone-t7600.svg")
                             : QStringLiteral(":/guide/digital-phone.svg"));
    // The simple telephone has no key table; the grid keeps the last one.
    if (family.systemPhone) {
        if (family.series == PhoneSeries::NT)
            FillButtonsNT();
        else
            FillButtonsDigital();
    }
    if (family.systemPhone) {
        FillTreeCommon();
        switch (family.series) {
        case PhoneSeries::NT:
            FillTreeModelsNT();
            break;
        case PhoneSeries::DT:
            FillTreeModelsDT();
            break;
        case PhoneSeries::T7600:
            FillTreeModelsT7600();
            break;
        }
    } else {
        FillTreeSimple();
    }
    m_session.FamilyTitle = fromView(family.title);
    lblKot->setText(fromView(family.heading));
    bringToFront(picText);
    ClearPage();
}

void frm02TDA::setHeading(const QString &text)
{
    lblKot->setText(text);
}

void frm02TDA::bringToFront(QWidget *panel)
{
    panel->raise();
    m_front = panel;
}

QWidget *frm02TDA::panelNamed(const QString &name) const
{
    for (QWidget *panel : m_panels) {
        if (panel->objectName() == name)
            return panel;
    }
    return nullptr;
}

void frm02TDA::cmdShowL_Click()
{
    // The click has already flipped the button's state.
    const bool pressed = cmdShowL->isChecked();
    cmdShowL->setText(pressed ? QStringLiteral("הסתר טבלת אותיות") : QStringLiteral("הצג טבלת אותיות"));
    GridLetters->setVisible(pressed);
    lblGridLetters->setVisible(pressed);
}

void frm02TDA::keepLinkBesideItsLine()
{
    // The link completes the sentence printed on its row, to the left of it; with
    // this platform's fonts that sentence can run into the link's measured place.
    const int row = (lblLink->y() - PageSurface::topMargin()) / PageSurface::linePitch();
    const int textWidth = lblLink->fontMetrics().horizontalAdvance(lblLink->text());
    const int limit = picText->textLeft(row) - lblLink->fontMetrics().horizontalAdvance(u' ');
    lblLink->move(qMin(tw(LinkPlace.x()), limit - textWidth), lblLink->y());
}

void frm02TDA::lblLink_Click()
{
    // What the desktop answers is not shown: a missing manual is the desktop's to report.
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QDir(m_session.programFolder).filePath(QStringLiteral("help.pdf"))));
}

bool frm02TDA::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblLink && event->type() == QEvent::MouseButtonRelease) {
        lblLink_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frm02TDA::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), WindowGrey);
    m_background->render(&painter, rect());
}
