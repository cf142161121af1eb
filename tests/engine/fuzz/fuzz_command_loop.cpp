// Protocol text through the xboard command loop as a controller sends it. The first byte
// chooses whether the engine may move ("1", any odd byte) or stays in force mode (searches are
// slow under the sanitizers); the rest comes in pieces, cut at each "~". A piece arrives when
// the engine reads again with no whole line pending: when the command loop waits for a line,
// or when a search (its own move, a ponder search or an analysis pass) polls its input. So
// commands meet the engine idle, searching, pondering and analysing. After the last piece the
// input ends, which a search sees at its next poll.
//
// This target supplies the console functions of engine/base/os_console.h itself, so the
// engine reads the fuzz input where it would read standard input, and on a fast clock. Its
// searches stay short: the depth limit is cut to the first iteration before every cycle, and
// every search (its own move, pondering, an analysis pass) ends at the harness's node limit
// as if its time had run out. The logs it writes go to a temporary folder.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/frame/xboard.h"
#include "engine_fuzz_support.h"
#include "support/fuzz_folder.h"

namespace {

constexpr int MAX_CYCLES = 4096;
constexpr std::size_t MAX_PIECES = 8;  // a piece may cost a ponder search up to the next poll

std::vector<std::string> pieces;
std::size_t nextPiece = 0;
std::string arrived;
std::size_t readSoFar = 0;

// The next piece, once the engine has read all of the one before.
bool arrive() {
  if (readSoFar < arrived.size()) return true;
  if (nextPiece >= pieces.size()) return false;
  arrived = pieces[nextPiece++];
  readSoFar = 0;
  return true;
}

void splitIntoPieces(const std::string& text) {
  pieces.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t cut = pieces.size() + 1 < MAX_PIECES ? text.find('~', at) : std::string::npos;
    if (cut == std::string::npos) cut = text.size();
    if (cut > at) pieces.push_back(text.substr(at, cut - at));
    at = cut + 1;
  }
  nextPiece = 0;
  arrived.clear();
  readSoFar = 0;
}

// An input that ends with more heap blocks than it began with is run again under the leak
// checker, which costs more than the input: what the harness and the engine hold for one
// input goes with it.
void releaseInputState() {
  std::vector<std::string>().swap(pieces);
  std::string().swap(arrived);
  engine::polled = engine::PollResults{};
}

}  // namespace

namespace engine {

// The engine's clock runs a thousand times fast: a second of its budget passes in a
// millisecond, so searches under a time control end soon whatever the control.
std::int64_t performanceCounter() {
  static const auto START = std::chrono::steady_clock::now();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - START).count() *
         1'000'000;
}

std::int64_t performanceFrequency() { return 1'000'000'000; }

// A controller sends on once the engine has taken up what it sent before: a search that
// leaves a command pending for the command loop sees nothing new until it has run.
int bytesWaitingOnInput() {
  if (hasInputLine()) return 0;
  return arrive() ? static_cast<int>(arrived.size() - readSoFar) : 0;
}

// Held-back pieces are not readable yet; past the last one a read returns at once, with nothing.
bool inputReadableNow() { return !hasInputLine() && !arrive(); }

int readInputBytes(char* buffer, int capacity) {
  if (!arrive()) return 0;
  const std::size_t n = std::min(arrived.size() - readSoFar, static_cast<std::size_t>(capacity));
  std::memcpy(buffer, arrived.data() + readSoFar, n);
  readSoFar += n;
  return static_cast<int>(n);
}

void ignoreInterruptAndBrokenPipe() {}

void writeOutput(const char*, int) {}

}  // namespace engine

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterTempFolder(argc, argv);
  // An input holds many searches; two polls each still let commands meet a running search.
  fuzz::nodeLimit = fuzz::NODE_LIMIT / 2;
  // The replies go nowhere.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace engine;
  if (size == 0) return 0;
  fuzz::engineDefaults();
  settings.ponder = 1;
  control.searchOutput = true;
  timeControl = TimeControl{};
  mainResult = ponderResult = SearchResult{};
  const bool engineMoves = (data[0] & 1) != 0;
  splitIntoPieces(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  xboardEnter();
  for (int cycle = 0; cycle < MAX_CYCLES; ++cycle) {
    if (!engineMoves) control.enginePlaysWhite = control.enginePlaysBlack = false;
    if (control.maxDepth > FIRST_ITERATION) control.maxDepth = FIRST_ITERATION;
    if (!xboardCycle()) break;
    if (!positionIsOk()) std::abort();
  }
  std::remove(COMMAND_LOG_FILE);
  std::remove(LOG_FILE);
  releaseInputState();
  return 0;
}
