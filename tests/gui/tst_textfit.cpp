// What a Hebrew reader sees: codes read in the order they are dialled, and
// no text of the guide is cut by its box. Every page of every family, every
// tree node, every heading and every reference-table cell is laid out at the
// size the window gives it; ctest runs this at scale 1 and at scale 2.

#include "domain/DialText.h"
#include "support/TestFolder.h"
#include "support/gui/GuiTestBase.h"
#include "support/gui/GuideControls.h"
#include "support/gui/TestSession.h"
#include "support/gui/Typing.h"
#include "widgets/CaptionLabel.h"
#include "widgets/FittedLabel.h"
#include "widgets/FoundList.h"
#include "widgets/Grid.h"
#include "widgets/Look.h"
#include "widgets/PageSurface.h"
#include "widgets/PictureButton.h"
#include "windows/Session.h"
#include "windows/guide/GuideWindow.h"
#include "windows/guide/ReferenceTables.h"
#include "windows/main/MainWindow.h"
#include "windows/main/SearchBar.h"
#include "windows/main/SearchEntries.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// How many lines a text's bounding rectangle holds.
int wrappedLines(const QRect &needed, const QFontMetrics &metrics)
{
    return qMax(1, qRound(qreal(needed.height() + metrics.leading()) / metrics.lineSpacing()));
}

// The x of each character of text as drawn in a right-to-left line: the left
// edge of the glyphs it became.
QList<qreal> drawnLeft(const QString &text, const QFont &font)
{
    const QString drawn = isolateCodes(text);
    QTextLayout layout(drawn, font);
    QTextOption option(Qt::AlignRight | Qt::AlignAbsolute);
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine().setLineWidth(1000);
    layout.endLayout();
    QList<qreal> left;
    qsizetype at = 0;
    for (const QChar ch : text) {
        while (drawn[at] != ch)
            ++at;
        const QList<QGlyphRun> runs = layout.glyphRuns(int(at), 1);
        left << (runs.isEmpty() ? -1 : runs.first().boundingRect().left());
        ++at;
    }
    return left;
}

// The visual order, left to right, of the characters of text that are in chars.
QString visualOrder(const QString &text, const QString &chars, const QFont &font)
{
    const QList<qreal> left = drawnLeft(text, font);
    QList<qsizetype> picked;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (chars.contains(text[i]))
            picked << i;
    }
    std::stable_sort(picked.begin(), picked.end(),
                     [&](qsizetype a, qsizetype b) { return left[a] < left[b]; });
    QString order;
    for (const qsizetype i : picked)
        order += text[i];
    return order;
}

// Whether a label's text fits its box: on one line, or wrapped within its height.
bool labelFits(const QLabel *label, QString *why)
{
    if (const auto *fitted = qobject_cast<const FittedLabel *>(label)) {
        const QFontMetricsF metrics(fitted->shownFont());
        const qreal room = fitted->contentsRect().width() - qMax(fitted->indent(), 0) - 2 * fitted->margin();
        *why = QStringLiteral("%1 at %2 pt in %3")
                   .arg(fitted->shownText())
                   .arg(fitted->shownFont().pointSizeF())
                   .arg(room);
        return metrics.horizontalAdvance(fitted->shownText()) <= room
               && fitted->shownFont().pointSizeF() >= 8;
    }
    if (const auto *caption = qobject_cast<const CaptionLabel *>(label)) {
        *why = QStringLiteral("%1: needs %2 in %3")
                   .arg(caption->text())
                   .arg(caption->textHeight())
                   .arg(caption->contentsRect().height());
        return caption->textHeight() <= caption->contentsRect().height();
    }
    const QRect box =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const QFontMetrics metrics(label->font());
    const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
    const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), 10000), flags, label->text());
    *why = QStringLiteral("%1: needs %2×%3 in %4×%5")
               .arg(label->text())
               .arg(needed.width())
               .arg(needed.height())
               .arg(box.width())
               .arg(box.height());
    return needed.width() <= box.width() && needed.height() <= box.height() + 2;
}

// The last piece of a line that wraps in width, or an empty text when it does not wrap.
QString hangingPiece(const QString &line, const QFont &font, int width)
{
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine piece = layout.createLine(); piece.isValid(); piece = layout.createLine())
        piece.setLineWidth(width);
    layout.endLayout();
    if (layout.lineCount() < 2)
        return {};
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    return line.mid(last.textStart(), last.textLength()).trimmed();
}

} // namespace

class tst_TextFit : public GuiTestBase {
    Q_OBJECT

private:
    std::unique_ptr<GuideWindow> guide;

    QStringList nodeTexts() const
    {
        QStringList texts;
        for (QTreeWidgetItemIterator it(control<QTreeWidget>(guide.get(), "TVW1")); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    }

    // Every visible label of the guide fits its box; every visible grid cell its cell.
    void verifyShownTextsFit(const QString &where)
    {
        for (const QLabel *label : guide->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(guide.get()) || label->text().isEmpty()
                || label->pixmap().toImage().width() > 0)
                continue;
            QString why;
            QVERIFY2(labelFits(label, &why), qPrintable(where + u' ' + label->objectName() + u' '
                                                        + why.replace(u'\r', u' ').replace(u'\n', u'/')));
        }
        for (const Grid *grid : guide->findChildren<Grid *>()) {
            if (!grid->isVisibleTo(guide.get()))
                continue;
            for (int r = 0; r < grid->rows(); ++r) {
                for (int c = 0; c < grid->cols(); ++c) {
                    const QString text = grid->textMatrix(r, c);
                    if (text.isEmpty() || grid->isColumnHidden(c))
                        continue;
                    const int width = grid->columnWidth(c);
                    int height = grid->horizontalHeader()->height();
                    if (r > 0) {
                        // A merged run shows its text once, over all its rows.
                        const QRect cell = grid->visualRect(grid->model()->index(r - 1, c));
                        if (cell.top() < grid->rowViewportPosition(r - 1))
                            continue;
                        height = cell.height() + 1;
                    }
                    const QFontMetrics metrics(grid->cellFont(r, c));
                    // The cell keeps a few pixels of margin on each side.
                    const QRect needed = metrics.boundingRect(QRect(0, 0, width - 8, 10000),
                                                              grid->wordWrap() ? Qt::TextWordWrap : 0, text);
                    // A line that wraps leaves more than a word, and no slash, on its last line.
                    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\\r?\\n")))) {
                        const QString piece = hangingPiece(line, grid->cellFont(r, c), width - 8);
                        const bool words = piece.contains(u' ') || piece.contains(QChar(0x00A0));
                        QVERIFY2(piece.isEmpty() || (words && !piece.startsWith(u'/')),
                                 qPrintable(QStringLiteral("%1 %2 [%3,%4] %5 leaves %6")
                                                .arg(where, grid->objectName())
                                                .arg(r)
                                                .arg(c)
                                                .arg(line, piece)));
                    }
                    QVERIFY2(needed.width() <= width - 8 && needed.height() <= height,
                             qPrintable(QStringLiteral("%1 %2 [%3,%4] %5: %6×%7 in %8×%9")
                                            .arg(where, grid->objectName())
                                            .arg(r)
                                            .arg(c)
                                            .arg(text)
                                            .arg(needed.width())
                                            .arg(needed.height())
                                            .arg(width - 8)
                                            .arg(height)));
                }
            }
        }
    }

private slots:
    void init()
    {
        GuiTestBase::init();
        session().FeatureCodes = defaultFeatureCodes();
        guide = std::make_unique<GuideWindow>(inFolder(session(), folder().path()));
        // The reference tables, as the main window's start-up fills them.
        guide->tables().FillLetterTable();
        guide->tables().FillProgButtons();
        guide->tables().FillTklali();
        guide->show();
        QVERIFY(QTest::qWaitForWindowExposed(guide.get()));
    }
    void cleanup()
    {
        guide.reset();
        GuiTestBase::cleanup();
    }

    // Read back from the laid-out line: a code's star comes first from the
    // left, as it is dialled; a code typed star last shows star first too; a
    // range, a model and a key name keep their order.
    void codesReadInDialOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("chars");
        QTest::addColumn<QString>("order");
        QTest::newRow("star code") << QStringLiteral("חייג *52") << "*52"
                                   << "*52";
        QTest::newRow("star code in a step")
            << QStringLiteral("• חייג *40 + מספר קבוצת השלוחה (2 ספרות)") << "*40"
            << "*40";
        QTest::newRow("typed star last") << QStringLiteral("חייג 35*") << "*35"
                                         << "*35";
        QTest::newRow("hash after a number") << QStringLiteral("• הקש סיסמה (4 ספרות) + #") << "4#"
                                             << "#4";
        QTest::newRow("code, choice, hash") << QStringLiteral("780 + 0/1/2/3 + #") << "#0123/78"
                                            << "#0/1/2/3780";
        QTest::newRow("range") << QStringLiteral("הכנס דקות (00-59)") << "0-59"
                               << "00-59";
        QTest::newRow("key name") << QStringLiteral("לחץ על כפתור [SP-PHONE]") << "SPHONE-"
                                  << "SP-PHONE";
        QTest::newRow("model") << QStringLiteral("טלפונים דיגיטליים KX-T7600") << "KXT7600-"
                               << "KX-T7600";
        // A Latin phrase with a number keeps its order, alone or in Hebrew.
        QTest::newRow("Latin name") << QStringLiteral("Room 12") << "Rm12"
                                    << "Rm12";
        QTest::newRow("number first") << QStringLiteral("12 Main St") << "12MS"
                                      << "12MS";
        QTest::newRow("two numbers") << QStringLiteral("Room 12 Ext 5") << "R12E5"
                                     << "R12E5";
        QTest::newRow("phrase in Hebrew") << QStringLiteral("חדר Room 12 קומה") << "Rm12"
                                          << "Rm12";
        QTest::newRow("codes apart") << QStringLiteral("חייג *52 או *53") << "*235"
                                     << "*53*52";
    }
    void codesReadInDialOrder()
    {
        QFETCH(QString, text);
        QFETCH(QString, chars);
        QFETCH(QString, order);
        QCOMPARE(visualOrder(text, chars, control<PageSurface>(guide.get(), "picText")->font()), order);
    }

    // The guide's pages draw their codes so too: "*52" of the park page has
    // its star at the left of its digits on the surface.
    void surfaceDrawsCodesInDialOrder()
    {
        PageSurface *surface = control<PageSurface>(guide.get(), "picText");
        surface->clear();
        surface->printLine(QStringLiteral("חייג *52"));
        QCOMPARE(surface->printedLines().first().text, QStringLiteral("חייג *52")); // the text stays
        surface->setMarks({{{5, 1}}});                                              // the star
        const QImage marked = surface->grab().toImage();
        surface->setMarks({{{6, 2}}}); // the digits
        const QImage digits = surface->grab().toImage();
        const auto markedLeft = [](const QImage &image) {
            for (int x = 0; x < image.width(); ++x) {
                for (int y = 0; y < image.height(); ++y) {
                    if (image.pixel(x, y) == qRgb(255, 236, 110))
                        return x;
                }
            }
            return -1;
        };
        const int star = markedLeft(marked);
        const int number = markedLeft(digits);
        QVERIFY(star >= 0 && number >= 0);
        QVERIFY2(star < number, qPrintable(QStringLiteral("%1 %2").arg(star).arg(number)));
    }

    // Every node of every family, each page it shows, and its heading.
    void everyPageHeadingAndNodeFits()
    {
        int pages = 0;
        for (PictureButton *family :
             {control<PictureButton>(guide.get(), "cmdNT"), control<PictureButton>(guide.get(), "cmdDT"),
              control<PictureButton>(guide.get(), "cmdT7600"),
              control<PictureButton>(guide.get(), "cmdSimple")}) {
            family->click();
            verifyShownTextsFit(family->objectName());
            for (const QString &node : nodeTexts()) {
                guide->ShowTopic(node);
                ++pages;
                const QString where = family->objectName() + u' ' + node;
                verifyShownTextsFit(where);
                PageSurface *surface = control<PageSurface>(guide.get(), "picText");
                const int rows = (surface->height() - PageSurface::topMargin()) / PageSurface::linePitch();
                for (const PageSurface::PrintedLine &line : surface->printedLines()) {
                    const int lineRows = int(line.text.count(QStringLiteral("\r\n"))) + 1;
                    for (int row = line.row; row < line.row + lineRows; ++row) {
                        QVERIFY2(row < rows, qPrintable(where));
                        QVERIFY2(surface->textLeft(row) >= 0, qPrintable(where));
                    }
                }
            }
        }
        QVERIFY(pages > 200);
    }

    // A heading too wide for its band shrinks, then is elided in the middle;
    // the whole text stays the label's.
    void longHeadingShrinksThenElides()
    {
        auto *heading = qobject_cast<FittedLabel *>(control<QLabel>(guide.get(), "lblKot"));
        QVERIFY(heading);
        const QString text = QString(12, u'א') + QStringLiteral(" מספרים לחיוג מקוצר מערכתי ");
        heading->setText(text.repeated(2));
        QVERIFY(heading->shownFont().pointSizeF() < heading->font().pointSizeF());
        QCOMPARE(heading->shownText(), heading->text());
        heading->setText(text.repeated(6));
        QCOMPARE(heading->text(), text.repeated(6));
        QVERIFY(heading->shownText().contains(u'…'));
        QVERIFY(heading->shownText().startsWith(text.left(10)));
    }

    // The print menu reads right to left: each item whole in its row, and
    // room on its left for the PDF submenu, which opens that way.
    void printMenuFitsRightToLeft()
    {
        auto *menu = guide->findChild<QMenu *>(QStringLiteral("printMenu"));
        auto *pdf = guide->findChild<QMenu *>(QStringLiteral("pdfMenu"));
        QVERIFY(menu && pdf);
        const QRect screen = guide->screen()->availableGeometry();
        menu->popup(screen.topLeft() + QPoint(4, 40));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        for (QMenu *shown : {menu, pdf}) {
            QCOMPARE(shown->layoutDirection(), Qt::RightToLeft);
            for (QAction *action : shown->actions()) {
                if (action->isSeparator())
                    continue;
                const QString text = QString(action->text()).remove(u'&');
                const int needed = shown->fontMetrics().horizontalAdvance(text);
                QVERIFY2(needed < shown->actionGeometry(action).width(), qPrintable(text));
            }
        }
        // (A screen too narrow for both leaves the menu at its right edge.)
        if (screen.width() >= menu->width() + pdf->sizeHint().width())
            QVERIFY2(menu->x() - screen.left() >= pdf->sizeHint().width(),
                     qPrintable(QStringLiteral("%1 left of the menu").arg(menu->x() - screen.left())));
        else
            QCOMPARE(menu->geometry().right(), screen.right());
        menu->close();
    }

    void treeNodesFitTheTreeWidth()
    {
        for (PictureButton *family :
             {control<PictureButton>(guide.get(), "cmdNT"), control<PictureButton>(guide.get(), "cmdDT"),
              control<PictureButton>(guide.get(), "cmdT7600"),
              control<PictureButton>(guide.get(), "cmdSimple")}) {
            family->click();
            QTreeWidget *tree = control<QTreeWidget>(guide.get(), "TVW1");
            // The style keeps a margin on either side of an item's text.
            const int margins =
                2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
            tree->expandAll();
            tree->doItemsLayout();
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                const QString text = (*it)->text(0);
                const QRect rect = tree->visualItemRect(*it);
                QVERIFY2(rect.left() >= 0 && rect.right() < tree->viewport()->width(), qPrintable(text));
                const int room = rect.width() - margins;
                const QRect needed =
                    tree->fontMetrics().boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, text);
                QVERIFY2(needed.width() <= room
                             && wrappedLines(needed, tree->fontMetrics()) * tree->fontMetrics().height()
                                    <= rect.height(),
                         qPrintable(QStringLiteral("%1: %2×%3 in %4×%5")
                                        .arg(text)
                                        .arg(needed.width())
                                        .arg(needed.height())
                                        .arg(rect.width())
                                        .arg(rect.height())));
            }
            // The chosen node is in sight, with no scroll bar across it.
            QTreeWidgetItem *last = *QTreeWidgetItemIterator(tree, QTreeWidgetItemIterator::All);
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                last = *it;
            tree->setCurrentItem(last);
            tree->scrollToItem(last);
            QVERIFY(tree->viewport()->rect().contains(tree->visualItemRect(last)));
            QVERIFY(!tree->horizontalScrollBar()->isVisible());
            tree->collapseAll();
        }
    }

    // Every row of the search drop-down shows its title and its reason whole
    // in the list's width, in the fonts and the form (codes as isolates) it
    // draws them in, and one line of each fits its half of the row.
    void searchDropDownRowsFit_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        QTest::newRow("a word of many topics") << QStringLiteral("שיחה") << true;
        QTest::newRow("a code") << QStringLiteral("*7") << true;
        QTest::newRow("a word of the register") << QStringLiteral("שלוחה") << true;
        QTest::newRow("nothing found") << QStringLiteral("zzzzqx") << false;
    }
    void searchDropDownRowsFit()
    {
        QFETCH(QString, query);
        QFETCH(bool, found);
        guide.reset();
        MainWindow *window = startMainWindow();
        // The guide comes up by itself: searched for before, it would close the list.
        QTRY_VERIFY(window->guide() && window->guide()->isVisible());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *field = window->findChild<QLineEdit *>(QStringLiteral("txtFind"));
        auto *list = window->findChild<FoundList *>(QStringLiteral("lstFound"));
        QVERIFY(field && list);
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(field->hasFocus());
        typeText(field, query);
        QTRY_VERIFY(!window->searchBar()->entries().reading());
        QTRY_VERIFY(list->isVisible() && !list->rows().isEmpty());

        QCOMPARE(std::any_of(list->rows().begin(), list->rows().end(),
                             [](const FoundList::Row &row) { return row.kind == FoundList::Row::Item; }),
                 found);
        const int margin = 6; // the list's own, on each side of a text
        const int room = list->viewport()->width() - 2 * margin;
        for (int i = 0; i < list->rows().size(); ++i) {
            const FoundList::Row &row = list->rows()[i];
            const auto shown = [&](const QString &text) {
                return list->drawnForm() ? list->drawnForm()(text) : text;
            };
            const QList<std::pair<QString, QFont>> texts =
                row.kind == FoundList::Row::Item
                    ? QList<std::pair<QString, QFont>>{{row.title, Look::arial(10.5, true)},
                                                       {row.detail, Look::arial(9)}}
                    : QList<std::pair<QString, QFont>>{{row.title, row.kind == FoundList::Row::Heading
                                                                       ? Look::arial(10, true)
                                                                       : Look::arial(9)}};
            const int height = list->visualItemRect(list->item(i)).height();
            for (const auto &[text, font] : texts) {
                const QFontMetricsF metrics(font);
                QVERIFY2(metrics.horizontalAdvance(shown(text)) <= room,
                         qPrintable(QStringLiteral("%1: \"%2\" %3 in %4")
                                        .arg(query, text)
                                        .arg(metrics.horizontalAdvance(shown(text)))
                                        .arg(room)));
                QVERIFY2(metrics.height() <= (row.kind == FoundList::Row::Item ? height / 2 : height),
                         qPrintable(text));
            }
        }
    }

    // Every tooltip of the guide shows whole: each line within the screen's
    // width in the tooltips' font.
    void tooltipsFitTheScreen()
    {
        const QFontMetrics metrics(QToolTip::font());
        const int screen = guide->screen()->availableGeometry().width();
        int tips = 0;
        for (const QWidget *widget : guide->findChildren<QWidget *>()) {
            if (widget->toolTip().isEmpty())
                continue;
            ++tips;
            const QStringList lines = widget->toolTip().split(u'\n');
            QVERIFY2(lines.size() <= 6, qPrintable(widget->objectName()));
            for (const QString &line : lines)
                QVERIFY2(metrics.horizontalAdvance(line) < screen,
                         qPrintable(widget->objectName() + u' ' + line));
        }
        QVERIFY(tips > 0);
    }
};

QTEST_MAIN(tst_TextFit)
#include "tst_textfit.moc"
