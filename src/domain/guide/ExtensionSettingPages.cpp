// The extension setting pages: reset, absence message, do not disturb, walking
// extension, lock, forwarding, hot line, personal and account codes, no interruption.

#include "domain/guide/Page.h"

namespace {

using enum Variant;
using enum Ink;
using enum Mark;

// Every line is All, so the three steps print unchanged for each family: dial the code, then your
// own extension number, then the personal code.
constexpr PageLine walkingExtension[] = {
    {All, Current, NoBullet, {u"ישנה אפשרות להעביר את תכונות השלוחה שלך לשלוחה אחרת"}},
    {All, Current, NoBullet, {u"תכונה זו שימושית אם הנך נמצא בשולחן עבודה מרוחק משלוחתך"}},
    {All, Current, NoBullet, {}},
    {All, Red, NoBullet, {u"להפעלה / ביטול:"}},
    {All, Black, Bullet, {u" חייג ", code(21)}},
    {All, Black, Bullet, {u" הקש את מספר השלוחה שלך"}},
    {All, Black, Bullet, {u" הקש קוד אישי"}},
};

// SystemPhones and Simple lines come in pairs for the handset step and the choice heading, with a
// different bullet mark on each side. The message choices 1 to 6 are NoBullet lines indented by
// three spaces. Dialling 0 cancels the message, set off by a blank line.
constexpr PageLine absentMessage[] = {
    {AnyFamily, Current, NoBullet, {u"כאשר ברצונך להציג הודעה למתקשרים אילך."}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"תפעול התכונה:"}},
    {SystemPhones, Black, NoBullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {Simple, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, NoBullet, {u" חייג ", code(3), u" בחר סוג הודעה וחייג # "}},
    {SystemPhones, Red, Bullet, {u" בחר הודעה רצויה:"}},
    {Simple, Red, Bullet, {u" בחר סוג הודעה:"}},
    {AnyFamily, Black, NoBullet, {u"   חייג 1 - אחזור בקרוב"}},
    {AnyFamily, Black, NoBullet, {u"   חייג 2 - הלכתי הביתה"}},
    {AnyFamily, Black, NoBullet, {u"   חייג 3 - נמצא בשלוחה מס - וחייג מספר שלוחה"}},
    {AnyFamily, Black, NoBullet, {u"   חייג 4 - אחזור בשעה - וחייג שעה (לפי שעון 12 שעות)"}},
    {AnyFamily, Black, NoBullet, {u"   חייג 5 - אחזור בתאריך - וחייג תאריך (חודש+יום)"}},
    {AnyFamily, Black, NoBullet, {u"   חייג 6 - נמצא בישיבה"}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Black, NoBullet, {u"   חייג 0 - לביטול התכונה."}},
};

// Gives four bulleted steps for any family: lift the handset, dial the code, dial the account code
// ending in #, then dial the wanted number.
constexpr PageLine accountCode[] = {
    {AnyFamily, Current, NoBullet, {u"ניתן לחייג שיחות חוץ עם קוד מזהה."}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"תפעול"}},
    {AnyFamily, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(4)}},
    {AnyFamily, Black, Bullet, {u" חייג קוד חיוב (את הקוד מתכנתים במערכת) + #"}},
    {AnyFamily, Black, Bullet, {u" חייג למספר רצוי"}},
};

// Enabling and cancelling differ only in the digit dialled after the code: + 1 enables and + 0
// cancels. Each section ends by putting the handset down.
constexpr PageLine noInterruption[] = {
    {AnyFamily, Current, NoBullet, {u"ניתן לחסום שלוחה מלקבל איתותים כלשהם (שיחה ממתינה, פריצה)"}},
    {AnyFamily, Current, NoBullet, {u"בדרך כלל שימושי עבור שלוחות פקס, מודם, מזכירה וכד'"}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"הפעלת התכונה:"}},
    {AnyFamily, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(18), u" + 1"}},
    {AnyFamily, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"לביטול התכונה:"}},
    {AnyFamily, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(18), u" + 0"}},
    {AnyFamily, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
};

// NT switches with its FWD/DND button; the other families dial the code.
constexpr PageLine doNotDisturb[] = {
    {AnyFamily, Current, NoBullet, {u"ניתן לחסום זמנית את השלוחה מלקבל שיחות ואיתותים."}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"תפעול:"}},
    {NT, Black, Bullet, {u" לחץ על כפתור 'עקוב/נא לא להפריע' [FWD/DND]"}},
    {DigitalOrSimple, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {DigitalOrSimple, Black, Bullet, {u" חייג ", code(19)}},
    {AnyFamily, Black, NoBullet, {}},
    {NT, Red, Bullet, {u" בחר הפעלה או ביטול:"}},
    {NT, Black, NoBullet, {u"חייג 1 להפעלה."}},
    {NT, Black, NoBullet, {u"חייג 0 לביטול."}},
    {DigitalOrSimple, Red, Bullet, {u" בחר הפעלה או ביטול התכונה:"}},
    {DigitalOrSimple, Black, NoBullet, {u"   חייג 1 להפעלה."}},
    {DigitalOrSimple, Black, NoBullet, {u"   חייג 0 לביטול."}},
    {DigitalOrSimple, Black, NoBullet, {}},
    {DigitalOrSimple, Black, Bullet, {u" הנח שפופרת / לחץ על כפתור [SP-PHONE]"}},
};

// Locking is the same for every family. For unlocking, SystemPhones lines add a personal-code step
// before their hang-up line, while the Simple line goes straight to hanging up, so each family
// sees exactly one hang-up line.
constexpr PageLine extensionLock[] = {
    {AnyFamily,
     Current,
     NoBullet,
     {u"ניתן לנעול את השלוחה מלבצע שיחות חוץ רק על ידי קוד אישי. (ראה קוד אישי)"}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"לנעילת השלוחה:"}},
    {AnyFamily, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(24)}},
    {AnyFamily, Black, Bullet, {u" חייג 1"}},
    {AnyFamily, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"לשיחרור השלוחה:"}},
    {AnyFamily, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(24)}},
    {AnyFamily, Black, Bullet, {u" חייג 0"}},
    {SystemPhones, Black, Bullet, {u" הכנס קוד אישי"}},
    {SystemPhones, Black, Bullet, {u"הנח שפופרת / לחץ [SP-PHONE]"}},
    {Simple, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
};

// Setting a code dials 1 after the code and enters up to ten digits twice, each ended by #.
// Cancelling dials 0 and enters the code once.
constexpr PageLine personalCode[] = {
    {AnyFamily, Current, NoBullet, {u"כל שלוחה יכולה להגדיר קוד אישי לשם נעילת המכשיר ושיחרורו."}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"הגדרת קוד:"}},
    {AnyFamily, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(27)}},
    {AnyFamily, Black, Bullet, {u" חייג 1"}},
    {AnyFamily, Black, Bullet, {u" הקש קוד (עד 10 ספרות) + #"}},
    {AnyFamily, Black, Bullet, {u" הקש קוד פעם נוספת + #"}},
    {AnyFamily, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"ביטול קוד:"}},
    {AnyFamily, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(27)}},
    {AnyFamily, Black, Bullet, {u" חייג 0"}},
    {AnyFamily, Black, Bullet, {u" הקש את הקוד"}},
    {AnyFamily, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
};

// When storing the number, SystemPhones lines dial the code() piece but the Simple line dials the
// literal 740*. For operating, every family dials the code() piece. SystemPhones then get the
// on/off choice as an indented pair under a heading, and Simple gets it as two bulleted lines.
constexpr PageLine hotLine[] = {
    {AnyFamily,
     Current,
     NoBullet,
     {u"תכונה זו מאפשרת חיוג אוטומטי ליעד נבחר על ידי הרמת השפופרת או פתיחת הרמקול."}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"איחסון המספר לחיוג:"}},
    {AnyFamily, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {SystemPhones, Black, Bullet, {u" חייג ", code(28)}},
    {Simple, Black, Bullet, {u" חייג 740*"}},
    {AnyFamily, Black, Bullet, {u" חייג 2 + מספר רצוי + #"}},
    {AnyFamily, Black, Bullet, {u" הנח שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"תפעול:"}},
    {AnyFamily, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(28)}},
    {SystemPhones, Black, Bullet, {u" בחר הפעלה או ביטול התכונה"}},
    {SystemPhones, Black, NoBullet, {u"   חייג 1 - להפעלה"}},
    {SystemPhones, Black, NoBullet, {u"   חייג 0 - לביטול"}},
    {Simple, Black, Bullet, {u" חייג 1 - להפעלה"}},
    {Simple, Black, Bullet, {u" חייג 0 - לביטול"}},
    {AnyFamily, Black, Bullet, {u" הנח שפופרת / לחץ על כפתור [SP-PHONE]"}},
};

// Every line is All, and it dials the same code(19) piece as the DigitalOrSimple do-not-disturb
// steps. Two nested choices, the call type (0, 1, 2) and then the forwarding kind, are NoBullet
// lines under red bulleted headings. The no-answer timer is its own section, which dials the
// literal 713* and two digits of seconds. The closing Blue line notes that forwarding to an
// outside number depends on the switch's programming.
constexpr PageLine callForwarding[] = {
    {All, Current, NoBullet, {u"ניתן לבצע מהשלוחה עקוב אחרי לשיחות המגיעות לשלוחתך."}},
    {All, Red, NoBullet, {u"תפעול:"}},
    {All, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {All, Black, Bullet, {u" חייג ", code(19)}},
    {All, Black, NoBullet, {}},
    {All, Red, Bullet, {u" בחר סוג שיחות:"}},
    {All, Black, NoBullet, {u"   חייג 0 - עבור שיחות פנים וחוץ"}},
    {All, Black, NoBullet, {u"   חייג 1 - עבור שיחות חוץ"}},
    {All, Black, NoBullet, {u"   חייג 2 - עבור שיחות פנים"}},
    {All, Black, NoBullet, {}},
    {All, Red, Bullet, {u" בחר סוג עקוב:"}},
    {All, Black, NoBullet, {u"  חייג 0 - לביטול"}},
    {All, Black, NoBullet, {u"   חייג 2 - לכל השיחות המגיעות לשלוחה"}},
    {All, Black, NoBullet, {u"   חייג 3 - רק כאשר השלוחה במצב תפוס"}},
    {All, Black, NoBullet, {u"   חייג 4 - רק לשיחות שלא נענו"}},
    {All, Black, NoBullet, {u"   חייג 5 - למצב תפוס ו/או אין מענה"}},
    {All, Black, NoBullet, {}},
    {All, Black, Bullet, {u" בחר מספר שלוחה או מספר מנוי חיצוני"}},
    {All, Black, Bullet, {u" חייג # והנח שפופרת."}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"לקביעת זמן ביצוע ה[עקוב אחרי] באין מענה:"}},
    {All, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {All, Black, Bullet, {u" חייג 713*"}},
    {All, Black, Bullet, {u" בחר זמן בשניות (2 ספרות)"}},
    {All, Black, Bullet, {u" הנח שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {All, Blue, NoBullet, {u"   עקוב אחרי ליעד חיצוני מותנה בתיכנות במרכזייה"}},
};

// What a reset does stands after the family test: every value prints it.
constexpr PageLine extensionReset[] = {
    {AnyFamily, Red, NoBullet, {u"בכדי להחזיר את שלוחתך למצב ברירת המחדל"}},
    {AnyFamily, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(26)}},
    {AnyFamily, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"בעת ביצוע איפוס לשלוחה:"}},
    {All, Black, NoBullet, {u"חטיפת שיחות משלוחתך - מאופשר"}},
    {All, Black, NoBullet, {u"עקוב אחרי/נא לא להפריע - מבוטלים"}},
    {All, Black, NoBullet, {u"צלצול תזכורת - מבוטל"}},
    {All, Black, NoBullet, {u"שיחה ממתינה - לא מאופשרת"}},
    {All, Black, NoBullet, {u"כריזה לשלוחתך - מאופשרת"}},
};

} // namespace

// Returns a span over a static array, so the span outlives the call. The pages follow the array's
// order.
std::span<const Page> extensionSettingPages()
{
    // Call forwarding is the only entry here that passes a fifth argument, the Black ink; the
    // others leave it out.
    static constexpr Page pages[] = {
        {u"PageWalkingExtension", u" פעולות כלליות - ", u" ניידות שלוחה", walkingExtension},
        {u"PageAbsentMessage", u" פעולות כלליות - ", u"הודעת העדרות", absentMessage},
        {u"PageAccountCode", u" פעולות כלליות - ", u"קוד חיוב", accountCode},
        {u"PageNoInterruption", u" פעולות כלליות - ", u"שלוחה ללא הפרעות", noInterruption},
        {u"PageDoNotDisturb", u" פעולות כלליות - ", u"נא לא להפריע", doNotDisturb},
        {u"PageExtensionLock", u" פעולות כלליות - ", u"נעילת שלוחה", extensionLock},
        {u"PageExtensionReset", u" פעולות כלליות - ", u"איפוס שלוחה", extensionReset},
        {u"PagePersonalCode", u" פעולות כלליות - ", u"קוד אישי", personalCode},
        {u"PageCallForwarding", u" פעולות כלליות - ", u"עקוב אחרי", callForwarding, Black},
        {u"PageHotLine", u" פעולות כלליות - ", u"קו חם", hotLine},
    };
    return pages;
}
