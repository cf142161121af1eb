// The adapter's own chess model: a plain 0x88 board with a legal-move
// generator, move records, and the two move notations (coordinate and SAN).
// The adapter never trusts either side blindly: every move that passes
// through it is read and checked here. No search, no evaluation.
//
// Every operation is safe on any board a FEN can describe (no kings, pawns
// on the first or last rank, many pieces): nothing reads or writes outside
// the squares.
#pragma once
#include <cstdint>
#include <string>

namespace adapter {

constexpr int NO_SQUARE = 136;  // 0x88: off the board

enum PieceCode {
  EMPTY = 0,
  W_PAWN = 1, W_KNIGHT = 2, W_BISHOP = 3, W_ROOK = 4, W_QUEEN = 5, W_KING = 6,
  B_PAWN = 7, B_KNIGHT = 8, B_BISHOP = 9, B_ROOK = 10, B_QUEEN = 11, B_KING = 12,
};
constexpr int BLACK_OFFSET = 6;

enum CastlingRight : std::uint32_t {
  WHITE_SHORT = 1, WHITE_LONG = 2, BLACK_SHORT = 4, BLACK_LONG = 8,
};

enum MoveFlag : std::uint32_t {
  MOVE_CAPTURE = 1, MOVE_EN_PASSANT = 2, MOVE_CASTLING = 4, MOVE_PAWN = 8,
  MOVE_DOUBLE_STEP = 16, MOVE_PROMOTION = 32, MOVE_NULL = 64,
};

enum Side { WHITE = 0, BLACK = 1 };

constexpr bool onBoard(int square) { return square >= 0 && square < 128 && (square & 0x88) == 0; }
constexpr int fileOf(int square) { return square & 7; }
constexpr int rankOf(int square) { return square >> 4; }
constexpr int makeSquare(int file, int rank) { return rank * 16 + file; }

class MoveRecord {
 public:
  virtual ~MoveRecord() = default;

  // from == to: no move; every move list ends at the first such record.
  bool empty() const { return from == to; }
  // The same move: from, to and promotion agree.
  bool sameMove(const MoveRecord& other) const {
    return from == other.from && to == other.to && promotion == other.promotion;
  }
  void clear() { *this = MoveRecord(); }

  int from = 0;
  int to = 0;
  std::uint32_t flags = 0;
  int promotion = 0;  // coloured piece code, 0 if none
  int captured = 0;   // for en passant: the captured pawn's code
  std::uint32_t savedCastling = 0;
  int savedEpSquare = NO_SQUARE;
  int savedHalfmoveClock = 0;
};

class Board {
 public:
  virtual ~Board() = default;
  // 0 equal, else the first difference: 1 squares, 2 castling, 3 epSquare,
  // 4 sideToMove. The halfmove clock is not compared.
  virtual int compare(const Board& other) const;
  virtual void copyFrom(const Board& other);
  virtual void clear();
  virtual void setSquare(int square, int code);

  // Lenient, as GUIs send it: see the placement, side, castling and
  // en-passant rules; the clocks are not read.
  void setFromFen(const std::string& text);
  // Always ends in " 0 1".
  std::string toFen() const;

  // With checkLegal, an illegal move returns false and leaves the board as
  // it was. Fills the saved fields of the record.
  bool playMove(MoveRecord& move, bool checkLegal);
  void takeBack(const MoveRecord& move);

  // "B", "K", "N", "Q", "R" for the side to move; anything else 0.
  int pieceFromLetter(char letter) const;

  int squares[136];
  std::uint32_t castling = 0;
  int epSquare = NO_SQUARE;
  int sideToMove = WHITE;
  int halfmoveClock = 0;

  Board() { clear(); }
  Board(const Board& other) { copyFrom(other); }
  Board& operator=(const Board& other) {
    copyFrom(other);
    return *this;
  }
};

// Room for 255 moves; further moves are dropped.
struct MoveList {
  static constexpr int CAPACITY = 255;
  MoveRecord moves[CAPACITY + 1];
  int count = 0;

  void clear() { count = 0; }
  void add(const MoveRecord& m) {
    if (count < CAPACITY) moves[count++] = m;
  }
  bool contains(const MoveRecord& m) const;
};

// A start position and up to 1024 moves from index 0; entries after the last
// move are empty records.
struct GameRecord {
  static constexpr int MAX_MOVES = 1024;
  Board start;
  MoveRecord moves[MAX_MOVES];

  // Entries before the first empty one.
  int moveCount() const;
  // Cleared board, all moves emptied.
  void reset();
  // The start board with every move played in order, each with legality
  // check (an illegal one is skipped).
  void replay(Board& board) const;
  // The first `count` moves are those of `other` (the start boards are not compared).
  bool sameFirstMoves(const GameRecord& other, int count) const;
};

// A position a game can reach: one king a side, no pawn on the first or last rank, and the
// side that has just moved not in check. Engines may crash on any other.
bool playable(const Board& board);

class MoveGenerator {
 public:
  static void generateLegal(const Board& board, MoveList& list);
  static bool isAttacked(const Board& board, int square, int bySide);
  static bool inCheck(const Board& board, int side);
};

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

bool readCoordinateMove(const Board& board, const std::string& text, MoveRecord& move);
std::string writeCoordinateMove(const MoveRecord& move);
// "e4" for a square on the board.
std::string squareText(int square);
// The empty record when the text names no unique legal move.
MoveRecord readSanMove(const Board& board, const std::string& text);
std::string writeSanMove(const Board& board, const MoveRecord& move);

}  // namespace adapter
