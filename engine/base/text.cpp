/*
 * Splits blank-separated words and parses signed decimal numbers from string views; the number
 * parser clamps to the int range and reports whether it saw a digit.
 */
#include "engine/base/text.h"

#include <climits>

namespace engine {

bool isBlankChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimLeft(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlankChar(text[i])) ++i;
  return text.substr(i);
}

// e.g. "  go 5" gives "go" and leaves " 5"; blank or empty text gives an empty word and empty
// text.
std::string_view nextWord(std::string_view& text) {
  text = trimLeft(text);
  std::size_t length = 0;
  while (length < text.size() && !isBlankChar(text[length])) ++length;
  const std::string_view word = text.substr(0, length);
  text.remove_prefix(length);
  return word;
}

int textToInt(std::string_view text, bool* ok) {
  text = trimLeft(text);
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  long long value = 0;
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    digits = true;
    // Once the value passes INT_MAX it stops growing, so a long run of digits cannot overflow the
    // long long.
    if (value <= INT_MAX) value = value * 10 + (text[i] - '0');
  }
  if (ok) *ok = digits;
  if (negative) value = -value;
  // The clamp is symmetric: "-99999999999" gives -INT_MAX, never INT_MIN. A sign with no digits
  // gives 0 with ok false.
  if (value > INT_MAX) return INT_MAX;
  if (value < -INT_MAX) return -INT_MAX;
  return static_cast<int>(value);
}

}  // namespace engine
