/*
 * Holds the engine's single global position and converts between text and that position.
 * setPosition saves a copy of the whole position, lets readPlacement write the board directly,
 * checks the piece counts, then reads the side, castling and en-passant fields; any refusal copies
 * the saved position back. Once the text is accepted, it derives the piece lists, castled bits,
 * keys and root ply counters from the board, in that order. Only then does it test whether the
 * side that just moved is in check. positionText and the move-text functions read the same global
 * and do not change it.
 */
#include "engine/board/position.h"

#include "engine/board/keys.h"
#include "engine/board/movegen.h"
#include "engine/board/placement.h"

namespace engine {

Position pos;

namespace {

// Per-side limits used by countsAreSound: sixteen men in all, and at most eight pawns plus pieces
// beyond the starting set.
constexpr int MAX_PIECES_PER_SIDE = 16;
constexpr int PAWNS_PER_SIDE = 8;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Reads the placement field into the board. Refuses anything that would leave a rank short
// or long, so no write can land off the board.
bool readPlacement(std::string_view fen, std::size_t& i) {
  pos.board.fill(EMPTY);
  // Starts at a8 (112) and walks each rank from a to h; after h1 the square is 8, the off-board
  // file of the first rank, which ends the loop.
  int sq = makeSquare(0, 7);
  while (sq != 8) {
    if (i >= fen.size()) return false;
    const char c = fen[i++];
    if (c >= '1' && c <= '8') {
      // A digit may not run past the h-file: at file 6, '3' would reach 9 and is refused, while
      // '2' lands exactly on the off-board file 8.
      if (!onBoard(sq) || fileOf(sq) + (c - '0') > 8) return false;
      sq += c - '0';
    } else if (c == '/') {
      // A slash is accepted only just past the h-file of a rank above the first; subtracting 24
      // moves from file 8 of one rank to file 0 of the rank below, e.g. from 120 to 96.
      if (fileOf(sq) != 8 || rankOf(sq) < 1) return false;
      sq -= 24;
    } else {
      const int code = pieceFromLetter(c);
      // An unknown letter is refused, and so is a piece that arrives after the rank is already
      // full.
      if (code < 0 || !onBoard(sq)) return false;
      pos.board[sq++] = code;
    }
  }
  return true;
}

// Piece counts a list can hold and a real game can reach (promotions come out of pawns).
bool countsAreSound() {
  // Counts each piece code on the 64 real squares; a pawn on the first or eighth rank refuses the
  // text at once.
  std::array<int, PIECE_CODES> count{};
  for (int sq = 0; sq < 120; ++sq) {
    if (!onBoard(sq) || pos.board[sq] == EMPTY) continue;
    const int code = pos.board[sq];
    if ((code == WP || code == BP) && (rankOf(sq) == 0 || rankOf(sq) == 7)) return false;
    ++count[code];
  }
  if (count[WK] != 1 || count[BK] != 1) return false;
  for (int code = 0; code < PIECE_CODES; ++code)
    if (code != EMPTY && count[code] > LIST_CAPACITY[code]) return false;
  for (int side = WHITE; side <= BLACK; ++side) {
    auto n = [&](int whiteCode) { return count[pieceOf(side, whiteCode)]; };
    const int total = n(WP) + n(WN) + n(WB) + n(WR) + n(WQ) + 1;
    auto extra = [](int have, int start) { return have > start ? have - start : 0; };
    // Pieces above the starting number must have come from pawns: three queens with seven pawns
    // give 2 promoted, and 7 + 2 = 9 > 8 is refused.
    const int promoted = extra(n(WN), 2) + extra(n(WB), 2) + extra(n(WR), 2) + extra(n(WQ), 1);
    if (total > MAX_PIECES_PER_SIDE || n(WP) + promoted > PAWNS_PER_SIDE) return false;
  }
  return true;
}

// Appends the piece on sq to its code's list and points slotOf back at it. listEnd must already
// hold the list's base. Material grows with each listed piece.
void appendToList(int sq) {
  const int code = pos.board[sq];
  const int slot = pos.listEnd[code]++;
  pos.squares[slot] = sq;
  pos.slotOf[sq] = slot;
  pos.material += placementTable[code][sq];
}

void rebuildLists() {
  // No capacity reaches the 16-slot stride, so the slot after each list's last piece is still a
  // sentinel.
  pos.squares.fill(LIST_SENTINEL);
  pos.slotOf.fill(0);
  for (int code = 0; code < PIECE_CODES; ++code) pos.listEnd[code] = listBase(code);
  pos.material = 0;
  // White upward from a1, Black rank by rank from the eighth; this fixes generation order.
  for (int sq = 0; sq < 120; ++sq)
    if (onBoard(sq) && isWhitePiece(pos.board[sq])) appendToList(sq);
  for (int rank = 7; rank >= 0; --rank)
    for (int file = 0; file < 8; ++file)
      if (isBlackPiece(pos.board[makeSquare(file, rank)])) appendToList(makeSquare(file, rank));
}

// The text has no field for castled bits, so they are guessed from the kings. A king on its first
// two ranks, on the f- to h-file, with no own rook in that corner counts as castled kingside; on
// the a- to c-file it counts as queenside. E.g. a white king on g1 with h1 empty sets
// WHITE_KINGSIDE.
void inferCastled() {
  pos.castled = 0;
  // kingSquare reads the king slots, so rebuildLists must run first.
  const int wk = kingSquare(WHITE), bk = kingSquare(BLACK);
  if (rankOf(wk) <= 1) {
    if (fileOf(wk) >= 5 && pos.board[7] != WR) pos.castled |= WHITE_KINGSIDE;
    else if (fileOf(wk) <= 2 && pos.board[0] != WR) pos.castled |= WHITE_QUEENSIDE;
  }
  if (rankOf(bk) >= 6) {
    if (fileOf(bk) >= 5 && pos.board[119] != BR) pos.castled |= BLACK_KINGSIDE;
    else if (fileOf(bk) <= 2 && pos.board[112] != BR) pos.castled |= BLACK_QUEENSIDE;
  }
}

bool isSquareText(char file, char rank) { return file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8'; }

}  // namespace

int pieceFromLetter(char c) {
  switch (c) {
    case 'P': return WP;
    case 'N': return WN;
    case 'B': return WB;
    case 'R': return WR;
    case 'Q': return WQ;
    case 'K': return WK;
    case 'p': return BP;
    case 'n': return BN;
    case 'b': return BB;
    case 'r': return BR;
    case 'q': return BQ;
    case 'k': return BK;
    default: return -1;
  }
}

std::string positionText() {
  static constexpr char LETTERS[PIECE_CODES + 1] = "PNBRQK?kqrbnp";
  std::string text;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int code = pos.board[makeSquare(file, rank)];
      if (code == EMPTY) {
        ++empty;
        continue;
      }
      // Each run of empty squares becomes one digit, written before the next piece and at the end
      // of the rank.
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      text += LETTERS[code];
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (rank) text += '/';
  }
  text += pos.side == WHITE ? " w " : " b ";
  // The rights word holds the rights that are gone.
  const int gone = pos.castleRights;
  const std::size_t before = text.size();
  if (!(gone & WHITE_KINGSIDE)) text += 'K';
  if (!(gone & WHITE_QUEENSIDE)) text += 'Q';
  if (!(gone & BLACK_KINGSIDE)) text += 'k';
  if (!(gone & BLACK_QUEENSIDE)) text += 'q';
  if (text.size() == before) text += '-';
  text += ' ';
  if (pos.epSquare == NO_SQUARE) {
    text += '-';
  } else {
    // The en-passant square holds the pawn; the target is the square it passed over.
    const int target = pos.board[pos.epSquare] == WP ? pos.epSquare - 16 : pos.epSquare + 16;
    // E.g. a white pawn on e4 (52) gives target 36, written as e3.
    text += static_cast<char>('a' + fileOf(target));
    text += static_cast<char>('1' + rankOf(target));
  }
  // Only four fields are produced; no move counters.
  return text;
}

bool setPosition(std::string_view fen) {
  // The board is overwritten while the text is read, so copying this back undoes everything done
  // before a refusal.
  static Position backup;  // large; kept off the stack
  backup = pos;
  auto refuse = [] {
    pos = backup;
    return false;
  };

  std::size_t i = 0;
  if (!readPlacement(fen, i) || !countsAreSound()) return refuse();

  // Side to move.
  if (i >= fen.size() || !isBlank(fen[i])) return refuse();
  ++i;
  // The side letter may end the text; castling and en passant then stay at none.
  if (i >= fen.size() || (fen[i] != 'w' && fen[i] != 'b')) return refuse();
  pos.side = fen[i++] == 'w' ? WHITE : BLACK;
  if (i < fen.size() && !isBlank(fen[i])) return refuse();
  if (i < fen.size()) ++i;

  // Castling: each letter toggles its bit, so a well-formed field clears the rights it names.
  pos.castleRights = ALL_RIGHTS_GONE;
  // Letters other than KQkq, '-' included, are skipped, and a repeated letter toggles back: "KK"
  // leaves White's kingside right gone.
  for (; i < fen.size() && !isBlank(fen[i]); ++i) {
    switch (fen[i]) {
      case 'K': pos.castleRights ^= WHITE_KINGSIDE; break;
      case 'Q': pos.castleRights ^= WHITE_QUEENSIDE; break;
      case 'k': pos.castleRights ^= BLACK_KINGSIDE; break;
      case 'q': pos.castleRights ^= BLACK_QUEENSIDE; break;
      default: break;
    }
  }
  if (i < fen.size()) ++i;
  // A right without its king at home could only produce a broken castling move.
  if (pos.board[4] != WK) pos.castleRights |= WHITE_KINGSIDE | WHITE_QUEENSIDE;
  if (pos.board[116] != BK) pos.castleRights |= BLACK_KINGSIDE | BLACK_QUEENSIDE;

  // En passant: the stored square holds the pawn that made the double step.
  pos.epSquare = NO_SQUARE;
  if (i < fen.size() && fen[i] != '-' && !isBlank(fen[i])) {
    if (i + 1 >= fen.size() || !isSquareText(fen[i], fen[i + 1])) return refuse();
    // The square must be followed by a blank or the end of the text.
    if (i + 2 < fen.size() && !isBlank(fen[i + 2])) return refuse();
    const int file = fen[i] - 'a';
    const char rank = fen[i + 1];
    // White to move: Black just pushed to the fifth rank; Black to move: White to the fourth.
    if (pos.side == WHITE ? rank != '6' : rank != '3') return refuse();
    const int pawnSq = makeSquare(file, pos.side == WHITE ? 4 : 3);
    const int dir = pos.side == WHITE ? 16 : -16;  // from the pawn toward its start square
    // The pawn must stand where a double step would put it, with both the passed-over square and
    // its start square empty. E.g. "e6" with White to move puts the pawn on e5 (68), requires 84
    // and 100 to be empty, and stores 68.
    if (pos.board[pawnSq] != (pos.side == WHITE ? BP : WP) || pos.board[pawnSq + dir] != EMPTY ||
        pos.board[pawnSq + 2 * dir] != EMPTY)
      return refuse();
    pos.epSquare = pawnSq;
  }

  // The move counters in the text are not read: the game starts with no history and no reversible
  // plies.
  pos.gamePly = 0;
  pos.fifty = 0;
  pos.reversible.fill(0);
  pos.runStart.fill(0);
  // startAtRoot copies fifty, so it follows the reset. The keys come last because they include the
  // castled bits and epSquare.
  startAtRoot();
  rebuildLists();
  inferCastled();
  pos.keyA = computeKeyA();
  pos.keyB = computeKeyB();
  pos.pawnKey = computePawnKey();

  // The side that has just moved may not stand in check (this also keeps kings apart).
  if (isSquareAttacked(kingSquare(pos.side ^ 1), pos.side)) return refuse();
  return true;
}

void startAtRoot() {
  // Ply 0's run of reversible plies is the game's own fifty-move count and begins at ply 0.
  pos.ply = 0;
  pos.runStart[0] = 0;
  pos.reversible[0] = pos.fifty;
}

Move parseMoveText(std::string_view text) {
  // Fewer than four characters, or either square outside a1 to h8, gives 0.
  if (text.size() <= 3 || !isSquareText(text[0], text[1]) || !isSquareText(text[2], text[3])) return 0;
  const int from = makeSquare(text[0] - 'a', text[1] - '1');
  const int to = makeSquare(text[2] - 'a', text[3] - '1');
  const int fromRank = text[1], toRank = text[3];
  const int fileStep = text[2] - text[0];

  // A king on its home square moving to the g- or c-file is taken as castling, judged from the
  // squares alone.
  if (from == 4 && pos.board[4] == WK) {
    if (to == 6) return CASTLE_WHITE_KING;
    if (to == 2) return CASTLE_WHITE_QUEEN;
  }
  if (from == 116 && pos.board[116] == BK) {
    if (to == 118) return CASTLE_BLACK_KING;
    if (to == 114) return CASTLE_BLACK_QUEEN;
  }

  // A pawn moving diagonally from the fifth rank onto an empty square is coded as en passant
  // without consulting epSquare.
  const bool sideways = fileStep == 1 || fileStep == -1;
  if (pos.side == WHITE && pos.board[from] == WP && pos.board[to] == EMPTY && fromRank == '5' &&
      toRank == '6' && sideways)
    return makeEnPassant(WHITE, from, to);
  if (pos.side == BLACK && pos.board[from] == BP && pos.board[to] == EMPTY && fromRank == '4' &&
      toRank == '3' && sideways)
    return makeEnPassant(BLACK, from, to);

  const bool whitePromotes = fromRank == '7' && toRank == '8' && pos.board[from] == WP;
  const bool blackPromotes = fromRank == '2' && toRank == '1' && pos.board[from] == BP;
  // A fifth letter q, r, b or n is required; it is read as the White piece and mapped to Black's
  // for a black pawn.
  if (whitePromotes || blackPromotes) {
    if (text.size() < 5) return 0;
    int piece;
    switch (text[4]) {
      case 'q': piece = WQ; break;
      case 'r': piece = WR; break;
      case 'b': piece = WB; break;
      case 'n': piece = WN; break;
      default: return 0;
    }
    if (blackPromotes) piece = pieceOf(BLACK, piece);
    return makePromotion(whitePromotes ? WHITE : BLACK, piece, from, to, pos.board[to]);
  }
  // Anything else becomes an ordinary move built from whatever stands on the two squares, EMPTY
  // included.
  return makeOrdinary(pos.board[from], pos.board[to], from, to);
}

void moveToText(Move move, char* buffer) {
  // On a 0x88 square the low four bits are the file and the rest the rank; 52 gives e4.
  auto square = [&](int sq, char* out) {
    out[0] = static_cast<char>('a' + (sq & 15));
    out[1] = static_cast<char>('1' + sq / 16);
  };
  buffer[4] = '\0';
  if (isOrdinary(move)) {
    square(moveFrom(move), buffer);
    square(moveTo(move), buffer + 2);
  } else if (isCastling(move)) {
    // Bit 4 is set in both White castling codes and bit 8 in both queenside codes, so
    // CASTLE_BLACK_QUEEN (10) prints e8c8.
    const bool white = (move & 4) != 0, queenSide = (move & 8) != 0;
    square(white ? 4 : 116, buffer);
    square((white ? 0 : 112) + (queenSide ? 2 : 6), buffer + 2);
  } else if (isEnPassant(move)) {
    square(epFrom(move), buffer);
    square(epTo(move), buffer + 2);
  } else {
    // Indexed by piece code and lower case for either colour, so WQ (4) and BQ (8) both give 'q'.
    static constexpr char LETTER[13] = {'p', 'n', 'b', 'r', 'q', 'k', '?', 'k', 'q', 'r', 'b', 'n', 'p'};
    square(moveFrom(move), buffer);
    square(moveTo(move), buffer + 2);
    buffer[4] = LETTER[promoPiece(move) % 13];
    buffer[5] = '\0';
  }
}

std::string moveToText(Move move) {
  char buffer[6];
  moveToText(move, buffer);
  return buffer;
}

}  // namespace engine
