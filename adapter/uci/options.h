// The engine options declared in the definition file, the visible list and
// the engine commands waiting for an engine. The adapter's own option values
// are in runtime/options.h.
#pragma once
#include <string>
#include <vector>

#include "adapter/runtime/options.h"

namespace adapter {

enum ExtraKind { EXTRA_SPIN = 1, EXTRA_BUTTON = 2, EXTRA_CHECK = 3, EXTRA_COMBO = 4, EXTRA_STRING = 5 };

struct ExtraOption {
  int kind = 0;
  std::string name;
  std::string command;
  std::string defaultValue;
  std::string fieldA;  // spin: minimum; check: text for false; combo: values joined by "|"
  std::string fieldB;  // spin: maximum; check: text for true
};

// Declared engine options in declaration order; only the GUI reader (and the
// definition file before it starts) touch these.
extern std::vector<ExtraOption> extraOptions;

// Names shown when filtering is on; compared exactly.
struct VisibleList {
  bool filtering = false;
  std::vector<std::string> names;
};
extern VisibleList visibleList;

// Engine commands produced while no engine runs; sent after start-up.
extern std::vector<std::string> PendingEngineCommands;

// Finds the first declared engine option with this exact name.
const ExtraOption* FindExtraOption(const std::string& name);

// Puts every option back to its built-in default (tests run several
// configurations in one process).
void ResetOptions();

}  // namespace adapter
