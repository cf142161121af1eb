#include "engine/frame/poll.h"

#include <cstdio>
#include <string_view>

#include "engine/base/log.h"
#include "engine/base/settings.h"
#include "engine/base/text.h"
#include "engine/base/trace_labels.h"
#include "engine/frame/clock.h"
#include "engine/frame/commands.h"
#include "engine/frame/controller.h"
#include "engine/frame/input.h"
#include "engine/frame/print.h"
#include "engine/search/driver.h"
#include "engine/search/root.h"

namespace engine {

PollResults polled;

namespace {

void logBuffer(const char* label) {
  if (!settings.log) return;
  logLine(label);
  logLine(pendingInput);
  logLine(std::to_string(pendingInput.size()));
}

void stopSearch() { searchClock.timeUp = 1; }

// Bytes at the front of the pending input that the engine's own search has looked at and left
// for the command loop: each poll reads on from there, so a line behind them ("?" behind a
// "ping") is acted on, and a flood of them is looked at once.
std::size_t keptBytes = 0;

// Reads what is waiting and drops blank lines in front, which no poller acts on and which
// would otherwise hide the command behind them. False when no whole line is pending.
bool readAndSkipBlank(const char* label) {
  readWaitingInput();
  // After the end a last line without its line end is as whole as it will get.
  if (inputHasEnded() && !pendingInput.empty() && pendingInput.back() != '\n') pendingInput += '\n';
  if (pendingInput.empty()) return false;
  logBuffer(label);
  while (hasInputLine() && trimLeft(firstInputLine()).empty()) dropInputLine();
  // A line still on its way is looked at once it is whole.
  return hasInputLine();
}

// Whether a whole line waits. When none does and the input has ended, the controller is gone
// and a search for it would run on with nobody to see it: it stops with goneFlag.
bool hasWaitingLine(const char* label, int& flags, int goneFlag) {
  if (readAndSkipBlank(label)) return true;
  if (inputHasEnded() && !hasInputLine()) {
    flags |= goneFlag;
    stopSearch();
  }
  return false;
}

// The first pending line's word and the rest after it.
struct FirstLine {
  std::string_view word;
  std::string_view args;
};

FirstLine firstLine() {
  std::string_view rest = firstInputLine();
  const std::string_view word = nextWord(rest);
  return {word, trimLeft(rest)};
}

// The word's rule for this poller, after its handler has run where the poller runs it at once.
PollRule actOnWord(std::string_view word, std::string_view args, int place) {
  const Command* command = findCommand(word);
  if (!command) return {};
  if (command->places & place) command->run({args, place, stdout});
  if (place == WHILE_SEARCHING) return command->searching;
  return place == WHILE_ANALYSING ? command->analysing : command->pondering;
}

// The search's poll: the input, then the clock. Pondering and analysis run until the
// controller stops them, and a fixed depth has no deadline.
bool pollAndCheckTime() {
  pollInput();
  if (!isPondering() && !control.analysing && timeControl.mode != TIME_FIXED_DEPTH) checkTime();
  return searchClock.timeUp != 0;
}

// The search's thinking output: a finished iteration is shown, then recorded; a new best move
// the other way round.
void showThinking(bool iterationDone) {
  if (iterationDone) {
    printThinking(true);
    logIteration();
  } else {
    logIteration();
    printThinking(false);
  }
}

}  // namespace

void pollWhileSearching() {
  const bool lineWaits = keptBytes > 0 ? (readWaitingInput(), true) : readAndSkipBlank(TRACE_SEARCH_INPUT_BEFORE);
  // Once the input has ended nobody will see this search's move; the lines still pending
  // (this poller leaves most of them in place) run after it, and then the program ends.
  if (inputHasEnded()) {
    polled.search |= SEARCH_GOT_EXIT;
    stopSearch();
    if (pendingInput.size() > keptBytes && pendingInput.back() != '\n') pendingInput += '\n';
  }
  if (!lineWaits) return;
  // The lines in order, up to the first that stops the search; what the search leaves stays
  // in place for the command loop.
  while (keptBytes < pendingInput.size()) {
    const std::size_t end = pendingInput.find('\n', keptBytes);
    if (end == std::string::npos) break;  // a line still on its way is looked at once it is whole
    std::string_view rest = std::string_view(pendingInput).substr(keptBytes, end - keptBytes);
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    const std::string_view word = nextWord(rest);
    const PollRule rule = actOnWord(word, trimLeft(rest), WHILE_SEARCHING);
    const bool stops = rule.action == POLL_STOP || rule.action == POLL_STOP_USE;
    if (stops) {
      polled.search |= rule.flag;
      stopSearch();
    }
    if (rule.action == POLL_USE || rule.action == POLL_STOP_USE) pendingInput.erase(keptBytes, end + 1 - keptBytes);
    else if (!stops) keptBytes = end + 1;
    if (stops) break;
  }
  logBuffer(TRACE_SEARCH_INPUT_READ);
  logBuffer(TRACE_SEARCH_INPUT_AFTER);
}

void startSearchClock() {
  keptBytes = 0;
  startClock();
}

void pollWhileAnalysing() {
  if (!hasWaitingLine(TRACE_ANALYSIS_INPUT_BEFORE, polled.search, SEARCH_GOT_EXIT)) return;
  const FirstLine line = firstLine();
  const PollRule rule = actOnWord(line.word, line.args, WHILE_ANALYSING);
  if (rule.action == POLL_AS_MOVE) {
    polled.search |= SEARCH_GOT_MOVE;
    polled.analysisArgument.assign(firstInputLine());
    stopSearch();
  } else if (rule.action != POLL_USE) {
    polled.search |= rule.flag;
    // The position text of "setboard" waits for the end of the pass.
    if (rule.flag == SEARCH_GOT_SETBOARD) polled.analysisArgument.assign(line.args);
    stopSearch();
  }
  logBuffer(TRACE_ANALYSIS_INPUT_READ);
  dropInputLine();
  logBuffer(TRACE_ANALYSIS_INPUT_AFTER);
}

void pollWhilePondering() {
  if (!hasWaitingLine(TRACE_PONDER_INPUT_BEFORE, polled.ponder, PONDER_GOT_QUIT)) return;
  while (hasInputLine()) {
    const std::string line(firstInputLine());
    dropInputLine();
    std::string_view rest = line;
    const std::string_view word = nextWord(rest);
    logLine(TRACE_PONDER_LINE);
    logLine(line);
    if (word.empty()) continue;
    const PollRule rule = actOnWord(word, trimLeft(rest), WHILE_PONDERING);
    if (rule.action == POLL_USE) continue;
    if (rule.action == POLL_AS_MOVE) {
      polled.ponder |= PONDER_GOT_MOVE;
      polled.ponderMove = line;
      logLine(TRACE_PONDER_MOVE_LINE);
      logLine(line);
      stopSearch();
      break;
    }
    polled.ponder |= rule.flag;
    stopSearch();
    if (rule.action == POLL_STOP) break;
  }
  logBuffer(TRACE_PONDER_INPUT_AFTER);
}

void pollInput() {
  if (isPondering()) pollWhilePondering();
  else if (control.analysing) pollWhileAnalysing();
  else if (control.inXboardMode) pollWhileSearching();
}

void connectSearch() { searchDriver = {startSearchClock, pollAndCheckTime, showThinking}; }

}  // namespace engine
