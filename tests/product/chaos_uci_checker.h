// The rules a UCI GUI may rely on, checked on every line both ways of a
// session with Vornak: each "go" gets one legal bestmove in its time, and
// nothing else; analysis belongs to a running search and its pv is legal;
// "isready" is answered at once; every line is a UCI line. Fed with the
// lines and the time they were seen; the caller ticks it so that a reply
// that never comes is noticed when it is due.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "adapter/translate/board.h"
#include "chaos_violation.h"

namespace product {

// What Vornak tells the GUI before it ends because its engine has.
inline constexpr const char* ENGINE_ENDED_LINE = "info string The engine ended unexpectedly; Vornak ends with it.";

struct CheckerLimits {
  int marginMs = 1000;     // past a time limit
  int promptMs = 1000;     // "stop" to "bestmove"
  int readyMs = 1000;      // "isready" to "readyok"
  int startMs = 30000;     // "uci" to "uciok", and the first "isready" (the engine starts there)
  int boundedMs = 30000;   // a search without a clock or move time
  bool wholeSeconds = false;  // the engine keeps move times in whole seconds (reads no input while searching)
};

// An option as the "uci" reply announces it.
struct AnnouncedOption {
  std::string name, type, defaultValue;
  long long min = 0, max = 0;
  std::vector<std::string> vars;
};

class UciChecker {
 public:
  explicit UciChecker(const CheckerLimits& limits) : limits_(limits) {}

  void onSent(const std::string& command, long long nowMs);
  void onReceived(const std::string& line, long long nowMs);
  // Notices what has become overdue.
  void onTick(long long nowMs);
  // A violation seen by the caller (a crash, a process left running).
  void report(const std::string& invariant, const std::string& detail);

  // Searches still owed a bestmove.
  int outstanding() const { return static_cast<int>(searches_.size()); }
  // The newest search waits for "stop" or "ponderhit" to end.
  bool waitsForStop() const;
  bool pondering() const;
  // The newest search has no time limit of its own (depth, nodes, mate).
  bool unlimited() const;
  // Time at which the oldest outstanding search is due; -1 when none is.
  long long nextDue() const;
  bool overdue(long long nowMs) const;
  bool quitSent() const { return quitSent_; }
  bool answeredUci() const { return uciok_; }
  int pendingReady() const { return static_cast<int>(ready_.size()); }

  const adapter::Board& board() const { return board_; }
  bool positionValid() const { return positionValid_; }
  const std::vector<AnnouncedOption>& options() const { return options_; }
  // "setoption" lines that gave a spin option a number outside its range.
  const std::vector<std::string>& outOfRange() const { return outOfRange_; }
  const std::vector<Violation>& violations() const { return violations_; }
  int commands() const { return commands_; }
  // Vornak said that its engine ended by itself.
  bool engineDied() const { return engineDied_; }
  int searchCount() const { return searchCount_; }

 private:
  enum class DueReason { LIMIT, BOUND, STOP, PONDERHIT };
  struct Search {
    int number = 0;
    std::string go;          // the line, for reports
    std::string position;    // the position line it searches
    adapter::Board board;
    bool noLegalMove = false;
    std::vector<adapter::MoveRecord> searchMoves;  // the legal ones listed
    bool waitsForStop = false;                     // infinite or ponder, until stop or ponderhit
    bool ponder = false;
    bool stopped = false;
    long long limitMs = -1;  // clock or move time; -1 when none
    long long dueMs = -1;    // -1: not due until stop or ponderhit
    DueReason reason = DueReason::LIMIT;
    bool lateReported = false;
    long long startMs = 0;
  };

  void violation(const std::string& invariant, const std::string& detail);
  void note(const std::string& text, long long nowMs);
  void onPosition(const std::string& line);
  void onGo(const std::string& line, long long nowMs);
  void onStop(long long nowMs);
  void onPonderhit(long long nowMs);
  void onBestmove(const std::string& line, long long nowMs);
  void onInfo(const std::string& line);
  void onOption(const std::string& line);
  void onSetoption(const std::string& line);
  std::string dueText(const Search& s, long long nowMs) const;

  CheckerLimits limits_;
  adapter::Board board_;
  std::string positionLine_;
  bool positionValid_ = false;
  bool startPlayable_ = false;  // the position's start, before its moves
  std::deque<Search> searches_;
  struct PendingReady {
    long long sentMs;
    int limitMs;
    bool reported;
  };
  std::deque<PendingReady> ready_;
  bool readyEverAnswered_ = false;
  bool uciSent_ = false;
  bool uciok_ = false;
  long long uciSentMs_ = 0;
  bool uciLateReported_ = false;
  bool quitSent_ = false;
  bool engineDied_ = false;
  int commands_ = 0;
  int searchCount_ = 0;
  std::vector<AnnouncedOption> options_;
  std::vector<std::string> outOfRange_;
  std::vector<Violation> violations_;
  std::deque<std::string> context_;
};

// The board after a "position" line (also the generator's); false when it
// does not read or a move is illegal.
bool boardFromPosition(const std::string& line, adapter::Board& board);

}  // namespace product
