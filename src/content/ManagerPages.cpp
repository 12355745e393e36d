// The manager option pages.

#include "content/Page.h"

std::span<const Page> managerPages()
{
    return {};
}
