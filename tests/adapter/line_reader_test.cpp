/*
 * Drives LineReader over a real pipe: a background thread splits the input into lines for a
 * callback, and its exit code records how it ended. Each test writes, closes the write end or just
 * waits, then waits for the reader thread to end before it checks results.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

#include "adapter/runtime/line_reader.h"
#include "adapter/runtime/os_clock.h"
#include "wait_ended.h"

using namespace adapter;

namespace {

// Owns both ends of a pipe; closing the write end is how a test gives the reader end of input.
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

// The callback runs on the reader's thread, so lines are gathered under a mutex and returned as a
// copy.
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
  p.write("uci\r\nisr");
  // Larger than the pipe: the running reader drains it as we write.
  p.write("eady\r\n\nlong " + std::string(3 << 20, 'x') + "\nunterminated");
  p.closeWrite();
  ASSERT_TRUE(waitEnded(reader.thread(), 3000));
  EXPECT_EQ(reader.exitCode(), 109);
  const auto lines = got.get();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "uci");
  EXPECT_EQ(lines[1], "isready");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3].size(), std::size_t{1} << 20);
  reader.stop();
}

TEST(LineReader, CallbackStopAndRequestedStop) {
  {
    Pipe p;
    LineReader reader;
    reader.setInput(p.r);
    reader.setCallback([](const std::string& l, void*) { return l != "bye"; });
    ASSERT_TRUE(reader.start(0));
    p.write("a\nbye\nnever\n");
    ASSERT_TRUE(waitEnded(reader.thread(), 3000));
    EXPECT_EQ(reader.exitCode(), LineReader::EXIT_CALLBACK);
    reader.stop();
  }
  {
    Pipe p;  // nothing ever arrives: the reader waits in its read
    LineReader reader;
    reader.setInput(p.r);
    ASSERT_TRUE(reader.start(0));
    sleepMs(50);
    const auto t0 = std::chrono::steady_clock::now();
    // stop must return in well under a second even while the reader is blocked in its read.
    reader.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
    EXPECT_EQ(reader.exitCode(), LineReader::EXIT_STOPPED);
    EXPECT_FALSE(reader.running());
  }
}
