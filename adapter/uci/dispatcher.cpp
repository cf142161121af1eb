#include "adapter/uci/dispatcher.h"

#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/options.h"
#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/text.h"
#include "adapter/runtime/wait.h"
#include "adapter/translate/engine_output.h"
#include "adapter/translate/position.h"
#include "adapter/translate/search_request.h"
#include "adapter/translate/state.h"
#include "adapter/uci/announce.h"
#include "adapter/uci/apply_option.h"
#include "adapter/uci/engine_session.h"

namespace adapter {

namespace {

// Steps of 250 ms that "stop" waits for the engine's answer to "?" before the adapter answers
// itself. An engine that reads its input answers at once; one that reads none while it
// searches may take many seconds, while the GUI, and its next isready, wait. Three steps leave
// the adapter's own answer a quarter second within the second a GUI allows after stop.
constexpr int STOP_WAIT_STEPS = 3;

bool HandleUci() {
  SendToGui("id name " + opt.Name.get());
  SendToGui("id author " + opt.Author.get());
  AnnounceOptions();
  SendToGui("uciok");
  return true;
}

// Starts the engine unless it runs; false (and reading ends) when it cannot.
bool EnsureEngine() {
  if (LogBuffering()) DropLogBuffer();
  if (!EngineRunning() && !StartEngine()) {
    SendToGui("info string Error starting engine.");
    SignalEngineStart();
    return false;
  }
  return true;
}

bool HandleIsReady() {
  if (!EnsureEngine()) return false;
  SendToGui("readyok");
  return true;
}

// Some GUIs send no "isready" before their first search.
bool HandleGo(const std::string& line) {
  if (!EngineRunning() && !EnsureEngine()) return false;
  handleGo(line, false);
  return true;
}

bool HandleQuit() {
  QuitEngine();
  return true;
}

bool HandleStop() {
  ts.statusRequests = 0;
  if (releaseHeldBestmove()) return true;
  switch (ts.searchState) {
    case SEARCH_THINKING:
      SendToEngine("?");
      WaitWhile([] { return ts.searchState == SEARCH_THINKING; }, STOP_WAIT_STEPS, 250);
      if (ts.searchState == SEARCH_THINKING) {
        ts.engineMayBeThinking = true;
        emitOwnBestmove();
      }
      break;
    case SEARCH_ANALYSING:
      SendToEngine("exit");
      ts.engineInForce = true;
      emitOwnBestmove();
      break;
    case SEARCH_PONDERING:
      emitOwnBestmove();
      break;
    default:
      break;
  }
  return true;
}

struct Command {
  const char* word;
  bool (*handler)(const std::string& line);
};

// Whole-line commands, compared exactly and with case, in this order.
const Command LINE_COMMANDS[] = {
    {"uci", [](const std::string&) { return HandleUci(); }},
    {"isready", [](const std::string&) { return HandleIsReady(); }},
    {"quit", [](const std::string&) { return HandleQuit(); }},
    {"stop", [](const std::string&) { return HandleStop(); }},
};

// Commands recognised by their first word.
const Command WORD_COMMANDS[] = {
    {"setoption", [](const std::string& line) { ApplyOption(line, OptionSource::GUI); return true; }},
    {"go", HandleGo},
    {"position", [](const std::string& line) { handlePosition(line); return true; }},
    {"ponderhit", [](const std::string&) { handlePonderhit(); return true; }},
};

}  // namespace

bool UciDispatcher(const std::string& raw, void*) {
  const std::string line = Trim(raw);
  if (line.empty()) return true;
  LogLine(line, "C>");
  for (const Command& c : LINE_COMMANDS) {
    if (line == c.word) return c.handler(line);
  }
  const std::vector<std::string> words = SplitWords(line);
  for (const Command& c : WORD_COMMANDS) {
    if (words[0] == c.word) return c.handler(line);
  }
  return true;
}

}  // namespace adapter
