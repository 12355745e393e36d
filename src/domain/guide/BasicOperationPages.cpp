// The basic operation pages: placing, answering and transferring a call, and
// redialling. The system phones share one variant, the simple telephone has its own.

#include "domain/guide/Page.h"

namespace {

using enum Variant;
using enum Ink;
using enum Mark;

// Two sections, internal then external calls, each headed by a Red AnyFamily line. Under each
// heading the SystemPhones steps with their 'or' alternative come first, then the Simple steps.
// code(1) stands before the wanted number in both external variants.
constexpr PageLine makingCall[] = {
    {AnyFamily, Red, NoBullet, {u"שיחה פנימית:"}},
    {SystemPhones, Black, Bullet, {u" הרם שפופרת או לחץ [SP-PHONE]"}},
    {SystemPhones, Black, Bullet, {u" חייג מספר שלוחה מבוקשת. "}},
    {SystemPhones, Black, NoBullet, {u"   או"}},
    {SystemPhones, Black, Bullet, {u" לחץ על לחיץ השלוחה במכשיר הטלפון. "}},
    {Simple, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [sp_phone] "}},
    {Simple, Black, Bullet, {u" חייג מספר שלוחה מבוקשת."}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"שיחה חיצונית:"}},
    {SystemPhones, Black, Bullet, {u" הרם שפופרת חייג ", code(1), u" + מספר רצוי."}},
    {SystemPhones, Black, NoBullet, {u"   או"}},
    {SystemPhones, Black, Bullet, {u" לחץ על לחיץ קו חוץ וחייג מספר רצוי."}},
    {Simple, Black, Bullet, {u" הרם שפופרת חייג ", code(1), u"  + מספר רצוי."}},
};

// All lines use Current ink. The Simple variant gets an empty line before its single bullet, where
// the SystemPhones variant goes straight to its two choices joined by 'or'.
constexpr PageLine answeringCall[] = {
    {All, Current, NoBullet, {u"כאשר נשמע צלצול בשלוחה שלך"}},
    {SystemPhones, Current, Bullet, {u"הרם שפופרת"}},
    {SystemPhones, Current, NoBullet, {u"   או"}},
    {SystemPhones, Current, Bullet, {u"לחץ על [SP-PHONE]."}},
    {Simple, Current, NoBullet, {}},
    {Simple, Current, Bullet, {u" הרם שפופרת"}},
};

// Shared AnyFamily headings and steps carry both variants; only the key pressed first differs:
// TRANSFER on the system phones, FLASH on the simple telephone. For an external target, the system
// phones choose a line or dial 9 as a step of its own. The simple telephone dials 9 and the number
// in one step. The Blue closing note is shared.
constexpr PageLine callTransfer[] = {
    {AnyFamily, Current, NoBullet, {u"ניתן להעביר שיחה לכל שלוחה אחרת במערכת או ליעד חיצוני."}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"תפעול:"}},
    {AnyFamily, Red, NoBullet, {u"העברה לשלוחה פנימית:"}},
    {SystemPhones, Black, Bullet, {u" בזמן השיחה לחץ על כפתור 'העברה' (TRANSFER)"}},
    {Simple, Black, Bullet, {u" בזמן השיחה לחץ על כפתור 'איתות / FLASH'"}},
    {AnyFamily, Black, Bullet, {u" חייג את מספר השלוחה המבוקשת"}},
    {SystemPhones, Black, NoBullet, {u"   או"}},
    {SystemPhones, Black, Bullet, {u" לחץ על לחיץ השלוחה המבוקשת במכשיר שלך."}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"בכדי להודיע על העברת השיחה"}},
    {AnyFamily, Black, Bullet, {u" המתן למענה מהשלוחה הודע לה על העברת השיחה והנח שפופרת"}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"העברה ללא הודעה:"}},
    {AnyFamily, Black, Bullet, {u" לאחר העברה הנח השפופרת."}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"העברה ליעד חיצוני:"}},
    {SystemPhones, Black, Bullet, {u" בזמן שיחה לחץ על כפתור 'העברה' (TRANSFER)"}},
    {SystemPhones, Black, Bullet, {u" בחר קו או חייג 9"}},
    {SystemPhones, Black, Bullet, {u" חייג למספר רצוי"}},
    {SystemPhones, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
    {Simple, Black, Bullet, {u" בזמן שיחה לחץ על כפתור 'איתות / FLASH'"}},
    {Simple, Black, Bullet, {u" חייג 9 + המספר הרצוי"}},
    {Simple, Black, Bullet, {u" הנח שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {Simple, Black, NoBullet, {}},
    {AnyFamily, Blue, NoBullet, {u"   תכונה זו מותנת בתיכנות המרכזיה"}},
};

// Only the final step differs between the variants: a labelled key on the system phones, code(32)
// on the simple telephone.
constexpr PageLine redial[] = {
    {AnyFamily, Current, NoBullet, {u"בכדי לחייג למספר האחרון שחוייג"}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Current, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {SystemPhones, Current, Bullet, {u" לחץ על כפתור 'ח.חוזר' [REDAIL]"}},
    {Simple, Current, Bullet, {u" חייג ", code(32)}},
};

} // namespace

// Returns the four basic operation pages in display order. Only the call transfer page passes a
// fifth value, Black; the others leave that value to Page.
std::span<const Page> basicOperationPages()
{
    // static keeps the array, and so the returned span, valid after the function returns.
    static constexpr Page pages[] = {
        {u"PageMakingCall", u" פעולות בסיסיות - ", u"ביצוע שיחה", makingCall},
        {u"PageAnsweringCall", u" פעולות בסיסיות - ", u"מענה לשיחה", answeringCall},
        {u"PageCallTransfer", u" פעולות בסיסיות - ", u"העברת שיחה", callTransfer, Black},
        {u"PageRedial", u" פעולות בסיסיות - ", u"חיוג חוזר", redial},
    };
    // A span of length 4 over that static array.
    return pages;
}
