// The rules an xboard GUI may rely on, checked on every line both ways of a
// session with an xboard engine. The checker keeps the GUI's game (board and
// history) and the engine's state as the protocol defines it (force mode, the
// side it plays, analysis, the clock), and from them: moves only on the
// engine's turn, legal and in time; "Illegal move" for illegal moves and only
// for them; results only when the game has ended by the rules; every ping
// answered in order; thinking lines only from a search and with a legal pv;
// every line one the protocol knows. Fed with the lines and the time they were
// seen; the caller ticks it so that a reply that never comes is noticed.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "adapter/translate/board.h"
#include "chaos_violation.h"

namespace product {

struct XboardLimits {
  int pongMs = 1000;      // "ping" to "pong" when the engine is not on move
  int promptMs = 1000;    // "?" to the move; 0 for an engine that may ignore "?", as the protocol lets it
  int marginMs = 100;     // past a clock or a move time, plus a tenth of it
  int boundedMs = 30000;  // a search limited by depth only
  int inFlightMs = 300;   // a line sent before the engine read the command that made it wrong
  int refusalMs = 1500;   // an illegal move or position to its refusal
};

// The engine's clock as the protocol sets it: "level" (moves per period, base, increment)
// or "st"; "sd" bounds the depth beside either.
enum class TimeMode { NONE, CLOCK, PER_MOVE };

class XboardChecker {
 public:
  explicit XboardChecker(const XboardLimits& limits);

  void onSent(const std::string& command, long long nowMs);
  void onReceived(const std::string& line, long long nowMs);
  void onTick(long long nowMs);
  void report(const std::string& invariant, const std::string& detail);

  // The features the engine announced; done when "done=1" came.
  bool featuresDone() const { return featuresDone_; }
  bool feature(const std::string& name, bool byDefault) const;
  // Lines the GUI answers at once ("accepted ..."/"rejected ..."), not part of the script.
  std::vector<std::string> takeReplies();

  const adapter::Board& board() const { return boards_.back(); }
  int gamePlies() const { return static_cast<int>(boards_.size()) - 1; }
  bool forceMode() const { return force_; }
  bool analysing() const { return analysing_; }
  bool enginePlaysSideToMove() const;
  // The game cannot go on by the rules (or the engine ended it).
  bool gameOver() const;
  // The engine is on its own move.
  bool thinking() const { return think_.active; }
  long long thinkDue() const { return think_.active ? think_.dueMs : -1; }
  bool thinkOverdue(long long nowMs) const { return think_.active && think_.dueMs >= 0 && nowMs > think_.dueMs; }
  TimeMode timeMode() const { return mode_; }
  long long clockMs() const { return clockMs_; }
  int pendingPongs() const { return static_cast<int>(pings_.size()); }
  bool quitSent() const { return quitSent_; }

  const std::vector<Violation>& violations() const { return violations_; }
  int commands() const { return commands_; }
  int searchCount() const { return searchCount_; }

 private:
  enum class Reply { MUST_REFUSE, MUST_ACCEPT, EITHER };
  struct Slot {  // a command that may get a refusal line
    std::string command, word;
    Reply reply;
    int sequence;  // the command's number
    long long idleMs = 0;  // how long the engine has had it with no move of its own to think about
  };
  struct Think {
    bool active = false;
    int number = 0;
    long long startMs = 0;
    long long dueMs = -1;
    std::string why;  // what bounds it, for reports
    bool lateReported = false;
  };
  struct Ping {
    std::string number;
    int sequence;
    long long sentMs;
    int waitsForThink;  // the think that owes its move first, 0 when none
    long long dueMs;    // -1 while that think runs
    bool lateReported = false;
  };
  enum class Flight { NONE, APPLY, DROP };  // what a move in flight does to the board

  void violation(const std::string& invariant, const std::string& detail);
  void note(const std::string& text, long long nowMs);
  void userMove(const std::string& command, const std::string& text, long long nowMs);
  void setBoard(const std::string& command, const std::string& fen, long long nowMs);
  void level(const std::string& args);
  void startThinkIfDue(long long nowMs);
  void endThink(long long nowMs);
  void cancelThink(Flight flight, long long nowMs);
  void quietChange(long long nowMs);
  void pushBoard(const adapter::Board& b);
  void remember(long long nowMs);
  void newGame(const adapter::Board& start);
  void onFeature(const std::string& line);
  void onMove(const std::string& move, long long nowMs);
  void onPong(const std::string& number, long long nowMs);
  void onThinking(const std::vector<std::string>& w, const std::string& line, long long nowMs);
  void onResult(const std::string& result, const std::string& line, long long nowMs);
  void onRefusal(const std::string& kind, const std::string& subject, const std::string& line);
  void resolveSlotsBefore(std::size_t end, const std::string& why);
  bool searchMayRun(long long nowMs) const;
  bool endAllows(const std::vector<adapter::Board>& game, const std::string& result) const;
  std::string dueText(long long nowMs) const;

  XboardLimits limits_;
  std::map<std::string, std::string> features_;
  bool featuresDone_ = false;
  std::vector<std::string> replies_;
  std::vector<adapter::Board> boards_;  // the game since its start position; current last
  std::vector<adapter::Board> lastGame_;  // the game before the last change, for claims in flight
  struct Recent {  // a position the engine may still be speaking of
    adapter::Board board;
    int sequence;   // of the command that replaced it
    long long untilMs;
  };
  std::deque<Recent> recent_;
  // Before "new", "force" or "go" the protocol says nothing of the sides: the engine need
  // not move, and may.
  bool force_ = true;
  bool sidesUnset_ = true;
  int engineSide_ = adapter::BLACK;
  bool analysing_ = false;
  bool ponder_ = false;
  bool post_ = true;
  long long nopostMs_ = -1;  // when "nopost" was sent; -1 while posting
  bool gameEnded_ = false;  // the engine ended the game (result, resign, an illegal move)
  TimeMode mode_ = TimeMode::NONE;
  long long clockMs_ = 0, baseMs_ = 0, incMs_ = 0;
  int movesPerPeriod_ = 0, periodMoves_ = 0, moveSeconds_ = 0, depth_ = 0;
  Think think_;
  int thinks_ = 0;
  // A think the GUI called off: its move may still come until the window closes.
  int cancelledThink_ = 0;
  long long cancelledUntilMs_ = -1;
  Flight cancelledFlight_ = Flight::NONE;
  adapter::Board cancelledBoard_;
  int cancelledSequence_ = 0;
  long long searchQuietFromMs_ = -1;  // thinking lines after this are not in flight
  int quietSequence_ = 0;
  std::deque<Ping> pings_;
  std::deque<Slot> slots_;
  long long lastTickMs_ = -1;
  bool quitSent_ = false;
  int commands_ = 0;
  int searchCount_ = 0;
  std::vector<Violation> violations_;
  std::deque<std::string> context_;
};

// A FEN a GUI may send with "setboard": eight ranks of eight squares, one king a side, no
// pawn on the first or last rank, a side to move whose opponent is not in check, and
// castling and en-passant fields that read; the clocks when given are numbers. The board is
// set when it is.
bool readStrictFen(const std::string& fen, adapter::Board& board);

// Coordinates a GUI would send: from and to squares, and a promotion letter only on a
// pawn reaching the last rank.
bool looksLikeCoordinateMove(const std::string& text);

}  // namespace product
