#include "windows/guide/GuidePage.h"

#include "domain/DialText.h"
#include "domain/guide/FamilyTrees.h"
#include "domain/guide/Page.h"
#include "domain/search/Query.h"
#include "widgets/FittedLabel.h"
#include "widgets/FocusMark.h"
#include "widgets/Look.h"
#include "widgets/PageSurface.h"
#include "widgets/PageSurfaceAccessible.h"
#include "widgets/PictureWords.h"
#include "widgets/SvgPicture.h"
#include "widgets/Twips.h"
#include "windows/Session.h"
#include "windows/guide/PageArea.h"
#include "windows/guide/ReferenceTables.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QUrl>

namespace {

constexpr QRect LinkPlace(4920, 4860, 1695, 375); // in twips, on the page surface

const QColor BandBlue(0, 66, 136);
const QColor DescriptionLabelBlue(0, 59, 122); // the labels drawn in the description picture
const QColor LinkBlue(0, 0, 255);

QColor inkColour(Ink ink)
{
    return QColor(QRgb(inkRgb(ink)));
}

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

} // namespace

GuidePage::GuidePage(QWidget *window, QWidget *titleBand, ReferenceTables &tables, const Session &session)
    : QObject(window), m_session(session), m_tables(tables)
{
    // A heading wider than its band shrinks, then loses its middle, never a letter.
    lblKot = new FittedLabel(titleBand);
    lblKot->setObjectName(QStringLiteral("lblKot"));
    lblKot->setGeometry(twRect(1060, 15, 7715, 300));
    lblKot->setFont(Look::arial(12, true));
    lblKot->setLayoutDirection(Qt::RightToLeft);
    lblKot->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    setTextColours(lblKot, BandBlue, Qt::white);
    lblKot->setIndent(tw(45)); // keeps the heading's first letter off the label's edge
    // First in the band, so that a screen reader reads the heading before the band's titles.
    lblKot->lower();

    picDemo1 = whitePanel(window, "picDemo1");
    ImageDemo1 = new SvgPicture(QStringLiteral(":/guide/nt-phone.svg"), picDemo1);
    ImageDemo1->setObjectName(QStringLiteral("ImageDemo1"));
    ImageDemo1->setGeometry(twRect(240, 240, 8400, 6420));
    describePicture(ImageDemo1, QStringLiteral("תמונת המכשיר וחלקיו"),
                    QStringLiteral(":/guide/nt-phone.svg"));

    pic7665Demo = whitePanel(window, "pic7665Demo");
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

    picText = new PageSurface(window);
    picText->setObjectName(QStringLiteral("picText"));
    picText->setGeometry(twRect(PageArea.x(), PageArea.y(), PageArea.width(), PageArea.height()));
    picText->setDrawnForm(isolateCodes);
    // Reached by Tab after the tree, so that a screen reader reads the page.
    picText->setFocusPolicy(Qt::TabFocus);
    // The white page shows its focus by a frame around it.
    FocusMark::attach(picText);

    tables.placeLetterTable(picText);

    imgScreen = new SvgPicture(QStringLiteral(":/guide/display.svg"), picText);
    imgScreen->setObjectName(QStringLiteral("imgScreen"));
    imgScreen->setGeometry(twRect(1560, 120, 5805, 2850));
    imgScreen->hide();
    describePicture(imgScreen, QStringLiteral("תמונת הצג"), QStringLiteral(":/guide/display.svg"));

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
    // A link: reached by Tab, opened with Enter or Space, its focus framed.
    lblLink->setFocusPolicy(Qt::StrongFocus);
    lblLink->setAccessibleName(QStringLiteral("המדריך למשתמש (User Manual)"));
    FocusMark::attach(lblLink);
    // A wider font than the one the place was measured with still shows the whole link.
    lblLink->resize(qMax(lblLink->width(), lblLink->sizeHint().width()), lblLink->height());
    lblLink->hide();

    imgHand = Look::handPicture(window);
    lblLink->setCursor(Look::handCursor(imgHand));
}

std::array<QWidget *, 3> GuidePage::panels() const
{
    return {picText, picDemo1, pic7665Demo};
}

void GuidePage::setHeading(const QString &text)
{
    lblKot->setText(text);
    // The surface is read with its heading first.
    picText->setAccessibleName(text);
}

void GuidePage::showDescriptionOf(const Family &family)
{
    // The DT and T7600 families share the description; each shows its own model.
    imgDemo7665->setFile(family.series == PhoneSeries::T7600
                             ? QStringLiteral(":/guide/digital-phone-t7600.svg")
                             : QStringLiteral(":/guide/digital-phone.svg"));
    describePicture(imgDemo7665, QStringLiteral("תמונת המכשיר וחלקיו"), imgDemo7665->file());
}

void GuidePage::ClearPage()
{
    const QString before = PageSurfaceAccessible::readText(picText);
    clearSurface();
    PageSurfaceAccessible::announceChange(picText, before);
}

void GuidePage::clearSurface()
{
    // The drawing colour, the heading and the panel in front stay as they are.
    picText->clear();
    m_topic.clear();
    m_tables.withdrawLetterTable();
    imgScreen->hide();
    lblLink->hide();
}

void GuidePage::showDisplayPicture()
{
    const QString before = PageSurfaceAccessible::readText(picText);
    clearSurface();
    imgScreen->show();
    PageSurfaceAccessible::announceChange(picText, before);
}

void GuidePage::draw(const QString &topic, const Navigator::TopicView &view)
{
    const QString before = PageSurfaceAccessible::readText(picText);
    clearSurface();
    const RenderedPage &rendered = view.rendered;
    setHeading(rendered.heading);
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
            m_tables.offerLetterTable();
            break;
        }
    }
    for (const RenderedLine &line : rendered.lines) {
        if (line.colour != Ink::Current)
            picText->setDrawingColour(inkColour(line.colour));
        picText->printLine(line.text);
    }
    if (rendered.endColour != Ink::Current)
        picText->setDrawingColour(inkColour(rendered.endColour));
    if (!lblLink->isHidden())
        keepLinkBesideItsLine();
    m_topic = topic;
    PageSurfaceAccessible::announceChange(picText, before);
}

void GuidePage::markFound(const Search::Query &query)
{
    QList<QList<PageSurface::Stretch>> marks;
    for (const PageSurface::PrintedLine &line : picText->printedLines()) {
        QList<PageSurface::Stretch> stretches;
        for (const Search::Span &span : Search::matchedSpans(query, line.text))
            stretches.append({span.start, span.length});
        marks.append(stretches);
    }
    picText->setMarks(marks);
}

void GuidePage::keepLinkBesideItsLine()
{
    // The link completes the sentence printed on its row, to the left of it; with
    // this platform's fonts that sentence can run into the link's measured place.
    const int row = (lblLink->y() - PageSurface::topMargin()) / PageSurface::linePitch();
    const int textWidth = lblLink->fontMetrics().horizontalAdvance(lblLink->text());
    const int limit = picText->textLeft(row) - lblLink->fontMetrics().horizontalAdvance(u' ');
    lblLink->move(qMin(tw(LinkPlace.x()), limit - textWidth), lblLink->y());
}

void GuidePage::lblLink_Click()
{
    // What the desktop answers is not shown: a missing manual is the desktop's to report.
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QDir(m_session.programFolder).filePath(QStringLiteral("help.pdf"))));
}

bool GuidePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblLink && event->type() == QEvent::MouseButtonRelease) {
        lblLink_Click();
        return true;
    }
    if (watched == lblLink && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            lblLink_Click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
