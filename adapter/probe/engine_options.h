// The engine's own settings as [EXTRAS] declarations of a definition file: each of its
// feature option="..." lines, its cores (smp=1) and its tablebase paths (egt=...), so that a
// UCI GUI can set them through Vornak.
#pragma once
#include <string>
#include <vector>

#include "adapter/translate/features.h"

namespace adapter {

struct ExtrasEntry {
  std::string declaration;  // "NAME=COMMAND|TYPE|..." as an [EXTRAS] line
  std::string note;         // why it was renamed or left out; empty when there is nothing to say
  bool leftOut = false;     // written as a comment: the adapter cannot or should not offer it
};

std::vector<ExtrasEntry> extrasFromFeatures(const std::vector<FeaturePair>& announced);

}  // namespace adapter
