/*
 * Defines the shared translation state, plus clearing the variation and resetting every record
 * under the lock.
 */
#include "adapter/translate/state.h"

namespace adapter {

TranslationState ts;

void Thinking::clearVariation(bool full) {
  pvFirst.clear();
  pvSecond.clear();
  if (full) {
    lastScore = 1;
    lastDepth = 1;
    return;
  }
  // Without full, a score of exactly 0 becomes 1 and any depth below 1 becomes 1; other values
  // stay.
  if (lastScore == 0) lastScore = 1;
  if (lastDepth < 1) lastDepth = 1;
}

void TranslationState::reset() {
  std::lock_guard<std::mutex> g(lock);
  game.reset();
  search.reset();
  thinking.reset();
  clocks.reset();
  features.reset();
}

}  // namespace adapter
