// The engine's one position: 0x88 board, piece lists with their square-to-slot map, keys,
// material-and-placement sum, game history and the per-ply undo records. Also the 32-bit
// move code shared by the generators, the search and the book, and the two text forms of a
// move. Everything is fixed-size; nothing here allocates.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Piece codes; a black piece of a kind is 12 minus the white code.
enum Piece {
  WP = 0, WN = 1, WB = 2, WR = 3, WQ = 4, WK = 5,
  EMPTY = 6,
  BK = 7, BQ = 8, BR = 9, BB = 10, BN = 11, BP = 12,
};
constexpr int PIECE_CODES = 13;
constexpr int WHITE = 0;
constexpr int BLACK = 1;

constexpr int NO_SQUARE = 255;       // en-passant square when the last move was no double step
constexpr int LIST_SENTINEL = 128;   // ends every piece list
constexpr int ALL_RIGHTS_GONE = 15;

constexpr int MAX_PLY = 64;          // search plies 0..63
constexpr int MAX_MOVES = 256;       // capacity of one move list
// Larger than a game's 1024 usual moves; a full history refuses further game moves.
constexpr int GAME_HISTORY_SIZE = 2048;
constexpr int FIFTY_MOVE_PLIES = 100;  // reversible plies that make a game drawn

// Piece lists share one flat slot array, 16 slots per piece code; the king "list" holds
// exactly the king square, so every piece moves through the same slot update.
constexpr int LIST_STRIDE = 16;
constexpr std::array<int, PIECE_CODES> LIST_CAPACITY = {8, 10, 10, 10, 9, 1, 0, 1, 9, 10, 10, 10, 8};
constexpr int listBase(int code) { return code * LIST_STRIDE; }
constexpr int KING_SLOT_WHITE = WK * LIST_STRIDE;
constexpr int KING_SLOT_BLACK = BK * LIST_STRIDE;

constexpr bool onBoard(int sq) { return (sq & ~0x77) == 0; }
constexpr int fileOf(int sq) { return sq & 15; }
constexpr int rankOf(int sq) { return sq >> 4; }
constexpr int makeSquare(int file, int rank) { return rank * 16 + file; }
constexpr bool isWhitePiece(int code) { return code < EMPTY; }
constexpr bool isBlackPiece(int code) { return code > EMPTY; }
constexpr int colourOf(int code) { return code < EMPTY ? WHITE : BLACK; }
// Side's piece of the kind whose White code is given. The mapping is its own inverse, so it
// also turns a piece of side's colour back into its White code.
constexpr int pieceOf(int side, int whiteCode) { return side == WHITE ? whiteCode : 12 - whiteCode; }
// The White code of a piece's kind (EMPTY stays EMPTY).
constexpr int kindOf(int code) { return pieceOf(colourOf(code), code); }

// --- Move codes -------------------------------------------------------------------------
using Move = std::uint32_t;  // 0 = none; ends every list

enum CastleCode : Move {
  CASTLE_BLACK_KING = 2, CASTLE_WHITE_KING = 6, CASTLE_BLACK_QUEEN = 10, CASTLE_WHITE_QUEEN = 14,
};
// Castled-flag and rights bits by wing.
enum WingBit { WHITE_QUEENSIDE = 1, WHITE_KINGSIDE = 2, BLACK_QUEENSIDE = 4, BLACK_KINGSIDE = 8 };

constexpr bool isOrdinary(Move m) { return (m & 1) != 0; }
constexpr bool isCastling(Move m) { return (m & 3) == 2; }
constexpr bool isEnPassant(Move m) { return (m & 7) == 4; }
constexpr bool isPromotion(Move m) { return (m & 15) == 8; }

constexpr Move makeOrdinary(int piece, int captured, int from, int to) {
  return 1u | Move(piece) << 1 | Move(captured) << 5 | Move(from) << 9 | Move(to) << 16;
}
constexpr int movePiece(Move m) { return (m >> 1) & 15; }     // ordinary
constexpr int moveCaptured(Move m) { return (m >> 5) & 15; }  // ordinary
constexpr int moveFrom(Move m) { return (m >> 9) & 0x7F; }    // ordinary and promotion
constexpr int moveTo(Move m) { return (m >> 16) & 0x7F; }     // ordinary and promotion

constexpr Move makeEnPassant(int side, int from, int to) {
  return 4u | (side == WHITE ? 8u : 0u) | Move(from) << 4 | Move(to) << 11;
}
constexpr int epFrom(Move m) { return (m >> 4) & 0x7F; }
constexpr int epTo(Move m) { return (m >> 11) & 0x7F; }
constexpr int epSide(Move m) { return (m & 8) ? WHITE : BLACK; }

constexpr Move makePromotion(int side, int newPiece, int from, int to, int captured) {
  return 8u | (side == WHITE ? 16u : 0u) | Move(newPiece) << 5 | Move(from) << 9 | Move(to) << 16 |
         Move(captured) << 23;
}
constexpr int promoSide(Move m) { return (m & 16) ? WHITE : BLACK; }
constexpr int promoPiece(Move m) { return (m >> 5) & 15; }
constexpr int promoCaptured(Move m) { return (m >> 23) & 15; }

// Quiet for the search: an ordinary non-capture, or a castling.
constexpr bool isQuiet(Move m) { return isOrdinary(m) ? moveCaptured(m) == EMPTY : isCastling(m); }
constexpr bool isAdvancedPawnPush(Move m) {
  if (!isOrdinary(m)) return false;
  const int rank = (m >> 20) & 7;
  if (movePiece(m) == WP) return rank == 5 || rank == 6;
  if (movePiece(m) == BP) return rank == 2 || rank == 1;
  return false;
}

// --- Position ---------------------------------------------------------------------------
struct UndoRecord {
  int epSquare;
  int castleRights;
  std::uint32_t keyA, keyB, pawnKey;
  int material;
};

struct GameEntry {
  std::uint32_t keyA, keyB, pawnKey;
  int material;
  int castled;
  int castleRights;
  int fifty;
  int epSquare;
  Move move;
};

struct Position {
  std::array<int, 128> board;
  int side;
  int castleRights;  // a set bit means the right is gone
  int castled;       // a set bit means that side has castled on that wing
  int epSquare;      // square of the pawn that just double-stepped, or NO_SQUARE
  std::array<int, PIECE_CODES * LIST_STRIDE> squares;  // piece lists, each ended by LIST_SENTINEL
  std::array<int, PIECE_CODES> listEnd;                // slot one past each list's last entry
  std::array<int, 128> slotOf;                         // occupied square -> its slot in `squares`
  int material;                                        // White-positive placement sum
  std::uint32_t keyA, keyB, pawnKey;
  int fifty;
  int gamePly;
  std::array<GameEntry, GAME_HISTORY_SIZE> history;
  int ply;
  std::array<UndoRecord, MAX_PLY + 1> undo;
  std::array<int, MAX_PLY + 2> reversible;  // reversible plies in a row at each ply
  std::array<int, MAX_PLY + 2> runStart;    // ply at which that run began
};

extern Position pos;

inline int kingSquare(int side) {
  return pos.squares[side == WHITE ? KING_SLOT_WHITE : KING_SLOT_BLACK];
}
inline int pieceCount(int code) { return pos.listEnd[code] - listBase(code); }

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Sets the whole position from a FEN text. A text that does not describe a sound position
// (see the checks in the .cpp) is refused: the position stays as it was and false is returned.
// The board alone: a new game position also clears what the searches kept (setupFromFen).
[[nodiscard]] bool setPosition(std::string_view fen);

// Puts the search's ply counter at the root of the game position: ply 0, whose run of
// reversible plies is the game's own and starts with it. Every search, evaluation and perft
// from the current position begins here.
void startAtRoot();

// The piece code of a FEN letter, or -1.
int pieceFromLetter(char c);

// The first four FEN fields of the current position: placement, side to move, castling
// rights and the en-passant target ("-" for none).
std::string positionText();

// A candidate move for coordinate text against the current position; 0 if the text is not
// shaped like a move. Callers accept it only when it is in the legal move list.
Move parseMoveText(std::string_view text);

// Writes 4 or 5 characters and a terminating zero into buffer (at least 6 bytes).
void moveToText(Move move, char* buffer);
std::string moveToText(Move move);

// Recomputes keys, pawn key, material and lists from the board and compares: for asserts
// and tests.
bool positionIsOk();

// From-scratch values of the current board, used by setup and by positionIsOk.
std::uint32_t computeKeyA();
std::uint32_t computeKeyB();
std::uint32_t computePawnKey();
int computeMaterial();

}  // namespace engine
