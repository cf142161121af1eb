#include "adapter/translate/engine_output.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/options.h"
#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/text.h"
#include "adapter/runtime/wait.h"
#include "adapter/translate/features.h"
#include "adapter/translate/state.h"
#include "adapter/translate/thinking_line.h"

namespace adapter {

namespace {

std::string Token(const std::vector<std::string>& t, size_t n) {
  return n >= 1 && n <= t.size() ? t[n - 1] : std::string();
}

// " nps N", or nothing before any time has passed: a rate from a time of 0 is no rate.
// A thinking engine that goes deeper than asked is told to move now.
void CheckDepthLimit(int depth) {
  const int limit = ts.requestedDepth;
  if (limit > 0 && ts.searchState == SEARCH_THINKING && depth > limit) SendToEngine("?");
}

bool WhiteToMoveAfterRequestedGame() {
  Board b;
  ts.RequestedGame.replay(b);
  return b.sideToMove == WHITE;
}

// The current move of a status report, read in the engine's game (or after
// the ponder move while pondering).
std::string CurrentMove(const std::string& thinkingToken, const std::string& ponderingToken) {
  ts.EngineGame.replay(ts.translationBoard);
  const int state = ts.searchState;
  MoveRecord m;
  if (state == SEARCH_THINKING || state == SEARCH_ANALYSING) {
    m = readSanMove(ts.translationBoard, thinkingToken);
  } else if (!ts.ponderMove.empty()) {
    MoveRecord p = ts.ponderMove;
    if (ts.translationBoard.playMove(p, true)) m = readSanMove(ts.translationBoard, ponderingToken);
  }
  return m.empty() ? std::string() : " currmove " + writeCoordinateMove(m);
}

// The placement, side, castling and en passant of a FEN: what repeats.
std::string PositionKey(const Board& b) {
  const std::string fen = b.toFen();
  size_t cut = std::string::npos;
  size_t from = 0;
  for (int field = 0; field < 4; ++field) {
    cut = fen.find(' ', from);
    if (cut == std::string::npos) break;
    from = cut + 1;
  }
  return fen.substr(0, cut);
}

bool InsufficientMaterial(const Board& b) {
  int minors = 0;
  for (int sq = 0; sq < 128; ++sq) {
    if (!onBoard(sq) || b.squares[sq] == EMPTY) continue;
    const int kind = (b.squares[sq] - 1) % BLACK_OFFSET + 1;
    if (kind == W_KNIGHT || kind == W_BISHOP) {
      ++minors;
    } else if (kind != W_KING) {
      return false;
    }
  }
  return minors <= 1;
}

// The game is over by the rules after the engine's game's last move: mate,
// stalemate, fifty moves, threefold repetition or bare material.
bool GameOverByRule(const GameRecord& game) {
  Board b;
  b.copyFrom(game.start);
  std::vector<std::string> seen{PositionKey(b)};
  const int n = game.moveCount();
  for (int i = 0; i < n; ++i) {
    MoveRecord m = game.moves[i];
    b.playMove(m, true);
    seen.push_back(PositionKey(b));
  }
  MoveList legal;
  MoveGenerator::generateLegal(b, legal);
  return legal.count == 0 || b.halfmoveClock >= 100 || InsufficientMaterial(b) ||
         std::count(seen.begin(), seen.end(), seen.back()) >= 3;
}

// Every bestmove goes out here: at once, or after stop when the search was a go infinite.
// Caller holds ts.lock.
void SendBestmove(const std::string& line) {
  if (ts.holdForStop) {
    ts.heldBestmove = line;
  } else {
    SendToGui(line);
  }
}

// The adapter's own answer: the engine's first variation move, else its
// second, else the first legal move; within the GUI's searchmoves when any
// of them is legal. With no legal move it is UCI's null move, which GUIs
// take for "no move" after mate or stalemate.
void EmitOwnBestmoveLocked() {
  ts.engineClock.timer.stop();
  ts.searchActive = false;
  // The engine may have played or be about to play a move of its own: its
  // game is set up afresh by the next go.
  if (ts.searchState == SEARCH_THINKING) ts.EngineGame.reset();
  Board b;
  ts.RequestedGame.replay(b);
  MoveList legal;
  if (Playable(ts.RequestedGame.start)) MoveGenerator::generateLegal(b, legal);
  MoveList listed;
  for (int i = 0; i < ts.searchMoves.count; ++i) {
    if (legal.contains(ts.searchMoves.moves[i])) listed.add(ts.searchMoves.moves[i]);
  }
  const MoveList& allowed = listed.count > 0 ? listed : legal;
  std::string answer = "bestmove 0000";
  if (allowed.count > 0) {
    const MoveRecord& m = allowed.contains(ts.pvFirst)    ? ts.pvFirst
                          : allowed.contains(ts.pvSecond) ? ts.pvSecond
                                                          : allowed.moves[0];
    answer = "bestmove " + writeCoordinateMove(m);
  }
  SendBestmove(answer);
  ts.searchState = SEARCH_IDLE;
}

// After a resignation or a decisive result. The answer comes from the last
// variation, so it goes out before the variation is emptied; the next go
// asks the engine again in a game set up afresh.
void GameDecided() {
  ts.hintMove.clear();
  ts.ponderMove.clear();
  if (ts.searchState == SEARCH_THINKING) {
    EmitOwnBestmoveLocked();
  } else {
    ts.searchState = SEARCH_IDLE;
  }
  resetThinking(true);
  ts.EngineGame.reset();
  ts.engineResigned = true;
}

void RuleMove(const std::string& line, const std::vector<std::string>& t) {
  // Under the lock: a go that is setting the engine up (and may be asking for a pong) has
  // finished doing so before the move is judged.
  std::lock_guard<std::mutex> g(ts.lock);
  if (ts.awaitingPong != 0) {
    LogLine("Move discarded, it answers an earlier search.", "- ");
    return;
  }
  // A search is marked running before anything that could start it goes out,
  // so a move that finds none running answers an earlier one.
  if (ts.searchState != SEARCH_THINKING) {
    // The move of a search the adapter answered for: that search is over, and the next one
    // need not stop it again.
    ts.engineMayBeThinking = false;
    LogLine("Move discarded, engine is not thinking.", "- ");
    return;
  }
  ts.statusRequests = 0;
  if (ts.engineResigned) {
    ts.searchState = SEARCH_IDLE;
    LogLine("Move discarded, engine allready resigned.", "- ");
    return;
  }
  if (ts.stopMove) {
    ts.searchState = SEARCH_IDLE;
    LogLine("Move discarded, stopMove=true.", "- ");
    return;
  }
  if (ts.lastScore == 0 && ts.lastDepth == 1) SendToGui("info depth 1 score cp 1");
  ts.EngineGame.replay(ts.translationBoard);
  const MoveRecord m = readSanMove(ts.translationBoard, Token(t, 2));
  if (m.empty()) {
    // The GUI gets a legal move all the same, and the engine a fresh game.
    LogLine("illegal move", "S>");
    SendToGui("info string " + line);
    EmitOwnBestmoveLocked();
    ts.EngineGame.reset();
    ts.ponderMove.clear();
    ts.ponderKnown = false;
    ts.hintMove.clear();
    resetThinking(false);
    return;
  }
  ts.searchState = SEARCH_IDLE;
  ts.engineClock.timer.stop();
  const int k = ts.EngineGame.moveCount();
  if (k < GameRecord::MAX_MOVES) ts.EngineGame.moves[k] = m;
  // A result line that follows belongs to this game, even when it arrives
  // after the GUI has started the next search.
  ts.moveEndedGame = GameOverByRule(ts.EngineGame);
  ts.ponderMove.clear();
  ts.ponderKnown = false;
  std::string output;
  if (ts.searchMoves.count > 0 && !ts.searchMoves.contains(m)) {
    // Outside the GUI's searchmoves: the first listed move stands in, and the
    // GUI's next position, which differs from the engine's game, resends it.
    output = "bestmove " + writeCoordinateMove(ts.searchMoves.moves[0]);
  } else {
    output = "bestmove " + writeCoordinateMove(m);
    if (m.sameMove(ts.pvFirst)) {
      MoveRecord played = m;
      if (ts.translationBoard.playMove(played, true) && !ts.pvSecond.empty()) {
        MoveRecord reply = ts.pvSecond;
        if (ts.translationBoard.playMove(reply, true)) {
          output += " ponder " + writeCoordinateMove(ts.pvSecond);
          ts.ponderMove = ts.pvSecond;
          ts.ponderKnown = true;
        }
      }
    }
  }
  SendBestmove(output);
  resetThinking(false);
  if (opt.SimulateHint && ts.ponderKnown) {
    ts.hintMove = ts.ponderMove;
  } else {
    ts.hintMove.clear();
  }
  ts.searchActive = false;
}

void RulePong(const std::vector<std::string>& t) {
  const int number = TextToInt(Token(t, 2));
  int expected = number;
  if (number != 0) ts.awaitingPong.compare_exchange_strong(expected, 0);
}

// "Illegal move: e2e5", "Illegal move:e2e5", "Invalid move: e2e5" or
// "Error (...): e2e5" for a move this go sent: the engine will not search the
// GUI's position, so the adapter answers. Engines say the same of commands
// they do not know ("computer"), which are no moves of the game.
bool NamesSentMove(const std::string& line) {
  std::string spaced = line;
  for (char& c : spaced) {
    if (c == ':' || c == '(' || c == ')') c = ' ';
  }
  const std::vector<std::string> words = SplitWords(spaced);
  for (size_t i = 1; i < words.size(); ++i) {
    for (const std::string& sent : ts.sentMoveTexts) {
      if (words[i] == sent) return true;
    }
  }
  return false;
}

bool IsRefusal(const std::string& line) {
  return line.rfind("Illegal move", 0) == 0 || line.rfind("Invalid move", 0) == 0 || line.rfind("Error", 0) == 0;
}

void RuleRefusedMove(const std::string& line) {
  std::lock_guard<std::mutex> g(ts.lock);
  if (ts.searchState != SEARCH_THINKING || !NamesSentMove(line)) return;
  SendToGui("info string " + line);
  // A search started by "go" runs on in the engine's own game.
  if (ts.explicitStart) ts.engineMayBeThinking = true;
  ts.statusRequests = 0;
  EmitOwnBestmoveLocked();
}

void RuleHint(const std::vector<std::string>& t) {
  std::lock_guard<std::mutex> g(ts.lock);
  ts.EngineGame.replay(ts.translationBoard);
  ts.hintMove = readSanMove(ts.translationBoard, Token(t, 2));
  ts.ponderKnown = ts.hintMove.sameMove(ts.ponderMove);
}

void RuleResult(const std::string& line, const std::string& word) {
  std::lock_guard<std::mutex> g(ts.lock);
  // Like a move before the pong: the end of a game the GUI has already left.
  if (ts.awaitingPong != 0) {
    LogLine("Result discarded, it ends an earlier game.", "- ");
    return;
  }
  if (ts.moveEndedGame.exchange(false) && ts.searchState != SEARCH_IDLE) {
    LogLine("Result of the game the engine's last move ended.", "- ");
    SendToGui("info string " + line);
    return;
  }
  // A finished game being analysed: the analysis goes on until the GUI's
  // stop, which must still end it with "exit" and get its bestmove.
  if (ts.searchState == SEARCH_ANALYSING) {
    SendToGui("info string " + line);
    return;
  }
  ts.statusRequests = 0;
  SendToGui("info string " + line);
  if (word == "1/2-1/2") {
    // A draw claimed instead of a move: the GUI still gets its bestmove, and
    // the engine, whose game may have ended with the claim, gets the next
    // game afresh.
    if (ts.searchState == SEARCH_THINKING) EmitOwnBestmoveLocked();
    ts.EngineGame.reset();
    return;
  }
  if (word == "resign") {
    SendToEngine(WhiteToMoveAfterRequestedGame() ? "result 0-1" : "result 1-0");
  } else {
    SendToEngine("result " + word);
  }
  GameDecided();
}

void RuleStatus(const std::vector<std::string>& t) {
  const std::string time = Token(t, 2);
  if (time.empty()) return;
  ts.moveEndedGame = false;
  std::lock_guard<std::mutex> g(ts.lock);
  const long long ms = TextToWide(time) * 10;
  std::string out = "info time " + std::to_string(ms);
  if (!Token(t, 3).empty()) {
    const long long nodes = TextToWide(Token(t, 3));
    out += " nodes " + std::to_string(nodes) + Nps(nodes, ms);
  }
  if (!Token(t, 4).empty()) {
    const int depth = DepthOf(Token(t, 4));
    CheckDepthLimit(depth);
    out += " depth " + std::to_string(depth);
  }
  if (!Token(t, 5).empty() && !Token(t, 6).empty()) {
    out += " currmovenumber " + std::to_string(TextToWide(Token(t, 6)) - TextToWide(Token(t, 5)));
  }
  if (!Token(t, 7).empty()) out += CurrentMove(Token(t, 7), Token(t, 7));
  SendToGui(out);
}

void RuleCurrentMove(const std::string& line, const std::vector<std::string>& blankTokens) {
  std::string spaced = line;
  for (char& c : spaced) {
    if (c == '=') c = ' ';
  }
  const std::vector<std::string> t = SplitWords(spaced);
  if (Token(t, 2).empty()) return;
  std::lock_guard<std::mutex> g(ts.lock);
  int depth = TextToInt(Token(t, 2));
  if (depth <= 0) depth = 1;
  CheckDepthLimit(depth);
  std::string out = "info depth " + std::to_string(depth);
  if (!Token(t, 3).empty()) out += " currmovenumber " + std::to_string(TextToWide(Token(t, 3)) + 2);
  if (!Token(t, 5).empty()) out += CurrentMove(Token(t, 5), Token(blankTokens, 7));
  SendToGui(out);
}

void RuleThinking(const ThinkingLine& line) {
  std::lock_guard<std::mutex> g(ts.lock);
  // The engine is at work on a later search.
  ts.moveEndedGame = false;
  int expected = SEARCH_IDLE;
  ts.searchState.compare_exchange_strong(expected, SEARCH_PONDERING);
  const int state = ts.searchState;
  // Pondering on a position the GUI does not ponder (another game, another reply): its lines
  // would show the GUI another game's scores and moves.
  if (state == SEARCH_PONDERING && !ts.ponderKnown) {
    LogLine("Thinking line dropped, the engine ponders another position.", "- ");
    return;
  }
  Board& board = ts.translationBoard;
  ts.EngineGame.replay(board);

  const int depth = line.depth;
  ts.lastDepth = depth;
  CheckDepthLimit(depth);

  int score = line.score;
  if (opt.WhiteScore) {
    bool negate;
    if (state == SEARCH_THINKING || state == SEARCH_ANALYSING) {
      negate = board.sideToMove == BLACK;
    } else if (!ts.hintMove.empty()) {
      negate = board.sideToMove == WHITE;
    } else {
      negate = board.sideToMove == BLACK;
    }
    if (negate) score = -score;
  }
  ts.lastScore = score;
  std::string out = "info " + infoFields(line, score, opt.MateScore);

  if ((depth >= opt.Noise && (state == SEARCH_THINKING || ts.ponderKnown)) || state == SEARCH_ANALYSING) {
    size_t i = 5;
    if (state == SEARCH_PONDERING && !ts.hintMove.empty()) {
      MoveRecord hint = ts.hintMove;
      board.playMove(hint, true);
      i = 6;
    }
    bool first = true;
    for (const std::string& word : line.variation) {
      MoveRecord m = readSanMove(board, word);
      if (m.empty()) continue;
      if (state != SEARCH_PONDERING) {
        if (i == 5) ts.pvFirst = m;
        if (i == 6) ts.pvSecond = m;
      }
      board.playMove(m, true);
      if (state == SEARCH_THINKING || state == SEARCH_ANALYSING || i > 5) {
        out += (first ? " pv " : " ") + writeCoordinateMove(m);
        first = false;
      }
      ++i;
    }
  }
  SendToGui(out);
  int armed = 1;
  ts.statusRequests.compare_exchange_strong(armed, 2);
}

}  // namespace

bool translateEngineLine(const std::string& raw, void*) {
  std::string line = Trim(raw);
  if (line.empty()) return true;
  LogLine(line, "S>");
  std::vector<std::string> t = SplitWords(line);
  // The old move format: "1. ... e7e5".
  if (Token(t, 2) == "..." && (StartsWithDigit(line) || line[0] == '.')) {
    line = "move " + Token(t, 3);
    t = SplitWords(line);
  }
  const std::string& first = t[0];
  if (first == "move") {
    RuleMove(line, t);
  } else if (first == "Hint:") {
    RuleHint(t);
  } else if ((first == "resign" && t.size() == 1) || first == "1-0" || first == "0-1" ||
             first == "1/2-1/2") {
    RuleResult(line, first);
  } else if (first == "feature") {
    handleFeatureLine(line);
  } else if (first == "pong") {
    RulePong(t);
  } else if (IsRefusal(line)) {
    RuleRefusedMove(line);
  } else if (!ts.searchActive) {
    return true;
  } else if (first == "stat01:") {
    RuleStatus(t);
  } else if (first.compare(0, 10, "var:curmov") == 0) {
    RuleCurrentMove(line, t);
  } else if (ThinkingLine thinking; readThinkingLine(t, thinking)) {
    RuleThinking(thinking);
  }
  return true;
}

bool releaseHeldBestmove() {
  std::lock_guard<std::mutex> g(ts.lock);
  const bool held = !ts.heldBestmove.empty();
  if (held) SendToGui(ts.heldBestmove);
  ts.heldBestmove.clear();
  ts.holdForStop = false;
  return held;
}

void emitOwnBestmove() {
  std::lock_guard<std::mutex> g(ts.lock);
  EmitOwnBestmoveLocked();
}

void answerEarlierSearchLocked() {
  // The engine's own move for it comes too late to count.
  if (ts.searchState == SEARCH_THINKING) ts.engineMayBeThinking = true;
  ts.holdForStop = false;
  EmitOwnBestmoveLocked();
}

bool answerForThinkingEngine() {
  std::lock_guard<std::mutex> g(ts.lock);
  if (ts.searchState != SEARCH_THINKING) return false;
  ts.engineMayBeThinking = true;
  EmitOwnBestmoveLocked();
  return true;
}

void sendPostMode() {
  if (!EngineRunning()) return;
  SendToEngine(opt.Noise < 0 ? "nopost" : "post");
}

}  // namespace adapter
