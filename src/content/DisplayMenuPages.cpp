// The display menu pages, drawn under the picture of the phone's display.

#include "content/Page.h"

std::span<const Page> displayMenuPages()
{
    return {};
}
