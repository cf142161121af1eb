/*
 * Defines the table of the adapter's own options, one row each with its name, type, field in opt,
 * default, range and callbacks, and holds the declared engine options, the visible list and the
 * queued engine commands. Lookups search the table by name in any case and the declared options by
 * exact name; resetOptions writes each row's default back into opt and empties the rest. The small
 * functions ahead of the table are its callbacks: some act only when the value changed, others on
 * every set.
 */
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
std::vector<std::string> pendingEngineCommands;

namespace {

// Indexed by OptionType, so the order must follow the enum's values; OPTION_NONE has the empty
// name.
constexpr const char* TYPE_NAMES[] = {"", "spin", "button", "check", "combo", "string"};

// What a new value sets off.
void hashChanged(bool changed) {
  if (changed) sendHashCommand();
}

void slowDownChanged(bool changed) {
  if (changed) resizeBusyPool();
}

void noiseChanged(bool changed) {
  if (changed) sendPostMode();
}

// Sent on every set, whether the value changed or not.
void ponderSet(bool) { sendPonderMode(); }

void computerSet(bool) {
  // Only a running engine is told, and only when the option turns on; turning it off sends
  // nothing.
  if (engineRunning() && opt.Computer) sendToEngine("computer");
}

void showThinkingMoveSet(bool) {
  applyStatusRequests();
}

void switchLogFile(bool on) {
  if (on) {
    openLogFile();
  } else {
    closeLogFile();
  }
}

// The help page from the current folder, else the installed one. The handler
// runs detached, so a machine without a desktop shows only in the log.
void openHelp(bool) {
  std::string path = findDataFile("Vornak.html");
  // When findDataFile finds nothing, the bare name is tried relative to the current folder.
  if (path.empty()) path = "Vornak.html";
  logLine("Opening the help file " + path, "--");
  if (!openDocument(path)) logLine("Could not open the help file Vornak.html.", "--");
}

// A hash command names where the size goes; without "%i" it goes at the end.
std::string hashCommandText(const std::string& value) {
  // Escapes are processed first; "hash" becomes "hash %i", "memory %i" stays as it is, and an
  // empty value stays empty rather than becoming " %i".
  std::string cmd = processEscapes(value);
  if (!cmd.empty() && cmd.find("%i") == std::string::npos) cmd += " %i";
  return cmd;
}

// HashFormula is kept in upper case, so "hash" and "HASH" name the same variable in
// formulaCalculator's case-sensitive map.
std::string upperText(const std::string& value) { return toUpper(value); }

// Each helper fills only the fields its type uses; the rest keep the struct defaults, so announced
// stays true and convert, read and write stay null.
constexpr BuiltInOption spin(const char* name, std::atomic<int> Options::*field, int value, int min,
                             int max, void (*effect)(bool) = nullptr) {
  return {.name = name, .type = OPTION_SPIN, .number = field, .defaultNumber = value, .min = min,
          .max = max, .effect = effect};
}

constexpr BuiltInOption check(const char* name, std::atomic<bool> Options::*field, bool value,
                              void (*effect)(bool) = nullptr) {
  return {.name = name, .type = OPTION_CHECK, .flag = field, .defaultFlag = value, .effect = effect};
}

constexpr BuiltInOption text(const char* name, TextValue Options::*field, const char* value,
                             std::string (*convert)(const std::string&) = nullptr) {
  return {.name = name, .type = OPTION_STRING, .text = field, .defaultText = value, .convert = convert};
}

// The values span gives, in order, the number kept for each name in choices, so both must have as
// many entries.
constexpr BuiltInOption combo(const char* name, std::atomic<int> Options::*field, int value,
                              const char* choices, std::span<const int> values) {
  return {.name = name, .type = OPTION_COMBO, .number = field, .defaultNumber = value,
          .choices = choices, .values = values};
}

// Each array lists its numbers in the order of its combo's names; here that is setboard, edit and
// cb-edit.
constexpr int EDIT_VALUES[] = {EDIT_SETBOARD, EDIT_EDIT, EDIT_CB};
constexpr int PRIORITY_VALUES[] = {THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_IDLE};
constexpr int EXTEND_VALUES[] = {EXTEND_PROGRESSIVE, EXTEND_STRICT, EXTEND_FAILSAFE, EXTEND_NONE};

// One row an option, in the order of the "uci" reply; a new option is a new row.
constexpr BuiltInOption BUILT_IN_OPTIONS[] = {
    text("Program", &Options::Program, EMPTY_TEXT),
    text("InitString", &Options::InitString, EMPTY_TEXT, processEscapes),
    spin("Hash", &Options::Hash, 2, 0, 256, hashChanged),
    text("HashCommand", &Options::HashCommand, EMPTY_TEXT, hashCommandText),
    text("HashFormula", &Options::HashFormula, "", upperText),
    check("HashOnCommandline", &Options::HashOnCommandline, false),
    spin("InitTime", &Options::InitTime, 2, 0, 30),
    spin("Delay", &Options::Delay, 0, 0, 1000),
    spin("MateScore", &Options::MateScore, 0, 0, 100000),
    spin("LevelType", &Options::LevelType, 1, 1, 2),
    spin("SlowDown", &Options::SlowDown, 1, 1, 100, slowDownChanged),
    combo("Edit", &Options::Edit, EDIT_SETBOARD, "setboard|edit|cb-edit", EDIT_VALUES),
    check("Ponder", &Options::Ponder, true, ponderSet),
    check("OwnBook", &Options::OwnBook, false),
    check("ShowThinkingMove", &Options::ShowThinkingMove, false, showThinkingMoveSet),
    check("Analyze", &Options::Analyze, true),
    check("UseUndo", &Options::UseUndo, true),
    check("WhiteScore", &Options::WhiteScore, false),
    // Shows whether the log is open, which a log that cannot be written is not.
    {.name = "Logfile", .type = OPTION_CHECK, .read = logFileOpen, .write = switchLogFile},
    combo("Priority", &Options::Priority, THREAD_PRIORITY_NORMAL, "Normal|BelowNormal|Low", PRIORITY_VALUES),
    check("RunIdle", &Options::RunIdle, false),
    check("Computer", &Options::Computer, false, computerSet),
    check("SimulateHint", &Options::SimulateHint, false),
    combo("LevelExtend", &Options::LevelExtend, EXTEND_NONE, "Progressive|Strict|Failsafe|None",
          EXTEND_VALUES),
    spin("Protocol", &Options::Protocol, 2, 1, 2),
    spin("Noise", &Options::Noise, 0, -1, 99, noiseChanged),
    // For definition files; the GUI is never shown it.
    {.name = "TERMINATEHARD", .type = OPTION_CHECK, .flag = &Options::TERMINATEHARD, .announced = false},
    {.name = "Help", .type = OPTION_BUTTON, .effect = openHelp},
};

}  // namespace

const char* optionTypeName(OptionType type) { return TYPE_NAMES[type]; }

OptionType optionTypeNamed(const std::string& word) {
  // The loop starts at OPTION_SPIN, so OPTION_NONE's empty name never matches and an empty word
  // gives OPTION_NONE.
  for (int t = OPTION_SPIN; t <= OPTION_STRING; ++t) {
    if (word == TYPE_NAMES[t]) return static_cast<OptionType>(t);
  }
  return OPTION_NONE;
}

std::span<const BuiltInOption> builtInOptions() { return BUILT_IN_OPTIONS; }

const BuiltInOption* findBuiltInOption(const std::string& name) {
  for (const BuiltInOption& o : BUILT_IN_OPTIONS) {
    if (equalsNoCase(name, o.name)) return &o;
  }
  return nullptr;
}

const ExtraOption* findExtraOption(const std::string& name) {
  for (const auto& e : extraOptions) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

void resetOptions() {
  for (const BuiltInOption& o : BUILT_IN_OPTIONS) {
    // Each row sets only the member its type fills; Logfile and Help have none, so a reset leaves
    // the log open or closed as it was.
    if (o.number != nullptr) opt.*o.number = o.defaultNumber;
    if (o.flag != nullptr) opt.*o.flag = o.defaultFlag;
    if (o.text != nullptr) (opt.*o.text).set(o.defaultText);
  }
  // Name and Author have no row in the table, so they are reset here.
  opt.Name.set(EMPTY_TEXT);
  opt.Author.set(EMPTY_TEXT);
  extraOptions.clear();
  visibleList = VisibleList{};
  pendingEngineCommands.clear();
}

}  // namespace adapter
