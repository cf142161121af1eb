// Pawn structure: the per-pawn terms, the per-file and per-wing facts, and the table.
#include <gtest/gtest.h>

#include "engine/search/side_view.h"
#include "engine/search/stats.h"
#include "test_support.h"

namespace engine::test {
namespace {

PawnInfo infoOf(const std::string& fen) {
  setup(fen);
  PawnInfo info;
  computePawnInfo(info);
  return info;
}

TEST(PawnStructure, ScoresByPawn) {
  struct Case {
    const char* fen;
    int score;
    const char* why;
  };
  const Case cases[] = {
      {START_FEN, 0, "start position"},
      {"4k3/8/8/4P3/4P3/4P3/8/4K3 w - - 0 1", -105,
       "doubling 10 + 10 + 80; isolated 15 (e5, open) + 10 + 10; e5 passed 30"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", 85, "passed on the seventh 100, isolated and open 15"},
      {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", -12, "passed on the second 3, isolated and open 15"},
      {"4k3/8/8/8/8/8/p7/4K3 w - - 0 1", -85, "Black's passed pawn on its seventh"},
      {"4k3/8/p7/8/PPP5/8/8/4K3 w - - 0 1", 33, "c4 passed 15, b4 candidate 8; Black's a6 isolated 10"},
      {"4k3/8/8/8/4p3/2P1P3/3P4/6K1 w - - 0 1", 4,
       "c3 passed 5; d2 backward and open 15 with candidate 4; Black's e4 isolated 10"},
      {"4k3/8/8/8/2P1P3/8/3P4/4K3 w - - 0 1", 33, "d2 catches up by its double step; c4, e4 passed 15, d2 3"},
      {"4k3/8/8/2p5/2P1P3/8/3P4/4K3 w - - 0 1", 14,
       "c5 guards d4: d2 backward and open 15, candidate 4; e4 passed 15; Black's c5 isolated 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(infoOf(c.fen).score, c.score) << c.why << ": " << c.fen;
}

TEST(PawnStructure, FilesWingsAndSets) {
  PawnInfo info = infoOf("4k3/8/p7/8/PPP5/8/8/4K3 w - - 0 1");
  EXPECT_EQ(info.passedFiles[WHITE], 1 << 2);
  EXPECT_EQ(info.candidateFiles[WHITE], 1 << 1);
  EXPECT_EQ(info.fileMask[WHITE], 0x07);
  EXPECT_EQ(info.fileMask[BLACK], 0x01);
  EXPECT_EQ(info.minRankWhite, 3);
  EXPECT_EQ(info.maxRankBlack, 5);
  EXPECT_EQ(info.majority[MAJORITY_QUEEN], 8 + 3 - 1);
  EXPECT_EQ(info.majority[MAJORITY_KING], 8);

  // d2 backward and open: weak.
  info = infoOf("4k3/8/8/8/4p3/2P1P3/3P4/6K1 w - - 0 1");
  EXPECT_EQ(info.weak[WHITE], squareBit(D2));
  EXPECT_EQ(info.weak[BLACK], 0u);

  // e4 covers d5, which d6 can never contest; the isolated pawns leave e5 and d5 to the other side.
  info = infoOf("4k3/8/3p4/8/4P3/8/8/4K3 w - - 0 1");
  EXPECT_EQ(info.outposts[WHITE], squareBit(D5));
  EXPECT_EQ(info.outposts[BLACK], squareBit(E5));

  // Shield defects and storm counts: f2 g3 h4 against nothing on Black's king side.
  info = infoOf("4k3/pppppppp/8/8/7P/6P1/PPPPPP2/4K3 w - - 0 1");
  EXPECT_EQ(info.shieldKing[WHITE], 0 + 1 + 4);
  EXPECT_EQ(info.shieldQueen[WHITE], 0);
  EXPECT_EQ(info.shieldCentre[WHITE], 0);
  EXPECT_EQ(info.storm[BLACK][KING_WING], 1 + 2 + 3);
  EXPECT_EQ(info.storm[BLACK][QUEEN_WING], 3);
  EXPECT_EQ(info.storm[WHITE][KING_WING], 3);

  // No pawns at all: every file is a full defect, every storm count at its top.
  info = infoOf("r3k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  for (int side : {WHITE, BLACK}) {
    EXPECT_EQ(info.shieldKing[side], 10);
    EXPECT_EQ(info.shieldQueen[side], 12);
    EXPECT_EQ(info.shieldCentre[side], 8);
    EXPECT_EQ(info.storm[side][KING_WING], 21);
    EXPECT_EQ(info.storm[side][QUEEN_WING], 21);
  }
  EXPECT_EQ(info.minRankWhite, 7);
  EXPECT_EQ(info.maxRankBlack, 0);
}

// Without pawns the pawn key is 0, which is also what a cleared slot holds.
TEST(PawnTable, PawnlessPositionIsComputedNotReadFromAClearedSlot) {
  setup("r3k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  ASSERT_EQ(pos.pawnKey, 0u);
  stats = SearchStats{};
  const PawnInfo& first = pawnLookup();
  EXPECT_EQ(stats.pawnEvalHit, 0u);
  EXPECT_EQ(first.shieldKing[WHITE], 10);
  EXPECT_EQ(pawnLookup().shieldKing[WHITE], 10);
  EXPECT_EQ(stats.pawnEval, 2u);
  EXPECT_EQ(stats.pawnEvalHit, 1u);
}

// Every position of a tree walk: the table's answer equals the board's.
TEST(PawnTable, StoredEntriesMatchTheBoard) {
  for (const std::string& fen : walkPositions()) {
    setup(fen);
    walkTree(3 - DEPTH_CUT, [&](int) {
      PawnInfo fresh;
      computePawnInfo(fresh);
      const PawnInfo& stored = pawnLookup();
      ASSERT_TRUE(fresh == stored) << fen;
    });
  }
}

}  // namespace
}  // namespace engine::test
