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

// An engine's own setting, from the value of a feature option="NAME -KIND REST".
struct EngineOptionFeature {
  std::string name;  // may hold blanks
  std::string kind;  // spin, slider, check, combo, button, save, reset, string, file or path
  std::string rest;  // what follows the kind word: default, range or choices
};

// False when the value (with or without its quotes) names none of the kinds.
bool readOptionFeature(const std::string& value, EngineOptionFeature& option);

// The pairs the engine has announced since forgetAnnouncedFeatures, in order: what it offers
// beyond what the translation uses (memory, smp, egt, option).
std::vector<FeaturePair> announcedFeatures();
void forgetAnnouncedFeatures();

// The engine said done=0 and has not yet said done=1: its start-up goes on.
bool engineStartingUp();

}  // namespace adapter
