// The manager option pages. The two pages on which names are keyed on the
// keypad offer the letter table through its toggle button.

#include "domain/guide/Page.h"

namespace {

using enum Variant;
using enum Ink;
using enum Mark;

// A text that ends in CR LF leaves an empty line after it on the surface.
constexpr PageLine managerLock[] = {
    {All, Current, NoBullet, {u"שלוחת המנהל יכולה לנעול ולשחרר כל שלוחה במערכת\r\n"}},
    {All, Red, NoBullet, {u"נעילת שלוחה:"}},
    {All, Black, NoBullet, {u"הרם שפופרת / לחץ עך כפתור [SP-PHONE]"}},
    {All, Black, NoBullet, {u"חייג 78*"}},
    {All, Black, NoBullet, {u"חייג 3 + מספר השלוחה"}},
    {All, Black, NoBullet, {u"הנח שפופרת / לחץ על כפתור [SP-PHONE]\r\n"}},
    {All, Red, NoBullet, {u"שחרור שלוחה:"}},
    {All, Black, NoBullet, {u"הרם שפופרת / לחץ עך כפתור [SP-PHONE]"}},
    {All, Black, NoBullet, {u"חייג 78*"}},
    {All, Black, NoBullet, {u"חייג 2 + מספר השלוחה"}},
    {All, Black, NoBullet, {u"הנח שפופרת / לחץ על כפתור [SP-PHONE]"}},
};

// Every line is marked All, so each family prints it. Only the first line takes the surface's
// colour. An empty pieces list prints as a blank line.
constexpr PageLine managerBackgroundMusic[] = {
    {All, Current, NoBullet, {u"ניתן לשמוע מוזיקת רקע במשרד ברמקולים של הכריזה"}},
    {All, Red, NoBullet, {u"תפעול:"}},
    {All, Black, NoBullet, {u"הרם שפופרת / לחץ כפתור [SP-PHONE]"}},
    {All, Black, NoBullet, {u"חייג 35*"}},
    {All, Black, NoBullet, {u"בחר איזור כריזה חיצונית (סיפרה אחת)"}},
    {All, Black, NoBullet, {u"או"}},
    {All, Black, NoBullet, {u"חייג * לכל האיזורים"}},
    {All, Black, NoBullet, {}},
    {All, Black, NoBullet, {u"בחר מספר מקור מוזיקה (סיפרה אחת)"}},
    {All, Black, NoBullet, {u"או"}},
    {All, Black, NoBullet, {u"חייג 0 לביטול."}},
};

// Sets no colour: drawn in the colour the surface has.
constexpr PageLine managerNightService[] = {
    {All, Current, NoBullet, {u"הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {All, Current, NoBullet, {u"חייג 780*"}},
    {All, Current, NoBullet, {u"בחר סוג שרות:"}},
    {All, Current, NoBullet, {u"0 עבור שרות יום"}},
    {All, Current, NoBullet, {u"1 עבור שרות לילה"}},
    {All, Current, NoBullet, {u"2 עבור שרות הפסקה1"}},
    {All, Current, NoBullet, {u"3 עבור שרות הפסקה2"}},
    {All, Current, NoBullet, {}},
    {All, Current, NoBullet, {u"הנח שפופרת / לחץ על כפתור [SP-PHONE]"}},
};

// Red lines open the two parts of the procedure, and a blank line separates the exit instructions
// from the steps above them. The page sets no shows, so it makes no surface control visible.
constexpr PageLine managerDateTime[] = {
    {All, Red, NoBullet, {u"בכדי לשנות את שעת / תאריך המערכת"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [PROGRAM]"}},
    {All, Black, NoBullet, {u"חייג פעמיים *"}},
    {All, Black, NoBullet, {u"סיסמת מערכת (ברירת מחדל = 3958)"}},
    {All, Black, NoBullet, {u"חייג 3 פעמים את הסיפרה 0"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [ENTER] "}},
    {All, Black, NoBullet, {u"הזן את השנה (00-99)"}},
    {All, Black, NoBullet, {u"לחץ על כפתור 'הודעה' [MESSAGE] עבור החודש"}},
    {All, Black, NoBullet, {u"לחץ על כפתור 'חץ ימין'"}},
    {All, Black, NoBullet, {u"הכנס את תאריך היום (01-31)"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [ENTER]"}},
    {All, Black, NoBullet, {u"לחץ על כפתור 'חץ למטה'"}},
    {All, Black, NoBullet, {u"הכנס שעה (01-12)"}},
    {All, Black, NoBullet, {u"הכנס דקות (00-59)"}},
    {All, Black, NoBullet, {u"לחץ על כפתור 'הודעה' [MESSAGE] בכדי לבחור AM/PM"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [ENTER]"}},
    {All, Black, NoBullet, {u"לחץ על כפתור 'החזק' [HOLD]"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"ליציאה ממצב תכנות"}},
    {All, Black, NoBullet, {u"הרם והנח את השפופרת"}},
};

// The line that pairs a literal with code(1) is filled in by renderPage from codes[1]. That
// dialled code therefore follows whatever feature codes are passed in, not a fixed text. The
// remaining default Pieces of that line have slot -1 and an empty literal, so they add nothing.
// Two blank lines in a row leave a wider gap before the red sub-headings.
constexpr PageLine managerSpeedDialNumbers[] = {
    {All, Red, NoBullet, {u"בכדי להזין מספרים בספרית החיוג המקוצר המערכתי"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [PROGRAM]"}},
    {All, Black, NoBullet, {u"חייג פעמיים *"}},
    {All, Black, NoBullet, {u"סיסמת מערכת (ברירת מחדל = 3958)"}},
    {All, Black, NoBullet, {u"חייג 001"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [ENTER]"}},
    {All, Black, NoBullet, {u"חייג מספר תא בספריה (3 ספרות)"}},
    {All, Black, NoBullet, {u"חייג ", code(1)}},
    {All, Black, NoBullet, {u"הזן מספר טלפון לחיוג"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [ENTER]"}},
    {All, Black, NoBullet, {}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"להזנת מספר נוסף בתא הבא אחריו"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [חץ למטה]"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"להזנת מספר נוסף ובחירת מספר התא"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [CANCEL]"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"ליציאה ממצב תכנות"}},
    {All, Black, NoBullet, {u"הרם והנח את השפופרת"}},
};

// This page has the same layout as the speed-dial numbers page but without the code line. Its
// name-entry step refers to the letter table, which is why its Page entry shows the letter table
// button.
constexpr PageLine managerSpeedDialNames[] = {
    {All, Red, NoBullet, {u"בכדי להזין שמות למספרים בספרית החיוג המקוצר המערכתי"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [PROGRAM]"}},
    {All, Black, NoBullet, {u"חייג פעמיים *"}},
    {All, Black, NoBullet, {u"סיסמת מערכת (ברירת מחדל = 3958)"}},
    {All, Black, NoBullet, {u"חייג 002"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [ENTER]"}},
    {All, Black, NoBullet, {u"חייג מספר תא בספריה (3 ספרות)"}},
    {All, Black, NoBullet, {u"הזן שם (לפי טבלת האותיות)"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [ENTER]"}},
    {All, Black, NoBullet, {}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"להזנת שם נוסף בתא הבא אחריו"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [חץ למטה]"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"להזנת שם נוסף ובחירת מספר התא"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [CANCEL]"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"ליציאה ממצב תכנות"}},
    {All, Black, NoBullet, {u"הרם והנח את השפופרת"}},
};

// This page mirrors the speed-dial names page, with extensions instead of directory cells. It also
// takes letterTableButton in managerPages.
constexpr PageLine managerExtensionNames[] = {
    {All, Red, NoBullet, {u"בכדי להזין שמות לשלוחות המערכת"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [PROGRAM]"}},
    {All, Black, NoBullet, {u"חייג פעמיים *"}},
    {All, Black, NoBullet, {u"סיסמת מערכת (ברירת מחדל = 3958)"}},
    {All, Black, NoBullet, {u"חייג 004"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [ENTER]"}},
    {All, Black, NoBullet, {u"חייג מספר שלוחה בספריה (3 ספרות)"}},
    {All, Black, NoBullet, {u"הזן שם (לפי טבלת האותיות)"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [ENTER]"}},
    {All, Black, NoBullet, {}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"להזנת שם נוסף לשלוחה הבאה בסדר השלוחות"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [חץ למטה]"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"להזנת שם נוסף ובחירת מספר השלוחה"}},
    {All, Black, NoBullet, {u"לחץ על כפתור [CANCEL]"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"ליציאה ממצב תכנות"}},
    {All, Black, NoBullet, {u"הרם והנח את השפופרת"}},
};

// This is a one-element list. renderPage copies it into RenderedPage::shows, and showTopic then
// passes it on to the view, so cmdShowL becomes visible only on the two pages that list it.
constexpr SurfaceControl letterTableButton[] = {SurfaceControl::cmdShowL};

} // namespace

// Each entry's section starts with a space and ends in " - ", because renderPage joins
// familyTitle, section and title with nothing between them. findPage matches the first field
// against a topic's routine name. It searches this area after several others, so a routine name
// that is repeated elsewhere resolves to the first area that holds it.
std::span<const Page> managerPages()
{
    // The array is static, so the span returned below keeps pointing at live storage. The two
    // letter-table pages spell out Current for inkAfter only so that the shows field can be given
    // in order after it.
    static constexpr Page pages[] = {
        {u"PageManagerLock", u" אפשרויות מנהל - ", u"נעילת/שחרור שלוחה", managerLock},
        {u"PageManagerBackgroundMusic", u" אפשרויות מנהל - ", u"מוזיקת רקע", managerBackgroundMusic},
        {u"PageManagerNightService", u" אפשרויות מנהל - ", u"מעבר לשרות לילה", managerNightService},
        {u"PageManagerDateTime", u" אפשרויות מנהל - ", u"עדכון שעה ותאריך", managerDateTime},
        {u"PageManagerSpeedDialNumbers", u" אפשרויות מנהל - ", u"מספרים לחיוג מקוצר מערכתי",
         managerSpeedDialNumbers},
        {u"PageManagerSpeedDialNames", u" אפשרויות מנהל - ", u"שמות לחיוגים מקוצרים", managerSpeedDialNames,
         Current, letterTableButton},
        {u"PageManagerExtensionNames", u" אפשרויות מנהל - ", u"הזנת שמות לשלוחות", managerExtensionNames,
         Current, letterTableButton},
    };
    // The array of 7 pages converts to a span of the same length.
    return pages;
}
