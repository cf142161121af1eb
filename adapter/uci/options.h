// The adapter's own options, the engine options declared in the definition
// file, and the visible list. Values are process-wide: the GUI reader writes
// them, every thread reads them, so numbers are atomics and texts are locked.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace adapter {

// "No value" for text options.
inline constexpr const char* EMPTY_TEXT = "<empty>";

class TextValue {
 public:
  explicit TextValue(std::string initial = {}) : value_(std::move(initial)) {}
  std::string get() const {
    std::lock_guard<std::mutex> g(m_);
    return value_;
  }
  void set(std::string v) {
    std::lock_guard<std::mutex> g(m_);
    value_ = std::move(v);
  }
  // Empty or "<empty>".
  bool unset() const {
    const std::string v = get();
    return v.empty() || v == EMPTY_TEXT;
  }

 private:
  mutable std::mutex m_;
  std::string value_;
};

enum EditMode { EDIT_SETBOARD = 0, EDIT_EDIT = 1, EDIT_CB = 2 };
enum LevelExtendMode { EXTEND_PROGRESSIVE = 0, EXTEND_STRICT = 1, EXTEND_FAILSAFE = 2, EXTEND_NONE = 3 };

struct Options {
  TextValue Program{EMPTY_TEXT};
  TextValue InitString{EMPTY_TEXT};
  TextValue HashCommand{EMPTY_TEXT};
  TextValue HashFormula{""};
  std::atomic<int> Hash{2};
  std::atomic<bool> HashOnCommandline{false};
  std::atomic<int> InitTime{2};
  std::atomic<int> Delay{0};
  std::atomic<int> MateScore{0};
  std::atomic<int> LevelType{1};
  std::atomic<int> SlowDown{1};
  std::atomic<int> Edit{EDIT_SETBOARD};
  std::atomic<bool> Ponder{true};
  std::atomic<bool> OwnBook{false};
  std::atomic<bool> ShowThinkingMove{false};
  std::atomic<bool> Analyze{true};
  std::atomic<bool> UseUndo{true};
  std::atomic<bool> WhiteScore{false};
  // The Priority setting: the thread priority handed to the engine.
  std::atomic<int> Priority{0};
  std::atomic<bool> RunIdle{false};
  std::atomic<bool> Computer{false};
  std::atomic<bool> SimulateHint{false};
  std::atomic<int> LevelExtend{EXTEND_NONE};
  std::atomic<int> Protocol{2};
  std::atomic<int> Noise{0};
  std::atomic<bool> TERMINATEHARD{false};

  // Identity shown by "uci"; Name is replaced by the engine's own name.
  TextValue Name{EMPTY_TEXT};
  TextValue Author{EMPTY_TEXT};
};

extern Options opt;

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
