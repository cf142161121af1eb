// Small text helpers for command parsing: words and "%d"-style numbers, all bounded.
#pragma once

#include <string_view>

namespace engine {

bool isBlankChar(char c);
std::string_view trimLeft(std::string_view text);
// Takes the first blank-separated word off text (text keeps the rest, leading blanks and all).
std::string_view nextWord(std::string_view& text);
// Blanks, optional sign, decimal digits; reading stops at any other character. The result
// saturates at the int range; ok (if given) tells whether any digit was read.
int textToInt(std::string_view text, bool* ok = nullptr);

}  // namespace engine
