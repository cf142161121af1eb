/*
 * Checks formulaCalculator on definition-file formulas: an assignment of HASH followed by an
 * expression. It also checks that runaway nesting still yields a finite number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "adapter/uci/formula.h"

using namespace adapter;

TEST(FormulaCalculator, Expressions) {
  const std::pair<const char*, double> rows[] = {
      {"HASH=2;HASH*1024+1", 2049},
      {"HASH=32;HASH*1024", 32768},
      {"HASH=5;", 5},
      {"HASH=5", 5},
      {"HASH=8;X=HASH/2\nX*3-(1+1)", 10},
      {"HASH=8;HASH/0", 0},
      {"HASH=8;2*(3+4", 0},
      {"HASH=8;-HASH--2", -6},
      {"HASH=8;UNKNOWN+1", 1},
      {"HASH=8;1.5*4", 6},
      {"HASH=8;7 # 5", 5},
      {"HASH=8;7 #", 7},
      {"HASH=8;*5", 0},
  };
  // Per the rows, an unknown name counts as 0. Division by zero, an unclosed parenthesis and a
  // leading operator all give 0. A lone assignment gives its value.
  for (const auto& [text, value] : rows) EXPECT_DOUBLE_EQ(formulaCalculator(text), value) << text;
  // Deep nesting is cut off, not followed down the stack.
  EXPECT_TRUE(std::isfinite(formulaCalculator(std::string(100000, '(') + "1")));
  EXPECT_TRUE(std::isfinite(formulaCalculator(std::string(100000, '-') + "1")));
}
