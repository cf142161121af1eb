#include "engine/frame/clock.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/frame/makemove.h"
#include "engine/frame/os_console.h"
#include "engine/frame/position.h"
#include "engine/frame/settings.h"
#include "engine/frame/stats.h"
#include "engine/frame/text.h"
#include "engine/search/eval.h"
#include "engine/search/pawns.h"
#include "engine/search/picker.h"
#include "engine/search/root.h"
#include "engine/search/search.h"
#include "engine/search/tt.h"

namespace engine {

TimeControl timeControl;
SearchClock searchClock;

namespace {

constexpr int LAST_MOVE_RESERVE = 3;      // seconds kept back on the period's last move
constexpr int LOW_CLOCK = 300;            // centiseconds: no overtime below this
constexpr int PAWN_PUSH_STAGE = 2;        // the push extension pays from the middle game on

// Wide: "level" may give any int as the moves per period, a negative one too.
long long movesLeftInPeriod() {
  const long long perPeriod = timeControl.movesPerPeriod;
  return perPeriod - ((pos.gamePly / 2) % perPeriod);
}

int saturatedInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// Past the deadline, but the search asked for more and has not used half the budget again.
bool mayOverrun(std::int64_t now) {
  const SearchClock& c = searchClock;
  return c.extensionAllowed && now < c.deadline + (c.deadline - c.moveStart) / 2;
}

int baseFrom(std::string_view word) {
  const std::size_t colon = word.find(':');
  if (colon == std::string_view::npos) return saturatedInt(textToInt(word) * 60LL);
  return saturatedInt(textToInt(word.substr(0, colon)) * 60LL + textToInt(word.substr(colon + 1)));
}

}  // namespace

void parseLevel(std::string_view text) {
  const std::string_view moves = nextWord(text);
  const std::string_view base = nextWord(text);
  const std::string_view increment = nextWord(text);
  const int perPeriod = textToInt(moves);
  timeControl.baseSeconds = baseFrom(base);
  if (perPeriod != 0) {
    timeControl.movesPerPeriod = perPeriod;
    timeControl.mode = TIME_MOVES_PER_PERIOD;
    timeControl.seconds = 0;
  } else {
    timeControl.mode = TIME_INCREMENTAL;
    timeControl.seconds = textToInt(increment);
  }
}

int moveBudgetSeconds() {
  const TimeControl& t = timeControl;
  switch (t.mode) {
    case TIME_PER_MOVE:
      return t.seconds;
    case TIME_INCREMENTAL:
      // The clock's share is computed in single precision, as the budget always has been.
      return saturatedInt(t.seconds - static_cast<long long>(static_cast<float>(t.engineClock) / -30.0f / 100.0f));
    case TIME_MOVES_PER_PERIOD: {
      const long long left = movesLeftInPeriod();
      if (left == 1) return t.engineClock / 100 - LAST_MOVE_RESERVE;
      return static_cast<int>(t.engineClock / 100.0 / left);
    }
    default:
      return 0;
  }
}

void startClock() {
  SearchClock& c = searchClock;
  c.moveStart = performanceCounter();
  const int mode = timeControl.mode;
  if (mode == TIME_PER_MOVE || mode == TIME_INCREMENTAL || mode == TIME_MOVES_PER_PERIOD)
    c.deadline = c.moveStart + static_cast<std::int64_t>(moveBudgetSeconds()) * c.frequency;
}

void checkTime() {
  const std::int64_t now = performanceCounter();
  SearchClock& c = searchClock;
  if (now <= c.deadline) return;
  switch (timeControl.mode) {
    case TIME_PER_MOVE:
      c.timeUp = 1;
      break;
    case TIME_INCREMENTAL:
      if (!(mayOverrun(now) && timeControl.engineClock > LOW_CLOCK)) c.timeUp = 1;
      break;
    case TIME_MOVES_PER_PERIOD:
      if (!(mayOverrun(now) && movesLeftInPeriod() > 2)) c.timeUp = 1;
      break;
    default:
      break;
  }
}

bool pastThreeQuarters() {
  const SearchClock& c = searchClock;
  return performanceCounter() > c.moveStart + 3 * ((c.deadline - c.moveStart) / 4);
}

double elapsedSeconds() {
  return static_cast<double>(performanceCounter() - searchClock.moveStart) / static_cast<double>(searchClock.frequency);
}

void prepareSearch() {
  nodeCount = 0;
  restartPolling();
  stats = SearchStats{};
  rootState.previousScore = -INFINITE_SCORE;
  searchClock.extensionAllowed = 0;
  searchClock.timeUp = 0;

  pawnTableClear();
  killersClear();
  historyReset();

  startClock();

  if (settings.delhash) {
    ttClear();
    pawnTableClear();
  }
  ttMarkGameHistory();
  tree.pawnPushes = gamePhase() > PAWN_PUSH_STAGE;
}

}  // namespace engine
