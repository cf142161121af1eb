// The trace file "log.txt" and the command record "logspec.txt": opened, appended to and
// closed on every write, so each is whole at any moment.
#pragma once

#include <string_view>

namespace engine {

constexpr const char* LOG_FILE = "log.txt";
constexpr const char* COMMAND_LOG_FILE = "logspec.txt";

void logTruncate();
// Appends text and a newline when the "log" setting is on.
void logLine(std::string_view text);
// A label and a number, as two trace lines.
void logLine(std::string_view label, long long number);
// Appends text as it is (its line end included) to "log.txt", whatever the setting: the
// records the trace always keeps.
void logRecord(std::string_view text);
// Appends a command line as taken from the input to "logspec.txt", whatever the setting.
void logCommand(std::string_view line);

}  // namespace engine
