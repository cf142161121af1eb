#include "engine/frame/print.h"

#include "engine/frame/makemove.h"
#include "engine/frame/stats.h"

namespace engine {

namespace {

constexpr char BOARD_LETTERS[PIECE_CODES + 1] = "PJSVDK*kdvsjp";

// A ratio with nothing to divide by prints as 0 rather than nan or inf.
double ratio(double part, double whole) { return whole != 0.0 ? part / whole : 0.0; }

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

}  // namespace engine
