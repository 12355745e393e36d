// The call handling pages: hold, intrusion, pickup, camp-on, park, loudspeaker
// barge-in, call waiting and conference.

#include "content/Page.h"

std::span<const Page> callHandlingPages()
{
    return {};
}
