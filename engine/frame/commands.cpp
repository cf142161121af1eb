#include "engine/frame/commands.h"

#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/base/trace_labels.h"
#include "engine/board/makemove.h"
#include "engine/board/movegen.h"
#include "engine/board/perft.h"
#include "engine/board/position.h"
#include "engine/frame/bench.h"
#include "engine/frame/clock.h"
#include "engine/frame/console.h"
#include "engine/frame/controller.h"
#include "engine/frame/poll.h"
#include "engine/frame/print.h"
#include "engine/frame/xboard.h"
#include "engine/search/eval.h"
#include "engine/search/root.h"

namespace engine {

namespace {

int clampedDepth(int depth) { return depth < 1 ? 1 : depth > DEEPEST_ITERATION ? DEEPEST_ITERATION : depth; }

// The number the arguments start with; a text without one leaves the field as it was.
void readNumber(std::string_view args, int& field) {
  bool ok = false;
  const int value = textToInt(args, &ok);
  if (ok) field = value;
}

void allowPondering(bool allowed) {
  control.ponderAllowed = allowed;
  control.ponderHit = 0;
  stopPondering();
}

// A FEN whose placement field holds no piece at all, only empty-square counts and '/'.
bool placementIsEmpty(std::string_view fen) {
  const std::string_view placement = nextWord(fen);
  return !placement.empty() && placement.find_first_not_of("12345678/") == std::string_view::npos;
}

// The console's moves: played when legal, refused without a word.
void playIfLegal(std::string_view word, std::FILE* out) {
  const Move move = parseMoveText(word);
  if (!isLegalMove(move)) return;
  if (!playGameMove(move)) std::fputs("Game history full\n", out);
}

// The console hands over to the xboard loop for the rest of the run; in the xboard loop the
// word is only the controller's greeting.
bool xboardMode(const CommandCall& call) {
  if (call.place != IN_CONSOLE) return true;
  xboardLoop();
  return false;
}

// Ends the loop that reads it. The analysis hands it back to the xboard loop, which says so
// in the trace.
bool quit(const CommandCall& call) {
  if (call.place == IN_XBOARD) logLine(TRACE_LEAVING);
  return false;
}

bool features(const CommandCall& call) {
  std::fputs(FEATURE_LINE, call.out);
  return true;
}

bool playWhite(const CommandCall&) {
  control.enginePlaysWhite = true;
  control.enginePlaysBlack = false;
  return true;
}

bool playBlack(const CommandCall&) {
  control.enginePlaysWhite = false;
  control.enginePlaysBlack = true;
  return true;
}

// "new" and the console's "reset". The analysis goes on from the start position; a game
// has the engine play Black, in xboard at full depth.
bool newGame(const CommandCall& call) {
  startPosition();
  if (call.place == BETWEEN_PASSES) return true;
  if (call.place == IN_XBOARD) control.maxDepth = DEEPEST_ITERATION;
  return playBlack(call);
}

// The game is over: the start position, the engine playing neither side. After a ponder
// search the depth limit goes too, and pondering waits for the next "hard".
bool gameOver(const CommandCall& call) {
  startPosition();
  forceMode();
  if (call.place == AFTER_PONDERING) {
    control.maxDepth = DEEPEST_ITERATION;
    control.ponderAllowed = 0;
  }
  return true;
}

bool force(const CommandCall&) {
  forceMode();
  return true;
}

bool playSideToMove(const CommandCall&) {
  control.enginePlaysWhite = pos.side == WHITE;
  control.enginePlaysBlack = pos.side == BLACK;
  return true;
}

bool setBoard(const CommandCall& call) {
  // Some GUIs park an engine with an empty board after analysis; an error would reach the
  // user as a dialog. The board stays as it was.
  if (call.place != IN_CONSOLE && placementIsEmpty(call.args)) {
    forceMode();
    return true;
  }
  if (!setupFromFen(call.args))
    std::fputs(call.place == IN_CONSOLE ? "Illegal position\n" : "tellusererror Illegal position\n", call.out);
  return true;
}

bool takeBack(const CommandCall&) {
  takeBackGameMove();
  return true;
}

bool takeBackTwo(const CommandCall&) {
  takeBackGameMove();
  takeBackGameMove();
  return true;
}

// "sd" limits the depth. A clock in force stays in force beside it, as xboard means it: a GUI
// that lifts an earlier limit with "sd 99" must not leave the engine ignoring its clock.
bool depthLimit(const CommandCall& call) {
  bool ok = false;
  const int depth = textToInt(call.args, &ok);
  if (ok) control.maxDepth = clampedDepth(depth);
  if (timeControl.mode == TIME_NONE && !timeControl.clockGiven) timeControl.mode = TIME_FIXED_DEPTH;
  return true;
}

bool timePerMove(const CommandCall& call) {
  readNumber(call.args, timeControl.seconds);
  control.maxDepth = DEEPEST_ITERATION;
  timeControl.mode = TIME_PER_MOVE;
  return true;
}

// In the xboard loop a new time control also lifts the depth limit of an earlier "sd".
bool level(const CommandCall& call) {
  parseLevel(call.args);
  if (call.place == IN_XBOARD) control.maxDepth = DEEPEST_ITERATION;
  return true;
}

bool engineClock(const CommandCall& call) {
  readNumber(call.args, timeControl.engineClock);
  timeControl.clockGiven = true;
  return true;
}

bool opponentClock(const CommandCall& call) {
  readNumber(call.args, timeControl.opponentClock);
  return true;
}

bool ponderOff(const CommandCall&) {
  allowPondering(false);
  return true;
}

bool ponderOn(const CommandCall&) {
  allowPondering(true);
  return true;
}

bool postXboard(const CommandCall&) {
  control.postMode = POST_XBOARD;
  return true;
}

bool postNone(const CommandCall&) {
  control.postMode = POST_NONE;
  return true;
}

bool ignoreLine(const CommandCall&) { return true; }

// Answered at once wherever it is read, so that the controller can tell where the engine is.
bool ping(const CommandCall& call) {
  std::fprintf(call.out, "pong %d\n", textToInt(call.args));
  std::fflush(call.out);
  return true;
}

bool printEval(const CommandCall& call) {
  startAtRoot();
  const int score = evaluate();
  std::fprintf(call.out, "eval=%d\n", pos.side == BLACK ? -score : score);
  return true;
}

bool analysis(const CommandCall&) {
  analyse();
  return true;
}

bool listMoves(const CommandCall& call) {
  Move list[MAX_MOVES];
  generateAll(list);
  printMoveList(list, call.out);
  return true;
}

bool showBoard(const CommandCall& call) {
  printBoard(call.out);
  return true;
}

bool perftCommand(const CommandCall& call) {
  std::string_view args = call.args;
  bool ok = false;
  const int depth = textToInt(nextWord(args), &ok);
  if (!ok) return true;
  const std::string_view fen = trimLeft(args);
  if (depth > MAX_PERFT_DEPTH) {
    std::fprintf(call.out, "Perft depth above %d\n", MAX_PERFT_DEPTH);
    return true;
  }
  if (!perft(depth, fen.empty() ? std::string_view(PERFT_FEN) : fen, call.out))
    std::fputs("Illegal position\n", call.out);
  return true;
}

bool benchCommand(const CommandCall& call) {
  bool ok = false;
  const int depth = textToInt(call.args, &ok);
  runBench(ok && depth >= 1 && depth <= DEEPEST_ITERATION ? depth : BENCH_DEPTH, call.out);
  return true;
}

constexpr int LOOPS = IN_CONSOLE | IN_XBOARD;

constexpr PollRule stop(int flag) { return {POLL_STOP, flag}; }
constexpr PollRule stopAndUse(int flag) { return {POLL_STOP_USE, flag}; }
constexpr PollRule USE{POLL_USE};

// Each row: the word, its handler, the places that run it, then what the pollers do with it
// while searching, analysing and pondering (left out: as a move, see PollAction). The
// engine's own search stops for what changes the game and leaves the line for the command
// loop, "force" taking the sides away at once. The analysis stops for every line but ".".
// Pondering acts at once on the clocks and "ping", ignores a set-up and a take-back, and
// stops for the rest.
constexpr Command COMMANDS[] = {
    {"xboard", xboardMode, LOOPS},
    {"protover", features, IN_XBOARD},
    {"new", newGame, IN_XBOARD | BETWEEN_PASSES, stop(SEARCH_GOT_NEW), stop(SEARCH_GOT_NEW), stop(PONDER_GOT_NEW)},
    {"reset", newGame, IN_CONSOLE},
    {"quit", quit, LOOPS | BETWEEN_PASSES, stop(SEARCH_GOT_EXIT), {}, stop(PONDER_GOT_QUIT)},
    {"exit", nullptr, 0, stop(SEARCH_GOT_EXIT), stop(SEARCH_GOT_EXIT)},
    {"result", gameOver, IN_CONSOLE | AFTER_PONDERING, {}, {}, stop(PONDER_GOT_RESULT)},
    {"force", force, LOOPS | WHILE_SEARCHING, stop(SEARCH_GOT_ABORT), stop(SEARCH_GOT_EXIT), stop(PONDER_GOT_FORCE)},
    // Pondering is not thinking on its own move: "?" then has nothing to hurry.
    {"?", nullptr, 0, stopAndUse(SEARCH_GOT_STOP), stopAndUse(SEARCH_GOT_STOP), USE},
    {".", nullptr, 0, {}, USE},
    {"white", playWhite, IN_CONSOLE},
    {"black", playBlack, IN_CONSOLE},
    {"go", playSideToMove, IN_XBOARD},
    {"setboard", setBoard, LOOPS | BETWEEN_PASSES, stop(SEARCH_GOT_ABORT), stop(SEARCH_GOT_SETBOARD), USE},
    {"undo", takeBack, LOOPS | BETWEEN_PASSES, stop(SEARCH_GOT_ABORT), stop(SEARCH_GOT_UNDO), USE},
    {"remove", takeBackTwo, IN_XBOARD, stop(SEARCH_GOT_ABORT)},
    {"sd", depthLimit, LOOPS},
    {"st", timePerMove, LOOPS},
    {"level", level, LOOPS | WHILE_PONDERING, {}, {}, USE},
    {"time", engineClock, IN_XBOARD | WHILE_PONDERING, {}, {}, USE},
    {"otim", opponentClock, IN_XBOARD | WHILE_PONDERING, {}, {}, USE},
    {"ping", ping, IN_XBOARD | WHILE_PONDERING | BETWEEN_PASSES, {}, {}, USE},
    {"easy", ponderOff, IN_XBOARD},
    {"hard", ponderOn, IN_XBOARD},
    // Thinking output is switched at once, also in the middle of a search.
    {"post", postXboard, IN_XBOARD | WHILE_SEARCHING | WHILE_ANALYSING | WHILE_PONDERING, USE, USE, USE},
    {"nopost", postNone, IN_XBOARD | WHILE_SEARCHING | WHILE_ANALYSING | WHILE_PONDERING, USE, USE, USE},
    // The controller's answers to the feature line: nothing to do.
    {"accepted", ignoreLine, IN_XBOARD | WHILE_SEARCHING | WHILE_ANALYSING | WHILE_PONDERING, USE, USE, USE},
    {"rejected", ignoreLine, IN_XBOARD | WHILE_SEARCHING | WHILE_ANALYSING | WHILE_PONDERING, USE, USE, USE},
    {"eval", printEval, IN_XBOARD},
    {"analyze", analysis, IN_XBOARD},
    {"tahy", listMoves, IN_CONSOLE},
    {"vypis", showBoard, IN_CONSOLE},
    {"perft", perftCommand, IN_CONSOLE},
    {"bench", benchCommand, IN_CONSOLE},
};

}  // namespace

const Command* findCommand(std::string_view word) {
  for (const Command& command : COMMANDS)
    if (command.word == word) return &command;
  return nullptr;
}

const Command* commandIn(std::string_view word, int place) {
  const Command* command = findCommand(word);
  return command && (command->places & place) ? command : nullptr;
}

bool runCommand(std::string_view word, std::string_view args, int place, std::FILE* out) {
  const Command* command = commandIn(word, place);
  return command ? command->run({args, place, out}) : true;
}

bool runCommandLine(std::string_view line, int place, std::FILE* out) {
  std::string_view rest = line;
  const std::string_view word = nextWord(rest);
  if (word.empty()) return true;
  if (const Command* command = commandIn(word, place)) return command->run({trimLeft(rest), place, out});
  if (place == IN_CONSOLE) playIfLegal(word, out);
  else if (playControllerMove(word) == NOT_A_MOVE)
    std::fprintf(out, "Unknown command!:%.*s\n", static_cast<int>(word.size()), word.data());
  return true;
}

ControllerMove playControllerMove(std::string_view word) {
  const Move move = parseMoveText(word);
  if (!move) return NOT_A_MOVE;
  if (isLegalMove(move) && playGameMove(move)) return MOVE_PLAYED;
  std::printf("Illegal move: %.*s\n", static_cast<int>(word.size()), word.data());
  return MOVE_REFUSED;
}

}  // namespace engine
