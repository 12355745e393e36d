#pragma once

#include <atomic>

// The session is ending (a logout, a kill): long work such as a print job
// stops at its next step instead of running to its end.
namespace Ending {
inline std::atomic<bool> &flag()
{
    static std::atomic<bool> requested{false};
    return requested;
}
inline void request()
{
    flag() = true;
}
inline bool requested()
{
    return flag();
}
} // namespace Ending
