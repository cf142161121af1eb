// Make/unmake against the from-scratch values at every node of perft trees, game moves and
// their take-back, and the en-passant, castling and list-order edge cases.
#include <gtest/gtest.h>

#include <random>

#include "test_support.h"

namespace engine::test {
namespace {

// Walks the tree making every semi-legal move; counts nodes whose incremental state differs
// from the scratch values and unmakes that do not restore the position.
void checkTree(int depth, long& failures) {
  // Checked on entry, so the root and every depth-0 leaf are compared with their from-scratch
  // values too.
  if (!positionIsOk()) ++failures;
  if (depth == 0) return;
  // Taken once per node; every unmake below, the null move's included, must bring the position
  // back to exactly this.
  const Snapshot before = Snapshot::take();
  Move list[MAX_MOVES];
  generateAll(list);
  // The generated list ends at a zero move.
  for (const Move* m = list; *m; ++m) {
    makeMove(*m);
    // Only moves that leave the mover's king unattacked are walked deeper; the child of a rejected
    // move is still checked once against its scratch values.
    if (leftKingSafe()) checkTree(depth - 1, failures);
    else if (!positionIsOk()) ++failures;
    unmakeMove(*m);
    if (!(Snapshot::take() == before)) ++failures;
  }
  // The null move is tried at every inner node after the real moves, with the same two checks.
  makeNullMove();
  if (!positionIsOk()) ++failures;
  unmakeNullMove();
  if (!(Snapshot::take() == before)) ++failures;
}

// Keys, pawn key, material and lists equal their from-scratch values at every node, and
// every unmake restores the position exactly.
TEST(MakeMove, IncrementalStateMatchesScratchAndUnmakeRestores) {
  for (const std::string& fen : walkPositions()) {
    SCOPED_TRACE(fen);
    setup(fen);
    long failures = 0;
    checkTree(walkDepth(fen), failures);
    EXPECT_EQ(failures, 0);
  }
}

// Plays up to 120 random legal moves per position, then takes every one back, comparing each step
// with the snapshot saved before that move.
TEST(MakeMove, GameMovesKeepHistoryAndTakeBackRestores) {
  std::mt19937 random(12345);
  for (const std::string& fen : walkPositions()) {
    SCOPED_TRACE(fen);
    setup(fen);
    // trail[k] is the position after k game moves; trail.front() is the set-up position.
    std::vector<Snapshot> trail{Snapshot::take()};
    for (int i = 0; i < 120; ++i) {
      const std::vector<Move> legal = legalMoves();
      if (legal.empty()) break;
      const Move m = legal[random() % legal.size()];
      // Only ordinary, non-capturing, non-pawn moves raise the fifty-move counter; castling, en
      // passant and promotions are not ordinary, so they reset it, as does any capture or pawn
      // move.
      const bool reversible = isOrdinary(m) && moveCaptured(m) == EMPTY && movePiece(m) != WP && movePiece(m) != BP;
      const int fifty = pos.fifty;
      ASSERT_TRUE(playGameMove(m));
      ASSERT_TRUE(positionIsOk()) << moveToText(m);
      EXPECT_EQ(pos.fifty, reversible ? fifty + 1 : 0);
      // history[gamePly - 1] holds the move just played.
      EXPECT_EQ(pos.history[pos.gamePly - 1].move, m);
      trail.push_back(Snapshot::take());
    }
    while (pos.gamePly > 0) {
      // Dropping the current state first leaves trail.back() as the position before the move about
      // to be taken back.
      trail.pop_back();
      ASSERT_TRUE(takeBackGameMove());
      ASSERT_TRUE(positionIsOk());
      ASSERT_TRUE(Snapshot::take() == trail.back());
    }
    // At game ply 0 there is nothing to undo, so the take-back is refused.
    EXPECT_FALSE(takeBackGameMove());
    EXPECT_TRUE(Snapshot::take() == trail.front());
  }
}

TEST(MakeMove, FullGameHistoryRefusesFurtherMoves) {
  setup(START_FEN);
  // Knight shuffles g1-f3 and g8-f6 and back: they stay legal indefinitely and never touch a pawn.
  const Move out[2] = {makeOrdinary(WN, EMPTY, 6, 37), makeOrdinary(BN, EMPTY, 118, 85)};
  const Move back[2] = {makeOrdinary(WN, EMPTY, 37, 6), makeOrdinary(BN, EMPTY, 85, 118)};
  for (int i = 0; i < GAME_HISTORY_SIZE; ++i) {
    // i % 4 picks out, out, back, back: the white knight out, the black knight out, then both
    // home, a four-ply cycle.
    const Move m = (i % 4 < 2) ? out[i % 2] : back[i % 2];
    ASSERT_TRUE(playGameMove(m)) << i;
  }
  const Snapshot full = Snapshot::take();
  // With the history full the move is refused and nothing changes; after one take-back there is
  // room for a move again.
  EXPECT_FALSE(playGameMove(out[0]));
  EXPECT_TRUE(Snapshot::take() == full);
  EXPECT_TRUE(takeBackGameMove());
  EXPECT_TRUE(playGameMove(back[1]));
}

TEST(MakeMove, DoublePushSetsEnPassantSquareAndNextMoveClearsIt) {
  setup(START_FEN);
  const std::uint32_t keyA = pos.keyA;
  // e2 to e4 in the board's numbering, where squares step 16 per rank: 20 + 32 = 52.
  ASSERT_TRUE(playGameMove(makeOrdinary(WP, EMPTY, 20, 52)));
  // The stored square is the one the double-stepping pawn now stands on (e4), not the square it
  // passed.
  EXPECT_EQ(pos.epSquare, 52);
  ASSERT_TRUE(playGameMove(makeOrdinary(BN, EMPTY, 118, 85)));
  EXPECT_EQ(pos.epSquare, NO_SQUARE);
  EXPECT_TRUE(positionIsOk());
  // The key differs from the start position's after the two moves.
  EXPECT_NE(pos.keyA, keyA);
}

TEST(MakeMove, CastlingResetsFiftyMoveCounterAndSetsCastledFlag) {
  setup("4k2n/8/8/8/8/8/8/1N2K2R w K - 0 1");
  // Four knight moves bring both knights home, so the pieces repeat while the fifty-move counter
  // climbs to 4.
  for (const char* text : {"b1c3", "h8g6", "c3b1", "g6h8"}) ASSERT_TRUE(playGameMove(parseMoveText(text))) << text;
  EXPECT_EQ(pos.fifty, 4);
  const Move castle = parseMoveText("e1g1");
  // With the king on e1, the text e1g1 parses as the white king-side castle code.
  ASSERT_EQ(castle, CASTLE_WHITE_KING);
  ASSERT_TRUE(isSemiLegal(castle, false));
  ASSERT_TRUE(playGameMove(castle));
  EXPECT_EQ(pos.fifty, 0);
  EXPECT_EQ(pos.castled, WHITE_KINGSIDE);
  // Both white bits are set after castling; in this encoding a set bit marks a right no longer
  // held.
  EXPECT_EQ(pos.castleRights & 3, 3);
  EXPECT_EQ(pos.board[6], WK);
  EXPECT_EQ(pos.board[5], WR);
  EXPECT_TRUE(positionIsOk());
  ASSERT_TRUE(takeBackGameMove());
  EXPECT_EQ(pos.castled, 0);
  // The take-back restores the counter of 4 that castling had reset.
  EXPECT_EQ(pos.fifty, 4);
  EXPECT_TRUE(positionIsOk());
}

TEST(MakeMove, TakeBackAtGameStartChangesNothing) {
  setup(START_FEN);
  const Snapshot before = Snapshot::take();
  EXPECT_FALSE(takeBackGameMove());
  EXPECT_TRUE(Snapshot::take() == before);
}

TEST(MakeMove, RestoredCaptureMayChangeListOrderButNotContents) {
  setup("4k3/8/8/3n4/8/2n1n3/3Q4/4K3 w - - 0 1");
  auto knights = [] { return std::vector<int>(&pos.squares[listBase(BN)], &pos.squares[pos.listEnd[BN]]); };
  EXPECT_EQ(knights(), (std::vector<int>{67, 34, 36}));  // Black lists run from the eighth rank down
  const Snapshot before = Snapshot::take();
  // The queen on d2 (19) takes the knight on c3 (34), the middle entry of the list.
  const Move capture = makeOrdinary(WQ, BN, 19, 34);
  ASSERT_TRUE(isSemiLegal(capture, false));
  makeMove(capture);
  // The capture leaves d5 then e3, with no gap.
  EXPECT_EQ(knights(), (std::vector<int>{67, 36}));
  unmakeMove(capture);
  // Unmake puts the restored knight at the end of the list, so the order changes while the set of
  // squares does not; the snapshot comparison below is still expected to hold.
  EXPECT_EQ(knights(), (std::vector<int>{67, 36, 34}));
  EXPECT_TRUE(Snapshot::take() == before);
  EXPECT_TRUE(positionIsOk());
}

}  // namespace
}  // namespace engine::test
