#include "engine/frame/input.h"

#include "engine/base/os_console.h"

namespace engine {

std::string pendingInput;

namespace {

constexpr int READ_CHUNK = 4096;
bool inputEnded = false;

// Blocks for the next bytes; false at end of input.
bool readMore() {
  char chunk[READ_CHUNK];
  const int n = readInputBytes(chunk, READ_CHUNK);
  if (n <= 0) {
    inputEnded = true;
    return false;
  }
  pendingInput.append(chunk, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

void inputReset() {
  pendingInput.clear();
  pendingInput.reserve(INPUT_RESERVE);
  inputEnded = false;
}

int readWaitingInput() {
  int total = 0;
  int waiting = bytesWaitingOnInput();
  if (waiting == 0 && !inputEnded && inputReadableNow()) {
    // Readable with nothing counted: most likely the end, which this read then records. A
    // search polling here must learn of it, or it searches on for a controller that is gone.
    const std::size_t before = pendingInput.size();
    if (readMore()) total += static_cast<int>(pendingInput.size() - before);
    waiting = bytesWaitingOnInput();
  }
  while (waiting > 0) {
    char chunk[READ_CHUNK];
    const int n = readInputBytes(chunk, waiting < READ_CHUNK ? waiting : READ_CHUNK);
    if (n <= 0) break;
    pendingInput.append(chunk, static_cast<std::size_t>(n));
    total += n;
    waiting -= n;
  }
  return total;
}

bool inputHasEnded() { return inputEnded; }

bool hasInputLine() { return pendingInput.find('\n') != std::string::npos; }

std::string_view firstInputLine() {
  std::string_view text = pendingInput;
  std::size_t end = text.find('\n');
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void dropInputLine() {
  const std::size_t end = pendingInput.find('\n');
  pendingInput.erase(0, end == std::string::npos ? pendingInput.size() : end + 1);
}

bool waitForInputLine() {
  while (!hasInputLine() && !inputEnded && readMore()) {
  }
  return !pendingInput.empty();
}

bool readInputLine(std::string& line, int maxLength) {
  if (!waitForInputLine()) return false;
  const std::string_view first = firstInputLine();
  line.assign(first.substr(0, static_cast<std::size_t>(maxLength)));
  dropInputLine();
  return true;
}

}  // namespace engine
