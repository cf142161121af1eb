/*
 * Every line to the engine or the GUI passes through sendToEngine or sendToGui, which take their
 * write lock, log the line and write it with a line feed. logLine stamps each line with the uptime
 * and either keeps it in a capped memory buffer while buffering, or writes it to the log file with
 * CR LF ends; with neither, the line is discarded. openLogFile ends buffering by moving the buffer
 * into the file, dropLogBuffer ends it by discarding the buffer, and resetLog turns it back on.
 */
#include "adapter/runtime/log.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "adapter/runtime/options.h"
#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/os_files.h"
#include "adapter/runtime/os_stream.h"

namespace adapter {

TickTimer uptime;

namespace {

// Lock order: an engine- or GUI-write lock first, then the log lock.
std::mutex logLock;
// sendToEngine holds this lock while logLine takes logLock, which sets the lock order.
std::mutex engineWriteLock;
std::mutex guiWriteLock;

// Lines logged before the log can be opened are kept until the first "isready", but only so
// many: a GUI that floods us first must not grow the buffer without end.
constexpr size_t LOG_BUFFER_BYTES = 1 << 20;

// Buffering starts on, so lines from before logging is decided are kept.
bool buffering = true;  // guarded by logLock, as are the three below
std::vector<std::string> buffer;
size_t bufferedBytes = 0;
size_t droppedLines = 0;
FILE* logFile = nullptr;
int engineInput = -1;   // guarded by engineWriteLock
int guiOutput = STDOUT_STREAM;

// Line feeds (with or without a carriage return before them) become CR LF.
std::string withCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR before an LF is skipped and the LF then gets a CR of its own: "a\r\nb\n" becomes
    // "a\r\nb\r\n"; a lone CR is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n') out += '\r';
    out += text[i];
  }
  return out;
}

std::string withLineFeed(const std::string& text) {
  // The line feed is added only when missing, so "go\n" does not get a second one.
  return (!text.empty() && text.back() == '\n') ? text : text + "\n";
}

void clearBuffer() {
  // Swapping with an empty vector releases the buffer's storage, which clear would keep.
  std::vector<std::string>().swap(buffer);
  bufferedBytes = 0;
  droppedLines = 0;
}

}  // namespace

std::string logHeader(std::uint32_t elapsedMs, const std::string& prefix) {
  char head[48];
  // 65432 ms gives "65.432: ".
  std::snprintf(head, sizeof head, "%u.%03u: ", elapsedMs / 1000u, elapsedMs % 1000u);
  return head + prefix + " ";
}

void logLine(const std::string& text, const std::string& prefix) {
  std::lock_guard<std::mutex> g(logLock);
  if (!buffering && logFile == nullptr) return;
  std::string line = logHeader(uptime.elapsed(), prefix) + text;
  if (buffering) {
    // A line that does not fit is dropped and counted, yet a later shorter line may still fit:
    // with 10 bytes left, a 20-byte line is dropped and an 8-byte line kept.
    if (bufferedBytes + line.size() > LOG_BUFFER_BYTES) {
      ++droppedLines;
      return;
    }
    bufferedBytes += line.size();
    buffer.push_back(std::move(line));
    return;
  }
  const std::string out = withCrLf(line) + "\r\n";
  std::fwrite(out.data(), 1, out.size(), logFile);
  std::fflush(logFile);
}

void sendToEngine(const std::string& text) {
  if (text.empty()) return;
  const int delay = opt.Delay;
  // The delay comes before the lock is taken, so it does not hold up other threads' writes.
  if (delay > 0) sleepMs(static_cast<std::uint32_t>(delay));
  std::lock_guard<std::mutex> g(engineWriteLock);
  // The line is logged even when no engine input is attached, and is then not written anywhere.
  logLine(text, "S<");
  if (engineInput < 0) return;
  if (!writeAll(engineInput, withLineFeed(text))) {
    logLine("Write to engine failed; line dropped.", "S-");
  }
}

void sendToGui(const std::string& text) {
  std::lock_guard<std::mutex> g(guiWriteLock);
  logLine(text, "C<");
  writeAll(guiOutput, withLineFeed(text));
}

void openLogFile() {
  std::lock_guard<std::mutex> g(logLock);
  if (logFile != nullptr) return;
  // Buffering ends even when the file cannot be opened; the buffer is then cleared and later lines
  // are discarded.
  buffering = false;
  // The log is not inherited by the engine.
  logFile = openPrivateFile(LOG_FILE_NAME, "ab");
  if (logFile != nullptr) {
    for (const auto& line : buffer) {
      const std::string out = withCrLf(line) + "\r\n";
      std::fwrite(out.data(), 1, out.size(), logFile);
    }
    if (droppedLines > 0) {
      // The count of dropped lines follows the buffered lines in the file.
      const std::string out = logHeader(uptime.elapsed(), "--") + std::to_string(droppedLines) +
                              " earlier lines not logged: too many before the log was opened.\r\n";
      std::fwrite(out.data(), 1, out.size(), logFile);
    }
    std::fflush(logFile);
  }
  clearBuffer();
}

void closeLogFile() {
  std::lock_guard<std::mutex> g(logLock);
  if (logFile != nullptr) std::fclose(logFile);
  logFile = nullptr;
  clearBuffer();
  // With no file and no buffering, logLine discards every later line until resetLog.
  buffering = false;
}

bool logFileOpen() {
  std::lock_guard<std::mutex> g(logLock);
  return logFile != nullptr;
}

void dropLogBuffer() {
  std::lock_guard<std::mutex> g(logLock);
  buffering = false;
  clearBuffer();
}

bool logBuffering() {
  std::lock_guard<std::mutex> g(logLock);
  return buffering;
}

void attachEngineInput(int fd) {
  std::lock_guard<std::mutex> g(engineWriteLock);
  engineInput = fd;
}

void detachEngineInput() {
  std::lock_guard<std::mutex> g(engineWriteLock);
  // The pipe is closed under the same lock that sendToEngine writes under, so a write cannot
  // overlap the close.
  closeStream(engineInput);
  engineInput = -1;
}

void setGuiOutput(int fd) {
  std::lock_guard<std::mutex> g(guiWriteLock);
  guiOutput = fd;
}

void resetLog() {
  closeLogFile();
  // closeLogFile takes logLock itself, and std::mutex cannot be locked twice by one thread, so the
  // lock is taken again only after it returns.
  std::lock_guard<std::mutex> g(logLock);
  buffering = true;
}

}  // namespace adapter
