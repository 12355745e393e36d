/*
 * Builds the personal-programming reference in two forms: a steps text and a grid of cell texts.
 * personalProgrammingSteps writes the intro, one bullet line per step, an empty line and the exit
 * line, each ended by CR LF. personalProgrammingCells puts the heading row first, then converts
 * each fixed four-column feature row through rowCells. Feature and code texts repeat on every row
 * of a group, so the grid can merge them.
 */
#include "domain/guide/PersonalProgramming.h"
#include "domain/guide/Literal.h"

#include <string_view>

namespace {

constexpr std::u16string_view StepsIntro = u"בכדי לתכנת את שלוחתך פעל לפי הצעדים הבאים:";
constexpr std::u16string_view Steps[] = {
    u"לחץ על כפתור [PROGRAM] / [PAUSE]",          u"הקש קוד תכנות (לפי טבלה)",
    u"לחץ על כפתור [ENTER] / [AUTO DAIL\\STORE]", u"הקש בחירה רצויה (לפי טבלה)",
    u"לחץ על כפתור [ENTER] / [AUTO DAIL\\STORE]",
};
constexpr std::u16string_view StepsExit = u"ליציאה לחץ על כפתור [PROGRAM] / [PAUSE]";

// The third heading is empty, so that cell is an empty string but the row still has four cells
// like every feature row.
constexpr std::array<std::u16string_view, 4> Headings{u"תכונה", u"קוד", {}, u"תכונה"};

// Columns are feature, code, choice and meaning, as in Headings. There are 14 rows in four groups,
// and consecutive rows of a group carry identical column 0 and 1 texts.
constexpr std::array<std::u16string_view, 4> featureRows[] = {
    {u"רמת בהירות תצוגה", u"01", u"1", u"בהיר ביותר"},
    {u"רמת בהירות תצוגה", u"01", u"2", u"בהיר"},
    {u"רמת בהירות תצוגה", u"01", u"3", u"כהה"},
    {u"רמת בהירות תצוגה", u"01", u"4", u"כהה ביותר"},
    {u"עקוב אחרי / נא לא להפריע", u"50 הכל", u"0", u"ביטול"},
    {u"עקוב אחרי / נא לא להפריע", u"50 הכל", u"1", u"נא לא להפריע"},
    {u"עקוב אחרי / נא לא להפריע", u"50 הכל", u"2 + מס יעד", u"עקוב - כל השיחות"},
    {u"עקוב אחרי / נא לא להפריע", u"50 הכל", u"3 + מס יעד", u"עקוב - שיחות בתפוס"},
    {u"עקוב אחרי / נא לא להפריע", u"50 הכל", u"4 + מס יעד", u"עקוב - שיחות שלא נענו"},
    {u"עקוב אחרי / נא לא להפריע", u"50 הכל", u"5 + מס יעד", u"עקוב - שיחות בתפוס/שלא נענו"},
    {u"האם אוזניה פועלת", u"61", u"0", u"ביטול מערכת ראש"},
    {u"האם אוזניה פועלת", u"61", u"1", u"הפעלת מערכת ראש"},
    {u"האם לשמוע צליל מקשים", u"64", u"0", u"ללא צליל"},
    {u"האם לשמוע צליל מקשים", u"64", u"1", u"עם צליל"},
};

const QString LineBreak = QStringLiteral("\r\n");

QStringList rowCells(const std::array<std::u16string_view, 4> &row)
{
    QStringList cells;
    for (const std::u16string_view cell : row)
        cells << fromView(cell);
    return cells;
}

} // namespace

QString personalProgrammingSteps()
{
    // Traced: intro line, five bullet lines, one empty line and the exit line make eight lines,
    // each ending in CR LF.
    QString text = fromView(StepsIntro) + LineBreak;
    for (const std::u16string_view step : Steps)
        text += QChar(u'\u2022') + u' ' + fromView(step) + LineBreak;
    // The bare line break leaves an empty line between the last step and the exit line.
    text += LineBreak;
    text += fromView(StepsExit) + LineBreak;
    return text;
}

QList<QStringList> personalProgrammingCells()
{
    // The heading row goes in first, so the result has 15 rows: 1 heading plus 14 features.
    QList<QStringList> cells{rowCells(Headings)};
    for (const auto &row : featureRows)
        cells.append(rowCells(row));
    return cells;
}
