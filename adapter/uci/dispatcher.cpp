#include "adapter/uci/dispatcher.h"

#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/options.h"
#include "adapter/runtime/text.h"
#include "adapter/translate/position.h"
#include "adapter/translate/search_request.h"
#include "adapter/translate/stop.h"
#include "adapter/uci/announce.h"
#include "adapter/uci/apply_option.h"
#include "adapter/uci/engine_session.h"

namespace adapter {

namespace {

// The handlers, named after their command words; what a command changes of the translation
// is translate's.

bool onUci() {
  sendToGui("id name " + opt.Name.get());
  sendToGui("id author " + opt.Author.get());
  announceOptions();
  sendToGui("uciok");
  return true;
}

// Starts the engine unless it runs; false (and reading ends) when it cannot.
bool ensureEngine() {
  if (logBuffering()) dropLogBuffer();
  if (!engineRunning() && !startEngine()) {
    sendToGui("info string Error starting engine.");
    signalEngineStart();
    return false;
  }
  return true;
}

bool onIsReady() {
  if (!ensureEngine()) return false;
  sendToGui("readyok");
  return true;
}

// Some GUIs send no "isready" before their first search.
bool onGo(const std::string& line) {
  if (!engineRunning() && !ensureEngine()) return false;
  startSearch(line);
  return true;
}

bool onQuit() {
  quitEngine();
  return true;
}

bool onStop() {
  stopSearch();
  return true;
}

bool onSetOption(const std::string& line) {
  applyOption(line, OptionSource::GUI);
  return true;
}

bool onPosition(const std::string& line) {
  takePosition(line);
  return true;
}

bool onPonderhit() {
  acceptPonderhit();
  return true;
}

struct Command {
  const char* word;
  bool (*handler)(const std::string& line);
};

// Whole-line commands, compared exactly and with case, in this order.
const Command LINE_COMMANDS[] = {
    {"uci", [](const std::string&) { return onUci(); }},
    {"isready", [](const std::string&) { return onIsReady(); }},
    {"quit", [](const std::string&) { return onQuit(); }},
    {"stop", [](const std::string&) { return onStop(); }},
};

// Commands recognised by their first word.
const Command WORD_COMMANDS[] = {
    {"setoption", onSetOption},
    {"go", onGo},
    {"position", onPosition},
    {"ponderhit", [](const std::string&) { return onPonderhit(); }},
};

}  // namespace

bool uciDispatcher(const std::string& raw, void*) {
  const std::string line = trim(raw);
  if (line.empty()) return true;
  logLine(line, "C>");
  for (const Command& c : LINE_COMMANDS) {
    if (line == c.word) return c.handler(line);
  }
  const std::vector<std::string> words = splitWords(line);
  for (const Command& c : WORD_COMMANDS) {
    if (words[0] == c.word) return c.handler(line);
  }
  return true;
}

}  // namespace adapter
