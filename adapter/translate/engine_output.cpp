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

std::string token(const std::vector<std::string>& t, size_t n) {
  return n >= 1 && n <= t.size() ? t[n - 1] : std::string();
}

// " nps N", or nothing before any time has passed: a rate from a time of 0 is no rate.
// A thinking engine that goes deeper than asked is told to move now.
void checkDepthLimit(int depth) {
  const int limit = ts.clocks.requestedDepth;
  if (limit > 0 && ts.search.state == SEARCH_THINKING && depth > limit) sendToEngine("?");
}

bool whiteToMoveAfterRequestedGame() {
  Board b;
  ts.game.requested.replay(b);
  return b.sideToMove == WHITE;
}

// The current move of a status report, read in the engine's game (or after
// the ponder move while pondering).
std::string currentMove(const std::string& thinkingToken, const std::string& ponderingToken) {
  ts.game.engine.replay(ts.game.board);
  const int state = ts.search.state;
  MoveRecord m;
  if (state == SEARCH_THINKING || state == SEARCH_ANALYSING) {
    m = readSanMove(ts.game.board, thinkingToken);
  } else if (!ts.thinking.ponderMove.empty()) {
    MoveRecord p = ts.thinking.ponderMove;
    if (ts.game.board.playMove(p, true)) m = readSanMove(ts.game.board, ponderingToken);
  }
  return m.empty() ? std::string() : " currmove " + writeCoordinateMove(m);
}

// The placement, side, castling and en passant of a FEN: what repeats.
std::string positionKey(const Board& b) {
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

bool insufficientMaterial(const Board& b) {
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
bool gameOverByRule(const GameRecord& game) {
  Board b;
  b.copyFrom(game.start);
  std::vector<std::string> seen{positionKey(b)};
  const int n = game.moveCount();
  for (int i = 0; i < n; ++i) {
    MoveRecord m = game.moves[i];
    b.playMove(m, true);
    seen.push_back(positionKey(b));
  }
  MoveList legal;
  MoveGenerator::generateLegal(b, legal);
  return legal.count == 0 || b.halfmoveClock >= 100 || insufficientMaterial(b) ||
         std::count(seen.begin(), seen.end(), seen.back()) >= 3;
}

// Every bestmove goes out here: at once, or after stop when the search was a go infinite.
// Caller holds ts.lock.
void sendBestmove(const std::string& line) {
  if (ts.search.holdForStop) {
    ts.search.heldBestmove = line;
  } else {
    sendToGui(line);
  }
}

// The adapter's own answer: the engine's first variation move, else its
// second, else the first legal move; within the GUI's searchmoves when any
// of them is legal. With no legal move it is UCI's null move, which GUIs
// take for "no move" after mate or stalemate.
void emitOwnBestmoveLocked() {
  ts.clocks.engine.timer.stop();
  ts.search.active = false;
  // The engine may have played or be about to play a move of its own: its
  // game is set up afresh by the next go.
  if (ts.search.state == SEARCH_THINKING) ts.game.engine.reset();
  Board b;
  ts.game.requested.replay(b);
  MoveList legal;
  if (playable(ts.game.requested.start)) MoveGenerator::generateLegal(b, legal);
  MoveList listed;
  for (int i = 0; i < ts.game.searchMoves.count; ++i) {
    if (legal.contains(ts.game.searchMoves.moves[i])) listed.add(ts.game.searchMoves.moves[i]);
  }
  const MoveList& allowed = listed.count > 0 ? listed : legal;
  std::string answer = "bestmove 0000";
  if (allowed.count > 0) {
    const MoveRecord& m = allowed.contains(ts.thinking.pvFirst)    ? ts.thinking.pvFirst
                          : allowed.contains(ts.thinking.pvSecond) ? ts.thinking.pvSecond
                                                          : allowed.moves[0];
    answer = "bestmove " + writeCoordinateMove(m);
  }
  sendBestmove(answer);
  ts.search.state = SEARCH_IDLE;
}

// After a resignation or a decisive result. The answer comes from the last
// variation, so it goes out before the variation is emptied; the next go
// asks the engine again in a game set up afresh.
void gameDecided() {
  ts.thinking.hintMove.clear();
  ts.thinking.ponderMove.clear();
  if (ts.search.state == SEARCH_THINKING) {
    emitOwnBestmoveLocked();
  } else {
    ts.search.state = SEARCH_IDLE;
  }
  ts.thinking.clearVariation(true);
  ts.game.engine.reset();
  ts.search.engineResigned = true;
}

void ruleMove(const std::string& line, const std::vector<std::string>& t) {
  // Under the lock: a go that is setting the engine up (and may be asking for a pong) has
  // finished doing so before the move is judged.
  std::lock_guard<std::mutex> g(ts.lock);
  if (ts.search.awaitingPong != 0) {
    logLine("Move discarded, it answers an earlier search.", "- ");
    return;
  }
  // A search is marked running before anything that could start it goes out,
  // so a move that finds none running answers an earlier one.
  if (ts.search.state != SEARCH_THINKING) {
    // The move of a search the adapter answered for: that search is over, and the next one
    // need not stop it again.
    ts.search.engineMayBeThinking = false;
    logLine("Move discarded, engine is not thinking.", "- ");
    return;
  }
  ts.search.statusRequests = StatusRequests::OFF;
  if (ts.search.engineResigned) {
    ts.search.state = SEARCH_IDLE;
    logLine("Move discarded, engine allready resigned.", "- ");
    return;
  }
  if (ts.search.stopMove) {
    ts.search.state = SEARCH_IDLE;
    logLine("Move discarded, stopMove=true.", "- ");
    return;
  }
  if (ts.thinking.lastScore == 0 && ts.thinking.lastDepth == 1) sendToGui("info depth 1 score cp 1");
  ts.game.engine.replay(ts.game.board);
  const MoveRecord m = readSanMove(ts.game.board, token(t, 2));
  if (m.empty()) {
    // The GUI gets a legal move all the same, and the engine a fresh game.
    logLine("illegal move", "S>");
    sendToGui("info string " + line);
    emitOwnBestmoveLocked();
    ts.game.engine.reset();
    ts.thinking.ponderMove.clear();
    ts.thinking.ponderKnown = false;
    ts.thinking.hintMove.clear();
    ts.thinking.clearVariation(false);
    return;
  }
  ts.search.state = SEARCH_IDLE;
  ts.clocks.engine.timer.stop();
  const int k = ts.game.engine.moveCount();
  if (k < GameRecord::MAX_MOVES) ts.game.engine.moves[k] = m;
  // A result line that follows belongs to this game, even when it arrives
  // after the GUI has started the next search.
  ts.search.moveEndedGame = gameOverByRule(ts.game.engine);
  ts.thinking.ponderMove.clear();
  ts.thinking.ponderKnown = false;
  std::string output;
  if (ts.game.searchMoves.count > 0 && !ts.game.searchMoves.contains(m)) {
    // Outside the GUI's searchmoves: the first listed move stands in, and the
    // GUI's next position, which differs from the engine's game, resends it.
    output = "bestmove " + writeCoordinateMove(ts.game.searchMoves.moves[0]);
  } else {
    output = "bestmove " + writeCoordinateMove(m);
    if (m.sameMove(ts.thinking.pvFirst)) {
      MoveRecord played = m;
      if (ts.game.board.playMove(played, true) && !ts.thinking.pvSecond.empty()) {
        MoveRecord reply = ts.thinking.pvSecond;
        if (ts.game.board.playMove(reply, true)) {
          output += " ponder " + writeCoordinateMove(ts.thinking.pvSecond);
          ts.thinking.ponderMove = ts.thinking.pvSecond;
          ts.thinking.ponderKnown = true;
        }
      }
    }
  }
  sendBestmove(output);
  ts.thinking.clearVariation(false);
  if (opt.SimulateHint && ts.thinking.ponderKnown) {
    ts.thinking.hintMove = ts.thinking.ponderMove;
  } else {
    ts.thinking.hintMove.clear();
  }
  ts.search.active = false;
}

void rulePong(const std::vector<std::string>& t) {
  const int number = textToInt(token(t, 2));
  int expected = number;
  if (number != 0) ts.search.awaitingPong.compare_exchange_strong(expected, 0);
}

// "Illegal move: e2e5", "Illegal move:e2e5", "Invalid move: e2e5" or
// "Error (...): e2e5" for a move this go sent: the engine will not search the
// GUI's position, so the adapter answers. Engines say the same of commands
// they do not know ("computer"), which are no moves of the game.
bool namesSentMove(const std::string& line) {
  std::string spaced = line;
  for (char& c : spaced) {
    if (c == ':' || c == '(' || c == ')') c = ' ';
  }
  const std::vector<std::string> words = splitWords(spaced);
  for (size_t i = 1; i < words.size(); ++i) {
    for (const std::string& sent : ts.game.sentMoveTexts) {
      if (words[i] == sent) return true;
    }
  }
  return false;
}

void ruleRefusedMove(const std::string& line) {
  std::lock_guard<std::mutex> g(ts.lock);
  if (ts.search.state != SEARCH_THINKING || !namesSentMove(line)) return;
  sendToGui("info string " + line);
  // A search started by "go" runs on in the engine's own game.
  if (ts.search.explicitStart) ts.search.engineMayBeThinking = true;
  ts.search.statusRequests = StatusRequests::OFF;
  emitOwnBestmoveLocked();
}

void ruleHint(const std::vector<std::string>& t) {
  std::lock_guard<std::mutex> g(ts.lock);
  ts.game.engine.replay(ts.game.board);
  ts.thinking.hintMove = readSanMove(ts.game.board, token(t, 2));
  ts.thinking.ponderKnown = ts.thinking.hintMove.sameMove(ts.thinking.ponderMove);
}

void ruleResult(const std::string& line, const std::string& word) {
  std::lock_guard<std::mutex> g(ts.lock);
  // Like a move before the pong: the end of a game the GUI has already left.
  if (ts.search.awaitingPong != 0) {
    logLine("Result discarded, it ends an earlier game.", "- ");
    return;
  }
  if (ts.search.moveEndedGame.exchange(false) && ts.search.state != SEARCH_IDLE) {
    logLine("Result of the game the engine's last move ended.", "- ");
    sendToGui("info string " + line);
    return;
  }
  // A finished game being analysed: the analysis goes on until the GUI's
  // stop, which must still end it with "exit" and get its bestmove.
  if (ts.search.state == SEARCH_ANALYSING) {
    sendToGui("info string " + line);
    return;
  }
  ts.search.statusRequests = StatusRequests::OFF;
  sendToGui("info string " + line);
  if (word == "1/2-1/2") {
    // A draw claimed instead of a move: the GUI still gets its bestmove, and
    // the engine, whose game may have ended with the claim, gets the next
    // game afresh.
    if (ts.search.state == SEARCH_THINKING) emitOwnBestmoveLocked();
    ts.game.engine.reset();
    return;
  }
  if (word == "resign") {
    sendToEngine(whiteToMoveAfterRequestedGame() ? "result 0-1" : "result 1-0");
  } else {
    sendToEngine("result " + word);
  }
  gameDecided();
}

void ruleStatus(const std::vector<std::string>& t) {
  const std::string time = token(t, 2);
  if (time.empty()) return;
  ts.search.moveEndedGame = false;
  std::lock_guard<std::mutex> g(ts.lock);
  const long long ms = textToWide(time) * 10;
  std::string out = "info time " + std::to_string(ms);
  if (!token(t, 3).empty()) {
    const long long nodes = textToWide(token(t, 3));
    out += " nodes " + std::to_string(nodes) + nps(nodes, ms);
  }
  if (!token(t, 4).empty()) {
    const int depth = depthOf(token(t, 4));
    checkDepthLimit(depth);
    out += " depth " + std::to_string(depth);
  }
  if (!token(t, 5).empty() && !token(t, 6).empty()) {
    out += " currmovenumber " + std::to_string(textToWide(token(t, 6)) - textToWide(token(t, 5)));
  }
  if (!token(t, 7).empty()) out += currentMove(token(t, 7), token(t, 7));
  sendToGui(out);
}

void ruleCurrentMove(const std::string& line, const std::vector<std::string>& blankTokens) {
  std::string spaced = line;
  for (char& c : spaced) {
    if (c == '=') c = ' ';
  }
  const std::vector<std::string> t = splitWords(spaced);
  if (token(t, 2).empty()) return;
  std::lock_guard<std::mutex> g(ts.lock);
  int depth = textToInt(token(t, 2));
  if (depth <= 0) depth = 1;
  checkDepthLimit(depth);
  std::string out = "info depth " + std::to_string(depth);
  if (!token(t, 3).empty()) out += " currmovenumber " + std::to_string(textToWide(token(t, 3)) + 2);
  if (!token(t, 5).empty()) out += currentMove(token(t, 5), token(blankTokens, 7));
  sendToGui(out);
}

void ruleThinking(const ThinkingLine& line) {
  std::lock_guard<std::mutex> g(ts.lock);
  // The engine is at work on a later search.
  ts.search.moveEndedGame = false;
  int expected = SEARCH_IDLE;
  ts.search.state.compare_exchange_strong(expected, SEARCH_PONDERING);
  const int state = ts.search.state;
  // Pondering on a position the GUI does not ponder (another game, another reply): its lines
  // would show the GUI another game's scores and moves.
  if (state == SEARCH_PONDERING && !ts.thinking.ponderKnown) {
    logLine("Thinking line dropped, the engine ponders another position.", "- ");
    return;
  }
  Board& board = ts.game.board;
  ts.game.engine.replay(board);

  const int depth = line.depth;
  ts.thinking.lastDepth = depth;
  checkDepthLimit(depth);

  int score = line.score;
  if (opt.WhiteScore) {
    bool negate;
    if (state == SEARCH_THINKING || state == SEARCH_ANALYSING) {
      negate = board.sideToMove == BLACK;
    } else if (!ts.thinking.hintMove.empty()) {
      negate = board.sideToMove == WHITE;
    } else {
      negate = board.sideToMove == BLACK;
    }
    if (negate) score = -score;
  }
  ts.thinking.lastScore = score;
  std::string out = "info " + infoFields(line, score, opt.MateScore);

  if ((depth >= opt.Noise && (state == SEARCH_THINKING || ts.thinking.ponderKnown)) || state == SEARCH_ANALYSING) {
    size_t i = 5;
    if (state == SEARCH_PONDERING && !ts.thinking.hintMove.empty()) {
      MoveRecord hint = ts.thinking.hintMove;
      board.playMove(hint, true);
      i = 6;
    }
    bool first = true;
    for (const std::string& word : line.variation) {
      MoveRecord m = readSanMove(board, word);
      if (m.empty()) continue;
      if (state != SEARCH_PONDERING) {
        if (i == 5) ts.thinking.pvFirst = m;
        if (i == 6) ts.thinking.pvSecond = m;
      }
      board.playMove(m, true);
      if (state == SEARCH_THINKING || state == SEARCH_ANALYSING || i > 5) {
        out += (first ? " pv " : " ") + writeCoordinateMove(m);
        first = false;
      }
      ++i;
    }
  }
  sendToGui(out);
  StatusRequests armed = StatusRequests::ARMED;
  ts.search.statusRequests.compare_exchange_strong(armed, StatusRequests::ACTIVE);
}

}  // namespace

namespace {

// An engine line, trimmed, and its words.
struct EngineLine {
  std::string text;
  std::vector<std::string> words;
};

enum class Match { FIRST_WORD, FIRST_WORD_PREFIX, LINE_PREFIX, WHOLE_LINE, ANY };

// How a kind of engine line is recognised and answered. The first rule that matches takes the
// line; one for search output only drops it while no search runs.
struct EngineLineRule {
  Match match;
  const char* text;
  bool searchOutput;
  void (*rule)(const EngineLine&);
};

const EngineLineRule ENGINE_LINE_RULES[] = {
    {Match::FIRST_WORD, "move", false, [](const EngineLine& l) { ruleMove(l.text, l.words); }},
    {Match::FIRST_WORD, "Hint:", false, [](const EngineLine& l) { ruleHint(l.words); }},
    {Match::WHOLE_LINE, "resign", false, [](const EngineLine& l) { ruleResult(l.text, l.words[0]); }},
    {Match::FIRST_WORD, "1-0", false, [](const EngineLine& l) { ruleResult(l.text, l.words[0]); }},
    {Match::FIRST_WORD, "0-1", false, [](const EngineLine& l) { ruleResult(l.text, l.words[0]); }},
    {Match::FIRST_WORD, "1/2-1/2", false, [](const EngineLine& l) { ruleResult(l.text, l.words[0]); }},
    {Match::FIRST_WORD, "feature", false, [](const EngineLine& l) { handleFeatureLine(l.text); }},
    {Match::FIRST_WORD, "pong", false, [](const EngineLine& l) { rulePong(l.words); }},
    // A refused move; engines say the same of commands they do not know.
    {Match::LINE_PREFIX, "Illegal move", false, [](const EngineLine& l) { ruleRefusedMove(l.text); }},
    {Match::LINE_PREFIX, "Invalid move", false, [](const EngineLine& l) { ruleRefusedMove(l.text); }},
    {Match::LINE_PREFIX, "Error", false, [](const EngineLine& l) { ruleRefusedMove(l.text); }},
    {Match::FIRST_WORD, "stat01:", true, [](const EngineLine& l) { ruleStatus(l.words); }},
    {Match::FIRST_WORD_PREFIX, "var:curmov", true, [](const EngineLine& l) { ruleCurrentMove(l.text, l.words); }},
    // Anything else may be a thinking line; what is not, is dropped.
    {Match::ANY, "", true,
     [](const EngineLine& l) {
       if (ThinkingLine thinking; readThinkingLine(l.words, thinking)) ruleThinking(thinking);
     }},
};

bool matches(const EngineLineRule& r, const EngineLine& l) {
  const std::string& first = l.words[0];
  switch (r.match) {
    case Match::FIRST_WORD:
      return first == r.text;
    case Match::FIRST_WORD_PREFIX:
      return first.rfind(r.text, 0) == 0;
    case Match::LINE_PREFIX:
      return l.text.rfind(r.text, 0) == 0;
    case Match::WHOLE_LINE:
      return l.text == r.text;
    case Match::ANY:
      return true;
  }
  return false;
}

}  // namespace

bool translateEngineLine(const std::string& raw, void*) {
  EngineLine line{trim(raw), {}};
  if (line.text.empty()) return true;
  logLine(line.text, "S>");
  line.words = splitWords(line.text);
  // The old move format: "1. ... e7e5".
  if (token(line.words, 2) == "..." && (startsWithDigit(line.text) || line.text[0] == '.')) {
    line.text = "move " + token(line.words, 3);
    line.words = splitWords(line.text);
  }
  for (const EngineLineRule& r : ENGINE_LINE_RULES) {
    if (!matches(r, line)) continue;
    if (!r.searchOutput || ts.search.active) r.rule(line);
    break;
  }
  return true;
}

bool releaseHeldBestmove() {
  std::lock_guard<std::mutex> g(ts.lock);
  const bool held = !ts.search.heldBestmove.empty();
  if (held) sendToGui(ts.search.heldBestmove);
  ts.search.heldBestmove.clear();
  ts.search.holdForStop = false;
  return held;
}

void emitOwnBestmove() {
  std::lock_guard<std::mutex> g(ts.lock);
  emitOwnBestmoveLocked();
}

void answerEarlierSearchLocked() {
  // The engine's own move for it comes too late to count.
  if (ts.search.state == SEARCH_THINKING) ts.search.engineMayBeThinking = true;
  ts.search.holdForStop = false;
  emitOwnBestmoveLocked();
}

bool answerForThinkingEngine() {
  std::lock_guard<std::mutex> g(ts.lock);
  if (ts.search.state != SEARCH_THINKING) return false;
  ts.search.engineMayBeThinking = true;
  emitOwnBestmoveLocked();
  return true;
}

void sendPostMode() {
  if (!engineRunning()) return;
  sendToEngine(opt.Noise < 0 ? "nopost" : "post");
}

}  // namespace adapter
