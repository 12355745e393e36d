// Lays out the user manual (an HTML file, right to left) on A4 pages and
// writes it as a PDF: the pictures embedded, a table of contents with the
// page of every chapter and section, a running head and page numbers.
//
// The contents go where the source has the comment <!-- contents -->. Page
// numbers are known only after layout, so the document is laid out with
// placeholders first, then again with the numbers found.
//
// With a fourth argument it lists the pictures it placed, each with the
// SHA-256 of the file it took, so that a check can compare them with what
// the picture tool took.

#include <QAbstractTextDocumentLayout>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>

#include <memory>

namespace {

QTextStream err(stderr);

// Layout works in units of 1/96 inch; A4 is 210 × 297 mm.
constexpr qreal LayoutDpi = 96;
constexpr qreal MmPerInch = 25.4;
constexpr qreal mm(qreal millimetres)
{
    return millimetres / MmPerInch * LayoutDpi;
}
const QSizeF PageSize(mm(210), mm(297));
constexpr qreal SideMargin = 20;
constexpr qreal TopMargin = 22;
constexpr qreal BottomMargin = 20;
const QSizeF BodySize(PageSize.width() - 2 * mm(SideMargin),
                      PageSize.height() - mm(TopMargin) - mm(BottomMargin));
constexpr qreal BodyPointSize = 11;

struct Heading {
    int level;
    QString text;
};

struct Source {
    QString html;
    QString title;      // <title>
    QString pageFooter; // <meta name="page-footer">, %1 the page, %2 the page count
    QList<Heading> headings;
    QStringList pictures; // <img src>, in order
};

QString plainText(QString html)
{
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html.simplified();
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

bool readSource(const QString &file, Source *source)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        err << "make-manual: cannot read " << file << "\n";
        return false;
    }
    source->html = QString::fromUtf8(in.readAll());
    const auto dotAll = QRegularExpression::DotMatchesEverythingOption;

    const auto title = QRegularExpression(QStringLiteral("<title>(.*?)</title>"), dotAll).match(source->html);
    source->title = title.hasMatch() ? plainText(title.captured(1)) : QString();
    const auto footer =
        QRegularExpression(QStringLiteral("<meta\\s+name=\"page-footer\"\\s+content=\"([^\"]*)\""))
            .match(source->html);
    source->pageFooter = footer.hasMatch() ? footer.captured(1) : QStringLiteral("%1");

    auto headings =
        QRegularExpression(QStringLiteral("<h([12])[^>]*>(.*?)</h\\1>"), dotAll).globalMatch(source->html);
    while (headings.hasNext()) {
        const auto match = headings.next();
        source->headings.append({match.captured(1).toInt(), plainText(match.captured(2))});
    }
    auto pictures =
        QRegularExpression(QStringLiteral("<img\\s[^>]*src=\"([^\"]+)\"")).globalMatch(source->html);
    while (pictures.hasNext())
        source->pictures.append(pictures.next().captured(1));
    if (!source->html.contains(QStringLiteral("<!-- contents -->"))) {
        err << "make-manual: " << file << " has no <!-- contents --> place\n";
        return false;
    }
    return true;
}

// Paths, file names and commands read left to right inside Hebrew sentences:
// each becomes a left-to-right isolate, and so does the text of a span marked
// dir="ltr" (the layout honours dir only on whole paragraphs). Only the text
// of the body is touched, never its tags.
QString isolatePaths(const QString &html)
{
    static const QRegularExpression ltrSpan(QStringLiteral("<span dir=\"ltr\">([^<]*)</span>"));
    // ASCII only: a word character of the pattern language takes Hebrew too.
    static const QRegularExpression path(
        QStringLiteral("(?<![A-Za-z0-9_.~/-])((?:~|/)?[A-Za-z0-9_-]*(?:[./]+[A-Za-z0-9_~-]+)+)"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    const auto isolated = [](const QString &text) { return QChar(0x2066) + text + QChar(0x2069); };

    const qsizetype body = std::max<qsizetype>(0, html.indexOf(QStringLiteral("<body")));
    QString out = html.left(body);
    qsizetype done = body;
    for (auto tags = tag.globalMatch(html, body);;) {
        const bool more = tags.hasNext();
        const QRegularExpressionMatch next = more ? tags.next() : QRegularExpressionMatch();
        const qsizetype end = more ? next.capturedStart() : html.size();
        QString text = html.mid(done, end - done);
        text.replace(path, QStringLiteral("\u2066\\1\u2069"));
        out += text;
        if (!more)
            break;
        out += next.captured();
        done = next.capturedEnd();
    }
    // A span marked left to right keeps its text in one isolate.
    QString result;
    qsizetype last = 0;
    for (auto spans = ltrSpan.globalMatch(out); spans.hasNext();) {
        const QRegularExpressionMatch span = spans.next();
        QString inner = span.captured(1);
        inner.remove(QChar(0x2066)).remove(QChar(0x2069));
        result += out.mid(last, span.capturedStart() - last) + isolated(inner);
        last = span.capturedEnd();
    }
    return result + out.mid(last);
}

// The contents as a table: each chapter and section with a dot leader to its
// page, sections indented.
QString contentsTable(const QList<Heading> &headings, const QList<int> &pages, const QFont &font)
{
    constexpr int PageColumn = 40;
    constexpr int SectionIndent = 24;
    constexpr int Padding = 3;
    QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\">").arg(Padding);
    for (qsizetype i = 0; i < headings.size(); ++i) {
        const bool chapter = headings[i].level == 1;
        const QString page = i < pages.size() ? QString::number(pages[i]) : QStringLiteral("00");
        QFont titleFont = font;
        titleFont.setBold(chapter);
        const QFontMetricsF metrics(titleFont);
        // The leader fills the title's cell, short of a margin so that it never wraps.
        const qreal room = BodySize.width() - PageColumn - 4 * Padding - (chapter ? 0 : SectionIndent)
                           - metrics.horizontalAdvance(headings[i].text + u' ') - 12;
        const int dots = std::max(0, int(room / metrics.horizontalAdvance(u'.')));
        html += QStringLiteral("<tr><td style=\"padding-right:%1px;%2\">%3 %5</td>"
                               "<td width=\"%6\" align=\"left\" style=\"%2\">%4</td></tr>")
                    .arg(chapter ? 0 : SectionIndent)
                    .arg(chapter ? QStringLiteral("font-weight:bold;") : QString())
                    .arg(escaped(headings[i].text), page, QString(dots, u'.'))
                    .arg(PageColumn);
    }
    return html + QStringLiteral("</table>");
}

// Table layout puts the first column at the left whatever the direction: the
// cells of every row are turned round so that the source's first column
// stands at the right. The manual's tables are plain (no spans, no nesting).
QString mirrorTables(QString html)
{
    static const QRegularExpression row(QStringLiteral("<tr([^>]*)>(.*?)</tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(QStringLiteral("<(td|th)\\b[^>]*>.*?</\\1>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype done = 0;
    auto rows = row.globalMatch(html);
    while (rows.hasNext()) {
        const auto match = rows.next();
        QStringList cells;
        auto found = cell.globalMatch(match.captured(2));
        while (found.hasNext())
            cells.prepend(found.next().captured(0));
        out += html.mid(done, match.capturedStart() - done);
        out += QStringLiteral("<tr%1>%2</tr>").arg(match.captured(1), cells.join(QString()));
        done = match.capturedEnd();
    }
    return out + html.mid(done);
}

// Every paragraph reads right to left.
void makeRightToLeft(QTextDocument *doc)
{
    QTextCursor cursor(doc);
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        format.setLayoutDirection(Qt::RightToLeft);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
}

// Pictures wider than the text column shrink to its width, keeping their shape.
void fitPictures(QTextDocument *doc)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            if (!image.isValid())
                continue;
            const QImage picture =
                doc->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
            const qreal width = image.width() > 0 ? image.width() : picture.width();
            if (picture.isNull() || width <= BodySize.width())
                continue;
            image.setWidth(BodySize.width());
            image.setHeight(BodySize.width() * picture.height() / picture.width());
            QTextCursor cursor(doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

std::unique_ptr<QTextDocument> layOut(const Source &source, const QString &html,
                                      const QHash<QString, QImage> &pictures)
{
    auto doc = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(BodyPointSize);
    doc->setDefaultFont(font);
    doc->setUseDesignMetrics(true);
    doc->setDocumentMargin(0);
    doc->setPageSize(BodySize);
    QTextOption option = doc->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    doc->setDefaultTextOption(option);
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        doc->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    doc->setHtml(mirrorTables(isolatePaths(html)));
    doc->setMetaInformation(QTextDocument::DocumentTitle, source.title);
    makeRightToLeft(doc.get());
    fitPictures(doc.get());
    return doc;
}

// The page (from 1) on which each heading of the source starts.
QList<int> headingPages(QTextDocument *doc)
{
    QList<int> pages;
    doc->pageCount(); // lays the whole document out
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level != 1 && level != 2)
            continue;
        // Where the text starts: a page break before the heading lies above it.
        const QTextLayout *text = block.layout();
        const qreal top = text->position().y() + (text->lineCount() > 0 ? text->lineAt(0).y() : 0);
        // Layout rounds page tops: a heading at the top of a page may start a hair above it.
        pages.append(int((top + 1) / BodySize.height()) + 1);
    }
    return pages;
}

bool writePdf(QTextDocument *doc, const Source &source, const QString &file)
{
    QPdfWriter writer(file);
    writer.setTitle(source.title);
    writer.setCreator(QStringLiteral("pbxguide make-manual"));
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));

    QPainter painter;
    if (!painter.begin(&writer)) {
        err << "make-manual: cannot write " << file << "\n";
        return false;
    }
    const qreal scale = writer.resolution() / LayoutDpi;
    painter.scale(scale, scale);

    // Sizes in layout units: the painter is scaled from them to the writer's resolution.
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(12);
    const int pageCount = doc->pageCount();
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0)
            writer.newPage();
        painter.save();
        painter.translate(mm(SideMargin), mm(TopMargin) - page * BodySize.height());
        // A block that starts a hair above the page top (layout rounding) must
        // not leave a sliver at the foot of the page before.
        doc->drawContents(&painter,
                          QRectF(0, page * BodySize.height(), BodySize.width(), BodySize.height() - 0.5));
        painter.restore();
        if (page == 0)
            continue; // the title page has no running head
        // Running head at the right, a rule under it; the page number centred at the foot.
        painter.setFont(small);
        painter.setPen(QColor(0, 66, 136));
        const QRectF head(mm(SideMargin), mm(10), BodySize.width(), mm(6));
        QTextOption rightToLeft(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        rightToLeft.setTextDirection(Qt::RightToLeft);
        painter.drawText(head, source.title, rightToLeft);
        painter.drawLine(QPointF(head.left(), head.bottom() + mm(1)),
                         QPointF(head.right(), head.bottom() + mm(1)));
        QTextOption centred(Qt::AlignHCenter | Qt::AlignVCenter);
        centred.setTextDirection(Qt::RightToLeft);
        painter.drawText(QRectF(mm(SideMargin), PageSize.height() - mm(14), BodySize.width(), mm(6)),
                         source.pageFooter.arg(page + 1).arg(pageCount), centred);
    }
    return painter.end();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 3 && args.size() != 4) {
        err << "usage: make-manual MANUAL.html PICTURE-FOLDER OUTPUT.pdf [PLACED-LIST]\n";
        return 2;
    }
    Source source;
    if (!readSource(args.at(0), &source))
        return 1;

    // Pictures come from the picture folder (taken by the build) or beside the source.
    QHash<QString, QImage> pictures;
    QStringList placed;
    const QStringList folders{args.at(1), QFileInfo(args.at(0)).absolutePath()};
    for (const QString &name : std::as_const(source.pictures)) {
        for (const QString &folder : folders) {
            QFile file(QDir(folder).filePath(name));
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            const QImage picture = QImage::fromData(bytes);
            if (!picture.isNull()) {
                pictures.insert(name, picture);
                placed << name + u'\t'
                              + QString::fromLatin1(
                                  QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
                break;
            }
        }
        if (!pictures.contains(name)) {
            err << "make-manual: picture " << name << " not found\n";
            return 1;
        }
    }

    // The contents take as many lines with numbers as with placeholders, so
    // the second layout keeps the pages of the first; check it all the same.
    QList<int> pages;
    std::unique_ptr<QTextDocument> doc;
    for (int pass = 0;; ++pass) {
        QString html = source.html;
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(BodyPointSize);
        html.replace(QStringLiteral("<!-- contents -->"), contentsTable(source.headings, pages, font));
        doc = layOut(source, html, pictures);
        const QList<int> found = headingPages(doc.get());
        if (found.size() != source.headings.size()) {
            err << "make-manual: found " << found.size() << " headings after layout, expected "
                << source.headings.size() << "\n";
            return 1;
        }
        if (found == pages)
            break;
        if (pass == 3) {
            err << "make-manual: the pages of the contents do not settle\n";
            return 1;
        }
        pages = found;
    }
    if (!writePdf(doc.get(), source, args.at(2)))
        return 1;
    if (args.size() == 4) {
        QFile list(args.at(3));
        if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || list.write((placed.join(u'\n') + u'\n').toUtf8()) < 0 || !list.flush()) {
            err << "make-manual: cannot write " << args.at(3) << "\n";
            return 1;
        }
    }
    return 0;
}
