// The display menu pages, drawn under the picture of the phone's display: a
// page that shows the picture starts its text below it (SkipScreenImage). The
// six entries of the MENU key take the topic text as their title.

#include "domain/guide/Page.h"

#include <array>

namespace {

using enum Variant;
using enum Ink;
using enum Mark;

// The last line stands level with the "User Manual" link, which ends its sentence.
constexpr PageLine displayProg[] = {
    {All, Red, NoBullet, {u"לחיצה אחת + קוד"}},
    {All, Black, NoBullet, {u"כניסה לתכנות בהרשאת מנהל"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"לחיצה אחת + דפדוף [מעלה/מטה] בלחיץ ניווט"}},
    {All, Black, NoBullet, {u"מציג את התכונות האישיות בטלפון"}},
    {All, Black, NoBullet, {}},
    {All, Black, NoBullet, {u"לפרוט רשימת הקודים ראה"}},
};

// Each option: the bullet, a space, and the option's words.
constexpr PageLine displayInfo[] = {
    {All, Current, NoBullet, {u"לחיצה על כפתור זה משנה את מצב התצוגה"}},
    {All, Current, NoBullet, {}},
    {All, Red, NoBullet, {u"אפשרויות מצב התצוגה הנם:"}},
    {All, Black, Bullet, {u" ", u"מצב המרכזיה"}},
    {All, Black, Bullet, {u" ", u"תאריך ושעה במרכזיה"}},
    {All, Black, Bullet, {u" ", u"מספר ושם השלוחה"}},
};

// Sets no colour: drawn in the colour the surface has.
constexpr PageLine displayRing[] = {
    {All, Current, NoBullet, {u"שמיעת עוצמת הצלצול"}},
    {All, Current, NoBullet, {}},
    {All, Current, NoBullet, {u"על ידי הקשות [מעלה / מטה] בלחיץ הניווט"}},
    {All, Current, NoBullet, {u"ניתן לכוון את עוצמת הצלצול"}},
};

// The three directory entries of the MENU key: one form, with the words for
// the directory in the heading line, the search line and the browse line.
constexpr std::array<PageLine, 10> directoryLines(Piece title, Piece search, Piece browse)
{
    return {{
        {All, Red, NoBullet, {title}},
        {All, Black, NoBullet, {}},
        {All, Black, NoBullet, {u"לאחר לחיצה על [ENTER] במקש הניווט"}},
        {All, Black, NoBullet, {search}},
        {All, Black, NoBullet, {u"או"}},
        {All, Black, NoBullet, {browse}},
        {All, Black, NoBullet, {}},
        {All, Black, NoBullet, {}},
        {All, Red, NoBullet, {u"בכדי להתקשר אל היעד:"}},
        {All, Black, NoBullet, {u"הרם שפופרת או לחץ על כפתור [SP-PHONE]"}},
    }};
}

constexpr auto displayPersonalDirectory =
    directoryLines(u"זכרונות אישיים", u"חיפוש לפי שם בזיכרונות האישיים",
                   u"בהקשות [מעלה / מטה] בלחיץ הניווט, דפדוף בזכרונות אישיים");
constexpr auto displaySystemDirectory =
    directoryLines(u"זכרונות מערכתיים", u"חיפוש לפי שם בזיכרונות מערכתיים",
                   u"בהקשות [מעלה / מטה] בלחיץ הניווט, דפדוף בזכרונות מערכתיים");
constexpr auto displayExtensionDirectory =
    directoryLines(u"שלוחות במרכזיה", u"חיפוש לפי שם בשלוחות המרכזיה",
                   u"בהקשות [מעלה / מטה] בלחיץ הניווט, דפדוף בשמות השלוחות במרכזיה");

// Its last line, like that of the PROG page, stands level with the link.
constexpr PageLine displayFeatureAccess[] = {
    {All, Red, NoBullet, {u"כניסה לתכונות מערכת"}},
    {All, Black, NoBullet, {}},
    {All, Black, NoBullet, {u"בלחיצה על [ENTER] במקש הניווט"}},
    {All, Black, NoBullet, {u"גישה לתכונות מערכת"}},
    {All, Black, NoBullet, {}},
    {All, Black, NoBullet, {}},
    {All, Black, NoBullet, {u"לפרוט רשימת הקודים ראה"}},
};

// The two call logs of the MENU key: one form, with the log's words in the
// heading line and the line that says what is listed.
constexpr std::array<PageLine, 10> callLogLines(Piece title, Piece listed)
{
    return {{
        {All, Red, NoBullet, {title}},
        {All, Black, NoBullet, {}},
        {All, Black, NoBullet, {u"בלחיצה על [ENTER] במקש הניווט"}},
        {All, Black, NoBullet, {listed}},
        {All, Black, NoBullet, {}},
        {All, Red, NoBullet, {u"לדפדוף ברשימה"}},
        {All, Black, NoBullet, {u"הקש [מעלה / מטה] בלחיץ הניווט"}},
        {All, Black, NoBullet, {}},
        {All, Red, NoBullet, {u"בכדי להתקשר למספר שמופיע בצג:"}},
        {All, Black, NoBullet, {u"הרם שפופרת או לחץ על כפתור [SP-PHONE]"}},
    }};
}

constexpr auto displayIncomingLog =
    callLogLines(u"צפייה בשיחות נכנסות", u"מוצגת רשימת השיחות הנכנסות שנענו ולא נענו");
constexpr auto displayOutgoingLog = callLogLines(u"צפייה בשיחות יוצאות", u"מוצגת רשימת המספרים שחוייגו");

constexpr SurfaceControl pictureAndLink[] = {SurfaceControl::imgScreen, SurfaceControl::lblLink};
constexpr SurfaceControl picture[] = {SurfaceControl::imgScreen};

} // namespace

std::span<const Page> displayMenuPages()
{
    static constexpr Page pages[] = {
        {u"PageDisplayProg", u" תפריט תצוגה - ", u"PROG", displayProg, Current, pictureAndLink},
        {u"PageDisplayInfo", u" תפריט תצוגה - ", u"INFO", displayInfo, Current, picture},
        {u"PageDisplayRing", u" תפריט תצוגה - ", u"RING", displayRing, Current, picture},
        {u"PageDisplayPersonalDirectory", u" תפריט תצוגה - ", u"", displayPersonalDirectory, Current,
         picture},
        {u"PageDisplaySystemDirectory", u" תפריט תצוגה - ", u"", displaySystemDirectory, Current, picture},
        {u"PageDisplayExtensionDirectory", u" תפריט תצוגה - ", u"", displayExtensionDirectory, Current,
         picture},
        {u"PageDisplayFeatureAccess", u" תפריט תצוגה - ", u"", displayFeatureAccess, Current, pictureAndLink},
        {u"PageDisplayIncomingLog", u" תפריט תצוגה - ", u"", displayIncomingLog, Current, picture},
        {u"PageDisplayOutgoingLog", u" תפריט תצוגה - ", u"", displayOutgoingLog, Current, picture},
    };
    return pages;
}
