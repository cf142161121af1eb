// Threads and auto-reset events are system objects, so a WaitSet is one
// WaitForMultipleObjects over its slots, which reports the lowest signalled
// one. A third handle, the set's own "changed" event, wakes a wait in progress
// when a slot is changed, so that it looks again.
#include "adapter/runtime/os_thread.h"

// Taken before <windows.h>, whose macros share these names.
namespace {
constexpr int SET_WAIT_FAILED = adapter::WaitSet::WAIT_FAILED;
constexpr int SET_WAIT_TIMEOUT = adapter::WaitSet::WAIT_TIMEOUT;
}  // namespace

#include <process.h>
#include <windows.h>

#include <mutex>

namespace adapter {

namespace {

std::mutex& SlotLock() {
  static std::mutex m;
  return m;
}
// Counts joins that timed out with the thread still running.
std::atomic<int> abandoned{0};

// Read during static initialisation, which runs on the main thread.
const DWORD MAIN_THREAD_ID = GetCurrentThreadId();

// Entry point for _beginthreadex: takes ownership of the heap copy of the body made by start and
// frees it once the body returns.
unsigned __stdcall RunBody(void* arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return 0;
}

}  // namespace

struct OsThread::State {
  HANDLE thread = nullptr;
  unsigned id = 0;
  ~State() {
    if (thread != nullptr) CloseHandle(thread);
  }
};

struct OsEvent::State {
  // Auto-reset and initially clear; a null handle from a failed creation is never closed.
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ~State() {
    if (event != nullptr) CloseHandle(event);
  }
};

OsThread::~OsThread() {
  if (state_) join(1000);
}

bool OsThread::start(std::function<void()> body) {
  // A thread that is already attached keeps running; start reports success without starting
  // another.
  if (state_) return true;
  auto st = std::make_shared<State>();
  auto* owned = new std::function<void()>(std::move(body));
  const uintptr_t h = _beginthreadex(nullptr, 0, RunBody, owned, 0, &st->id);
  // The thread never ran, so RunBody will not free the body; it is freed here instead.
  if (h == 0) {
    delete owned;
    return false;
  }
  st->thread = reinterpret_cast<HANDLE>(h);
  state_ = std::move(st);
  return true;
}

bool OsThread::join(std::uint32_t timeoutMs) {
  if (!state_) return true;
  // No detach is needed here: a thread still running after the time-out goes on alone and is only
  // counted.
  const bool ended = WaitForSingleObject(state_->thread, timeoutMs) == WAIT_OBJECT_0;
  if (!ended) ++abandoned;
  // Drops this object's hold on the state; the handle closes once no WaitSet slot or wait in
  // progress holds the state either.
  state_.reset();
  return ended;
}

bool OsThread::started() const { return state_ != nullptr; }

// A zero time-out polls the thread handle, which stays signalled once the thread has ended.
bool OsThread::ended() const { return state_ && WaitForSingleObject(state_->thread, 0) == WAIT_OBJECT_0; }

int OsThread::nativeId() const { return state_ ? static_cast<int>(state_->id) : 0; }

OsEvent::OsEvent() : state_(std::make_unique<State>()) {}
OsEvent::~OsEvent() = default;

void OsEvent::set() { ::SetEvent(state_->event); }

void WaitSet::setEvent(int slot, OsEvent* event) {
  {
    std::lock_guard<std::mutex> g(SlotLock());
    events_[slot] = event;
    threads_[slot] = nullptr;
  }
  // Set after the lock is released. A wait in progress wakes on it and rebuilds its handle list;
  // with no wait in progress the event stays set, and the next wait spends one extra round.
  changed_.set();
}

void WaitSet::setThread(int slot, OsThread* thread) {
  {
    std::lock_guard<std::mutex> g(SlotLock());
    events_[slot] = nullptr;
    threads_[slot] = thread->state_;
  }
  changed_.set();
}

void WaitSet::clear(int slot) {
  {
    std::lock_guard<std::mutex> g(SlotLock());
    events_[slot] = nullptr;
    threads_[slot] = nullptr;
  }
  changed_.set();
}

bool WaitSet::holdsEvent(int slot, const OsEvent* event) const {
  std::lock_guard<std::mutex> g(SlotLock());
  return events_[slot] == event && event != nullptr;
}

// Copies the handles under the slot lock and then waits without it, so slots may change during the
// wait; the changed event then restarts the round with the time that is left.
int WaitSet::wait(std::uint32_t timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    HANDLE handles[SLOTS + 1];
    std::shared_ptr<OsThread::State> held[SLOTS];  // keeps the thread handles open meanwhile
    {
      std::lock_guard<std::mutex> g(SlotLock());
      for (int i = 0; i < SLOTS; ++i) {
        if (events_[i] != nullptr) {
          handles[i] = events_[i]->state_->event;
        } else if (threads_[i] != nullptr) {
          held[i] = threads_[i];
          handles[i] = held[i]->thread;
        } else {
          return SET_WAIT_FAILED;
        }
      }
      handles[SLOTS] = changed_.state_->event;
    }
    const DWORD spent = GetTickCount() - start;
    // Time left is counted from the first round: with a 100 ms time-out and 30 ms spent before a
    // rebuild, the next round waits 70 ms. Unsigned subtraction keeps this right across a
    // tick-count wrap.
    const DWORD left = spent >= timeoutMs ? 0 : timeoutMs - spent;
    const DWORD r = WaitForMultipleObjects(SLOTS + 1, handles, FALSE, left);
    // An index below SLOTS is the lowest signalled slot; waking on an event's handle consumes its
    // signal.
    if (r < WAIT_OBJECT_0 + SLOTS) return static_cast<int>(r - WAIT_OBJECT_0);
    // The changed event woke the wait, so the handle list is rebuilt.
    if (r == WAIT_OBJECT_0 + SLOTS) continue;
    // Any other result, a failed wait included, reports WAIT_FAILED.
    return r == WAIT_TIMEOUT ? SET_WAIT_TIMEOUT : SET_WAIT_FAILED;
  }
}

int abandonedThreads() { return abandoned.load(); }

int currentThreadId() { return static_cast<int>(GetCurrentThreadId()); }

int mainThreadId() { return static_cast<int>(MAIN_THREAD_ID); }

}  // namespace adapter
