// The additions pages: the three voice mail pages and the door phone.

#include "domain/guide/Page.h"

namespace {

using enum Variant;
using enum Ink;
using enum Mark;

// Every line is marked All, so the greeting page reads the same for every variant. code(20) is its
// only part that is not fixed text, and the password and retrieve pages share it in the same
// opening step. The numbered choices 1, 2 and 3 sit as unbulleted, indented lines under the bullet
// that introduces them. Lines with an empty text list separate the groups of steps.
constexpr PageLine voiceMailGreeting[] = {
    {All, Current, NoBullet, {u"כל שלוחה יכולה להקליט פתיח אישי משלה לתיבת הדואר הקולי"}},
    {All, Current, NoBullet, {}},
    {All, Red, NoBullet, {u"תפעול התכונה:"}},
    {All, Black, Bullet, {u" חייג לשלוחת הדואר הקולי (", code(20), u")"}},
    {All, Black, Bullet, {u" הקש סיסמה אישית (אם הוגדרה)."}},
    {All, Black, Bullet, {u" הקש 3 (ניהול תיבת הדואר)"}},
    {All, Black, NoBullet, {}},
    {All, Black, Bullet, {u" להקלטת פתיח אישי הקש 1"}},
    {All, Black, NoBullet, {u"   חייג 1 - להקלטת הודעה למצב 'אין מענה'"}},
    {All, Black, NoBullet, {u"   חייג 2 - להקלטת הודעה למצב 'תפוס'"}},
    {All, Black, NoBullet, {u"   חייג 3 - להקלטת הודעה למצב 'אחרי שעות פעילות'"}},
    {All, Black, Bullet, {u" התחל להקליט לאחר שמיעת הצליל, לסיום הקש 1"}},
    {All, Black, NoBullet, {}},
    {All, Black, NoBullet, {u"   להשמעת ההקלטה הקש 1"}},
    {All, Black, NoBullet, {u"   לאישור ההודעה הקש 2"}},
    {All, Black, NoBullet, {u"   להקלטה חוזרת הקש 3"}},
};

// Also All throughout. It has the same code(20) opening step as the greeting page. After that the
// steps go 3, then 2, with no personal-password step. The Blue line stands between typing the four
// digits and the choice of 1 or 2.
constexpr PageLine voiceMailPassword[] = {
    {All, Current, NoBullet, {u"הגדרת סיסמת כניסה אל התיבה הקולית שלך"}},
    {All, Current, NoBullet, {}},
    {All, Red, NoBullet, {u"תפעול התכונה:"}},
    {All, Black, Bullet, {u" חייג לשלוחת הדואר הקולי (", code(20), u")"}},
    {All, Black, Bullet, {u" הקש 3 (ניהול תיבת הדואר)"}},
    {All, Black, Bullet, {u" הקש 2 (שינוי סיסמה)"}},
    {All, Black, Bullet, {u" הקש סיסמה (4 ספרות) + #"}},
    {All, Blue, NoBullet, {u"המערכת תשמיע את הסיסמה שהוקלדה"}},
    {All, Black, NoBullet, {}},
    {All, Black, NoBullet, {u"  לשינוי הסיסמה הקש 1"}},
    {All, Black, NoBullet, {u"   לאישור הסיסמה הקש 2"}},
};

// Only the first line tells the simple telephone from the system phones.
constexpr PageLine voiceMailRetrieve[] = {
    {SystemPhones, Current, NoBullet, {u"אם ישנן הודעות נורית [MASSAGE] תדלוק בצבע אדום"}},
    {Simple, Current, NoBullet, {u"אם ישנן הודעות יושמע צליל מיוחד בעת הרמת השפופרת"}},
    {All, Current, NoBullet, {}},
    {All, Current, Bullet, {u" חייג לשלוחת הדואר הקולי (", code(20), u")"}},
    {All, Current, Bullet, {u" הקש סיסמה אישית (אם הוגדרה)."}},
    {All, Current, Bullet, {u" הקש 3 (ניהול תיבת הדואר)"}},
    {All, Current, NoBullet, {}},
    {All, Current, Bullet, {u" לקבלת ההודעות הקש 1"}},
    {All, Current, NoBullet, {u"   חייג 1 - לשמיעת הודעות חדשות"}},
    {All, Current, NoBullet, {u"   חייג 2 - לשמיעת הודעות ישנות"}},
    {All, Current, NoBullet, {u"   חייג 3 - לשמיעת הודעות שנמחקו"}},
    {All, Blue, NoBullet, {u"המערכת תשמיע את ההודעה ופרטיה (תאריך ושעה)"}},
    {All, Black, NoBullet, {}},
    {All, Black, NoBullet, {u"   לחזרה על ההודעה הקש 1"}},
    {All, Black, NoBullet, {u"   להשמעת ההודעה הבאה הקש 1->2"}},
    {All, Black, NoBullet, {u"   למחיקת ההודעה הקש 3"}},
    {All, Black, NoBullet, {u"   להעברת ההודעה לשלוחה אחרת הקש 7"}},
    {All, Black, NoBullet, {}},
    {All, Black, NoBullet, {u"ניתן להגביר את עוצמת הקול על ידי הקשת הסיפרה 8"}},
    {All, Black, NoBullet, {u"במהלך שמיעת ההודעות"}},
    {All, Black, NoBullet, {u"ניתן להאיץ או להאיט את מהירות הדיבור"}},
    {All, Black, NoBullet, {u"על ידי הקשת הסיפרה 9 במהלך שמיעת ההודעות"}},
};

// The variants differ only in the door-opening step during a call.
constexpr PageLine doorphone[] = {
    {All, Red, NoBullet, {u"כאשר אתה בשיחה עם שלוחת הדלת"}},
    {SystemPhones, Black, Bullet, {u" חייג 5 לפתיחת הדלת."}},
    {Simple, Black, Bullet, {u" חייג ", u"[איתות / FLASH]", u" +", u" הסיפרה 5 לפתיחת הדלת."}},
    {All, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"כאשר אינך בשיחה עם שלוחת הדלת ורוצה לפתוח"}},
    {All, Black, Bullet, {u" חייג ", code(22)}},
    {All, Black, Bullet, {u" חייג את מספר הדלת הרצויה (2 ספרות)"}},
    {All, Black, Bullet, {u" הנח שפופרת / לחץ [SP-PHONE]"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"אם ברצונך לחייג אל שלוחת הדלת"}},
    {All, Black, Bullet, {u" הרם שפופרת / לחץ [SP-PHONE]"}},
    {All, Black, Bullet, {u" חייג ", code(23)}},
    {All, Black, Bullet, {u" חייג את מספר הדלת (2 ספרות)"}},
};

} // namespace

// Returns the four additions pages in display order: the three voice mail pages, then the door
// phone. Each entry pairs three strings with its line array. None passes the fifth value that the
// call transfer, intrusion and conference pages add. The three voice mail pages share one heading
// prefix string, and the door phone has a shorter one.
std::span<const Page> additionsPages()
{
    // static keeps the array alive after the function returns; a plain local array would leave the
    // returned span pointing at destroyed storage. constexpr makes the initialisation constant, so
    // nothing has to run on the first call.
    static constexpr Page pages[] = {
        {u"PageVoiceMailGreeting", u" תוספות - דואר קולי - ", u"הקלטת הודעה אישית", voiceMailGreeting},
        {u"PageVoiceMailPassword", u" תוספות - דואר קולי - ", u"הגדרת סיסמה אישית", voiceMailPassword},
        {u"PageVoiceMailRetrieve", u" תוספות - דואר קולי - ", u"משיכת הודעות", voiceMailRetrieve},
        {u"PageDoorphone", u" תוספות - ", u"דלת - דיבור ופתיחה", doorphone},
    };
    // The array converts to a span of length 4, and every call hands back the same storage.
    return pages;
}
