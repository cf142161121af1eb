/*
 * Writes the two log files by opening, appending and closing on each call. Only logLine obeys the
 * "log" setting, and logTruncate empties only "log.txt".
 */
#include "engine/base/log.h"

#include <cstdio>
#include <string>

#include "engine/base/settings.h"

namespace engine {

namespace {

void append(const char* path, std::string_view text) {
  // A file that cannot be opened drops the text without any report.
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

}  // namespace

void logTruncate() {
  if (std::FILE* file = std::fopen(LOG_FILE, "w")) std::fclose(file);
}

void logLine(std::string_view text) {
  if (!settings.log) return;
  std::string line(text);
  line += '\n';
  append(LOG_FILE, line);
}

// Both lines go through logLine, so the setting gates both.
void logLine(std::string_view label, long long number) {
  logLine(label);
  logLine(std::to_string(number));
}

void logRecord(std::string_view text) { append(LOG_FILE, text); }

void logCommand(std::string_view line) {
  std::string text(line);
  text += '\n';
  append(COMMAND_LOG_FILE, text);
}

}  // namespace engine
