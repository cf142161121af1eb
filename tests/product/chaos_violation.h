// What a chaos checker reports: the rule broken, in its short name, and the
// lines both ways that led to it. Shared by the UCI and the xboard checkers,
// the campaign that counts them and the shrinker that keeps one failing.
#pragma once

#include <string>
#include <vector>

namespace product {

struct Violation {
  std::string invariant;  // short name, the key of the counts
  std::string detail;
  std::vector<std::string> context;  // the last lines both ways
};

}  // namespace product
