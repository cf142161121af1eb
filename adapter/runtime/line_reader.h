// Turns a byte stream into lines handed to a callback on a thread of its own.
// Carriage returns are dropped; a last line without a line feed is never
// delivered. A line keeps its first 1 MiB; the rest of it is dropped.
#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "adapter/runtime/os_thread.h"

namespace adapter {

class LineReader {
 public:
  // Returns false to end the reader.
  using Callback = std::function<bool(const std::string& line, void* context)>;

  static constexpr int EXIT_STOPPED = 0;
  static constexpr int EXIT_CALLBACK = -1;

  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  void setInput(int fd) { input_ = fd; }
  void setCallback(Callback cb, void* context = nullptr);
  bool start(int priority);
  void stop();
  bool running() const { return thread_.started(); }
  OsThread& thread() { return thread_; }
  // Why the thread ended: 109 broken pipe, 38 end of file, -1 the callback
  // said stop, 0 stopped on request.
  int exitCode() const { return exitCode_; }
  // The input has ended (end of file or a broken pipe).
  bool inputEnded() const { return exitCode_ > 0; }

 private:
  void run();

  std::atomic<int> input_{-1};
  std::atomic<bool> stopFlag_{true};
  std::atomic<int> exitCode_{0};
  Callback callback_;
  void* context_ = nullptr;
  OsThread thread_;
};

}  // namespace adapter
