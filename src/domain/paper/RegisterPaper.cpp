#include "domain/paper/RegisterPaper.h"

#include "domain/DialText.h"
#include "domain/SafeFile.h"
#include "domain/paper/PaperPainter.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

namespace Paper {
namespace {

// Page geometry in twips, from the top-left corner of the printable area.
constexpr int LogoLeft = 1000;
constexpr int LogoTop = 1000;
constexpr int LogoWidth = 3615;
constexpr int LogoHeight = 735;
constexpr int HeadingTop = LogoTop + LogoHeight + 300;
constexpr int TableLeft = 1500;
constexpr int TableGap = 240;        // between the heading's last line and the table
constexpr int TableMargins = 3000;   // the table is the printable width less this
constexpr int RulePenWidth = 8;      // device dots: the table's outline
constexpr int InnerRulePenWidth = 5; // and the rules between its cells, no thicker
constexpr int CellMargin = 4;        // a cell's text from its rules, in the grid's pixels
constexpr int RuleRoom = 2;          // and as much again as a rule takes on its right
constexpr int PageLineOffset = 12600;
constexpr int TwipsPerPixel = 15; // the table is measured in 96-dpi pixels
constexpr int LogoDpi = 600;      // the logo's picture, at most

// The table as the register window's grid draws it, in its 96-dpi pixels.
constexpr int GridDpi = 96;
constexpr int HeadingRowHeight = 18;
constexpr int RowHeight = 22;
constexpr qreal CellPoints = 12;
// A cell's text stays on its one line: shrunk no smaller than this, then elided.
constexpr qreal CellFloorPoints = 7;
const QColor HeadingGrey(212, 212, 212);
const QColor LineGrey(160, 160, 160);

QFont arial(qreal points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A cell's font in the table's own pixels, so that the table's scale applies on any device.
QFont cellFont(bool bold)
{
    QFont font = arial(CellPoints, bold);
    font.setPixelSize(qRound(CellPoints * GridDpi / 72.0));
    return font;
}

// font as the painter holds it for its device, which measures tabs and the
// like in the device's own way.
QFont deviceFont(QPainter &painter, const QFont &font)
{
    painter.setFont(font);
    return painter.font();
}

// Left and right swap in a right-to-left table, as on the screen.
Qt::Alignment visualAlignment(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignLeft)
        return (alignment & ~Qt::AlignLeft) | Qt::AlignRight;
    if (alignment & Qt::AlignRight)
        return (alignment & ~Qt::AlignRight) | Qt::AlignLeft;
    return alignment;
}

// The characters' own widths in one font, each measured once: their sum,
// with room to spare, tells that a text fits its cell without laying it out.
class CharWidths {
public:
    explicit CharWidths(const QFont &font) : m_font(font), m_metrics(font) {}

    const QFont &font() const { return m_font; }
    const QFontMetricsF &metrics() const { return m_metrics; }

    // True when text surely fits in width on one line. The direction marks
    // and isolates that codes are wrapped in take no room; other controls
    // and tabs are left to the full measure.
    bool surelyFits(const QString &text, qreal width)
    {
        qreal sum = 0;
        for (const QChar c : text) {
            if (isDirectionMark(c))
                continue;
            if (!c.isPrint() || c.isSurrogate())
                return false;
            auto known = m_widths.constFind(c.unicode());
            if (known == m_widths.constEnd())
                known = m_widths.insert(c.unicode(), m_metrics.horizontalAdvance(c));
            sum += *known;
        }
        return sum * 1.25 + m_metrics.height() < width;
    }

    // Draws a text that surelyFits() box as QPainter::drawText(box, text,
    // option) does with an unwrapped option, but shapes each distinct text
    // once: a register repeats its departments on every page and its headings
    // on every sheet. Texts with spaces at either end go to drawText itself.
    void drawFitting(QPainter &painter, const QRectF &box, const QString &text, const QTextOption &option)
    {
        if (text.isEmpty() || text.front().isSpace() || text.back().isSpace()) {
            painter.drawText(box, text, option);
            return;
        }
        const LaidLine &line = laidLine(text, option);
        const Qt::Alignment align = option.alignment();
        const qreal y = align & Qt::AlignBottom    ? box.height() - line.height
                        : align & Qt::AlignVCenter ? (box.height() - line.height) / 2
                                                   : 0;
        const auto across = [&](qreal width) {
            return align & Qt::AlignRight     ? box.width() - width
                   : align & Qt::AlignHCenter ? (box.width() - width) / 2
                                              : 0;
        };
        // Where the line's box leaves box, drawText clips to it: so here.
        const bool clip =
            !box.contains(QRectF(box.x() + across(line.width), box.y() + y, line.width, line.height));
        if (clip) {
            painter.save();
            painter.setClipRect(box, Qt::IntersectClip);
        }
        line.layout->lineAt(0).draw(&painter, QPointF(box.x() + across(line.advance), box.y() + y));
        if (clip)
            painter.restore();
    }

private:
    struct LaidLine {
        std::unique_ptr<QTextLayout> layout;
        qreal width = 0;   // the line's natural width, which places its box
        qreal advance = 0; // and its advance, which places its glyphs
        qreal height = 0;
    };

    // The text laid out on one line as drawText lays it out: the option's
    // direction, its alignment left to the drawing.
    const LaidLine &laidLine(const QString &text, QTextOption option)
    {
        auto known = m_lines.find(text);
        if (known != m_lines.end())
            return known->second;
        // Names and numbers rarely repeat: a bounded cache keeps a long print's memory flat.
        if (m_lines.size() >= MaxLaidLines)
            m_lines.clear();
        option.setAlignment(Qt::AlignLeft);
        LaidLine laid;
        laid.layout = std::make_unique<QTextLayout>(text, m_font);
        laid.layout->setTextOption(option);
        laid.layout->setCacheEnabled(true); // keeps the glyphs for the next drawing
        laid.layout->beginLayout();
        QTextLine line = laid.layout->createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        laid.layout->endLayout();
        laid.width = line.naturalTextWidth();
        laid.advance = line.horizontalAdvance();
        laid.height = line.ascent() + line.descent();
        return m_lines.emplace(text, std::move(laid)).first->second;
    }

    static bool isDirectionMark(QChar c)
    {
        const char16_t u = c.unicode();
        return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    }

    static constexpr std::size_t MaxLaidLines = 1024;

    QFont m_font;
    QFontMetricsF m_metrics;
    QHash<char16_t, qreal> m_widths;
    std::unordered_map<QString, LaidLine> m_lines;
};

// The text on one line in box: at the painter's font when it fits, else
// shrunk as far as floorPixels (the font's size in the table's pixels), and
// elided at the end when it still does not fit.
void drawOneLine(QPainter &painter, CharWidths &widths, const QString &text, const QRectF &box,
                 QTextOption option, qreal floorPixels)
{
    option.setWrapMode(QTextOption::NoWrap);
    if (widths.surelyFits(text, box.width())) {
        widths.drawFitting(painter, box, withoutNeedlessIsolates(text), option);
        return;
    }
    const QFontMetricsF &metrics = widths.metrics();
    const qreal natural = metrics.horizontalAdvance(text);
    const qreal size = widths.font().pixelSize();
    qreal factor = 1;
    if (natural > box.width() && size > 0)
        factor = std::max(box.width() / natural, std::min(1.0, floorPixels / size));
    const QString shown = natural <= box.width() / factor
                              ? text
                              : metrics.elidedText(text, Qt::ElideRight, box.width() / factor);
    if (factor == 1) {
        painter.drawText(box, shown, option);
        return;
    }
    // Scaled as a whole, so that the size shrinks smoothly and not by whole pixels.
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(factor, factor);
    painter.drawText(QRectF(0, 0, box.width() / factor, box.height() / factor), shown, option);
    painter.restore();
}

std::optional<double> asNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-'))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    return trimmed.toDouble();
}

int compareText(const QString &a, const QString &b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded : QString::compare(a, b, Qt::CaseSensitive);
}

// One print job: the painter on the device, the logo, and the page count.
class RegisterJob {
public:
    RegisterJob(QPainter &painter, const QList<RegisterColumn> &columns, const QDate &today)
        : m_painter(painter), m_device(static_cast<QPagedPaintDevice *>(painter.device())),
          m_columns(columns), m_heading(registerPrintHeading(today)),
          m_resolution(painter.device()->logicalDpiY())
    {
        const QPageLayout layout = m_device->pageLayout();
        m_pageWidth = layout.paintRectPixels(m_resolution).width();
        for (const RegisterColumn &column : m_columns)
            m_tableWidth += std::max(0, column.width);
        drawLogoOnce();
    }

    // Paints the first page's logo and heading, which need no entry, ahead of run().
    void paintFirstHead()
    {
        if (m_pageNumber == 0)
            paintHead();
    }

    int run(const QList<RegisterEntry> &entries, const PrintProgress &progress)
    {
        const qsizetype total = entries.size();
        const qsizetype perPage = RegisterRowsPerPage - 1;
        if (progress && !progress(0, total))
            return 0;
        qsizetype first = 0;
        do {
            if (first > 0)
                m_device->newPage();
            const qsizetype count = std::min(perPage, total - first);
            if (first > 0 || m_pageNumber == 0)
                paintHead();
            paintBody(entries.mid(first, count));
            first += count;
            if (progress && !progress(first, total))
                return 0;
        } while (first < total);
        return m_pageNumber;
    }

private:
    double dots(double twips) const { return twips * m_resolution / 1440.0; }

    void drawLogoOnce();
    void paintHead();
    void paintBody(const QList<RegisterEntry> &rows);
    void paintTable(const QList<RegisterEntry> &rows, const QRectF &target);

    QPainter &m_painter;
    QPagedPaintDevice *m_device;
    const QList<RegisterColumn> &m_columns;
    QString m_heading;
    int m_resolution;
    int m_pageWidth = 0;
    int m_tableWidth = 0;
    QImage m_logo;
    int m_pageNumber = 0;
    double m_tableTop = 0; // below the page's heading
    // Measured as the painter holds them, for the device.
    CharWidths m_headingWidths{deviceFont(m_painter, cellFont(true))};
    CharWidths m_cellWidths{deviceFont(m_painter, cellFont(false))};
};

// The logo is drawn once, at the device's resolution up to LogoDpi: every
// page then shows the same picture, which a PDF holds once for all its pages
// instead of repeating the drawing's outlines on each.
void RegisterJob::drawLogoOnce()
{
    const double scale = std::min(1.0, double(LogoDpi) / m_resolution);
    m_logo = QImage(QSizeF(dots(LogoWidth) * scale, dots(LogoHeight) * scale).toSize(),
                    QImage::Format_ARGB32_Premultiplied);
    m_logo.fill(Qt::transparent);
    QPainter logo(&m_logo);
    logo.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(QStringLiteral(":/print-logo.svg")).render(&logo, QRectF(QPointF(0, 0), m_logo.size()));
    // The logo's own pixels, not a lossy copy of them.
    m_painter.setRenderHint(QPainter::LosslessImageRendering);
}

// A page's logo and dated heading.
void RegisterJob::paintHead()
{
    ++m_pageNumber;
    QPainter &painter = m_painter;

    // The logo at its own size.
    painter.drawImage(QRectF(dots(LogoLeft), dots(LogoTop), dots(LogoWidth), dots(LogoHeight)), m_logo);

    // The dated heading, centred on the printable width.
    const QFont headingFont = arial(14);
    painter.setFont(headingFont);
    const QFontMetricsF headingMetrics(headingFont, m_device);
    const double headingWidth = headingMetrics.horizontalAdvance(m_heading);
    QTextOption rightToLeft(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop);
    rightToLeft.setTextDirection(Qt::RightToLeft);
    rightToLeft.setWrapMode(QTextOption::NoWrap);
    painter.setPen(Qt::black);
    painter.drawText(QRectF((m_pageWidth - headingWidth) / 2, dots(HeadingTop), headingWidth + 1,
                            headingMetrics.height() + 1),
                     m_heading, rightToLeft);
    m_tableTop = dots(HeadingTop + TableGap) + headingMetrics.height();
}

// A page's table, stretched to the width between the margins, at its own
// height, below the heading with a gap; then its number.
void RegisterJob::paintBody(const QList<RegisterEntry> &rows)
{
    QPainter &painter = m_painter;
    const double tableTop = m_tableTop;
    const int naturalHeight = HeadingRowHeight + int(rows.size()) * RowHeight;
    const double tableBottom = tableTop + dots(naturalHeight * TwipsPerPixel);
    const double printableWidthTwips = m_pageWidth * 1440.0 / m_resolution;
    paintTable(rows, QRectF(dots(TableLeft), tableTop, dots(printableWidthTwips - TableMargins),
                            tableBottom - tableTop));

    // The page number.
    const QFont pageFont = arial(12);
    painter.setFont(pageFont);
    painter.setPen(Qt::black);
    const QFontMetricsF pageMetrics(pageFont, m_device);
    painter.drawText(QPointF(dots(TableLeft), dots(HeadingTop + PageLineOffset) + pageMetrics.ascent()),
                     QStringLiteral("PAGE NUMBER : %1").arg(m_pageNumber));
}

// The heading row and the page's entries as the register's grid draws them,
// right to left, scaled to fill target.
void RegisterJob::paintTable(const QList<RegisterEntry> &rows, const QRectF &target)
{
    const int naturalHeight = HeadingRowHeight + int(rows.size()) * RowHeight;
    if (m_tableWidth <= 0)
        return;
    QPainter &painter = m_painter;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / m_tableWidth, target.height() / naturalHeight);

    // Each printed column's left edge, the first column at the right.
    QList<int> left;
    int x = 0;
    for (const RegisterColumn &column : m_columns) {
        left << m_tableWidth - x - column.width;
        x += std::max(0, column.width);
    }

    // The backgrounds, one fill for each colour: the printed columns fill the
    // table's width side by side, so the heading row is one rectangle and the
    // rows below it another.
    painter.setPen(Qt::NoPen);
    painter.setBrush(HeadingGrey);
    painter.drawRect(QRect(0, 0, m_tableWidth, HeadingRowHeight));
    if (!rows.isEmpty()) {
        painter.setBrush(Qt::white);
        painter.drawRect(QRect(0, HeadingRowHeight, m_tableWidth, naturalHeight - HeadingRowHeight));
    }
    painter.setBrush(Qt::NoBrush);

    painter.setPen(Qt::black);
    const qreal floorPixels = CellFloorPoints * GridDpi / 72.0;
    const auto drawCell = [&](CharWidths &widths, const QString &text, const QRect &cell,
                              Qt::Alignment alignment) {
        if (text.isEmpty())
            return;
        QTextOption option(visualAlignment(alignment) | Qt::AlignAbsolute);
        option.setTextDirection(Qt::RightToLeft);
        drawOneLine(painter, widths, text, QRectF(cell.adjusted(CellMargin, 1, -CellMargin - RuleRoom, -1)),
                    option, floorPixels);
    };
    painter.setFont(m_headingWidths.font());
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].width > 0)
            drawCell(m_headingWidths, m_columns[c].title,
                     QRect(left[c], 0, m_columns[c].width, HeadingRowHeight), Qt::AlignCenter);
    }
    painter.setFont(m_cellWidths.font());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < m_columns.size(); ++c) {
            const RegisterColumn &column = m_columns[c];
            // Codes and numbers in the order they are dialled, as the guide draws them.
            if (column.width > 0)
                drawCell(m_cellWidths, isolateCodes(rows[r].*column.field),
                         QRect(left[c], HeadingRowHeight + int(r) * RowHeight, column.width, RowHeight),
                         column.alignment);
        }
    }
    painter.restore();

    // The rules, at the device's own widths: the grey inner rules, thinner,
    // then the table's outline, all four sides alike. Each row's top rule
    // runs across the whole table and each column's right-hand rule down its
    // whole height, as the cells' edges side by side would: a page's rules
    // are a few dozen lines, not one for each edge of each cell.
    const QTransform toPage = QTransform::fromTranslate(target.x(), target.y())
                                  .scale(target.width() / m_tableWidth, target.height() / naturalHeight);
    QList<QLineF> inner;
    for (qsizetype r = -1; r < rows.size(); ++r) {
        const int y = r < 0 ? 0 : HeadingRowHeight + int(r) * RowHeight;
        inner << toPage.map(QLineF(0, y, m_tableWidth, y));
    }
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].width > 0)
            inner << toPage.map(QLineF(left[c], 0, left[c], naturalHeight));
    }
    painter.setPen(QPen(LineGrey, InnerRulePenWidth));
    painter.drawLines(inner);
    painter.setPen(QPen(Qt::black, RulePenWidth));
    painter.drawRect(target);
}

} // namespace

QList<RegisterColumn> registerColumns(RegisterKind kind)
{
    return {
        {kind == RegisterKind::Lines ? QStringLiteral("קו מס") : QStringLiteral("שלוחה מס"), 103,
         Qt::AlignCenter, &RegisterEntry::number},
        {QStringLiteral("שם"), 243, Qt::AlignLeft | Qt::AlignVCenter, &RegisterEntry::name},
        {QStringLiteral("מחלקה"), 243, Qt::AlignLeft | Qt::AlignVCenter, &RegisterEntry::group},
    };
}

void sortByNumber(QList<RegisterEntry> *entries)
{
    struct Key {
        std::optional<double> number;
        qsizetype index;
    };
    std::vector<Key> keys;
    keys.reserve(entries->size());
    for (qsizetype i = 0; i < entries->size(); ++i)
        keys.push_back({asNumber(entries->at(i).number), i});
    const auto before = [&](const Key &a, const Key &b) {
        if (a.number && b.number && *a.number != *b.number)
            return *a.number < *b.number;
        if (a.number.has_value() != b.number.has_value())
            return a.number.has_value();
        return compareText(entries->at(a.index).number, entries->at(b.index).number) < 0;
    };
    std::stable_sort(keys.begin(), keys.end(), before);
    QList<RegisterEntry> sorted;
    sorted.reserve(entries->size());
    for (const Key &key : keys)
        sorted.append(std::move((*entries)[key.index]));
    *entries = std::move(sorted);
}

QString withoutNeedlessIsolates(const QString &text)
{
    constexpr char16_t LeftToRightIsolate = 0x2066, PopIsolate = 0x2069;
    QString plain;
    plain.reserve(text.size());
    bool inside = false, digitsInside = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == LeftToRightIsolate && !inside) {
            inside = true;
            digitsInside = false;
        } else if (u == PopIsolate && inside && digitsInside) {
            inside = false;
        } else if (u >= u'0' && u <= u'9' && inside) {
            digitsInside = true;
            plain += c;
        } else if (!inside && (u == u' ' || (u >= 0x05D0 && u <= 0x05EA))) {
            plain += c;
        } else {
            return text;
        }
    }
    return inside ? text : plain;
}

QString registerPrintHeading(const QDate &date)
{
    // Hebrew's short date whatever the machine's locale: the heading is Hebrew.
    return QStringLiteral("רשימת שלוחות/קווים נכון לתאריך") + u' ' + printedDate(date);
}

int paintRegister(QPainter &painter, const QList<RegisterEntry> &entries,
                  const QList<RegisterColumn> &columns, const QDate &today, const PrintProgress &progress)
{
    if (!painter.isActive() || !dynamic_cast<QPagedPaintDevice *>(painter.device()))
        return 0;
    RegisterJob job(painter, columns, today);
    return job.run(entries, progress);
}

bool writeRegisterPdf(const QString &path, const QList<RegisterEntry> &entries,
                      const QList<RegisterColumn> &columns, const QDate &today, const PrintProgress &progress,
                      QString *error, bool *cancelled)
{
    const auto given = [&entries](QList<RegisterEntry> *out) {
        *out = entries;
        return true;
    };
    return writeRegisterPdfFrom(path, given, columns, today, progress, error, cancelled);
}

bool writeRegisterPdfFrom(const QString &path, const RegisterSource &source,
                          const QList<RegisterColumn> &columns, const QDate &today,
                          const PrintProgress &progress, QString *error, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (error)
        error->clear();
    // Painted in memory, then written whole or not at all: a failed or
    // cancelled print leaves what was there before.
    QByteArray pdf;
    int pages = 0;
    {
        QBuffer file(&pdf);
        file.open(QIODevice::WriteOnly);
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Point);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("pbxguide"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("the PDF could not be started");
            return false;
        }
        RegisterJob job(painter, columns, today);
        job.paintFirstHead();
        QList<RegisterEntry> entries;
        if (!source(&entries)) {
            painter.end();
            return false;
        }
        pages = job.run(entries, progress);
        painter.end();
    }
    if (pages == 0) {
        if (cancelled)
            *cancelled = true;
        if (error)
            *error = QStringLiteral("cancelled");
        return false;
    }
    return SafeFile::write(path, pdf, SafeFile::Existing::Replace, error);
}

} // namespace Paper
