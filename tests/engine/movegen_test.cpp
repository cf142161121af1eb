// The generators against each other and against the semi-legality test, checked at every
// node of perft trees, plus the emission-order and castling edge cases.
#include <gtest/gtest.h>

#include <random>

#include "test_support.h"

namespace engine::test {
namespace {

// After makeMove the opponent is to move, so inCheck reports on the opponent's king; the move is
// unmade before returning.
bool givesCheck(Move m) {
  makeMove(m);
  const bool check = inCheck();
  unmakeMove(m);
  return check;
}

bool contains(const std::vector<Move>& list, Move m) { return std::find(list.begin(), list.end(), m) != list.end(); }

TEST(MoveGen, EvasionsAndQuietChecksAgreeWithFiltersOfGenerateAll) {
  for (const std::string& fen : walkPositions()) {
    SCOPED_TRACE(fen);
    setup(fen);
    long evasionNodes = 0, failures = 0;
    // Called at every node of the walk: a node in check tests only the evasions, every other node
    // tests the quiet checks and the quiet/capture split.
    walkTree(walkDepth(fen), [&](int) {
      const std::vector<Move> all = moves(generateAll);
      if (inCheck()) {
        ++evasionNodes;
        // The evasions must match the legal moves exactly, not a superset of them.
        if (sorted(moves(generateEvasions)) != sorted(legalMoves())) ++failures;
        return;
      }
      std::vector<Move> expected;
      // The king of the side not to move is the target of the quiet checks.
      const int enemyKing = kingSquare(pos.side ^ 1);
      for (Move m : all) {
        // Captures, promotions, en passant and castling never count as quiet checks in this
        // reference.
        if (!isOrdinary(m) || moveCaptured(m) != EMPTY) continue;
        const int piece = movePiece(m);
        // King moves are skipped, so checks discovered by a king move are not expected from the
        // generator.
        if (piece == WK || piece == BK) continue;
        if (piece == WP || piece == BP) {
          // Pawns count only for a single push whose new square attacks the king.
          const int diff = enemyKing - moveTo(m);
          // A double step is excluded, and so is any pawn move that checks only by discovery.
          const bool single = moveTo(m) - moveFrom(m) == (piece == WP ? 16 : -16);
          // With 16 squares per rank, a white pawn attacks +15 and +17 from its square and a black
          // pawn -15 and -17: a white pawn reaching e6 (84) checks a king on d7 (99), diff 15.
          const bool attacks = piece == WP ? (diff == 15 || diff == 17) : (diff == -15 || diff == -17);
          if (single && attacks) expected.push_back(m);
          continue;
        }
        // Other pieces count for any check, discovered ones included.
        if (givesCheck(m)) expected.push_back(m);
      }
      if (sorted(moves(generateQuietChecks)) != sorted(expected)) ++failures;
      // Quiet and capture generators split generateAll between them.
      std::vector<Move> parts = moves(generateQuiet);
      const std::vector<Move> captures = moves(generateCaptures);
      parts.insert(parts.end(), captures.begin(), captures.end());
      if (sorted(parts) != sorted(all)) ++failures;
    });
    EXPECT_EQ(failures, 0);
    // Each walk must reach at least one position in check, or the evasion branch would go
    // untested.
    EXPECT_GT(evasionNodes, 0);
  }
}

// Random codes: near misses built from the board as well as plain random words.
Move randomCode(std::mt19937& random) {
  // Draws 7-bit values until one lands on the board, so from and to are always real squares.
  auto square = [&] {
    int sq;
    do sq = static_cast<int>(random() & 0x7F);
    while (!onBoard(sq));
    return sq;
  };
  const int from = square(), to = square();
  switch (random() % 6) {
    // A raw 32-bit word, almost never a real move.
    case 0: return static_cast<Move>(random());
    // The piece and the captured piece are read from the board, so the code agrees with the board
    // but is usually not a reachable move.
    case 1: return makeOrdinary(pos.board[from], pos.board[to], from, to);
    // The captured piece is drawn from 0 to 12, often wrong for the target square.
    case 2: return makeOrdinary(pos.board[from], static_cast<int>(random() % 13), from, to);
    case 3: {
      // Built around the en-passant square when there is one, otherwise around from; the start
      // square shifts a file either way or stays, and the target is one rank ahead for the chosen
      // side, masked back into 7 bits.
      const int ep = pos.epSquare == NO_SQUARE ? from : pos.epSquare;
      const int side = random() % 2 ? WHITE : BLACK;
      return makeEnPassant(side, ep + static_cast<int>(random() % 3) - 1, (ep + (side == WHITE ? 16 : -16)) & 0x7F);
    }
    case 4: {
      const int side = random() % 2 ? WHITE : BLACK;
      // A pawn start square in from's file on the side's seventh rank: rank index 6 for White, 1
      // for Black.
      const int pawnFrom = makeSquare(fileOf(from), side == WHITE ? 6 : 1);
      const int step = (side == WHITE ? 16 : -16) + static_cast<int>(random() % 3) - 1;
      const int target = (pawnFrom + step) & 0x7F;
      // The promotion piece is drawn from 0 to 12, not just from the four legal choices.
      return makePromotion(side, static_cast<int>(random() % 13), pawnFrom, target, pos.board[target]);
    }
    default: {
      static constexpr Move CASTLES[4] = {CASTLE_BLACK_KING, CASTLE_WHITE_KING, CASTLE_BLACK_QUEEN, CASTLE_WHITE_QUEEN};
      // One time in four, bit 0x100 is set on a castle code, giving a near miss that must be
      // refused.
      return CASTLES[random() % 4] | (random() % 4 == 0 ? 0x100u : 0u);
    }
  }
}

TEST(MoveGen, IsSemiLegalAcceptsExactlyTheGeneratedMoves) {
  std::mt19937 random(2024);
  for (const std::string& fen : walkPositions()) {
    SCOPED_TRACE(fen);
    setup(fen);
    long failures = 0;
    // One ply shallower than the other walks, since each node also tests 40 random codes.
    walkTree(walkDepth(fen) - 1, [&](int) {
      const std::vector<Move> all = moves(generateAll);
      const bool check = inCheck();
      for (Move m : all)
        if (!isSemiLegal(m, check)) ++failures;
      for (int i = 0; i < 40; ++i) {
        const Move m = randomCode(random);
        // A random code must be accepted exactly when the generator also emits it.
        if (isSemiLegal(m, check) != contains(all, m)) {
          ++failures;
          ADD_FAILURE() << "code " << m << " " << moveToText(m);
        }
      }
    });
    EXPECT_EQ(failures, 0);
  }
  // The zero code that ends move lists is never semi-legal.
  EXPECT_FALSE(isSemiLegal(0, false));
}

TEST(MoveGen, StartPositionEmitsPawnMovesThenKnights) {
  setup(START_FEN);
  const std::vector<Move> all = moves(generateAll);
  ASSERT_EQ(all.size(), 20u);
  // Pawn moves come first, a2a3 before a2a4, then the knights.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(movePiece(all[i]), WP);
  for (int i = 16; i < 20; ++i) EXPECT_EQ(movePiece(all[i]), WN);
  EXPECT_EQ(moveToText(all[0]), "a2a3");
  EXPECT_EQ(moveToText(all[1]), "a2a4");
}

TEST(MoveGen, PromotionsComeKnightFirstInGroupsOfFour) {
  setup("k2r1r2/4P3/8/8/8/8/8/4K3 w - - 0 1");
  const std::vector<Move> all = moves(generateAll);
  ASSERT_GE(all.size(), 12u);
  const char* expected[12] = {"e7e8n", "e7e8b", "e7e8r", "e7e8q", "e7d8n", "e7d8b",
                              "e7d8r", "e7d8q", "e7f8n", "e7f8b", "e7f8r", "e7f8q"};
  // The straight push comes first, then the captures to d8 and f8, each as knight, bishop, rook,
  // queen.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(moveToText(all[i]), expected[i]);
  // The second group captures the rook on d8.
  EXPECT_EQ(promoCaptured(all[4]), BR);
}

TEST(MoveGen, CastlingChecksOnlyTheSquareTheKingCrosses) {
  // f1 attacked: no king-side castling at all.
  setup("4k3/8/8/8/8/8/5r2/4K2R w K - 0 1");
  EXPECT_FALSE(contains(moves(generateAll), CASTLE_WHITE_KING));
  // Only g1 attacked: emitted, then refused by the king test.
  setup("4k3/8/8/8/8/8/6r1/4K2R w K - 0 1");
  ASSERT_TRUE(contains(moves(generateAll), CASTLE_WHITE_KING));
  makeMove(CASTLE_WHITE_KING);
  // Castling is generated although the king lands on the attacked g1; the king test after the make
  // rejects it.
  EXPECT_FALSE(leftKingSafe());
  unmakeMove(CASTLE_WHITE_KING);
  // In check: none, and isSemiLegal refuses it too.
  setup("4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1");
  EXPECT_FALSE(contains(moves(generateAll), CASTLE_WHITE_KING));
  // With check passed in, the queen-side code is refused too, though both rooks are at home.
  EXPECT_FALSE(isSemiLegal(CASTLE_WHITE_QUEEN, true));
}

}  // namespace
}  // namespace engine::test
