// FEN setup, its refusals, and the two text forms of a move.
#include <gtest/gtest.h>

#include <random>

#include "engine/board/perft.h"
#include "test_support.h"

namespace engine::test {
namespace {

TEST(Fen, StartPositionFields) {
  setup(START_FEN);
  // A castleRights of 0 means all four rights are held; set bits mark rights that are lost.
  EXPECT_EQ(pos.castleRights, 0);
  EXPECT_EQ(pos.castled, 0);
  EXPECT_EQ(pos.epSquare, NO_SQUARE);
  EXPECT_EQ(pieceCount(WP), 8);
  EXPECT_EQ(pieceCount(BP), 8);
  // With 16 squares per rank, e1 is 4 and e8 is 7 * 16 + 4 = 116.
  EXPECT_EQ(kingSquare(WHITE), 4);
  EXPECT_EQ(kingSquare(BLACK), 116);
  EXPECT_EQ(pos.side, WHITE);
  // Material is summed over both sides and cancels in the start position.
  EXPECT_EQ(pos.material, 0);
  EXPECT_EQ(pos.gamePly, 0);
  EXPECT_TRUE(positionIsOk());
  // Move numbers are optional.
  const std::uint32_t keyA = pos.keyA;
  setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  // Without the clock fields the key comes out the same.
  EXPECT_EQ(pos.keyA, keyA);
}

TEST(Fen, EnPassantFieldStoresThePawnSquare) {
  setup("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  // The e3 field stores 52 (e4), where the pawn that double-stepped now stands.
  EXPECT_EQ(pos.epSquare, 52);
  setup("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 1");
  // The d6 field is stored as 67, which is d5.
  EXPECT_EQ(pos.epSquare, 67);
}

TEST(Fen, CastlingFieldTogglesRights) {
  struct Case {
    const char* field;
    int rights;
  };
  // Each letter flips one bit of 15: K flips 2, Q flips 1, k flips 8 and q flips 4, so Kq gives 15
  // ^ 2 ^ 4 = 9; a repeated letter flips its bit back, and an unknown letter such as x has no
  // effect here.
  const Case cases[] = {{"Kq", 9}, {"KQkq", 0}, {"-", 15}, {"KK", 15}, {"kq", 3}, {"Qx", 14}};
  for (const Case& c : cases) {
    setup(std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.field + " - 0 1");
    EXPECT_EQ(pos.castleRights, c.rights) << c.field;
  }
  // A double blank leaves the field empty: no rights.
  setup("r3k2r/8/8/8/8/8/8/R3K2R w  - 0 1");
  EXPECT_EQ(pos.castleRights, 15);
}

TEST(Fen, CastledFlagsAreInferredFromKingAndRook) {
  setup("4k3/8/8/8/8/8/8/6K1 w - - 0 1");
  // A king already on g1 with h1 empty counts as castled king-side; with the rook still on h1 it
  // does not.
  EXPECT_EQ(pos.castled, WHITE_KINGSIDE);
  setup("4k3/8/8/8/8/8/8/6KR w - - 0 1");
  EXPECT_EQ(pos.castled, 0);
  setup("2k5/8/8/8/8/8/8/1K6 w - - 0 1");
  // Kings on c8 and b1 both count as castled queen-side.
  EXPECT_EQ(pos.castled, WHITE_QUEENSIDE | BLACK_QUEENSIDE);
  setup("r5k1/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(pos.castled, BLACK_KINGSIDE);
}

// None of these may write outside the tables or change the position in place.
TEST(Fen, MalformedTextsAreRefusedAndLeaveThePositionAlone) {
  const std::string bad[] = {
      "",
      " ",
      "rnbqkbnr",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR ",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR8 w KQkq - 0 1",
      "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/45/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/0/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQXBNR w KQkq - 0 1",
      "8/8/8/8/8/8/8/8 w - - 0 1",
      "4k3/8/8/8/8/8/8/8 w - - 0 1",
      "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",
      "4kk2/8/8/8/8/8/8/4K3 w - - 0 1",
      "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/8/8/8/8/8/p3K3 w - - 0 1",
      "4k3/8/8/8/8/8/8/4K2p b - - 0 1",
      "4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1",
      "NNNNNNNN/NNNkNNNN/8/8/8/8/8/4K3 w - - 0 1",
      "QQQQQQQQ/QQk5/8/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/8/8/8/8/4r3/4K3 b - - 0 1",
      "8/8/8/3kK3/8/8/8/8 w - - 0 1",
      "4k3/8/8/8/8/8/8/4K3 w - e3 0 1",
      "4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1",
      "4k3/8/8/8/4P3/8/8/4K3 b - e4 0 1",
      "4k3/8/8/8/4P3/8/8/4K3 b - i3 0 1",
      "4k3/8/8/8/4P3/8/8/4K3 b - e 0 1",
      "4k3/8/8/8/4P3/8/8/4K3 b - e33 0 1",
      "4k3/8/8/8/8/8/8/4K3 w - h6 0 1",
      "4k3/8/8/8/4P3/4N3/8/4K3 b - e3 0 1",
      "4k3/8/8/8/4p3/8/8/4K3 b - e3 0 1",
      "4k3/8/8/8/8/8/8/4K3 wb - - 0 1",
      std::string(400, '/'),
      std::string(400, '8'),
  };
  // A busy position after castling, so the snapshot holds non-default castled flags, rights and
  // history that a refused setup would disturb.
  setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  ASSERT_TRUE(playGameMove(parseMoveText("e1g1")));
  const Snapshot before = Snapshot::take();
  for (const std::string& text : bad) {
    // The refused texts include empty or cut-off ones, bad ranks and digits, a wrong side letter,
    // missing or extra kings, pawns on a back rank, more pieces than a side can have, the side not
    // to move in check, touching kings, bad en-passant fields and 400-character runs.
    EXPECT_FALSE(setupFromFen(text)) << '"' << text << '"';
    EXPECT_TRUE(Snapshot::take() == before) << text;
    EXPECT_TRUE(positionIsOk()) << text;
  }
}

TEST(Fen, TrailingTextAndTabsAreAccepted) {
  // Text after the six fields is ignored.
  setup("k7/8/8/8/8/8/8/7K w - - 0 1 and more");
  // Tabs separate fields, and the fields after the side may be missing.
  setup("4k3/8/8/8/8/8/8/4K3\tb\t-");
  EXPECT_EQ(pos.side, BLACK);
  setup("4k3/8/8/8/8/8/8/4K3 b");
  // A missing castling field means no rights, 15.
  EXPECT_EQ(pos.castleRights, 15);
}

TEST(Fen, RightsWithoutTheKingAtHomeAreDropped) {
  setup("r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1");
  // White's king on d1 drops both white rights (their bits set), while Black's king on e8 keeps
  // both of Black's.
  EXPECT_EQ(pos.castleRights, WHITE_KINGSIDE | WHITE_QUEENSIDE);
  Move list[MAX_MOVES];
  generateAll(list);
  // So no castling move is generated for White.
  for (const Move* m = list; *m; ++m) EXPECT_FALSE(isCastling(*m));
}

// Texts mutated at random: whatever is accepted is a sound position with a sound tree.
TEST(Fen, RandomlyMutatedTextsNeverBreakThePosition) {
  initTables();
  std::mt19937 random(77);
  // Edits draw only on FEN characters, so mutated texts often stay close to valid.
  const std::string alphabet = "pnbrqkPNBRQK12345678/ -wKQkqabcdefgh36x";
  const std::vector<std::string> seeds = {START_FEN, PERFT_FEN, "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
                                          "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 1"};
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text = seeds[i % seeds.size()];
    // Each text gets one to three edits, each an insert, erase or overwrite at a random place.
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = random() % (text.size() + 1);
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: text.insert(at, 1, c); break;
        case 1: if (at < text.size()) text.erase(at, 1); break;
        default: if (at < text.size()) text[at] = c; break;
      }
    }
    const Snapshot before = Snapshot::take();
    if (!setupFromFen(text)) {
      // A refused text must leave the previous position untouched.
      ASSERT_TRUE(Snapshot::take() == before) << text;
      continue;
    }
    ++accepted;
    ASSERT_TRUE(positionIsOk()) << text;
    // The side that has just moved must not be in check.
    ASSERT_FALSE(isSquareAttacked(kingSquare(pos.side ^ 1), pos.side)) << text;
    // A depth-2 walk checks make and unmake on every accepted position.
    walkTree(2, [&](int) { ASSERT_TRUE(positionIsOk()) << text; });
  }
  // Requiring at least 100 accepted texts makes sure the checks on accepted positions actually
  // run.
  EXPECT_GT(accepted, 100);
}

TEST(MoveText, ParseCases) {
  setup("r3k2r/4P3/8/3pP3/8/8/6p1/R3K2R w KQkq d6 0 1");
  struct Case {
    const char* text;
    Move expected;
  };
  // e7e8 without a suffix, or with an uppercase or unknown one, gives 0; king moves two files over
  // from e1 or e8 give the castle codes; a diagonal pawn step onto an empty square is shaped as en
  // passant; pieces come from the board, so the e8 king is the captured piece of e7e8q and a3a4
  // from an empty square has EMPTY.
  const Case cases[] = {
      {"e7e8", 0},
      {"e7e8q", makePromotion(WHITE, WQ, 100, 116, BK)},
      {"e7e8n", makePromotion(WHITE, WN, 100, 116, BK)},
      {"e7e8Q", 0},
      {"e7e8x", 0},
      {"e1g1", CASTLE_WHITE_KING},
      {"e1c1", CASTLE_WHITE_QUEEN},
      {"e8g8", CASTLE_BLACK_KING},
      {"e8c8", CASTLE_BLACK_QUEEN},
      {"e1f1", makeOrdinary(WK, EMPTY, 4, 5)},
      {"e5d6", makeEnPassant(WHITE, 68, 83)},
      {"e5f6", makeEnPassant(WHITE, 68, 85)},  // shaped like en passant; the legal list decides
      {"a1a8", makeOrdinary(WR, BR, 0, 112)},
      {"a3a4", makeOrdinary(EMPTY, EMPTY, 32, 48)},
      {"e1g", 0},
      {"", 0},
      {"e9e8", 0},
      {"i1a1", 0},
      {"E1G1", 0},
      {"e1-g1", 0},
      {"g2g1q", makePromotion(BLACK, BQ, 22, 6, EMPTY)},  // shaped by the pawn, whoever is to move
  };
  for (const Case& c : cases) EXPECT_EQ(parseMoveText(c.text), c.expected) << c.text;
  setup("4k3/8/8/8/8/8/8/5K2 w - - 0 1");
  // With the king on f1, e1 is empty, so e1g1 is no castle and parses as an ordinary code with
  // EMPTY pieces.
  EXPECT_EQ(parseMoveText("e1g1"), makeOrdinary(EMPTY, EMPTY, 4, 6));
  setup("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
  // Black's en passant: d4 (51) takes on e3 (36), while the field holds the pawn square 52.
  EXPECT_EQ(parseMoveText("d4e3"), makeEnPassant(BLACK, 51, 36));
  setup("4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
  // a2 (16) to a1 (0) as a queen, with nothing captured.
  EXPECT_EQ(parseMoveText("a2a1q"), makePromotion(BLACK, BQ, 16, 0, EMPTY));
}

TEST(MoveText, FormatsEveryKind) {
  EXPECT_EQ(moveToText(makeOrdinary(WN, EMPTY, 6, 37)), "g1f3");
  EXPECT_EQ(moveToText(CASTLE_WHITE_KING), "e1g1");
  EXPECT_EQ(moveToText(CASTLE_WHITE_QUEEN), "e1c1");
  EXPECT_EQ(moveToText(CASTLE_BLACK_KING), "e8g8");
  EXPECT_EQ(moveToText(CASTLE_BLACK_QUEEN), "e8c8");
  EXPECT_EQ(moveToText(makeEnPassant(WHITE, 68, 83)), "e5d6");
  EXPECT_EQ(moveToText(makePromotion(BLACK, BQ, 16, 0, EMPTY)), "a2a1q");
  // A capturing promotion to f8 (117) prints only from, to and the piece letter.
  EXPECT_EQ(moveToText(makePromotion(WHITE, WN, 100, 117, BB)), "e7f8n");
  // Every generated move reads back as itself.
  setup(PERFT_FEN);
  // Every legal move at every node of a depth-2 walk from PERFT_FEN must parse back to the same
  // code.
  walkTree(2, [](int) {
    for (Move m : legalMoves()) EXPECT_EQ(parseMoveText(moveToText(m)), m) << moveToText(m);
  });
}

}  // namespace
}  // namespace engine::test
