// A stopwatch on the millisecond tick count; differences are taken modulo
// 2^32, so a wrap of the tick count does not disturb it.
#pragma once
#include <atomic>
#include <cstdint>

namespace adapter {

class TickTimer {
 public:
  using Clock = std::uint32_t (*)();
  explicit TickTimer(Clock clock = nullptr);

  void start();
  void clear();
  std::uint32_t stop();
  void resume();
  void set(int ms);
  std::uint32_t elapsed() const;

 private:
  std::uint32_t now() const;
  Clock clock_;
  // Read by other threads (log stamps, clocks); each field is a single word.
  std::atomic<std::uint32_t> startTick_{0};
  std::atomic<std::uint32_t> accumulated_{0};
  std::atomic<bool> running_{false};
};

}  // namespace adapter
