// Numbers as FEN, the clocks and the engines' thinking lines write them: plain digits, and
// few enough of them for std::stoi.
#pragma once

#include <string>

namespace product {

inline bool allDigits(const std::string& s) {
  return !s.empty() && s.size() <= 6 && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace product
