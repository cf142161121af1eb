#include "engine/frame/poll.h"

#include <cstdio>
#include <string_view>

#include "engine/base/log.h"
#include "engine/base/settings.h"
#include "engine/base/text.h"
#include "engine/frame/clock.h"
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

// The input has ended with no command left to act on: the controller is gone, and a search
// for it would run on with nobody to see it.
bool controllerGone() { return inputHasEnded() && !hasInputLine(); }

struct Command {
  std::string_view word;
  std::string_view args;
};

Command firstCommand() {
  std::string_view rest = firstInputLine();
  const std::string_view word = nextWord(rest);
  return {word, trimLeft(rest)};
}


// The search's poll: the input, then the clock. Pondering and analysis run until the
// controller stops them, and a fixed depth has no deadline.
bool pollAndCheckTime() {
  pollInput();
  if (!rootState.pondering && !control.analysing && timeControl.mode != TIME_FIXED_DEPTH) checkTime();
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
  const bool lineWaits = readAndSkipBlank("SbufferPred->:");
  // Once the input has ended nobody will see this search's move; the lines still pending
  // (this poller leaves most of them in place) run after it, and then the program ends.
  if (inputHasEnded()) {
    polled.search |= SEARCH_GOT_EXIT;
    stopSearch();
  }
  if (!lineWaits) return;
  const Command c = firstCommand();
  if (c.word == "quit" || c.word == "exit") {
    polled.search = SEARCH_GOT_EXIT;
    stopSearch();
  } else if (c.word == "force") {
    control.enginePlaysWhite = control.enginePlaysBlack = false;
    polled.search |= SEARCH_GOT_ABORT;
    stopSearch();
  } else if (c.word == "undo" || c.word == "remove" || c.word == "setboard") {
    polled.search |= SEARCH_GOT_ABORT;
    stopSearch();
  } else if (c.word == "new") {
    polled.search |= SEARCH_GOT_NEW;
    stopSearch();
  } else if (c.word == "?") {
    polled.search |= SEARCH_GOT_STOP;
    stopSearch();
    dropInputLine();
  }
  logBuffer("search->:");
  logBuffer("SbufferPo->:");
}

void pollWhileAnalysing() {
  if (!readAndSkipBlank("AbufferPred->:")) {
    if (controllerGone()) {
      polled.search |= SEARCH_GOT_EXIT;
      stopSearch();
    }
    return;
  }
  const Command c = firstCommand();
  if (c.word == ".") {
  } else if (c.word == "exit" || c.word == "force") {
    polled.search |= SEARCH_GOT_EXIT;
    stopSearch();
  } else if (c.word == "undo") {
    polled.search |= SEARCH_GOT_UNDO;
    stopSearch();
  } else if (c.word == "setboard") {
    polled.search |= SEARCH_GOT_SETBOARD;
    polled.analysisArgument.assign(c.args);
    stopSearch();
  } else if (c.word == "new") {
    polled.search |= SEARCH_GOT_NEW;
    stopSearch();
  } else if (c.word == "?") {
    polled.search |= SEARCH_GOT_STOP;
    stopSearch();
  } else {
    polled.search |= SEARCH_GOT_MOVE;
    polled.analysisArgument.assign(firstInputLine());
    stopSearch();
  }
  logBuffer("analyza->:");
  dropInputLine();
  logBuffer("AbufferPo->:");
}

void pollWhilePondering() {
  if (!readAndSkipBlank("PbufferPred->:")) {
    if (controllerGone()) {
      polled.ponder |= PONDER_GOT_QUIT;
      stopSearch();
    }
    return;
  }
  while (hasInputLine()) {
    const std::string line(firstInputLine());
    dropInputLine();
    std::string_view rest = line;
    const std::string_view word = nextWord(rest);
    const std::string_view args = trimLeft(rest);
    logLine("ponder->:");
    logLine(line);
    bool ok = false;
    if (word.empty()) {
      continue;
    } else if (word == "new") {
      polled.ponder |= PONDER_GOT_NEW;
      stopSearch();
      break;
    } else if (word == "quit") {
      polled.ponder |= PONDER_GOT_QUIT;
      stopSearch();
      break;
    } else if (word == "level") {
      parseLevel(args);
    } else if (word == "time") {
      const int value = textToInt(args, &ok);
      if (ok) timeControl.engineClock = value;
    } else if (word == "otim") {
      const int value = textToInt(args, &ok);
      if (ok) timeControl.opponentClock = value;
    } else if (word == "result") {
      polled.ponder |= PONDER_GOT_RESULT;
      stopSearch();
      break;
    } else if (word == "force") {
      polled.ponder |= PONDER_GOT_FORCE;
      stopSearch();
      break;
    } else if (word == "?") {
      polled.ponder = PONDER_GOT_FORCE;
      stopSearch();
    } else if (word == "setboard" || word == "undo") {
      // ignored while pondering
    } else if (word == "ping") {
      std::printf("pong %d\n", textToInt(args));
      std::fflush(stdout);
    } else {
      polled.ponder |= PONDER_GOT_MOVE;
      polled.ponderMove = line;
      logLine("copy:");
      logLine(line);
      stopSearch();
      break;
    }
  }
  logBuffer("PbufferPo->:");
}

void pollInput() {
  if (rootState.pondering) pollWhilePondering();
  else if (control.analysing) pollWhileAnalysing();
  else if (control.inXboardMode) pollWhileSearching();
}

void connectSearch() { searchDriver = {startClock, pollAndCheckTime, showThinking}; }

}  // namespace engine
