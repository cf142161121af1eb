// A small calculator for the hash-size formula: statements separated by ";"
// or line feeds, + - * / and parentheses, variables created at 0 on first
// use, assignments with "=". The result is the value of the last expression.
#pragma once
#include <string_view>

namespace adapter {

double formulaCalculator(std::string_view formula);

}  // namespace adapter
