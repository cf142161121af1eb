/*
 * Holds the shared controller state and sets up game positions; earlier search state, a ponder hit
 * and analysis are cleared only once setPosition accepts the text.
 */
#include "engine/frame/controller.h"

#include "engine/board/position.h"
#include "engine/search/root.h"

namespace engine {

Controller control;

bool setupFromFen(std::string_view fen) {
  if (!setPosition(fen)) return false;
  forgetSearches();
  control.ponderHit = 0;
  control.analysing = 0;
  return true;
}

void startPosition() {
  const bool ok = setupFromFen(START_FEN);
  (void)ok;  // the start text is always accepted
}

void forceMode() { control.enginePlaysWhite = control.enginePlaysBlack = false; }

}  // namespace engine
