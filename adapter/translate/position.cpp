#include "adapter/translate/position.h"

#include <algorithm>

#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/options.h"
#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/text.h"
#include "adapter/translate/engine_output.h"
#include "adapter/translate/search_request.h"
#include "adapter/translate/state.h"
#include "adapter/translate/stop.h"

namespace adapter {

namespace {

bool isSide(const std::string& t) { return t == "w" || t == "b"; }
bool isCastling(const std::string& t) {
  return !t.empty() && std::string("KQkq-").find(t[0]) != std::string::npos;
}
bool isEnPassant(const std::string& t) {
  return t.size() >= 2 && t[0] >= 'a' && t[0] <= 'h' && (t[1] == '3' || t[1] == '6');
}

// Each piece of one colour as letter and square, ranks 1 to 8, files a to h.
std::string pieceLines(const Board& b, bool white) {
  static const char LETTERS[] = " PNBRQK";
  std::string out;
  for (int rank = 0; rank < 8; ++rank) {
    for (int file = 0; file < 8; ++file) {
      const int sq = makeSquare(file, rank);
      const int code = b.squares[sq];
      if (code == EMPTY || (code <= BLACK_OFFSET) != white) continue;
      out += LETTERS[white ? code : code - BLACK_OFFSET];
      out += squareText(sq) + "\n";
    }
  }
  return out;
}

bool isStandardStart(const Board& b) {
  Board start;
  start.setFromFen(START_FEN);
  return b.compare(start) == 0;
}

// Leading moves on which both games agree.
int agreedMoves() {
  int p = 0;
  while (p < GameRecord::MAX_MOVES && !ts.game.requested.moves[p].empty() &&
         ts.game.requested.moves[p].sameMove(ts.game.engine.moves[p])) {
    ++p;
  }
  return p;
}

}  // namespace

void takePosition(const std::string& line) {
  std::lock_guard<std::mutex> g(ts.lock);
  // A search the GUI did not wait for is answered in its own position, before it goes.
  if (ts.search.active && (ts.search.state == SEARCH_THINKING || ts.search.state == SEARCH_PONDERING)) {
    answerEarlierSearchLocked();
  }
  ts.search.active = false;
  GameRecord& game = ts.game.requested;
  game.reset();
  const std::vector<std::string> t = splitWords(line);
  size_t i = 1;
  while (i < t.size()) {
    const std::string& word = t[i++];
    if (word == "fen") {
      if (i >= t.size()) break;
      std::string fen = t[i++];
      // The FEN's fields are taken while they look like fields; the first
      // token that does not is read again by the walk.
      if (i < t.size() && isSide(t[i])) {
        fen += " " + t[i++];
        if (i < t.size() && isCastling(t[i])) {
          fen += " " + t[i++];
          if (i < t.size() && isEnPassant(t[i])) fen += " " + t[i++];
        }
      }
      game.start.setFromFen(fen);
    } else if (word == "startpos") {
      game.start.setFromFen(START_FEN);
    } else if (word == "moves") {
      Board work(game.start);
      int stored = 0;
      for (; i < t.size(); ++i) {
        MoveRecord m;
        if (!readCoordinateMove(work, t[i], m)) continue;
        work.playMove(m, false);
        if (stored < GameRecord::MAX_MOVES) game.moves[stored++] = m;
      }
    }
  }
  if (!playable(game.start)) {
    sendToGui("info string Illegal position, answered with 0000 and not shown to the engine: " +
              game.start.toFen());
  }
}

std::string positionCommands(int editMode, const std::string& fen) {
  if (editMode == EDIT_SETBOARD) return "setboard " + fen + "\n";
  Board b;
  b.setFromFen(fen);
  const bool white = b.sideToMove == WHITE;
  std::string out;
  if (white) {
    out = "new\nedit\n#\n";
  } else {
    // a2a3 only gives Black the move; "#" then clears the board.
    out = "new\nforce\n";
    if (ts.features.usermove) out += "usermove ";
    out += ts.features.san ? "a3\nedit\n#\n" : "a2a3\nedit\n#\n";
  }
  out += pieceLines(b, true) + "c\n";
  out += pieceLines(b, false) + "c\n";
  if (editMode == EDIT_CB) {
    out += (b.castling & WHITE_SHORT) ? "+w00\n" : "-w00\n";
    out += (b.castling & WHITE_LONG) ? "+w000\n" : "-w000\n";
    out += (b.castling & BLACK_SHORT) ? "+b00\n" : "-b00\n";
    out += (b.castling & BLACK_LONG) ? "+b000\n" : "-b000\n";
    if (onBoard(b.epSquare)) out += "ep " + squareText(b.epSquare) + "\n";
  }
  if (white) out += "c\n";
  out += ".\n";
  return out;
}

bool decideFullResend(SyncRequest& req) {
  const int n = ts.game.requested.moveCount();
  int k = ts.game.engine.moveCount();
  if (ts.game.requested.start.compare(ts.game.engine.start) != 0) {
    ts.game.engine.reset();
    return true;
  }
  if (n > k) {
    if (!ts.game.requested.sameFirstMoves(ts.game.engine, k)) {
      ts.game.engine.reset();
      return true;
    }
    return k == 0;
  }
  if (!(req.infinite && opt.UseUndo) || !ts.game.requested.sameFirstMoves(ts.game.engine, n)) {
    ts.game.engine.reset();
    return true;
  }
  if (k > n) {
    sendToEngine("force");
    req.forced = true;
    req.inForce = true;
    while (k > n) {
      sendToEngine("undo");
      ts.game.engine.moves[--k].clear();
    }
  }
  return k == 0;
}

void fullResend(SyncRequest& req, std::unique_lock<std::mutex>& held) {
  ts.thinking.hintMove.clear();
  ts.search.engineResigned = false;
  ts.search.engineInForce = false;
  ts.thinking.clearVariation(true);
  ts.search.statusRequests = StatusRequests::OFF;
  ts.thinking.ponderMove.clear();

  // A search the adapter answered for itself may still be running.
  const bool stale = ts.search.engineMayBeThinking.exchange(false);
  if (ts.search.state == SEARCH_THINKING || stale) {
    // The engine's move to "?" is discarded by the output side (stopMove).
    ts.search.stopMove = true;
    sendToEngine("?");
    if (ts.features.ping) {
      // Whatever the engine says before the pong belongs to the old search,
      // so there is no need to wait for it.
      sendToEngine("force");
      const int number = ts.search.lastPing + 1;
      ts.search.lastPing = number;
      ts.search.awaitingPong = number;
      sendToEngine("ping " + std::to_string(number));
    } else {
      ts.search.state = SEARCH_THINKING;
      held.unlock();
      waitForMove(std::max<std::uint32_t>(STALE_SEARCH_MIN_WAIT_MS, req.staleWaitMs));
      held.lock();
      sendToEngine("force");
    }
  } else if (ts.search.state == SEARCH_ANALYSING) {
    sendToEngine("exit");
  } else {
    sendToEngine("force");
  }
  sendToEngine("new");
  req.inForce = false;
  sendPostMode();
  sendPonderMode();
  if (opt.ShowThinkingMove) ts.search.statusRequests = StatusRequests::ARMED;
  if (!req.whiteToMove) {
    sendToEngine("force");
    req.inForce = true;
  }
  if (engineRunning() && opt.Computer) sendToEngine("computer");
  ts.game.engine.start.copyFrom(ts.game.requested.start);
  if (!isStandardStart(ts.game.engine.start)) {
    // After "new" the engine plays Black: a board with Black to move would
    // set some engines thinking at once.
    if (opt.Edit == EDIT_SETBOARD && !req.inForce) {
      sendToEngine("force");
      req.inForce = true;
    }
    sendToEngine(positionCommands(opt.Edit, ts.game.engine.start.toFen()));
    // The edit dialects begin with "new"; with Black to move they end in force mode.
    if (opt.Edit != EDIT_SETBOARD) req.inForce = ts.game.engine.start.sideToMove == BLACK;
  }
  // After "new" the engine plays Black, so a lone move may leave it waiting
  // (White to move) or be answered by it: it is always started explicitly.
  req.forced = true;
}

void sendMoves(SyncRequest& req, void (*limits)()) {
  const int n = ts.game.requested.moveCount();
  const int k = ts.game.engine.moveCount();
  const int p = agreedMoves();
  if (n - k > 1 || (req.forced && !req.inForce && p < n)) {
    // More than one move, or one that must not start the engine.
    sendToEngine("force");
    req.inForce = true;
  }
  if (n - k > 1 || n == 0 || n == k) req.forced = true;
  // After analysis the engine waits in force mode: it needs the explicit start.
  if (ts.search.engineInForce.exchange(false)) req.forced = req.inForce = true;
  if (req.infinite && opt.Analyze && !req.forced) {
    sendToEngine("force");
    req.forced = req.inForce = true;
  }
  ts.game.sentMoveTexts.clear();
  Board board(ts.game.engine.start);
  for (int i = 0; i < k; ++i) board.playMove(ts.game.engine.moves[i], true);
  // With a Delay every write waits first. A whole game sent again (after the engine
  // resigned, say) would wait once a move and could cost the clock seconds, so the
  // moves go out together in one write and the wait is paid once.
  const bool together = opt.Delay > 0;
  std::string batch;
  const auto flush = [&batch] {
    sendToEngine(batch);
    batch.clear();
  };
  for (int i = p; i < n && i < GameRecord::MAX_MOVES; ++i) {
    if (!req.forced && i == n - 1) {
      flush();
      limits();
    }
    MoveRecord m = ts.game.requested.moves[i];
    ts.game.engine.moves[i] = m;
    const std::string text = ts.features.san ? writeSanMove(board, m) : writeCoordinateMove(m);
    ts.game.sentMoveTexts.push_back(text);
    const std::string line = ts.features.usermove ? "usermove " + text : text;
    if (together) {
      batch += batch.empty() ? line : "\n" + line;
    } else {
      sendToEngine(line);
    }
    board.playMove(m, true);
  }
  flush();
}

}  // namespace adapter
