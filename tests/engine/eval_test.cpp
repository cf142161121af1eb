// The static evaluation: colour symmetry, single terms with their values, the endgame rules,
// the quick evaluation's cannot-win rows and the fifty-move fade.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/settings.h"
#include "engine/search/stats.h"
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
  static const std::vector<std::string> SEEDS = {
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
      "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1",
      "3k4/8/8/8/4P3/8/8/4K3 w - - 0 1",
      "8/1k6/8/5P2/8/8/8/4K3 b - - 0 1",
      "4k2r/pp6/8/8/8/8/8/RN2K3 w - - 0 1",
      "r3k3/p7/2n5/2n5/8/8/PPP5/R1N1K3 w - - 0 1",
      "4k2r/pp6/8/8/8/8/PP6/1NB1K3 w - - 0 1",
      "1k6/3q4/8/2brnr2/4K3/8/6R1/7Q w - - 0 1",
      "r1bqk2r/pp3ppp/3p4/3N4/4P3/8/PPP2PPP/R2QK2R w KQkq - 0 1",
      "2kr1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1",
  };
  return SEEDS;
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

// The sum the halving and cannot-win rules start from.
int unscaledTotal(const EvalTerms& t) {
  return t.material.score + t.development + t.pawns + t.kingSafety[WHITE] - t.kingSafety[BLACK] +
         pieceTermsSum(t.pieces);
}

EvalTerms termsOf(const std::string& fen) {
  setup(fen);
  EvalTerms t;
  evaluate(t);
  return t;
}

TEST(Evaluation, StartPositionIsLevel) {
  for (const char* fen : {START_FEN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"}) {
    setup(fen);
    EvalTerms t;
    EXPECT_EQ(evaluate(t), 0) << fen;
    EXPECT_EQ(quickEvaluate(), 0) << fen;
    EXPECT_EQ(t.development, 0);
    EXPECT_EQ(t.pawns, 0);
    EXPECT_EQ(t.material.phase, 0);
    EXPECT_EQ(pieceTermsSum(t.pieces), 0);
    EXPECT_EQ(t.kingSafety[WHITE], t.kingSafety[BLACK]);
    const PawnInfo& info = pawnLookup();
    for (int side : {WHITE, BLACK}) {
      EXPECT_EQ(info.shieldKing[side], 0);
      EXPECT_EQ(info.shieldQueen[side], 0);
      EXPECT_EQ(info.shieldCentre[side], 0);
    }
  }
}

// One term per row, read from the evaluation's parts.
TEST(Evaluation, SingleTermsHaveTheirValues) {
  struct Case {
    const char* fen;
    const char* term;
    int (*read)(const EvalTerms&);
    int expected;
  };
  auto traps = [](const EvalTerms& t) { return t.pieces.traps; };
  auto pair = [](const EvalTerms& t) { return t.pieces.bishopPair; };
  auto castling = [](const EvalTerms& t) { return t.pieces.castling; };
  auto development = [](const EvalTerms& t) { return t.development; };
  auto centre = [](const EvalTerms& t) { return t.pieces.centre; };
  auto opening = [](const EvalTerms& t) { return t.pieces.openingPawns; };
  auto patterns = [](const EvalTerms& t) { return t.pieces.patterns; };
  auto oppositeBishops = [](const EvalTerms& t) { return t.pieces.oppositeBishops; };
  auto fianchetto = [](const EvalTerms& t) { return t.pieces.fianchetto; };
  auto passers = [](const EvalTerms& t) { return t.pieces.passers; };
  auto kingPlacement = [](const EvalTerms& t) { return t.pieces.kingPlacement; };
  auto ranks = [](const EvalTerms& t) { return t.pieces.rookRanks; };
  auto files = [](const EvalTerms& t) { return t.pieces.rookFiles; };
  auto outposts = [](const EvalTerms& t) { return t.pieces.knightOutposts; };
  auto whiteDanger = [](const EvalTerms& t) { return t.kingDanger[WHITE]; };
  auto whiteKing = [](const EvalTerms& t) { return t.kingSafety[WHITE]; };
  auto whiteShield = [](const EvalTerms& t) { return t.shieldPenalty[WHITE]; };
  const Case cases[] = {
      // Knight on a7 hemmed in by a6 and b7, c8 covered by the king; the h-side twin; Black's.
      {"3k4/Np6/p7/8/8/8/8/4K3 w - - 0 1", "knight a7", traps, -50},
      {"4k3/6pN/7p/8/8/8/8/4K3 w - - 0 1", "knight h7", traps, -50},
      {"4k3/8/8/8/8/P7/nP6/3K4 w - - 0 1", "black knight a2", traps, 50},
      {"4k3/Np6/p7/8/8/8/8/4K3 w - - 0 1", "knight a7, c8 free", traps, 0},
      {"N2k4/p7/8/8/8/8/8/4K3 w - - 0 1", "knight a8", traps, -50},
      {"4k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", "bishop a7", traps, -150},
      {"4k3/8/B1p5/1p6/3n4/8/8/4K3 w - - 0 1", "bishop a6", traps, -150},
      {"4k3/8/B7/1p6/3n4/8/8/4K3 w - - 0 1", "bishop a6, no pawn guard", traps, 0},
      // Bishop pair: 20 in the opening and middlegame, 30 later.
      {"rn1qk1nr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "pair, phase 0", pair, 20},
      {"4k3/pppp4/8/8/8/8/8/2B1KB2 w - - 0 1", "pair, phase 4", pair, 30},
      // Castling: king side 15, queen side 10, both rights gone without castling -20.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w kq - 0 1", "castled king side", castling, 15},
      {"2kr1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", "black castled queen side", castling, -10},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kq - 0 1", "rights gone", castling, -20},
      // Development: queen out with four minors home costs 15 more than Black's 20.
      {"rnbqkbnr/pppppppp/8/8/8/5Q2/PPPPPPPP/RNB1KBNR w KQkq - 0 1", "queen out", development, -15},
      // c-pawn behind d4 with a knight on c3: -15, one minor out: -10; Black's four home: -20.
      {"rnbqkbnr/pppppppp/8/8/3P4/2N5/PPP1PPPP/R1BQKBNR w KQkq - 0 1", "blocked c-pawn", development, -5},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "pawn e4", centre, 10},
      // e4 attacked by d5 and unguarded: 5; d5 guarded by e6: 10.
      {"rnbqkbnr/ppp2ppp/4p3/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", "contested centre", centre, -5},
      // d3 backward in front of no Black d-pawn (weak), c4 but no e-pawn, and f4 hits d3.
      {"r1bqkb1r/ppp2ppp/8/4p3/2P2n2/3P4/PP3PPP/RNBQKBNR w KQkq - 0 1", "attacked d3", opening, -40},
      {"rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "d2 and e2 at home", patterns, -30},
      // d2 and e2 -30, d2 blocked by the d3 bishop -40, c1 shut in -40; Black's d7 and e7 -30.
      {"rnbqkbnr/pppppppp/8/8/8/3B4/PPPPPPPP/RNBQK1NR w KQkq - 0 1", "blocked d2", patterns, -80},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1KNR w kq - 0 1", "rook h1 shut in", patterns, -40},
      // White pawns a3, b2 on dark squares e6's bishop never reaches; Black's b7 on light.
      {"4k3/pp6/4b3/8/8/P1B5/1P6/4K3 w - - 0 1", "opposite bishops", oppositeBishops, 5},
      // Castled king side, g3 pushed, no light bishop, Black queen on, f4 knight hits g2.
      {"r1b1k2r/ppppqppp/2n5/8/5n2/6P1/PPPPPP1P/RNBQ1RK1 w kq - 0 1", "fianchetto hole", fianchetto, -15},
      // Rook on the seventh with the king on the eighth, on a file without pawns.
      {"4k3/R6p/8/8/8/8/1P1K4/7r w - - 0 1", "rook a7 rank", ranks, 25},
      {"4k3/R6p/8/8/8/8/1P1K4/7r w - - 0 1", "rook a7 file", files, 10},
      {"4k3/RR5p/8/8/8/8/1P1K4/7r w - - 0 1", "rooks a7 b7", ranks, 50},
      // Knight on d5: no enemy pawn can ever chase it, and e4 guards it.
      {"r1bqk2r/pp3ppp/3p4/3N4/4P3/8/PPP2PPP/R2QK2R w KQkq - 0 1", "outpost d5", outposts, 15},
      // d5 in front of Black's isolated d6, with no White pawn guarding the knight.
      {"r1bqk2r/pp3ppp/3p4/3N4/8/8/PPP2PPP/R2QK2R w KQkq - 0 1", "unguarded outpost", outposts, 5},
      // Doubled rooks on a file without pawns: 20, unless the Black king stands beside it.
      {"7k/p7/8/8/8/8/3R4/3R2K1 w - - 0 1", "doubled rooks", files, 20},
      {"2k5/p7/8/8/8/8/3R4/3R2K1 w - - 0 1", "doubled rooks, king beside", files, 0},
      // Half-open a-file 5, weak a7 on it 5; open d-file 10; rooks side by side on the first 5.
      {"4k3/p7/8/8/8/8/8/R2R2K1 w - - 0 1", "two rooks, files", files, 20},
      {"4k3/p7/8/8/8/8/8/R2R2K1 w - - 0 1", "two rooks, rank", ranks, 5},
      // Passed a5 with the Black king seven files away 30, the only passer with rooks on 10.
      {"r6k/5ppp/8/P7/8/8/5PPP/R5K1 w - - 0 1", "passer, rooks on", passers, 40},
      {"7k/5ppp/8/P7/8/8/5PPP/6K1 w - - 0 1", "passer, pawns only", passers, 130},
      // Kings: centre tables (g1 -15, Black's h8 -20); to the wing the enemy majority is on.
      {"7k/5ppp/8/P7/8/8/5PPP/6K1 w - - 0 1", "kings central", kingPlacement, 5},
      {"4k3/ppp5/8/8/8/8/5PPP/4K3 w - - 0 1", "kings to the majorities", kingPlacement, -18},
      {"4k3/8/8/8/8/8/P7/4K2n w - - 0 1", "king to its passer", kingPlacement, -18},
      // King on e4 surrounded: danger 4 + 3 open files + storm 7 + 10 around + 9 in front + kinds 3.
      {"1k6/3q4/8/2brnr2/4K3/8/6R1/7Q w - - 0 1", "danger", whiteDanger, 36},
      {"1k6/3q4/8/2brnr2/4K3/8/6R1/7Q w - - 0 1", "shield, centre, no pawns", whiteShield, 55},
      {"1k6/3q4/8/2brnr2/4K3/8/6R1/7Q w - - 0 1", "danger 30 or more", whiteKing, -55 - 600},
  };
  for (const Case& c : cases) {
    const EvalTerms t = termsOf(c.fen);
    EXPECT_EQ(c.read(t), c.expected) << c.term << ": " << c.fen << "\n" << describe(t);
  }
}

TEST(Evaluation, KingSafetyNeedsTheEnemyQueenAndAnotherPiece) {
  // Black has a queen but nothing else: White's king is not examined, however exposed.
  EvalTerms t = termsOf("1k6/3q4/8/8/4K3/8/6R1/7Q w - - 0 1");
  EXPECT_EQ(t.kingSafety[WHITE], 0);
  EXPECT_NE(t.kingSafety[BLACK], 0);
  t = termsOf("1k6/3r4/8/8/4K3/8/6R1/7Q w - - 0 1");
  EXPECT_EQ(t.kingSafety[WHITE], 0);
}

TEST(Evaluation, PawnTableHitAfterAPieceMove) {
  setup("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  stats = SearchStats{};
  const int before = evaluate();
  EXPECT_EQ(stats.pawnEval, 1u);
  EXPECT_EQ(stats.pawnEvalHit, 0u);
  ASSERT_TRUE(playGameMove(parseMoveText("f1b5")));
  evaluate();
  EXPECT_EQ(stats.pawnEval, 2u);
  EXPECT_EQ(stats.pawnEvalHit, 1u);
  ASSERT_TRUE(takeBackGameMove());
  evalCacheClear();  // or the position's memo answers without the pawn table
  EXPECT_EQ(evaluate(), before);
  EXPECT_EQ(stats.pawnEvalHit, 2u);
}

TEST(Evaluation, APositionMetAgainGetsTheSameScoreAndOtherCastlingRightsAFreshOne) {
  // The keys leave the rights out, and a side that can still castle neither way loses a little.
  // Each FEN is evaluated twice in a row, so the second answer comes from what the first left.
  const char* const fens[] = {
      "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 5",
      "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w kq - 4 5",
      "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 5",
  };
  std::vector<int> scores;
  for (const char* fen : fens) {
    setup(fen);
    EvalTerms terms;
    const int fresh = evaluate(terms);
    EXPECT_EQ(evaluate(), fresh) << fen;
    EXPECT_EQ(evaluate(), fresh) << fen;
    scores.push_back(fresh);
  }
  EXPECT_LT(scores[1], scores[0]);
  EXPECT_EQ(scores[2], scores[0]);
}

TEST(Evaluation, CacheCountsOneHitForTheSamePositionTwice) {
  setup("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  const int plain = evaluate();
  settings.evaluationCache = 1;
  evalCacheClear();
  stats = SearchStats{};
  EXPECT_EQ(evaluate(), plain);
  EXPECT_EQ(evaluate(), plain);
  EXPECT_EQ(stats.evalCProbe, 2u);
  EXPECT_EQ(stats.evalCHits, 1u);
  // The cached score is taken before the fifty-move fade, which applies on the way out.
  pos.reversible[pos.ply] = 90;
  EXPECT_EQ(evaluate(), plain * 4 / 10);
  EXPECT_EQ(stats.evalCHits, 2u);
  settings.evaluationCache = 0;
}

TEST(Evaluation, EndgameRules) {
  struct Case {
    const char* fen;
    int expected;  // side to move's view
    int flags;     // flags that must be among those set
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, DEAD_DRAW},
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 0, DEAD_DRAW},
      {"4k3/8/3b4/8/8/8/8/4K3 w - - 0 1", 0, DEAD_DRAW},
      {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", 0, WHITE_CANNOT_WIN},
      {"1n2kn2/8/8/8/8/8/8/4K3 w - - 0 1", 0, BLACK_CANNOT_WIN},
      // K+B v K+R: cannot win either way, a draw.
      {"4k3/8/8/3r4/8/8/8/2B1K3 w - - 0 1", 0, DEAD_DRAW | WHITE_CANNOT_WIN | BLACK_CANNOT_WIN},
      {"4k3/8/8/3r4/8/8/8/RN2K3 w - - 0 1", 0, WHITE_CANNOT_WIN},
      {"4k3/8/3b4/8/8/8/8/2B1KB2 w - - 0 1", 0, WHITE_CANNOT_WIN},
      // K+P v K: e6 is a key square for e4 (pawn worth 108, plus 800).
      {"3k4/8/4K3/8/4P3/8/8/8 w - - 0 1", 908, SKIP_POSITIONAL},
      {"3k4/8/8/8/4P3/8/8/4K3 w - - 0 1", 108, SKIP_POSITIONAL},
      // Black's king is outside the f5 pawn's square with White to move, inside with Black to move.
      {"8/1k6/8/5P2/8/8/8/4K3 w - - 0 1", 907, SKIP_POSITIONAL},
      {"8/1k6/8/5P2/8/8/8/4K3 b - - 0 1", -107, SKIP_POSITIONAL},
      {"8/1K6/8/2k5/P7/8/8/8 b - - 0 1", -902, SKIP_POSITIONAL},
      {"4k3/8/8/8/8/8/p7/6K1 w - - 0 1", -905, SKIP_POSITIONAL},
      // Wrong bishop: a8 is light, c1 dark.
      {"1k6/8/8/8/8/8/P7/2B1K3 w - - 0 1", 0, WHITE_CANNOT_WIN},
      // K+R+P v K+R: the defending king in front halves (109 / 2); past it the score doubles.
      {"3k4/8/8/4P3/4K3/8/8/R6r w - - 0 1", 54, HALVE_WHITE | SKIP_POSITIONAL},
      {"8/4P3/8/3k4/8/8/4K3/R6r w - - 0 1", 222, SKIP_POSITIONAL},
      // Mop-up: queen 950, kingCentre e1 0, kingEdge d6 -10.
      {"8/8/3k4/8/8/8/1Q6/4K3 b - - 0 1", -940, SKIP_POSITIONAL},
      // Bishop and knight 644 with the dark bishop's corner table: 15 on d6.
      {"8/8/3k4/8/8/8/1B6/2N1K3 w - - 0 1", 659, SKIP_POSITIONAL},
  };
  for (const Case& c : cases) {
    setup(c.fen);
    EvalTerms t;
    EXPECT_EQ(evaluate(t), c.expected) << c.fen << "\n" << describe(t);
    EXPECT_EQ(materialSignature().flags & c.flags, c.flags) << c.fen;
  }
}

TEST(Evaluation, HalvingRulesScaleTheWholeTotal) {
  struct Case {
    const char* fen;
    int flags;
  };
  const Case cases[] = {
      {"4k3/8/8/3r4/8/8/8/1N2K3 w - - 0 1", HALVE_BLACK | WHITE_CANNOT_WIN},  // K+N v K+R
      {"4k3/8/8/3n4/8/8/8/R3K3 w - - 0 1", HALVE_WHITE | BLACK_CANNOT_WIN},   // K+R v K+N
      {"4k3/pp6/4b3/8/8/2B5/PP6/4K3 w - - 0 1", ONE_BISHOP_EACH | OPPOSITE_BISHOPS},
  };
  for (const Case& c : cases) {
    const EvalTerms t = termsOf(c.fen);
    EXPECT_EQ(t.material.flags & c.flags, c.flags) << c.fen;
    EXPECT_NE(unscaledTotal(t), 0) << c.fen;
    EXPECT_EQ(t.total, unscaledTotal(t) / 2) << c.fen << "\n" << describe(t);
  }
  // Bishops on one colour: noted, not halved.
  const EvalTerms same = termsOf("4k3/pp6/3b4/8/8/2B5/PP6/4K3 w - - 0 1");
  EXPECT_EQ(same.material.flags, ONE_BISHOP_EACH);
  EXPECT_EQ(same.total, unscaledTotal(same));
}

TEST(Evaluation, ImbalanceCorrections) {
  struct Case {
    const char* fen;
    int correction;
  };
  const Case cases[] = {
      // Black's extra knight against two extra White pawns, rooks and queens equal.
      {"r3k3/p7/2n5/2n5/8/8/PPP5/R1N1K3 w - - 0 1", -40},
      {"r1n1k3/ppp5/8/8/2N5/2N5/P7/R3K3 w - - 0 1", 40},
      // Two White minor pieces against Black's extra rook.
      {"4k2r/pp6/8/8/8/8/PP6/1NB1K3 w - - 0 1", 60},
      {"1nb1k3/pp6/8/8/8/8/PP6/4K2R w - - 0 1", -60},
  };
  for (const Case& c : cases) {
    setup(c.fen);
    EXPECT_EQ(materialSignature().score - pos.material, c.correction) << c.fen;
  }
}

// Rook and minor piece without pawns against rook and pawns halves White's advantage from one
// pawn on, Black's only from two: the rows are kept as they are, one colour each.
TEST(Evaluation, RookAndMinorAgainstRookAndPawnsIsOneSided) {
  setup("4k2r/p7/8/8/8/8/8/RN2K3 w - - 0 1");
  EXPECT_TRUE(materialSignature().flags & HALVE_WHITE);
  setup("rn2k3/8/8/8/8/8/P7/4K2R b - - 0 1");
  EXPECT_FALSE(materialSignature().flags & HALVE_BLACK);
  setup("rn2k3/8/8/8/8/8/PP6/4K2R b - - 0 1");
  EXPECT_TRUE(materialSignature().flags & HALVE_BLACK);
}

// Each row of the quick evaluation's cannot-win table, and its colour-mirror.
TEST(QuickEvaluation, CannotWinRows) {
  struct Case {
    const char* fen;
    bool zero;  // else the material-and-placement sum from the side to move's view
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", true},
      {"4k3/8/8/3p4/8/8/8/1N2K3 w - - 0 1", true},   // a knight cannot win against a pawn
      {"4k3/8/8/3q4/8/8/8/1N2K3 w - - 0 1", false},  // ... but the queen can
      {"4k3/8/8/3n4/8/8/8/R3K3 w - - 0 1", true},
      {"4k3/8/8/3b4/8/8/8/R3K3 b - - 0 1", true},
      {"4k3/8/8/3r4/8/8/8/1N2K3 w - - 0 1", true},
      {"4k3/8/3b4/8/8/8/8/2B1KB2 w - - 0 1", true},
      {"4k3/8/8/3r4/8/8/8/RN2K3 w - - 0 1", true},
      {"4k3/8/8/3r4/8/8/8/RB2K3 b - - 0 1", true},
      {"4k3/8/8/8/8/8/8/1B2KB2 w - - 0 1", false},
      {"4k3/8/8/8/8/8/P7/1N2K3 w - - 0 1", false},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},
      {"4k3/8/8/3r4/8/8/8/RQ2K3 w - - 0 1", false},
      {"4k3/8/8/3r4/8/8/P7/RN2K3 w - - 0 1", false},
      {"4k3/8/8/3n4/8/8/8/RB2K3 w - - 0 1", false},
  };
  for (const Case& c : cases)
    for (const std::string& fen : {std::string(c.fen), mirrorFen(c.fen)}) {
      setup(fen);
      const int sum = pos.side == WHITE ? pos.material : -pos.material;
      if (!c.zero) {
        ASSERT_NE(sum, 0) << fen;
      }
      EXPECT_EQ(quickEvaluate(), c.zero ? 0 : sum) << fen;
    }
}

TEST(Evaluation, FiftyMoveFade) {
  const std::pair<int, int> fixed[] = {{80, 90}, {81, 90}, {82, 80}, {90, 40}, {96, 10}, {97, 10}, {98, 0}, {99, 0}};
  for (const auto& [count, scaled] : fixed) EXPECT_EQ(fiftyScale(100, count), scaled) << count;
  EXPECT_EQ(fiftyScale(-15, 90), -6);  // towards zero
  EXPECT_EQ(fiftyScale(77, 79), 77);

  for (const char* fen : {"r1bqkbnr/pppp1ppp/2n5/8/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3",
                          "8/8/3k4/8/8/8/1Q6/4K3 b - - 0 1", "3k4/8/4K3/8/4P3/8/8/8 w - - 0 1"}) {
    setup(fen);
    const int full = evaluate(), quick = quickEvaluate();
    ASSERT_NE(quick, 0);
    for (const int count : {79, 80, 81, 85, 90, 97, 98, 99, 100, 130}) {
      pos.reversible[pos.ply] = count;
      const int expectedFull = count >= 100 ? 0 : fiftyScale(full, count);
      const int expectedQuick = count >= 100 ? 0 : fiftyScale(quick, count);
      EXPECT_EQ(evaluate(), expectedFull) << fen << " at " << count;
      EXPECT_EQ(quickEvaluate(), expectedQuick) << fen << " at " << count;
    }
  }
}

TEST(Evaluation, GamePhase) {
  struct Case {
    const char* fen;
    int phase;
  };
  const Case cases[] = {
      {START_FEN, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 4},
      {"r2qk3/8/8/8/8/8/8/R2QK3 w - - 0 1", 2},        // 62 - 28 = 34, queens on both sides
      {"r2rk3/5n2/8/8/8/8/8/R2QK3 w - - 0 1", 3},      // 62 - 27 = 35, one queen
      {"r1bnkr2/8/8/8/8/8/8/RNB1KR2 w - - 0 1", 3},    // 62 - 32 = 30
      {"r1bnkr2/8/8/8/8/8/8/RNBNKR2 w - - 0 1", 2},    // 62 - 35 = 27
      {"3qkbnr/8/8/8/8/8/8/3QKBNR w - - 0 1", 1},      // 62 - 40 = 22
      // Ten queens weigh 9 each like any other queen.
      {"qqqqq1k1/8/8/8/8/8/8/QQQQQ1K1 w - - 0 1", 0},
  };
  for (const Case& c : cases) {
    setup(c.fen);
    EXPECT_EQ(gamePhase(), c.phase) << c.fen;
    EXPECT_EQ(materialSignature().phase, c.phase) << c.fen;
  }
}

// Positions reached by make/unmake (lists reordered, sums kept incrementally) evaluate as the
// same positions set up afresh.
TEST(Evaluation, ReachedPositionsEvaluateAsSetUpOnes) {
  struct Seen {
    EvalCase position;
    int score;
  };
  std::vector<Seen> seen;
  for (const std::string& fen : walkPositions()) {
    setup(fen);
    int node = 0;
    walkTree(2, [&](int) {
      if (node++ % 23 != 0) return;
      Seen s;
      s.position = EvalCase{fenOf(), pos.castled, pos.reversible[pos.ply]};
      s.score = evaluate();
      seen.push_back(s);
    });
  }
  ASSERT_GT(seen.size(), 50u);
  for (const Seen& s : seen) {
    setupCase(s.position);
    EXPECT_EQ(evaluate(), s.score) << s.position.fen;
  }
}

TEST(Evaluation, ColourMirrorEvaluatesAlikeFromTheSideToMove) {
  const std::vector<EvalCase> cases = symmetryCases();
  ASSERT_GE(cases.size(), 200u);
  for (const int cache : {0, 1}) {
    settings.evaluationCache = cache;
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
  settings.evaluationCache = 0;
}

}  // namespace
}  // namespace engine::test
