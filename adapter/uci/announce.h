// The option lines of the "uci" reply: declared engine options first, then
// the adapter's own, each showing its current value as default.
#pragma once
#include <string>
#include <vector>

namespace adapter {

bool isVisible(const std::string& name);

// The lines, in order (pure: reads the option values only).
std::vector<std::string> optionLines();

void announceOptions();

}  // namespace adapter
