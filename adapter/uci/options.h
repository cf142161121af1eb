// The options the GUI sees: the adapter's own, one row each in the built-in
// table, and the engine options a definition file declares; the visible list;
// the engine commands waiting for an engine. The built-in options keep their
// values in opt (runtime/options.h), where every layer reads them.
#pragma once
#include <atomic>
#include <span>
#include <string>
#include <vector>

#include "adapter/runtime/options.h"

namespace adapter {

enum OptionType {
  OPTION_NONE = 0,
  OPTION_SPIN = 1,
  OPTION_BUTTON = 2,
  OPTION_CHECK = 3,
  OPTION_COMBO = 4,
  OPTION_STRING = 5
};

// The word for a type in the "uci" reply and in definition files; a type
// from a word, OPTION_NONE for an unknown one.
const char* optionTypeName(OptionType type);
OptionType optionTypeNamed(const std::string& word);

// One of the adapter's own options: its line in the "uci" reply and how a
// "setoption" for it is kept. The value lives in the field of opt that suits
// the type; Logfile reads and switches the log itself, and Help keeps nothing.
struct BuiltInOption {
  const char* name = "";
  OptionType type = OPTION_NONE;
  std::atomic<int> Options::*number = nullptr;  // spin, combo
  std::atomic<bool> Options::*flag = nullptr;   // check
  TextValue Options::*text = nullptr;           // string
  int defaultNumber = 0;
  bool defaultFlag = false;
  const char* defaultText = "";
  int min = 0;  // spin
  int max = 0;
  // Combo: the names joined by "|", and the number each name keeps.
  const char* choices = "";
  std::span<const int> values = {};
  // The text a string keeps of the GUI's; null keeps it as sent.
  std::string (*convert)(const std::string& value) = nullptr;
  // What a new value sets off (an engine command, a ticker); `changed` says
  // whether it differs from the value before. A button's press.
  void (*effect)(bool changed) = nullptr;
  // A check kept outside opt.
  bool (*read)() = nullptr;
  void (*write)(bool on) = nullptr;
  // False: set by definition files only, never announced.
  bool announced = true;
};

// In the order of the "uci" reply.
std::span<const BuiltInOption> builtInOptions();
// The built-in option of this name in any case; null when there is none.
const BuiltInOption* findBuiltInOption(const std::string& name);

struct ExtraOption {
  OptionType kind = OPTION_NONE;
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
extern std::vector<std::string> pendingEngineCommands;

// Finds the first declared engine option with this exact name.
const ExtraOption* findExtraOption(const std::string& name);

// Puts every option to its default: the table's for the built-in ones, none
// declared. Called at start-up, and by tests between configurations.
void resetOptions();

}  // namespace adapter
