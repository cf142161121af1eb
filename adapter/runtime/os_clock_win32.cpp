#include "adapter/runtime/os_clock.h"

#include <windows.h>

namespace adapter {

// The system tick count wraps at 2^32 ms exactly as the timers expect.
std::uint32_t tickCount() { return GetTickCount(); }

void sleepMs(std::uint32_t ms) { Sleep(ms); }

}  // namespace adapter
