// Millisecond tick count and sleeping, as the adapter's timers expect them.
#pragma once
#include <cstdint>

namespace adapter {

// Milliseconds on a monotonic clock, wrapping modulo 2^32 (about 49.7 days).
std::uint32_t tickCount();

void sleepMs(std::uint32_t ms);

}  // namespace adapter
