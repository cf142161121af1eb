// Console and clock services the engine needs from the operating system.
#pragma once

#include <cstdint>

namespace engine {

// High-resolution counter in ticks, and ticks per second.
std::int64_t performanceCounter();
std::int64_t performanceFrequency();

// Bytes waiting on standard input without blocking; 0 when none or unknown.
int bytesWaitingOnInput();

}  // namespace engine
