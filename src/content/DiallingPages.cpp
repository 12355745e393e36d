// The dialling, paging and reminder pages: personal and system speed dial,
// paging and the timed reminder.

#include "content/Page.h"

std::span<const Page> diallingPages()
{
    return {};
}
