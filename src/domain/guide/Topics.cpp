/*
 * Maps each tree text to what selecting it shows. findTopic searches the static table linearly for
 * an exact match and returns a pointer into it. topicPanel picks the object name of the panel from
 * the topic's action and, for the device description, from the family. topicHeading builds a
 * heading only for entries that carry a title; the rest leave the heading as it is.
 */
#include "domain/guide/Topics.h"

namespace {

using enum TopicAction;

// The twelve ModelPage texts equal the topic texts of the model table. Only the four panel topics
// carry a section and a title. Two texts share DisplayPicture. Each PageRoutine entry names the
// page that draws it, such as PageShortcuts.
constexpr Topic topicTable[] = {
    {u"דגמי מכשירים", Nothing},
    {u"NT-366", ModelPage},
    {u"NT-346", ModelPage},
    {u"NT-343", ModelPage},
    {u"NT-321", ModelPage},
    {u"DT-346", ModelPage},
    {u"DT-343", ModelPage},
    {u"DT-333", ModelPage},
    {u"DT-321", ModelPage},
    {u"T7636", ModelPage},
    {u"T7633", ModelPage},
    {u"T7630", ModelPage},
    {u"T7665", ModelPage},
    {u"תאור המכשיר", DeviceDescription, {}, u" מכשיר הטלפון - ", u"תאור המכשיר"},
    {u"תאור הכפתורים", ButtonTable, {}, u" מכשיר הטלפון - ", u"תאור הכפתורים"},
    {u"תכנות כללי", PersonalProgramming, {}, u" תכנות אישי - ", u"תכנות כללי"},
    {u"תכנות לחיצים", KeyProgramming, {}, u" תכנות אישי - ", u"תכנות לחיצים"},
    {u"תפריט תצוגה", DisplayPicture},
    {u"MENU", DisplayPicture},
    {u"ביצוע שיחה", PageRoutine, u"PageMakingCall"},
    {u"מענה לשיחה", PageRoutine, u"PageAnsweringCall"},
    {u"העברת שיחה", PageRoutine, u"PageCallTransfer"},
    {u"חיוג חוזר", PageRoutine, u"PageRedial"},
    {u"החזק שיחה", PageRoutine, u"PageCallHold"},
    {u"חדירה לשיחה", PageRoutine, u"PageCallIntrusion"},
    {u"חטיפת שיחה", PageRoutine, u"PageCallPickup"},
    {u"חניה על קו או שלוחה", PageRoutine, u"PageCampOn"},
    {u"חנית שיחה", PageRoutine, u"PageCallPark"},
    {u"פריצה לרמקול", PageRoutine, u"PageSpeakerBargeIn"},
    {u"שיחה ממתינה", PageRoutine, u"PageCallWaiting"},
    {u"שיחת ועידה", PageRoutine, u"PageConference"},
    {u"איפוס שלוחה", PageRoutine, u"PageExtensionReset"},
    {u"הודעת העדרות", PageRoutine, u"PageAbsentMessage"},
    {u"נא לא להפריע", PageRoutine, u"PageDoNotDisturb"},
    {u"ניידות שלוחה", PageRoutine, u"PageWalkingExtension"},
    {u"נעילת שלוחה", PageRoutine, u"PageExtensionLock"},
    {u"עקוב אחרי", PageRoutine, u"PageCallForwarding"},
    {u"קו חם", PageRoutine, u"PageHotLine"},
    {u"קוד אישי", PageRoutine, u"PagePersonalCode"},
    {u"קוד חיוב", PageRoutine, u"PageAccountCode"},
    {u"שלוחה ללא הפרעה", PageRoutine, u"PageNoInterruption"},
    {u"ח.מקוצר - אישי", PageRoutine, u"PagePersonalSpeedDial"},
    {u"ח.מקוצר - מערכתי", PageRoutine, u"PageSystemSpeedDial"},
    {u"כריזה", PageRoutine, u"PagePaging"},
    {u"צלצול תזכורת", PageRoutine, u"PageTimedReminder"},
    {u"דלת", PageRoutine, u"PageDoorphone"},
    {u"הקלטת הודעה", PageRoutine, u"PageVoiceMailGreeting"},
    {u"הגדרת סיסמה", PageRoutine, u"PageVoiceMailPassword"},
    {u"משיכת הודעות", PageRoutine, u"PageVoiceMailRetrieve"},
    {u"PROG", PageRoutine, u"PageDisplayProg"},
    {u"INFO", PageRoutine, u"PageDisplayInfo"},
    {u"RING", PageRoutine, u"PageDisplayRing"},
    {u"Personal Directory", PageRoutine, u"PageDisplayPersonalDirectory"},
    {u"System Directory", PageRoutine, u"PageDisplaySystemDirectory"},
    {u"Extension Directory", PageRoutine, u"PageDisplayExtensionDirectory"},
    {u"Feature Access", PageRoutine, u"PageDisplayFeatureAccess"},
    {u"Incoming Call Log", PageRoutine, u"PageDisplayIncomingLog"},
    {u"Outgoing Calls", PageRoutine, u"PageDisplayOutgoingLog"},
    {u"מוזיקת רקע", PageRoutine, u"PageManagerBackgroundMusic"},
    {u"נעילת/שחרור שלוחה", PageRoutine, u"PageManagerLock"},
    {u"מעבר לשרות לילה", PageRoutine, u"PageManagerNightService"},
    {u"עדכון שעה ותאריך", PageRoutine, u"PageManagerDateTime"},
    {u"הזנת מספרים לח.מקוצר מערכתי", PageRoutine, u"PageManagerSpeedDialNumbers"},
    {u"הזנת שמות למספרים בח.מקוצר", PageRoutine, u"PageManagerSpeedDialNames"},
    {u"הזנת שמות לשלוחות", PageRoutine, u"PageManagerExtensionNames"},
    {u"קיצורי דרך", PageRoutine, u"PageShortcuts"},
};

} // namespace

std::span<const Topic> topics()
{
    return topicTable;
}

const Topic *findTopic(QStringView text)
{
    for (const Topic &topic : topicTable) {
        // The match is whole and case-sensitive, and the earliest entry with that text is
        // returned.
        if (QStringView(topic.text) == text)
            return &topic;
    }
    return nullptr;
}

QString topicPanel(const Topic &topic, int family)
{
    // Every enumerator is handled here. Nothing, and any value outside the enumeration, end with
    // the empty string after the switch.
    switch (topic.action) {
    // Only families 0 and 1 have a description panel. Family 2 or any other number returns an
    // empty name.
    case DeviceDescription:
        // The simple telephone has no description; its tree never offers one.
        return family == 0   ? QStringLiteral("picDemo1")
               : family == 1 ? QStringLiteral("pic7665Demo")
                             : QString();
    case ButtonTable:
        return QStringLiteral("picButt7636");
    case PersonalProgramming:
        return QStringLiteral("picTichnutKlali");
    case KeyProgramming:
        return QStringLiteral("picProgB");
    case DisplayPicture:
    // A display picture and a drawn page both use the same panel object, picText.
    case PageRoutine:
        return QStringLiteral("picText");
    case ModelPage:
        return QStringLiteral("picPhones");
    case Nothing:
        break;
    }
    return QString();
}

QString topicHeading(const Topic &topic, const QString &familyTitle)
{
    // A null string, not an empty one, tells the caller to leave the current heading unchanged.
    // This applies to every topic without a title.
    if (topic.title.empty())
        return QString();
    // Example: for the general-programming topic and a family title T, the result is T, then "
    // תכנות אישי - ", then "תכנות כללי". No separator is added between the parts.
    return familyTitle + QStringView(topic.section).toString() + QStringView(topic.title).toString();
}
