/*
 * Replays a script against the run folder's Vornak. The checker's limits come from the definition
 * file. Play goes through playScript, which receives the stop invariant.
 */
#include "chaos_replay.h"

#include <algorithm>
#include <cctype>

#include "chaos_session.h"
#include "support/temp_folder.h"

namespace product {

namespace {

constexpr const char* NO_INPUT_NOTE = "reads no input while it searches";
constexpr int WIDE_PROMPT_MS = 3000;

}  // namespace

CheckerLimits checkerLimitsFor(const std::string& dir, const std::string& definition) {
  CheckerLimits limits;
  if (definition.empty()) return limits;
  std::string text = testing_support::readFile(definition[0] == '/' ? definition : dir + "/" + definition);
  // Lowercasing the whole file makes the note match whatever its case; NO_INPUT_NOTE is already
  // lowercase.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  if (text.find(NO_INPUT_NOTE) != std::string::npos) {
    limits.wholeSeconds = true;
    limits.promptMs = WIDE_PROMPT_MS;
  }
  return limits;
}

ReplayResult replayScript(const std::string& dir, const ChaosScript& script, const std::string& stopAt) {
  ChaosSession s(dir, script.definition, checkerLimitsFor(dir, script.definition));
  return playScript(s, script, stopAt);
}

}  // namespace product
