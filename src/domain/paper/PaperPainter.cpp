/*
 * Lays a Paper::Document out on a paged device and paints it. Layout turns the document into
 * Blocks, each with a fixed height and a closure that paints it. Flow then gives each block a
 * page, a region and a position. Only after all blocks are placed does Layout open a QPainter and
 * replay the closures in order, framing each new page with a header and a footer. Because the
 * contents need page numbers that exist only after placement, contents entries read them from a
 * shared list that is filled later. The card repeats the build and flow at shrinking font sizes,
 * and writePdf paints into memory before writing the bytes out.
 */
#include "domain/paper/PaperPainter.h"

#include "domain/SafeFile.h"

#include "domain/DialText.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QLocale>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTextLayout>

#include <functional>
#include <memory>

namespace Paper {
namespace {

// The one font family behind every text; the millimetre constants below turn into device units
// through Layout::mm.
const QString FontFamily = QStringLiteral("Arial");
constexpr qreal MarginMm = 15;
constexpr qreal BodyPointSize = 11;
constexpr qreal HeadingPointSize = 14;
constexpr qreal SmallPointSize = 8;
constexpr qreal TableFloor = 7; // a table's font shrinks no further
constexpr qreal CardStart = 10; // the card's font, shrunk to fit one page
constexpr qreal CardFloor = 7.5;
// A topic picture is at most this wide and never wider than the body; PictureHeightMm caps its
// height, and the width is scaled down to keep the aspect.
constexpr qreal PictureWidthMm = 100;
constexpr qreal PictureHeightMm = 85;
// Side of the square picture drawn in a table's column 0, also capped by that column's width less
// its padding.
constexpr qreal KeyPictureMm = 14;

// Every font comes from here; bold is used only for titles, the card's actions and table heading
// rows.
QFont font(qreal pointSize, bool bold = false)
{
    QFont f(FontFamily);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

QColor inkColour(Ink ink)
{
    return QColor(QRgb(inkRgb(ink)));
}

// One paragraph laid out right to left in a given width; lines after the
// first wrap inside the paragraph's own indent (its leading spaces and bullet).
class Paragraph {
public:
    // The lead counts leading spaces and bullets of the raw text, and its width becomes the
    // indent, capped at half the width. Later lines are placed at x 0 with that much less width,
    // so right-aligned they stop indent short of the right edge. Example: width 600 with a lead 40
    // wide gives a first line of 600 and later lines of 560.
    Paragraph(const QString &text, const QFont &font, qreal width, QPaintDevice *device,
              Qt::Alignment alignment = Qt::AlignRight | Qt::AlignAbsolute)
        : m_layout(isolateCodes(text), font, device)
    {
        QTextOption option(alignment);
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout.setTextOption(option);
        qsizetype lead = 0;
        while (lead < text.size() && (text[lead].isSpace() || text[lead] == QChar(BulletChar)))
            ++lead;
        const qreal indent =
            std::min(width / 2, QFontMetricsF(font, device).horizontalAdvance(text.left(lead)));
        m_layout.beginLayout();
        // createLine returns an invalid line once the text is used up, which ends the loop; each
        // line goes under the last, so m_height is the sum of their heights.
        for (bool first = true;; first = false) {
            QTextLine line = m_layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(first ? width : width - indent);
            line.setPosition(QPointF(0, m_height));
            m_height += line.height();
        }
        m_layout.endLayout();
        // A blank or all-space paragraph still takes one line of the font's height, so empty lines
        // keep their space.
        if (text.trimmed().isEmpty())
            m_height = QFontMetricsF(font, device).height();
    }

    qreal height() const { return m_height; }
    void draw(QPainter *painter, QPointF at) const
    {
        // A recorded page (the print preview) replays each text item as a
        // string of its own laid out left to right, which scrambles a right-to-
        // left line: there the glyphs go where this layout put them.
        if (painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Picture) {
            for (const QGlyphRun &run : m_layout.glyphRuns())
                painter->drawGlyphRun(at, run);
            return;
        }
        m_layout.draw(painter, at);
    }
    // The widest line, for a table cell that must not wrap.
    qreal naturalWidth() const
    {
        qreal width = 0;
        for (int i = 0; i < m_layout.lineCount(); ++i)
            width = std::max(width, m_layout.lineAt(i).naturalTextWidth());
        return width;
    }

private:
    QTextLayout m_layout;
    qreal m_height = 0;
};

// Something of a fixed height that is painted at a place on a page.
struct Block {
    // Flow uses only this height, fixed when the block is made; paint draws the block with its
    // top-left at the given point.
    qreal height = 0;
    std::function<void(QPainter *, QPointF)> paint;
    bool keepWithNext = false; // a heading stays with what follows
    bool spacer = false;       // a gap: a heading kept with next reaches past it
    // kind and text are read only by report, so a caller of the plan can tell what went where.
    BlockKind kind = BlockKind::Other;
    QString text;
    QString section;                // the section of the topic it belongs to, for the header
    // Points into Layout's block list, which owns every block; null for a block that is no table
    // row.
    const Block *heading = nullptr; // a table row's heading, repeated where the rows continue
};

// Where a block went: page and region indexes from 0, and the top-left at which it is painted.
struct Placed {
    int page;
    int region;
    QPointF at;
    const Block *block;
};

// Lays blocks out on pages, a page holding one region (or the card's two
// columns, right one first) of the same size.
class Flow {
public:
    Flow(QList<QRectF> regions) : m_regions(std::move(regions)) {}

    int page() const { return m_page; }
    // All regions are of one size, so the first stands for every region.
    qreal regionHeight() const { return m_regions[0].height(); }
    qreal room() const { return m_regions[m_region].height() - m_y; }
    bool atTop() const { return m_y == 0; }

    // Regions fill in list order; past the last one, the next page starts again at region 0.
    void nextRegion()
    {
        if (++m_region == m_regions.size()) {
            m_region = 0;
            ++m_page;
        }
        m_y = 0;
    }
    // Does nothing at the top of region 0, so a call on a fresh page, or two calls in a row, never
    // leaves a blank page.
    void nextPage()
    {
        if (!atTop() || m_region != 0) {
            m_region = 0;
            ++m_page;
            m_y = 0;
        }
    }
    void place(const Block *block)
    {
        // A block that does not fit moves on unless it already starts its region; there it is
        // placed anyway and runs past the bottom, so an oversize block takes a region of its own
        // instead of moving forever.
        if (block->height > room() && !atTop()) {
            nextRegion();
            // A table that goes on in the next column or page starts there with its heading.
            if (block->heading)
                put(block->heading);
        }
        put(block);
    }
    // Blocks that fit together on one page are kept together; a block kept
    // with the next goes on with it, past gaps and other kept blocks.
    void placeGroup(const std::vector<std::unique_ptr<Block>> &blocks, qsizetype from, qsizetype to)
    {
        // Example: with 200 units of room in a 900-unit region, a 300-unit group moves whole to
        // the next region. A 1000-unit group does not move up front and breaks wherever its blocks
        // fall.
        qreal total = 0;
        for (qsizetype i = from; i < to; ++i)
            total += blocks[i]->height;
        if (total > room() && total <= regionHeight())
            nextRegion();
        for (qsizetype i = from; i < to; ++i) {
            // Adds to a kept block the run of kept blocks and gaps after it, up to the first
            // ordinary block. With a 20-unit title, a 5-unit gap and a 12-unit line, 37 units are
            // needed, so with 30 units of room the title starts the next region. A run that
            // reaches the group's end moves nothing.
            if (blocks[i]->keepWithNext && !atTop()) {
                qreal needed = blocks[i]->height;
                qsizetype next = i + 1;
                for (; next < to; ++next) {
                    needed += blocks[next]->height;
                    if (!blocks[next]->keepWithNext && !blocks[next]->spacer)
                        break;
                }
                if (next < to && needed > room())
                    nextRegion();
            }
            place(blocks[i].get());
        }
    }
    const QList<Placed> &placed() const { return m_placed; }
    // Pages only grow as blocks are placed, so the last placement holds the highest page; the
    // count is 0 when nothing was placed.
    int pageCount() const { return m_placed.isEmpty() ? 0 : m_placed.last().page + 1; }

private:
    // Adds the block with no check of its fit, so m_y can go past the region's height.
    void put(const Block *block)
    {
        const QRectF &region = m_regions[m_region];
        m_placed.append({m_page, m_region, QPointF(region.left(), region.top() + m_y), block});
        m_y += block->height;
    }

    QList<QRectF> m_regions;
    QList<Placed> m_placed;
    int m_page = 0;
    int m_region = 0;
    qreal m_y = 0;
};

// Builds the blocks of a document, flows them and paints them; m_blocks keeps every block made,
// and runCard clears it itself before each try.
class Layout {
public:
    Layout(const Document &document, QPagedPaintDevice *device, QList<PlacedBlock> *plan)
        : m_document(document), m_device(device), m_plan(plan)
    {
        // Device units per millimetre: the logical dpi over 25.4.
        m_mm = device->logicalDpiY() / 25.4;
        m_width = device->width();
        m_height = device->height();
    }

    int run()
    {
        if (m_document.scope == Scope::Card)
            return runCard();
        return runPages();
    }

private:
    qreal mm(qreal value) const { return value * m_mm; }

    // Ownership goes to m_blocks, and the returned pointer stays valid as the vector grows because
    // the Block itself never moves. The block takes the current m_section so the header lookup can
    // find its topic's section.
    Block *add(qreal height, std::function<void(QPainter *, QPointF)> paint)
    {
        auto block = std::make_unique<Block>();
        block->height = height;
        block->paint = std::move(paint);
        block->section = m_section;
        m_blocks.push_back(std::move(block));
        return m_blocks.back().get();
    }

    // The placed blocks, for whoever asked for the plan.
    void report(const Flow &flow) const
    {
        if (!m_plan)
            return;
        m_plan->clear();
        for (const Placed &placed : flow.placed()) {
            if (!placed.block->spacer)
                m_plan->append({placed.page, placed.region, placed.at.y(),
                                placed.at.y() + placed.block->height, placed.block->kind,
                                placed.block->text});
        }
    }

    // The Paragraph is laid out now for its height and shared with the closure, so the same layout
    // is drawn later. The indent only narrows the width, and painted at the region's left with
    // right alignment the text stops indent short of the right edge.
    Block *paragraph(const QString &text, const QFont &f, qreal width, QColor colour, qreal indent = 0,
                     Qt::Alignment alignment = Qt::AlignRight | Qt::AlignAbsolute)
    {
        auto para = std::make_shared<Paragraph>(text, f, width - indent, m_device, alignment);
        Block *block = add(para->height(), [para, colour](QPainter *painter, QPointF at) {
            painter->setPen(colour);
            para->draw(painter, at);
        });
        block->kind = BlockKind::Line;
        block->text = text;
        return block;
    }

    Block *gap(qreal height)
    {
        Block *block = add(height, [](QPainter *, QPointF) {});
        block->spacer = true;
        return block;
    }

    // Returns null without adding a block when the file is no valid SVG, so the topic is simply
    // printed without a picture.
    Block *picture(const QString &path, qreal widthMm)
    {
        auto renderer = std::make_shared<QSvgRenderer>(path);
        if (!renderer->isValid())
            return nullptr;
        const QSizeF size = renderer->defaultSize();
        qreal width = std::min(mm(widthMm), m_bodyWidth);
        // A drawing with no default width gets a two-to-one shape.
        qreal height = size.width() > 0 ? width * size.height() / size.width() : width / 2;
        // Example, with a body at least 100 mm wide: a 3:4 drawing 100 mm wide would stand 133 mm
        // tall, so it becomes 85 mm tall and about 64 mm wide.
        if (height > mm(PictureHeightMm)) { // a tall drawing (a phone) keeps to a third of the page
            width *= mm(PictureHeightMm) / height;
            height = mm(PictureHeightMm);
        }
        // The picture sits flush with the body's right edge, and 3 mm below it are left before the
        // next block.
        const qreal right = m_bodyWidth;
        return add(height + mm(3), [renderer, width, height, right](QPainter *painter, QPointF at) {
            renderer->render(painter, QRectF(at.x() + right - width, at.y(), width, height));
        });
    }

    // A topic's lines, each in its colour; a colour the line does not set stays.
    void lines(const QList<RenderedLine> &lines, qreal width, qreal pointSize)
    {
        QColor colour = Qt::black;
        // Because it starts true, blank lines at the very start of a topic are dropped as well.
        bool blank = true; // runs of blank lines print as one
        for (const RenderedLine &line : lines) {
            if (line.colour != Ink::Current)
                colour = inkColour(line.colour);
            const bool isBlank = line.text.trimmed().isEmpty();
            if (isBlank && blank)
                continue;
            blank = isBlank;
            paragraph(line.text, font(pointSize), width, colour);
        }
    }

    // A table with ruled cells, column 0 at the right; its font shrinks (not
    // below the floor) until every cell's lines fit their column, then wraps.
    void table(const Table &table, qreal width)
    {
        if (table.cells.isEmpty())
            return;
        // The column count comes from widths, not cells: cells past it are ignored, and a short
        // row gets empty cells.
        const int columns = int(table.widths.size());
        qreal total = 0;
        for (const int w : table.widths)
            total += w;
        QList<qreal> widths;
        // Each column's share of the width: widths 1 and 3 in 400 units give 100 and 300.
        for (const int w : table.widths)
            widths.append(width * w / total);
        const qreal pad = mm(1);
        const bool pictures = !table.pictures.isEmpty();
        qreal size = table.pointSize;
        // Tries sizes half a point apart, measuring each CRLF-separated part laid out 1e6 wide,
        // which is its unwrapped width. The floor itself is never tested: starting from 10, if 10
        // down to 7.5 all fail, the table is laid out at 7 and wraps.
        for (; size > TableFloor; size -= 0.5) {
            bool fits = true;
            for (const QStringList &row : table.cells) {
                for (int c = 0; c < columns && c < row.size() && fits; ++c) {
                    for (const QString &part : row[c].split(QStringLiteral("\r\n"))) {
                        Paragraph one(part, font(size), 1e6, m_device);
                        if (one.naturalWidth() > widths[c] - 2 * pad) {
                            fits = false;
                            break;
                        }
                    }
                }
            }
            if (fits)
                break;
        }
        const Block *headingBlock = nullptr;
        for (int r = 0; r < table.cells.size(); ++r) {
            const bool heading = r == 0;
            QList<std::shared_ptr<Paragraph>> cells;
            qreal rowHeight = 0;
            for (int c = 0; c < columns; ++c) {
                QString text = c < table.cells[r].size() ? table.cells[r][c] : QString();
                // A Unicode line separator breaks the line inside the one paragraph, so a cell's
                // lines stay in a single layout.
                text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
                cells.append(
                    std::make_shared<Paragraph>(text, font(size, heading), widths[c] - 2 * pad, m_device));
                rowHeight = std::max(rowHeight, cells.last()->height());
            }
            QString pictureFile = pictures && r < table.pictures.size() ? table.pictures[r] : QString();
            std::shared_ptr<QSvgRenderer> renderer;
            if (!pictureFile.isEmpty()) {
                renderer = std::make_shared<QSvgRenderer>(pictureFile);
                if (renderer->isValid())
                    rowHeight = std::max(rowHeight, std::min(mm(KeyPictureMm), widths[0] - 2 * pad));
                else
                    renderer.reset();
            }
            rowHeight += 2 * pad;
            // The closure copies the cells, widths, renderer and row height, so it keeps them
            // after this loop moves on; it captures this for mm() at paint time.
            Block *row = add(rowHeight, [=, this](QPainter *painter, QPointF at) {
                // Cells go from the right edge leftwards, column 0 first.
                qreal right = at.x() + width;
                painter->setPen(QPen(Qt::black, 0));
                for (int c = 0; c < columns; ++c) {
                    const QRectF cell(right - widths[c], at.y(), widths[c], rowHeight);
                    if (heading)
                        painter->fillRect(cell, QColor(0xe8, 0xe8, 0xe8));
                    painter->setPen(QPen(Qt::black, 0));
                    painter->drawRect(cell);
                    if (c == 0 && renderer) {
                        const qreal side = std::min(mm(KeyPictureMm), widths[0] - 2 * pad);
                        renderer->render(painter,
                                         QRectF(cell.center().x() - side / 2, cell.top() + pad, side, side));
                    }
                    cells[c]->draw(painter, cell.topLeft() + QPointF(pad, pad));
                    right -= widths[c];
                }
            });
            // The plan's text of a row is its cells joined by tabs.
            row->text = table.cells[r].join(u'\t');
            if (heading) {
                // The heading row never ends a page alone.
                row->kind = BlockKind::TableHeading;
                row->keepWithNext = true;
                headingBlock = row;
            } else {
                row->kind = BlockKind::TableRow;
                row->heading = headingBlock;
            }
        }
    }

    // The blocks of one topic, between from and the end.
    void topic(const Topic &topic, qreal width)
    {
        // The title stays with the gap and the first picture or line after it, through Flow's
        // keep-with-next run.
        Block *title = paragraph(topic.heading, font(HeadingPointSize, true), width, Qt::black);
        title->keepWithNext = true;
        title->kind = BlockKind::Title;
        gap(mm(2));
        if (!topic.picture.isEmpty())
            picture(topic.picture, PictureWidthMm);
        lines(topic.lines, width, BodyPointSize);
        for (const Table &t : topic.tables) {
            gap(mm(2));
            table(t, width);
        }
        // Every topic ends with a 6 mm gap, the last one too, and placeGroup counts it in the
        // group's height.
        gap(mm(6));
    }

    // The title of the contents or the appendix, kept with what follows it.
    void pageTitle(const QString &text)
    {
        Block *title = paragraph(text, font(HeadingPointSize, true), m_bodyWidth, Qt::black);
        title->keepWithNext = true;
        title->kind = BlockKind::Title;
        gap(mm(3));
    }

    // The footer's page text, with 1-based page numbers filled in.
    QString pageOf(int page, int pages) const
    {
        return QStringLiteral("עמוד %1 מתוך %2").arg(page).arg(pages);
    }

    // Left to right as a whole: "13 Dec 2026" must not turn into "Dec 2026 13".
    QString dateText() const { return QChar(0x2066) + printedDate(m_document.date) + QChar(0x2069); }

    int runPages()
    {
        const bool booklet = m_document.booklet();
        // A 10 mm band at the top and one at the bottom hold the header and the footer; the body
        // region is what lies between them.
        const qreal band = mm(10); // header and footer
        const QRectF body(0, band, m_width, m_height - 2 * band);
        m_bodyWidth = body.width();
        Flow flow({body});

        // Cover and contents.
        qsizetype coverEnd = 0;
        QList<Block *> contentsNumbers;
        // Filled only after every topic is placed. The contents closures capture it and read it
        // when painting, which comes later, so they show the final page numbers.
        auto topicPages = std::make_shared<QList<int>>();
        if (booklet) {
            // The cover's title begins a third of the way down the body.
            gap(body.height() / 3);
            const Qt::Alignment centre = Qt::AlignHCenter;
            paragraph(m_document.family, font(24, true), m_bodyWidth, Qt::black, 0, centre);
            gap(mm(8));
            if (!m_document.siteName.isEmpty())
                paragraph(m_document.siteName, font(18), m_bodyWidth, Qt::black, 0, centre);
            gap(mm(4));
            paragraph(dateText(), font(14), m_bodyWidth, Qt::black, 0, centre);
            coverEnd = qsizetype(m_blocks.size());
            // Cover blocks are placed one by one, not as a group, and the contents then start on a
            // page of their own.
            for (qsizetype i = 0; i < coverEnd; ++i)
                flow.place(m_blocks[i].get());
            flow.nextPage();

            const qsizetype contentsFrom = qsizetype(m_blocks.size());
            pageTitle(QStringLiteral("תוכן העניינים"));
            const qreal numberWidth = mm(15);
            // Each entry is indented 6 mm per depth and leaves 15 mm at the left for its page
            // number; top-level entries are bold.
            for (int i = 0; i < m_document.topics.size(); ++i) {
                const Topic &t = m_document.topics[i];
                const qreal indent = mm(6) * t.depth;
                auto para = std::make_shared<Paragraph>(t.text, font(10, t.depth == 0),
                                                        m_bodyWidth - numberWidth - indent, m_device);
                const QFont numberFont = font(10);
                add(para->height(), [=](QPainter *painter, QPointF at) {
                    painter->setPen(Qt::black);
                    para->draw(painter, at + QPointF(numberWidth, 0));
                    // The page number stands at the left edge, as a book's contents.
                    painter->setFont(numberFont);
                    painter->drawText(QRectF(at.x(), at.y(), numberWidth, para->height()),
                                      Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop,
                                      QString::number(topicPages->value(i)));
                });
            }
            for (qsizetype i = contentsFrom; i < qsizetype(m_blocks.size()); ++i)
                flow.place(m_blocks[i].get());
            flow.nextPage();
        }

        // Topics, one after another; a topic that fits on a page is not split.
        // A topic with nothing under its title (a section) goes with the next.
        QList<const Block *> firstBlocks;
        qsizetype groupFrom = qsizetype(m_blocks.size());
        for (qsizetype i = 0; i < m_document.topics.size(); ++i) {
            const Topic &t = m_document.topics[i];
            m_section = t.section;
            const qsizetype from = qsizetype(m_blocks.size());
            topic(t, m_bodyWidth);
            // The first block of each topic is its title, appended in topic order, so index i here
            // matches topics[i] in the contents.
            firstBlocks.append(m_blocks[from].get());
            // The blocks of an empty topic stay pending and join the next topic's group, so a
            // section title never sits alone at a page's foot; the last topic is placed even when
            // empty.
            if (t.isEmpty() && i + 1 < m_document.topics.size())
                continue;
            flow.placeGroup(m_blocks, groupFrom, qsizetype(m_blocks.size()));
            groupFrom = qsizetype(m_blocks.size());
        }
        // The appendix starts a new page, and its fixed section name reaches the headers of its
        // pages.
        if (booklet) {
            flow.nextPage();
            m_section = QStringLiteral("נספח");
            const qsizetype from = qsizetype(m_blocks.size());
            pageTitle(QStringLiteral("נספח: קודי השירותים"));
            table(codeTable(m_document.codes), m_bodyWidth);
            flow.placeGroup(m_blocks, from, qsizetype(m_blocks.size()));
        }
        QHash<const Block *, int> firstPage;
        for (const Placed &placed : flow.placed()) {
            if (!firstPage.contains(placed.block)) // a repeated heading keeps its first page
                firstPage.insert(placed.block, placed.page);
        }
        // Pages count from 0 in the flow, so one is added for the printed number.
        for (const Block *block : firstBlocks)
            topicPages->append(firstPage.value(block) + 1);
        report(flow);

        const int pages = flow.pageCount();
        // The section a page shows in its header: that of its first topic block.
        QList<QString> pageSection(pages);
        // Walks backwards so the earliest block with a section on each page writes last and wins.
        // Cover and contents blocks carry an empty section, so their pages show the family alone.
        for (qsizetype i = flow.placed().size() - 1; i >= 0; --i) {
            const Placed &placed = flow.placed()[i];
            if (!placed.block->section.isEmpty())
                pageSection[placed.page] = placed.block->section;
        }

        QPainter painter;
        // 0 pages tells writePdf that painting failed.
        if (!painter.begin(m_device))
            return 0;
        painter.setLayoutDirection(Qt::RightToLeft);
        int current = 0;
        const QFont small = font(SmallPointSize);
        // The footer's page text runs from the right across the whole width; the date is drawn in
        // the left half.
        auto frame = [&](int page) {
            painter.setPen(Qt::darkGray);
            if (!(booklet && page == 0)) { // the cover has no header
                QString header = m_document.family;
                if (!pageSection[page].isEmpty())
                    header += QStringLiteral(" - ") + pageSection[page];
                Paragraph head(header, small, m_width, m_device);
                head.draw(&painter, QPointF(0, band - head.height() - mm(2)));
                painter.drawLine(QPointF(0, band - mm(1)), QPointF(m_width, band - mm(1)));
            }
            Paragraph foot(pageOf(page + 1, pages), small, m_width, m_device);
            foot.draw(&painter, QPointF(0, m_height - band + mm(2)));
            painter.setFont(small);
            painter.drawText(QRectF(0, m_height - band + mm(2), m_width / 2, foot.height()),
                             Qt::AlignLeft | Qt::AlignAbsolute, dateText());
        };
        // The first page exists when painting begins. Later pages are started by newPage as the
        // first block on each arrives, and each is framed before its blocks are painted.
        frame(0);
        for (const Placed &placed : flow.placed()) {
            while (current < placed.page) {
                m_device->newPage();
                frame(++current);
            }
            placed.block->paint(&painter, placed.at);
        }
        painter.end();
        return pages;
    }

    int runCard()
    {
        const qreal gutter = mm(6);
        // Two columns with a 6 mm gutter; m_bodyWidth is set to one column so pictures and tables
        // fit in it.
        const qreal columnWidth = (m_width - gutter) / 2;
        m_bodyWidth = columnWidth;
        // The font shrinks until the card fits one page; at its floor a second page says so.
        for (qreal size = CardStart;; size -= 0.5) {
            // Each try rebuilds every block at the new size.
            m_blocks.clear();
            const qreal titleHeight = cardBlocks(size, columnWidth);
            const auto flowIn = [&](qreal columnHeight) {
                // The right column comes first because the flow fills regions in order; both
                // columns start under the title.
                Flow flow({QRectF(m_width - columnWidth, titleHeight, columnWidth, columnHeight),
                           QRectF(0, titleHeight, columnWidth, columnHeight)});
                // Block 0 is the title, painted apart across the page, so the flow starts at 1.
                flow.placeGroup(m_blocks, 1, qsizetype(m_blocks.size()));
                return flow;
            };
            const qreal fullHeight = m_height - titleHeight;
            Flow flow = flowIn(fullHeight);
            // Shrinking stops at CardFloor: from 10 that is at most six tries (10, 9.5 … 7.5), and
            // the last one is kept even if it needs a second page.
            if (flow.pageCount() > 1 && size > CardFloor)
                continue;
            if (flow.pageCount() == 1) {
                // The columns balanced: the shortest height that still holds
                // the card on one page, so neither column stays mostly empty.
                qreal low = fullHeight / 2;
                qreal high = fullHeight;
                while (high - low > mm(1)) {
                    const qreal middle = (low + high) / 2;
                    (flowIn(middle).pageCount() == 1 ? high : low) = middle;
                }
                // high is the lowest height known to fit, or fullHeight if no middle height did.
                flow = flowIn(high);
            }
            report(flow);
            QPainter painter;
            if (!painter.begin(m_device))
                return 0;
            painter.setLayoutDirection(Qt::RightToLeft);
            // The title is painted at the device's top-left, above both columns.
            m_blocks[0]->paint(&painter, QPointF(0, 0));
            int current = 0;
            for (const Placed &placed : flow.placed()) {
                while (current < placed.page) {
                    m_device->newPage();
                    ++current;
                    // The note is drawn at y 0, in the band the title takes on page one, which the
                    // columns start below.
                    Paragraph note(QStringLiteral("המשך כרטיס העזר: הקודים של האתר אינם נכנסים בעמוד אחד"),
                                   font(size, true), m_width, m_device);
                    painter.setPen(Qt::black);
                    note.draw(&painter, QPointF(0, 0));
                }
                placed.block->paint(&painter, placed.at);
            }
            painter.end();
            return flow.pageCount();
        }
    }

    // The card's blocks at a font size; the first is its title across the page,
    // whose height it returns.
    qreal cardBlocks(qreal size, qreal columnWidth)
    {
        const QString title =
            QStringLiteral("כרטיס עזר - ") + m_document.family
            + (m_document.siteName.isEmpty() ? QString() : QStringLiteral(" - ") + m_document.siteName);
        // The title is 4 points larger than the body and spans the full width; its band adds 4 mm,
        // with a rule 1 mm under the text.
        auto titlePara = std::make_shared<Paragraph>(title, font(size + 4, true), m_width, m_device);
        const qreal titleHeight = titlePara->height() + mm(4);
        add(titleHeight, [titlePara, this](QPainter *painter, QPointF at) {
            painter->setPen(Qt::black);
            titlePara->draw(painter, at);
            // The rule uses absolute coordinates, which holds because the title is painted at (0,
            // 0).
            painter->drawLine(QPointF(0, titlePara->height() + mm(1)),
                              QPointF(m_width, titlePara->height() + mm(1)));
        });
        for (const CardStep &step : m_document.steps) {
            // Each action stays with its step, which is indented 3 mm from the right.
            Block *action = paragraph(step.action, font(size, true), columnWidth, Qt::black);
            action->keepWithNext = true;
            paragraph(step.step.text, font(size), columnWidth, Qt::black, mm(3));
            gap(mm(1.5));
        }
        gap(mm(2));
        Table codes = codeTable(m_document.codes);
        // The codes table starts 1.5 points under the card's size but not below CardFloor; table()
        // may shrink it further toward TableFloor.
        codes.pointSize = std::max(CardFloor, size - 1.5);
        table(codes, columnWidth);
        return titleHeight;
    }

    // Held by reference, so the Document must live as long as the Layout, as it does inside
    // paint().
    const Document &m_document;
    QPagedPaintDevice *m_device;
    QList<PlacedBlock> *m_plan;
    QString m_section; // of the blocks being made
    qreal m_mm = 1;
    qreal m_width = 0;
    qreal m_height = 0;
    // Bounds pictures and tables; runPages sets it to the body width and runCard to one column,
    // each before any block is made.
    qreal m_bodyWidth = 0;
    std::vector<std::unique_ptr<Block>> m_blocks;
};

} // namespace

// Returns the number of pages painted, or 0 when no painter could start on the device; a non-null
// plan receives every placed block except gaps.
int paint(const Document &document, QPagedPaintDevice *device, QList<PlacedBlock> *plan)
{
    Layout layout(document, device, plan);
    return layout.run();
}

// The short date format of the Hebrew (Israel) locale.
QString printedDate(const QDate &date)
{
    return QLocale(QLocale::Hebrew, QLocale::Israel).toString(date, QLocale::ShortFormat);
}

bool writePdf(const Document &document, const QString &path, QString *error)
{
    // Painted in memory, then written whole or not at all.
    QByteArray pdf;
    {
        // The scope ends the writer and the buffer before pdf is handed on.
        QBuffer file(&pdf);
        file.open(QIODevice::WriteOnly);
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm),
                                         QPageLayout::Millimeter));
        // At 300 dpi, mm() gives about 11.8 device units per millimetre.
        writer.setResolution(300);
        writer.setTitle(document.family);
        writer.setCreator(QStringLiteral("pbxguide"));
        // Zero pages means the painter could not start, and then nothing is written.
        if (paint(document, &writer) == 0) {
            if (error)
                *error = QStringLiteral("painting failed");
            return false;
        }
    }
    // The whole byte array goes to SafeFile with Existing::Replace, and its result and error are
    // passed back as they are.
    return SafeFile::write(path, pdf, SafeFile::Existing::Replace, error);
}

} // namespace Paper
