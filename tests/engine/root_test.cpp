// The search from the root: the first iteration's depth, a root without moves, and the move
// played when the first iteration is stopped at once.
#include <gtest/gtest.h>

#include "search_support.h"

namespace engine::test {
namespace {

TEST(Root, FirstIterationIsDepthFourAndARootWithoutMovesPublishesNothing) {
  const SearchResult& r = searchTo(START_FEN, 1);
  EXPECT_EQ(r.depth, FIRST_ITERATION);
  EXPECT_GT(r.length, 0);
  EXPECT_EQ(pos.ply, 0);
  EXPECT_TRUE(positionIsOk());
  const SearchResult& mated = searchTo("R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 5);
  EXPECT_EQ(mated.length, 0);
}

// A search stopped before any root move is done plays the table's move for the root when it
// is legal there, else the first legal move.
TEST(Root, AStoppedFirstIterationPlaysTheTablesMoveForTheRoot) {
  const char* fen = "r4rk1/pp3ppp/2n1b3/q1pp2B1/8/P1Q2NP1/1PP1PP1P/2KR3R w - - 0 15";
  struct Case {
    const char* stored;  // nullptr: no entry for the root
    const char* played;  // nullptr: the first legal move
  };
  const Case cases[] = {
      {"c3c5", "c3c5"},
      {"f3e5", "f3e5"},
      {"h1h8", nullptr},  // not legal here: the h-pawn is in the way
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "no entry");
    searchDefaults();
    InputFromController input("?\n");
    setup(fen);
    const Move firstLegal = legalMoves().front();
    control.inXboardMode = 1;
    timeControl.mode = TIME_PER_MOVE;
    timeControl.seconds = 60;
    clearPv();
    prepareSearch();
    if (c.stored) ttStore(TT_LOWER, 2, 0, parseMoveText(c.stored));
    nodeCount = POLL_MASK;  // the very first node polls, and reads the "?"
    iterate(DEEPEST_ITERATION);
    control.inXboardMode = 0;
    EXPECT_EQ(polled.search, SEARCH_GOT_STOP);
    ASSERT_EQ(mainResult.length, 1);
    EXPECT_EQ(mainResult.pv[0], c.played ? parseMoveText(c.played) : firstLegal);
    if (c.played) {
      EXPECT_NE(parseMoveText(c.played), firstLegal) << "the case cannot tell the two apart";
    }
    EXPECT_TRUE(positionIsOk());
  }
}

}  // namespace
}  // namespace engine::test
