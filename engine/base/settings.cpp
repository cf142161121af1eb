/*
 * Reads "key value" lines of the settings file into the global record through a table that pairs
 * each key with a member pointer. Comment lines, unknown keys and lines whose value has no digits
 * leave every field as it was.
 */
#include "engine/base/settings.h"

#include <cstdio>
#include <cstring>

#include "engine/base/text.h"

namespace engine {

Settings settings;

namespace {

constexpr int LINE_BYTES = 128;  // lines of at most 127 characters; longer ones are read on

struct Key {
  const char* name;
  int Settings::*field;
};
// A member pointer per key lets one loop set any field; a key matches only its whole first word,
// so "redx" does not match "red".
constexpr Key KEYS[] = {
    {"hash", &Settings::hashExponent},
    {"futil", &Settings::futilityPruning},
    {"efutil", &Settings::extendedFutilityPruning},
    {"recap", &Settings::recaptureExtension},
    {"secache", &Settings::evaluationCache},
    {"extrecap", &Settings::recaptureExtensionSize},
    {"red", &Settings::marginReductions},
    {"history", &Settings::historyReductions},
    {"delhash", &Settings::clearTablesEachSearch},
    {"leval", &Settings::lazyEvaluation},
    {"levalm", &Settings::lazyEvaluationMargin},
    {"ponder", &Settings::ponder},
    {"log", &Settings::log},
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool readSettings(const char* path) {
  std::FILE* file = std::fopen(path, "r");
  if (!file) return false;
  char line[LINE_BYTES];
  while (std::fgets(line, sizeof line, file)) {
    if (line[0] == '\0' || line[0] == '\n' || line[0] == '/') continue;
    // A key after leading blanks still matches and ends the key search, but only a key at the very
    // start of the line takes effect.
    const char* word = line;
    while (isSpace(*word)) ++word;
    std::size_t length = 0;
    while (word[length] && !isSpace(word[length])) ++length;
    for (const Key& key : KEYS) {
      if (std::strlen(key.name) != length || std::strncmp(word, key.name, length) != 0) continue;
      // The value is read with the key's pattern from the line's first character.
      bool ok = false;
      // e.g. "hash 22" has length 4, so " 22" is read: 22, ok. A bare "hash" reads no digit and
      // leaves the field alone.
      const int value = textToInt(line + length, &ok);
      if (word == line && ok) {
        // An out-of-range exponent is reported on standard error and the field keeps its old
        // value.
        if (key.field == &Settings::hashExponent && (value < 0 || value > MAX_HASH_EXPONENT)) {
          std::fprintf(stderr, "zelvik.ini: hash %d out of range 0..%d, line ignored\n", value, MAX_HASH_EXPONENT);
          break;
        }
        settings.*key.field = value;
      }
      break;
    }
  }
  std::fclose(file);
  return true;
}

// Every field keeps its default except the exponent, which takes the shipped value instead of -1.
Settings builtinSettings() {
  Settings s;
  s.hashExponent = DEFAULT_HASH_EXPONENT;
  return s;
}

// e.g. exponent 20 gives 1048576 slots; -1, the value without a "hash" line, gives 0.
long long hashEntries() { return settings.hashExponent < 0 ? 0 : 1LL << settings.hashExponent; }

}  // namespace engine
