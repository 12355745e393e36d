// The dialling, paging and reminder pages: personal and system speed dial,
// paging and the timed reminder.

#include "domain/guide/Page.h"

namespace {

using enum Variant;
using enum Ink;
using enum Mark;

// The reminder's indented steps carry their bullets after the indent.
constexpr const char16_t *bullet = u"•";

// Each PageLine holds a variant, an ink, a bullet mark and its pieces, and the dialled feature
// code is a code() piece rather than literal text. The page has four sections: making a page,
// which every family gets, and then answering, transferring by paging, and blocking or allowing
// paging, which only SystemPhones lines carry. Empty piece lists give the blank lines between
// sections.
constexpr PageLine paging[] = {
    {AnyFamily, Current, NoBullet, {u"בעת ביצוע כריזה ההכרזה נשמעת ברמקול של מכשיר חכם בלבד."}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"ביצוע כריזה:"}},
    {SystemPhones, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {Simple, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור "}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(29)}},
    {AnyFamily, Black, Bullet, {u" חייג מספר איזור כריזה (שתי ספרות)"}},
    {AnyFamily, Black, Bullet, {u" הכרז את הודעתך"}},
    {SystemPhones, Black, NoBullet, {}},
    {SystemPhones, Red, NoBullet, {u"מענה לכריזה:"}},
    {SystemPhones, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {SystemPhones, Black, Bullet, {u" חייג ", code(30)}},
    {SystemPhones, Black, NoBullet, {}},
    {SystemPhones, Red, NoBullet, {u"העברת שיחה על ידי כריזה:"}},
    {SystemPhones, Black, Bullet, {u" בזמן שיחה לחץ על כפתור 'העברה' [TRANSFER]"}},
    {SystemPhones, Black, Bullet, {u" חייג ", code(29), u" + מספר איזור כריזה"}},
    {SystemPhones, Black, Bullet, {u" הכרז את הודעתך והמתן לתשובה"}},
    {SystemPhones, Black, Bullet, {u" הנח שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {SystemPhones, Black, NoBullet, {}},
    {SystemPhones, Red, NoBullet, {u"לחסימת/אפשור אפשרות של הכרזה לשלוחתך:"}},
    {SystemPhones, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {SystemPhones, Black, Bullet, {u" חייג ", code(31)}},
    {SystemPhones, Black, Bullet, {u" חייג 1 - לחסימה"}},
    {SystemPhones, Black, Bullet, {u" חייג 0 - לאפשור"}},
    {SystemPhones, Black, Bullet, {u" הנח שפופרת / לחץ על כפתור [SP-PHONE]"}},
};

// All families share the storing steps. For dialling from the directory, SystemPhones lines press
// the auto dial key while Simple lines dial * twice, and every family then dials * and the
// two-digit slot, 00 to 09.
constexpr PageLine personalSpeedDial[] = {
    {AnyFamily, Current, NoBullet, {u"בברירת המחדל לכל שלוחה ישנם 10 תאים לאיחסון מספרים (תא 00 עד 09)"}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"לאיחסון מספר:"}},
    {AnyFamily, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(33)}},
    {AnyFamily, Black, Bullet, {u" הקש מספר תא (שתי ספרות)"}},
    {AnyFamily, Black, Bullet, {u" הקש מספר לחיוג (אם חיצוני אז כולל הסיפרה 9)"}},
    {AnyFamily, Black, Bullet, {u" הקש #"}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"לביצוע חיוג מהסיפריה:"}},
    {SystemPhones, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {SystemPhones, Black, Bullet, {u" לחץ על כפתור 'חיוג אוטומטי' [AUTO DAIL/STORE]"}},
    {Simple, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE] ()"}},
    {Simple, Black, Bullet, {u" חייג פעמיים *"}},
    {AnyFamily, Black, Bullet, {u" חייג * + מספר תא בו נמצא המספר לחיוג"}},
};

// Uses the same split as the personal directory: SystemPhones lines press the auto dial key,
// Simple lines dial the code() piece instead, and every family then dials the three-digit slot.
constexpr PageLine systemSpeedDial[] = {
    {AnyFamily, Current, NoBullet, {u"לשם חיוג מהספריה הכללית של המערכת יש לחייג מספר תא בן 3 ספרות"}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"לחיוג:"}},
    {SystemPhones, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE][SP-PHONE]"}},
    {SystemPhones, Black, Bullet, {u" לחץ על כפתור 'חיוג אוטומטי' [AUTO DAIL/STORE]"}},
    {Simple, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {Simple, Black, Bullet, {u" חייג ", code(34)}},
    {AnyFamily, Black, Bullet, {u" חייג את מספר התא בו נמצא המספר הרצוי"}},
};

// Every line is All. The two clock-format branches are NoBullet lines that build their own indent
// and bullet from the bullet constant. The morning/evening choice nests one level deeper, with two
// more spaces and a doubled bullet.
constexpr PageLine timedReminder[] = {
    {All, Current, NoBullet, {u"ניתן להגדיר צלצול כזכורת כלשהי או כשעון מעורר"}},
    {All, Current, NoBullet, {}},
    {All, Red, NoBullet, {u"להפעלת התכונה:"}},
    {All, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {All, Black, Bullet, {u" חייג ", code(35)}},
    {All, Black, Bullet, {u" חייג 1"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"אם המערכת מוגדרת כשעון 24 שעות"}},
    {All, Black, NoBullet, {u"   ", bullet, u" הכנס שתי ספרות לשעה"}},
    {All, Black, NoBullet, {u"   ", bullet, u" הכנס שתי ספרות לדקה"}},
    {All, Red, NoBullet, {u"אם המערכת מוגדרת כשעון 12 שעות"}},
    {All, Black, NoBullet, {u"   ", bullet, u" הכנס שתי ספרות לשעה"}},
    {All, Black, NoBullet, {u"   ", bullet, u" הכנס שתי ספרות לדקה"}},
    {All, Black, NoBullet, {u"     ", bullet, bullet, u" בחר 0 עבור בוקר"}},
    {All, Black, NoBullet, {u"     ", bullet, bullet, u" בחר 1 עבור ערב"}},
    {All, Black, NoBullet, {}},
    {All, Black, Bullet, {u" בחר 0 עבור תזכורת חד פעמית"}},
    {All, Black, Bullet, {u" בחר 1 עבור תזכורת יומית"}},
    {All, Black, Bullet, {u" הנח שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"לביטול התכונה"}},
    {All, Black, NoBullet, {u"הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {All, Black, Bullet, {u" חייג ", code(35)}},
    {All, Black, Bullet, {u" חייג 0"}},
    {All, Black, NoBullet, {u"הנח שפופרת / לחץ על כפתור [SP-PHONE]"}},
};

} // namespace

// Returns a span over a function-local static array, so the span stays valid after the call. The
// four pages share the general operations prefix and differ in id, title and lines.
std::span<const Page> diallingPages()
{
    // Sets the order the pages are returned in, which is the order of this array and not the order
    // the line tables are declared in.
    static constexpr Page pages[] = {
        {u"PagePaging", u" פעולות כלליות - ", u"כריזה", paging},
        {u"PagePersonalSpeedDial", u" פעולות כלליות - ", u"חיוג מקוצר - אישי", personalSpeedDial},
        {u"PageSystemSpeedDial", u" פעולות כלליות - ", u"חיוג מקוצר - מערכתי", systemSpeedDial},
        {u"PageTimedReminder", u" פעולות כלליות - ", u"צלצול תזכורת", timedReminder},
    };
    return pages;
}
