#include "engine/frame/print.h"

#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/base/os_console.h"
#include "engine/base/trace_labels.h"
#include "engine/board/makemove.h"
#include "engine/frame/clock.h"
#include "engine/frame/controller.h"
#include "engine/search/root.h"
#include "engine/search/stats.h"

namespace engine {

namespace {

constexpr char BOARD_LETTERS[PIECE_CODES + 1] = "PJSVDK*kdvsjp";

// A ratio with nothing to divide by prints as 0 rather than nan or inf.
double ratio(double part, double whole) { return whole != 0.0 ? part / whole : 0.0; }

int wholeSecondsTimes100() { return static_cast<int>(elapsedSeconds()) * 100; }

// Room for the head, the move pondered on and a full variation of 6-byte moves.
constexpr int THINKING_BYTES = 96 + (MAX_PLY + 1) * 6;

struct ThinkingLine {
  char text[THINKING_BYTES];
  int length;
};

// "depth score time nodes " and the variation, each move followed by a blank, after an
// optional prefix; while pondering the variation starts with the move pondered on. Built in
// place: the search allocates nothing.
ThinkingLine thinkingLine(const char* prefix, int centiseconds) {
  const SearchResult& r = publishedResult();
  ThinkingLine line;
  line.length = std::snprintf(line.text, sizeof line.text, "%s%d %d %d %d ", prefix, r.depth, r.score,
                              centiseconds, static_cast<int>(nodeCount));
  auto append = [&](Move m) {
    char move[6];
    moveToText(m, move);
    for (const char* c = move; *c; ++c) line.text[line.length++] = *c;
    line.text[line.length++] = ' ';
  };
  if (isPondering() && pos.gamePly > 0) append(pos.history[pos.gamePly - 1].move);
  for (int i = 0; i < r.length && i < MAX_PLY; ++i) append(r.pv[i]);
  line.text[line.length++] = '\n';
  return line;
}

}  // namespace

void printBoard(std::FILE* out) {
  std::fputs("----------\n", out);
  for (int rank = 7; rank >= 0; --rank) {
    std::fputc('|', out);
    for (int file = 0; file < 8; ++file) std::fputc(BOARD_LETTERS[pos.board[makeSquare(file, rank)]], out);
    std::fputs("|\n", out);
  }
  std::fputs("----------\n", out);
  std::fputs("Na tahu:", out);
  std::fputs(pos.side == WHITE ? "bily\n\n" : "cerny\n\n", out);
}

void printMoveList(const Move* list, std::FILE* out) {
  int count = 0;
  for (; list[count]; ++count) std::fprintf(out, "%s ", moveToText(list[count]).c_str());
  std::fprintf(out, "\ncelkem:%d\n\n", count);
}

void printStatistics(double elapsed, std::FILE* out) {
  const SearchStats& s = stats;
  const double nodes = nodeCount;
  std::fprintf(out, "threat:%u single:%u pawnpush:%u check:%u recap:%u\n", s.threatExt, s.singleExt,
               s.pawnPushExt, s.checkExt, s.recapExt);
  std::fprintf(out, "hashProbes:%u hashHits:%u eff:%f moves:%u used:%u\n", s.hashProbes, s.hashHits,
               ratio(s.hashHits, s.hashProbes), s.hashMoves, s.hashUsed);
  std::fprintf(out, "futil:%u efutil:%u red:%u\n", s.futil, s.efutil, s.reductions);
  std::fprintf(out, "ffh:%f\n", ratio(s.failHighsFirst, s.failHighs));
  std::fprintf(out, "pawnEval:%u pawnEvalHit:%u eff:%f\n", s.pawnEval, s.pawnEvalHit,
               ratio(s.pawnEvalHit, s.pawnEval));
  std::fprintf(out, "evalCProbe:%u evalCHits:%u eff:%f\n", s.evalCProbe, s.evalCHits,
               ratio(s.evalCHits, s.evalCProbe));
  std::fprintf(out, "nodes:%u v %.3fs ABnodes:%u Qnodes:%u Qs/all:%f\n", nodeCount, elapsed, nodeCount - s.qnodes,
               s.qnodes, ratio(s.qnodes, nodes));
  std::fprintf(out, "nps:%.3f\n", ratio(nodes, elapsed));
}

void printThinking(bool arrow) {
  if (!control.searchOutput) return;
  if (control.postMode == POST_XBOARD) {
    const int centiseconds =
        isPondering() ? wholeSecondsTimes100() : static_cast<int>(elapsedSeconds() * 100.0);
    const ThinkingLine line = thinkingLine("", centiseconds);
    // Straight to the descriptor, so it is not held up; buffered replies go first.
    std::fflush(stdout);
    writeOutput(line.text, line.length);
  } else if (control.postMode == POST_CONSOLE) {
    const SearchResult& r = mainResult;
    std::printf("%d ", r.depth);
    if (arrow) std::printf("-> ");
    std::printf("%.2f %.3f %d ", r.score / 100.0, elapsedSeconds(), static_cast<int>(nodeCount));
    for (int i = 0; i < r.length; ++i) std::printf("%s ", moveToText(r.pv[i]).c_str());
    std::printf("\n");
  }
}

void logIteration() {
  if (!control.searchOutput) return;
  const char* label = isPondering() ? TRACE_PONDER_THINKING : TRACE_TO_CONTROLLER;
  const ThinkingLine line = thinkingLine(label, wholeSecondsTimes100());
  logRecord(std::string_view(line.text, static_cast<std::size_t>(line.length)));
  std::fflush(stdout);
}

void logPosition() {
  std::string text = positionText();
  // The trace keeps its own form when no castling right is left: an empty word, then "-".
  const std::size_t side = text.find(' ');
  if (text.compare(side + 2, 3, " - ") == 0) text.insert(side + 2, " ");
  logRecord(text + '\n');
}

}  // namespace engine
