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
std::mutex& WaitLock() {
  static std::mutex m;
  return m;
}
std::condition_variable& WaitCond() {
  static std::condition_variable cv;
  return cv;
}
std::atomic<int> abandoned{0};

}  // namespace

struct OsThread::State {
  std::thread thread;
  bool ended = false;  // guarded by the wait lock
  std::atomic<int> tid{0};
};

OsThread::~OsThread() {
  if (state_ && state_->thread.joinable()) Join(1000);
}

bool OsThread::Start(std::function<void()> body) {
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
        st->tid = CurrentThreadId();
        readyCv.notify_all();
      }
      body();
      std::lock_guard<std::mutex> g(WaitLock());
      st->ended = true;
      WaitCond().notify_all();
    });
  } catch (const std::system_error&) {
    return false;
  }
  std::unique_lock<std::mutex> g(ready);
  readyCv.wait(g, [&] { return st->tid.load() != 0; });
  state_ = std::move(st);
  return true;
}

bool OsThread::Join(std::uint32_t timeoutMs) {
  if (!state_ || !state_->thread.joinable()) return true;
  bool ended;
  {
    std::unique_lock<std::mutex> g(WaitLock());
    ended = WaitCond().wait_for(g, std::chrono::milliseconds(timeoutMs),
                                [&] { return state_->ended; });
  }
  if (ended) {
    state_->thread.join();
  } else {
    state_->thread.detach();
    ++abandoned;
  }
  state_.reset();
  return ended;
}

bool OsThread::Started() const { return state_ != nullptr; }

bool OsThread::Ended() const {
  if (!state_) return false;
  std::lock_guard<std::mutex> g(WaitLock());
  return state_->ended;
}

int OsThread::NativeId() const { return state_ ? state_->tid.load() : 0; }

struct OsEvent::State {
  bool signalled = false;  // guarded by the wait lock
};

OsEvent::OsEvent() : state_(std::make_unique<State>()) {}
OsEvent::~OsEvent() = default;

void OsEvent::Set() {
  std::lock_guard<std::mutex> g(WaitLock());
  state_->signalled = true;
  WaitCond().notify_all();
}

void WaitSet::SetEvent(int slot, OsEvent* event) {
  std::lock_guard<std::mutex> g(WaitLock());
  events_[slot] = event;
  threads_[slot] = nullptr;
  WaitCond().notify_all();
}

void WaitSet::SetThread(int slot, OsThread* thread) {
  std::lock_guard<std::mutex> g(WaitLock());
  events_[slot] = nullptr;
  threads_[slot] = thread->state_;
  WaitCond().notify_all();
}

void WaitSet::Clear(int slot) {
  std::lock_guard<std::mutex> g(WaitLock());
  events_[slot] = nullptr;
  threads_[slot] = nullptr;
  WaitCond().notify_all();
}

bool WaitSet::HoldsEvent(int slot, const OsEvent* event) const {
  std::lock_guard<std::mutex> g(WaitLock());
  return events_[slot] == event && event != nullptr;
}

int WaitSet::Wait(std::uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> g(WaitLock());
  for (;;) {
    for (int i = 0; i < SLOTS; ++i) {
      if (events_[i] == nullptr && threads_[i] == nullptr) return WAIT_FAILED;
      if (events_[i] != nullptr && events_[i]->state_->signalled) {
        events_[i]->state_->signalled = false;
        return i;
      }
      if (threads_[i] != nullptr && threads_[i]->ended) return i;
    }
    if (WaitCond().wait_until(g, deadline) == std::cv_status::timeout) {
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

int AbandonedThreads() { return abandoned.load(); }

int CurrentThreadId() { return static_cast<int>(::syscall(SYS_gettid)); }

int MainThreadId() { return static_cast<int>(getpid()); }

}  // namespace adapter

