/*
 * Builds a static HTML site of the phone guide in memory and then writes it to a folder in one
 * swap. Builder::build walks each family's navigator tree and gives every node that shows
 * something a page "t<node>.html" in the family's folder. Each page's content comes from topicMain
 * and is wrapped by page() with the header, search form and topic tree. It then adds the entry,
 * search, letters and optional register pages, the search index script and the site mark. Pictures
 * enter m_files through keep() only when a page refers to them. writeSite fills a temporary folder
 * beside the target, opens its folder permissions, syncs it and exchanges it with the old site,
 * and replaceable() refuses folders that are neither empty nor marked as a site.
 */
#include "domain/web/Site.h"

#include "domain/DialText.h"
#include "domain/Logging.h"
#include "domain/guide/ButtonTables.h"
#include "domain/guide/LetterTable.h"
#include "domain/guide/Literal.h"
#include "domain/guide/Navigator.h"
#include "domain/guide/PersonalProgramming.h"
#include "domain/guide/PhoneModels.h"
#include "domain/guide/ProgButtons.h"
#include "domain/search/SearchIndex.h"
#include "domain/web/SiteIndex.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Web {

namespace {

// These names serve both as keys in the file map and as link targets in the pages, so renaming one
// here keeps the pages and their links in step.
const QString SiteTitle = QStringLiteral("מדריך הפעלה לטלפונים");
const QString LettersPage = QStringLiteral("letters.html");
const QString RegisterPage = QStringLiteral("register.html");
const QString SearchPage = QStringLiteral("search.html");
const QString ManualFile = QStringLiteral("help.pdf");

// Qt replaces <, >, & and " with entities, so the result is fit for element text and for
// double-quoted attribute values alike, as alt and title use it.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// Text as the guide draws it: codes, digits and key names in dial order as
// isolates of their own, line breaks kept.
QString drawn(const QString &text)
{
    // Escaping comes before the isolates become tags: the isolate marks pass through escaping
    // untouched, while the bdi tags added below must not be escaped.
    const QString isolated = esc(isolateCodes(text));
    QString html;
    int open = 0;
    for (const QChar ch : isolated) {
        // Each opening isolate becomes a bdi element with the same direction, and open counts how
        // many are still unclosed.
        if (ch == LeftToRightIsolate || ch == RightToLeftIsolate) {
            html += ch == LeftToRightIsolate ? QStringLiteral("<bdi dir=\"ltr\">")
                                             : QStringLiteral("<bdi dir=\"rtl\">");
            ++open;
        } else if (ch == PopDirectionalIsolate) {
            // A pop with nothing open is dropped rather than emitted as a stray closing tag.
            if (open > 0) {
                html += QStringLiteral("</bdi>");
                --open;
            }
        } else {
            html += ch;
        }
    }
    // Isolates left open at the end are closed here, so the fragment nests cleanly inside the
    // caller's element.
    while (open-- > 0)
        html += QStringLiteral("</bdi>");
    // Windows line ends become single newlines; for example "a\r\nb" becomes "a\nb".
    return html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Current maps to black as well, but pageLines resolves Current to the colour carried from earlier
// lines before calling this.
QString inkClass(Ink ink)
{
    switch (ink) {
    case Ink::Red:
        return QStringLiteral("ink-red");
    case Ink::Blue:
        return QStringLiteral("ink-blue");
    case Ink::Black:
    case Ink::Current:
        break;
    }
    return QStringLiteral("ink-black");
}

// The folder is the family's search name in lower case, while build() uses the unlowered name as
// the search key and the hidden form field.
QString familyFolder(const Family &family)
{
    return Search::familyName(family).toLower();
}

// A picture compiled into the writer, and where the site keeps it.
QString picturePath(const QString &resource)
{
    // Assumes a resource path that starts with ":/": ":/guide/display.svg" becomes
    // "pictures/guide/display.svg".
    QString path = resource;
    path.remove(0, 2); // ":/"
    return QStringLiteral("pictures/") + path;
}

QString familyPicture(const Family &family)
{
    // Only system phones get a device picture. Any other family gets an empty path, and the device
    // page then shows no picture.
    if (!family.systemPhone)
        return {};
    switch (family.series) {
    case PhoneSeries::NT:
        return QStringLiteral(":/guide/nt-phone.svg");
    case PhoneSeries::DT:
        return QStringLiteral(":/guide/digital-phone.svg");
    case PhoneSeries::T7600:
        return QStringLiteral(":/guide/digital-phone-t7600.svg");
    }
    return {};
}

const QString DisplayPicture = QStringLiteral(":/guide/display.svg");
const QString AppIcon = QStringLiteral(":/icons/app.svg");

// A one-shot builder: build() fills m_files and m_families, and entryPage reads both m_families
// and m_manual, so it must run after the family loop. The options are held by reference and must
// outlive the builder.
class Builder {
public:
    explicit Builder(const SiteOptions &options) : m_options(options) {}

    SiteFiles build();

private:
    struct FamilyPages {
        const Family *family;
        Navigator::Tree tree;
        // Nodes without an entry here get no page, and treeItems shows them as plain text rather
        // than links.
        QHash<int, QString> files; // node → its page, for the nodes that show something
    };

    QString page(const QString &title, const QString &root, const QString &main, const QString &nav = {},
                 const QString &family = {}, const QString &scripts = {}) const;
    QString searchForm(const QString &root, const QString &family, const QString &id,
                       bool focus = false) const;
    QString tree(const FamilyPages &pages, int current, bool expanded) const;
    void treeItems(const FamilyPages &pages, const QList<int> &nodes, int current, bool expanded,
                   QString *html) const;
    bool holds(const FamilyPages &pages, int node, int current) const;
    QString topicMain(const FamilyPages &pages, int node, const Navigator::TopicView &view);
    QString pageLines(const RenderedPage &rendered, bool screen) const;
    QString table(const QList<QStringList> &rows, const QString &caption, const QList<QString> &pictures = {},
                  const QString &pictureColumn = {}) const;
    // Puts a compiled-in picture into the site.
    bool keep(const QString &resource);
    QString picture(const QString &resource, const QString &alt, const QString &root,
                    const QString &cls = {});
    QString entryPage() const;
    QString searchPage() const;
    QString lettersPage() const;
    QString registerPage() const;

    const SiteOptions &m_options;
    QList<FamilyPages> m_families;
    SiteFiles m_files;
    bool m_manual = false;
};

// root is the relative path back to the site root: empty for top-level pages and "../" for pages
// inside a family folder. The policy refuses any source but the site itself and blocks inline
// scripts and styles, so every script and style must be a separate file of the site.
QString Builder::page(const QString &title, const QString &root, const QString &main, const QString &nav,
                      const QString &family, const QString &scripts) const
{
    // The site asks for nothing outside itself and keeps no state.
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"he\" dir=\"rtl\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'self'; "
        "style-src 'self'; img-src 'self'; form-action 'self'; base-uri 'none'\">\n"
        "<meta name=\"referrer\" content=\"no-referrer\">\n");
    html += QStringLiteral("<title>%1</title>\n").arg(esc(title));
    html += QStringLiteral("<link rel=\"stylesheet\" href=\"%1style.css\">\n"
                           "<link rel=\"icon\" type=\"image/svg+xml\" href=\"%1%2\">\n</head>\n<body>\n")
                .arg(root, picturePath(AppIcon));
    html += QStringLiteral("<a class=\"skip\" href=\"#main\">דלג לתוכן</a>\n");
    html += QStringLiteral("<header class=\"site\">\n<a class=\"home\" href=\"%1index.html\">%2</a>\n")
                .arg(root, esc(SiteTitle));
    // The search page loads search.js and carries its own focused form with input id "q", so the
    // header form is left out to avoid two inputs with one id.
    if (!scripts.contains(QStringLiteral("search.js")))
        html += searchForm(root, family, QStringLiteral("q"));
    // The with-tree class marks layouts that carry a navigation tree, which is placed after main
    // inside the same layout div.
    html += QStringLiteral("</header>\n<div class=\"layout%1\">\n<main id=\"main\">\n")
                .arg(nav.isEmpty() ? QString() : QStringLiteral(" with-tree"))
            + main + QStringLiteral("</main>\n");
    if (!nav.isEmpty())
        html += nav;
    html += QStringLiteral("</div>\n") + scripts + QStringLiteral("</body>\n</html>\n");
    return html;
}

// id names both the input and its label. The query parameter is always q. A family, when given,
// travels as the hidden parameter f to the search page.
QString Builder::searchForm(const QString &root, const QString &family, const QString &id, bool focus) const
{
    QString html = QStringLiteral("<form class=\"search\" role=\"search\" action=\"%1%2\" method=\"get\">\n"
                                  "<label for=\"%3\">חיפוש</label>\n"
                                  "<input id=\"%3\" name=\"q\" type=\"search\" autocomplete=\"off\"%4>\n")
                       .arg(root, SearchPage, id, focus ? QStringLiteral(" autofocus") : QString());
    if (!family.isEmpty())
        html += QStringLiteral("<input type=\"hidden\" name=\"f\" value=\"%1\">\n").arg(family);
    html += QStringLiteral("<button type=\"submit\">חפש</button>\n</form>\n");
    return html;
}

// Walks parent links upward from current and is true when node is current or one of its ancestors.
// For example, if node 7's parent is 3 and 3 is a root, holds(3, 7) is true. A current of -1 never
// enters the loop and gives false.
bool Builder::holds(const FamilyPages &pages, int node, int current) const
{
    for (int at = current; at >= 0; at = pages.tree.nodes()[at].parent) {
        if (at == node)
            return true;
    }
    return false;
}

// Builds the list recursively. A root with children becomes a collapsible details section, and a
// root without children becomes a plain item marked as a section. The current page's link carries
// aria-current.
void Builder::treeItems(const FamilyPages &pages, const QList<int> &nodes, int current, bool expanded,
                        QString *html) const
{
    for (const int index : nodes) {
        const Navigator::Tree::Node &node = pages.tree.nodes()[index];
        const QString file = pages.files.value(index);
        QString label;
        if (file.isEmpty())
            label = QStringLiteral("<span>%1</span>").arg(drawn(node.text));
        else
            label = QStringLiteral("<a href=\"%1\"%2>%3</a>")
                        .arg(file, index == current ? QStringLiteral(" aria-current=\"page\"") : QString(),
                             drawn(node.text));
        // The section's own page, if it has one, is listed first inside its section, ahead of the
        // children.
        if (node.parent < 0 && !node.children.isEmpty()) {
            // A section opens and closes as in the guide window, by keyboard too.
            const bool open = expanded || holds(pages, index, current);
            *html += QStringLiteral("<li class=\"section\"><details%1><summary>%2</summary>\n<ul>\n")
                         .arg(open ? QStringLiteral(" open") : QString(), drawn(node.text));
            if (!file.isEmpty())
                *html += QStringLiteral("<li>") + label + QStringLiteral("</li>\n");
            treeItems(pages, node.children, current, expanded, html);
            *html += QStringLiteral("</ul>\n</details></li>\n");
            continue;
        }
        *html +=
            QStringLiteral("<li%1>").arg(node.parent < 0 ? QStringLiteral(" class=\"section\"") : QString())
            + label;
        if (!node.children.isEmpty()) {
            *html += QStringLiteral("\n<ul>\n");
            treeItems(pages, node.children, current, expanded, html);
            *html += QStringLiteral("</ul>\n");
        }
        *html += QStringLiteral("</li>\n");
    }
}

// Topic pages pass their node with expanded false, so only the section holding the page opens. The
// family index passes -1 with expanded true, so every section opens and none is marked current.
QString Builder::tree(const FamilyPages &pages, int current, bool expanded) const
{
    QString html = QStringLiteral("<ul class=\"tree\">\n");
    treeItems(pages, pages.tree.roots(), current, expanded, &html);
    return html + QStringLiteral("</ul>\n");
}

// Each site path is stored once, so a picture used on many pages is read once. A resource
// ":/guide/x.svg" is read from ":/web/guide/x.svg" and stored as "pictures/guide/x.svg".
bool Builder::keep(const QString &resource)
{
    const QString path = picturePath(resource);
    if (m_files.contains(path))
        return true;
    QFile file(QStringLiteral(":/web/") + resource.mid(2));
    // A missing resource is logged and reported as false, so picture() returns an empty string and
    // the page simply lacks that image.
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcDomain) << "picture not compiled in:" << resource;
        return false;
    }
    m_files.insert(path, file.readAll());
    return true;
}

// Returns ready HTML, or an empty string when the picture cannot be kept. Callers pass "../" as
// root because topic pages sit one folder down.
QString Builder::picture(const QString &resource, const QString &alt, const QString &root, const QString &cls)
{
    if (!keep(resource))
        return {};
    return QStringLiteral("<img src=\"%1%2\" alt=\"%3\"%4>")
        .arg(root, picturePath(resource), esc(alt),
             cls.isEmpty() ? QString() : QStringLiteral(" class=\"%1\"").arg(cls));
}

// The screen class lets the lines be styled as the device display when topicMain also shows the
// display picture.
QString Builder::pageLines(const RenderedPage &rendered, bool screen) const
{
    QString html =
        QStringLiteral("<div class=\"page%1\">\n").arg(screen ? QStringLiteral(" screen") : QString());
    // A line without a colour of its own takes the one set before it.
    Ink carried = Ink::Black;
    // The ink carries from line to line. For example, lines marked Red, Current, Blue, Current
    // come out red, red, blue, blue, and any Current lines at the start are black.
    for (const RenderedLine &line : rendered.lines) {
        if (line.colour != Ink::Current)
            carried = line.colour;
        html += QStringLiteral("<p class=\"line %1\">%2</p>\n").arg(inkClass(carried), drawn(line.text));
    }
    return html + QStringLiteral("</div>\n");
}

// The first row is the header. An empty header cell takes pictureColumn as its text. Body row r
// takes pictures[r - 1], when that entry is not empty, in place of its first cell. Pictures are
// already HTML, so they skip drawn(). With no rows there is no table at all, not even a caption.
QString Builder::table(const QList<QStringList> &rows, const QString &caption, const QList<QString> &pictures,
                       const QString &pictureColumn) const
{
    if (rows.isEmpty())
        return {};
    QString html =
        QStringLiteral("<div class=\"table\"><table>\n<caption>%1</caption>\n<thead><tr>").arg(esc(caption));
    for (const QString &cell : rows.front())
        html += QStringLiteral("<th scope=\"col\">%1</th>")
                    .arg(cell.isEmpty() ? esc(pictureColumn) : drawn(cell));
    html += QStringLiteral("</tr></thead>\n<tbody>\n");
    for (qsizetype r = 1; r < rows.size(); ++r) {
        html += QStringLiteral("<tr>");
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QString &cell = rows[r][c];
            QString content = drawn(cell);
            if (c == 0 && r - 1 < pictures.size() && !pictures[r - 1].isEmpty())
                content = pictures[r - 1];
            html += QStringLiteral("<td>%1</td>").arg(content);
        }
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</tbody></table></div>\n");
}

// Builds the main content of one topic page according to the view's action. Every picture path
// uses "../" because these pages live in a family folder.
QString Builder::topicMain(const FamilyPages &pages, int node, const Navigator::TopicView &view)
{
    const Family &family = *pages.family;
    const QString familyTitle = fromView(family.title);
    const QString topic = pages.tree.nodes()[node].text;
    QString html;
    const auto heading = [&](const QString &text) {
        html += QStringLiteral("<h1>%1</h1>\n").arg(drawn(text.simplified()));
    };
    switch (view.action()) {
    case TopicAction::PageRoutine: {
        heading(view.rendered.heading);
        // The display picture and the page's screen class go together, both chosen by whether the
        // rendered page shows the screen.
        const bool screen = view.rendered.shows.contains(SurfaceControl::imgScreen);
        if (screen)
            html += QStringLiteral("<div class=\"screen-picture\">")
                    + picture(DisplayPicture, QStringLiteral("תצוגת המכשיר"), QStringLiteral("../"))
                    + QStringLiteral("</div>\n");
        html += pageLines(view.rendered, screen);
        // Either control that points to the letter table adds a link to the letters page, which
        // sits one folder up.
        if (view.rendered.shows.contains(SurfaceControl::cmdShowL)
            || view.rendered.shows.contains(SurfaceControl::lblLink))
            html += QStringLiteral("<p class=\"more\"><a href=\"../%1\">טבלת האותיות במקשי המכשיר</a></p>\n")
                        .arg(LettersPage);
        break;
    }
    case TopicAction::ModelPage: {
        heading(familyTitle + modelHeading(*view.model));
        html += QStringLiteral("<div class=\"model\">")
                + picture(modelPhotoPath(view.model->photo), QStringLiteral("תמונת הדגם ") + topic,
                          QStringLiteral("../"), QStringLiteral("photo"));
        html += QStringLiteral("<ul class=\"features\">\n");
        for (const QString &feature : modelFeatureTexts(*view.model))
            html += QStringLiteral("<li>%1</li>\n").arg(drawn(feature.simplified()));
        html += QStringLiteral("</ul>\n");
        const QString note = modelNoteText(view.model->note);
        if (!note.isEmpty())
            html += QStringLiteral("<p class=\"note ink-red\">%1</p>\n").arg(drawn(note));
        html += QStringLiteral("</div>\n");
        break;
    }
    case TopicAction::DeviceDescription:
        heading(view.heading);
        html += picture(familyPicture(family), QStringLiteral("מכשיר ") + fromView(family.heading).trimmed(),
                        QStringLiteral("../"), QStringLiteral("device"));
        break;
    case TopicAction::ButtonTable: {
        heading(view.heading);
        // NT families use the NT button table, and every other series uses the digital one.
        const ButtonTable &buttons =
            family.series == PhoneSeries::NT ? buttonTableNT() : buttonTableDigital();
        QList<QString> pictures;
        // Rows are counted from 1 to match table(), where body row r reads pictures[r - 1]. Each
        // picture's alt text is the label of that button row.
        for (int row = 1; row <= int(buttons.rows.size()); ++row)
            pictures << picture(keyPicturePath(keyPictureNumber(buttons, row)),
                                fromView(buttons.rows[std::size_t(row - 1)].label), QStringLiteral("../"),
                                QStringLiteral("key"));
        // The header cell left empty for the key pictures is titled "מקש".
        html += table(buttonTableCells(buttons), topic, pictures, QStringLiteral("מקש"));
        break;
    }
    case TopicAction::PersonalProgramming:
        heading(view.heading);
        html += QStringLiteral("<div class=\"steps\">%1</div>\n")
                    .arg(drawn(personalProgrammingSteps().trimmed()));
        html += table(personalProgrammingCells(), topic);
        break;
    case TopicAction::KeyProgramming:
        heading(view.heading);
        html += pageLines(progButtonsPrint(), false);
        html += table(progCodeCells(), topic);
        break;
    case TopicAction::DisplayPicture:
        heading(fromView(family.heading).trimmed() + QStringLiteral(" - ") + topic);
        html += QStringLiteral("<div class=\"screen-picture\">")
                + picture(DisplayPicture, QStringLiteral("תצוגת המכשיר"), QStringLiteral("../"))
                + QStringLiteral("</div>\n");
        break;
    case TopicAction::Nothing:
        break;
    }
    return html;
}

// Lists the families in the order build() added them. The manual link appears only when build()
// managed to copy the manual.
QString Builder::entryPage() const
{
    QString main =
        QStringLiteral("<h1>%1</h1>\n<h2>בחרו את הטלפון שעל השולחן</h2>\n<ul class=\"families\">\n")
            .arg(esc(SiteTitle));
    for (const FamilyPages &pages : m_families)
        main += QStringLiteral("<li><a href=\"%1/index.html\">%2</a></li>\n")
                    .arg(familyFolder(*pages.family), esc(fromView(pages.family->heading).trimmed()));
    main += QStringLiteral("</ul>\n<h2>טבלאות ומסמכים</h2>\n<ul class=\"more\">\n");
    main += QStringLiteral("<li><a href=\"%1\">טבלת האותיות במקשי המכשיר</a></li>\n").arg(LettersPage);
    if (m_options.withRegister)
        main += QStringLiteral("<li><a href=\"%1\">רשימת שלוחות</a></li>\n").arg(RegisterPage);
    if (m_manual)
        main += QStringLiteral("<li><a href=\"%1\">מדריך למשתמש (PDF)</a></li>\n").arg(ManualFile);
    main += QStringLiteral("</ul>\n");
    return page(SiteTitle, QString(), main);
}

QString Builder::searchPage() const
{
    QString main =
        QStringLiteral("<h1>חיפוש</h1>\n") + searchForm(QString(), QString(), QStringLiteral("q"), true);
    // Without scripts the search cannot run, so the page points back to the entry page, from which
    // every topic can still be reached.
    main += QStringLiteral("<noscript><p>החיפוש פועל כשהדפדפן מריץ סקריפטים. כל הנושאים זמינים גם בלעדיו, "
                           "מ<a href=\"index.html\">דף הפתיחה</a>.</p></noscript>\n"
                           "<div id=\"results\" aria-live=\"polite\"></div>\n");
    // The index script comes first, so its global variables are defined before search.js runs.
    return page(
        QStringLiteral("חיפוש - ") + SiteTitle, QString(), main, QString(), QString(),
        QStringLiteral("<script src=\"search-index.js\"></script>\n<script src=\"search.js\"></script>\n"));
}

QString Builder::lettersPage() const
{
    const QString title = QStringLiteral("טבלת האותיות במקשי המכשיר");
    return page(title + QStringLiteral(" - ") + SiteTitle, QString(),
                QStringLiteral("<h1>%1</h1>\n").arg(esc(title)) + table(LetterTable::cells(), title));
}

QString Builder::registerPage() const
{
    const QString title = QStringLiteral("רשימת שלוחות");
    // The header row comes first, then one row per extension with its number, name and group.
    QList<QStringList> rows{{QStringLiteral("שלוחה"), QStringLiteral("שם"), QStringLiteral("מחלקה")}};
    for (const RegisterEntry &entry : m_options.extensions)
        rows.append({entry.number, entry.name, entry.group});
    return page(title + QStringLiteral(" - ") + SiteTitle, QString(),
                QStringLiteral("<h1>%1</h1>\n").arg(esc(title)) + table(rows, title));
}

SiteFiles Builder::build()
{
    // The manual goes into the site only when the path names a regular file that opens; otherwise
    // no file and no link are added.
    m_manual = !m_options.manualPath.isEmpty() && QFileInfo(m_options.manualPath).isFile();
    if (m_manual) {
        QFile manual(m_options.manualPath);
        m_manual = manual.open(QIODevice::ReadOnly);
        if (m_manual)
            m_files.insert(ManualFile, manual.readAll());
    }

    // Kept up front because the head of every page from page() links the icon.
    keep(AppIcon);
    // Each family's tree and the page of every node that shows something.
    QHash<QString, QString> firstHref; // family + topic → its first page, for the search
    std::vector<IndexedTopic> indexed;
    for (const Family &family : families()) {
        FamilyPages pages{&family, Navigator::familyTree(family), {}};
        const QString familyTitle = fromView(family.title);
        QList<Navigator::TopicView> views;
        for (int node = 0; node < int(pages.tree.nodes().size()); ++node) {
            Navigator::TopicView view = Navigator::showTopic(pages.tree.nodes()[node].text, family.value,
                                                             familyTitle, m_options.codes);
            // A routine page needs a page and a model page needs a model. Any other action except
            // Nothing always shows something.
            const bool shows =
                (view.action() == TopicAction::PageRoutine && view.page)
                || (view.action() == TopicAction::ModelPage && view.model)
                || (view.action() != TopicAction::Nothing && view.action() != TopicAction::PageRoutine
                    && view.action() != TopicAction::ModelPage);
            if (shows)
                pages.files.insert(node, QStringLiteral("t%1.html").arg(node));
            views.append(view);
        }
        const QString folder = familyFolder(family);
        const QString key = Search::familyName(family);
        for (int node = 0; node < int(views.size()); ++node) {
            const QString file = pages.files.value(node);
            if (file.isEmpty())
                continue;
            const QString topic = pages.tree.nodes()[node].text;
            firstHref.insert(key + u'\n' + topic, folder + u'/' + file);
            // The family link "index.html" is relative to the family folder, so it leads to the
            // family's own index.
            const QString nav = QStringLiteral("<nav class=\"tree\" aria-label=\"נושאים\">\n<p "
                                               "class=\"family\"><a href=\"index.html\">%1</a></p>\n")
                                    .arg(esc(fromView(family.heading).trimmed()))
                                + tree(pages, node, false) + QStringLiteral("</nav>\n");
            const QString main = topicMain(pages, node, views[node]);
            m_files.insert(folder + u'/' + file,
                           page(topic + QStringLiteral(" - ") + fromView(family.heading).trimmed(),
                                QStringLiteral("../"), main, nav, key)
                               .toUtf8());
        }
        // The family's index page shows the whole tree opened, with no current node.
        const QString heading = fromView(family.heading).trimmed();
        const QString main = QStringLiteral("<h1>%1</h1>\n<nav class=\"tree whole\" aria-label=\"נושאים\">\n")
                                 .arg(esc(heading))
                             + tree(pages, -1, true) + QStringLiteral("</nav>\n");
        m_files.insert(
            folder + QStringLiteral("/index.html"),
            page(heading + QStringLiteral(" - ") + SiteTitle, QStringLiteral("../"), main, QString(), key)
                .toUtf8());
        m_families.append(pages);
    }

    // Each search document is linked to the page of its family and topic. When no page exists for
    // that pair, the href is empty.
    for (Search::GuideDocument &document : Search::guideDocuments(m_options.codes)) {
        const QString href = firstHref.value(Search::familyName(*document.family) + u'\n' + document.topic);
        indexed.push_back({std::move(document), href});
    }

    m_files.insert(QStringLiteral("index.html"), entryPage().toUtf8());
    m_files.insert(SearchPage, searchPage().toUtf8());
    m_files.insert(LettersPage, lettersPage().toUtf8());
    if (m_options.withRegister)
        m_files.insert(RegisterPage, registerPage().toUtf8());

    // What the page script reads: the index, and the titles of its groups.
    QJsonObject titles{
        {QStringLiteral("other"), Search::groupTitle(Search::Group::OtherFamilies, families().front())},
        {QStringLiteral("extensions"), Search::groupTitle(Search::Group::Extensions, families().front())},
        {QStringLiteral("all"), QStringLiteral("הוראות הפעלה")}};
    QJsonObject names;
    for (const Family &family : families()) {
        titles.insert(Search::familyName(family), Search::groupTitle(Search::Group::FamilyOnShow, family));
        names.insert(Search::familyName(family), fromView(family.heading).trimmed());
    }
    titles.insert(QStringLiteral("names"), names);
    // The index and titles are written as a script that defines two global variables, which the
    // policy's script-src 'self' allows to load.
    m_files.insert(
        QStringLiteral("search-index.js"),
        "var PBX_SEARCH_INDEX = "
            + searchIndexJson(indexed, m_options.withRegister ? m_options.extensions : QList<RegisterEntry>(),
                              m_options.withRegister ? RegisterPage : QString())
            + ";\nvar PBX_SEARCH_TITLES = " + QJsonDocument(titles).toJson(QJsonDocument::Compact) + ";\n");
    // A missing script or stylesheet is logged and left out rather than stopping the build.
    for (const QString &name : {QStringLiteral("search.js"), QStringLiteral("style.css")}) {
        QFile file(QStringLiteral(":/web/site/") + name);
        if (file.open(QIODevice::ReadOnly))
            m_files.insert(name, file.readAll());
        else
            qCWarning(lcDomain) << "site file not compiled in:" << name;
    }
    // The mark file is what replaceable() looks for before a folder may be replaced by a new site.
    m_files.insert(QString::fromLatin1(SiteMark), QByteArray("pbxguide web\n"));
    return m_files;
}

// Returns false so callers can write return failed(...). error may be null.
bool failed(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    // NewOnly makes the open fail if the file already exists, so nothing already in the folder is
    // overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failed(error, path + QStringLiteral(": ") + file.errorString());
    // A full disk shows at the write or the flush, not always at close.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError)
        return failed(error, path + QStringLiteral(": ") + file.errorString());
    file.close();
    // Closing can still report an error after a successful flush, so its error is checked too.
    return file.error() == QFileDevice::NoError
           || failed(error, path + QStringLiteral(": ") + file.errorString());
}

// Folders an interrupted writer left beside the site (killed before it could
// clean up): old enough that no writer still works in them.
void removeLeftovers(const QDir &parent, const QString &name)
{
    // Ten minutes (600 seconds) is the age past which a leftover folder counts as abandoned. Only
    // real, possibly hidden folders named like ".<site>.new-*" or ".<site>.old-*" are removed.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-600);
    const QStringList patterns{u'.' + name + QStringLiteral(".new-*"),
                               u'.' + name + QStringLiteral(".old-*")};
    for (const QFileInfo &left :
         parent.entryInfoList(patterns, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        if (left.lastModified().toUTC() < before)
            QDir(left.filePath()).removeRecursively();
    }
}

} // namespace

// The folder itself: a link to a folder is followed, so that the link stays.
QFileInfo siteFolder(const QString &dir)
{
    // Relative paths are resolved against the current folder. A link to a folder becomes its
    // canonical target, so the swap replaces the target folder and the link itself still points to
    // it.
    const QFileInfo info(QDir::cleanPath(QDir::current().absoluteFilePath(dir)));
    if (info.isSymLink() && info.isDir())
        return QFileInfo(info.canonicalFilePath());
    return info;
}

bool replaceable(const QString &dir)
{
    const QFileInfo info = siteFolder(dir);
    // Nothing at the path, not even a dangling link, means there is nothing to protect.
    if (!info.exists() && !info.isSymLink())
        return true;
    // After siteFolder, a remaining link is either dangling or points to something that is not a
    // folder, and neither may be replaced.
    if (!info.isDir() || info.isSymLink())
        return false;
    const QDir folder(dir);
    // A folder may be replaced when it carries the site mark or is completely empty, counting
    // hidden and system entries.
    return folder.exists(QString::fromLatin1(SiteMark))
           || folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
                  .isEmpty();
}

SiteFiles buildSite(const SiteOptions &options)
{
    return Builder(options).build();
}

bool writeSite(const QString &dir, const SiteFiles &files, QString *error)
{
    const QFileInfo target = siteFolder(dir);
    if (target.isSymLink() || (target.exists() && !target.isDir()))
        return failed(error, target.filePath() + QStringLiteral(": not a folder"));
    if (target.exists() && !replaceable(target.filePath()))
        return failed(error, target.filePath()
                                 + QStringLiteral(": holds files that are not a site of this program"));
    const QDir parent = target.dir();
    if (!parent.exists())
        return failed(error, parent.path() + QStringLiteral(": no such folder"));

    // Leftovers from earlier interrupted runs are cleared before a new temporary folder joins
    // them.
    removeLeftovers(parent, target.fileName());
    // The temporary folder sits beside the target so the final rename stays within one file
    // system. The folder is deleted when built goes out of scope unless auto-removal is turned
    // off, so every early return discards the partial site.
    QTemporaryDir built(
        parent.filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".new-XXXXXX")));
    if (!built.isValid())
        return failed(error, built.errorString());
    const QDir root(built.path());
    // Keys are relative paths such as "nt/t12.html", and the folder of each is made before the
    // file is written.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = root.filePath(it.key());
        const QString folder = QFileInfo(path).path();
        if (!QDir().mkpath(folder))
            return failed(error, folder + QStringLiteral(": cannot be made"));
        if (!writeFile(path, it.value(), error))
            return false;
    }
    // Readable by a web server; the folder was made for this user only.
    QStringList folders{built.path()};
    for (const QString &name : files.keys()) {
        for (QString folder = QFileInfo(name).path(); folder != QStringLiteral(".");
             folder = QFileInfo(folder).path())
            folders << root.filePath(folder);
    }
    for (const QString &folder : folders)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // On the disk before it is in place.
    const int fd = ::open(QFile::encodeName(built.path()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        const bool synced = ::syncfs(fd) == 0;
        const int syncError = errno;
        ::close(fd);
        if (!synced)
            return failed(error, built.path() + QStringLiteral(": ")
                                     + QString::fromLocal8Bit(std::strerror(syncError)));
    }

    const QByteArray from = QFile::encodeName(built.path());
    const QByteArray to = QFile::encodeName(target.filePath());
    // With no old site, a plain rename puts the new one in place. Auto-removal is then turned off
    // because the folder is now the site.
    if (!target.exists()) {
        if (::rename(from.constData(), to.constData()) != 0)
            return failed(error, target.filePath() + QStringLiteral(": ")
                                     + QString::fromLocal8Bit(std::strerror(errno)));
        built.setAutoRemove(false);
        return true;
    }
    // The new site and the old change places in one step; the old one, now
    // under the temporary name, goes with it.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    // EINVAL and ENOSYS mean the file system or kernel cannot exchange names, so only those errors
    // fall through to the two-step route.
    if (errno != EINVAL && errno != ENOSYS)
        return failed(error, target.filePath() + QStringLiteral(": ")
                                 + QString::fromLocal8Bit(std::strerror(errno)));
    // A file system that cannot exchange: the old site steps aside first.
    QTemporaryDir aside(
        parent.filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".old-XXXXXX")));
    // QTemporaryDir made an empty folder, and renaming a folder onto an empty folder replaces it,
    // so the old site takes the aside name. That folder is deleted when aside goes out of scope.
    if (!aside.isValid() || ::rename(to.constData(), QFile::encodeName(aside.path()).constData()) != 0)
        return failed(error, target.filePath() + QStringLiteral(": cannot be replaced"));
    // If the new site cannot move in, the old one is moved back to its name before failing, so the
    // target is not left missing.
    if (::rename(from.constData(), to.constData()) != 0) {
        const int renameError = errno;
        ::rename(QFile::encodeName(aside.path()).constData(), to.constData());
        return failed(error, target.filePath() + QStringLiteral(": ")
                                 + QString::fromLocal8Bit(std::strerror(renameError)));
    }
    // The built folder is now the site, so it must survive. The old site under the aside name is
    // removed when aside is destroyed.
    built.setAutoRemove(false);
    return true;
}

} // namespace Web
