// The additions pages: the door phone and the three voice mail pages.

#include "content/Page.h"

std::span<const Page> additionsPages()
{
    return {};
}
