#include "adapter/translate/engine_output.h"

#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/text.h"
#include "adapter/translate/features.h"
#include "adapter/translate/state.h"
#include "adapter/uci/options.h"

namespace adapter {

bool translateEngineLine(const std::string& raw, void*) {
  const std::string line = Trim(raw);
  if (line.empty()) return true;
  LogLine(line, "S>");
  const std::vector<std::string> tokens = SplitWords(line);
  if (tokens[0] == "feature") handleFeatureLine(line);
  return true;
}

void emitOwnBestmove() {
  ts.searchActive = false;
  SendToGui("bestmove e2e4");
  ts.searchState = SEARCH_IDLE;
}

void sendPostMode() {
  if (!EngineRunning()) return;
  SendToEngine(opt.Noise < 0 ? "nopost" : "post");
}

}  // namespace adapter
