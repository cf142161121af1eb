#include "adapter/translate/state.h"

namespace adapter {

TranslationState ts;

void ResetTranslationState() {
  ts.searchState = SEARCH_IDLE;
  ts.searchActive = false;
  ts.stopMove = false;
  ts.engineResigned = false;
  ts.ponderKnown = false;
  ts.statusRequests = 0;
  ts.featureSan = false;
  ts.featureUsermove = false;
  ts.featureTime = true;
  ts.featureColors = true;
  ts.waitForDone = false;
  ts.lastLevel = TimeControl{};
}

}  // namespace adapter
