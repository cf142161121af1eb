/*
 * Builds threads, events and WaitSet on the standard library. Every waitable's flag is guarded by
 * one shared mutex, and every change is announced on one shared condition variable. A thread's
 * body records its end under that lock and an event's set raises its flag. A WaitSet scans its
 * slots under the same lock and sleeps on the condition between scans, so any change wakes every
 * waiter to look again. Thread state is shared by the OsThread, the running thread and any WaitSet
 * slot, so it outlives whichever of them lets go first.
 */
#include "adapter/runtime/os_thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace adapter {

namespace {

// One lock and condition for every waitable: events and thread ends are rare,
// and a single condition lets WaitSet watch both kinds at once.
std::mutex& waitLock() {
  static std::mutex m;
  return m;
}
std::condition_variable& waitCond() {
  static std::condition_variable cv;
  return cv;
}
// Counts threads that join detached after their time-out.
std::atomic<int> abandoned{0};

}  // namespace

struct OsThread::State {
  std::thread thread;
  bool ended = false;  // guarded by the wait lock
  std::atomic<int> tid{0};
};

OsThread::~OsThread() {
  if (state_ && state_->thread.joinable()) join(1000);
}

bool OsThread::start(std::function<void()> body) {
  // A second start while a thread is attached does nothing and reports success; once join has
  // reset the state, a new thread can start.
  if (state_ && state_->thread.joinable()) return true;
  auto st = std::make_shared<State>();
  std::mutex ready;
  std::condition_variable readyCv;
  try {
    // The state outlives an abandoned thread, so its end can still be recorded.
    st->thread = std::thread([st, body = std::move(body), &ready, &readyCv] {
      {
        // Notify under the lock: Start's locals live until it reacquires it.
        std::lock_guard<std::mutex> g(ready);
        st->tid = currentThreadId();
        readyCv.notify_all();
      }
      body();
      std::lock_guard<std::mutex> g(waitLock());
      st->ended = true;
      waitCond().notify_all();
    });
  } catch (const std::system_error&) {
    return false;
  }
  std::unique_lock<std::mutex> g(ready);
  // Returns only after the new thread has stored its kernel id, so nativeId is valid right after
  // start, for example to set the thread's priority.
  readyCv.wait(g, [&] { return st->tid.load() != 0; });
  state_ = std::move(st);
  return true;
}

bool OsThread::join(std::uint32_t timeoutMs) {
  // Nothing started, or already joined: there is nothing to wait for.
  if (!state_ || !state_->thread.joinable()) return true;
  bool ended;
  {
    std::unique_lock<std::mutex> g(waitLock());
    ended = waitCond().wait_for(g, std::chrono::milliseconds(timeoutMs),
                                [&] { return state_->ended; });
  }
  // ended is set only after the body has returned, so this join waits only for the thread to leave
  // the lock.
  if (ended) {
    state_->thread.join();
  } else {
    // Once detached the thread keeps running; its lambda still owns the shared state, so recording
    // ended later touches live memory.
    state_->thread.detach();
    ++abandoned;
  }
  // Either way the OsThread lets go of the thread, so started() turns false and start may run
  // again.
  state_.reset();
  return ended;
}

bool OsThread::started() const { return state_ != nullptr; }

bool OsThread::ended() const {
  if (!state_) return false;
  std::lock_guard<std::mutex> g(waitLock());
  return state_->ended;
}

int OsThread::nativeId() const { return state_ ? state_->tid.load() : 0; }

struct OsEvent::State {
  bool signalled = false;  // guarded by the wait lock
};

OsEvent::OsEvent() : state_(std::make_unique<State>()) {}
OsEvent::~OsEvent() = default;

void OsEvent::set() {
  std::lock_guard<std::mutex> g(waitLock());
  state_->signalled = true;
  waitCond().notify_all();
}

void WaitSet::setEvent(int slot, OsEvent* event) {
  std::lock_guard<std::mutex> g(waitLock());
  events_[slot] = event;
  threads_[slot] = nullptr;
  waitCond().notify_all();
}

void WaitSet::setThread(int slot, OsThread* thread) {
  std::lock_guard<std::mutex> g(waitLock());
  events_[slot] = nullptr;
  threads_[slot] = thread->state_;
  waitCond().notify_all();
}

void WaitSet::clear(int slot) {
  std::lock_guard<std::mutex> g(waitLock());
  events_[slot] = nullptr;
  threads_[slot] = nullptr;
  waitCond().notify_all();
}

bool WaitSet::holdsEvent(int slot, const OsEvent* event) const {
  std::lock_guard<std::mutex> g(waitLock());
  return events_[slot] == event && event != nullptr;
}

int WaitSet::wait(std::uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> g(waitLock());
  for (;;) {
    for (int i = 0; i < SLOTS; ++i) {
      // The scan stops at the first empty slot, so a signalled slot below it still wins: slot 0
      // signalled with slot 1 empty returns 0, while an empty slot 0 fails.
      if (events_[i] == nullptr && threads_[i] == nullptr) return WAIT_FAILED;
      if (events_[i] != nullptr && events_[i]->state_->signalled) {
        // Clearing the flag makes the event auto-reset: it is reported to one wait only.
        events_[i]->state_->signalled = false;
        return i;
      }
      // A thread end is not consumed: once the thread has ended, its slot reports again on every
      // later wait.
      if (threads_[i] != nullptr && threads_[i]->ended) return i;
    }
    // Any notify, whether a slot change, an event set or a spurious wake, leads back to a full
    // scan; only the deadline leaves the loop.
    if (waitCond().wait_until(g, deadline) == std::cv_status::timeout) {
      // One last look: a signal may have arrived together with the time-out.
      for (int i = 0; i < SLOTS; ++i) {
        if (events_[i] != nullptr && events_[i]->state_->signalled) {
          events_[i]->state_->signalled = false;
          return i;
        }
        if (threads_[i] != nullptr && threads_[i]->ended) return i;
      }
      return WAIT_TIMEOUT;
    }
  }
}

int abandonedThreads() { return abandoned.load(); }

int currentThreadId() { return static_cast<int>(::syscall(SYS_gettid)); }

int mainThreadId() { return static_cast<int>(getpid()); }

}  // namespace adapter

