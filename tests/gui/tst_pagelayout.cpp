// Where the pages put things on the page surface: the empty line a CR LF
// leaves, the text under the display picture, and the link level with the
// line it completes.

#include "domain/guide/PhoneModels.h"
#include "support/TestFolder.h"
#include "support/gui/GuiTestBase.h"
#include "support/gui/GuideClicks.h"
#include "support/gui/GuideControls.h"
#include "support/gui/TestSession.h"
#include "widgets/CaptionLabel.h"
#include "widgets/PageSurface.h"
#include "windows/Session.h"
#include "windows/guide/GuideWindow.h"

#include <QLabel>
#include <QSvgWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Whether anything darker than the background is drawn in a band of the surface.
bool inked(const QImage &image, int top, int height)
{
    // A pixel counts as ink when its gray level is below 160 of 255. The scan returns true at the
    // first such pixel, and any part of the band below the image's bottom counts as empty.
    for (int y = top; y < top + height && y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 160)
                return true;
        }
    }
    return false;
}

// Gives the family button the test presses before the model's node. Names starting with NT or DT
// have their own buttons, and every other model goes under cmdT7600.
QString familyOf(const QString &model)
{
    if (model.startsWith(u"NT"))
        return QStringLiteral("cmdNT");
    if (model.startsWith(u"DT"))
        return QStringLiteral("cmdDT");
    return QStringLiteral("cmdT7600");
}

} // namespace

class tst_PageLayout : public GuiTestBase {
    Q_OBJECT

private:
    // A fresh window for each test function, made in init and destroyed in cleanup.
    std::unique_ptr<GuideWindow> guide;

private slots:
    void init()
    {
        GuiTestBase::init();
        // The session gets the default feature codes before the window is built from it.
        session().FeatureCodes = defaultFeatureCodes();
        guide = std::make_unique<GuideWindow>(inFolder(session(), folder().path()));
        guide->show();
        QVERIFY(QTest::qWaitForWindowExposed(guide.get()));
    }
    void cleanup()
    {
        // The window is destroyed before GuiTestBase::cleanup runs, the reverse of the order in
        // init.
        guide.reset();
        GuiTestBase::cleanup();
    }

    // A text that ends in CR LF: the surface starts a new line at it, and the
    // print then ends its own line, so an empty line follows.
    void crLfLeavesAnEmptyLine()
    {
        PageSurface *surface = control<PageSurface>(guide.get(), "picText");
        surface->clear();
        surface->setDrawingColour(Qt::black);
        for (const QString &text : {QStringLiteral("first\r\n"), QStringLiteral("second"),
                                    QStringLiteral("third\r\n"), QStringLiteral("fourth")})
            surface->printLine(text);
        QList<int> rows;
        for (const PageSurface::PrintedLine &line : surface->printedLines())
            rows << line.row;
        // "first\r\n" lands on row 0. Its CR LF starts a new line and the print ends another, so
        // "second" lands on row 2. "third\r\n" then takes row 3 and "fourth" row 5.
        QCOMPARE(rows, (QList<int>{0, 2, 3, 5}));

        const QImage image = surface->grab().toImage();
        const int pitch = PageSurface::linePitch();
        const int top = PageSurface::topMargin();
        // Rows 0, 2, 3 and 5 carry ink. Rows 1 and 4 are the empty lines, and row 6, past the last
        // line, must be empty too.
        const QList<bool> drawn{true, false, true, true, false, true, false};
        for (int row = 0; row < drawn.size(); ++row)
            QVERIFY2(inked(image, top + row * pitch, pitch) == drawn[row], qPrintable(QString::number(row)));
        QVERIFY(!inked(image, 0, top)); // the first line keeps off the top edge
    }

    // The lock page: its first line and its sixth end in CR LF.
    void lockPageLeavesTwoEmptyLines()
    {
        clickNode(control<QTreeWidget>(guide.get(), "TVW1"), QStringLiteral("נעילת/שחרור שלוחה"));
        QList<int> rows;
        for (const PageSurface::PrintedLine &line :
             control<PageSurface>(guide.get(), "picText")->printedLines())
            rows << line.row;
        // Eleven lines fill rows 0 to 12. Row 1, after the first line, and row 7, after the sixth,
        // are the empty lines left by their CR LF.
        QCOMPARE(rows, (QList<int>{0, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}));
        const QImage image = control<PageSurface>(guide.get(), "picText")->grab().toImage();
        const int pitch = PageSurface::linePitch();
        const int top = PageSurface::topMargin();
        QVERIFY(inked(image, top, pitch));
        QVERIFY(!inked(image, top + pitch, pitch));
        QVERIFY(inked(image, top + 2 * pitch, pitch));
        QVERIFY(!inked(image, top + 7 * pitch, pitch));
    }

    // The display pages print under the picture; the link stands on the row
    // of the line it completes.
    void displayPagesAroundThePicture_data()
    {
        // link says whether the page shows lblLink.
        QTest::addColumn<QString>("topic");
        QTest::addColumn<bool>("link");
        QTest::newRow("PROG") << "PROG" << true;
        QTest::newRow("INFO") << "INFO" << false;
        QTest::newRow("RING") << "RING" << false;
        QTest::newRow("Personal Directory") << "Personal Directory" << false;
        QTest::newRow("Feature Access") << "Feature Access" << true;
        QTest::newRow("Outgoing Calls") << "Outgoing Calls" << false;
    }
    void displayPagesAroundThePicture()
    {
        QFETCH(QString, topic);
        QFETCH(bool, link);
        clickNode(control<QTreeWidget>(guide.get(), "TVW1"), topic);
        QVERIFY(control<QSvgWidget>(guide.get(), "imgScreen")->isVisible());
        QCOMPARE(control<QLabel>(guide.get(), "lblLink")->isVisible(), link);

        const int pitch = PageSurface::linePitch();
        // Row 12 is the first row below the picture. Only lines with text must start there; empty
        // lines may take rows above it.
        const int firstTextRow = 12;
        const QList<PageSurface::PrintedLine> lines =
            control<PageSurface>(guide.get(), "picText")->printedLines();
        for (const PageSurface::PrintedLine &line : lines) {
            if (!line.text.isEmpty())
                QVERIFY(line.row >= firstTextRow);
        }
        // The picture must end above the top of row 12's band.
        QVERIFY(control<QSvgWidget>(guide.get(), "imgScreen")->geometry().bottom()
                < PageSurface::topMargin() + firstTextRow * pitch);
        // Nothing is printed beside the picture: only below it.
        const QImage image = control<PageSurface>(guide.get(), "picText")->grab().toImage();
        const QRect picture = control<QSvgWidget>(guide.get(), "imgScreen")->geometry();
        // The strip to the right of the picture, from the top down to the picture's bottom, is cut
        // out and must carry no ink.
        QVERIFY(
            !inked(image.copy(picture.right() + 1, 0, image.width() - picture.right() - 1, picture.bottom()),
                   0, picture.bottom()));
        if (link) {
            // The completed line stands on row 18. The link label's y equals that row's top, so
            // both share one line.
            QCOMPARE(lines.last().row, 18);
            QCOMPARE(control<QLabel>(guide.get(), "lblLink")->y(),
                     PageSurface::topMargin() + lines.last().row * pitch);
            // The link and the line it completes do not run into each other.
            const QFontMetrics metrics(control<PageSurface>(guide.get(), "picText")->font());
            // The line is placed against the right margin, so its left edge is the surface width
            // less the text's advance less that margin.
            const int textLeft = control<PageSurface>(guide.get(), "picText")->width()
                                 - metrics.horizontalAdvance(lines.last().text) - PageSurface::rightMargin();
            const QLabel *label = control<QLabel>(guide.get(), "lblLink");
            // The link's text ends at the label's x plus its contents offset plus the advance of
            // its text.
            const int linkRight = label->x() + label->contentsRect().left()
                                  + QFontMetrics(label->font()).horizontalAdvance(label->text());
            QVERIFY2(linkRight < textLeft, qPrintable(QStringLiteral("%1 %2").arg(linkRight).arg(textLeft)));
        }
    }

    // A model page's features: a wrapped bullet line goes on under its text,
    // not under the bullet, and no line comes near the photograph.
    void modelFeaturesHangAndKeepClearOfThePhoto_data()
    {
        QTest::addColumn<QString>("model");
        // There is one row per entry of phoneModels, named and keyed by the model's topic.
        for (const PhoneModel &model : phoneModels())
            QTest::newRow(qPrintable(QStringView(model.topic).toString()))
                << QStringView(model.topic).toString();
    }
    void modelFeaturesHangAndKeepClearOfThePhoto()
    {
        QFETCH(QString, model);
        const PhoneModel *data = findPhoneModel(model);
        QVERIFY(data);
        // The model's family button is pressed first, then the model's node in the tree.
        clickButton(guide.get(), familyOf(model));
        clickNode(control<QTreeWidget>(guide.get(), "TVW1"), model);
        auto *label = control<CaptionLabel>(guide.get(), "lblNT");
        QVERIFY(label->isVisible());
        // As it shows on its panel: the label itself leaves its background unpainted.
        const QImage image = label->parentWidget()->grab(label->geometry()).toImage();
        // The grab is in device pixels, so the logical measures below are multiplied by ratio
        // where they meet image coordinates.
        const qreal ratio = image.devicePixelRatio();
        const int right = int(label->contentsRect().right() * ratio);
        const QFontMetrics metrics(label->font());
        // hang is the width of the bullet and its space. Continuation lines must stay back from
        // the right edge by about this much.
        const int hang = metrics.horizontalAdvance(QStringLiteral("\u2022 "));
        // pitch is the mean line height, kept as a real number so line offsets do not pile up
        // rounding errors.
        const qreal pitch = label->textHeight() / label->lineCount();
        const int top = label->contentsRect().top();

        // Each line's ink, from the top: its leftmost and rightmost inked x.
        const QStringList paragraphs = label->text().split(QStringLiteral("\r\n"));
        int line = 0;
        int lines = 0;
        for (const QString &paragraph : paragraphs) {
            const int first = line;
            CaptionLabel one;
            one.setFont(label->font());
            one.setWordWrap(true);
            one.setLayoutDirection(label->layoutDirection());
            one.setContentsMargins(label->contentsMargins());
            one.resize(label->size());
            one.setText(paragraph);
            // An empty paragraph still takes one line.
            const int count = paragraph.isEmpty() ? 1 : one.lineCount();
            line += count;
            lines += count;
            // Only bullet paragraphs that wrapped have continuation lines to check.
            if (!paragraph.startsWith(QStringLiteral("\u2022 ")) || count < 2)
                continue;
            // Checking starts from the paragraph's second line, since the first line carries the
            // bullet.
            for (int l = first + 1; l < first + count; ++l) {
                int inkRight = -1;
                // This is line l's band in device pixels, trimmed by one pixel at each end so ink
                // from the neighbouring lines is not counted.
                for (int y = int((top + l * pitch) * ratio) + 1;
                     y < int((top + (l + 1) * pitch) * ratio) - 1 && y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        if (qGray(image.pixel(x, y)) < 160)
                            inkRight = qMax(inkRight, x);
                    }
                }
                // The line must carry ink, and its rightmost ink must stop hang - 2 logical pixels
                // short of the right edge. For example, with hang 10, ratio 2 and right 400, ink
                // must end before x 384.
                QVERIFY2(inkRight >= 0 && inkRight < right - (hang - 2) * ratio,
                         qPrintable(QStringLiteral("%1, line %2: ink to %3, text edge %4")
                                        .arg(paragraph)
                                        .arg(l)
                                        .arg(inkRight)
                                        .arg(right - hang * ratio)));
            }
        }
        // The per-paragraph counts must add up to the label's own count, or the line indices used
        // above were off.
        QCOMPARE(lines, label->lineCount());

        // The features' text keeps a clear gap from the photograph at its left.
        QWidget *panel = label->parentWidget();
        const QImage page = panel->grab().toImage();
        const qreal pageRatio = page.devicePixelRatio();
        // The label paints its text alone, on nothing.
        const QImage own = label->grab().toImage();
        // textLeft starts at the full width and only shrinks. Each row scans only left of the best
        // so far and stops at its first opaque dark pixel, which leaves the leftmost ink of the
        // text.
        int textLeft = own.width();
        for (int y = 0; y < own.height(); ++y) {
            for (int x = 0; x < textLeft; ++x) {
                if (qAlpha(own.pixel(x, y)) > 128 && qGray(own.pixel(x, y)) < 160) {
                    textLeft = x;
                    break;
                }
            }
        }
        // This converts the result into the page image's pixels: the label's x is scaled by
        // pageRatio, and the offset is rescaled from the label image's own ratio.
        textLeft = int(label->x() * pageRatio) + int(textLeft * pageRatio / own.devicePixelRatio());
        // Photos are named Image1_0 upward, and only the visible ones are measured.
        for (int i = 0; i < ModelPhotoCount; ++i) {
            QWidget *photo = control<QSvgWidget>(guide.get(), QStringLiteral("Image1_%1").arg(i));
            if (!photo->isVisible())
                continue;
            const QImage drawn = photo->grab().toImage();
            int photoRight = -1;
            for (int y = 0; y < drawn.height(); ++y) {
                // Each row is scanned from the right and stops at its first opaque pixel lighter
                // than gray 235 would exclude. This threshold is looser than the one for text, so
                // pale parts of the photo count. Columns already beaten by photoRight are skipped.
                for (int x = drawn.width() - 1; x > photoRight; --x) {
                    const QRgb pixel = drawn.pixel(x, y);
                    if (qAlpha(pixel) > 128 && qGray(pixel) < 235) {
                        photoRight = x;
                        break;
                    }
                }
            }
            const int photoInkRight =
                int(photo->x() * pageRatio) + int(photoRight * pageRatio / drawn.devicePixelRatio());
            // The gap between the photo's rightmost ink and the text's leftmost ink must be at
            // least 6 logical pixels, scaled into page pixels.
            QVERIFY2(
                textLeft - photoInkRight >= 6 * pageRatio,
                qPrintable(QStringLiteral("text from %1, photo to %2").arg(textLeft).arg(photoInkRight)));
        }
    }
};

QTEST_MAIN(tst_PageLayout)
#include "tst_pagelayout.moc"
