/*
 * Runs the threading helpers against real OS pipes and threads. LineReader reads lines from a
 * pipe's read end on its own thread, passes each one to a callback, and stops at end of input,
 * when the callback returns false, or on request. WaitSet reports signalled events and ended
 * threads by slot, PeriodicCaller calls a function at a fixed interval, and BusyThreadPool is
 * resized both up and down.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

#include "adapter/runtime/line_reader.h"
#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/os_thread.h"
#include "adapter/runtime/periodic_caller.h"

using namespace adapter;

namespace {

// Owns both ends of the pipe; either one stays -1 if pipe() fails. Closing the write end is what
// lets the reader see end of input.
struct Pipe {
  int r = -1, w = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) == 0) {
      r = fds[0];
      w = fds[1];
    }
  }
  ~Pipe() {
    closeWrite();
    if (r >= 0) close(r);
  }
  void write(const std::string& s) { ASSERT_EQ(::write(w, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  void closeWrite() {
    if (w >= 0) close(w);
    w = -1;
  }
};

// The callback runs on the reader's thread, so it appends under the mutex, and get() returns a
// copy taken under the same mutex.
struct Collected {
  std::mutex m;
  std::vector<std::string> lines;
  void add(const std::string& l) {
    std::lock_guard<std::mutex> g(m);
    lines.push_back(l);
  }
  std::vector<std::string> get() {
    std::lock_guard<std::mutex> g(m);
    return lines;
  }
};

// Polls every 10 ms, for example 3000 ms gives at most 300 polls, and then reports whether the
// thread has ended.
bool WaitEnded(OsThread& t, int ms) {
  for (int i = 0; i < ms / 10 && !t.Ended(); ++i) SleepMs(10);
  return t.Ended();
}

}  // namespace

TEST(LineReader, LinesCarriageReturnsAndEndCodes) {
  Pipe p;
  Collected got;
  LineReader reader;
  reader.setInput(p.r);
  reader.setCallback([&](const std::string& l, void*) {
    got.add(l);
    return true;
  });
  ASSERT_TRUE(reader.start(0));
  // The expected lines show that "\r\n" is stripped, a line split across two writes ("isr" +
  // "eady") is joined, and an empty line is passed on.
  p.write("uci\r\nisr");
  // Larger than the pipe: the running reader drains it as we write.
  p.write("eady\r\n\nlong " + std::string(3 << 20, 'x') + "\nunterminated");
  p.closeWrite();
  ASSERT_TRUE(WaitEnded(reader.thread(), 3000));
  EXPECT_EQ(reader.exitCode(), 109);
  const auto lines = got.get();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "uci");
  EXPECT_EQ(lines[1], "isready");
  EXPECT_EQ(lines[2], "");
  // The "long" line, over 3 MiB, arrives cut to exactly 1 MiB, and the trailing "unterminated"
  // text is never delivered, which is why there are 4 lines.
  EXPECT_EQ(lines[3].size(), std::size_t{1} << 20);
  reader.stop();
}

TEST(LineReader, CallbackStopAndRequestedStop) {
  {
    Pipe p;
    LineReader reader;
    reader.setInput(p.r);
    // Returning false on "bye" ends the reader, so "never" is never handed to the callback.
    reader.setCallback([](const std::string& l, void*) { return l != "bye"; });
    ASSERT_TRUE(reader.start(0));
    p.write("a\nbye\nnever\n");
    ASSERT_TRUE(WaitEnded(reader.thread(), 3000));
    EXPECT_EQ(reader.exitCode(), LineReader::EXIT_CALLBACK);
    reader.stop();
  }
  {
    Pipe p;  // nothing ever arrives: the reader waits in its read
    LineReader reader;
    reader.setInput(p.r);
    ASSERT_TRUE(reader.start(0));
    SleepMs(50);
    const auto t0 = std::chrono::steady_clock::now();
    // stop() must break the reader out of a read that is blocked on an empty pipe, well within the
    // one-second bound.
    reader.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
    EXPECT_EQ(reader.exitCode(), LineReader::EXIT_STOPPED);
    EXPECT_FALSE(reader.running());
  }
}

TEST(WaitSet, LowerSlotWinsEventsResetAndEmptySlotFails) {
  OsEvent e;
  OsThread t;
  ASSERT_TRUE(t.Start([] {}));
  WaitSet ws;
  ws.SetEvent(0, &e);
  ws.SetThread(1, &t);
  ASSERT_TRUE(WaitEnded(t, 1000));
  e.Set();
  // When several slots are signalled the lowest one wins; the event resets once consumed, but an
  // ended thread stays signalled.
  EXPECT_EQ(ws.Wait(100), 0);  // both signalled: slot 0
  EXPECT_EQ(ws.Wait(100), 1);  // the event was consumed; the ended thread stays signalled
  OsEvent idle;
  ws.SetEvent(1, &idle);
  EXPECT_EQ(ws.Wait(50), WaitSet::WAIT_TIMEOUT);
  EXPECT_TRUE(ws.HoldsEvent(0, &e));
  ws.Clear(0);
  // With slot 0 cleared and slot 1 still set, Wait returns WAIT_FAILED instead of a timeout.
  EXPECT_EQ(ws.Wait(1000), WaitSet::WAIT_FAILED);
  t.Join(1000);
}

TEST(PeriodicCaller, CallsAtItsIntervalAndStopsWithinBound) {
  std::atomic<int> calls{0};
  PeriodicCaller ticker([&] { ++calls; });
  ASSERT_TRUE(ticker.start(100, 0));
  SleepMs(550);
  const auto t0 = std::chrono::steady_clock::now();
  ticker.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(400));
  // At a 100 ms interval over 550 ms about 5 calls are expected; the bounds 3 to 6 leave slack for
  // scheduling.
  EXPECT_GE(calls.load(), 3);
  EXPECT_LE(calls.load(), 6);
}

// The size follows every resize in both directions, down to 0, and stopAll() leaves the pool at
// size 0.
TEST(BusyThreadPool, ShrinkingRestartsThePool) {
  BusyThreadPool pool;
  pool.resize(5);
  EXPECT_EQ(pool.size(), 5);
  pool.resize(3);
  EXPECT_EQ(pool.size(), 3);
  pool.resize(0);
  EXPECT_EQ(pool.size(), 0);
  pool.resize(2);
  pool.stopAll();
  EXPECT_EQ(pool.size(), 0);
}
