// The engine's "feature" lines: switch the translation to the engine's
// dialect, record its name, and accept every pair.
#pragma once
#include <string>
#include <vector>

namespace adapter {

struct FeaturePair {
  std::string name;
  std::string value;  // quoted values keep their quotes, words joined by one blank
};

// Pure parse of a feature line (first token "feature").
std::vector<FeaturePair> parseFeatureLine(const std::string& line);

// Applies each pair and answers "accepted <name>" for every one of them.
void handleFeatureLine(const std::string& line);

// The engine said done=0 and has not yet said done=1: its start-up goes on.
bool engineStartingUp();

}  // namespace adapter
