#include "engine/frame/clock.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/base/os_console.h"
#include "engine/base/text.h"
#include "engine/board/position.h"
#include "engine/search/root.h"

namespace engine {

TimeControl timeControl;
SearchClock searchClock;

namespace {

constexpr int LOW_CLOCK = 300;             // centiseconds: no overtime below this
constexpr std::int64_t RESERVE_MS = 60;    // kept back from the clock for pipes and the controller
constexpr std::int64_t FLOOR_MS = 5;       // a move always gets this much to look at the position

// Wide: "level" may give any int as the moves per period, a negative one too.
long long movesLeftInPeriod() {
  const long long perPeriod = timeControl.movesPerPeriod;
  return perPeriod - ((pos.gamePly / 2) % perPeriod);
}

// The mode the budget follows: a clock given by "time" without a time control is sudden
// death, so that the engine never searches past it.
int budgetMode() {
  const int mode = timeControl.mode;
  return mode == TIME_NONE && timeControl.clockGiven ? TIME_INCREMENTAL : mode;
}

int saturatedInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

std::int64_t clockMs() { return static_cast<std::int64_t>(timeControl.engineClock) * 10; }

std::int64_t ticksFromMs(std::int64_t ms) {
  // Budgets run up to years: whole seconds and the rest apart, so that no product leaves
  // 64 bits whatever the counter's frequency.
  ms = std::clamp<std::int64_t>(ms, 0, std::int64_t{1} << 40);
  const std::int64_t f = searchClock.frequency;
  return ms / 1000 * f + ms % 1000 * f / 1000;
}

// Past the deadline, but the search asked for more and has not used half the budget again.
bool mayOverrun(std::int64_t now) {
  const SearchClock& c = searchClock;
  return rootState.extensionAllowed && now < c.deadline + (c.deadline - c.moveStart) / 2;
}

int baseFrom(std::string_view word) {
  const std::size_t colon = word.find(':');
  if (colon == std::string_view::npos) return saturatedInt(textToInt(word) * 60LL);
  return saturatedInt(textToInt(word.substr(0, colon)) * 60LL + textToInt(word.substr(colon + 1)));
}

// Seconds with an optional fraction ("0.5", "2", "-1.25") in milliseconds; what does not
// read counts as 0, digits past the thousandth are dropped.
int millisecondsFrom(std::string_view word) {
  const std::size_t point = word.find('.');
  long long ms = textToInt(word.substr(0, point)) * 1000LL;
  if (point != std::string_view::npos) {
    const bool negative = !word.empty() && word[0] == '-';
    long long fraction = 0;
    int scale = 100;
    for (std::size_t i = point + 1; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i, scale /= 10)
      fraction += (word[i] - '0') * scale;
    ms += negative ? -fraction : fraction;
  }
  return saturatedInt(ms);
}

}  // namespace

void parseLevel(std::string_view text) {
  const std::string_view moves = nextWord(text);
  const std::string_view base = nextWord(text);
  const std::string_view increment = nextWord(text);
  const int perPeriod = textToInt(moves);
  timeControl.baseSeconds = baseFrom(base);
  // A new time control starts with its base on the clock; a "time" before the move corrects it.
  timeControl.engineClock = saturatedInt(timeControl.baseSeconds * 100LL);
  if (perPeriod != 0) {
    timeControl.movesPerPeriod = perPeriod;
    timeControl.mode = TIME_MOVES_PER_PERIOD;
    timeControl.incrementMs = 0;
  } else {
    timeControl.mode = TIME_INCREMENTAL;
    timeControl.incrementMs = millisecondsFrom(increment);
  }
}

std::int64_t clockLimitMs() {
  const std::int64_t clock = clockMs();
  return clock - std::min(RESERVE_MS, clock / 4);
}

std::int64_t moveBudgetMs() {
  const TimeControl& t = timeControl;
  std::int64_t share = 0;
  switch (budgetMode()) {
    case TIME_PER_MOVE:
      return std::max<std::int64_t>(static_cast<std::int64_t>(t.seconds) * 1000, 0);
    case TIME_INCREMENTAL:
      share = t.incrementMs + clockMs() / 30;
      break;
    case TIME_MOVES_PER_PERIOD: {
      const long long left = movesLeftInPeriod();
      share = left == 1 ? clockLimitMs() : clockMs() / left;
      break;
    }
    default:
      return 0;
  }
  return std::max(std::min(share, clockLimitMs()), FLOOR_MS);
}

void startClock() {
  SearchClock& c = searchClock;
  c.timeUp = 0;
  c.moveStart = performanceCounter();
  const int mode = budgetMode();
  if (mode == TIME_PER_MOVE || mode == TIME_INCREMENTAL || mode == TIME_MOVES_PER_PERIOD) {
    const std::int64_t budget = moveBudgetMs();
    c.deadline = c.moveStart + ticksFromMs(budget);
    c.lastChance = mode == TIME_PER_MOVE ? c.deadline : c.moveStart + ticksFromMs(std::max(clockLimitMs(), budget));
  }
}

void checkTime() {
  const std::int64_t now = performanceCounter();
  SearchClock& c = searchClock;
  if (now <= c.deadline) return;
  switch (budgetMode()) {
    case TIME_PER_MOVE:
      c.timeUp = 1;
      break;
    case TIME_INCREMENTAL:
      if (!(mayOverrun(now) && now < c.lastChance && timeControl.engineClock > LOW_CLOCK)) c.timeUp = 1;
      break;
    case TIME_MOVES_PER_PERIOD:
      if (!(mayOverrun(now) && now < c.lastChance && movesLeftInPeriod() > 2)) c.timeUp = 1;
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

}  // namespace engine
