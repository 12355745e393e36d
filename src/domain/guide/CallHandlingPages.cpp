// The call handling pages: hold, intrusion, pickup, camp-on, park, loudspeaker
// barge-in, call waiting and conference.

#include "domain/guide/Page.h"

namespace {

using enum Variant;
using enum Ink;
using enum Mark;

// Every line is All, so no variant changes this page. It has one description line, a Red heading,
// then three bullets. code(5) is its only part that is not fixed text, placed between dialling the
// extension and speaking.
constexpr PageLine speakerBargeIn[] = {
    {All, Current, NoBullet, {u"ניתן לפרוץ לרמקול של מכשיר חכם בלבד."}},
    {All, Current, NoBullet, {}},
    {All, Red, NoBullet, {u"תפעול:"}},
    {All, Black, Bullet, {u" חייג לשלוחה רצוייה. (חכמה)"}},
    {All, Black, Bullet, {u" הקש ", code(5)}},
    {All, Black, Bullet, {u" דבר."}},
};

// Camp-on is set with code(6) once the busy tone sounds and cancelled with code(7). Each lifting
// and hanging-up step appears twice: once for SystemPhones and once for Simple, whose wording
// names the button in full. The dialling steps are shared AnyFamily lines. An AnyFamily empty line
// separates setting from cancelling.
constexpr PageLine campOn[] = {
    {AnyFamily, Current, NoBullet, {u"כאשר הינך מחייג אל שלוחה שכרגע בשיחה"}},
    {AnyFamily, Current, NoBullet, {u"או"}},
    {AnyFamily, Current, NoBullet, {u"מנסה לקבל קו חוץ וכולם תפוסים"}},
    {AnyFamily, Current, NoBullet, {u"ניתן לבצע חניה כך שברגע שמבוקשך התפנה תוכל לבצע את הפעולה המבוקשת."}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"תפעול:"}},
    {SystemPhones, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {Simple, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג לשלוחה או חייג ", code(1), u" לקו חוץ."}},
    {AnyFamily, Black, NoBullet, {u"   כאשר נשמע צליל תפוס"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(6)}},
    {SystemPhones, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]."}},
    {Simple, Black, Bullet, {u" הנח שפופרת / לחץ על כפתור [SP-PHONE]."}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"לביטול החנייה:"}},
    {SystemPhones, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {Simple, Black, Bullet, {u" הרם שפופרת / לחץ על כפתור [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(7)}},
    {SystemPhones, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
    {Simple, Black, Bullet, {u" הנח שפופרת / לחץ על כפתור [SP-PHONE]"}},
};

// The page has no shared description and opens directly on a Red heading. SystemPhones hold with
// the HOLD key and return through the flashing line key or INTERCOM. Simple flashes and dials
// code(9) to hold, then dials code(9) again to return. Both sections have two Red headings in a
// row, one per variant, so each variant reads its own.
constexpr PageLine callHold[] = {
    {SystemPhones, Red, NoBullet, {u"בכדי להניח שיחה בהחזק (המתנה):"}},
    {SystemPhones, Black, Bullet, {u" בזמן השיחה , לחץ על 'החזק' [HOLD]"}},
    {SystemPhones, Black, Bullet, {u" הנח שפופרת / לחץ  [SP-PHONE]"}},
    {Simple, Red, NoBullet, {u"בכדי להניח שיחה [בהחזק]:"}},
    {Simple, Black, Bullet, {u" בזמן השיחה , לחץ על 'איתות / FLASH'"}},
    {Simple, Black, Bullet, {u" חייג ", code(9)}},
    {Simple, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, NoBullet, {}},
    {SystemPhones, Red, NoBullet, {u"בכדי לחזור לשיחה שנמצאת בהחזק:"}},
    {Simple, Red, NoBullet, {u"בכדי לחזור לשיחה [בהחזק]:"}},
    {AnyFamily, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {SystemPhones, Black, Bullet, {u" לחץ על כפתור הקו המהבהב בירוק [CO]"}},
    {SystemPhones, Black, NoBullet, {u"   או"}},
    {SystemPhones, Black, Bullet, {u" לחץ על כפתור 'אינטרקום' [INTERCOM]"}},
    {Simple, Black, Bullet, {u" חייג ", code(9)}},
};

// Intrusion is code(10), dialled once the busy tone sounds. The SystemPhones and Simple dialling
// lines differ only by a trailing space, and the Blue closing note is shared. callHandlingPages
// passes Black as this page's fifth value.
constexpr PageLine callIntrusion[] = {
    {AnyFamily, Current, NoBullet, {u"ניתן להקשיב לשיחה של שלוחה אחרת במערכת."}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"תפעול:"}},
    {AnyFamily, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {SystemPhones, Black, Bullet, {u" חייג לשלוחה רצוייה"}},
    {Simple, Black, Bullet, {u" חייג לשלוחה רצוייה "}},
    {AnyFamily, Black, Bullet, {u" כאשר נשמע צליל תפוס - חייג ", code(10)}},
    {AnyFamily, Blue, NoBullet, {u"   תכונה זו מותנית בתכנות במרכזייה"}},
};

// Parking and picking up both dial code(11), followed by a two-digit park zone number. Apart from
// wording, the variants differ in the key pressed first during the call, TRANSFER or FLASH. The
// SystemPhones lines write the speaker key in lower case, the Simple lines in upper case. An
// unbulleted pair between the two sections tells the user to pick another zone on an error tone.
constexpr PageLine callPark[] = {
    {AnyFamily, Current, NoBullet, {u"ניתן להחנות שיחה באיזור חניה פנוי ולגשת אליה מכל שלוחה במערכת."}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"תפעול:"}},
    {SystemPhones, Black, Bullet, {u" בזמן שיחה לחץ על 'העברה' [TRANSFER]"}},
    {Simple, Black, Bullet, {u" בזמן שיחה לחץ על 'איתות / FLASH'"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(11)}},
    {AnyFamily, Black, Bullet, {u" חייג מספר איזור חניה (2 ספרות)"}},
    {SystemPhones, Black, Bullet, {u" הנח שפופרת / לחץ [sp-phone]"}},
    {Simple, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Black, NoBullet, {u"במידה ולאחר חיוג מספר איזור החניה נשמע צליל שגיאה"}},
    {AnyFamily, Black, NoBullet, {u"חייג איזור חניה אחר."}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"גישה לשיחה בחניה:"}},
    {SystemPhones, Black, Bullet, {u" הרם שפופרת / לחץ [sp-phone]"}},
    {Simple, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(11)}},
    {AnyFamily, Black, Bullet, {u" חייג את מספר איזור החניה (2 ספרות)"}},
};

// The longest page in this file. Turning the option on or off uses code(16) for both variants.
// After that, SystemPhones choose among 1, 2, 3 and 0 as indented unbulleted lines, and Simple
// chooses between 1 and 0 as bullets. code(15) appears only on Simple lines, both to answer the
// waiting call and to return to the first one. Several SystemPhones lines carry no bullet where
// the matching Simple line has one.
constexpr PageLine callWaiting[] = {
    {AnyFamily, Red, NoBullet, {u"כאשר שלוחה במצב תפוס ורוצים לאותת לה"}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Black, Bullet, {u" חייג לשלוחה רצוייה"}},
    {AnyFamily, Black, Bullet, {u" כאשר נשמע צליל תפוס חייג 1"}},
    {AnyFamily, Black, NoBullet, {}},
    {SystemPhones, Black, NoBullet, {u"   צליל ממתינה ישמע בשלוחה התפוסה."}},
    {Simple, Black, NoBullet, {u"צליל ממתינה ישמע בשלוחה התפוסה."}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"מענה לשיחה ממתינה:"}},
    {AnyFamily, Black, Bullet, {u" סיים את השיחה הנוכחית והנח שפופרת."}},
    {SystemPhones, Black, NoBullet, {u"   או"}},
    {SystemPhones, Black, Bullet, {u" לחץ על 'החזק' [SP-PHONE] וענה לשיחה ממתינה."}},
    {Simple, Black, NoBullet, {u"או"}},
    {Simple, Black, Bullet, {u" לחץ על 'איתות / FLASH' חייג ", code(15), u" וענה לשיחה ממתינה."}},
    {AnyFamily, Black, NoBullet, {}},
    {SystemPhones, Black, NoBullet, {u"הפעלת / ביטול התכונה בשלוחה שלך:"}},
    {SystemPhones, Black, NoBullet, {u"הרם שפופרת / לחץ [SP-PHONE]"}},
    {Simple, Red, NoBullet, {u"בכדי לחזור לשיחה המקורית:"}},
    {Simple, Black, Bullet, {u" חייג ", code(15)}},
    {Simple, Black, NoBullet, {}},
    {Simple, Red, NoBullet, {u"הפעלת / ביטול התכונה בשלוחה שלך:"}},
    {Simple, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(16)}},
    {SystemPhones, Black, Bullet, {u"בחר סוג שיחה ממתינה:"}},
    {SystemPhones, Black, NoBullet, {u"   חייג 1 בכדי לקבל צליל איתות לשיחה ממתינה."}},
    {SystemPhones, Black, NoBullet, {u"   חייג 2 בכדי לקבל את השיחה ברמקול המכשיר."}},
    {SystemPhones,
     Black,
     NoBullet,
     {u"   חייג 3 בכדי לקבל את השיחה בשפופרת כלחישה. (רק אתה שומע ולא הצד השני)."}},
    {SystemPhones, Black, NoBullet, {u"   חייג 0 בכדי לבטל את התכונה ולא לקבל שיחות ממתינות."}},
    {Simple, Black, Bullet, {u" חייג 1 בכדי לקבל צליל איתות לשיחה ממתינה."}},
    {Simple, Black, Bullet, {u" חייג 0 בכדי לבטל את התכונה ולא לקבל שיחות ממתינות."}},
    {AnyFamily, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
};

// Three codes appear. code(13) is followed by the ringing extension. code(12) is followed by a
// two-digit group number. code(14) is followed by 1 to block or 0 to allow pickup from one's own
// extension. The 'or' between the first two ways is an indented bulleted line for SystemPhones and
// a plain unbulleted line for Simple.
constexpr PageLine callPickup[] = {
    {AnyFamily, Current, NoBullet, {u"כאשר שלוחה כלשהי מצלצלת ניתן לענות לשיחה משלוחה אחרת."}},
    {AnyFamily, Current, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"תפעול:"}},
    {SystemPhones, Black, Bullet, {u" הרם שפופרת / לחץ [sp-phone]"}},
    {Simple, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(13), u" + מספר השלוחה שמצלצלת"}},
    {SystemPhones, Black, Bullet, {u"   או"}},
    {Simple, Black, NoBullet, {u"או"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(12), u" + מספר קבוצת השלוחה (2 ספרות)"}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"למניעת חטיפת שיחה מהשלוחה שלך:"}},
    {SystemPhones, Black, Bullet, {u" הרם שפופרת / לחץ [sp-phone]"}},
    {Simple, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(14), u" + 1"}},
    {AnyFamily, Black, NoBullet, {}},
    {AnyFamily, Red, NoBullet, {u"לאפשור חטיפת שיחה מהשלוחה שלך:"}},
    {SystemPhones, Black, Bullet, {u" הרם שפופרת / לחץ [sp-phone]"}},
    {Simple, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {AnyFamily, Black, Bullet, {u" חייג ", code(14), u" + 0"}},
};

// NT conferences with its CONF button, the digital families with TRANSFER;
// the simple telephone has a short variant of its own.
constexpr PageLine conference[] = {
    {SystemPhones, Current, NoBullet, {u"ניתן להקים שיחת ועידה עד שמונה משתתפים"}},
    {SystemPhones, Current, NoBullet, {}},
    {SystemPhones, Red, NoBullet, {u"תפעול:"}},
    {NT, Black, Bullet, {u" בזמן שיחה לחץ על כפתור 'ועידה' [CONF]"}},
    {Digital, Black, Bullet, {u" בזמן שיחה לחץ על כפתור 'העברה' [TRANSFER]"}},
    {SystemPhones, Black, Bullet, {u" חייג לשלוחה או יעד חיצוני"}},
    {SystemPhones, Black, Bullet, {u" המתן למענה"}},
    {NT, Black, Bullet, {u" לחץ שוב על כפתור 'ועידה' [CONF]"}},
    {Digital, Black, Bullet, {u" לחץ על כפתור 'העברה' [TRANSFER] + הסיפרה 3"}},
    {SystemPhones, Black, NoBullet, {}},
    {SystemPhones, Red, NoBullet, {u" לסיום שיחת הועידה וניתוק המשתתפים:"}},
    {SystemPhones, Black, Bullet, {u"הנח שפופרת / לחץ [SP-PHONE]"}},
    {SystemPhones, Black, NoBullet, {}},
    {SystemPhones, Red, NoBullet, {u" ליציאה משיחת ועידה ללא ניתוק המשתתפים:"}},
    {NT, Black, Bullet, {u" לחץ על כפתור 'ועידה' [CONF]"}},
    {Digital, Black, Bullet, {u" לחץ על כפתור 'העברה' [TRANSFER]"}},
    {SystemPhones, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
    {SystemPhones, Black, NoBullet, {}},
    {SystemPhones, Red, NoBullet, {u" לניתוק אחד המשתתפים משיחת הועידה:"}},
    {SystemPhones, Black, Bullet, {u" לחץ על כפתור 'העברה' [TRANSFER] ודבר עם המשתתף שינותק"}},
    {SystemPhones, Black, Bullet, {u" לחץ על כפתור 'איתות' [FLASH\\RECALL]"}},
    {NT, Black, Bullet, {u" לחץ על כפתור קו החוץ המהבהב [CO]"}},
    {Digital, Black, Bullet, {u" לחץ על כפתור קו החוץ בו נמצאת השיחה [CO]"}},
    {SystemPhones, Black, NoBullet, {}},
    {SystemPhones, Blue, NoBullet, {u"   תכונה זו מותנת בתיכנות המרכזיה"}},
    {Simple, Current, NoBullet, {u"ניתן להקים שיחת ועידה עד שלושה משתתפים"}},
    {Simple, Current, NoBullet, {}},
    {Simple, Red, NoBullet, {u"תפעול:"}},
    {Simple, Black, Bullet, {u" בזמן שיחה לחץ על כפתור 'איתות / FLASH'"}},
    {Simple, Black, Bullet, {u" חייג לשלוחה או יעד חיצוני"}},
    {Simple, Black, Bullet, {u"המתן למענה"}},
    {Simple, Black, Bullet, {u" לחץ שוב על כפתור 'איתות / FLASH' וחייג 3"}},
    {Simple, Black, NoBullet, {}},
    {Simple, Red, NoBullet, {u"לסיום שיחת הועידה:"}},
    {Simple, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
};

} // namespace

// Returns the eight call handling pages in display order, which is not the order of the file's
// opening comment: barge-in, camp-on, hold, intrusion, park, pickup, waiting, conference.
// Intrusion and conference alone pass Black as a fifth value. Conference is also the only page
// here with NT and Digital lines beside its SystemPhones and Simple ones.
std::span<const Page> callHandlingPages()
{
    // static gives the array static storage, so the span returned below still points at live
    // objects after the call. The line arrays each entry refers to are namespace-scope constexpr
    // objects and live just as long.
    static constexpr Page pages[] = {
        {u"PageSpeakerBargeIn", u" פעולות כלליות - ", u"פריצה לרמקול", speakerBargeIn},
        {u"PageCampOn", u" פעולות כלליות - ", u"חניה על קו / שלוחה בתפוס", campOn},
        {u"PageCallHold", u" פעולות כלליות - ", u"החזק שיחה", callHold},
        {u"PageCallIntrusion", u" פעולות כלליות - ", u"חדירה לשיחה", callIntrusion, Black},
        {u"PageCallPark", u" פעולות כלליות - ", u"חנית שיחה באזור חניה", callPark},
        {u"PageCallPickup", u" פעולות כלליות - ", u"חטיפת שיחה", callPickup},
        {u"PageCallWaiting", u" פעולות כלליות - ", u"שיחה ממתינה", callWaiting},
        {u"PageConference", u" פעולות כלליות - ", u"שיחת ועידה", conference, Black},
    };
    // A span of length 8. Every call returns the same storage, so a caller may keep it.
    return pages;
}
