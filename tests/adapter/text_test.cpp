/*
 * Checks the text helpers on edge inputs: parsing numbers and booleans, trimming, splitting on
 * whitespace or a given separator, and filling a printf-style pattern.
 */
#include <gtest/gtest.h>

#include "adapter/runtime/text.h"

using namespace adapter;

TEST(Text, NumbersBoolsAndWords) {
  // Leading blanks and a sign are read and parsing stops at the first non-digit; no digits gives
  // 0, and values past the int range clamp to INT_MAX or INT_MIN.
  const std::pair<const char*, int> ints[] = {
      {"42", 42}, {"  -7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0}, {"\t 12 34", 12},
      {"99999999999999", 2147483647}, {"-99999999999999", -2147483647 - 1}};
  for (const auto& [text, value] : ints) EXPECT_EQ(textToInt(text), value) << text;

  // Any nonzero number counts as true, and "onward" shows that only a whole word matches.
  const std::pair<const char*, bool> bools[] = {
      {"true", true}, {"T", true}, {"on", true}, {"ON", true}, {"1", true}, {"7", true},
      {"false", false}, {"off", false}, {"0", false}, {"", false}, {"yes", false}, {"onward", false}};
  for (const auto& [text, value] : bools) EXPECT_EQ(textToBool(text), value) << text;

  EXPECT_EQ(trim(" \t\v\f uci \r\n"), "uci");
  EXPECT_EQ(splitWords("  setoption \t name  Hash\vvalue 3 "),
            (std::vector<std::string>{"setoption", "name", "Hash", "value", "3"}));
  EXPECT_EQ(fillPattern("memory %i", 64), "memory 64");
  // "%%" becomes "%", and "%x" stays as written because the one argument was already used by "%s".
  EXPECT_EQ(fillPattern("%s%% %x", "a"), "a% %x");
  EXPECT_EQ(fillPattern("no conversion", 5), "no conversion");
}

TEST(Text, SplitAtEverySeparator) {
  // Empty fields are kept, including the one after a trailing separator, so "" gives one empty
  // field.
  EXPECT_EQ(splitAt("a||b|", '|'), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(splitAt("", '|'), (std::vector<std::string>{""}));
}
