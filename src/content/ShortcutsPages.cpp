// The shortcuts page.

#include "content/Page.h"

std::span<const Page> shortcutsPages()
{
    return {};
}
