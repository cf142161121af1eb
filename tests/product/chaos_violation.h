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

// The one rule the program under test cannot keep for another: the engine behind the adapter
// died (the adapter said so and ended as it should). Counted and kept apart: it does not fail
// a campaign.
inline constexpr const char* ENGINE_DIED = "engine-died";

inline bool isEngineFault(const std::string& invariant) { return invariant == ENGINE_DIED; }

}  // namespace product
