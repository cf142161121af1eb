#include "adapter/runtime/line_reader.h"

#include "adapter/runtime/os_priority.h"
#include "adapter/runtime/os_stream.h"

namespace adapter {

namespace {

// A blocked read cannot be interrupted safely from outside, so the reader
// waits for input in short slices and looks at its stop flag between them;
// stop() then ends the thread well within its one-second bound.
constexpr int POLL_SLICE_MS = 50;

// A peer that never ends its line must not exhaust our memory: beyond this the rest of the
// line is dropped, and the line is delivered when its line feed comes.
constexpr std::size_t MAX_LINE = std::size_t{1} << 20;

}  // namespace

LineReader::~LineReader() { stop(); }

void LineReader::setCallback(Callback cb, void* context) {
  callback_ = std::move(cb);
  context_ = context;
}

bool LineReader::start(int priority) {
  if (thread_.started()) return true;
  stopFlag_ = false;
  if (!thread_.start([this] { run(); })) {
    stopFlag_ = true;
    return false;
  }
  setThreadPriorityOf(thread_.nativeId(), priority);
  return true;
}

void LineReader::stop() {
  if (!thread_.started()) return;
  stopFlag_ = true;
  thread_.join(1000);
}

void LineReader::run() {
  exitCode_ = EXIT_STOPPED;
  std::string line;
  char buffer[4096];
  while (!stopFlag_ && input_ >= 0) {
    const ReadResult r = readSome(input_, buffer, sizeof buffer, POLL_SLICE_MS);
    if (r.endCode != 0) {
      exitCode_ = r.endCode;
      return;
    }
    for (int i = 0; i < r.bytes; ++i) {
      const char c = buffer[i];
      if (c == '\n') {
        if (callback_ && !callback_(line, context_)) {
          exitCode_ = EXIT_CALLBACK;
          return;
        }
        line.clear();
        if (stopFlag_) return;
      } else if (c != '\r' && line.size() < MAX_LINE) {
        line += c;
      }
    }
  }
}

}  // namespace adapter
