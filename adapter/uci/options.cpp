#include "adapter/uci/options.h"

#include "adapter/runtime/data_files.h"
#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/os_priority.h"
#include "adapter/runtime/os_shell.h"
#include "adapter/runtime/text.h"
#include "adapter/translate/engine_output.h"
#include "adapter/translate/search_request.h"
#include "adapter/uci/apply_option.h"

namespace adapter {

std::vector<ExtraOption> extraOptions;
VisibleList visibleList;
std::vector<std::string> PendingEngineCommands;

namespace {

constexpr const char* TYPE_NAMES[] = {"", "spin", "button", "check", "combo", "string"};

// What a new value sets off.
void HashChanged(bool changed) {
  if (changed) SendHashCommand();
}

void SlowDownChanged(bool changed) {
  if (changed) ResizeBusyPool();
}

void NoiseChanged(bool changed) {
  if (changed) sendPostMode();
}

void PonderSet(bool) { sendPonderMode(); }

void ComputerSet(bool) {
  if (EngineRunning() && opt.Computer) SendToEngine("computer");
}

void ShowThinkingMoveSet(bool) {
  applyStatusRequests();
}

void SwitchLogFile(bool on) {
  if (on) {
    OpenLogFile();
  } else {
    CloseLogFile();
  }
}

// The help page from the current folder, else the installed one. The handler
// runs detached, so a machine without a desktop shows only in the log.
void OpenHelp(bool) {
  std::string path = FindDataFile("Vornak.html");
  if (path.empty()) path = "Vornak.html";
  LogLine("Opening the help file " + path, "--");
  if (!OpenDocument(path)) LogLine("Could not open the help file Vornak.html.", "--");
}

// A hash command names where the size goes; without "%i" it goes at the end.
std::string HashCommandText(const std::string& value) {
  std::string cmd = ProcessEscapes(value);
  if (!cmd.empty() && cmd.find("%i") == std::string::npos) cmd += " %i";
  return cmd;
}

std::string UpperText(const std::string& value) { return ToUpper(value); }

constexpr BuiltInOption Spin(const char* name, std::atomic<int> Options::*field, int value, int min,
                             int max, void (*effect)(bool) = nullptr) {
  return {.name = name, .type = OPTION_SPIN, .number = field, .defaultNumber = value, .min = min,
          .max = max, .effect = effect};
}

constexpr BuiltInOption Check(const char* name, std::atomic<bool> Options::*field, bool value,
                              void (*effect)(bool) = nullptr) {
  return {.name = name, .type = OPTION_CHECK, .flag = field, .defaultFlag = value, .effect = effect};
}

constexpr BuiltInOption Text(const char* name, TextValue Options::*field, const char* value,
                             std::string (*convert)(const std::string&) = nullptr) {
  return {.name = name, .type = OPTION_STRING, .text = field, .defaultText = value, .convert = convert};
}

constexpr BuiltInOption Combo(const char* name, std::atomic<int> Options::*field, int value,
                              const char* choices, std::span<const int> values) {
  return {.name = name, .type = OPTION_COMBO, .number = field, .defaultNumber = value,
          .choices = choices, .values = values};
}

constexpr int EDIT_VALUES[] = {EDIT_SETBOARD, EDIT_EDIT, EDIT_CB};
constexpr int PRIORITY_VALUES[] = {THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_IDLE};
constexpr int EXTEND_VALUES[] = {EXTEND_PROGRESSIVE, EXTEND_STRICT, EXTEND_FAILSAFE, EXTEND_NONE};

// One row an option, in the order of the "uci" reply; a new option is a new row.
constexpr BuiltInOption BUILT_IN_OPTIONS[] = {
    Text("Program", &Options::Program, EMPTY_TEXT),
    Text("InitString", &Options::InitString, EMPTY_TEXT, ProcessEscapes),
    Spin("Hash", &Options::Hash, 2, 0, 256, HashChanged),
    Text("HashCommand", &Options::HashCommand, EMPTY_TEXT, HashCommandText),
    Text("HashFormula", &Options::HashFormula, "", UpperText),
    Check("HashOnCommandline", &Options::HashOnCommandline, false),
    Spin("InitTime", &Options::InitTime, 2, 0, 30),
    Spin("Delay", &Options::Delay, 0, 0, 1000),
    Spin("MateScore", &Options::MateScore, 0, 0, 100000),
    Spin("LevelType", &Options::LevelType, 1, 1, 2),
    Spin("SlowDown", &Options::SlowDown, 1, 1, 100, SlowDownChanged),
    Combo("Edit", &Options::Edit, EDIT_SETBOARD, "setboard|edit|cb-edit", EDIT_VALUES),
    Check("Ponder", &Options::Ponder, true, PonderSet),
    Check("OwnBook", &Options::OwnBook, false),
    Check("ShowThinkingMove", &Options::ShowThinkingMove, false, ShowThinkingMoveSet),
    Check("Analyze", &Options::Analyze, true),
    Check("UseUndo", &Options::UseUndo, true),
    Check("WhiteScore", &Options::WhiteScore, false),
    // Shows whether the log is open, which a log that cannot be written is not.
    {.name = "Logfile", .type = OPTION_CHECK, .read = LogFileOpen, .write = SwitchLogFile},
    Combo("Priority", &Options::Priority, THREAD_PRIORITY_NORMAL, "Normal|BelowNormal|Low", PRIORITY_VALUES),
    Check("RunIdle", &Options::RunIdle, false),
    Check("Computer", &Options::Computer, false, ComputerSet),
    Check("SimulateHint", &Options::SimulateHint, false),
    Combo("LevelExtend", &Options::LevelExtend, EXTEND_NONE, "Progressive|Strict|Failsafe|None",
          EXTEND_VALUES),
    Spin("Protocol", &Options::Protocol, 2, 1, 2),
    Spin("Noise", &Options::Noise, 0, -1, 99, NoiseChanged),
    // For definition files; the GUI is never shown it.
    {.name = "TERMINATEHARD", .type = OPTION_CHECK, .flag = &Options::TERMINATEHARD, .announced = false},
    {.name = "Help", .type = OPTION_BUTTON, .effect = OpenHelp},
};

}  // namespace

const char* OptionTypeName(OptionType type) { return TYPE_NAMES[type]; }

OptionType OptionTypeNamed(const std::string& word) {
  for (int t = OPTION_SPIN; t <= OPTION_STRING; ++t) {
    if (word == TYPE_NAMES[t]) return static_cast<OptionType>(t);
  }
  return OPTION_NONE;
}

std::span<const BuiltInOption> BuiltInOptions() { return BUILT_IN_OPTIONS; }

const BuiltInOption* FindBuiltInOption(const std::string& name) {
  for (const BuiltInOption& o : BUILT_IN_OPTIONS) {
    if (EqualsNoCase(name, o.name)) return &o;
  }
  return nullptr;
}

const ExtraOption* FindExtraOption(const std::string& name) {
  for (const auto& e : extraOptions) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

void ResetOptions() {
  for (const BuiltInOption& o : BUILT_IN_OPTIONS) {
    if (o.number != nullptr) opt.*o.number = o.defaultNumber;
    if (o.flag != nullptr) opt.*o.flag = o.defaultFlag;
    if (o.text != nullptr) (opt.*o.text).set(o.defaultText);
  }
  opt.Name.set(EMPTY_TEXT);
  opt.Author.set(EMPTY_TEXT);
  extraOptions.clear();
  visibleList = VisibleList{};
  PendingEngineCommands.clear();
}

}  // namespace adapter
