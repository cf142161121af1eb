/*
 * Implements the shared text rules with byte-wise loops over string views, using isBlank's set of
 * blanks throughout and the case mapping of <cctype>. Patterns are filled by one scanner that
 * substitutes the same text for each conversion; the integer overload formats its number first.
 */
#include "adapter/runtime/text.h"

#include <cctype>
#include <climits>

namespace adapter {

namespace {

// Expands every integer or string conversion with the one value we have;
// unknown conversions are copied as they stand rather than reading garbage.
std::string fill(std::string_view pattern, std::string_view asText) {
  std::string out;
  out.reserve(pattern.size() + asText.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // A lone '%' at the end of the pattern is copied as it stands.
    if (c != '%' || i + 1 >= pattern.size()) {
      out += c;
      continue;
    }
    const char k = pattern[i + 1];
    if (k == '%') {
      out += '%';
      ++i;
    } else if (k == 'i' || k == 'd' || k == 's' || k == 'u') {
      // Every %i, %d, %s or %u takes the same text, so "%d of %d" filled with 5 gives "5 of 5".
      out += asText;
      ++i;
    } else {
      // Only the '%' is copied here, and the next character is copied on the next round, so "%5d"
      // stays "%5d".
      out += c;
    }
  }
  return out;
}

}  // namespace

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trim(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::vector<std::string> splitWords(std::string_view s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isBlank(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !isBlank(s[i])) ++i;
    // The guard drops the empty run left when the text ends in blanks.
    if (i > start) words.emplace_back(s.substr(start, i - start));
  }
  return words;
}

std::vector<std::string> splitAt(std::string_view s, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // Using <= lets a trailing separator, or an empty text, add a final empty piece: "a,,b" gives
  // "a", "", "b", and "a," gives "a", "".
  while (start <= s.size()) {
    size_t end = s.find(separator, start);
    if (end == std::string_view::npos) end = s.size();
    pieces.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

int textToInt(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  long long v = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    v = v * 10 + (s[i] - '0');
    // Capping at INT_MAX + 1 keeps the long long from overflowing on long runs of digits and
    // leaves room for INT_MIN after negation.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  // Only the positive cap is still needed: "99999999999" gives INT_MAX, and "-99999999999" gives
  // -(INT_MAX + 1), which is INT_MIN.
  if (v > INT_MAX) v = INT_MAX;
  return static_cast<int>(v);
}

bool textToBool(std::string_view s) {
  const std::string u = toUpper(s);
  if (u.empty()) return false;
  // So "true", "T" and "on" are true, while "off", "0" and "yes" are false.
  if (u[0] == 'T' || u == "ON") return true;
  return u[0] >= '1' && u[0] <= '9';
}

std::string toUpper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::string toLower(std::string_view s) {
  std::string l(s);
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  // The size check skips building capitals for texts that cannot match.
  return a.size() == b.size() && toUpper(a) == toUpper(b);
}

std::string fillPattern(std::string_view pattern, std::string_view value) {
  return fill(pattern, value);
}

std::string fillPattern(std::string_view pattern, int value) {
  return fill(pattern, std::to_string(value));
}

}  // namespace adapter
