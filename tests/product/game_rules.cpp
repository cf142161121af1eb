/*
 * Referee rules on the adapter's board: a move is matched against the generator's legal list, a
 * position is keyed by its FEN without the two move counters, and the end of a game is judged from
 * the legal moves, the halfmove clock and a position count that the caller keeps. legalAfter
 * replays a move string through findLegalMove and playMove. readFenFields checks a split FEN
 * strictly and only then sets the board. It then checks what only the set board shows: castling
 * pieces at home, the en-passant pawn, and the side not to move being out of check.
 */
#include "game_rules.h"

#include <sstream>

#include "digits.h"

namespace product {

bool findLegalMove(const adapter::Board& b, const std::string& text, adapter::MoveRecord& out) {
  adapter::MoveRecord m;
  if (!adapter::readCoordinateMove(b, text, m)) return false;
  adapter::MoveList legal;
  adapter::MoveGenerator::generateLegal(b, legal);
  for (int i = 0; i < legal.count; ++i)
    if (legal.moves[i].sameMove(m)) {
      // out gets the generated record rather than the parsed one, so the move that is played
      // carries the generator's own fields.
      out = legal.moves[i];
      return true;
    }
  return false;
}

bool insufficientMaterial(const adapter::Board& b) {
  int others = 0, minors = 0;
  // The loop walks a 128-entry array, and onBoard skips the entries that are not squares.
  for (int sq = 0; sq < 128; ++sq) {
    if (!adapter::onBoard(sq) || b.squares[sq] == adapter::EMPTY) continue;
    // The formula leaves a code up to BLACK_OFFSET unchanged and takes BLACK_OFFSET off a higher
    // one, so a piece of either colour compares equal to its white code.
    const int kind = (b.squares[sq] - 1) % adapter::BLACK_OFFSET + 1;
    if (kind == adapter::W_KNIGHT || kind == adapter::W_BISHOP) ++minors;
    else if (kind != adapter::W_KING) ++others;
  }
  // Minors of both sides add up. King and knight against king is a draw, but king and bishop
  // against king and bishop is two minors and is not. Any pawn, rook or queen also rules the draw
  // out.
  return others == 0 && minors <= 1;
}

bool legalAfter(const std::string& fen, const std::string& moves, const std::string& move) {
  adapter::Board board;
  board.setFromFen(fen);
  std::istringstream words(moves);
  adapter::MoveRecord m;
  for (std::string text; words >> text;) {
    // The first move that is illegal in its position ends the replay with false, so `move` is
    // never tested after a half-played line.
    if (!findLegalMove(board, text, m)) return false;
    board.playMove(m, false);
  }
  return findLegalMove(board, move, m);
}

std::string positionKey(const adapter::Board& b) {
  const std::string fen = b.toFen();
  // This cuts at the second space from the end, dropping the halfmove and fullmove counters: "...
  // w KQkq - 3 12" keys as "... w KQkq -", so the same position with other counters counts as a
  // repetition.
  return fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1));
}

bool gameOver(const adapter::Board& b, const PositionCounts& seen, GameEnd& end) {
  adapter::MoveList legal;
  adapter::MoveGenerator::generateLegal(b, legal);
  // Mate and stalemate are judged before the draws, so a mate on the hundredth halfmove still
  // wins.
  if (legal.count == 0) {
    if (adapter::MoveGenerator::inCheck(b, b.sideToMove)) {
      end.result = b.sideToMove == adapter::WHITE ? "0-1" : "1-0";
      end.reason = "checkmate";
    } else {
      end.result = "1/2-1/2";
      end.reason = "stalemate";
    }
    return true;
  }
  const auto count = seen.find(positionKey(b));
  const char* draw = nullptr;
  // halfmoveClock counts plies, so 100 is fifty moves by each side. When several draws apply, the
  // first in this order names the reason.
  if (b.halfmoveClock >= 100) draw = "fifty moves";
  else if (count != seen.end() && count->second >= 3) draw = "threefold repetition";
  else if (insufficientMaterial(b)) draw = "insufficient material";
  if (draw == nullptr) return false;
  end.result = "1/2-1/2";
  end.reason = draw;
  return true;
}

// A GUI refuses a malformed FEN instead of guessing, and so do we: the board's
// own reader is lenient.
bool readFenFields(const std::vector<std::string>& fields, adapter::Board& b, std::string& fen,
                   std::string& error) {
  if (fields.size() < 4 || fields.size() > 6) {
    error = "a FEN has 4 to 6 fields, not " + std::to_string(fields.size());
    return false;
  }
  const std::string& placement = fields[0];
  // row counts the slashes seen (row 0 is the eighth rank) and file counts the squares filled in
  // the current rank. Each break leaves them other than 7 and 8, so the check after the loop
  // reports it.
  int row = 0, file = 0, whiteKings = 0, blackKings = 0;
  for (const char c : placement) {
    if (c == '/') {
      if (file != 8 || ++row > 7) break;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      // A digit skips that many empty squares; '0' and '9' fall through to the unknown-piece
      // error.
      file += c - '0';
    } else if (std::string("pnbrqkPNBRQK").find(c) != std::string::npos) {
      if ((c == 'p' || c == 'P') && (row == 0 || row == 7)) {
        error = "a pawn on the first or last rank";
        return false;
      }
      whiteKings += c == 'K';
      blackKings += c == 'k';
      ++file;
    } else {
      error = std::string("no piece '") + c + "' in the placement";
      return false;
    }
    if (file > 8) break;
  }
  if (row != 7 || file != 8) {
    error = "the placement \"" + placement + "\" is not eight ranks of eight squares";
    return false;
  }
  if (whiteKings != 1 || blackKings != 1) {
    error = "not one king on each side";
    return false;
  }
  if (fields[1] != "w" && fields[1] != "b") {
    error = "the side to move is \"" + fields[1] + "\"";
    return false;
  }
  const std::string& rights = fields[2];
  if (rights != "-" && (rights.find_first_not_of("KQkq") != std::string::npos || rights.size() > 4)) {
    error = "the castling field is \"" + rights + "\"";
    return false;
  }
  // Missing counters default to 0 and 1, as for a four-field FEN; a fullmove number of 0 is
  // refused.
  const std::string halfmove = fields.size() > 4 ? fields[4] : "0";
  const std::string fullmove = fields.size() > 5 ? fields[5] : "1";
  if (!allDigits(halfmove) || !allDigits(fullmove) || std::stoi(fullmove) < 1) {
    error = "the move counters are \"" + halfmove + " " + fullmove + "\"";
    return false;
  }
  // The rebuilt six-field FEN is both what the board reads and what the caller gets back.
  fen = placement + " " + fields[1] + " " + rights + " " + fields[3] + " " + halfmove + " " + fullmove;
  b.setFromFen(fen);
  // The clock is set from the checked field rather than left to the board's reader.
  b.halfmoveClock = std::stoi(halfmove);

  using adapter::makeSquare;
  struct Right {
    char letter;
    int king, kingSquare, rook, rookSquare;
  };
  // makeSquare takes file then rank from 0, so these are e1 with h1, e1 with a1, e8 with h8 and e8
  // with a8.
  const Right castlings[] = {{'K', adapter::W_KING, makeSquare(4, 0), adapter::W_ROOK, makeSquare(7, 0)},
                             {'Q', adapter::W_KING, makeSquare(4, 0), adapter::W_ROOK, makeSquare(0, 0)},
                             {'k', adapter::B_KING, makeSquare(4, 7), adapter::B_ROOK, makeSquare(7, 7)},
                             {'q', adapter::B_KING, makeSquare(4, 7), adapter::B_ROOK, makeSquare(0, 7)}};
  for (const Right& c : castlings)
    if (rights.find(c.letter) != std::string::npos &&
        (b.squares[c.kingSquare] != c.king || b.squares[c.rookSquare] != c.rook)) {
      error = std::string("castling right ") + c.letter + " without its king and rook at home";
      return false;
    }

  const std::string& ep = fields[3];
  if (ep != "-") {
    // The square a pawn of the side that just moved skipped over.
    const bool whiteMoves = fields[1] == "w";
    // With white to move, black made the double step, so the square must be on rank 6; with black
    // to move, it must be on rank 3.
    const bool reads = ep.size() == 2 && ep[0] >= 'a' && ep[0] <= 'h' && ep[1] == (whiteMoves ? '6' : '3');
    const int epFile = reads ? ep[0] - 'a' : 0;
    const int rank = whiteMoves ? 5 : 2;
    const int ahead = whiteMoves ? -1 : 1;
    // For example, with white to move and "d6", d6 and d7 must be empty and d5 must hold a black
    // pawn. !reads comes first, so a malformed field reads no square.
    if (!reads || b.squares[makeSquare(epFile, rank)] != adapter::EMPTY ||
        b.squares[makeSquare(epFile, rank - ahead)] != adapter::EMPTY ||
        b.squares[makeSquare(epFile, rank + ahead)] != (whiteMoves ? adapter::B_PAWN : adapter::W_PAWN)) {
      error = "the en-passant square \"" + ep + "\" fits no double step";
      return false;
    }
  }
  // Sides are 0 and 1, so 1 - sideToMove is the side that just moved; if it is in check, the mover
  // could take its king.
  if (adapter::MoveGenerator::inCheck(b, 1 - b.sideToMove)) {
    error = "the side not to move is in check";
    return false;
  }
  return true;
}

}  // namespace product
