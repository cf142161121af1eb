// The search through its own interfaces: mates and draws at fixed depth, the game's own
// repetitions through the table, the null-move rule, the settings at their extremes, and the
// line kept after the engine's move.
#include <gtest/gtest.h>

#include <climits>

#include "engine/frame/xboard.h"
#include "search_support.h"

namespace engine::test {
namespace {

TEST(Search, FindsMatesWithScoresCountedFromTheRoot) {
  struct Case {
    const char* fen;
    int depth;
    int movesToMate;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 4, 1},
      {"2k5/8/1K6/8/8/8/8/1Q6 w - - 0 1", 5, 2},
      {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 5, 2},
      {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 6, 3},
      {"7k/5Q2/8/6K1/8/8/8/8 w - - 0 1", 6, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const SearchResult& r = searchTo(c.fen, c.depth);
    const int matePly = 2 * c.movesToMate - 1;
    EXPECT_EQ(r.score, MATE_SCORE - matePly);
    ASSERT_EQ(r.length, matePly);
    // The variation is legal and ends in mate.
    for (int i = 0; i < r.length; ++i) {
      const std::vector<Move> legal = legalMoves();
      ASSERT_NE(std::find(legal.begin(), legal.end(), r.pv[i]), legal.end()) << i;
      ASSERT_TRUE(playGameMove(r.pv[i]));
    }
    EXPECT_TRUE(isCheckmate());
  }
}

TEST(Search, StalemateAndPerpetualCheckScoreZero) {
  // Black to move has no move and is not in check: nothing is published.
  const SearchResult& stalemate = searchTo("k7/8/1Q6/8/8/8/8/7K b - - 0 1", 5);
  EXPECT_EQ(stalemate.score, 0);
  EXPECT_EQ(stalemate.length, 0);
  // Two pieces down, White saves itself by checking from e8 and h5 for ever.
  const SearchResult& perpetual = searchTo("6k1/6p1/5p2/8/8/8/qr3PPP/4Q1K1 w - - 0 1", 6);
  EXPECT_EQ(perpetual.score, 0);
  ASSERT_GE(perpetual.length, 5);
  EXPECT_EQ(moveToText(perpetual.pv[0]), "e1e8");
  EXPECT_EQ(moveToText(perpetual.pv[2]), "e8h5");
}

TEST(Search, GamePositionsSinceTheLastPawnMoveAreDraws) {
  const char* fen = "q3k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1";  // White far behind
  const int fresh = searchTo(fen, 5).score;
  EXPECT_LT(fresh, -300);

  // The same position after a knight and a rook went out and back: returning to a position
  // of the game draws, and White takes it.
  searchDefaults();
  setup(fen);
  for (const char* text : {"g1f3", "a8a7", "f3g1", "a7a8"}) ASSERT_TRUE(playGameMove(parseMoveText(text)));
  clearPv();
  prepareSearch();
  iterate(5);
  EXPECT_EQ(mainResult.score, 0);
  EXPECT_EQ(moveToText(mainResult.pv[0]), "g1f3");

  // The search stored over none of the game's entries.
  for (int i = 0; i < pos.gamePly; ++i) {
    const GameEntry& e = pos.history[i];
    const TtEntry& slot = ttTable[e.keyB & ttMask];
    EXPECT_EQ(slot.checkKey, e.keyA) << i;
    EXPECT_EQ(slot.flags, TT_GAME_HISTORY | TT_EXACT) << i;
    EXPECT_EQ(slot.depth, TT_HISTORY_DEPTH) << i;
  }
}

TEST(Search, NullMoveIsNotTriedWhereItCannotBeTrusted) {
  searchDefaults();
  struct Case {
    const char* fen;
    int ply, depth, beta, flags;
    bool followPv, tableAllows, expected;
  };
  const char* middle = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  const Case cases[] = {
      {middle, 2, 2, 0, NULL_OK, false, true, true},
      {middle, 1, 5, 0, NULL_OK, false, true, false},               // ply 1
      {middle, 0, 5, 0, NULL_OK, false, true, false},               // ply 0
      {middle, 3, 1, 0, NULL_OK, false, true, false},               // depth 1
      {middle, 3, 5, 0, 0, false, true, false},                     // right after a null move
      {middle, 3, 5, 0, NULL_OK, true, true, false},                // following the last variation
      {middle, 3, 5, 0, NULL_OK, false, false, false},              // the table says it fails low
      {middle, 3, 5, 27000, NULL_OK, false, true, false},           // mate scores in the window
      {middle, 3, 5, -27000, NULL_OK, false, true, false},
      {"4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1", 3, 5, 0, NULL_OK, false, true, false},      // pawns only
      {"4k3/pppp4/8/8/8/8/PPPP4/4K2R b - - 0 1", 3, 5, 0, NULL_OK, false, true, false},     // Black: pawns
      {"4k3/pppp4/8/8/8/8/PPPP4/4K2R w - - 0 1", 3, 5, 0, NULL_OK, false, true, true},
      {"4k3/8/8/8/8/8/8/R3K2r w - - 0 1", 3, 5, 0, NULL_OK, false, true, false},            // in check
  };
  for (const Case& c : cases) {
    setup(c.fen);
    pos.ply = c.ply;
    tree.ply[c.ply].inCheck = CHECK_UNKNOWN;
    tree.followPv = c.followPv;
    EXPECT_EQ(nullMoveAllowed(c.depth, c.beta, c.flags, c.tableAllows), c.expected)
        << c.fen << " ply " << c.ply << " depth " << c.depth << " flags " << c.flags;
  }
  startAtRoot();
  tree.followPv = false;
}

// The settings file may hold any int. The largest lazy-evaluation margin makes every stand pat
// exact, as switching the lazy evaluation off does; a recapture extension of a ply or more
// extends by one ply. The smallest values make every stand pat lazy and extend nothing.
TEST(Search, SettingsAtTheEndsOfTheIntRange) {
  const std::string fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  auto search = [&](int lazy, int lazyMargin, int recaptureSize) {
    searchDefaults();
    settings.lazyEvaluation = lazy;
    settings.lazyEvaluationMargin = lazyMargin;
    settings.recaptureExtension = 1;
    settings.recaptureExtensionSize = recaptureSize;
    setup(fen);
    clearPv();
    prepareSearch();
    iterate(FIRST_ITERATION);
    return std::make_pair(mainResult.score, nodeCount);
  };
  EXPECT_EQ(search(1, INT_MAX, 8), search(0, 150, 8));
  EXPECT_EQ(search(1, 150, INT_MAX), search(1, 150, ONE_PLY));
  EXPECT_GT(search(1, -INT_MAX, -INT_MAX).second, 0u);
  searchDefaults();
}

// After the engine's move in the xboard loop the root's line starts two plies on, with the
// move the engine expects to play next.
TEST(Search, TheEnginesMoveLeavesTheRestOfItsLineForTheNextSearch) {
  searchDefaults();
  InputFromController input("");  // connected, and silent
  testing::internal::CaptureStdout();
  xboardEnter();
  ASSERT_TRUE(xboardCommand("setboard r4rk1/pp3ppp/2n1b3/q1pp2B1/8/P1Q2NP1/1PP1PP1P/2KR3R w - - 0 15"));
  ASSERT_TRUE(xboardCommand("sd 6"));
  ASSERT_TRUE(xboardCommand("go"));
  ASSERT_TRUE(xboardCycle());
  const std::string out = testing::internal::GetCapturedStdout();
  control.inXboardMode = 0;
  ASSERT_GE(mainResult.length, 3);
  EXPECT_NE(out.find("move " + moveToText(mainResult.pv[0]) + "\n"), std::string::npos) << out;
  ASSERT_EQ(tree.pvLength[0], mainResult.length - 2);
  for (int i = 0; i < tree.pvLength[0]; ++i) EXPECT_EQ(tree.pv[0][i], mainResult.pv[i + 2]) << i;
}

}  // namespace
}  // namespace engine::test
