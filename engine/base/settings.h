// Tuning switches read once at start-up from "zelvik.ini": one record, read by the search
// and the evaluation. Lines are "key value"; lines starting with "/" are comments.
#pragma once

namespace engine {

constexpr const char* SETTINGS_FILE = "zelvik.ini";
constexpr int DEFAULT_HASH_EXPONENT = 20;  // the shipped file's value
constexpr int MAX_HASH_EXPONENT = 26;      // a table of 2^26 slots of 16 bytes at most

struct Settings {
  int hashExponent = -1;  // -1: no "hash" line, a table of 0 slots
  int futil = 1;
  int efutil = 1;
  int recap = 0;
  int secache = 0;
  int extrecap = 8;
  int red = 1;
  int history = 1;
  int delhash = 0;
  int leval = 1;
  int levalm = 150;
  int ponder = 1;
  int log = 1;
};
extern Settings settings;

// Reads the file over the current values. False when it cannot be opened.
[[nodiscard]] bool readSettings(const char* path);

// The values of the shipped file, for when it is missing.
Settings builtinSettings();

// Table slots and index mask for the current "hash" value.
long long hashEntries();

}  // namespace engine
