// The adapter's option values, read by every layer: the GUI reader writes
// them, every thread reads them, so numbers are atomics and texts are locked.
// Each option's name, type, default and range, and how a value from the GUI
// is kept, are its row in the option table (uci/options); the table's
// ResetOptions puts the defaults in at start-up, and until then every field
// is zero or empty.
#pragma once
#include <atomic>
#include <mutex>
#include <string>

namespace adapter {

// "No value" for text options.
inline constexpr const char* EMPTY_TEXT = "<empty>";

class TextValue {
 public:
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

// The fields keep the spellings of the options they hold, which the option table maps.
// NOLINTBEGIN(readability-identifier-naming)
struct Options {
  TextValue Program;
  TextValue InitString;
  TextValue HashCommand;
  TextValue HashFormula;
  std::atomic<int> Hash;
  std::atomic<bool> HashOnCommandline;
  std::atomic<int> InitTime;
  std::atomic<int> Delay;
  std::atomic<int> MateScore;
  std::atomic<int> LevelType;
  std::atomic<int> SlowDown;
  std::atomic<int> Edit;
  std::atomic<bool> Ponder;
  std::atomic<bool> OwnBook;
  std::atomic<bool> ShowThinkingMove;
  std::atomic<bool> Analyze;
  std::atomic<bool> UseUndo;
  std::atomic<bool> WhiteScore;
  // The Priority setting: the thread priority handed to the engine.
  std::atomic<int> Priority;
  std::atomic<bool> RunIdle;
  std::atomic<bool> Computer;
  std::atomic<bool> SimulateHint;
  std::atomic<int> LevelExtend;
  std::atomic<int> Protocol;
  std::atomic<int> Noise;
  std::atomic<bool> TERMINATEHARD;

  // Identity shown by "uci"; Name is replaced by the engine's own name.
  TextValue Name;
  TextValue Author;
};
// NOLINTEND(readability-identifier-naming)

extern Options opt;

}  // namespace adapter
