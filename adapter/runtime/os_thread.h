// Threads whose end can be waited for, an auto-reset event, and a wait on a
// small set of either with a time-out. No platform types appear here.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace adapter {

// A joinable thread that also reports its end to WaitSet.
class OsThread {
 public:
  OsThread() = default;
  ~OsThread();
  OsThread(const OsThread&) = delete;
  OsThread& operator=(const OsThread&) = delete;

  // Starts the body; false when the system refused a thread.
  bool start(std::function<void()> body);
  // Waits up to timeoutMs for the body to return and joins. A thread still
  // running then is abandoned (the process ends without it); returns false.
  bool join(std::uint32_t timeoutMs);
  bool started() const;
  bool ended() const;
  // Kernel id of the running thread, for priorities; 0 before start.
  int nativeId() const;

  struct State;

 private:
  friend class WaitSet;
  std::shared_ptr<State> state_;
};

// Auto-reset, initially clear: one successful wait consumes the signal.
class OsEvent {
 public:
  OsEvent();
  ~OsEvent();
  OsEvent(const OsEvent&) = delete;
  OsEvent& operator=(const OsEvent&) = delete;
  void set();

  struct State;

 private:
  friend class WaitSet;
  std::unique_ptr<State> state_;
};

// Slots holding an event, a thread or nothing; Wait reports the lowest
// signalled slot. An empty slot makes the wait fail at once.
class WaitSet {
 public:
  static constexpr int SLOTS = 2;
  static constexpr int WAIT_FAILED = -1;
  static constexpr int WAIT_TIMEOUT = -2;

  void setEvent(int slot, OsEvent* event);
  void setThread(int slot, OsThread* thread);
  void clear(int slot);
  bool holdsEvent(int slot, const OsEvent* event) const;
  int wait(std::uint32_t timeoutMs);

 private:
  OsEvent* events_[SLOTS] = {};
  std::shared_ptr<OsThread::State> threads_[SLOTS];
  // Win32: set when a slot changes, so that a wait in progress looks again (the POSIX wait
  // learns of it through its condition variable).
  OsEvent changed_;
};

// Number of threads given up on by Join; the program then ends without
// running exit-time destructors under their feet.
int abandonedThreads();

// Kernel id of the calling thread.
int currentThreadId();

// Kernel id of the program's main thread.
int mainThreadId();

}  // namespace adapter
