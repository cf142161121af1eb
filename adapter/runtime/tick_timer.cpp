/*
 * Measures elapsed milliseconds from a tick clock, summing running spans so that a timer can be
 * stopped and resumed; a null clock falls back to tickCount.
 */
#include "adapter/runtime/tick_timer.h"

#include "adapter/runtime/os_clock.h"

namespace adapter {

TickTimer::TickTimer(Clock clock) : clock_(clock != nullptr ? clock : &tickCount) {}

std::uint32_t TickTimer::now() const { return clock_(); }

void TickTimer::start() {
  accumulated_ = 0;
  running_ = true;
  startTick_ = now();
}

void TickTimer::clear() {
  startTick_ = 0;
  accumulated_ = 0;
  running_ = false;
}

std::uint32_t TickTimer::stop() {
  if (running_) {
    // Unsigned subtraction survives a wrap: a start of 0xFFFFFFF0 and a now of 0x10 give 32 ms.
    accumulated_ = accumulated_ + (now() - startTick_);
    running_ = false;
  }
  // A second stop adds nothing and returns the same total.
  return accumulated_;
}

void TickTimer::resume() {
  // Keeps the accumulated time, unlike start, which clears it.
  startTick_ = now();
  running_ = true;
}

void TickTimer::set(int ms) {
  accumulated_ = ms < 0 ? 0u : static_cast<std::uint32_t>(ms);
  // Restarting the span makes elapsed() equal ms plus the time since this call.
  if (running_) startTick_ = now();
}

std::uint32_t TickTimer::elapsed() const {
  if (!running_) return accumulated_;
  return accumulated_ + (now() - startTick_);
}

}  // namespace adapter
