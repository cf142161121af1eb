// What an engine offers that the definition file leaves unused: its hash command, its cores,
// its tablebases and its own options. Vornak says so once in its log, so that a user who
// wonders why an option is missing in the GUI learns of --probe.
#pragma once
#include <string>
#include <vector>

#include "adapter/translate/features.h"

namespace adapter {

// The log line naming what is unused, or empty when the definition file uses all of it.
std::string unusedFeatureNotice(const std::vector<FeaturePair>& announced);

}  // namespace adapter
