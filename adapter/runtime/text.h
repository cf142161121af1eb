// Text rules shared by every part of the adapter: what counts as a blank, how
// lines are trimmed and split into words, and how option values become numbers
// and booleans. All pure functions of their arguments.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace adapter {

// Space, tab, line feed, carriage return, vertical tab and form feed.
bool isBlank(char c);

std::string trim(std::string_view s);

// Words separated by runs of blanks; never yields an empty word.
std::vector<std::string> splitWords(std::string_view s);

// The pieces between separators: every separator divides, so a piece may be
// empty and an empty text is one empty piece.
std::vector<std::string> splitAt(std::string_view s, char separator);

// Optional sign and decimal digits after leading blanks; stops at the first
// other character; no digits gives 0. Saturates instead of overflowing.
int textToInt(std::string_view s);

// True when, in capitals, the text starts with "T", equals "ON" or starts with
// a digit other than "0".
bool textToBool(std::string_view s);

std::string toUpper(std::string_view s);
std::string toLower(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);

// printf-style fill of a pattern holding one conversion (%i, %d or %s); any
// other text is copied, "%%" gives "%". Never reads past its arguments.
std::string fillPattern(std::string_view pattern, std::string_view value);
std::string fillPattern(std::string_view pattern, int value);

}  // namespace adapter
