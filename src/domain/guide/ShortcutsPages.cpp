// The shortcuts page of the system phones.

#include "domain/guide/Page.h"

namespace {

using enum Variant;
using enum Ink;
using enum Mark;

// Groups of lines for every variant. Each group opens with a red line, its steps follow in black
// without bullets, and an entry with no pieces leaves an empty line between groups. The last group
// has no empty line after it.
constexpr PageLine shortcuts[] = {
    {All, Red, NoBullet, {u"גישה לשיחות יוצאות אחרונות:"}},
    {All, Black, NoBullet, {u"לחיצה [שמאלה] במקש הניווט + [ENTER]"}},
    {All, Black, NoBullet, {u"לחיצה [מעלה/מטה] בלחיץ הניווט לחיפוש מספר"}},
    {All, Black, NoBullet, {u"בהרמת שפופרת או לחיצה על [SP-PHONE] מבצעים חיוג"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"גישה לזכרונות אישיים:"}},
    {All, Black, NoBullet, {u"לחיצה [ימינה] במקש הניווט + [ENTER]"}},
    {All, Black, NoBullet, {u"לחיצה [מעלה/מטה] בלחיץ הניווט לחיפוש המנוי"}},
    {All, Black, NoBullet, {u"בהרמת שפופרת או לחיצה על [SP-PHONE] מבצעים חיוג"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"גישה לשיחות נכנסות אחרונות:"}},
    {All, Black, NoBullet, {u"לחיצה [שמאלה] פעמיים במקש הניווט + [ENTER]"}},
    {All, Black, NoBullet, {u"לחיצה [מעלה/מטה] בלחיץ הניווט לחיפוש מספר"}},
    {All, Black, NoBullet, {u"בהרמת שפופרת או לחיצה על [SP-PHONE] מבצעים חיוג"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"חיוג מהיר אחרון:"}},
    {All, Black, NoBullet, {u"לחיצה על כפתור [REDIAL]"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"הפעלה מהירה של מצב עקיבה:"}},
    {All, Black, NoBullet, {u"לחיצה על כפתור [FWD/DND] מפעילה עקיבה (אם הוגדר) לחיצה נוספת לביטול"}},
    {All, Black, NoBullet, {}},
    {All, Red, NoBullet, {u"גישה מהירה לספריה מערכתית:"}},
    {All, Black, NoBullet, {u"לחיצה על כפתור [AUTO DIAL/STORE]"}},
    {All, Black, NoBullet, {u"הזנת שם או דפדוף [מעלה/מטה] בלחיץ הניווט"}},
    {All, Black, NoBullet, {u"בהרמת שפופרת או לחיצה על [SP-PHONE] מבצעים חיוג"}},
};

} // namespace

// The page name matches the routine name the topic table gives for this topic. Its empty section
// means the heading is the family prefix followed by the third field.
std::span<const Page> shortcutsPages()
{
    // Its heading has no title of its own: the family prefix, then this one literal.
    static constexpr Page pages[] = {
        {u"PageShortcuts", u"", u" קיצורי דרך ", shortcuts},
    };
    // The array is static constexpr, so the returned span still points to live data after the
    // call.
    return pages;
}
