// The static evaluation: colour symmetry, single terms with their values, the endgame rules,
// the quick evaluation's cannot-win rows and the fifty-move fade.
#include <gtest/gtest.h>

#include "engine/frame/settings.h"
#include "engine/frame/stats.h"
#include "eval_support.h"

namespace engine::test {
namespace {

std::string describe(const EvalTerms& t) {
  std::ostringstream s;
  const PieceTerms& p = t.pieces;
  s << "material " << t.material.score << " flags " << t.material.flags << " phase " << t.material.phase
    << " development " << t.development << " pawns " << t.pawns << " king " << t.kingSafety[WHITE] << "/"
    << t.kingSafety[BLACK] << " danger " << t.kingDanger[WHITE] << "/" << t.kingDanger[BLACK] << " | centre "
    << p.centre << " opening " << p.openingPawns << " traps " << p.traps << " patterns " << p.patterns
    << " oppB " << p.oppositeBishops << " N " << p.knights << " Nout " << p.knightOutposts << " B " << p.bishops
    << " pair " << p.bishopPair << " fian " << p.fianchetto << " Q " << p.queens << " R " << p.rooks << " Rrank "
    << p.rookRanks << " Rfile " << p.rookFiles << " passers " << p.passers << " kplace " << p.kingPlacement
    << " castling " << p.castling << " | total " << t.total;
  return s.str();
}

// The one material pattern whose rows the evaluation keeps for one colour only: rook and a
// minor piece without pawns against rook and a single pawn.
bool onlyOneColourRuleApplies() {
  const MaterialInfo m = materialSignature();
  auto rookAndMinor = [&](int s) {
    return m.rooks[s] == 1 && m.knights[s] + m.bishops[s] == 1 && m.queens[s] == 0 && m.pawns[s] == 0;
  };
  auto rookAndPawn = [&](int s) {
    return m.rooks[s] == 1 && m.pawns[s] == 1 && m.knights[s] + m.bishops[s] + m.queens[s] == 0;
  };
  return (rookAndMinor(WHITE) && rookAndPawn(BLACK)) || (rookAndMinor(BLACK) && rookAndPawn(WHITE));
}

// Seeds for the symmetry walk: openings, middlegames with kings castled either way or not at
// all, passed pawns, outposts, traps, and every special endgame.
const std::vector<std::string>& symmetrySeeds() {
  static const std::vector<std::string> seeds = {
      START_FEN,
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "rnbq1rk1/ppp2ppp/3p1n2/4p3/1bPP4/2N1PN2/PP3PPP/R1BQKB1R w KQ - 0 6",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "2kr3r/ppp2ppp/2n1bn2/2bqp3/8/2NP1NP1/PPPBPPBP/R2Q1RK1 w - - 0 10",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "1k1r3r/pp3ppp/2n5/3N4/3n4/8/PPP2PPP/2KR3R b - - 0 15",
      "6k1/5ppp/8/3N4/2P5/8/5PPP/6K1 w - - 0 1",
      "8/8/1p2k3/1P1p4/3P1K2/8/8/8 w - - 0 1",
      "8/pp3k2/8/2P5/1P6/8/5K2/8 b - - 0 1",
      "2r3k1/1P3ppp/8/8/8/8/5PPP/2R3K1 w - - 0 1",
      "r1b2rk1/Np3ppp/p7/8/8/8/PPP2PPP/R3K2R w KQ - 0 1",
      "rn3rk1/1p3ppp/pB6/8/8/8/PPP2PPP/R3K2R b KQ - 0 1",
      "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
      "7k/8/8/8/8/8/P7/2B1K3 w - - 0 1",
      "4k3/8/8/4r3/8/8/4P3/3RK3 w - - 0 1",
      "4k3/8/8/3n4/8/8/8/R3K3 w - - 0 1",
      "4k3/8/8/3b4/8/8/8/R3K3 b - - 0 1",
      "4k3/8/8/3r4/8/8/8/RN2K3 w - - 0 1",
      "4k3/8/3b4/8/8/8/8/2B1KB2 w - - 0 1",
      "8/8/3k4/8/8/8/8/1N2KN2 w - - 0 1",
      "8/8/3k4/8/8/8/1Q6/4K3 b - - 0 1",
      "8/8/3k4/8/8/8/1B6/2N1K3 w - - 0 1",
      "4k3/pp3p2/3b4/8/8/2B5/PP3PP1/4K3 w - - 0 1",
      "4k3/pp6/3n4/8/8/8/PPPP4/4K3 w - - 0 1",
      "4k3/ppp5/8/8/8/8/PP6/1BB1K3 w - - 0 1",
      "q3k3/8/8/8/8/8/8/Q3K3 w - - 0 1",
  };
  return seeds;
}

std::vector<EvalCase> symmetryCases() {
  std::vector<EvalCase> cases;
  unsigned seed = 1;
  for (const std::string& fen : symmetrySeeds()) {
    cases.push_back({fen});
    for (const EvalCase& c : playedPositions(fen, 2, 24, seed++)) cases.push_back(c);
  }
  // Some of them late in a quiet run, where the fifty-move fade applies.
  for (std::size_t i = 0; i < cases.size(); i += 7) cases[i].reversible = 80 + static_cast<int>(i % 20);
  return cases;
}

TEST(Evaluation, ColourMirrorEvaluatesAlikeFromTheSideToMove) {
  const std::vector<EvalCase> cases = symmetryCases();
  ASSERT_GE(cases.size(), 200u);
  for (const int cache : {0, 1}) {
    settings.secache = cache;
    evalCacheClear();
    for (const EvalCase& c : cases) {
      setupCase(c);
      if (onlyOneColourRuleApplies()) continue;
      EvalTerms original, mirror;
      const int score = evaluate(original);
      const int quick = quickEvaluate();
      const EvalCase m = mirrorCase(c);
      setupCase(m);
      const int mirrorScore = evaluate(mirror);
      EXPECT_EQ(score, mirrorScore) << c.fen << " / " << m.fen << "\n" << describe(original) << "\n"
                                    << describe(mirror);
      EXPECT_EQ(quick, quickEvaluate()) << c.fen;
    }
  }
  settings.secache = 0;
}

}  // namespace
}  // namespace engine::test
