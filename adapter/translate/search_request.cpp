#include "adapter/translate/search_request.h"

#include <cstdio>
#include <string>

#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/log.h"
#include "adapter/uci/options.h"

namespace adapter {

namespace {

template <typename... Args>
std::string Format(const char* pattern, Args... args) {
  char buf[96];
  std::snprintf(buf, sizeof buf, pattern, args...);
  return buf;
}

}  // namespace

void sendDepth(int depth) {
  SendToEngine(opt.LevelType == 2 ? Format("setlevel 0 %d", depth) : Format("sd %d", depth));
}

void sendMoveTime(int ms) {
  const int seconds = ms / 1000;
  SendToEngine(opt.LevelType == 2 ? Format("setlevel 2 %d", seconds) : Format("st %d", seconds));
}

void sendLevel(int moves, int seconds, int increment) {
  if (opt.LevelType == 2) {
    if (seconds == 86400) {
      sendDepth(99);
    } else if (moves != 0) {
      SendToEngine(Format("setlevel 1 %d %d %d %d", moves, seconds, moves, seconds));
    } else {
      SendToEngine(Format("setlevel 5 %d %d", seconds, increment));
    }
    return;
  }
  if (seconds >= 60) {
    SendToEngine(Format("level %d %d %d", moves, seconds / 60, increment));
  } else {
    SendToEngine(Format("level %d 0:%02d %d", moves, seconds, increment));
  }
}

void sendPonderMode() {
  if (!EngineRunning()) return;
  SendToEngine(opt.Ponder ? "hard" : "hard\neasy");
}

}  // namespace adapter
