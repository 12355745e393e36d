/*
 * Builds the guide's navigation trees. Each NodeGroup lists the TreeNodes shown under one key,
 * with "" as the root key, and a node whose second string is set opens the group with that key.
 * System phone families get the common groups plus one model group chosen by series. The simple
 * family gets a smaller tree with its own root.
 */
#include "domain/guide/FamilyTrees.h"

namespace {

constexpr TreeNode sections[] = {
    {u"מכשיר הטלפון", u"phones"},   {u"תפריט תצוגה", u"screen"}, {u"פעולות בסיסיות", u"bsisi"},
    {u"פעולות כלליות", u"klali"},   {u"תוספות", u"tosafot"},     {u"תכנות אישי", u"p_prog"},
    {u"אפשרויות מנהל", u"maneger"}, {u"קיצורי דרך", u"kizurim"},
};

// The first node's key, kx_nt, is the key of every group modelNodes returns, so the family's own
// models open from here.
constexpr TreeNode phoneTopics[] = {
    {u"דגמי מכשירים", u"kx_nt"},
    {u"תאור המכשיר"},
    {u"תאור הכפתורים"},
};

constexpr TreeNode basicTopics[] = {
    {u"ביצוע שיחה"},
    {u"מענה לשיחה"},
    {u"העברת שיחה"},
    {u"חיוג חוזר"},
};

constexpr TreeNode generalTopics[] = {
    {u"איפוס שלוחה"},
    {u"הודעת העדרות"},
    {u"החזק שיחה"},
    {u"ח.מקוצר - אישי"},
    {u"ח.מקוצר - מערכתי"},
    {u"חדירה לשיחה"},
    {u"חטיפת שיחה"},
    {u"חניה על קו או שלוחה"},
    {u"חנית שיחה"},
    {u"כריזה"},
    {u"נא לא להפריע"},
    {u"ניידות שלוחה"},
    {u"נעילת שלוחה"},
    {u"עקוב אחרי"},
    {u"פריצה לרמקול"},
    {u"צלצול תזכורת"},
    {u"קו חם"},
    {u"קוד אישי"},
    {u"קוד חיוב"},
    {u"שיחת ועידה"},
    {u"שיחה ממתינה"},
    {u"שלוחה ללא הפרעה"},
};

constexpr TreeNode additionTopics[] = {
    {u"דלת"},
    {u"דואר קולי", u"doar"},
};

constexpr TreeNode voiceMailTopics[] = {
    {u"הקלטת הודעה"},
    {u"הגדרת סיסמה"},
    {u"משיכת הודעות"},
};

constexpr TreeNode personalTopics[] = {
    {u"תכנות לחיצים"},
    {u"תכנות כללי"},
};

constexpr TreeNode screenTopics[] = {
    {u"PROG"},
    {u"INFO"},
    {u"RING"},
    {u"MENU", u"smenu"},
};

constexpr TreeNode menuTopics[] = {
    {u"Personal Directory"}, {u"System Directory"}, {u"Extension Directory"},
    {u"Incoming Call Log"},  {u"Outgoing Calls"},   {u"Feature Access"},
};

constexpr TreeNode managerTopics[] = {
    {u"הזנת מספרים לח.מקוצר מערכתי"},
    {u"הזנת שמות למספרים בח.מקוצר"},
    {u"הזנת שמות לשלוחות"},
    {u"מוזיקת רקע"},
    {u"מעבר לשרות לילה"},
    {u"נעילת/שחרור שלוחה"},
    {u"עדכון שעה ותאריך"},
};

constexpr NodeGroup common[] = {
    {u"", sections},
    {u"phones", phoneTopics},
    {u"bsisi", basicTopics},
    {u"klali", generalTopics},
    {u"tosafot", additionTopics},
    {u"doar", voiceMailTopics},
    {u"p_prog", personalTopics},
    {u"screen", screenTopics},
    {u"smenu", menuTopics},
    {u"maneger", managerTopics},
};

constexpr TreeNode ntModels[] = {{u"NT-366"}, {u"NT-346"}, {u"NT-343"}, {u"NT-321"}};
constexpr TreeNode dtModels[] = {{u"DT-346"}, {u"DT-343"}, {u"DT-333"}, {u"DT-321"}};
constexpr TreeNode t7600Models[] = {{u"T7636"}, {u"T7633"}, {u"T7630"}, {u"T7665"}};

// Uses main instead of klali for the general topics, but points at the same generalTopics array.
constexpr TreeNode simpleSections[] = {
    {u"פעולות בסיסיות", u"bsisi"},
    {u"פעולות כלליות", u"main"},
    {u"תוספות", u"tosafot"},
};

constexpr NodeGroup simple[] = {
    {u"", simpleSections},        {u"bsisi", basicTopics},    {u"main", generalTopics},
    {u"tosafot", additionTopics}, {u"doar", voiceMailTopics},
};

// familyTree reads only systemPhone and series. The simple family's series is NT, but its tree
// never uses it because systemPhone is false.
constexpr Family familyTable[] = {
    {u"cmdNT", u"IP טלפוני KX-NT300", 0, u"טלפוני IP מסדרת NT - ", u"טלפוני IP מסדרת NT", true,
     PhoneSeries::NT},
    {u"cmdDT", u"טלפונים דיגיטליים KX-DT300", 1, u"טלפון דיגיטלי מסדרת DT - ", u"טלפון דיגיטלי מסדרת DT ",
     true, PhoneSeries::DT},
    {u"cmdT7600", u"טלפונים דיגיטליים KX-T7600", 1, u"טלפון דיגיטלי מסדרת T76 - ",
     u"טלפון דיגיטלי מסדרת T76 ", true, PhoneSeries::T7600},
    {u"cmdSimple", u"טלפון פשוט SLT", 2, u"טלפון פשוט - ", u"טלפון פשוט", false, PhoneSeries::NT},
};

} // namespace

std::span<const NodeGroup> commonTree()
{
    return common;
}

// Indexes the array by the enum's integer value, so the order NT, DT, T7600 must match those
// values; any other value reads outside the three entries. The array is static, so the returned
// reference stays valid.
const NodeGroup &modelNodes(PhoneSeries series)
{
    static constexpr NodeGroup models[] = {
        {u"kx_nt", ntModels}, {u"kx_nt", dtModels}, {u"kx_nt", t7600Models}};
    return models[int(series)];
}

std::span<const NodeGroup> simpleTree()
{
    return simple;
}

std::span<const Family> families()
{
    return familyTable;
}

// Copies the groups into a new vector. A family with systemPhone false gets the five simple
// groups; any other family gets the ten common groups plus its model group, eleven in all (for
// example, DT adds dtModels).
std::vector<NodeGroup> familyTree(const Family &family)
{
    if (!family.systemPhone)
        return {simple, std::end(simple)};
    std::vector<NodeGroup> groups(common, std::end(common));
    groups.push_back(modelNodes(family.series));
    return groups;
}
