/*
 * Checks that parseSetOption splits a setoption command into a name and an optional value, with
 * runs of spaces collapsed and only a lowercase "value" token starting the value. It also checks
 * that processEscapes turns C-style escapes into bytes and leaves unknown or malformed escapes as
 * written.
 */
#include <gtest/gtest.h>

#include <string>

#include "adapter/uci/apply_option.h"

using namespace adapter;

TEST(SetOption, ParsingAndEscapes) {
  struct Row {
    const char* line;
    bool valid, hasValue;
    const char* name;
    const char* value;
  };
  const Row rows[] = {
      {"setoption name", false, false, "", ""},
      {"setoption name Hash value 32", true, true, "Hash", "32"},
      {"setoption  name  Clear   Hash", true, false, "Clear Hash", ""},
      {"setoption name Init String value  a  b ", true, true, "Init String", "a b"},
      {"setoption name Program value", true, true, "Program", ""},
      {"setoption name X Value y", true, false, "X Value y", ""},
  };
  for (const Row& r : rows) {
    const SetOptionLine s = parseSetOption(r.line);
    EXPECT_EQ(s.valid, r.valid) << r.line;
    EXPECT_EQ(s.hasValue, r.hasValue) << r.line;
    EXPECT_EQ(s.name, r.name) << r.line;
    EXPECT_EQ(s.value, r.value) << r.line;
  }
  // Octal escapes take at most three digits: "\0601" gives the character with code 060, which is
  // '0', followed by a plain '1'.
  const std::pair<const char*, std::string> escapes[] = {
      {R"(a\nb)", "a\nb"},        {R"(\t\r\v\f\a\b)", "\t\r\v\f\a\b"},
      {R"(\\ \' \" \?)", "\\ ' \" ?"}, {R"(\x41\x6a)", "Aj"},
      {R"(\101\0601)", "A01"},    {R"(\q\)", "\\q\\"},
      {R"(\xZ)", "\\xZ"},
  };
  for (const auto& [in, out] : escapes) EXPECT_EQ(processEscapes(in), out) << in;
  // A value far longer than any short buffer still has its trailing escape converted.
  const std::string longValue(5000, 'y');
  EXPECT_EQ(processEscapes(longValue + "\\n"), longValue + "\n");
}
