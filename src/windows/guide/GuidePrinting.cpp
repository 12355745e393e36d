// The layout and the painting are pbxpaper's; this part only chooses what to
// print and where.

#include "windows/guide/GuidePrinting.h"

#include "domain/guide/FamilyTrees.h"
#include "domain/paper/PaperPainter.h"
#include "storage/Settings.h"
#include "widgets/FocusMark.h"
#include "widgets/Look.h"
#include "widgets/MessageDialog.h"
#include "widgets/Twips.h"
#include "windows/Messages.h"
#include "windows/Session.h"
#include "windows/guide/GuideWindow.h"
#include "windows/guide/TopicTree.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>

namespace {

// Each entry gives the constructor one item in the print menu and one in the PDF submenu, in this
// order.
struct ScopeChoice {
    Paper::Scope scope;
    const char16_t *text;
};

constexpr ScopeChoice PrintChoices[] = {
    {Paper::Scope::Topic, u"הדף המוצג"},
    {Paper::Scope::Branch, u"הענף המוצג"},
    {Paper::Scope::Guide, u"כל המדריך של המשפחה"},
    {Paper::Scope::Card, u"כרטיס עזר"},
};

QString choiceText(const ScopeChoice &choice)
{
    return QString::fromUtf16(choice.text);
}

// The preview's tools in Hebrew whether or not Qt's own Hebrew texts are
// installed (they lack some), each found by the text Qt gave it.
struct PreviewText {
    // Qt's English text for the tool; previewAction passes it through Qt's translation so it
    // matches whatever text the dialog actually shows.
    const char *source;
    const char16_t *text;
};

constexpr PreviewText PreviewTexts[] = {
    {"Next page", u"העמוד הבא"},
    {"Previous page", u"העמוד הקודם"},
    {"First page", u"העמוד הראשון"},
    {"Last page", u"העמוד האחרון"},
    {"Fit width", u"התאמה לרוחב"},
    {"Fit page", u"התאמה לעמוד"},
    {"Zoom in", u"הגדלה"},
    {"Zoom out", u"הקטנה"},
    {"Portrait", u"לאורך"},
    {"Landscape", u"לרוחב"},
    {"Show single page", u"עמוד אחד"},
    {"Show facing pages", u"שני עמודים זה לצד זה"},
    {"Show overview of all pages", u"כל העמודים"},
    {"Print", u"הדפסה"},
    {"Page setup", u"הגדרת עמוד"},
};

// Returns the first action whose current text equals Qt's translated text, or nullptr when none
// does (for example, when Qt names a tool differently).
QAction *previewAction(const QList<QAction *> &actions, const char *source)
{
    const QString shown = QCoreApplication::translate("QPrintPreviewDialog", source);
    for (QAction *action : actions) {
        if (action->text() == shown)
            return action;
    }
    return nullptr;
}

void swapIcons(QAction *one, QAction *other)
{
    // Either lookup may fail; then both icons are left as they are.
    if (!one || !other)
        return;
    const QIcon icon = one->icon();
    one->setIcon(other->icon());
    other->setIcon(icon);
}

// Qt's preview dialog read right to left: its title and tools in Hebrew, and
// the page arrows pointing the way the pages of a Hebrew book turn.
void makeHebrew(QPrintPreviewDialog &preview, const QString &family)
{
    preview.setLayoutDirection(Qt::RightToLeft);
    preview.setWindowTitle(QStringLiteral("תצוגה לפני הדפסה - ") + family);
    // The actions are collected once and matched by their current text, so the icon swaps must
    // come before the loop below renames them to Hebrew, or the lookups would no longer match.
    const QList<QAction *> actions = preview.findChildren<QAction *>();
    swapIcons(previewAction(actions, "Next page"), previewAction(actions, "Previous page"));
    swapIcons(previewAction(actions, "First page"), previewAction(actions, "Last page"));
    // A tool whose text is not found keeps Qt's own text.
    for (const PreviewText &text : PreviewTexts) {
        if (QAction *action = previewAction(actions, text.source)) {
            action->setText(QString::fromUtf16(text.text));
            action->setToolTip(QString::fromUtf16(text.text));
        }
    }
}

} // namespace

GuidePrinting::GuidePrinting(GuideWindow &window, QWidget *titleBand, Session &session)
    : QObject(&window), m_window(window), m_session(session)
{
    // Left of the heading, where the band is free.
    cmdPrint = new QToolButton(titleBand);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    // Twips, placed in the band's left corner.
    cmdPrint->setGeometry(twRect(60, 30, 960, 315));
    cmdPrint->setText(QStringLiteral("הדפסה"));
    cmdPrint->setToolTip(QStringLiteral("הדפסה או שמירה כ-PDF (Ctrl+P)"));
    cmdPrint->setFont(Look::arial(9, true));
    cmdPrint->setLayoutDirection(Qt::RightToLeft);
    // A click opens the menu at once; the button has no action of its own.
    cmdPrint->setPopupMode(QToolButton::InstantPopup);
    FocusMark::attach(cmdPrint);
    cmdPrint->setCursor(Qt::PointingHandCursor);

    auto *menu = new QMenu(cmdPrint);
    menu->setObjectName(QStringLiteral("printMenu"));
    menu->setLayoutDirection(Qt::RightToLeft);
    auto *pdfMenu = new QMenu(QStringLiteral("שמירה כ-PDF"), menu);
    pdfMenu->setObjectName(QStringLiteral("pdfMenu"));
    pdfMenu->setLayoutDirection(Qt::RightToLeft);
    // The scope is captured by value, and `this` is the context object, so the connections end
    // when this object is destroyed.
    for (const ScopeChoice &choice : PrintChoices) {
        const Paper::Scope scope = choice.scope;
        menu->addAction(QStringLiteral("הדפסת ") + choiceText(choice) + QStringLiteral("..."), this,
                        [this, scope] { printPreview(scope); });
        pdfMenu->addAction(choiceText(choice) + QStringLiteral("..."), this,
                           [this, scope] { askSavePdf(scope); });
    }
    menu->addSeparator();
    menu->addMenu(pdfMenu);
    cmdPrint->setMenu(menu);
    // The filter repositions the menu each time it is shown.
    menu->installEventFilter(this);

    // The shortcut belongs to the whole window, so Ctrl+P works wherever the focus lies in it.
    auto *shortcut = new QShortcut(QKeySequence::Print, &window);
    connect(shortcut, &QShortcut::activated, cmdPrint, &QToolButton::showMenu);
}

bool GuidePrinting::eventFilter(QObject *watched, QEvent *event)
{
    // The PDF submenu opens to the left, as its arrow points: the menu moves
    // right when the screen leaves it no room on its left.
    auto *menu = qobject_cast<QMenu *>(watched);
    // The filter sees only this menu, but the cast still checks the type; a menu not yet on a
    // screen is left alone.
    if (menu && event->type() == QEvent::Show && menu->screen()) {
        const QRect screen = menu->screen()->availableGeometry();
        auto *pdf = menu->findChild<QMenu *>(QStringLiteral("pdfMenu"));
        // With some to spare: before the submenu is first shown its size may
        // still grow with the style's fonts.
        const int room = pdf->sizeHint().width() * 6 / 5;
        // The menu's left edge is held at least `room` from the screen's left, yet never so far
        // right that the menu leaves the screen. With a screen from 0 to 1919, room 300, a menu at
        // 100 that is 200 wide: max(100, 300) = 300, min(300, 1720) = 300, so the menu moves to
        // 300.
        const int x = std::min(std::max(menu->x(), screen.left() + room), screen.right() + 1 - menu->width());
        if (x != menu->x())
            menu->move(x, menu->y());
    }
    return QObject::eventFilter(watched, event);
}

std::optional<Paper::Document> GuidePrinting::documentFor(Paper::Scope scope)
{
    // The family from its value alone; it may be null, and it stays in use when no candidate's
    // tree matches the one shown.
    const Family *family = Navigator::findFamily(int(m_session.CurrentFamily));
    // DT and T7600 share a family value; the tree on show tells them apart.
    for (const Family &candidate : families()) {
        const Navigator::Tree &shown = m_window.topics().shownTree();
        // An empty shown tree matches no candidate.
        if (candidate.value == int(m_session.CurrentFamily) && !shown.nodes().isEmpty()) {
            const QStringList texts = shown.textsInOrder();
            if (Navigator::familyTree(candidate).textsInOrder() == texts) {
                family = &candidate;
                break;
            }
        }
    }
    if (!family)
        return std::nullopt;
    QString node;
    // The Guide and Card scopes print without a node, so node stays empty for them.
    if (scope == Paper::Scope::Topic || scope == Paper::Scope::Branch) {
        node = m_window.topics().chosenTopic();
        if (node.isEmpty()) {
            Mmsg(QStringLiteral("יש לבחור נושא ברשימת הנושאים"), MessageButtons::OK, &m_window);
            return std::nullopt;
        }
    }
    // When buildDocument gives nothing, the caller gets nothing and no message is shown here.
    std::optional<Paper::Document> document =
        Paper::buildDocument(*family, scope, node, m_session.FeatureCodes);
    if (document)
        document->siteName = Settings::siteName(m_session.programFolder);
    return document;
}

void GuidePrinting::printPreview(Paper::Scope scope)
{
    const std::optional<Paper::Document> document = documentFor(scope);
    if (!document)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // A4, portrait, with 15 mm on each side.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    printer.setDocName(document->family);
    QPrintPreviewDialog preview(&printer, &m_window);
    preview.setObjectName(QStringLiteral("printPreview"));
    makeHebrew(preview, document->family);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&document](QPrinter *target) { Paper::paint(*document, target); });
    preview.exec();
}

bool GuidePrinting::savePdf(Paper::Scope scope, const QString &path)
{
    // The data file is never written over, whatever name the dialog was given.
    const QFileInfo target(path);
    // The exists() test comes first because a missing file has an empty canonical path, which
    // would equal the data file's path if that file were missing too.
    if (target.exists()
        && target.canonicalFilePath()
               == QFileInfo(Settings::dataFilePath(m_session.programFolder)).canonicalFilePath()) {
        Mmsg(QStringLiteral("לא ניתן לכתוב את הקובץ על קובץ הנתונים"), MessageButtons::OK, &m_window);
        return false;
    }
    // The data-file check runs before the document is built, so a refused name shows only its own
    // message.
    const std::optional<Paper::Document> document = documentFor(scope);
    if (!document)
        return false;
    QString error;
    // The error text is collected, but the user is shown only the path.
    if (!Paper::writePdf(*document, path, &error)) {
        Mmsg(QStringLiteral("לא ניתן לכתוב את הקובץ ") + QDir::toNativeSeparators(path), MessageButtons::OK,
             &m_window);
        return false;
    }
    return true;
}

void GuidePrinting::askSavePdf(Paper::Scope scope)
{
    const QString path = Messages::askPdfPath(&m_window);
    // An empty path means no file was chosen.
    if (path.isEmpty())
        return;
    // The result is not used here: savePdf has already told the user of any failure.
    savePdf(scope, path);
}
