#include "adapter/translate/stop.h"

#include "adapter/runtime/log.h"
#include "adapter/runtime/wait.h"
#include "adapter/translate/engine_output.h"
#include "adapter/translate/state.h"

namespace adapter {

bool waitForMove(std::uint32_t limitMs) {
  return waitWhile([] { return ts.search.state == SEARCH_THINKING; }, limitMs);
}

void stopSearch() {
  ts.search.statusRequests = StatusRequests::OFF;
  if (releaseHeldBestmove()) return;
  switch (ts.search.state) {
    case SEARCH_THINKING:
      sendToEngine("?");
      // Unanswered, the adapter answers; the engine's own move comes later and is dropped.
      if (!waitForMove(STOP_WAIT_MS)) answerForThinkingEngine();
      break;
    case SEARCH_ANALYSING:
      sendToEngine("exit");
      ts.search.engineInForce = true;
      emitOwnBestmove();
      break;
    case SEARCH_PONDERING:
      emitOwnBestmove();
      break;
    default:
      break;
  }
}

bool stopForQuit(bool (*outputEnded)()) {
  ts.search.statusRequests = StatusRequests::OFF;
  // One that reads its input answers "?" at once; one whose output has ended can send no move
  // to wait for. The adapter may answer for the search meanwhile, which leaves the engine as
  // busy.
  const auto busy = [outputEnded] {
    return (ts.search.state == SEARCH_THINKING || ts.search.engineMayBeThinking || ts.search.awaitingPong != 0) &&
           !outputEnded();
  };
  if (busy()) {
    sendToEngine("?");
    waitWhile(busy, QUIT_WAIT_MS);
    return busy();
  }
  if (ts.search.state == SEARCH_ANALYSING) sendToEngine("exit");
  return false;
}

}  // namespace adapter
