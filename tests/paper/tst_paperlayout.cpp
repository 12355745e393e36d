// The guide on paper as a reader turns its pages: no heading ends a page or
// column, a table goes on under its heading, the card's columns share the
// page, dates are Hebrew whatever the locale, and the print preview shows
// the page the PDF prints.

#include "domain/DialText.h"
#include "domain/FeatureCodes.h"
#include "domain/guide/Literal.h"
#include "domain/guide/Navigator.h"
#include "domain/paper/PaperDocument.h"
#include "domain/paper/PaperPainter.h"
#include "domain/paper/RegisterPaper.h"
#include "support/PdfText.h"

#include <QBuffer>
#include <QFile>
#include <QGlyphRun>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

using Paper::BlockKind;
using Paper::PlacedBlock;

namespace {

QList<PlacedBlock> planOf(const Paper::Document &document)
{
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter writer(&sink);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    writer.setResolution(300);
    QList<PlacedBlock> plan;
    Paper::paint(document, &writer, &plan);
    return plan;
}

QString where(const PlacedBlock &block)
{
    return QStringLiteral("page %1 column %2: %3").arg(block.page + 1).arg(block.column).arg(block.text);
}

// Why the plan breaks a page or column badly; empty when it does not.
QString badBreak(const QList<PlacedBlock> &plan)
{
    for (qsizetype i = 0; i + 1 < plan.size(); ++i) {
        const PlacedBlock &last = plan[i];
        const PlacedBlock &next = plan[i + 1];
        if (last.page == next.page && last.column == next.column)
            continue;
        if (last.kind == BlockKind::Title || last.kind == BlockKind::TableHeading)
            return QStringLiteral("ends with a heading: ") + where(last);
        if (next.kind == BlockKind::TableRow)
            return QStringLiteral("a table goes on without its heading: ") + where(next);
    }
    return {};
}

// A topic of some lines and then a table of many rows: one of the counts of
// lines puts the table's heading at the foot of the first page.
Paper::Document linesThenTable(int lines)
{
    Paper::Document document;
    document.scope = Paper::Scope::Branch;
    document.family = QStringLiteral("NT");
    document.date = QDate(2026, 12, 13);
    Paper::Topic topic;
    topic.text = topic.heading = topic.section = QStringLiteral("Topic");
    for (int i = 0; i < lines; ++i)
        topic.lines.append({Ink::Black, QStringLiteral("line %1 of the page").arg(i + 1)});
    Paper::Table table;
    table.widths = {3, 1};
    for (int r = 0; r < 60; ++r)
        table.cells.append({r == 0 ? QStringLiteral("Service") : QStringLiteral("service %1").arg(r),
                            r == 0 ? QStringLiteral("Code") : QStringLiteral("*7%1").arg(r)});
    topic.tables.append(table);
    document.topics.append(topic);
    // A section with nothing of its own before the next topic.
    Paper::Topic section;
    section.text = section.heading = section.section = QStringLiteral("Section");
    document.topics.append(section);
    Paper::Topic after = topic;
    after.tables.clear();
    after.section = section.text;
    document.topics.append(after);
    return document;
}

// The share of one page's ink that has none of the other's within reach
// pixels: the same words in the same places differ only at their edges. (Not
// the other way round: a hairline rule prints darker than it previews.)
double strayInk(const QImage &a, const QImage &b, int reach)
{
    const QImage one = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage other = b.convertToFormat(QImage::Format_Grayscale8);
    const auto ink = [](const QImage &image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.constScanLine(y)[x] < 160;
    };
    qint64 stray = 0, total = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            if (!ink(one, x, y))
                continue;
            ++total;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy) {
                for (int dx = -reach; dx <= reach && !near; ++dx)
                    near = ink(other, x + dx, y + dy);
            }
            stray += !near;
        }
    }
    return total ? double(stray) / total : 1.0;
}

qint64 inkOf(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 count = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        count += std::count_if(line, line + grey.width(), [](uchar value) { return value < 160; });
    }
    return std::max<qint64>(count, 1);
}

} // namespace

class tst_PaperLayout : public QObject {
    Q_OBJECT
private slots:
    void noHeadingEndsAPage_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("scope");
        for (const char *family : {"NT", "DT", "T7600", "SIMPLE"}) {
            QTest::addRow("%s booklet", family) << QString::fromLatin1(family) << int(Paper::Scope::Guide);
            QTest::addRow("%s card", family) << QString::fromLatin1(family) << int(Paper::Scope::Card);
        }
    }
    void noHeadingEndsAPage()
    {
        QFETCH(QString, family);
        QFETCH(int, scope);
        const std::optional<Paper::Document> document = Paper::buildDocument(
            *Paper::familyByName(family), Paper::Scope(scope), {}, defaultFeatureCodes());
        QVERIFY(document);
        const QList<PlacedBlock> plan = planOf(*document);
        QVERIFY(plan.size() > 10);
        const QString bad = badBreak(plan);
        QVERIFY2(bad.isEmpty(), qPrintable(bad));
    }

    void tableHeadingKeptAndRepeated()
    {
        int continued = 0;
        for (int lines = 0; lines <= 70; lines += 2) {
            const QList<PlacedBlock> plan = planOf(linesThenTable(lines));
            const QString bad = badBreak(plan);
            QVERIFY2(bad.isEmpty(), qPrintable(QStringLiteral("%1 lines: ").arg(lines) + bad));
            continued += int(std::count_if(
                             plan.begin(), plan.end(),
                             [](const PlacedBlock &block) { return block.kind == BlockKind::TableHeading; }))
                         - 1;
        }
        QVERIFY(continued > 0); // some tables did go on to another page
    }

    // Each column of a one-page card holds at least a third of the other's.
    void cardColumnsShareThePage_data()
    {
        QTest::addColumn<QString>("family");
        for (const char *family : {"NT", "DT", "T7600", "SIMPLE"})
            QTest::newRow(family) << QString::fromLatin1(family);
    }
    void cardColumnsShareThePage()
    {
        QFETCH(QString, family);
        const std::optional<Paper::Document> card =
            Paper::buildDocument(*Paper::familyByName(family), Paper::Scope::Card, {}, defaultFeatureCodes());
        const QList<PlacedBlock> plan = planOf(*card);
        qreal top[2] = {1e9, 1e9};
        qreal bottom[2] = {0, 0};
        for (const PlacedBlock &block : plan) {
            QCOMPARE(block.page, 0);
            top[block.column] = std::min(top[block.column], block.top);
            bottom[block.column] = std::max(bottom[block.column], block.bottom);
        }
        const qreal right = bottom[0] - top[0];
        const qreal left = bottom[1] - top[1];
        QVERIFY2(left > right / 3 && right > left / 3,
                 qPrintable(QStringLiteral("right %1, left %2").arg(right).arg(left)));
    }

    // Run under an English or C locale: the dates stay Hebrew's short form.
    void datesInHebrewShortForm()
    {
        QTemporaryDir folder;
        const QDate date(2026, 12, 13);
        std::optional<Paper::Document> card = Paper::buildDocument(
            *Paper::familyByName(QStringLiteral("NT")), Paper::Scope::Guide, {}, defaultFeatureCodes());
        card->date = date;
        const QString guide = folder.filePath(QStringLiteral("guide.pdf"));
        QVERIFY(Paper::writePdf(*card, guide));
        const QString register_ = folder.filePath(QStringLiteral("register.pdf"));
        QVERIFY(
            Paper::writeRegisterPdf(register_, {}, Paper::registerColumns(RegisterKind::Extensions), date));
        for (const QString &pdf : {guide, register_}) {
            const QString first = pdfPages(pdf).value(0);
            QVERIFY2(first.contains(QStringLiteral("13.12.2026")), qPrintable(first));
            QVERIFY(!first.contains(QStringLiteral("Dec")));
        }
        QVERIFY(pdfPages(register_).value(0).contains(QStringLiteral("PAGE NUMBER : 1")));
    }

    // Where the screen links to the manual, paper names it on the same line.
    void pagesWithTheLinkNameTheManual()
    {
        int linked = 0;
        for (const Family &family : families()) {
            for (const QString &text : Navigator::familyTree(family).textsInOrder()) {
                const Navigator::TopicView view =
                    Navigator::showTopic(text, family.value, fromView(family.title), defaultFeatureCodes());
                if (!view.page || !view.rendered.shows.contains(SurfaceControl::lblLink))
                    continue;
                ++linked;
                const std::optional<Paper::Document> page =
                    Paper::buildDocument(family, Paper::Scope::Topic, text, defaultFeatureCodes());
                QVERIFY(page);
                const QString last = page->topics[0].lines.last().text;
                QVERIFY2(last.startsWith(view.rendered.lines.last().text) && last.endsWith(u"(help.pdf)"),
                         qPrintable(last));
            }
        }
        QVERIFY(linked >= 2);
    }

    // A value that starts with a star prints star first, as it is dialled.
    void registerPrintsCodesInDialOrder()
    {
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("register.pdf"));
        const QList<RegisterEntry> entries{
            {NoEntry, QStringLiteral("*9721234567"), QStringLiteral("*9999"), QStringLiteral("#12")},
            {NoEntry, QStringLiteral("201"), QString(30, QChar(0x05D0)), QStringLiteral("KX-NT300")}};
        QVERIFY(Paper::writeRegisterPdf(pdf, entries, Paper::registerColumns(RegisterKind::Lines),
                                        QDate(2026, 12, 13)));
        QString text = pdfPages(pdf).value(0);
        text.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
        QVERIFY2(text.contains(QStringLiteral("*9721234567")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("*9999")), qPrintable(text));
    }

    // The printout leaves out isolates only where the glyphs land where the
    // isolated text puts them: numbers among Hebrew, never beside Latin,
    // signs or codes.
    void registerCellsDropOnlyNeedlessIsolates_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("number") << QStringLiteral("1234") << true;
        QTest::newRow("name and number") << QStringLiteral("כהן ישראל 12") << true;
        QTest::newRow("number first") << QStringLiteral("3 מחלקה") << true;
        QTest::newRow("joined to Hebrew") << QStringLiteral("מחלקה3") << true;
        QTest::newRow("two numbers") << QStringLiteral("12 34") << true;
        QTest::newRow("between words") << QStringLiteral("דוד 12 לוי") << true;
        QTest::newRow("Latin before") << QStringLiteral("Room 12") << false;
        QTest::newRow("currency sign") << QStringLiteral("$12 מחיר") << false;
        QTest::newRow("star code") << QStringLiteral("*9721234567") << false;
        QTest::newRow("star last") << QStringLiteral("35*") << false;
        QTest::newRow("model") << QStringLiteral("KX-NT300 טלפון") << false;
        QTest::newRow("time") << QStringLiteral("12:30 פגישה") << false;
        QTest::newRow("quote") << QStringLiteral("מנכ\"ל 5") << false;
    }
    void registerCellsDropOnlyNeedlessIsolates()
    {
        QFETCH(QString, value);
        QFETCH(bool, dropped);
        const QString isolated = isolateCodes(value);
        const QString drawn = Paper::withoutNeedlessIsolates(isolated);
        // Each visible glyph and where it lands, right to left as the register
        // draws (an isolate is drawn as an empty space, like a space).
        const auto glyphs = [](const QString &text) {
            QFont font(QStringLiteral("Arial"));
            font.setPixelSize(16);
            QTextLayout layout(text, font);
            QTextOption option;
            option.setTextDirection(Qt::RightToLeft);
            option.setWrapMode(QTextOption::NoWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            layout.createLine().setLineWidth(1000);
            layout.endLayout();
            QList<QPair<quint32, int>> placed;
            for (const QGlyphRun &run : layout.glyphRuns()) {
                const QList<quint32> indexes = run.glyphIndexes();
                const QList<quint32> space = run.rawFont().glyphIndexesForString(QStringLiteral(" "));
                for (qsizetype i = 0; i < indexes.size(); ++i) {
                    if (!space.contains(indexes[i]))
                        placed.append({indexes[i], qRound(run.positions()[i].x() * 64)});
                }
            }
            std::sort(placed.begin(), placed.end(),
                      [](const auto &a, const auto &b) { return a.second < b.second; });
            return placed;
        };
        QCOMPARE(glyphs(drawn), glyphs(isolated));
        QCOMPARE(drawn != isolated, dropped);
    }

    // Every printed cell's text keeps clear of its cell's rules, with the
    // longest values the register takes in every column.
    void registerCellsKeepClearOfTheRules()
    {
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("register.pdf"));
        QList<RegisterEntry> entries;
        for (int i = 0; i < 29; ++i) {
            const QString number = i % 2 ? QStringLiteral("*972312345678") : QString::number(1000 + i);
            // Wide letters, with and without spaces to break at.
            const QString name = i % 3 ? QString(30, QChar(0x05DD))
                                       : QString(14, QChar(0x05DE)) + u' ' + QString(15, QChar(0x05E9));
            entries.append({NoEntry, number, name, QString(30, QChar(0x05DC))});
        }
        QVERIFY(Paper::writeRegisterPdf(pdf, entries, Paper::registerColumns(RegisterKind::Extensions),
                                        QDate(2026, 12, 13)));
        QProcess render;
        render.start(QStringLiteral("pdftoppm"),
                     {"-r", "150", "-gray", "-png", "-f", "1", "-l", "1", "-singlefile", pdf,
                      folder.filePath(QStringLiteral("page"))});
        QVERIFY(render.waitForFinished(60000));
        const QImage page =
            QImage(folder.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(!page.isNull());
        const auto grey = [&page](int x, int y) { return page.constScanLine(y)[x]; };

        // The table's horizontal rules: rows dark across most of the page.
        QList<int> ruleRows;
        for (int y = 0; y < page.height(); ++y) {
            int dark = 0;
            for (int x = 0; x < page.width(); ++x)
                dark += grey(x, y) < 220;
            if (dark > page.width() / 2)
                ruleRows << y;
        }
        QVERIFY(ruleRows.size() >= 2);
        const int top = ruleRows.first(), bottom = ruleRows.last();
        // Its vertical rules: columns dark over nearly all of the table's height.
        QList<int> ruleColumns;
        for (int x = 0; x < page.width(); ++x) {
            int dark = 0;
            for (int y = top; y <= bottom; ++y)
                dark += grey(x, y) < 220;
            if (dark > (bottom - top) * 9 / 10)
                ruleColumns << x;
        }
        QVERIFY2(ruleColumns.size() >= 4, qPrintable(QString::number(ruleColumns.size())));
        const auto nearRuleRow = [&ruleRows](int y) {
            return std::any_of(ruleRows.begin(), ruleRows.end(), [y](int r) { return std::abs(r - y) <= 2; });
        };
        // Beside each rule, two and three pixels (a third of a millimetre and
        // more) away from its edge, there is no ink of a cell's text.
        for (const int x : std::as_const(ruleColumns)) {
            for (const int side : {-1, 1}) {
                if (ruleColumns.contains(x + side))
                    continue; // inside a thick rule
                for (const int away : {2, 3}) {
                    const int at = x + side * away;
                    if (at < 0 || at >= page.width() || ruleColumns.contains(at))
                        continue;
                    for (int y = top; y <= bottom; ++y) {
                        if (!nearRuleRow(y))
                            QVERIFY2(grey(at, y) > 160,
                                     qPrintable(QStringLiteral("ink at %1,%2 beside the rule at x %3")
                                                    .arg(at)
                                                    .arg(y)
                                                    .arg(x)));
                    }
                }
            }
        }
    }

    // The preview replays pages it recorded; what it shows is what the PDF prints.
    void previewShowsWhatPrints()
    {
        // A page of steps with bullets and codes, under a header of Hebrew and Latin.
        const Family &family = *Paper::familyByName(QStringLiteral("NT"));
        std::optional<Paper::Document> document;
        for (const QString &text : Navigator::familyTree(family).textsInOrder()) {
            document = Paper::buildDocument(family, Paper::Scope::Topic, text, defaultFeatureCodes());
            const auto stepWithCode = [](const RenderedLine &line) {
                return line.text.contains(QChar(BulletChar)) && line.text.contains(u'*');
            };
            if (document
                && std::any_of(document->topics[0].lines.begin(), document->topics[0].lines.end(),
                               stepWithCode))
                break;
            document.reset();
        }
        QVERIFY(document);

        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("page.pdf"));
        QVERIFY(Paper::writePdf(*document, pdf));
        QProcess render;
        render.start(QStringLiteral("pdftoppm"),
                     {"-r", "100", "-gray", "-png", "-f", "1", "-l", "1", "-singlefile", pdf,
                      folder.filePath(QStringLiteral("printed"))});
        QVERIFY(render.waitForFinished(60000));
        const QImage printed(folder.filePath(QStringLiteral("printed.png")));
        QVERIFY(!printed.isNull());

        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        QPrintPreviewWidget preview(&printer);
        connect(&preview, &QPrintPreviewWidget::paintRequested, this,
                [&document](QPrinter *target) { Paper::paint(*document, target); });
        preview.updatePreview();
        QCOMPARE(preview.pageCount(), pdfPageCount(pdf));
        auto *view = preview.findChild<QGraphicsView *>();
        QVERIFY(view && view->scene());
        // The first page: the item nearest the scene's top.
        QGraphicsItem *page = nullptr;
        for (QGraphicsItem *item : view->scene()->items()) {
            if (!item->parentItem() && (!page || item->scenePos().y() < page->scenePos().y()))
                page = item;
        }
        QVERIFY(page);
        const QSizeF paper = printer.pageLayout().fullRectPixels(printer.resolution()).size();
        QImage shown(printed.size(), QImage::Format_RGB32);
        shown.fill(Qt::white);
        {
            QPainter painter(&shown);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            view->scene()->render(&painter, QRectF(QPointF(0, 0), shown.size()),
                                  QRectF(page->scenePos(), paper));
        }
        const double share = strayInk(shown, printed, 2);
        if (share >= 0.01) {
            shown.save(folder.filePath(QStringLiteral("shown.png")));
            folder.setAutoRemove(false);
        }
        QVERIFY2(share < 0.01, qPrintable(QStringLiteral("%1 of the preview's ink is not on paper; see %2")
                                              .arg(share)
                                              .arg(folder.path())));
        // And the preview leaves nothing out: as much ink, give or take its edges.
        const double ratio = double(inkOf(shown)) / inkOf(printed);
        QVERIFY2(ratio > 0.7 && ratio < 1.4, qPrintable(QString::number(ratio)));
    }
};

QTEST_MAIN(tst_PaperLayout)
#include "tst_paperlayout.moc"
