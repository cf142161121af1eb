/*
 * Writes the trace file by opening and closing it on each call; logLine writes nothing while the
 * log setting is off.
 */
#include "engine/frame/log.h"

#include <cstdio>

#include "engine/frame/settings.h"

namespace engine {

void logTruncate() {
  if (std::FILE* file = std::fopen(LOG_FILE, "w")) std::fclose(file);
}

void logLine(std::string_view text) {
  if (!settings.log) return;
  if (std::FILE* file = std::fopen(LOG_FILE, "a")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputc('\n', file);
    std::fclose(file);
  }
}

}  // namespace engine
