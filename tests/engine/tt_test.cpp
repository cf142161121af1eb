// The transposition table: the game's own positions as permanent draw entries, and what a
// probe returns for each kind of stored bound.
#include <gtest/gtest.h>

#include "search_support.h"

namespace engine::test {
namespace {

TEST(TranspositionTable, GameEntriesFollowTheLastIrreversibleMove) {
  searchDefaults();
  setup(START_FEN);
  const std::uint32_t startA = pos.keyA, startB = pos.keyB;
  for (const char* text : {"g1f3", "g8f6"}) ASSERT_TRUE(playGameMove(parseMoveText(text)));
  const std::uint32_t afterKnightA = pos.history[1].keyA, afterKnightB = pos.history[1].keyB;
  ttMarkGameHistory();
  EXPECT_EQ(ttTable[startB & ttMask].flags, TT_GAME_HISTORY | TT_EXACT);
  EXPECT_EQ(ttTable[afterKnightB & ttMask].checkKey, afterKnightA);
  // The root itself is not marked.
  EXPECT_NE(ttTable[pos.keyB & ttMask].checkKey, pos.keyA);

  // A store cannot replace a game entry; a probe of the storing position then misses.
  pos.keyA ^= 0x5555;  // another position in the start position's slot
  pos.keyB = startB;
  startAtRoot();
  ttStore(TT_LOWER, 3, 77, 0);
  int alpha = -INFINITE_SCORE, beta = INFINITE_SCORE;
  EXPECT_EQ(ttProbe(1, alpha, beta, nullptr), TT_MISS);
  pos.keyA = startA;
  EXPECT_EQ(ttProbe(1, alpha, beta, nullptr), TT_GAME_HISTORY);
  // Below an irreversible move the entry is an exact 0 of depth 64.
  pos.runStart[0] = 1;
  EXPECT_EQ(ttProbe(10, alpha, beta, nullptr), TT_EXACT);
  EXPECT_EQ(alpha, 0);
  pos.runStart[0] = 0;

  // After a pawn move nothing before it is marked any more.
  setup(START_FEN);
  for (const char* text : {"g1f3", "g8f6", "e2e4"}) ASSERT_TRUE(playGameMove(parseMoveText(text)));
  ttMarkGameHistory();
  EXPECT_EQ(ttTable[startB & ttMask].flags & TT_GAME_HISTORY, 0);
  EXPECT_EQ(ttTable[afterKnightB & ttMask].flags & TT_GAME_HISTORY, 0);
}

TEST(TranspositionTable, ProbeCutoffsAndNullMoveHints) {
  searchDefaults();
  setup(START_FEN);
  struct Case {
    int flags, depth, score;
    int probeDepth, alpha, beta;
    int result, alphaAfter, betaAfter;
  };
  const Case cases[] = {
      {TT_EXACT, 5, 40, 5, -100, 100, TT_EXACT, 40, 100},
      {TT_EXACT, 4, 40, 5, -100, 100, 0, -100, 100},           // too shallow, score above alpha
      {TT_UPPER, 5, -150, 5, -100, 100, TT_UPPER, -150, 100},
      {TT_UPPER, 5, 50, 5, -100, 100, 0, -100, 100},               // above alpha: no cutoff
      {TT_UPPER, 2, -150, 6, -100, 100, TT_NO_NULL, -100, 100},    // four plies short, below alpha
      {TT_UPPER, 1, -150, 6, -100, 100, 0, -100, 100},             // five plies short
      {TT_LOWER, 5, 150, 5, -100, 100, TT_LOWER, -100, 150},
      {TT_LOWER | TT_MATE_THREAT, 5, 50, 5, -100, 100, TT_MATE_THREAT, -100, 100},
      {TT_UPPER | TT_MATE_THREAT, 3, -150, 5, -100, 100, TT_NO_NULL | TT_MATE_THREAT, -100, 100},
  };
  for (const Case& c : cases) {
    ttStore(c.flags, c.depth, c.score, 0);
    int alpha = c.alpha, beta = c.beta;
    Move move = 1;
    EXPECT_EQ(ttProbe(c.probeDepth, alpha, beta, &move), c.result) << c.flags << " " << c.depth;
    EXPECT_EQ(alpha, c.alphaAfter);
    EXPECT_EQ(beta, c.betaAfter);
    EXPECT_EQ(move, 0u);  // the slot's move is handed out on every match
  }
}

}  // namespace
}  // namespace engine::test
