// When each feature code is dialled, with the page that shows it. A test
// checks every line here against the lines of the pages that print the slot.

#include "domain/CodeChecks.h"

const std::array<SlotSituation, FeatureCodeCount> &slotSituations()
{
    static constexpr std::array<SlotSituation, FeatureCodeCount> table{{
        {DialTone, u""},                        // 0 operator
        {DialTone, u"PageMakingCall"},          // 1 outside line
        {DialTone, u""},                        // 2 outside line group
        {DialTone, u"PageAbsentMessage"},       // 3 leave a message
        {DialTone, u"PageAccountCode"},         // 4 account code
        {BusyOrRinging, u"PageSpeakerBargeIn"}, // 5 into an extension's speaker
        {BusyOrRinging, u"PageCampOn"},         // 6 camp-on at busy tone
        {DialTone, u"PageCampOn"},              // 7 cancel camp-on
        {DialTone, u""},                        // 8 background music
        {InCall | DialTone, u"PageCallHold"},   // 9 hold after a flash, retrieve from dial tone
        {BusyOrRinging, u"PageCallIntrusion"},  // 10 intrusion at busy tone
        {InCall | DialTone, u"PageCallPark"},   // 11 park during a call, retrieve from dial tone
        {DialTone, u"PageCallPickup"},          // 12 group pickup
        {DialTone, u"PageCallPickup"},          // 13 directed pickup
        {DialTone, u"PageCallPickup"},          // 14 pickup deny
        {InCall, u"PageCallWaiting"},           // 15 answer a waiting call after a flash
        {DialTone, u"PageCallWaiting"},         // 16 call waiting type
        {InCall, u""},                          // 17 conference, the fixed key
        {DialTone, u"PageNoInterruption"},      // 18
        {DialTone, u"PageDoNotDisturb"},        // 19
        {DialTone, u"PageVoiceMailRetrieve"},   // 20 voice mail extension
        {DialTone, u"PageWalkingExtension"},    // 21
        {DialTone, u"PageDoorphone"},           // 22 door opener
        {DialTone, u"PageDoorphone"},           // 23 doorphone call
        {DialTone, u"PageExtensionLock"},       // 24
        {DialTone, u""},                        // 25 outside call from a locked extension
        {DialTone, u"PageExtensionReset"},      // 26
        {DialTone, u"PagePersonalCode"},        // 27
        {DialTone, u"PageHotLine"},             // 28
        {InCall | DialTone, u"PagePaging"},     // 29 paging, also to transfer a call
        {DialTone, u"PagePaging"},              // 30
        {DialTone, u"PagePaging"},              // 31
        {DialTone, u"PageRedial"},              // 32
        {DialTone, u"PagePersonalSpeedDial"},   // 33
        {DialTone, u"PageSystemSpeedDial"},     // 34
        {DialTone, u"PageTimedReminder"},       // 35
    }};
    return table;
}
