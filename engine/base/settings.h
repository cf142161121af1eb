// Tuning switches read once at start-up from "zelvik.ini": one record, read by the search
// and the evaluation. Lines are "key value"; lines starting with "/" are comments. The file's
// short keys map to the fields in the key table (settings.cpp).
#pragma once

namespace engine {

constexpr const char* SETTINGS_FILE = "zelvik.ini";
constexpr int DEFAULT_HASH_EXPONENT = 20;  // the shipped file's value
constexpr int MAX_HASH_EXPONENT = 26;      // a table of 2^26 slots of 16 bytes at most

struct Settings {
  int hashExponent = -1;            // -1: no "hash" line, a table of 0 slots
  int futilityPruning = 1;          // quiet moves at the frontier
  int extendedFutilityPruning = 1;  // quiet moves one and two plies before it
  int recaptureExtension = 0;
  int evaluationCache = 0;          // the full evaluation's cache by key
  int recaptureExtensionSize = 8;   // sixteenths of a ply
  int marginReductions = 1;         // a ply less for quiet moves far below alpha
  int historyReductions = 1;        // a ply less for quiet moves that seldom cut off
  int clearTablesEachSearch = 0;    // the transposition and pawn tables, before every search
  int lazyEvaluation = 1;           // the quick stand pat of the quiescence search
  int lazyEvaluationMargin = 150;
  int ponder = 1;
  int log = 1;                      // the trace file
};
extern Settings settings;

// Reads the file over the current values. False when it cannot be opened.
[[nodiscard]] bool readSettings(const char* path);

// The values of the shipped file, for when it is missing.
Settings builtinSettings();

// Table slots and index mask for the current "hash" value.
long long hashEntries();

}  // namespace engine
