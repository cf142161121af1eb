/*
 * Implements the 0x88 chess model: FEN input and output, playing and taking back moves, legal move
 * generation, attack tests, and coordinate and SAN notation. generateSemiLegal fills a MoveList
 * piece by piece, and generateLegal then drops each move that leaves a king attacked; it tests
 * this by playing the move unchecked on a work copy and taking it back. playMove with checkLegal
 * looks the record up in that legal list and adopts the generated flags. readSanMove matches
 * cleaned text against the same list, and writeSanMove first round-trips the move through
 * readSanMove. takeBack relies on the saved fields that playMove wrote into the same record, so
 * each takeBack must undo the latest playMove on that board.
 */
#include "adapter/translate/board.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cstdlib>

namespace adapter {

namespace {

// Piece types share the white codes.
constexpr int PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6;

// Squares are rank * 16 + file, so A8 is 7 * 16 = 112 and H8 is 119.
constexpr int A1 = 0, E1 = 4, H1 = 7, A8 = 112, E8 = 116, H8 = 119;

// Knight offsets in 0x88 units: 33 is two ranks up and one file right, and 14 is one rank up and
// two files left.
constexpr int KNIGHT_STEPS[8] = {14, 31, 33, 18, -14, -31, -33, -18};
// Diagonal directions: 15 is up and left, 17 is up and right, and the negatives go down.
constexpr int BISHOP_RAYS[4] = {15, 17, -15, -17};
constexpr int ROOK_RAYS[4] = {-1, 16, 1, -16};
// The eight neighbouring squares, which are also what isAttacked checks for an enemy king.
constexpr int KING_STEPS[8] = {-1, 15, 16, 17, 1, -15, -16, -17};
// The order in which the four promotion records are added, queen first.
constexpr int PROMOTION_ORDER[4] = {QUEEN, ROOK, BISHOP, KNIGHT};

// Where the rook goes when the king castles onto c1, g1, c8 or g8.
struct CastlingRook {
  // kingTo and rookTo are plain square numbers: 2 is c1 and 3 is d1, while 114 is c8 and 115 is
  // d8.
  int kingTo, rookFrom, rookTo;
};
constexpr CastlingRook CASTLING_ROOKS[4] = {{2, A1, 3}, {6, H1, 5}, {114, A8, 115}, {118, H8, 117}};

// Only the first `count` entries of `squares` are valid.
struct KnightTargets {
  int count = 0;
  int squares[8] = {};
};

// Built at compile time: both reader threads generate moves.
constexpr std::array<KnightTargets, 128> buildKnightTable() {
  // For a1 (square 0) only the steps 18 (c2) and 33 (b3) stay on the board, so its count is 2.
  std::array<KnightTargets, 128> table{};
  for (int sq = 0; sq < 128; ++sq) {
    if (!onBoard(sq)) continue;
    for (int step : KNIGHT_STEPS) {
      if (onBoard(sq + step)) table[sq].squares[table[sq].count++] = sq + step;
    }
  }
  return table;
}
constexpr std::array<KnightTargets, 128> KNIGHT_TABLE = buildKnightTable();

// Codes 1 to 12 are pieces; EMPTY and any other value are not.
constexpr bool isPiece(int code) { return code >= W_PAWN && code <= B_KING; }
// Codes above BLACK_OFFSET (7 to 12) are Black; for example, B_ROOK 10 has type 10 - 6 = 4, which
// is ROOK.
constexpr int colourOf(int piece) { return piece > BLACK_OFFSET ? BLACK : WHITE; }
constexpr int typeOf(int piece) { return piece > BLACK_OFFSET ? piece - BLACK_OFFSET : piece; }
// For example, coloured(ROOK, BLACK) gives 4 + 6 = 10, which is B_ROOK.
constexpr int coloured(int type, int side) { return side == BLACK ? type + BLACK_OFFSET : type; }
constexpr int opponent(int side) { return side == BLACK ? WHITE : BLACK; }
constexpr bool isOwn(int code, int side) { return isPiece(code) && colourOf(code) == side; }
constexpr bool isEnemy(int code, int side) { return isPiece(code) && colourOf(code) != side; }
// Anything but 1 counts as White, so a stray value cannot flip twice.
int sideOf(const Board& board) { return board.sideToMove == BLACK ? BLACK : WHITE; }

// Plain ASCII tests: texts may hold any byte, and <cctype> is undefined on
// negative chars.
constexpr bool isFileChar(char c) { return c >= 'a' && c <= 'h'; }
constexpr bool isRankChar(char c) { return c >= '1' && c <= '8'; }
constexpr char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Treats every byte from 0 to 32 as a separator, so tabs, newlines and control bytes all split
// words.
constexpr bool isBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }

// Piece type from an upper-case letter N, B, R, Q, K; 0 for anything else.
constexpr int typeFromLetter(char c) {
  switch (c) {
    case 'N': return KNIGHT;
    case 'B': return BISHOP;
    case 'R': return ROOK;
    case 'Q': return QUEEN;
    case 'K': return KING;
    default: return 0;
  }
}

// Indexed by piece type, so TYPE_LETTERS[5] is 'Q'; index 0 is never used by letterOfType.
constexpr char TYPE_LETTERS[] = " PNBRQK";
char letterOfType(int type) { return type >= PAWN && type <= KING ? TYPE_LETTERS[type] : '?'; }

int codeFromFenLetter(char c) {
  switch (c) {
    case 'P': return W_PAWN;
    case 'N': return W_KNIGHT;
    case 'B': return W_BISHOP;
    case 'R': return W_ROOK;
    case 'Q': return W_QUEEN;
    case 'K': return W_KING;
    case 'p': return B_PAWN;
    case 'n': return B_KNIGHT;
    case 'b': return B_BISHOP;
    case 'r': return B_ROOK;
    case 'q': return B_QUEEN;
    case 'k': return B_KING;
    default: return EMPTY;
  }
}

// Returns 0 for a non-piece, and toFen counts such squares into its digit runs.
char fenLetter(int code) {
  if (!isPiece(code)) return 0;
  const char letter = TYPE_LETTERS[typeOf(code)];
  return colourOf(code) == BLACK ? lowerAscii(letter) : letter;
}

// Skips blanks, then takes the bytes up to the next blank.
std::string nextWord(const std::string& text, std::size_t& i) {
  while (i < text.size() && isBlankByte(text[i])) ++i;
  // At the end of the text the word is empty and `i` stays at text.size(), so later fields read as
  // empty.
  const std::size_t start = i;
  while (i < text.size() && !isBlankByte(text[i])) ++i;
  return text.substr(start, i - start);
}

// The rook that goes with a king landing on `kingTo` from `kingFrom`, if any.
const CastlingRook* castlingRookFor(int kingFrom, int kingTo) {
  // The rook's corner must lie on the king's starting rank, so a king reaching g1 from e8 finds no
  // rook. An e1 to g1 move gives {6, H1, 5}.
  for (const CastlingRook& r : CASTLING_ROOKS) {
    if (r.kingTo == kingTo && rankOf(r.rookFrom) == rankOf(kingFrom)) return &r;
  }
  return nullptr;
}

// The saved fields keep their defaults; playMove fills them later.
MoveRecord makeMove(int from, int to, std::uint32_t flags, int captured = EMPTY, int promotion = EMPTY) {
  MoveRecord m;
  m.from = from;
  m.to = to;
  m.flags = flags;
  m.captured = captured;
  m.promotion = promotion;
  return m;
}

// On the last rank (7 for White, 0 for Black) this adds four records with the same from and to,
// which differ only in the promotion piece.
void addPawnMove(MoveList& list, int from, int to, std::uint32_t flags, int captured, int side) {
  const int lastRank = side == WHITE ? 7 : 0;
  if (rankOf(to) != lastRank) {
    list.add(makeMove(from, to, flags, captured));
    return;
  }
  for (int type : PROMOTION_ORDER) {
    list.add(makeMove(from, to, flags | MOVE_PROMOTION, captured, coloured(type, side)));
  }
}

void generatePawn(const Board& board, int from, int side, MoveList& list) {
  assert(onBoard(from));
  // +16 is one rank towards Black's side; for Black the direction is reversed.
  const int up = side == WHITE ? 16 : -16;
  const int one = from + up;
  // A pawn already on its last rank has nowhere to go.
  if (onBoard(one) && board.squares[one] == EMPTY) addPawnMove(list, from, one, MOVE_PAWN, EMPTY, side);
  // The 0x88 test rejects file wrap-around: from a2 (16), one = 32, and 31 = 0x1F has the 0x08 bit
  // set, so it is off the board.
  for (int df : {-1, 1}) {
    const int to = one + df;
    if (!onBoard(to)) continue;
    const int target = board.squares[to];
    if (isEnemy(target, side)) {
      addPawnMove(list, from, to, MOVE_PAWN | MOVE_CAPTURE, target, side);
    } else if (target == EMPTY && to == board.epSquare) {
      // A FEN may name an en-passant square with nothing to take behind it.
      const int victim = board.squares[to - up];
      // The pawn that can be taken stands one rank back from the target, seen from the mover's
      // side, which is beside the capturing pawn.
      if (victim == coloured(PAWN, opponent(side))) {
        list.add(makeMove(from, to, MOVE_PAWN | MOVE_CAPTURE | MOVE_EN_PASSANT, victim));
      }
    }
  }
  const int startRank = side == WHITE ? 1 : 6;
  // The start rank keeps one + up on the board. The epSquare for the new position is set later by
  // playMove, and only when it can be used.
  if (rankOf(from) == startRank && board.squares[one] == EMPTY && board.squares[one + up] == EMPTY) {
    list.add(makeMove(from, one + up, MOVE_PAWN | MOVE_DOUBLE_STEP));
  }
}

// An empty target gives a quiet move and an enemy piece gives a capture; an own piece gives
// nothing.
void addStep(const Board& board, int from, int to, int side, MoveList& list) {
  const int target = board.squares[to];
  if (target == EMPTY) {
    list.add(makeMove(from, to, 0));
  } else if (isEnemy(target, side)) {
    list.add(makeMove(from, to, MOVE_CAPTURE, target));
  }
}

// Each ray runs until the board edge or the first piece; an enemy piece there is added as a
// capture and an own piece ends the ray without a move.
void generateRays(const Board& board, int from, int side, const int (&rays)[4], MoveList& list) {
  for (int ray : rays) {
    for (int to = from + ray; onBoard(to); to += ray) {
      const int target = board.squares[to];
      if (target == EMPTY) {
        list.add(makeMove(from, to, 0));
        continue;
      }
      if (isEnemy(target, side)) list.add(makeMove(from, to, MOVE_CAPTURE, target));
      break;
    }
  }
}

// Castling only from the king's home square with the own rook in the corner:
// rights alone, as a lenient FEN may give them, would conjure a rook.
void generateCastling(const Board& board, int from, int side, MoveList& list) {
  // Attack tests for castling are done later, in leavesKingsSafe; this only checks rights, empty
  // squares and the rook.
  const int home = side == WHITE ? E1 : E8;
  if (from != home) return;
  const int rook = coloured(ROOK, side);
  const std::uint32_t shortRight = side == WHITE ? WHITE_SHORT : BLACK_SHORT;
  const std::uint32_t longRight = side == WHITE ? WHITE_LONG : BLACK_LONG;
  const auto& s = board.squares;
  // home + 3 is h1 or h8. The long side also needs the b-file square (home - 3) empty.
  if ((board.castling & shortRight) && s[home + 1] == EMPTY && s[home + 2] == EMPTY && s[home + 3] == rook) {
    list.add(makeMove(home, home + 2, MOVE_CASTLING));
  }
  if ((board.castling & longRight) && s[home - 1] == EMPTY && s[home - 2] == EMPTY && s[home - 3] == EMPTY &&
      s[home - 4] == rook) {
    list.add(makeMove(home, home - 2, MOVE_CASTLING));
  }
}

// Walks all 128 indices and skips the 0x88 holes and squares without an own piece.
void generateSemiLegal(const Board& board, int side, MoveList& list) {
  for (int from = 0; from < 128; ++from) {
    if (!onBoard(from) || !isOwn(board.squares[from], side)) continue;
    switch (typeOf(board.squares[from])) {
      case PAWN:
        generatePawn(board, from, side, list);
        break;
      case KNIGHT:
        for (int i = 0; i < KNIGHT_TABLE[from].count; ++i) addStep(board, from, KNIGHT_TABLE[from].squares[i], side, list);
        break;
      case BISHOP:
        generateRays(board, from, side, BISHOP_RAYS, list);
        break;
      case ROOK:
        generateRays(board, from, side, ROOK_RAYS, list);
        break;
      case QUEEN:
        generateRays(board, from, side, BISHOP_RAYS, list);
        generateRays(board, from, side, ROOK_RAYS, list);
        break;
      case KING:
        for (int step : KING_STEPS) {
          if (onBoard(from + step)) addStep(board, from, from + step, side, list);
        }
        generateCastling(board, from, side, list);
        break;
    }
  }
}

// A FEN may hold no king or several; a side is in check when any of its
// kings is attacked.
int findKings(const Board& board, int side, int (&kings)[64]) {
  // At most 64 squares are on the board, so `kings` cannot overflow.
  int count = 0;
  const int king = coloured(KING, side);
  for (int sq = 0; sq < 128; ++sq) {
    if (onBoard(sq) && board.squares[sq] == king) kings[count++] = sq;
  }
  return count;
}

// Plays the move on `work` and takes it back; true when no king of the mover
// stands attacked in between. Castling also may not start in or pass through
// check, and the king may not land in check either.
bool leavesKingsSafe(Board& work, const MoveRecord& move, int side, const int (&kings)[64], int kingCount) {
  // For castling, both the start square and the crossed square must be safe. max(from, to) - 1 is
  // f1 for e1 to g1 (4 to 6 gives 5) and d1 for e1 to c1 (4 to 2 gives 3). The landing square is
  // covered by the loop below.
  const int enemy = opponent(side);
  if (move.flags & MOVE_CASTLING) {
    if (MoveGenerator::isAttacked(work, move.from, enemy)) return false;
    if (MoveGenerator::isAttacked(work, std::max(move.from, move.to) - 1, enemy)) return false;
  }
  MoveRecord probe = move;
  // The record is played unchecked, because it comes from the generator; a record that playMove
  // refuses counts as unsafe.
  if (!work.playMove(probe, false)) return false;
  bool safe = true;
  for (int i = 0; i < kingCount && safe; ++i) {
    // The `kings` array holds positions from before the move, so a king that moved is looked for
    // at move.to.
    const int sq = kings[i] == move.from ? move.to : kings[i];
    safe = !MoveGenerator::isAttacked(work, sq, enemy);
  }
  // Restores `work` so that the next candidate starts from the same position.
  work.takeBack(probe);
  return safe;
}

// Matches by from, to and promotion only, and returns the first such entry.
const MoveRecord* findMove(const MoveList& list, const MoveRecord& move) {
  for (int i = 0; i < list.count; ++i) {
    if (list.moves[i].sameMove(move)) return &list.moves[i];
  }
  return nullptr;
}

}  // namespace

std::string squareText(int square) {
  // For example, square 52 has file 4 and rank 3, which gives "e4".
  return {static_cast<char>('a' + fileOf(square)), static_cast<char>('1' + rankOf(square))};
}

// ---------------------------------------------------------------- Board

int Board::compare(const Board& other) const {
  // The fields are checked in the order documented in the header, so only the first difference is
  // reported.
  if (!std::equal(std::begin(squares), std::end(squares), std::begin(other.squares))) return 1;
  if (castling != other.castling) return 2;
  if (epSquare != other.epSquare) return 3;
  if (sideToMove != other.sideToMove) return 4;
  return 0;
}

void Board::copyFrom(const Board& other) {
  // Copying onto itself is skipped.
  if (&other == this) return;
  std::copy(std::begin(other.squares), std::end(other.squares), std::begin(squares));
  castling = other.castling;
  epSquare = other.epSquare;
  sideToMove = other.sideToMove;
  halfmoveClock = other.halfmoveClock;
}

void Board::clear() {
  std::fill(std::begin(squares), std::end(squares), EMPTY);
  castling = 0;
  epSquare = NO_SQUARE;
  sideToMove = WHITE;
  halfmoveClock = 0;
}

void Board::setSquare(int square, int code) {
  // Off-board squares and values that are neither EMPTY nor a piece code are ignored without any
  // change.
  if (onBoard(square) && (code == EMPTY || isPiece(code))) squares[square] = code;
}

// Placement rules: a digit 1 to 8 skips that many files, a piece letter fills one square, and a
// '/' after at least one file ends the rank. Once `file` passes 7 the next lower rank starts. For
// example, "8" moves straight to rank 6, and a '/' right after a full rank is ignored, so no rank
// is skipped. Other bytes, including '0' and '9', are ignored.
void Board::setFromFen(const std::string& text) {
  clear();
  std::size_t i = 0;
  while (i < text.size() && isBlankByte(text[i])) ++i;
  int rank = 7;
  int file = 0;
  // Parsing stops at the first blank or once rank 0 is done. A letter is written only while file
  // is at most 7, because every overflow resets it first.
  for (; i < text.size() && !isBlankByte(text[i]) && rank >= 0; ++i) {
    const char c = text[i];
    if (isRankChar(c)) {
      file += c - '0';
    } else if (const int code = codeFromFenLetter(c); code != EMPTY) {
      squares[makeSquare(file, rank)] = code;
      ++file;
    } else if (c == '/' && file > 0) {
      file = 8;
    }
    if (file > 7) {
      --rank;
      file = 0;
    }
  }
  // Whatever is left of an over-long placement is not the side field.
  while (i < text.size() && !isBlankByte(text[i])) ++i;

  const std::string side = nextWord(text, i);
  // Only the first letter is read, in either case; any other value leaves White to move.
  if (!side.empty() && lowerAscii(side[0]) == 'b') sideToMove = BLACK;

  // Only the letters K, Q, k and q count; '-' and any other byte are skipped.
  for (char c : nextWord(text, i)) {
    if (c == 'K') castling |= WHITE_SHORT;
    if (c == 'Q') castling |= WHITE_LONG;
    if (c == 'k') castling |= BLACK_SHORT;
    if (c == 'q') castling |= BLACK_LONG;
  }

  const std::string ep = nextWord(text, i);
  // Only a file letter followed by a rank digit from 2 to 8 is taken. The square is not checked
  // against the pieces here; generatePawn checks for a pawn to capture before using it.
  if (ep.size() >= 2 && isFileChar(ep[0]) && ep[1] >= '2' && ep[1] <= '8') {
    epSquare = makeSquare(ep[0] - 'a', ep[1] - '1');
  }
}

std::string Board::toFen() const {
  std::string fen;
  // Empty squares are written as run digits; for example, a rank with only a white pawn on e gives
  // "4P3".
  for (int rank = 7; rank >= 0; --rank) {
    int run = 0;
    for (int file = 0; file < 8; ++file) {
      const char letter = fenLetter(squares[makeSquare(file, rank)]);
      if (letter == 0) {
        ++run;
        continue;
      }
      if (run > 0) fen += static_cast<char>('0' + run);
      run = 0;
      fen += letter;
    }
    if (run > 0) fen += static_cast<char>('0' + run);
    if (rank > 0) fen += '/';
  }
  fen += sideToMove == BLACK ? " b " : " w ";
  if (castling & WHITE_SHORT) fen += 'K';
  if (castling & WHITE_LONG) fen += 'Q';
  if (castling & BLACK_SHORT) fen += 'k';
  if (castling & BLACK_LONG) fen += 'q';
  // 15 covers the four rights bits, so any other bits set in `castling` do not change the field.
  if ((castling & 15) == 0) fen += '-';
  fen += ' ';
  fen += onBoard(epSquare) ? squareText(epSquare) : "-";
  fen += " 0 1";
  return fen;
}

// A null move changes only side, en-passant square and clock. An ordinary move is refused before
// any change when its squares are bad or, with checkLegal, when it is not in the legal list.
bool Board::playMove(MoveRecord& move, bool checkLegal) {
  const int side = sideOf(*this);
  const int enemy = opponent(side);
  if (move.flags & MOVE_NULL) {
    if (checkLegal && MoveGenerator::inCheck(*this, side)) return false;
    // A null move saves the same fields as an ordinary one, so takeBack restores it the same way.
    move.savedCastling = castling;
    move.savedEpSquare = epSquare;
    move.savedHalfmoveClock = halfmoveClock;
    epSquare = NO_SQUARE;
    if (halfmoveClock < INT_MAX) ++halfmoveClock;
    sideToMove = enemy;
    return true;
  }
  if (!onBoard(move.from) || !onBoard(move.to) || move.from == move.to) return false;
  if (checkLegal) {
    // Legal means: one of the generated legal moves. The record takes that
    // move's flags, so a hand-made or coordinate record plays the same way.
    MoveList legal;
    // The record keeps its own promotion, which sameMove compares, so the match also fixes the
    // promotion piece.
    MoveGenerator::generateLegal(*this, legal);
    const MoveRecord* found = findMove(legal, move);
    if (found == nullptr) return false;
    move.flags = found->flags;
    move.captured = found->captured;
  }
  const int from = move.from;
  const int to = move.to;
  const int piece = squares[from];
  // An empty or invalid source square is refused with the board unchanged.
  if (!isPiece(piece)) return false;

  // An unchecked record may carry flags that do not fit the board; keep only
  // those that can be played and undone exactly, so takeBack restores all.
  const int pieceSide = colourOf(piece);
  // A promotion is kept only for a pawn becoming a knight, bishop, rook or queen of its own
  // colour.
  const bool promotes = (move.flags & MOVE_PROMOTION) && typeOf(piece) == PAWN && isPiece(move.promotion) &&
                        colourOf(move.promotion) == pieceSide && typeOf(move.promotion) >= KNIGHT &&
                        typeOf(move.promotion) <= QUEEN;
  const int victimSquare = to + (side == WHITE ? -16 : 16);
  const bool enPassant = (move.flags & MOVE_EN_PASSANT) && squares[to] == EMPTY && onBoard(victimSquare) &&
                         victimSquare != from;
  const CastlingRook* rook = nullptr;
  // Castling is kept only when the king is on its home square and there is an own rook in the
  // matching corner with its landing square empty.
  if ((move.flags & MOVE_CASTLING) && typeOf(piece) == KING && from == (pieceSide == WHITE ? E1 : E8)) {
    rook = castlingRookFor(from, to);
    if (rook && (squares[rook->rookFrom] != coloured(ROOK, pieceSide) || squares[rook->rookTo] != EMPTY)) {
      rook = nullptr;
    }
  }
  // Clears the four flags and sets back only the ones verified above; MOVE_PAWN, MOVE_DOUBLE_STEP
  // and MOVE_NULL pass through unchanged.
  move.flags &= ~(MOVE_PROMOTION | MOVE_EN_PASSANT | MOVE_CASTLING | MOVE_CAPTURE);
  if (promotes) move.flags |= MOVE_PROMOTION;
  if (enPassant) move.flags |= MOVE_EN_PASSANT;
  if (rook) move.flags |= MOVE_CASTLING;
  // `captured` is always taken from the board, replacing whatever the record held, so takeBack
  // puts back exactly what was removed.
  move.captured = enPassant ? squares[victimSquare] : squares[to];
  if (move.captured != EMPTY) move.flags |= MOVE_CAPTURE;

  move.savedCastling = castling;
  move.savedEpSquare = epSquare;
  move.savedHalfmoveClock = halfmoveClock;

  squares[to] = promotes ? move.promotion : piece;
  squares[from] = EMPTY;
  if (enPassant) squares[victimSquare] = EMPTY;
  if (rook) {
    squares[rook->rookTo] = squares[rook->rookFrom];
    squares[rook->rookFrom] = EMPTY;
  }

  // The en-passant square is only set when a pawn stands ready to use it.
  epSquare = NO_SQUARE;
  // For example, e2e4 (20 to 52) sets epSquare to (20 + 52) / 2 = 36, which is e3, but only if a
  // black pawn stands on d4 (51) or f4 (53). The onBoard checks stop h4 (55) from looking at 56,
  // which is off the board.
  if ((move.flags & MOVE_DOUBLE_STEP) && typeOf(piece) == PAWN && (to - from == 32 || from - to == 32)) {
    const int theirPawn = coloured(PAWN, enemy);
    if ((onBoard(to - 1) && squares[to - 1] == theirPawn) || (onBoard(to + 1) && squares[to + 1] == theirPawn)) {
      epSquare = (from + to) / 2;
    }
  }

  // The clock resets on any capture or pawn move; otherwise it counts up, stopping at INT_MAX.
  if (move.captured != EMPTY || typeOf(piece) == PAWN) {
    halfmoveClock = 0;
  } else if (halfmoveClock < INT_MAX) {
    ++halfmoveClock;
  }

  // A king move clears both rights of its side.
  if (piece == W_KING) castling &= ~(WHITE_SHORT | WHITE_LONG);
  if (piece == B_KING) castling &= ~(BLACK_SHORT | BLACK_LONG);
  // Leaving or landing on a corner clears that corner's right, so capturing a rook at home also
  // removes the opponent's right.
  for (int sq : {from, to}) {
    if (sq == A1) castling &= ~WHITE_LONG;
    if (sq == H1) castling &= ~WHITE_SHORT;
    if (sq == A8) castling &= ~BLACK_LONG;
    if (sq == H8) castling &= ~BLACK_SHORT;
  }
  sideToMove = enemy;
  return true;
}

// The record must be the one the latest playMove on this board filled, because the rights,
// en-passant square and clock come back from its saved fields.
void Board::takeBack(const MoveRecord& move) {
  if (move.flags & MOVE_NULL) {
    sideToMove = opponent(sideOf(*this));
  } else {
    // playMove refuses these, so there is nothing to undo.
    if (!onBoard(move.from) || !onBoard(move.to) || move.from == move.to) return;
    // sideToMove already names the opponent after the move, so flipping it back gives the mover.
    const int mover = opponent(sideOf(*this));
    sideToMove = mover;
    int piece = squares[move.to];
    // A promoted piece turns back into a pawn of its own colour.
    if ((move.flags & MOVE_PROMOTION) && isPiece(piece)) piece = coloured(PAWN, colourOf(piece));
    squares[move.from] = piece;
    if (move.flags & MOVE_EN_PASSANT) {
      squares[move.to] = EMPTY;
      const int victimSquare = move.to + (mover == WHITE ? -16 : 16);
      // For en passant the target square was empty, and the captured pawn goes back behind it, as
      // seen from the mover.
      if (onBoard(victimSquare)) squares[victimSquare] = move.captured;
    } else {
      squares[move.to] = move.captured;
    }
    if (move.flags & MOVE_CASTLING) {
      // The rook goes back from its landing square to the corner.
      if (const CastlingRook* rook = castlingRookFor(move.from, move.to)) {
        squares[rook->rookFrom] = squares[rook->rookTo];
        squares[rook->rookTo] = EMPTY;
      }
    }
  }
  castling = move.savedCastling;
  epSquare = move.savedEpSquare;
  halfmoveClock = move.savedHalfmoveClock;
}

// Only upper-case letters work, and 'P' is not accepted.
int Board::pieceFromLetter(char letter) const {
  int type = 0;
  switch (letter) {
    case 'B': type = BISHOP; break;
    case 'K': type = KING; break;
    case 'N': type = KNIGHT; break;
    case 'Q': type = QUEEN; break;
    case 'R': type = ROOK; break;
    default: return EMPTY;
  }
  return coloured(type, sideOf(*this));
}

// ---------------------------------------------------------------- lists and games

bool MoveList::contains(const MoveRecord& m) const {
  // Clamping the count keeps the loop inside the moves array even when count lies outside 0 to
  // CAPACITY.
  const int n = std::clamp(count, 0, CAPACITY);
  for (int i = 0; i < n; ++i) {
    if (moves[i].sameMove(m)) return true;
  }
  return false;
}

int GameRecord::moveCount() const {
  int n = 0;
  while (n < MAX_MOVES && !moves[n].empty()) ++n;
  return n;
}

void GameRecord::reset() {
  start.clear();
  // Each cleared record has from == to == 0, which makes it empty.
  for (MoveRecord& m : moves) m.clear();
}

void GameRecord::replay(Board& board) const {
  // An illegal move leaves the board as it was, so the next move is tried from the same position.
  // Each move is played as a copy, so the game record itself is not changed.
  board.copyFrom(start);
  const int n = moveCount();
  for (int i = 0; i < n; ++i) {
    MoveRecord m = moves[i];
    board.playMove(m, true);
  }
}

bool GameRecord::sameFirstMoves(const GameRecord& other, int count) const {
  // Reads indices 0 to count - 1 of both arrays, so count must not exceed MAX_MOVES.
  for (int i = 0; i < count; ++i) {
    if (!moves[i].sameMove(other.moves[i])) return false;
  }
  return true;
}

// ---------------------------------------------------------------- MoveGenerator

void MoveGenerator::generateLegal(const Board& board, MoveList& list) {
  list.clear();
  const int side = sideOf(board);
  generateSemiLegal(board, side, list);

  int kings[64];
  const int kingCount = findKings(board, side, kings);
  // A work copy is used so that `board` stays const; leavesKingsSafe changes the copy and restores
  // it after each test.
  Board work(board);
  // A dropped move's slot takes the last entry, which is then tested there.
  int i = 0;
  while (i < list.count) {
    if (leavesKingsSafe(work, list.moves[i], side, kings, kingCount)) {
      ++i;
    } else {
      // This swap-removal does not keep the order of the list. For example, with count 5, dropping
      // i = 1 moves entry 4 to slot 1, sets count to 4, and slot 1 is tested again.
      list.moves[i] = list.moves[list.count - 1];
      --list.count;
    }
  }
  assert(list.count >= 0 && list.count <= MoveList::CAPACITY);
  // moves has CAPACITY + 1 slots, so even a full list has room for this empty record that ends it.
  list.moves[list.count].clear();
}

bool MoveGenerator::isAttacked(const Board& board, int square, int bySide) {
  if (!onBoard(square)) return false;
  // Any value other than BLACK counts as White, as in sideOf.
  const int side = bySide == BLACK ? BLACK : WHITE;
  const int bishop = coloured(BISHOP, side);
  const int rook = coloured(ROOK, side);
  const int queen = coloured(QUEEN, side);
  for (int ray : BISHOP_RAYS) {
    for (int sq = square + ray; onBoard(sq); sq += ray) {
      const int code = board.squares[sq];
      // Only the first piece on each ray matters; anything else blocks the line.
      if (code == EMPTY) continue;
      if (code == bishop || code == queen) return true;
      break;
    }
  }
  for (int ray : ROOK_RAYS) {
    for (int sq = square + ray; onBoard(sq); sq += ray) {
      const int code = board.squares[sq];
      if (code == EMPTY) continue;
      if (code == rook || code == queen) return true;
      break;
    }
  }
  const int knight = coloured(KNIGHT, side);
  for (int i = 0; i < KNIGHT_TABLE[square].count; ++i) {
    if (board.squares[KNIGHT_TABLE[square].squares[i]] == knight) return true;
  }
  const int king = coloured(KING, side);
  for (int step : KING_STEPS) {
    if (onBoard(square + step) && board.squares[square + step] == king) return true;
  }
  // The attacking pawn stands one rank behind, seen from its own side.
  const int behind = side == WHITE ? -16 : 16;
  const int pawn = coloured(PAWN, side);
  for (int df : {-1, 1}) {
    // For example, for e4 (52) and a white attacker, this checks 36 - 1 = 35 (d3) and 36 + 1 = 37
    // (f3).
    const int sq = square + behind + df;
    if (onBoard(sq) && board.squares[sq] == pawn) return true;
  }
  return false;
}

bool playable(const Board& board) {
  int kings[64];
  // Exactly one king is required on each side.
  if (findKings(board, WHITE, kings) != 1 || findKings(board, BLACK, kings) != 1) return false;
  for (int file = 0; file < 8; ++file) {
    for (const int rank : {0, 7}) {
      const int code = board.squares[makeSquare(file, rank)];
      if (code == W_PAWN || code == B_PAWN) return false;
    }
  }
  // The side that has just moved must not be in check.
  return !MoveGenerator::inCheck(board, opponent(sideOf(board)));
}

// With no king the side is never in check; with several, one attacked king is enough.
bool MoveGenerator::inCheck(const Board& board, int side) {
  const int own = side == BLACK ? BLACK : WHITE;
  int kings[64];
  const int kingCount = findKings(board, own, kings);
  for (int i = 0; i < kingCount; ++i) {
    if (isAttacked(board, kings[i], opponent(own))) return true;
  }
  return false;
}

// ---------------------------------------------------------------- notation

bool readCoordinateMove(const Board& board, const std::string& text, MoveRecord& move) {
  // The record is cleared first, so every failure leaves an empty record.
  move.clear();
  if (text.size() < 4 || !isFileChar(text[0]) || !isRankChar(text[1]) || !isFileChar(text[2]) ||
      !isRankChar(text[3])) {
    return false;
  }
  // For example, "e2e4" gives from = makeSquare(4, 1) = 20 and to = makeSquare(4, 3) = 52.
  const int from = makeSquare(text[0] - 'a', text[1] - '1');
  const int to = makeSquare(text[2] - 'a', text[3] - '1');
  const int piece = board.squares[from];
  // A move onto its own square would read as the empty record that ends a
  // game's move list.
  if (!isPiece(piece) || from == to) return false;
  move.from = from;
  move.to = to;
  if (text.size() >= 5) {
    // Only a real piece letter makes a promotion; anything else would play
    // as an empty square.
    const int promotion = board.pieceFromLetter(upperAscii(text[4]));
    if (promotion != EMPTY) {
      move.promotion = promotion;
      move.flags |= MOVE_PROMOTION;
    }
  }
  const int target = board.squares[to];
  if (target != EMPTY) {
    move.flags |= MOVE_CAPTURE;
    move.captured = target;
  }
  const int fileDistance = std::abs(fileOf(to) - fileOf(from));
  // Any king move of two or more files is flagged as castling; playMove keeps the flag only when
  // the rook is in place.
  if (typeOf(piece) == KING && fileDistance >= 2) move.flags |= MOVE_CASTLING;
  if (typeOf(piece) == PAWN) {
    move.flags |= MOVE_PAWN;
    if (std::abs(rankOf(to) - rankOf(from)) >= 2) move.flags |= MOVE_DOUBLE_STEP;
    // A sideways pawn move onto an empty square is read as en passant, with a pawn of the opposite
    // colour as the captured piece.
    if (fileDistance != 0 && target == EMPTY) {
      move.flags |= MOVE_CAPTURE | MOVE_EN_PASSANT;
      move.captured = coloured(PAWN, opponent(colourOf(piece)));
    }
  }
  return true;
}

std::string writeCoordinateMove(const MoveRecord& move) {
  // A null or off-board move is written as "0000".
  if ((move.flags & MOVE_NULL) || !onBoard(move.from) || !onBoard(move.to)) return "0000";
  std::string text = squareText(move.from) + squareText(move.to);
  if (move.flags & MOVE_PROMOTION) {
    // The promotion letter is lower case, as in "e7e8q"; any other promotion value adds nothing.
    const int type = isPiece(move.promotion) ? typeOf(move.promotion) : 0;
    if (type >= KNIGHT && type <= QUEEN) text += lowerAscii(letterOfType(type));
  }
  return text;
}

MoveRecord readSanMove(const Board& board, const std::string& text) {
  // Keep the letters and digits that can mean something: "e5xd6 e.p." reads
  // as "e5d6", "0-0-0" as "OOO", "e8=Q+" as "e8Q".
  std::string clean;
  bool started = false;
  for (char c : text) {
    // 'o' and '0' both become 'O', so "0-0" is read as "OO".
    if (c == '0' || c == 'o') c = 'O';
    const bool keep = isFileChar(c) || isRankChar(c) || typeFromLetter(upperAscii(c)) != 0 || c == 'O';
    // Reading starts at the first file letter, upper-case piece letter or 'O'. In "12.Nf3" the
    // digits and the dot are dropped, leaving "Nf3". In "e5xd6 e.p." the last 'e' is kept, which
    // is why it is stripped next.
    if (!started) started = isFileChar(c) || typeFromLetter(c) != 0 || c == 'O';
    if (started && keep) clean += c;
  }
  if (clean.size() > 2 && clean.back() == 'e') clean.pop_back();
  // Text with fewer than two useful characters gives the empty record.
  if (clean.size() < 2) return {};

  MoveList legal;
  MoveGenerator::generateLegal(board, legal);

  if (clean == "OO" || clean == "OOO") {
    const bool isShort = clean == "OO";
    for (int i = 0; i < legal.count; ++i) {
      const MoveRecord& m = legal.moves[i];
      // Short castling moves the king to a higher square number (e1 to g1 is 4 to 6).
      if ((m.flags & MOVE_CASTLING) && (m.to > m.from) == isShort) return m;
    }
    return {};
  }

  int pieceType = PAWN;
  std::size_t begin = 0;
  // Only an upper-case letter names a piece, so in "bxc3" the 'b' is a file and the move is a pawn
  // capture.
  if (typeFromLetter(clean[0]) != 0) {
    pieceType = typeFromLetter(clean[0]);
    begin = 1;
  }
  std::size_t end = clean.size();
  int promotionType = 0;
  // The promotion letter may be in either case, so "e8q" and "e8Q" both read as a queen.
  if (end > begin && typeFromLetter(upperAscii(clean[end - 1])) != 0) {
    promotionType = typeFromLetter(upperAscii(clean[end - 1]));
    --end;
  }
  // The destination is the last file-and-rank pair.
  std::size_t dest = std::string::npos;
  // Scanning back from `end`: in "Nbd7" the last pair is "d7", and the 'b' before it becomes
  // fromFile 1. If begin + 2 > end, the loop does not run.
  for (std::size_t j = end; j >= begin + 2; --j) {
    if (isFileChar(clean[j - 2]) && isRankChar(clean[j - 1])) {
      dest = j - 2;
      break;
    }
  }
  if (dest == std::string::npos) return {};
  const int to = makeSquare(clean[dest] - 'a', clean[dest + 1] - '1');
  int fromFile = -1;
  int fromRank = -1;
  for (std::size_t j = begin; j < dest; ++j) {
    if (isFileChar(clean[j])) fromFile = clean[j] - 'a';
    if (isRankChar(clean[j])) fromRank = clean[j] - '1';
  }
  // A full origin names the piece itself, so plain coordinates read too.
  if (fromFile >= 0 && fromRank >= 0) {
    const int piece = board.squares[makeSquare(fromFile, fromRank)];
    pieceType = isPiece(piece) ? typeOf(piece) : 0;
  }

  const MoveRecord* match = nullptr;
  for (int i = 0; i < legal.count; ++i) {
    const MoveRecord& m = legal.moves[i];
    if (m.to != to || typeOf(board.squares[m.from]) != pieceType) continue;
    if (fromFile >= 0 && fileOf(m.from) != fromFile) continue;
    if (fromRank >= 0 && rankOf(m.from) != fromRank) continue;
    // The promotion must agree exactly, so "e8" alone matches none of a pawn's four promotion
    // records, and "e8Q" picks the queen.
    if ((m.promotion == EMPTY ? 0 : typeOf(m.promotion)) != promotionType) continue;
    // A second match makes the text ambiguous, and the empty record is returned.
    if (match != nullptr) return {};
    match = &m;
  }
  return match ? *match : MoveRecord{};
}

std::string writeSanMove(const Board& board, const MoveRecord& move) {
  // Going through readSanMove gives SAN only for a unique legal move, with its generated flags;
  // anything else returns "".
  const MoveRecord m = readSanMove(board, writeCoordinateMove(move));
  if (m.empty()) return "";
  std::string san;
  if (m.flags & MOVE_CASTLING) {
    san = m.to > m.from ? "O-O" : "O-O-O";
  } else {
    const int piece = board.squares[m.from];
    if (typeOf(piece) == PAWN) {
      // A pawn capture starts with its starting file, as in "exd5".
      if (m.flags & MOVE_CAPTURE) san += static_cast<char>('a' + fileOf(m.from));
    } else {
      san += letterOfType(typeOf(piece));
      MoveList legal;
      MoveGenerator::generateLegal(board, legal);
      bool rival = false, fileShared = false, rankShared = false;
      for (int i = 0; i < legal.count; ++i) {
        const MoveRecord& other = legal.moves[i];
        // A rival is another legal move to the same square by a piece with the same code.
        if (other.to != m.to || other.from == m.from || board.squares[other.from] != piece) continue;
        rival = true;
        fileShared = fileShared || fileOf(other.from) == fileOf(m.from);
        rankShared = rankShared || rankOf(other.from) == rankOf(m.from);
      }
      // File first, else rank; with three such pieces neither may suffice.
      const std::string origin = squareText(m.from);
      // For example, knights on b1 and f1 that can both reach d2 give "Nbd2", and rooks on a1 and
      // a5 that can both reach a3 give "R1a3".
      if (rival && !fileShared) {
        san += origin[0];
      } else if (rival && !rankShared) {
        san += origin[1];
      } else if (rival) {
        san += origin;
      }
    }
    if (m.flags & MOVE_CAPTURE) san += 'x';
    san += squareText(m.to);
    if (m.flags & MOVE_PROMOTION) {
      san += '=';
      san += letterOfType(typeOf(m.promotion));
    }
  }
  // The move is played on a copy: if the side to move then is in check, no legal replies means '#'
  // and otherwise '+'.
  Board after(board);
  MoveRecord played = m;
  after.playMove(played, false);
  if (MoveGenerator::inCheck(after, after.sideToMove)) {
    MoveList replies;
    MoveGenerator::generateLegal(after, replies);
    san += replies.count == 0 ? '#' : '+';
  }
  return san;
}

}  // namespace adapter
