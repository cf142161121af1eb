// The translation state shared by the GUI side (position, go, stop,
// ponderhit) and the engine side (output translation). The two reader
// threads hand over by polling the search state, so every field another
// thread reads is atomic.
#pragma once
#include <atomic>

namespace adapter {

enum SearchState { SEARCH_IDLE = 0, SEARCH_THINKING = 1, SEARCH_PONDERING = 2, SEARCH_ANALYSING = 3 };

struct TimeControl {
  int moves = 0;
  int minutes = 5;
  int increment = 0;
};

struct TranslationState {
  std::atomic<int> searchState{SEARCH_IDLE};
  std::atomic<bool> searchActive{false};
  std::atomic<bool> stopMove{false};
  std::atomic<bool> engineResigned{false};
  std::atomic<bool> ponderKnown{false};
  // 0 off, 1 armed, 2 active: the analysis ticker sends "." while 2.
  std::atomic<int> statusRequests{0};

  std::atomic<bool> featureSan{false};
  std::atomic<bool> featureUsermove{false};
  std::atomic<bool> featureTime{true};
  std::atomic<bool> featureColors{true};
  // The engine said done=0 and has not yet said done=1.
  std::atomic<bool> waitForDone{false};

  TimeControl lastLevel;  // written on the GUI reader only
};

extern TranslationState ts;

void ResetTranslationState();

}  // namespace adapter
