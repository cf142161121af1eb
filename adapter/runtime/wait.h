// Hand-overs between the reader threads poll a shared state with a bound.
// The state is looked at every few milliseconds, so a change is seen at once.
#pragma once
#include <cstdint>

#include "adapter/runtime/os_clock.h"

namespace adapter {

constexpr std::uint32_t WAIT_SLICE_MS = 2;

// Waits while busy() holds, for at most boundMs; true when it cleared.
template <typename Busy>
bool waitWhile(Busy busy, std::uint32_t boundMs) {
  const std::uint32_t start = tickCount();
  const std::uint32_t bound = boundMs;
  while (busy()) {
    if (static_cast<std::uint32_t>(tickCount() - start) >= bound) return false;
    sleepMs(WAIT_SLICE_MS);
  }
  return true;
}

}  // namespace adapter
