/*
 * Defines the programmable-key panel as data: its printed lines as PageLine entries and its table
 * of feature codes. progButtonsPrint renders the lines through renderPage with family 0, a null
 * family title and the default feature codes, so the result does not depend on the site's codes.
 * It then drops the heading. progCodeCells returns a heading row plus one two-column row per code
 * row, matching the two ProgCodeWidths.
 */
#include "domain/guide/ProgButtons.h"
#include "domain/guide/Literal.h"

#include <string_view>

namespace {

using enum Variant;
using enum Ink;
using enum Mark;

// Each entry gives variant, ink, bullet mark and text pieces. An entry with no pieces prints as an
// empty line.
constexpr PageLine printedLines[] = {
    {All, Current, NoBullet, {u"כל שלוחה יכולה לשנות את תוכן הכפתורים הניתנים לתכנות"}},
    {All, Current, NoBullet, {}},
    {All, Red, NoBullet, {u"בכדי להכנס למצב תכנות :"}},
    {All, Black, Bullet, {u" לחץ על כפתור [PROGRAM]"}},
    {All, Current, Bullet, {u" בחר לחיץ אותו אתה רוצה לתכנת והכנס קוד תכונה רצויה (לפי רשימה)"}},
    {All, Current, Bullet, {u" לחץ על כפתור 'שמירה' [AUTO DAIL/STORE]"}},
    {All, Current, NoBullet, {u"בחר לחיץ נוסף לתכנות"}},
    {All, Current, NoBullet, {u"או"}},
    {All, Current, NoBullet, {u"ליציאה לחץ על כפתור [PAUSE]"}},
    {All, Current, NoBullet, {}},
    {All, Red, NoBullet, {u"רשימת תכונות:"}},
};

// The panel is no topic page: it has no heading of its own.
constexpr Page printedPage{u"FillProgButtons", {}, {}, printedLines, Black};

struct CodeRow {
    std::u16string_view feature;
    std::u16string_view code;
};

// Eight rows of feature and code text. Codes are printed as given and are not taken from the
// site's code list.
constexpr CodeRow codeRows[] = {
    {u"בחירת קו אוטומטית", u"*"},
    {u"בחירת קו מקבוצה", u"# + מספר הקבוצה"},
    {u"בחירת קו מסויים", u"0 + מספר הקו (3 ספרות)"},
    {u"שלוחה", u"1 + מספר השלוחה"},
    {u"חיוג למנוי חוץ", u"2 + מספר מנוי"},
    {u"חנית שיחה", u"53 + מספר איזור חניה (2 ספרות)"},
    {u"חנית שיחה אוטומטית", u"53 + *"},
    {u"שרות לילה", u"780 + 0/1/2/3 + #"},
};

} // namespace

RenderedPage progButtonsPrint()
{
    // The same on every family, and without codes of the code table.
    RenderedPage page = renderPage(printedPage, 0, QString(), defaultFeatureCodes());
    // The page has an empty section and title, but whatever renderPage builds as a heading is
    // cleared so only the lines remain.
    page.heading.clear();
    return page;
}

QList<QStringList> progCodeCells()
{
    // The heading row plus the eight code rows gives nine rows of two cells each.
    QList<QStringList> cells{{fromView(u"תכונה"), fromView(u"קוד התכונה")}};
    for (const CodeRow &row : codeRows)
        cells.append({fromView(row.feature), fromView(row.code)});
    return cells;
}
