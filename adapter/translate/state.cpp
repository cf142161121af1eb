#include "adapter/translate/state.h"

namespace adapter {

TranslationState ts;

void resetThinking(bool full) {
  ts.pvFirst.clear();
  ts.pvSecond.clear();
  if (full) {
    ts.lastScore = 1;
    ts.lastDepth = 1;
    return;
  }
  if (ts.lastScore == 0) ts.lastScore = 1;
  if (ts.lastDepth < 1) ts.lastDepth = 1;
}

void ResetTranslationState() {
  std::lock_guard<std::mutex> g(ts.lock);
  ts.RequestedGame.reset();
  ts.RequestedGame.start.setFromFen(START_FEN);
  ts.EngineGame.reset();
  ts.translationBoard.clear();
  ts.pvFirst.clear();
  ts.pvSecond.clear();
  ts.hintMove.clear();
  ts.ponderMove.clear();
  ts.searchMoves.clear();
  ts.sentMoveTexts.clear();
  ts.holdForStop = false;
  ts.heldBestmove.clear();
  ts.lastLevel = TimeControl{};
  ts.searchState = SEARCH_IDLE;
  ts.searchActive = false;
  ts.stopMove = false;
  ts.engineResigned = false;
  ts.engineInForce = false;
  ts.engineMayBeThinking = false;
  ts.explicitStart = false;
  ts.awaitingPong = 0;
  ts.lastPing = 0;
  ts.ponderKnown = false;
  ts.moveEndedGame = false;
  ts.statusRequests = 0;
  ts.lastScore = 1;
  ts.lastDepth = 1;
  ts.ownTime = -1;
  ts.opponentTime = -1;
  ts.savedMovesToGo = -1;
  ts.savedWinc = -1;
  ts.savedBinc = -1;
  ts.savedMoveTime = -1;
  ts.moveTimeLimit = -1;
  ts.answerByMs = -1;
  ts.limitInForce = false;
  ts.requestedDepth = -1;
  ts.engineClock.halt(0);
  ts.ponderClock.halt(0);
  ts.featureSan = false;
  ts.featureUsermove = false;
  ts.featureTime = true;
  ts.featureColors = true;
  ts.featurePing = false;
  ts.waitForDone = false;
}

}  // namespace adapter
