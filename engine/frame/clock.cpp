#include "engine/frame/clock.h"

#include <string>

#include "engine/frame/text.h"

namespace engine {

TimeControl timeControl;

namespace {

int baseFrom(std::string_view word) {
  const std::size_t colon = word.find(':');
  if (colon == std::string_view::npos) return textToInt(word) * 60;
  return textToInt(word.substr(0, colon)) * 60 + textToInt(word.substr(colon + 1));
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

}  // namespace engine
