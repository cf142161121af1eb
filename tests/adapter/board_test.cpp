/*
 * Exercises the adapter's board: FEN reading and writing, legal move generation, playing and
 * taking back moves, and coordinate and SAN notation. Small helpers build boards from FEN and
 * moves from coordinate text. perft walks the move tree and checks that each takeBack restores the
 * board, and expectSanRoundTrips checks writeSanMove against readSanMove. Most tests are tables
 * whose failing row is printed. The safety tests feed crowded, inconsistent, off-board and random
 * input and require that each move is either refused with the board untouched or undone exactly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "adapter/translate/board.h"
#include "support/perft_positions.h"

using namespace adapter;

namespace {

// A busy position with both sides able to castle, many captures and pieces on every rank, used for
// SAN round trips and unchecked moves.
const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
// Only kings and corner rooks with all four castling rights, so each castle and each rook move
// that removes a right can be seen alone.
const char* const CASTLES = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";

// FEN clocks are not read (see LenientParsing), so every board built here starts with halfmove
// clock 0 and toFen ends in " 0 1".
Board fromFen(const std::string& fen) {
  Board b;
  b.setFromFen(fen);
  return b;
}

// Any success flag from readCoordinateMove is dropped, so a failed read returns a default record;
// tests that must know the outcome call readCoordinateMove themselves.
MoveRecord coordinate(const Board& b, const std::string& text) {
  MoveRecord m;
  readCoordinateMove(b, text, m);
  return m;
}

// Counts leaf nodes, checking at every node that takeBack restores the board
// exactly, halfmove clock included. The first fault found is kept.
std::uint64_t perft(Board& board, int depth, std::string& fault) {
  // A position at depth 0 counts as one leaf, so depth 1 returns the number of legal moves.
  if (depth == 0) return 1;
  MoveList list;
  MoveGenerator::generateLegal(board, list);
  // The copy taken before any move is what every takeBack in this loop must reproduce.
  const Board before(board);
  std::uint64_t nodes = 0;
  // Once a fault is recorded, deeper calls and later siblings stop, so the first fault found is
  // the one reported.
  for (int i = 0; i < list.count && fault.empty(); ++i) {
    // The record is handed to both playMove and takeBack, so a copy is used and the list entry
    // stays as generated.
    MoveRecord m = list.moves[i];
    // Passing false plays without the legality check; a move the generator called legal must still
    // be accepted, so a refusal is reported as a fault.
    if (!board.playMove(m, false)) {
      fault = "refused " + writeCoordinateMove(m) + " in " + before.toFen();
      break;
    }
    nodes += perft(board, depth - 1, fault);
    board.takeBack(m);
    // compare ignores the halfmove clock (see StartPositionAndComparison), so the clock is
    // compared on its own.
    if (board.compare(before) != 0 || board.halfmoveClock != before.halfmoveClock) {
      fault = "takeBack of " + writeCoordinateMove(m) + " in " + before.toFen() + " gave " + board.toFen();
    }
  }
  return nodes;
}

// Every legal move written in SAN reads back as the same move.
void expectSanRoundTrips(const Board& board) {
  MoveList list;
  MoveGenerator::generateLegal(board, list);
  for (int i = 0; i < list.count; ++i) {
    const std::string san = writeSanMove(board, list.moves[i]);
    // readSanMove gives an empty record when the text names no single legal move, so a SAN string
    // that is ambiguous or unreadable fails here.
    EXPECT_TRUE(readSanMove(board, san).sameMove(list.moves[i]))
        << board.toFen() << " " << writeCoordinateMove(list.moves[i]) << " -> " << san;
  }
}

}  // namespace

// The published counts of the table the engine is checked against too, at the depths named here.
TEST(BoardPerft, PublishedCounts) {
  // Each table position has a FEN and leaf counts where leaves[d - 1] is the count at depth d.
  const std::vector<testing_support::PerftPosition> table =
      testing_support::readPerftPositions(PERFT_POSITIONS_FILE);
  const std::pair<const char*, std::vector<int>> rows[] = {
      {"start", {1, 3, 4, 5}},
      {"fixed test position", {1, 2, 3}},
      {"rook and pawns", {4, 5}},
      {"promotions with capture", {3}},
      {"same, colours reversed", {3}},
      {"discovered promotions", {3}},
      {"middle game", {3}},
  };
  for (const auto& [name, depths] : rows) {
    const testing_support::PerftPosition* row = testing_support::findPerftPosition(table, name);
    // ASSERT stops this test before a missing name is dereferenced.
    ASSERT_NE(row, nullptr) << name << " in " << PERFT_POSITIONS_FILE;
    for (const int depth : depths) {
      // A requested depth beyond the table's counts would index past leaves, so it stops the test
      // instead.
      ASSERT_LE(static_cast<std::size_t>(depth), row->leaves.size()) << name;
      Board board = fromFen(row->fen);
      std::string fault;
      // Both the leaf count and the absence of any takeBack fault are checked for every depth.
      EXPECT_EQ(perft(board, depth, fault), row->leaves[depth - 1]) << row->fen << " depth " << depth;
      EXPECT_EQ(fault, "");
    }
  }
}

TEST(BoardPerft, SanRoundTripsInBusyPositions) {
  // The extra positions hold promotions with capture, three queens and three knights, where SAN
  // needs disambiguation by file, rank or both.
  for (const char* fen : {START_FEN, KIWIPETE, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
                          "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
                          "6k1/8/8/8/8/Q7/8/Q1Q4K w - -", "4k3/8/8/8/8/1N3N2/8/1N2K3 w - -"}) {
    expectSanRoundTrips(fromFen(fen));
  }
}

// Squares in ascending order, each piece's moves in its own order; a dropped
// move's slot takes the last entry, which callers see when they pick "the
// first legal move".
TEST(BoardPerft, GenerationOrder) {
  // In the third row White is in check from h1; the first king move e1d1 is illegal and its slot
  // is refilled from the end of the list until the legal e1f2 lands there, so f2 is listed before
  // d2. In the last row both castling moves follow the king's ordinary steps, the short one first.
  const std::pair<const char*, const char*> rows[] = {
      {START_FEN,
       "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - -",
       "e1d1 e1d2 e1e2 e1f2 e1f1 a7a8q a7a8r a7a8b a7a8n a7b8q a7b8r a7b8b a7b8n"},
      {"4k3/8/8/8/8/8/4P3/4K2r w - -", "e1f2 e1d2"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",
       "a8b8 a8c8 a8d8 a8a7 a8a6 a8a5 a8a4 a8a3 a8a2 a8a1 e8d8 e8f8 e8f7 e8e7 e8d7 e8g8 e8c8 "
       "h8g8 h8f8 h8h7 h8h6 h8h5 h8h4 h8h3 h8h2 h8h1"},
  };
  for (const auto& [fen, expected] : rows) {
    MoveList list;
    MoveGenerator::generateLegal(fromFen(fen), list);
    std::string moves;
    for (int i = 0; i < list.count; ++i) moves += (i ? " " : "") + writeCoordinateMove(list.moves[i]);
    EXPECT_EQ(moves, expected) << fen;
  }
}

TEST(BoardFen, StartPositionAndComparison) {
  const Board start = fromFen(START_FEN);
  // makeSquare takes a file then a rank, both from 0, so (4, 0) is e1 and (3, 7) is d8.
  EXPECT_EQ(start.squares[makeSquare(4, 0)], W_KING);
  EXPECT_EQ(start.squares[makeSquare(3, 7)], B_QUEEN);
  EXPECT_EQ(start.castling, WHITE_SHORT | WHITE_LONG | BLACK_SHORT | BLACK_LONG);
  EXPECT_EQ(start.epSquare, NO_SQUARE);
  EXPECT_EQ(start.sideToMove, WHITE);
  // toFen always writes the clocks as " 0 1", whatever was read.
  EXPECT_EQ(start.toFen(), std::string(START_FEN) + " 0 1");

  Board cleared = start;
  // clear empties every square and removes rights and the en-passant square, leaving White to
  // move.
  cleared.clear();
  EXPECT_EQ(cleared.toFen(), "8/8/8/8/8/8/8/8 w - - 0 1");

  // The first difference decides; the halfmove clock is never compared.
  struct Row {
    void (*change)(Board&);
    int expected;
  };
  // compare returns 0 when equal, else a number for the first field that differs: 1 for squares, 2
  // for castling, 3 for en passant, 4 for side to move. The last row changes both side and
  // castling and gets 2, so castling is compared before side.
  const Row rows[] = {
      {[](Board& b) { b.halfmoveClock = 40; }, 0},
      {[](Board& b) { b.setSquare(makeSquare(4, 3), W_PAWN); }, 1},
      {[](Board& b) { b.castling = WHITE_SHORT; }, 2},
      {[](Board& b) { b.epSquare = makeSquare(4, 2); }, 3},
      {[](Board& b) { b.sideToMove = BLACK; }, 4},
      {[](Board& b) { b.sideToMove = BLACK, b.castling = 0; }, 2},
  };
  for (const Row& row : rows) {
    Board b = start;
    row.change(b);
    EXPECT_EQ(b.compare(start), row.expected);
  }
}

// Positions with rights or an en-passant square that no piece supports, and with no kings or many
// kings, are written back unchanged.
TEST(BoardFen, RoundTrips) {
  for (const char* fen : {START_FEN, KIWIPETE, "8/8/8/8/8/8/8/8 w - -",
                          "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b Kq e3",
                          "4k3/8/8/3pP3/8/8/8/4K3 w - d6", "PPPPPPPP/8/8/8/8/8/8/pppppppp b - -",
                          "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQ2/8/8/8/k6K w - -", "K1K1K1K1/8/8/8/8/8/8/k1k1k1k1 w Qk h8"}) {
    // " 0 1" is appended because the clocks are neither read nor kept.
    EXPECT_EQ(fromFen(fen).toFen(), std::string(fen) + " 0 1");
  }
}

TEST(BoardFen, LenientParsing) {
  // Digits and pieces keep filling squares past a rank's end: in "35k" the 3 and 5 empty squares
  // fill rank 8, so the king lands on a7. Likewise the ninth "p" of "ppppppppp" lands on a7.
  const std::pair<std::string, std::string> rows[] = {
      {"", "8/8/8/8/8/8/8/8 w - - 0 1"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"},
      {" \t\r\n4k3/8/8/8/8/8/8/4K3 b", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      // The side field: only a first "b" (either case) means Black.
      {"4k3/8/8/8/8/8/8/4K3 B", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 black", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 x KQ", "4k3/8/8/8/8/8/8/4K3 w KQ - 0 1"},
      // Castling letters in any order, strangers ignored.
      {"4k3/8/8/8/8/8/8/4K3 w qxK-k", "4k3/8/8/8/8/8/8/4K3 w Kkq - 0 1"},
      // En passant: a file and a rank 2-8, else nothing.
      {"4k3/8/8/8/8/8/8/4K3 w - e3", "4k3/8/8/8/8/8/8/4K3 w - e3 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - e1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - e9", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - i3", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - E3", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - e", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      // The clocks are not read.
      {"4k3/8/8/8/8/8/8/4K3 b - - 37 80", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      // Short ranks end at "/", a "/" opening a rank is ignored.
      {"4k/8/K/8/8/8/8/8 w", "4k3/8/K7/8/8/8/8/8 w - - 0 1"},
      {"/4k3//8/8/8/8/8/8/4K3 w", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      // A long rank runs over into the next; digits overflow likewise.
      {"ppppppppp/8/8/8/8/8/8/8 w", "pppppppp/p7/8/8/8/8/8/8 w - - 0 1"},
      {"44/88/8/8/8/8/8/4K3 w", "8/8/8/8/8/8/8/8 w - - 0 1"},
      {"35k/8/8/8/8/8/8/8", "8/k7/8/8/8/8/8/8 w - - 0 1"},
      // Unknown characters in the placement are skipped.
      {"4kx3/8/8/8/8/8/8/4K3 b", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      // Past the first rank the rest of the placement is dropped.
      {"8/8/8/8/8/8/8/8/K7/k7 b KQ", "8/8/8/8/8/8/8/8 b KQ - 0 1"},
      {std::string("4k3/8/8/8/8/8/8/4K3\0b", 21), "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8\xc3\xa9/8/8/8/4K3 b", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
  };
  for (const auto& [fen, expected] : rows) EXPECT_EQ(fromFen(fen).toFen(), expected) << fen;
}

// An en-passant square is recorded only when an enemy pawn stands on a file next to the landing
// square; a pawn of the mover's own colour or any other piece there leaves it empty.
TEST(BoardMoves, EnPassantSquareOnlyWithAPawnBeside) {
  struct Row {
    const char* fen;
    const char* move;
    const char* after;
  };
  const Row rows[] = {
      {START_FEN, "e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - -", "e2e4", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"},
      {"4k3/8/8/8/5p2/8/4P3/4K3 w - -", "e2e4", "4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1"},
      {"4k3/8/8/8/3P4/8/4P3/4K3 w - -", "e2e4", "4k3/8/8/8/3PP3/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/3n4/8/4P3/4K3 w - -", "e2e4", "4k3/8/8/8/3nP3/8/8/4K3 b - - 0 1"},
      // Neighbours do not wrap around the board's edge.
      {"4k3/8/8/8/p7/8/7P/4K3 w - -", "h2h4", "4k3/8/8/8/p6P/8/8/4K3 b - - 0 1"},
      {"4k3/1p6/8/P7/8/8/8/4K3 b - -", "b7b5", "4k3/8/8/Pp6/8/8/8/4K3 w - b6 0 1"},
      // An en-passant capture removes the pawn beside, not the one in front.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3", "d4e3", "4k3/8/8/8/8/4p3/8/4K3 w - - 0 1"},
  };
  for (const Row& row : rows) {
    const Board before = fromFen(row.fen);
    Board board = before;
    MoveRecord m = coordinate(board, row.move);
    // true asks playMove to check legality first; each of these moves is legal, so a refusal fails
    // the row.
    ASSERT_TRUE(board.playMove(m, true)) << row.fen << " " << row.move;
    EXPECT_EQ(board.toFen(), row.after) << row.fen << " " << row.move;
    board.takeBack(m);
    // takeBack must undo en-passant captures too, putting the taken pawn back beside the
    // capturer's square.
    EXPECT_EQ(board.compare(before), 0) << row.fen << " " << row.move;
  }
}

// A capture of a corner rook also removes that rook's right: a1a8 takes the rook on a8, so White
// loses its long right by moving and Black loses its long right by the capture, leaving "Kk". Pawn
// moves and captures reset the clock to 0; other moves add 1 to it, taking it from 5 to 6.
TEST(BoardMoves, CastlingRightsPromotionsAndClock) {
  struct Row {
    const char* fen;
    const char* move;
    const char* after;
    int clock;
  };
  const Row rows[] = {
      {CASTLES, "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 0 1", 6},
      {CASTLES, "e1c1", "r3k2r/8/8/8/8/8/8/2KR3R b kq - 0 1", 6},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8", "r4rk1/8/8/8/8/8/8/R3K2R w KQ - 0 1", 6},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 0 1", 6},
      {CASTLES, "a1a8", "R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 1", 0},
      {CASTLES, "h1h8", "r3k2R/8/8/8/8/8/8/R3K3 b Qq - 0 1", 0},
      {CASTLES, "h1h2", "r3k2r/8/8/8/8/8/7R/R3K3 b Qkq - 0 1", 6},
      {CASTLES, "e1e2", "r3k2r/8/8/8/8/8/4K3/R6R b kq - 0 1", 6},
      {"8/4P3/8/8/8/8/k7/4K3 w - -", "e7e8n", "4N3/8/8/8/8/8/k7/4K3 b - - 0 1", 0},
      {"3r4/4P3/8/8/8/8/k7/4K3 w - -", "e7d8r", "3R4/8/8/8/8/8/k7/4K3 b - - 0 1", 0},
      {"4k3/8/8/8/8/8/4p3/K7 b - -", "e2e1N", "4k3/8/8/8/8/8/8/K3n3 w - - 0 1", 0},
  };
  for (const Row& row : rows) {
    Board before = fromFen(row.fen);
    // The clock is set by hand because setFromFen never reads it; 5 makes both the +1 and the
    // reset visible.
    before.halfmoveClock = 5;
    Board board = before;
    MoveRecord m = coordinate(board, row.move);
    ASSERT_TRUE(board.playMove(m, true)) << row.fen << " " << row.move;
    EXPECT_EQ(board.toFen(), row.after) << row.move;
    EXPECT_EQ(board.halfmoveClock, row.clock) << row.move;
    board.takeBack(m);
    EXPECT_EQ(board.compare(before), 0) << row.move;
    // takeBack restores the clock as well as the board, since compare alone would not show a wrong
    // clock.
    EXPECT_EQ(board.halfmoveClock, 5) << row.move;
  }
}

TEST(BoardMoves, LegalityCheck) {
  struct Row {
    const char* fen;
    const char* move;
    bool legal;
  };
  const Row rows[] = {
      {START_FEN, "e2e4", true},
      {START_FEN, "g1f3", true},
      {START_FEN, "e2e5", false},  // no such pawn step
      {START_FEN, "g1g3", false},
      {START_FEN, "e7e5", false},  // the other side's piece
      {START_FEN, "d1d3", false},  // through its own pawn
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - -", "e2d3", false},  // pinned
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - -", "e1d1", true},
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - -", "e1e2", false},
      {"4k3/8/8/8/8/8/5r2/R3K2R w KQ -", "e1g1", false},  // passes an attacked square
      {"4k3/8/8/8/8/8/5r2/R3K2R w KQ -", "e1c1", true},
      {"4k1r1/8/8/8/8/8/8/4K2R w K -", "e1g1", false},  // lands in check
      {"4k3/4r3/8/8/8/8/8/R3K2R w KQ -", "e1g1", false},  // out of check
      {"4k3/4r3/8/8/8/8/8/R3K2R w KQ -", "e1c1", false},
      {"1r2k3/8/8/8/8/8/8/R3K3 w Q -", "e1c1", true},    // b1 may be attacked
      {"4k3/8/8/8/8/8/8/4K3 w KQ -", "e1g1", false},     // rights, but no rook
      {"4k3/8/8/8/8/8/8/4K1NR w K -", "e1g1", false},    // blocked
      {"4k3/8/8/8/8/8/8/R3K2R w - -", "e1g1", false},    // no right
      {"8/8/8/K2pP2r/8/8/8/7k w - d6", "e5d6", false},   // both pawns leave the rank
      {"8/8/8/K2pP3/8/8/8/7k w - d6", "e5d6", true},
      {"4k3/8/8/4P3/8/8/8/4K3 w - d6", "e5d6", false},   // nothing to take en passant
      {"8/4P3/8/8/8/8/k7/4K3 w - -", "e7e8q", true},
      {"8/4P3/8/8/8/8/k7/4K3 w - -", "e7e8", false},     // a promotion needs its piece
      {"8/4P3/8/8/8/8/k7/4K3 w - -", "e7e8k", false},
      {"4k3/8/8/8/8/8/8/8 w - -", "e8d8", false},        // no white piece at all
      {"8/8/8/8/8/8/8/RR6 w - -", "a1a8", true},         // no king: nothing to leave in check
      {"k7/8/8/8/8/8/1q6/K6K w - -", "h1g1", false},     // either king in check counts
      {"k7/8/8/8/8/8/1q6/K6K w - -", "a1b2", true},
  };
  for (const Row& row : rows) {
    const Board before = fromFen(row.fen);
    Board board = before;
    MoveRecord m;
    const bool read = readCoordinateMove(board, row.move, m);
    // playMove runs only when the text was read, so an unreadable move counts as illegal without
    // touching the board.
    EXPECT_EQ(read && board.playMove(m, true), row.legal) << row.fen << " " << row.move;
    if (!row.legal) {
      // A refused move must leave the board exactly as it was before the attempt.
      EXPECT_EQ(board.compare(before), 0) << row.fen << " " << row.move;
    }
  }

  // A null move passes the turn, unless that leaves the king in check.
  MoveRecord pass;
  // A record whose flags are only MOVE_NULL passes the turn.
  pass.flags = MOVE_NULL;
  Board board = fromFen("4k3/8/8/8/8/8/8/R3K3 w Q e3");
  const Board before = board;
  ASSERT_TRUE(board.playMove(pass, true));
  // The null move also clears the en-passant square (e3 becomes "-") and adds 1 to the clock, from
  // 0 to 1.
  EXPECT_EQ(board.toFen(), "4k3/8/8/8/8/8/8/R3K3 b Q - 0 1");
  EXPECT_EQ(board.halfmoveClock, 1);
  board.takeBack(pass);
  EXPECT_EQ(board.compare(before), 0);
  Board checked = fromFen("4k3/8/8/8/8/8/8/R3K3 b - -");
  // makeSquare(4, 1) is e2, so a white rook there checks the black king on e8 along the e-file.
  checked.setSquare(makeSquare(4, 1), W_ROOK);
  EXPECT_FALSE(checked.playMove(pass, true));
  // The legality check is what refuses the null move; with false it is played despite the check.
  EXPECT_TRUE(checked.playMove(pass, false));
}

// readCoordinateMove fills in flags from the board without judging legality: a two-square pawn
// step gets MOVE_DOUBLE_STEP, a king moving two files gets MOVE_CASTLING, and a capture records
// the piece taken. A promotion letter in either case gives the mover's piece, an unknown fifth
// character is dropped, and anything after the move is ignored.
TEST(BoardNotation, ReadCoordinateMove) {
  struct Row {
    const char* fen;
    const char* text;
    bool ok;
    const char* written;
    std::uint32_t flags;
    int promotion;
    int captured;
  };
  const Row rows[] = {
      {START_FEN, "e2e4", true, "e2e4", MOVE_PAWN | MOVE_DOUBLE_STEP, 0, 0},
      {START_FEN, "g1f3", true, "g1f3", 0, 0, 0},
      {START_FEN, "g1g3", true, "g1g3", 0, 0, 0},  // read, not judged
      {START_FEN, "e2e4q", true, "e2e4q", MOVE_PAWN | MOVE_DOUBLE_STEP | MOVE_PROMOTION, W_QUEEN, 0},
      {START_FEN, "e2e4x", true, "e2e4", MOVE_PAWN | MOVE_DOUBLE_STEP, 0, 0},
      {START_FEN, "e2e4 trailing", true, "e2e4", MOVE_PAWN | MOVE_DOUBLE_STEP, 0, 0},
      {START_FEN, "e3e4", false, "", 0, 0, 0},  // nothing to move
      {START_FEN, "e2e2", false, "", 0, 0, 0},
      {START_FEN, "e2e", false, "", 0, 0, 0},
      {START_FEN, "", false, "", 0, 0, 0},
      {START_FEN, "i2e4", false, "", 0, 0, 0},
      {START_FEN, "e0e4", false, "", 0, 0, 0},
      {START_FEN, "e2e9", false, "", 0, 0, 0},
      {START_FEN, "E2E4", false, "", 0, 0, 0},
      {START_FEN, "0000", false, "", 0, 0, 0},
      {CASTLES, "e1g1", true, "e1g1", MOVE_CASTLING, 0, 0},
      {CASTLES, "e1c1", true, "e1c1", MOVE_CASTLING, 0, 0},
      {CASTLES, "e1f1", true, "e1f1", 0, 0, 0},
      {CASTLES, "a1a8", true, "a1a8", MOVE_CAPTURE, 0, B_ROOK},
      {"8/4P3/8/8/8/8/k7/4K3 w - -", "e7e8n", true, "e7e8n", MOVE_PAWN | MOVE_PROMOTION, W_KNIGHT, 0},
      {"4k3/8/8/8/8/8/4p3/K7 b - -", "e2e1n", true, "e2e1n", MOVE_PAWN | MOVE_PROMOTION, B_KNIGHT, 0},
      {"4k3/8/8/8/8/8/4p3/K7 b - -", "e2e1Q", true, "e2e1q", MOVE_PAWN | MOVE_PROMOTION, B_QUEEN, 0},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", true, "e5d6", MOVE_PAWN | MOVE_CAPTURE | MOVE_EN_PASSANT, 0, B_PAWN},
  };
  for (const Row& row : rows) {
    MoveRecord m;
    // fromFen builds a temporary board here; only the record is inspected after the call.
    EXPECT_EQ(readCoordinateMove(fromFen(row.fen), row.text, m), row.ok) << row.text;
    if (!row.ok) continue;
    EXPECT_EQ(m.flags, row.flags) << row.text;
    EXPECT_EQ(m.promotion, row.promotion) << row.text;
    EXPECT_EQ(m.captured, row.captured) << row.text;
    // A record read from text carries no saved en-passant square.
    EXPECT_EQ(m.savedEpSquare, NO_SQUARE) << row.text;
    EXPECT_EQ(writeCoordinateMove(m), row.written) << row.text;
  }

  MoveRecord none;
  none.flags = MOVE_NULL;
  // "0000" is written for a null move, though the reader refuses it as input.
  EXPECT_EQ(writeCoordinateMove(none), "0000");
}

// Letters give the piece of the side to move; the pawn letter, lowercase letters and bytes outside
// ASCII give EMPTY.
TEST(BoardNotation, PieceFromLetter) {
  const Board white = fromFen(START_FEN);
  const Board black = fromFen("8/8/8/8/8/8/8/8 b");
  const std::tuple<char, int, int> rows[] = {
      {'N', W_KNIGHT, B_KNIGHT}, {'B', W_BISHOP, B_BISHOP}, {'R', W_ROOK, B_ROOK}, {'Q', W_QUEEN, B_QUEEN},
      {'K', W_KING, B_KING},     {'P', EMPTY, EMPTY},       {'q', EMPTY, EMPTY},   {'\xd1', EMPTY, EMPTY},
  };
  for (const auto& [letter, forWhite, forBlack] : rows) {
    EXPECT_EQ(white.pieceFromLetter(letter), forWhite) << letter;
    EXPECT_EQ(black.pieceFromLetter(letter), forBlack) << letter;
  }
}

// readSanMove accepts SAN with or without capture signs, checks, annotations, promotion "=",
// en-passant suffixes, castling written with O, 0 or o, and plain coordinates. It returns the
// empty record unless the text names exactly one legal move, so "Nd2" with two knights able to
// reach d2 fails while "Nbd2" and "N3d2" succeed.
TEST(BoardNotation, ReadSan) {
  const char* const twoKnights = "4k3/8/8/8/8/5N2/8/1N2K3 w - -";
  const char* const promote = "3k4/4P3/8/8/8/8/8/4K3 w - -";
  const char* const enPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6";
  struct Row {
    const char* fen;
    std::string text;
    const char* expected;  // coordinate text, "" for the empty record
  };
  const Row rows[] = {
      {START_FEN, "Nf3", "g1f3"},
      {START_FEN, "g1f3", "g1f3"},
      {START_FEN, "Ng1f3", "g1f3"},
      {START_FEN, "Nc3!?", "b1c3"},
      {START_FEN, "e4", "e2e4"},
      {START_FEN, "e2-e4", "e2e4"},
      {START_FEN, "1. e4", "e2e4"},
      {START_FEN, "\xff\xfe" "e4", "e2e4"},
      {START_FEN, "Nd2", ""},  // own pawn stands there
      {START_FEN, "e5", ""},
      {START_FEN, "Ke2", ""},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", "exd5", "e4d5"},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", "ed5", "e4d5"},
      {promote, "e8=Q+", "e7e8q"},
      {promote, "e8Q", "e7e8q"},
      {promote, "e8=q", "e7e8q"},
      {promote, "e8=N", "e7e8n"},
      {promote, "e7e8q", "e7e8q"},
      {promote, "e7e8b", "e7e8b"},
      {promote, "e8", ""},
      {promote, "e8=K", ""},
      {CASTLES, "O-O", "e1g1"},
      {CASTLES, "0-0-0", "e1c1"},
      {CASTLES, "o-o+", "e1g1"},
      {CASTLES, "e1g1", "e1g1"},
      {CASTLES, "O-O-O-O", ""},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "O-O", "e8g8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "0-0-0", "e8c8"},
      {"4k3/4r3/8/8/8/8/8/R3K2R w KQ -", "O-O", ""},
      {enPassant, "e5xd6 e.p.", "e5d6"},
      {enPassant, "exd6ep", "e5d6"},
      {enPassant, "exd6", "e5d6"},
      {twoKnights, "Nd2", ""},  // two knights can go there
      {twoKnights, "Nbd2", "b1d2"},
      {twoKnights, "Nfd2", "f3d2"},
      {twoKnights, "N3d2", "f3d2"},
      {twoKnights, "N1xd2", "b1d2"},
      {twoKnights, "Nh4", "f3h4"},
      // Nothing that names a move.
      {START_FEN, "", ""},
      {START_FEN, "x", ""},
      {START_FEN, "O", ""},
      {START_FEN, "Nf9", ""},
      {START_FEN, "++--", ""},
      {START_FEN, std::string(100000, 'x'), ""},
      {START_FEN, std::string(100000, 'O'), ""},
      {START_FEN, std::string("e2\0e4", 5), "e2e4"},
  };
  for (const Row& row : rows) {
    const MoveRecord m = readSanMove(fromFen(row.fen), row.text);
    // Only the first 20 characters of each text are printed, since some rows are 100000 characters
    // long.
    EXPECT_EQ(m.empty() ? "" : writeCoordinateMove(m), row.expected) << row.fen << " " << row.text.substr(0, 20);
  }
}

TEST(BoardNotation, WriteSan) {
  struct Row {
    const char* fen;
    const char* move;
    const char* expected;
  };
  // Disambiguation uses the file when that is enough, else the rank, else both: with queens on a1,
  // c1 and a3, a1b2 needs "Qa1b2" while c1b2 needs only "Qcb2".
  const Row rows[] = {
      {START_FEN, "g1f3", "Nf3"},
      {START_FEN, "e2e4", "e4"},
      {START_FEN, "e2e5", ""},  // not legal
      {START_FEN, "e7e5", ""},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", "Nbd2"},  // by file
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "f3d2", "Nfd2"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "f3h4", "Nh4"},
      {"4k3/8/8/8/8/1N6/8/1N2K3 w - -", "b1d2", "N1d2"},  // else by rank
      {"4k3/8/8/8/8/1N6/8/1N2K3 w - -", "b3d2", "N3d2"},
      {"6k1/8/8/8/8/Q7/8/Q1Q4K w - -", "a1b2", "Qa1b2"},  // three queens need both
      {"6k1/8/8/8/8/Q7/8/Q1Q4K w - -", "c1b2", "Qcb2"},
      {"6k1/8/8/8/8/Q7/8/Q1Q4K w - -", "a3b2", "Q3b2"},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", "e4d5", "exd5"},
      {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - -", "c4d5", "cxd5"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "exd6"},
      {"8/4P3/8/8/8/8/k7/4K3 w - -", "e7e8q", "e8=Q"},
      {"8/4P3/8/8/8/8/k7/4K3 w - -", "e7e8n", "e8=N"},
      {"3r4/4P3/8/8/8/8/k7/4K3 w - -", "e7d8r", "exd8=R"},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", "e8=Q+"},
      {"4k3/8/8/8/8/8/8/R3K3 w Q -", "a1a7", "Ra7"},
      {"4k3/8/8/8/8/8/8/R3K3 w Q -", "a1a8", "Ra8+"},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "a1a8", "Ra8#"},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "a1b1", "Rb1"},
      {CASTLES, "e1g1", "O-O"},
      {CASTLES, "e1c1", "O-O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", "O-O-O"},
      {"5k2/8/8/8/8/8/8/4K2R w K -", "e1g1", "O-O+"},
  };
  for (const Row& row : rows) {
    const Board board = fromFen(row.fen);
    // An illegal move, or one by the side not to move, gives the empty string.
    EXPECT_EQ(writeSanMove(board, coordinate(board, row.move)), row.expected) << row.fen << " " << row.move;
    // The board must still equal a fresh copy after writing, since writing SAN checks for check
    // and mate.
    EXPECT_EQ(board.compare(fromFen(row.fen)), 0);
  }
}

TEST(BoardGame, ReplaySkipsIllegalMoves) {
  GameRecord game;
  game.reset();
  EXPECT_EQ(game.moveCount(), 0);
  game.start.setFromFen(START_FEN);
  Board board = game.start;
  int n = 0;
  for (const char* text : {"e2e4", "e7e5", "e1e3", "g1f3"}) {
    // Reading does not judge legality, so the illegal "e1e3" is stored like the others.
    ASSERT_TRUE(readCoordinateMove(board, text, game.moves[n])) << text;
    MoveRecord copy = game.moves[n++];
    // The loop's own board plays each record unchecked only so that the next text is read against
    // a later position; the expected result comes from replay.
    board.playMove(copy, false);
  }
  // moveCount is 4 because all four records are filled, the illegal one included.
  EXPECT_EQ(game.moveCount(), 4);
  Board replayed;
  game.replay(replayed);
  // replay starts from game.start and skips e1e3, giving the position after e4 e5 Nf3 with Black
  // to move.
  EXPECT_EQ(replayed.toFen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 1");

  // Every slot is filled so that moveCount reaches MAX_MOVES; reset must then empty all of them,
  // the last included.
  for (MoveRecord& m : game.moves) m = coordinate(game.start, "g1f3");
  EXPECT_EQ(game.moveCount(), GameRecord::MAX_MOVES);
  game.reset();
  EXPECT_EQ(game.moveCount(), 0);
  EXPECT_EQ(game.moves[GameRecord::MAX_MOVES - 1].savedEpSquare, NO_SQUARE);
  // After reset the start position equals a default Board.
  EXPECT_EQ(game.start.compare(Board()), 0);
}

TEST(BoardSafety, CrowdedAndBrokenPositions) {
  const char* const fens[] = {
      "Q1QQQQ2/Q1Q3Q1/1Q5Q/Q6Q/Q1Q4Q/Q2Q3Q/Q6Q/QQQQQ1QQ w - -",  // more moves than a list holds
      "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQ2/8/8/8/k6K w - -",
      "qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqq2/8/8/8/k6K b KQkq e3",
      "PPPPPPPP/8/8/8/8/8/8/pppppppp w KQkq e6",  // pawns with nowhere to go
      "PPPPPPPP/8/8/8/8/8/8/pppppppp b KQkq d3",
      "pppppppp/8/8/8/8/8/8/PPPPPPPP w - h8",
      "pppppppp/8/8/8/8/8/8/PPPPPPPP b - a2",
      "8/8/8/8/8/8/8/8 w KQkq e3",  // nothing at all
      "K6K/8/8/3k4/8/8/8/K6K w KQkq -",  // several kings
      "kkkkkkkk/KKKKKKKK/8/8/8/8/8/8 w - -",
      "r3k2r/8/8/8/8/8/8/R3K2R w KQkq h8",
      "4k3/8/8/8/8/8/8/r3K2r w KQkq -",  // rights with enemy rooks in the corners
      "7K/6P1/8/8/8/8/1p6/k7 w - g8",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq a8",
  };
  for (const char* fen : fens) {
    Board board = fromFen(fen);
    EXPECT_EQ(fromFen(board.toFen()).compare(board), 0) << fen;
    MoveList list;
    MoveGenerator::generateLegal(board, list);
    // The first position has more legal moves than a list holds, so the count must stop at
    // CAPACITY.
    EXPECT_LE(list.count, MoveList::CAPACITY);
    // This reads moves[count], which for a full list is moves[CAPACITY], and requires that entry
    // to be an empty record.
    EXPECT_TRUE(list.moves[list.count].empty());
    for (int i = 0; i < list.count; ++i) {
      const MoveRecord& m = list.moves[i];
      EXPECT_TRUE(onBoard(m.from) && onBoard(m.to)) << fen;
      EXPECT_EQ(list.moves[i].savedEpSquare, NO_SQUARE);
    }
    std::string fault;
    // A depth of 2 is enough to play and undo every move and every reply in these broken
    // positions.
    perft(board, 2, fault);
    EXPECT_EQ(fault, "") << fen;
    expectSanRoundTrips(board);
  }
  MoveList full;
  MoveGenerator::generateLegal(fromFen(fens[0]), full);
  // The list is filled exactly, so contains finds its last slot and not a move absent from the
  // list.
  EXPECT_EQ(full.count, MoveList::CAPACITY);
  EXPECT_TRUE(full.contains(full.moves[MoveList::CAPACITY - 1]));
  EXPECT_FALSE(full.contains(coordinate(fromFen(START_FEN), "e2e4")));
}

// Positions a game can reach, and those it cannot (which no engine is shown).
TEST(BoardSafety, PlayablePositions) {
  const struct {
    const char* fen;
    bool playable;
  } cases[] = {
      {START_FEN, true},
      {"7k/6Q1/6K1/8/8/8/8/8 b - -", true},  // mated: over, but reachable
      {"8/8/4k3/8/8/3K4/8/4R3 b - -", true},
      {"8/8/4k3/8/8/3K4/8/4R3 w - -", false},  // the side that has just moved in check
      {"8/8/8/8/8/3K4/8/4R3 w - -", false},
      {"4k3/8/8/8/8/3K4/8/4K3 w - -", false},
      {"4k3/8/8/8/8/3K4/8/7P w - -", false},
      {"p3k3/8/8/8/8/3K4/8/8 b - -", false},
      {"8/8/8/8/8/8/8/8 w - -", false},
      {"8/8/8/3k4/3K4/8/8/8 w - -", false},  // kings side by side
  };
  for (const auto& c : cases) EXPECT_EQ(playable(fromFen(c.fen)), c.playable) << c.fen;
}

// Any record played without a check, however unfit for the board, is either
// refused with the board untouched or undone exactly.
TEST(BoardSafety, UncheckedMovesUndoExactly) {
  // The last set turns on every flag in the low seven bits except MOVE_NULL, so every mix of flags
  // that can contradict the board is tried.
  const std::uint32_t flagSets[] = {
      0,
      MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN,
      MOVE_CASTLING,
      MOVE_PAWN | MOVE_DOUBLE_STEP,
      MOVE_PROMOTION | MOVE_PAWN,
      0x7Fu & ~MOVE_NULL,
  };
  for (const char* fen : {KIWIPETE, CASTLES, "r3k2r/8/8/8/8/8/8/R1N1K1NR w KQkq e6",
                          "PPPPPPPP/8/8/8/8/8/8/pppppppp b KQkq d3"}) {
    const Board before = fromFen(fen);
    Board board = before;
    board.halfmoveClock = 7;
    // Squares run from 0 to 127 and onBoard keeps only those of the board; square 20 is e2, as the
    // expected text "e2e2" below shows.
    for (int from = 0; from < 128; ++from) {
      for (int to = 0; to < 128; ++to) {
        if (!onBoard(from) || !onBoard(to)) continue;
        for (std::uint32_t flags : flagSets) {
          for (int promotion : {EMPTY, W_QUEEN, B_KNIGHT, W_KING}) {
            MoveRecord m;
            m.from = from;
            m.to = to;
            m.flags = flags;
            m.promotion = promotion;
            // captured is set to B_QUEEN whatever stands on the target square, so a wrong captured
            // field is among the records tried.
            m.captured = B_QUEEN;
            // A refused move must leave the board as it was; an accepted one is undone straight
            // away.
            if (board.playMove(m, false)) board.takeBack(m);
            if (board.compare(before) != 0 || board.halfmoveClock != 7) {
              ADD_FAILURE() << fen << " " << from << "-" << to << " flags " << flags << " gave " << board.toFen();
              // The first failure ends the test, since every later record would be played on a
              // changed board.
              return;
            }
          }
        }
      }
    }
    // Records that name no square of the board are refused.
    for (const auto& [from, to] : {std::pair{-1, 20}, {20, 136}, {8, 20}, {20, 20}, {1000000, -1000000}}) {
      MoveRecord m;
      m.from = from;
      m.to = to;
      EXPECT_FALSE(board.playMove(m, false));
      // takeBack is called even after a refusal, and must then leave the board unchanged.
      board.takeBack(m);
      EXPECT_EQ(board.compare(before), 0);
      // Off-board records are written as "0000"; the one with from and to both 20 names a real
      // square and prints "e2e2".
      EXPECT_EQ(writeCoordinateMove(m), from == to ? "e2e2" : "0000");
    }
  }
}

TEST(BoardSafety, RandomTexts) {
  // A fixed seed makes every run feed the same texts, so a failure can be repeated.
  std::mt19937 random(20261212);
  const std::string alphabet = "pnbrqkPNBRQK12345678/ -abcdefghwxOo0=+#.\t\xff\x80";
  auto randomText = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      // About one character in 50 is any byte at all; the rest come from FEN, SAN and coordinate
      // characters.
      text += random() % 50 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
    }
    return text;
  };
  for (int round = 0; round < 400; ++round) {
    Board board = fromFen(randomText(random() % 90));
    // Whatever text was read, the board written back as FEN must read back to the same board.
    EXPECT_EQ(fromFen(board.toFen()).compare(board), 0);
    const Board before = board;
    MoveList list;
    MoveGenerator::generateLegal(board, list);
    // The result is ignored; the call must only complete on any board the reader produced.
    MoveGenerator::inCheck(board, board.sideToMove);
    for (int i = 0; i < list.count; ++i) {
      MoveRecord m = list.moves[i];
      // Every generated move must be accepted by the checked playMove and undone exactly.
      ASSERT_TRUE(board.playMove(m, true)) << before.toFen() << " " << writeCoordinateMove(m);
      board.takeBack(m);
      ASSERT_EQ(board.compare(before), 0) << before.toFen() << " " << writeCoordinateMove(m);
    }
    for (int i = 0; i < 20; ++i) {
      const std::string text = randomText(random() % 12);
      const MoveRecord san = readSanMove(board, text);
      if (!san.empty()) {
        // Any move readSanMove finds must be one of the generated legal moves.
        EXPECT_TRUE(list.contains(san)) << text;
      }
      MoveRecord m;
      // Coordinate reading does not judge legality, so the record is played unchecked and must be
      // undone exactly when accepted.
      if (readCoordinateMove(board, text, m) && board.playMove(m, false)) {
        board.takeBack(m);
        ASSERT_EQ(board.compare(before), 0) << before.toFen() << " " << text;
      }
    }
  }
}
