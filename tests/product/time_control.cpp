/*
 * Reads the match tool's time-control text into a TimeControl, writes a TimeControl back as an
 * xboard "level" line, and credits a player's clock after each move. parseTimeControl splits first
 * on '/' for the moves-per-period form, then on '+' for base and increment; each number is checked
 * by readSeconds before being rounded to milliseconds. creditClock is meant to be called once per
 * move with the player's own running move count.
 */
#include "time_control.h"

#include <cmath>
#include <cstdio>

#include "digits.h"

namespace product {

namespace {

// Seconds as plain decimals ("10", "0.01"): no sign, exponent or "inf" to slip through.
bool readSeconds(const std::string& text, double& out) {
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  // Without a point the text gets a zero fraction, so "10" is read as "10.0".
  const std::string fraction = point == std::string::npos ? "0" : text.substr(point + 1);
  if (!allDigits(whole) || !allDigits(fraction)) return false;
  out = std::stod(whole + "." + fraction);
  return true;
}

}  // namespace

bool parseTimeControl(const std::string& text, TimeControl& out) {
  TimeControl tc;
  tc.incMs = 0;
  std::string clock = text;
  const std::size_t slash = text.find('/');
  if (slash != std::string::npos) {
    const std::string moves = text.substr(0, slash);
    // At most four digits keeps stoi from overflowing; "0/10" and "4.5/10" fail here.
    if (!allDigits(moves) || moves.size() > 4 || std::stoi(moves) < 1) return false;
    tc.movesPerPeriod = std::stoi(moves);
    clock = text.substr(slash + 1);
  }
  const std::size_t plus = clock.find('+');
  // The period form takes no increment, so "40/10+1" is refused.
  if (slash != std::string::npos && plus != std::string::npos) return false;
  double base = 0, inc = 0;
  if (!readSeconds(clock.substr(0, plus), base)) return false;
  if (plus != std::string::npos && !readSeconds(clock.substr(plus + 1), inc)) return false;
  // The limits are checked before scaling, so 86400 s becomes 86,400,000 ms and still fits an int.
  if (base > 86400 || inc > 3600) return false;
  tc.baseMs = static_cast<int>(std::lround(base * 1000));
  tc.incMs = static_cast<int>(std::lround(inc * 1000));
  // A base that rounds to nothing, such as "0" or "0.0001", is refused.
  if (tc.baseMs < 1) return false;
  out = tc;
  return true;
}

std::string xboardLevel(const TimeControl& tc) {
  // A base of 500 ms gives "", as the test's "0.5+0.005" expects.
  if (tc.baseMs % 1000 != 0) return "";
  const int seconds = tc.baseMs / 1000;
  // Whole minutes stand alone: 300 s gives "5", and 65 s gives "1" then ":05" for "1:05".
  std::string base = std::to_string(seconds / 60);
  if (seconds % 60 != 0) {
    char part[8];
    std::snprintf(part, sizeof part, ":%02d", seconds % 60);
    base += part;
  }
  // A fraction for what is not whole; an engine that reads only whole seconds
  // takes 0 and merely spends less.
  std::string inc = std::to_string(tc.incMs / 1000);
  if (tc.incMs % 1000 != 0) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", tc.incMs % 1000);
    inc += fraction;
    // Trailing zeros go: 1500 ms gives "1.500", then "1.5"; 10 ms gives "0.010", then "0.01". The
    // point always survives, because the remainder is non-zero.
    inc.erase(inc.find_last_not_of('0') + 1);
  }
  return "level " + std::to_string(tc.movesPerPeriod) + " " + base + " " + inc;
}

void creditClock(int& clockMs, int& moved, const TimeControl& tc) {
  ++moved;
  clockMs += tc.incMs;
  // At 40/10 the 40th, 80th and later moves each add 10000 ms; the parser sets no increment for
  // this form.
  if (tc.movesPerPeriod > 0 && moved % tc.movesPerPeriod == 0) clockMs += tc.baseMs;
}

}  // namespace product
