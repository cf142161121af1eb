#include "adapter/translate/search_request.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>

#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/options.h"
#include "adapter/runtime/text.h"
#include "adapter/translate/engine_output.h"
#include "adapter/translate/position.h"
#include "adapter/translate/state.h"

namespace adapter {

PeriodicCaller analysisTicker([] {
  if (ts.search.statusRequests == StatusRequests::ACTIVE) sendToEngine(".");
});
PeriodicCaller moveTimeWatch([] { checkMoveTime(); });

namespace {

constexpr int INFINITE_CLOCK_MS = 8640000;  // 144 minutes
constexpr int DRIFT_ALLOWED_MS = 20000;
constexpr std::uint32_t MOVE_TIME_TICK_MS = 5;
constexpr int MOVE_TIME_RESERVE_MS = 20;
constexpr int CLOCK_GUARD_MS = 250;
constexpr int MOVE_TIME_GRACE_MS = 250;  // past a move time, a GUI waits a little
constexpr int UNLIMITED_SEARCH_MS = 10000;

template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char buf[128];
  std::snprintf(buf, sizeof buf, pattern, args...);
  return buf;
}

struct GoRequest {
  int wtime = -1, btime = -1, winc = -1, binc = -1, movestogo = -1, depth = -1, movetime = -1;
  bool ponder = false;
  bool infinite = false;
  bool searchmoves = false;
  std::vector<std::string> searchMoves;  // as the GUI wrote them
};

bool isGoKeyword(const std::string& w) {
  static const char* const WORDS[] = {"searchmoves", "ponder", "infinite", "wtime", "btime", "winc", "binc",
                                      "movestogo", "depth", "nodes", "mate", "movetime"};
  for (const char* k : WORDS) {
    if (w == k) return true;
  }
  return false;
}

int saturatedInt(long long v) { return static_cast<int>(std::min<long long>(v, INT_MAX)); }

// Leading digits only, as the GUI's numbers are read; no digits gives 0.
int leadingNumber(const std::string& t) {
  long long v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') break;
    v = std::min<long long>(v * 10 + (c - '0'), 2147483647);
  }
  return static_cast<int>(v);
}

GoRequest parseGo(const std::string& line) {
  GoRequest r;
  const std::vector<std::string> t = splitWords(line);
  for (size_t i = 1; i < t.size(); ++i) {
    const std::string& w = t[i];
    if (w == "searchmoves") {
      // The moves run up to the next keyword; the rest of the line still counts.
      r.searchmoves = true;
      while (i + 1 < t.size() && !isGoKeyword(t[i + 1])) r.searchMoves.push_back(t[++i]);
    } else if (w == "ponder") {
      r.ponder = true;
    } else if (w == "infinite") {
      r.infinite = true;
    } else if (w == "nodes" || w == "mate") {
      // xboard has no word for either: the search only needs a bound (see runGo).
      if (i + 1 < t.size()) ++i;
    } else {
      int* field = w == "wtime"       ? &r.wtime
                   : w == "btime"     ? &r.btime
                   : w == "winc"      ? &r.winc
                   : w == "binc"      ? &r.binc
                   : w == "movestogo" ? &r.movestogo
                   : w == "depth"     ? &r.depth
                   : w == "movetime"  ? &r.movetime
                                      : nullptr;
      if (field != nullptr) *field = i + 1 < t.size() ? leadingNumber(t[++i]) : 0;
    }
  }
  return r;
}

// Per-search limits: clocks, then depth and move time.
int limitDepth = -1;
int limitMoveTime = -1;

void sendSearchLimits() {
  if (ts.features.time) {
    if (ts.clocks.ownTime > -1) sendToEngine(format("time %i", ts.clocks.ownTime / 10));
    if (ts.clocks.opponentTime > -1) sendToEngine(format("otim %i", ts.clocks.opponentTime / 10));
  }
  if (limitDepth > 0) sendDepth(limitDepth);
  if (limitMoveTime > 0) sendMoveTime(limitMoveTime);
}

enum TimeControlResult { TC_DONE, TC_RESTART };

// Re-sends the time control when a new game started or the engine's clock
// has drifted from the GUI's (by LevelExtend). Caller holds ts.lock.
TimeControlResult sendTimeControl(const GoRequest& r, bool newGame, bool whiteToMove, int n, int k,
                                  bool clockSearch) {
  if (r.infinite) {
    if (opt.Noise == -1 && engineRunning()) sendToEngine("post");
    return TC_DONE;
  }
  const int ownTime = ts.clocks.ownTime;
  const int remaining = ts.clocks.engine.remaining();
  // A search by the clock after one by move time, depth or none: the
  // engine's "st", "sd" or day-long level must not stay in force. A search
  // with no clock at all gets the day-long level again, so that neither an
  // earlier clock nor an "st" cuts it short (an engine keeps both beside "sd").
  const bool resend = clockSearch ? ts.clocks.limitInForce.load() : ownTime < 0;
  if (!newGame && !resend) {
    if (opt.LevelExtend == EXTEND_NONE) return TC_DONE;
    if (static_cast<long long>(remaining) + ts.clocks.lastLevel.increment * 1000LL >=
        static_cast<long long>(ownTime) - DRIFT_ALLOWED_MS) {
      return TC_DONE;
    }
  }
  // The GUI's numbers go up to INT_MAX: sums are taken wide and saturate.
  int moves = 0;
  if (r.movestogo >= 0) moves = saturatedInt((n - k) / 2 + static_cast<long long>(r.movestogo));
  // Whole seconds, never rounded up: an engine that trusts a larger
  // increment than the GUI gives overspends on every move.
  int increment = whiteToMove ? r.winc : r.binc;
  increment = increment > 0 ? increment / 1000 : 0;
  const long long credit = newGame ? static_cast<long long>(n / 2) * increment * 1000 : 0;
  int minutes = 1440;
  int seconds = 0;
  if (ownTime >= 0) {
    const long long base = static_cast<long long>(ownTime) - ts.clocks.lastLevel.increment * 1000LL - remaining;
    minutes = static_cast<int>(std::max(0LL, (base - credit + 3000) / 60000));
    if (minutes == 0) seconds = static_cast<int>(std::max(0LL, (base + 500) / 1000));
  }
  if (opt.LevelExtend == EXTEND_STRICT && moves > 0) {
    const int played = n / 2;
    if (played % moves != 0) moves = saturatedInt(played + static_cast<long long>(r.movestogo));
  }
  const TimeControl& last = ts.clocks.lastLevel;
  const bool same = moves == last.moves && minutes == last.minutes && increment == last.increment;
  if (!(same && !newGame) || resend) {
    if (opt.LevelExtend == EXTEND_FAILSAFE && !newGame) {
      ts.game.engine.reset();
      return TC_RESTART;
    }
    sendLevel(moves, minutes * 60 + seconds, increment);
  }
  ts.clocks.lastLevel.moves = moves;
  ts.clocks.lastLevel.minutes = std::min(ts.clocks.lastLevel.minutes, minutes);
  ts.clocks.lastLevel.increment = increment;
  return TC_DONE;
}

// What a search by the clock leaves of the clock when the adapter asks for the move: a
// tenth, at most CLOCK_GUARD_MS, for the answer to arrive in time. A backstop: an engine that
// keeps its clock never comes near it.
int clockGuardMs(int ownTimeMs) { return std::min(ownTimeMs / 10, CLOCK_GUARD_MS); }

// Whether the GUI ponders the position the engine ponders on its own: the engine's game and
// then the reply the adapter vouched for with its bestmove. Caller holds ts.lock.
bool pondersTheEnginesGuess() {
  const int k = ts.game.engine.moveCount();
  if (ts.thinking.ponderMove.empty() || ts.game.requested.moveCount() != k + 1) return false;
  if (ts.game.requested.start.compare(ts.game.engine.start) != 0) return false;
  return ts.game.requested.sameFirstMoves(ts.game.engine, k) && ts.game.requested.moves[k].sameMove(ts.thinking.ponderMove);
}

// Whether the side to move in the game has a legal move; a game that starts from a position
// no game can reach has none, so no engine is ever shown it (legal moves from there may well
// reach a playable board). Caller holds ts.lock.
bool hasLegalMove(const GameRecord& game) {
  if (!playable(game.start)) return false;
  Board b;
  game.replay(b);
  MoveList legal;
  MoveGenerator::generateLegal(b, legal);
  return legal.count > 0;
}

}  // namespace

void sendDepth(int depth) {
  sendToEngine(opt.LevelType == 2 ? format("setlevel 0 %d", depth) : format("sd %d", depth));
}

void sendMoveTime(int ms) {
  // Rounded up and never 0: the adapter itself ends the search at the GUI's
  // time (checkMoveTime), the engine's own limit only backs it up.
  const int seconds = std::max(1, static_cast<int>((static_cast<long long>(ms) + 999) / 1000));
  sendToEngine(opt.LevelType == 2 ? format("setlevel 2 %d", seconds) : format("st %d", seconds));
}

void sendLevel(int moves, int seconds, int increment) {
  if (opt.LevelType == 2) {
    if (seconds == 86400) {
      sendDepth(99);
    } else if (moves != 0) {
      sendToEngine(format("setlevel 1 %d %d %d %d", moves, seconds, moves, seconds));
    } else {
      sendToEngine(format("setlevel 5 %d %d", seconds, increment));
    }
    return;
  }
  if (seconds >= 60) {
    sendToEngine(format("level %d %d %d", moves, seconds / 60, increment));
  } else {
    sendToEngine(format("level %d 0:%02d %d", moves, seconds, increment));
  }
}

void sendPonderMode() {
  if (!engineRunning()) return;
  sendToEngine(opt.Ponder ? "hard" : "hard\neasy");
}

// The GUI's listed moves that are legal in its position. Caller holds ts.lock.
void recordSearchMoves(const GoRequest& r) {
  ts.game.searchMoves.clear();
  if (!r.searchmoves) return;
  Board b;
  ts.game.requested.replay(b);
  MoveList legal;
  MoveGenerator::generateLegal(b, legal);
  for (const std::string& text : r.searchMoves) {
    MoveRecord m;
    if (!readCoordinateMove(b, text, m)) continue;
    for (int i = 0; i < legal.count; ++i) {
      if (legal.moves[i].sameMove(m) && !ts.game.searchMoves.contains(m)) ts.game.searchMoves.add(legal.moves[i]);
    }
  }
}

namespace {

void runGo(const std::string& line, bool fromPonderhit) {
  std::unique_lock<std::mutex> held(ts.lock);
  // A go infinite the GUI never stopped still gets its one answer, before this go's.
  if (!ts.search.heldBestmove.empty()) sendToGui(ts.search.heldBestmove);
  ts.search.heldBestmove.clear();
  // So does a search the GUI did not wait for (a go, or a go ponder it never stopped).
  if (!fromPonderhit && ts.search.active &&
      (ts.search.state == SEARCH_THINKING || ts.search.state == SEARCH_PONDERING)) {
    answerEarlierSearchLocked();
  }
  // Failsafe restarts the engine's game and runs the request again, as if
  // the GUI had sent it.
  for (bool again = false;; fromPonderhit = false, again = true) {
    ts.search.active = false;
    ts.clocks.moveTimeLimit = -1;
    ts.clocks.answerByMs = -1;
    GoRequest r = parseGo(line);
    ts.search.holdForStop = r.infinite;
    // A ponderhit's rebuilt line keeps the restriction of the go ponder.
    if (!fromPonderhit && !again) recordSearchMoves(r);
    const int n = ts.game.requested.moveCount();
    const bool whiteStarts = ts.game.requested.start.sideToMove == WHITE;
    const bool whiteToMove = whiteStarts == (n % 2 == 0);
    ts.clocks.ownTime = whiteToMove ? r.wtime : r.btime;
    ts.clocks.opponentTime = whiteToMove ? r.btime : r.wtime;
    // A search with no clock, move time or depth (go nodes, go mate, a bare go) gets a move
    // time: xboard cannot say nodes or mates, and a day-long search would never answer. An
    // engine that reads no input while searching keeps it by its own "st".
    if (ts.clocks.ownTime < 0 && r.movetime <= 0 && r.depth <= 0 && !r.infinite && !r.ponder) {
      r.movetime = UNLIMITED_SEARCH_MS;
    }
    ts.search.statusRequests = opt.ShowThinkingMove ? StatusRequests::ARMED : StatusRequests::OFF;
    const bool clockSearch = ts.clocks.ownTime >= 0 && r.movetime <= 0 && r.depth <= 0 && !r.infinite;

    int depth = r.depth;
    if (ts.clocks.requestedDepth != -1 && r.depth == -1) {
      depth = 99;
      ts.clocks.requestedDepth = -1;
    } else {
      ts.clocks.requestedDepth = r.depth;
    }
    limitDepth = depth;
    limitMoveTime = r.movetime;

    if (!fromPonderhit) sendToGui("info depth 1 score cp 1");

    // Mate or stalemate on the board: the answer is the null move, whatever the engine would
    // make of the position (some engines answer only long after stop, some never). An
    // infinite search holds it for stop, as a go ponder does.
    if (!r.ponder && !hasLegalMove(ts.game.requested)) {
      if (r.infinite) {
        ts.search.active = true;
        ts.search.state = SEARCH_PONDERING;
        ts.thinking.ponderKnown = false;  // whatever the engine ponders on its own is another position
        return;
      }
      held.unlock();
      emitOwnBestmove();
      return;
    }

    if (r.ponder) {
      if (ts.clocks.opponentTime > 0) {
        ts.clocks.ponder.restart(ts.clocks.opponentTime);
      } else {
        ts.clocks.ponder.halt(0);
      }
      ts.search.active = true;
      // The engine's own pondering is this search's output only where the GUI ponders too.
      ts.thinking.ponderKnown = ts.thinking.ponderKnown && pondersTheEnginesGuess();
      ts.clocks.savedMovesToGo = r.movestogo;
      ts.clocks.savedWinc = r.winc;
      ts.clocks.savedBinc = r.binc;
      ts.clocks.savedMoveTime = r.movetime;
      ts.search.state = SEARCH_PONDERING;
      return;
    }
    if (r.infinite) ts.clocks.ownTime = ts.clocks.opponentTime = INFINITE_CLOCK_MS;

    SyncRequest sync;
    sync.infinite = r.infinite;
    sync.whiteToMove = whiteToMove;
    if (r.movetime > 0) sync.staleWaitMs = std::min(sync.staleWaitMs, r.movetime / 4);
    if (ts.clocks.ownTime >= 0 && !r.infinite) sync.staleWaitMs = std::min(sync.staleWaitMs, ts.clocks.ownTime / 20);
    bool newGame = false;
    if (decideFullResend(sync)) {
      fullResend(sync, held);
      if (r.infinite && !opt.Analyze) {
        sendLevel(1, 86400, 0);
        ts.clocks.lastLevel = TimeControl{1, 1440, 0};
      }
      ts.clocks.engine.halt(0);
      ts.clocks.ponder.halt(0);
      newGame = true;
    }
    if (sendTimeControl(r, newGame, whiteToMove, n, ts.game.engine.moveCount(), clockSearch) == TC_RESTART) {
      continue;
    }
    ts.clocks.limitInForce = !clockSearch;
    if (ts.search.engineResigned) {
      held.unlock();
      emitOwnBestmove();
      return;
    }
    // The search counts as running before the command that starts it goes out: the output
    // reader drops thinking lines while no search runs, and the first may follow at once.
    const int state = r.infinite && opt.Analyze ? SEARCH_ANALYSING : SEARCH_THINKING;
    ts.search.state = state;
    ts.search.stopMove = false;
    ts.clocks.engine.restart(ts.clocks.ownTime >= 0 ? ts.clocks.ownTime.load() : 0);
    ts.search.active = true;
    sendMoves(sync, &sendSearchLimits);
    ts.search.explicitStart = sync.forced;
    if (sync.forced) {
      if (state == SEARCH_ANALYSING) {
        sendToEngine("analyze");
      } else {
        sendSearchLimits();
        if (ts.features.colors) sendToEngine(whiteToMove ? "white" : "black");
        sendToEngine("go");
      }
    }
    // The adapter keeps the GUI's move time itself, since "st" is whole seconds, and stops any
    // search that has a clock (a depth or move time besides included) before the clock runs
    // out, whatever the engine makes of its own (it may keep an earlier "st").
    const int own = ts.clocks.ownTime;
    const int guard = own >= 0 ? clockGuardMs(own) : 0;
    const bool clockFirst = own >= 0 && (r.movetime <= 0 || own - guard < r.movetime);
    if (state == SEARCH_THINKING && (r.movetime > 0 || own >= 0)) {
      ts.clocks.moveTimeLimit = clockFirst ? own - guard : r.movetime;
      ts.clocks.answerByMs = clockFirst ? own - guard / 2 : r.movetime + MOVE_TIME_GRACE_MS;
      moveTimeWatch.start(MOVE_TIME_TICK_MS, 0);
    }
    return;
  }
}

}  // namespace

void startSearch(const std::string& line) { runGo(line, false); }

void applyStatusRequests() {
  analysisTicker.stop();
  ts.search.statusRequests = StatusRequests::OFF;
  if (opt.ShowThinkingMove) analysisTicker.start(1000, 0);
}

void sendStartingLevel() {
  sendLevel(0, 300, 0);
  std::lock_guard<std::mutex> g(ts.lock);
  ts.clocks.lastLevel = TimeControl{0, 5, 0};
}

void checkMoveTime() {
  if (ts.search.state != SEARCH_THINKING) return;
  const long long elapsed = ts.clocks.engine.timer.elapsed();
  const int limit = ts.clocks.moveTimeLimit;
  if (limit > 0) {
    // A little early, for the engine's answer to reach the GUI within its time.
    const int reserve = std::min(MOVE_TIME_RESERVE_MS, limit / 4);
    if (elapsed < limit - reserve) return;
    std::unique_lock<std::mutex> held(ts.lock, std::try_to_lock);
    if (!held.owns_lock() || ts.clocks.moveTimeLimit != limit || ts.search.state != SEARCH_THINKING) return;
    ts.clocks.moveTimeLimit = -1;
    sendToEngine("?");
    return;
  }
  // "?" unanswered: an engine that reads no input while it searches. The GUI gets the
  // adapter's move in its time; the engine's own comes later and is dropped.
  const int answerBy = ts.clocks.answerByMs;
  if (answerBy <= 0 || elapsed < answerBy) return;
  if (ts.clocks.answerByMs.exchange(-1) != answerBy) return;
  if (answerForThinkingEngine()) logLine("No answer to \"?\": the adapter answered.", "- ");
}

void acceptPonderhit() {
  // A ponderhit answers a go ponder: with none running (a late one, after stop) there is
  // nothing to turn into a search, and a bestmove would answer a go never sent.
  if (ts.search.state != SEARCH_PONDERING || !ts.search.active) {
    logLine("ponderhit ignored, no go ponder is running.", "- ");
    return;
  }
  std::string text = "go";
  if (ts.clocks.savedMovesToGo >= 0) {
    text += " movestogo " + std::to_string(ts.clocks.savedMovesToGo.load());
    ts.clocks.savedMovesToGo = -1;
  }
  if (ts.clocks.requestedDepth > 0) text += " depth " + std::to_string(ts.clocks.requestedDepth.load());
  // The increments and move time of the go ponder still hold.
  if (ts.clocks.savedWinc >= 0) text += " winc " + std::to_string(ts.clocks.savedWinc.exchange(-1));
  if (ts.clocks.savedBinc >= 0) text += " binc " + std::to_string(ts.clocks.savedBinc.exchange(-1));
  if (ts.clocks.savedMoveTime > 0) text += " movetime " + std::to_string(ts.clocks.savedMoveTime.exchange(-1));
  const int own = ts.clocks.ownTime;
  if (own >= 0) {
    int increment;
    bool whiteToMove;
    {
      std::lock_guard<std::mutex> g(ts.lock);
      increment = ts.clocks.lastLevel.increment;
      const int n = ts.game.requested.moveCount();
      whiteToMove = (ts.game.requested.start.sideToMove == WHITE) == (n % 2 == 0);
    }
    const long long opponent = ts.clocks.ponder.remaining() + increment * 1000LL;
    if (whiteToMove) {
      text += " wtime " + std::to_string(own);
      if (opponent > 0) text += " btime " + std::to_string(opponent);
    } else {
      text += " btime " + std::to_string(own);
      if (opponent > 0) text += " wtime " + std::to_string(opponent);
    }
  }
  ts.clocks.ponder.halt(0);
  runGo(text, true);
}

}  // namespace adapter
