/*
 * Compares each feature the engine announced with the hash command option and with the commands of
 * the declared engine options, and joins the unused ones into one log line.
 */
#include "adapter/uci/unused_features.h"

#include "adapter/runtime/options.h"
#include "adapter/uci/options.h"

namespace adapter {

namespace {

// Some declared engine option sends this command word, or this "option NAME".
bool declaredCommand(const std::string& word) {
  for (const ExtraOption& e : extraOptions) {
    const std::string& c = e.command;
    // The command must start with the word and either end there or go on with a space or '=', so
    // "cores" matches "cores 4" and "cores=4" but not "coresmax".
    if (c.starts_with(word) && (c.size() == word.size() || c[word.size()] == ' ' || c[word.size()] == '=')) return true;
  }
  return false;
}

}  // namespace

std::string unusedFeatureNotice(const std::vector<FeaturePair>& announced) {
  std::vector<std::string> unused;
  for (const FeaturePair& p : announced) {
    // memory and smp count only with the value 1, while egt is reported whatever its value.
    if (p.name == "memory" && p.value == "1" && opt.HashCommand.unset()) {
      unused.push_back("memory=1");
    } else if (p.name == "smp" && p.value == "1" && !declaredCommand("cores")) {
      unused.push_back("smp=1");
    } else if (p.name == "egt" && !declaredCommand("egtpath")) {
      unused.push_back("egt=" + p.value);
    } else if (p.name == "option") {
      EngineOptionFeature o;
      // An option feature that readOptionFeature cannot read is left out.
      if (readOptionFeature(p.value, o) && !declaredCommand("option " + o.name)) {
        unused.push_back("option \"" + o.name + "\"");
      }
    }
  }
  if (unused.empty()) return {};
  std::string line = "The engine offers what the definition file does not use:";
  for (size_t i = 0; i < unused.size(); ++i) line += (i == 0 ? " " : ", ") + unused[i];
  return line + ". \"Vornak --probe PROGRAM\" writes a definition file that uses it.";
}

}  // namespace adapter
