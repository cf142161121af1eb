// The from-scratch values of the current board and the check of the incremental state
// against them. Asserts call the check after every make and unmake, so it takes two passes
// over the board, and fuzz builds compile it without comparison tracing (engine/CMakeLists.txt).
#include "engine/board/keys.h"
#include "engine/board/placement.h"
#include "engine/board/position.h"

namespace engine {

namespace {

// Everything the board itself gives the keys and the material, in one pass.
struct Scratch {
  std::uint32_t keyA = 0, keyB = 0, pawnKey = 0;
  int material = 0;
};

[[gnu::always_inline]] inline void addSquare(Scratch& s, int sq, int code) {
  s.keyA ^= keys.a[code][sq];
  s.keyB ^= keys.b[code][sq];
  if (code == WP) s.pawnKey ^= keys.pawn[WHITE][sq];
  if (code == BP) s.pawnKey ^= keys.pawn[BLACK][sq];
  s.material += placementTable[code][sq];
}

Scratch fromScratch() {
  Scratch s;
  for (int rank = 0; rank < 8; ++rank)
    for (int file = 0; file < 8; ++file) {
      const int sq = makeSquare(file, rank);
      if (pos.board[sq] != EMPTY) addSquare(s, sq, pos.board[sq]);
    }
  return s;
}

// The board's share of a key with the en-passant square, the castled bits and the side added.
std::uint32_t finishKey(std::uint32_t key, const std::array<std::array<std::uint32_t, KEY_SQUARES>, 13>& table) {
  if (pos.epSquare != NO_SQUARE) key ^= table[EMPTY][pos.epSquare];
  for (int bit = 1; bit <= 8; bit <<= 1)
    if (pos.castled & bit) key ^= table[EMPTY][castledKeyIndex(bit)];
  return pos.side == BLACK ? ~key : key;
}

}  // namespace

std::uint32_t computeKeyA() { return finishKey(fromScratch().keyA, keys.a); }
std::uint32_t computeKeyB() { return finishKey(fromScratch().keyB, keys.b); }
std::uint32_t computePawnKey() { return fromScratch().pawnKey; }
int computeMaterial() { return fromScratch().material; }

bool positionIsOk() {
  int onBoardCount = 0;
  Scratch s;
  for (int rank = 0; rank < 8; ++rank)
    for (int file = 0; file < 8; ++file) {
      const int sq = makeSquare(file, rank);
      const int code = pos.board[sq];
      if (code < 0 || code >= PIECE_CODES) return false;
      if (code == EMPTY) continue;
      ++onBoardCount;
      const int slot = pos.slotOf[sq];
      if (slot < listBase(code) || slot >= pos.listEnd[code] || pos.squares[slot] != sq) return false;
      addSquare(s, sq, code);
    }
  int listed = 0;
  for (int code = 0; code < PIECE_CODES; ++code) {
    if (code == EMPTY) continue;
    const int count = pos.listEnd[code] - listBase(code);
    if (count < 0 || count > LIST_CAPACITY[code]) return false;
    if (pos.squares[pos.listEnd[code]] != LIST_SENTINEL) return false;
    for (int slot = listBase(code); slot < pos.listEnd[code]; ++slot)
      if (!onBoard(pos.squares[slot]) || pos.board[pos.squares[slot]] != code) return false;
    listed += count;
  }
  if (listed != onBoardCount || pieceCount(WK) != 1 || pieceCount(BK) != 1) return false;
  if (pos.side != WHITE && pos.side != BLACK) return false;
  if (pos.epSquare != NO_SQUARE &&
      pos.board[pos.epSquare] != (pos.side == WHITE ? BP : WP))
    return false;
  return pos.keyA == finishKey(s.keyA, keys.a) && pos.keyB == finishKey(s.keyB, keys.b) && pos.pawnKey == s.pawnKey &&
         pos.material == s.material;
}

}  // namespace engine
