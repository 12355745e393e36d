// The extension setting pages: reset, absence message, do not disturb, walking
// extension, lock, forwarding, hot line, personal and account codes, no interruption.

#include "content/Page.h"

std::span<const Page> extensionSettingPages()
{
    return {};
}
