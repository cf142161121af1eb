// Calls a function at a fixed interval on a thread of its own.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

#include "adapter/runtime/os_thread.h"

namespace adapter {

class PeriodicCaller {
 public:
  explicit PeriodicCaller(std::function<void()> callback) : callback_(std::move(callback)) {}
  PeriodicCaller(const PeriodicCaller&) = delete;
  PeriodicCaller& operator=(const PeriodicCaller&) = delete;
  ~PeriodicCaller() { stop(); }

  // A thread already running keeps the interval it started with.
  bool start(std::uint32_t intervalMs, int priority);
  // Waits at most four intervals for the thread to notice.
  void stop();
  bool running() const { return thread_.started(); }

 private:
  void run();

  std::function<void()> callback_;
  std::atomic<std::uint32_t> interval_{1000};
  std::atomic<bool> run_{false};
  OsThread thread_;
};

// Threads that do nothing but use CPU, to slow a too-strong engine down.
class BusyThreadPool {
 public:
  BusyThreadPool() = default;
  BusyThreadPool(const BusyThreadPool&) = delete;
  BusyThreadPool& operator=(const BusyThreadPool&) = delete;
  ~BusyThreadPool() { stopAll(); }

  void setPriority(int priority);
  // Shrinking restarts the pool: all threads stop, then n start.
  void resize(int n);
  void stopAll();
  int size() const { return count_; }

 private:
  static constexpr int MAX_THREADS = 128;
  std::atomic<bool> stop_{true};
  std::atomic<int> priority_{0};
  OsThread threads_[MAX_THREADS];
  int count_ = 0;
};

}  // namespace adapter
