#include "engine/frame/xboard.h"

#include <cstdio>
#include <string>

#include "engine/base/log.h"
#include "engine/base/settings.h"
#include "engine/base/text.h"
#include "engine/base/trace_labels.h"
#include "engine/board/makemove.h"
#include "engine/board/movegen.h"
#include "engine/board/position.h"
#include "engine/frame/book.h"
#include "engine/frame/clock.h"
#include "engine/frame/commands.h"
#include "engine/frame/controller.h"
#include "engine/frame/input.h"
#include "engine/frame/poll.h"
#include "engine/frame/print.h"
#include "engine/search/picker.h"
#include "engine/search/root.h"
#include "engine/search/search.h"
#include "engine/search/tt.h"

namespace engine {

namespace {

constexpr int MATE_BOUND = 28000;          // scores beyond this announce a mate
constexpr int LAST_PONDER_DEPTH = 63;
constexpr int LAST_ANALYSIS_DEPTH = 61;
constexpr int PONDER_SCORE_MARGIN = 20;    // a ponder result this much worse is searched again
constexpr int NO_SCORE = INFINITE_SCORE + 1;

struct EndLines {
  const char* result;
  const char* tag;
  bool draw;  // announced with "draw" first
};

constexpr EndLines END_LINES[] = {
    {"", "", false},
    {"1/2-1/2 {Draw by fifty moves rule}\n", TRACE_DRAW_FIFTY, true},
    {"1/2-1/2 {Draw by repetition}\n", TRACE_DRAW_REPETITION, true},
    {"1/2-1/2 {Draw by insufficient material}\n", TRACE_DRAW_MATERIAL, true},
    {"1-0 {White mates}\n", TRACE_WHITE_MATES, false},
    {"0-1 {Black mates}\n", TRACE_BLACK_MATES, false},
    {"1/2-1/2 {Stalemate}\n", TRACE_STALEMATE, false},
};

void flush() { std::fflush(stdout); }

bool isRepetition() {
  const int n = pos.gamePly;
  int i = 0, j = 0;
  for (int k = 0; k < n; ++k)
    if (pos.history[k].keyA == pos.keyA && pos.history[k].keyB == pos.keyB) ++i;
  if (n >= 1) {
    const GameEntry& last = pos.history[n - 1];
    for (int k = 0; k < n - 1; ++k)
      if (pos.history[k].keyA == last.keyA && pos.history[k].keyB == last.keyB) ++j;
  }
  return i == 2 || j == 2;
}

bool isInsufficientMaterial() {
  const int whiteMinors = pieceCount(WN) + pieceCount(WB);
  const int blackMinors = pieceCount(BN) + pieceCount(BB);
  const int white = pieceCount(WP) + whiteMinors + pieceCount(WR) + pieceCount(WQ);
  const int black = pieceCount(BP) + blackMinors + pieceCount(BR) + pieceCount(BQ);
  if (black == 0 && (white == 0 || (white == 1 && whiteMinors == 1))) return true;
  return white == 0 && black == 1 && blackMinors == 1;
}

void announceMove(Move move) {
  const std::string text = moveToText(move);
  std::printf("move %s\n", text.c_str());
  flush();
  logLine(std::string(TRACE_TO_CONTROLLER) + "move " + text);
}

// A move the engine chose; a full game history leaves the engine in force mode rather than
// asking again and again.
bool playOwnMove(Move move) {
  if (!isLegalMove(move) || !playGameMove(move)) {
    forceMode();
    return false;
  }
  return true;
}

void engineMoves() {
  logLine(TRACE_GAME_PLY, pos.gamePly);
  if (bookInReach(pos.gamePly)) {
    if (const Move m = bookMove()) {
      logLine(TRACE_BOOK_MOVE);
      if (playOwnMove(m)) announceMove(m);
      return;
    }
  }
  if (control.ponderAllowed && control.ponderHit) {
    control.ponderHit = 0;
    // The ponder search ran in this very position; its first move is played without a new one.
    if (ponderResult.length > 0 && isLegalMove(ponderResult.pv[0])) {
      logLine(TRACE_PLAYING_PONDER_MOVE);
      const Move m = ponderResult.pv[0];
      if (!playOwnMove(m)) return;
      mainResult = ponderResult;
      advanceRootPv();
      announceMove(m);
      logLine(TRACE_PONDER_MOVE_PLAYED);
      logPosition();
      return;
    }
  }
  polled.search = 0;
  logLine(TRACE_SEARCH_STARTS);
  logPosition();
  prepareSearch();
  iterate(control.maxDepth);
  // A controller that changes the position or the sides does not want the move.
  if (polled.search & (SEARCH_GOT_EXIT | SEARCH_GOT_NEW | SEARCH_GOT_ABORT)) return;
  const Move best = mainResult.length > 0 ? mainResult.pv[0] : 0;
  if (!playOwnMove(best)) return;
  killersShift();
  advanceRootPv();
  announceMove(best);
}

// Pondering needs a predicted legal reply to a move of ours, outside the book, with a clock
// to search against.
bool ponderMayStart() {
  if (!settings.ponder || !control.ponderAllowed) return false;
  if (pos.keyA == control.lastPonderedKey) return false;
  if (timeControl.mode == TIME_FIXED_DEPTH || timeControl.mode == TIME_PER_MOVE) return false;
  if (mainResult.length < 2 || !isSemiLegal(mainResult.pv[1], inCheck())) return false;
  // A stale variation may hold a move that is semi-legal here but leaves the king in check.
  if (!isLegalMove(mainResult.pv[1])) return false;
  if (pos.gamePly < 1) return false;
  // Here the opponent is to move: the ply that counts is that of the engine's own last move.
  // While that one was in the book's reach, a book answer here means the game is in the book.
  if (bookInReach(pos.gamePly - 1) && bookMove()) return false;
  // The side to move is the opponent of the side the engine plays.
  const bool playsOther = pos.side == WHITE ? control.enginePlaysBlack : control.enginePlaysWhite;
  const bool playsMover = pos.side == WHITE ? control.enginePlaysWhite : control.enginePlaysBlack;
  return playsOther && !playsMover;
}

void putBackLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  pendingInput.insert(0, text);
}

// Searches the expected reply on the opponent's time. False when the program is to end.
bool ponder() {
  const Move expected = mainResult.pv[1];
  logLine(TRACE_PONDERING_STARTS);
  if (!playGameMove(expected)) {
    control.ponderAllowed = 0;
    return true;
  }
  logPosition();
  startPondering();
  control.ponderHit = 0;
  ponderResult = SearchResult{};
  polled.ponderMove.clear();
  prepareSearch();
  polled.ponder = 0;

  int previous = NO_SCORE;
  for (int depth = FIRST_ITERATION;; ++depth) {
    thinkIteration(depth);
    const int score = ponderResult.score;
    if ((score > MATE_BOUND || score < -MATE_BOUND) && score == previous) {
      // A settled mate: nothing more to find on the opponent's time.
      control.ponderAllowed = 0;
      ttClear();
      control.ponderHit = 0;
      break;
    }
    previous = score;
    if (tree.stopFlag) break;
    if (depth >= LAST_PONDER_DEPTH) {
      control.ponderAllowed = 0;
      control.ponderHit = 0;
      break;
    }
  }
  takeBackGameMove();
  control.lastPonderedKey = pos.keyA;

  const int flags = polled.ponder;
  bool goOn = true;
  if (flags & PONDER_GOT_FORCE) {
    forceMode();
    control.ponderAllowed = 0;
    if (flags & PONDER_GOT_QUIT) goOn = false;
  } else if (flags & PONDER_GOT_QUIT) {
    goOn = false;
  } else if (flags & PONDER_GOT_RESULT) {
    runCommand("result", "", AFTER_PONDERING);
  } else if (flags & PONDER_GOT_NEW) {
    // The poller has used the line up; the command loop still has to start the new game.
    putBackLine("new");
  } else if (flags & PONDER_GOT_MOVE) {
    logLine(TRACE_PONDER_GOT_MOVE);
    std::string_view rest = polled.ponderMove;
    const std::string_view word = nextWord(rest);
    const Move move = parseMoveText(word);
    const ControllerMove played = playControllerMove(word);
    if (played == NOT_A_MOVE) {
      // Not a move but a command the poller does not act on: the command loop runs it.
      putBackLine(polled.ponderMove);
    } else if (played == MOVE_PLAYED) {
      logLine(TRACE_OPPONENT_MOVE_PLAYED);
      logPosition();
      if (move == expected && pastThreeQuarters()) {
        logLine(TRACE_PONDER_MOVE_EXPECTED);
        if (ponderResult.depth >= mainResult.depth) {
          logLine(TRACE_PONDER_DEEP_ENOUGH);
          if (ponderResult.score > mainResult.score - PONDER_SCORE_MARGIN) {
            logLine(TRACE_PONDER_HIT);
            control.ponderHit = 1;
          }
        }
      }
    }
  }
  stopPondering();
  logLine(TRACE_AFTER_PONDERING);
  logLine(pendingInput);
  logLine(TRACE_PONDERING_ENDS);
  return goOn;
}

bool hasLegalMove() {
  Move list[MAX_MOVES];
  generateAll(list);
  return filterLegal(list) > 0;
}

// What ends an analysis pass when the search itself has nothing left to do: the next
// command, waited for. False when the input has ended.
bool waitForAnalysisCommand() {
  while (polled.search == 0) {
    if (!waitForInputLine() || !hasInputLine()) return false;
    pollWhileAnalysing();
  }
  return true;
}

}  // namespace

GameEnd gameEnd(bool drawsCount) {
  if (drawsCount) {
    // One ply later than the search scores the draw, as Zelvik always has: a claim at the
    // limit would be as valid, and a claim past it is never early.
    if (pos.fifty > FIFTY_MOVE_PLIES) return DRAW_FIFTY;
    if (isRepetition()) return DRAW_REPETITION;
    if (isInsufficientMaterial()) return DRAW_MATERIAL;
  }
  if (hasLegalMove()) return GAME_GOES_ON;
  if (!inCheck()) return STALEMATE;
  return pos.side == BLACK ? WHITE_MATES : BLACK_MATES;
}

bool reportGameEnd() {
  const GameEnd end = gameEnd(control.enginePlaysWhite || control.enginePlaysBlack);
  if (end == GAME_GOES_ON) return false;
  const EndLines& lines = END_LINES[end];
  if (lines.draw) std::printf("draw\n");
  std::printf("%s", lines.result);
  flush();
  logLine(lines.tag);
  startPosition();
  forceMode();
  return true;
}

bool enginesTurn() {
  return pos.side == WHITE ? control.enginePlaysWhite : control.enginePlaysBlack;
}

void xboardEnter() {
  std::printf("\n");
  control.postMode = POST_NONE;
  control.inXboardMode = 1;
  startPosition();
  forceMode();
}

bool xboardCommand(std::string_view line) {
  logCommand(line);
  logLine(std::string(TRACE_FROM_CONTROLLER) + std::string(line));
  if (!runCommandLine(line, IN_XBOARD, stdout)) return false;
  flush();
  return true;
}

bool xboardCycle() {
  // Set when the engine's search stopped without a move: the command that stopped it is
  // still pending, and every pending line runs before the engine thinks again.
  static bool linesFirst = false;
  flush();
  if (pendingInput.empty()) linesFirst = false;
  // Once the input has ended nothing more is started: a search for a controller that has
  // gone would run unseen, and the end of input is a "quit".
  if (!inputHasEnded()) {
    // On move, the engine thinks before it reads on (unless a pending line stopped it): a
    // "ping" right behind the move that put it there is answered after its own move.
    const bool thinkNow = enginesTurn() && !linesFirst;
    if ((pendingInput.empty() || thinkNow) && reportGameEnd()) return true;
    if (thinkNow) {
      engineMoves();
      linesFirst = enginesTurn();
      return true;
    }
    if (pendingInput.empty() && ponderMayStart()) return ponder();
  }
  // The end of input ends the program as "quit" would.
  if (!waitForInputLine()) return false;
  const std::string_view first = firstInputLine();
  const std::string line(first.substr(0, XBOARD_LINE_BYTES));
  dropInputLine();
  if (trimLeft(line).empty()) return true;
  return xboardCommand(line);
}

void xboardLoop() {
  xboardEnter();
  while (xboardCycle()) {
  }
}

void analyse() {
  forceMode();
  control.analysing = 1;
  // The game's time control holds again once the analysis is over.
  const int timeMode = timeControl.mode;
  timeControl.mode = TIME_FIXED_DEPTH;
  int first = FIRST_ITERATION;
  for (;;) {
    control.analysing = 1;  // a set-up between passes clears it
    polled.search = 0;
    ttClear();
    prepareSearch();
    mainResult = SearchResult{};
    int depth = first, previous = NO_SCORE, score = 0;
    bool stopped = false;
    if (hasLegalMove()) {
      for (;; ++depth) {
        thinkIteration(depth);
        score = mainResult.score;
        stopped = tree.stopFlag != 0;
        if ((score > MATE_BOUND && score == previous) || depth >= LAST_ANALYSIS_DEPTH || stopped) break;
        previous = score;
      }
    }
    // A finished pass (a mate found, the last depth, no legal move) would otherwise run again
    // at once, never reading the input; the analysis goes on until the controller ends it.
    if (!stopped && !waitForAnalysisCommand()) break;
    const int flags = polled.search;
    if (flags & SEARCH_GOT_EXIT) break;
    if (flags & SEARCH_GOT_NEW) {
      first = FIRST_ITERATION;
      runCommand("new", "", BETWEEN_PASSES);
    } else if (flags & SEARCH_GOT_MOVE) {
      std::string_view rest = polled.analysisArgument;
      const std::string_view word = nextWord(rest);
      if (commandIn(word, BETWEEN_PASSES)) {
        // "quit" leaves the analysis for the command loop, which then ends the program.
        if (!runCommand(word, trimLeft(rest), BETWEEN_PASSES)) {
          putBackLine(word);
          break;
        }
      } else if (playControllerMove(word) != NOT_A_MOVE) {
        first = FIRST_ITERATION;
        flush();
      }
    } else if (flags & SEARCH_GOT_SETBOARD) {
      first = FIRST_ITERATION;
      runCommand("setboard", polled.analysisArgument, BETWEEN_PASSES);
      flush();
    } else if (flags & SEARCH_GOT_UNDO) {
      first = FIRST_ITERATION;
      runCommand("undo", "", BETWEEN_PASSES);
    } else {
      first = depth;
    }
  }
  control.analysing = 0;
  timeControl.mode = timeMode;
}

}  // namespace engine
