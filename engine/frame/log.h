// The trace file "log.txt": opened, appended to and closed on every write, so it is whole
// at any moment.
#pragma once

#include <string_view>

namespace engine {

constexpr const char* LOG_FILE = "log.txt";

void logTruncate();
// Appends text and a newline when the "log" setting is on.
void logLine(std::string_view text);

}  // namespace engine
