// The adapter's option values, read by every layer: the GUI reader writes
// them, every thread reads them, so numbers are atomics and texts are locked.
#pragma once
#include <atomic>
#include <mutex>
#include <string>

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

}  // namespace adapter
