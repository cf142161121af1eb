/*
 * Runs the engine under probe as a child on two pipes and reads its output synchronously. readLine
 * serves lines from the pending_ buffer and reads more bytes only when no full line is held;
 * readThrough and readFor gather lines under one overall deadline; finish sends quit, then reaps
 * or kills the child. ended_ is set both by a failed write and by end of output, and after that
 * readLine only drains what is already buffered.
 */
#include "adapter/probe/probed_engine.h"

#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/os_stream.h"

namespace adapter {

namespace {

// When this much text has gathered with no line feed, the held text is cut back to this length, so
// a later line feed still ends a line of about this size plus one read.
constexpr size_t MAX_LINE = 1 << 20;  // an engine that never ends a line does not fill memory
constexpr int QUIT_WAIT_MS = 1000;

}  // namespace

bool ProbedEngine::start(const std::string& commandLine) { return spawnProcess(commandLine, 0, &child_); }

void ProbedEngine::send(const std::string& text) {
  // A failed write counts as ended output, so later reads stop waiting on an engine that can no
  // longer be told anything.
  if (child_.inputFd >= 0 && !writeAll(child_.inputFd, text + "\n")) ended_ = true;
}

bool ProbedEngine::readLine(std::string& line, int timeoutMs) {
  const std::uint32_t start = tickCount();
  for (;;) {
    // A complete buffered line is returned before ended_ is checked, so lines that came before the
    // end of output are still served.
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      std::erase(line, '\r');
      return true;
    }
    if (ended_ || child_.outputFd < 0) return false;
    // The time left is recomputed on each pass: with a 500 ms timeout and 320 ms spent, the next
    // read waits at most 180 ms.
    const int left = timeoutMs - static_cast<int>(tickCount() - start);
    if (left <= 0) return false;
    char buffer[4096];
    const ReadResult r = readSome(child_.outputFd, buffer, sizeof buffer, left);
    if (r.bytes > 0) {
      pending_.append(buffer, static_cast<size_t>(r.bytes));
      if (pending_.size() > MAX_LINE && pending_.find('\n') == std::string::npos) pending_.resize(MAX_LINE);
    }
    // Bytes from the same read were already appended, so lines in them are still returned.
    if (r.endCode != 0) ended_ = true;
  }
}

std::vector<std::string> ProbedEngine::readThrough(const std::function<bool(const std::string&)>& isLast,
                                                   int timeoutMs, bool* found) {
  std::vector<std::string> lines;
  const std::uint32_t start = tickCount();
  if (found != nullptr) *found = false;
  std::string line;
  for (;;) {
    const int left = timeoutMs - static_cast<int>(tickCount() - start);
    // One deadline covers all lines; found stays false when time or output ran out before isLast
    // matched.
    if (left <= 0 || !readLine(line, left)) return lines;
    lines.push_back(line);
    if (isLast(line)) {
      if (found != nullptr) *found = true;
      return lines;
    }
  }
}

std::vector<std::string> ProbedEngine::readFor(int ms) {
  return readThrough([](const std::string&) { return false; }, ms);
}

void ProbedEngine::finish() {
  // A pid of zero or less means no child was started or it was already finished; the destructor's
  // call then does nothing.
  if (child_.pid <= 0) return;
  send("quit");
  // Closing the input gives an engine blocked on reading an end of file before the one-second wait
  // and the kill.
  if (child_.inputFd >= 0) closeStream(child_.inputFd);
  child_.inputFd = -1;
  if (!waitProcess(child_.pid, QUIT_WAIT_MS)) killProcess(child_.pid);
  if (child_.outputFd >= 0) closeStream(child_.outputFd);
  child_ = ChildProcess{};
}

}  // namespace adapter
