#include "windows/guide/ReferenceTables.h"

#include "domain/DialText.h"
#include "domain/guide/ButtonTables.h"
#include "domain/guide/LetterTable.h"
#include "domain/guide/PersonalProgramming.h"
#include "domain/guide/ProgButtons.h"
#include "widgets/CaptionLabel.h"
#include "widgets/Grid.h"
#include "widgets/Look.h"
#include "widgets/PageSurface.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/guide/PageArea.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QtMath>

namespace {

const QColor ButtonsHeading(196, 196, 196);
const QColor ShowLettersFace(192, 255, 255);
const QColor ShowLettersHover(255, 224, 192);
const QColor LettersFixedCells(192, 192, 255);
const QColor CodesHeading(192, 192, 255);

constexpr int ButtonsWidth = 7920; // twips
constexpr int CodesWidth = 7935;

// The largest key picture is 89 x 69 pixels.
const QSize KeyPictureRoom(89, 70);
const QColor KeyPictureGrey(0xD9, 0xDB, 0xDE); // the background of assets/keys/*.svg

constexpr Qt::Alignment LeftInGrid = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Centred = Qt::AlignCenter;

Grid *tableGrid(QWidget *panel, const char *name, QRect place, int cols, const QColor &heading)
{
    auto *grid = new Grid(panel);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setGeometry(twRect(place.x(), place.y(), place.width(), place.height()));
    grid->setFont(Look::arial(12));
    grid->setLayoutDirection(Qt::RightToLeft);
    grid->setCols(cols);
    QPalette palette = grid->horizontalHeader()->palette();
    palette.setColor(QPalette::Button, heading);
    palette.setColor(QPalette::Window, heading);
    grid->horizontalHeader()->setPalette(palette);
    return grid;
}

// Text rows at the height of the grid's font and a pixel, as the grids of the
// old program had them; at this height the code tables show every row.
void fitRowsToFont(Grid *grid)
{
    const int height = qCeil(QFontMetricsF(grid->font()).height()) + 2;
    grid->verticalHeader()->setMinimumSectionSize(height);
    grid->verticalHeader()->setDefaultSectionSize(height);
    grid->horizontalHeader()->setFixedHeight(height);
}

// The rows, the heading row with them, share the grid's height: its frame
// ends at its last row, with no empty band below it that reads as an empty
// row, and the texts get what room there is above and below them. Rows never
// get lower than the font needs; then the grid scrolls as before.
void shareHeightAmongRows(Grid *grid)
{
    const int rows = grid->model()->rowCount() + 1;
    const int inner = grid->height() - 2 * grid->frameWidth();
    const int each = inner / rows;
    if (each < qCeil(QFontMetricsF(grid->font()).height()) + 2)
        return;
    int extra = inner - each * rows;
    auto next = [&] { return each + (extra-- > 0 ? 1 : 0); };
    grid->horizontalHeader()->setFixedHeight(next());
    for (int r = 0; r < rows - 1; ++r)
        grid->verticalHeader()->resizeSection(r, next());
}

// Columns wider than the grid would leave the far end of the last column
// behind the horizontal scroll bar, cutting off its texts: the grid grows
// rightward, within its panel, until every column shows whole.
void widenToColumns(Grid *grid, int designTwips, bool scrolls)
{
    int needed = 2 * grid->frameWidth();
    for (int c = 0; c < grid->cols(); ++c) {
        if (!grid->isColumnHidden(c))
            needed += grid->columnWidth(c);
    }
    if (scrolls)
        needed += grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid->verticalScrollBar());
    grid->resize(qMax(tw(designTwips), needed), grid->height());
}

// What a cell adds to its text's width so that the text shows whole: the
// text margins on both sides, the grid line, and a little room for rounding.
int cellPadding(const Grid *grid)
{
    return 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 4;
}

// The widest text of a column, its heading included.
int longestText(const Grid *grid, int col)
{
    int longest = 0;
    for (int r = 0; r < grid->rows(); ++r)
        longest = qMax(longest, grid->fontMetrics().horizontalAdvance(grid->textMatrix(r, col)));
    return longest;
}

// Columns 1 and 2 of the personal programming table take what columns 0 and
// 3 leave of the grid. Column 3 keeps its width unless its longest text needs
// a little more in this font; then it takes that from the middle two. The
// middle two share what is left after each has room for its own texts, so
// "2 + מס יעד" keeps clear of its lines although the codes beside it are short.
void shareFeatureColumns(Grid *grid)
{
    const int padding = cellPadding(grid);
    const int meaning = qMax(tw(FeatureMeaningWidth), longestText(grid, 3) + padding);
    const int inner = grid->width() - 2 * grid->frameWidth();
    const int middle = inner - tw(FeatureOptionWidth) - meaning;
    const int codes = longestText(grid, 1) + padding;
    const int choices = longestText(grid, 2) + padding;
    const int spare = middle - codes - choices;
    const int first = spare >= 0 ? codes + spare / 2 : middle / 2;
    grid->setColWidth(1, first * 15);
    grid->setColWidth(2, (middle - first) * 15);
    grid->setColWidth(3, meaning * 15);
}

// Drawn from its SVG at the size and pixel ratio the cell needs, so it stays
// sharp on any screen; the icon keeps what it has drawn.
QIcon keyPicture(int number)
{
    return QIcon(keyPicturePath(number));
}

// A cell's lines, split at "\n" or "\r\n". A plain split: a regular
// expression here would be the first the program runs, and its matcher's
// memory would be paid at every start.
QStringList cellLines(const QString &cell)
{
    QStringList lines = cell.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

// A cell's lines as they are wrapped in a narrow column: a slash stays with
// the word before it, and the last two words of a line stay together, so
// that no line ends with a word or a slash left alone below it.
QString withoutOrphans(const QString &cell)
{
    QStringList lines = cellLines(cell);
    for (QString &line : lines) {
        line.replace(QStringLiteral(" / "), QStringLiteral("\u00A0/ "));
        if (const qsizetype last = line.trimmed().lastIndexOf(u' '); last > 0)
            line[line.indexOf(line.trimmed()) + last] = QChar(0x00A0);
    }
    return lines.join(cell.contains(u'\r') ? QStringLiteral("\r\n") : QStringLiteral("\n"));
}

// Where a column's heading sits: centred, or like its cells. The header does
// not mirror a heading's alignment in a right-to-left grid as the cells are
// mirrored, so the side is given absolutely.
enum class HeadingPlace { Centred, LikeCells };
Qt::Alignment headingAlignment(const Grid *grid, int col, HeadingPlace place)
{
    const Qt::Alignment cells = grid->cellAlignment(1, col);
    if (place == HeadingPlace::Centred || (cells & Qt::AlignHCenter))
        return Centred;
    return Qt::AlignVCenter | Qt::AlignAbsolute | (cells & Qt::AlignLeft ? Qt::AlignRight : Qt::AlignLeft);
}

void writeHeadings(Grid *grid, const QStringList &headings, bool bold, HeadingPlace place)
{
    for (int c = 0; c < headings.size(); ++c) {
        grid->setTextMatrix(0, c, headings[c]);
        grid->setCurrentCell(0, c);
        grid->setCellAlignment(headingAlignment(grid, c, place));
        if (bold)
            grid->setCellFontBold(true);
    }
}

// A table and the text above it end where the page's lines end.
void alignRightWithPage(QWidget *widget)
{
    widget->move(widget->parentWidget()->width() - PageSurface::rightMargin() - widget->width(), widget->y());
}

} // namespace

ReferenceTables::ReferenceTables(QWidget *window) : QObject(window)
{
    picButt7636 = whitePanel(window, "picButt7636");
    // The programmable-key panel keeps what start-up prints on it, as the page surface does.
    picProgB = new PageSurface(window);
    picProgB->setObjectName(QStringLiteral("picProgB"));
    picProgB->setGeometry(twRect(PageArea.x(), PageArea.y(), PageArea.width(), PageArea.height()));
    picProgB->setDrawnForm(isolateCodes);
    picTichnutKlali = whitePanel(window, "picTichnutKlali");

    GridButtons = tableGrid(picButt7636, "GridButtons", {120, 60, ButtonsWidth, 7065}, 3, ButtonsHeading);
    GridButtons->setIconSize(KeyPictureRoom);
    // Each table named by the topic that shows it.
    GridButtons->setAccessibleName(QStringLiteral("תאור הכפתורים"));

    GridCodes = tableGrid(picProgB, "GridCodes", {120, 3000, CodesWidth, 2895}, 2, CodesHeading);
    fitRowsToFont(GridCodes);
    GridCodes->setAccessibleName(QStringLiteral("תכנות לחיצים"));

    lblTkalali = new CaptionLabel(picTichnutKlali);
    lblTkalali->setObjectName(QStringLiteral("lblTkalali"));
    lblTkalali->setGeometry(twRect(240, 40, 7680, 2160));
    lblTkalali->setFont(Look::arial(12));
    lblTkalali->setLayoutDirection(Qt::RightToLeft);
    lblTkalali->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    QPalette palette = lblTkalali->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    lblTkalali->setPalette(palette);
    lblTkalali->setAutoFillBackground(true);

    gridFeature = tableGrid(picTichnutKlali, "gridFeature", {240, 2280, 8325, 4695}, 4, CodesHeading);
    fitRowsToFont(gridFeature);
    gridFeature->setAccessibleName(QStringLiteral("תכנות אישי"));
    gridFeature->setColWidth(0, FeatureOptionWidth);
    shareFeatureColumns(gridFeature);
}

void ReferenceTables::FillButtonsNT()
{
    fillButtons(buttonTableNT());
}

void ReferenceTables::FillButtonsDigital()
{
    fillButtons(buttonTableDigital());
}

void ReferenceTables::fillButtons(const ButtonTable &table)
{
    Grid *grid = GridButtons;
    for (int c = 0; c < 3; ++c)
        grid->setColWidth(c, table.widths[std::size_t(c)]);
    grid->setColAlignment(1, Centred);
    grid->setColAlignment(2, LeftInGrid);
    // Each line of a key's names stays whole where the panel has room ("עקוב
    // אחרי / נא לא להפריע" should not leave a word alone below it): the names'
    // column widens to its longest line, the grid with it, within its panel.
    int names = grid->columnWidth(1);
    for (const KeyRow &row : table.rows) {
        for (const QString &line : cellLines(keyNameCell(row)))
            names = qMax(names, grid->fontMetrics().horizontalAdvance(line) + cellPadding(grid));
    }
    int used = 2 * grid->frameWidth()
               + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid->verticalScrollBar());
    for (int c = 0; c < 3; ++c)
        used += grid->columnWidth(c);
    const int room = grid->parentWidget()->width() - 2 * grid->x() - qMax(tw(ButtonsWidth), used);
    grid->setColWidth(1, qMin(names, grid->columnWidth(1) + qMax(0, room)) * 15);
    widenToColumns(grid, ButtonsWidth, true);

    const int rows = int(table.rows.size()) + 1;
    grid->setRows(rows);
    for (int r = 1; r < rows; ++r) {
        grid->setRowHeight(r, KeyRowHeight);
        grid->setCurrentCell(r, 0);
        grid->setCellPicture(keyPicture(keyPictureNumber(table, r)));
        // The key pictures' own grey fills what the picture leaves of its cell.
        grid->setCellBackColor(KeyPictureGrey);
    }
    writeHeadings(grid, buttonTableHeadings(), false, HeadingPlace::Centred);
    for (int r = 1; r < rows; ++r) {
        const KeyRow &row = table.rows[std::size_t(r - 1)];
        grid->setTextMatrix(r, 1, withoutOrphans(keyNameCell(row)));
        grid->setTextMatrix(r, 2, withoutOrphans(keyPurposeCell(row)));
    }
}

void ReferenceTables::FillProgButtons()
{
    const RenderedPage print = progButtonsPrint();
    PageSurface *panel = picProgB;
    for (const RenderedLine &line : print.lines) {
        if (line.colour != Ink::Current)
            panel->setDrawingColour(QColor(QRgb(inkRgb(line.colour))));
        panel->printLine(line.text);
    }
    if (print.endColour != Ink::Current)
        panel->setDrawingColour(QColor(QRgb(inkRgb(print.endColour))));

    Grid *grid = GridCodes;
    for (int c = 0; c < int(ProgCodeWidths.size()); ++c) {
        grid->setColWidth(c, ProgCodeWidths[std::size_t(c)]);
        grid->setColAlignment(c, LeftInGrid);
    }
    widenToColumns(grid, CodesWidth, false);
    alignRightWithPage(grid);
    grid->setRows(1);
    const QList<QStringList> cells = progCodeCells();
    writeHeadings(grid, cells.first(), true, HeadingPlace::LikeCells);
    for (qsizetype r = 1; r < cells.size(); ++r)
        grid->addItem(cells[r].join(u'\t'));
    shareHeightAmongRows(grid);
}

void ReferenceTables::FillTklali()
{
    lblTkalali->setText(personalProgrammingSteps());

    Grid *grid = gridFeature;
    const QList<QStringList> cells = personalProgrammingCells();
    grid->setRows(int(cells.size()));
    grid->setColWidth(0, FeatureOptionWidth);
    grid->setColWidth(3, FeatureMeaningWidth);
    const std::array<Qt::Alignment, 4> alignments{LeftInGrid, Centred, Centred, LeftInGrid};
    for (int c = 0; c < 4; ++c)
        grid->setColAlignment(c, alignments[std::size_t(c)]);
    grid->setMergeCol(0, true);
    grid->setMergeCol(1, true);
    writeHeadings(grid, cells.first(), false, HeadingPlace::LikeCells);
    alignRightWithPage(grid);
    alignRightWithPage(lblTkalali);
    // "עקוב אחרי / נא לא להפריע" wraps in its column: not with a word alone below.
    for (int r = 1; r < int(cells.size()); ++r) {
        for (int c = 0; c < 4; ++c)
            grid->setTextMatrix(r, c, withoutOrphans(cells[r][c]));
    }
    shareFeatureColumns(grid);
    shareHeightAmongRows(grid);
}

std::array<QWidget *, 3> ReferenceTables::panels() const
{
    return {picButt7636, picProgB, picTichnutKlali};
}

void ReferenceTables::placeLetterTable(QWidget *surface)
{
    lblGridLetters = new QLabel(QStringLiteral("מספר הפעמים שיש ללחוץ על הלחיץ"), surface);
    lblGridLetters->setObjectName(QStringLiteral("lblGridLetters"));
    lblGridLetters->setGeometry(twRect(240, 1560, 4395, 255));
    lblGridLetters->setFont(Look::arial(12));
    lblGridLetters->setAlignment(Qt::AlignCenter);
    lblGridLetters->setLayoutDirection(Qt::RightToLeft);
    lblGridLetters->setAttribute(Qt::WA_TranslucentBackground);
    lblGridLetters->hide();

    // The letter table's frame; FillLetterTable writes its content.
    GridLetters = new Grid(surface);
    GridLetters->setObjectName(QStringLiteral("GridLetters"));
    GridLetters->setAccessibleName(lblGridLetters->text());
    lblGridLetters->setBuddy(GridLetters);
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

    cmdShowL = new PictureButton(surface);
    cmdShowL->setObjectName(QStringLiteral("cmdShowL"));
    cmdShowL->setGeometry(twRect(5280, 2520, 1935, 375));
    cmdShowL->setFont(Look::arial(9.75));
    cmdShowL->setFaceColor(ShowLettersFace);
    cmdShowL->setHoverColor(ShowLettersHover);
    cmdShowL->setLayoutDirection(Qt::RightToLeft);
    cmdShowL->setCheckable(true);
    cmdShowL->setText(QStringLiteral("הצג טבלת אותיות"));
    cmdShowL->hide();
    connect(cmdShowL, &QAbstractButton::clicked, this, &ReferenceTables::cmdShowL_Click);
}

void ReferenceTables::cmdShowL_Click()
{
    // The click has already flipped the button's state.
    const bool pressed = cmdShowL->isChecked();
    cmdShowL->setText(pressed ? QStringLiteral("הסתר טבלת אותיות") : QStringLiteral("הצג טבלת אותיות"));
    GridLetters->setVisible(pressed);
    lblGridLetters->setVisible(pressed);
}

void ReferenceTables::offerLetterTable()
{
    cmdShowL->setText(QStringLiteral("הצג טבלת אותיות"));
    cmdShowL->setChecked(false);
    cmdShowL->show();
}

void ReferenceTables::withdrawLetterTable()
{
    GridLetters->hide();
    lblGridLetters->hide();
    cmdShowL->hide();
}

void ReferenceTables::FillLetterTable()
{
    Grid *grid = GridLetters;
    for (int col = 0; col < LetterTable::Cols; ++col) {
        grid->setColWidth(col, LetterTable::PressColumnWidth);
        grid->setColAlignment(col, Qt::AlignCenter);
    }
    grid->setColWidth(0, LetterTable::KeyColumnWidth);
    grid->setRows(1);
    // The heading row counts the presses; its cells are centred like the rest.
    for (int col = 0; col < LetterTable::Cols; ++col) {
        if (col > 0)
            grid->setTextMatrix(0, col, QString::number(col));
        grid->setCurrentCell(0, col);
        grid->setCellAlignment(Qt::AlignCenter);
    }
    for (const QString &row : LetterTable::keyRows())
        grid->addItem(row);
    grid->setCurrentCell(LetterTable::SpaceRow, LetterTable::SpaceCol);
    grid->setCellFontSize(LetterTable::SpacePointSize);
    for (const int col : LetterTable::StarCols) {
        grid->setCurrentCell(LetterTable::StarRow, col);
        grid->setCellFontName(QStringView(LetterTable::StarFontName).toString());
    }
    shareHeightAmongRows(grid);
}
