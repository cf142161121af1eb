/*
 * Picks an opening-book move for the current position from text files made of two-line records.
 * The first line holds a position's first four FEN fields; the second holds move words with
 * weights. The second file is searched only when the first yields nothing. The first record whose
 * position matches supplies the entries. One entry is chosen with probability proportional to its
 * weight and is returned only if it is legal.
 */
#include "engine/frame/book.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

#include "engine/base/data_files.h"
#include "engine/base/os_console.h"
#include "engine/base/text.h"
#include "engine/board/movegen.h"

namespace engine {

namespace {

constexpr std::size_t MAX_LINE = 511;

struct Entry {
  Move move;
  long long weight;
};

// Reads one line of at most MAX_LINE characters; the rest of a longer line is dropped so
// that records stay in step.
bool readLine(std::ifstream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  // A trailing carriage return is removed so that files with CRLF line ends still match.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > MAX_LINE) line.resize(MAX_LINE);
  return true;
}


// Placement, side letter, castling and en-passant fields against the current position.
bool positionMatches(std::string_view line) {
  std::string_view rest = line;
  const std::string_view placement = nextWord(rest);
  int rank = 7, file = 0;
  std::array<int, 128> board;
  board.fill(EMPTY);
  for (char c : placement) {
    if (c == '/') {
      if (file != 8) return false;
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return false;
    } else {
      const int piece = pieceFromLetter(c);
      if (piece < 0 || file > 7 || rank < 0) return false;
      board[makeSquare(file++, rank)] = piece;
    }
  }
  // All eight ranks must be complete: reading ends on the first rank with its eighth file filled.
  if (rank != 0 || file != 8) return false;
  for (int sq = 0; sq < 128; ++sq) {
    if (onBoard(sq) && board[sq] != pos.board[sq]) return false;
  }

  const std::string_view side = nextWord(rest);
  // Only "w" and "b" are checked; any other side word does not prevent a match.
  if (side == "w" && pos.side == BLACK) return false;
  if (side == "b" && pos.side == WHITE) return false;

  // Rights are built the same way setPosition builds them, so the two values compare directly.
  int rights = ALL_RIGHTS_GONE;
  for (char c : nextWord(rest)) {
    if (c == 'K') rights ^= WHITE_KINGSIDE;
    if (c == 'Q') rights ^= WHITE_QUEENSIDE;
    if (c == 'k') rights ^= BLACK_KINGSIDE;
    if (c == 'q') rights ^= BLACK_QUEENSIDE;
  }
  if (rights != pos.castleRights) return false;

  // The en-passant field names the square passed over; we keep the pawn's square.
  const std::string_view ep = nextWord(rest);
  int epSquare = NO_SQUARE;
  if (ep.size() >= 2 && ep[0] >= 'a' && ep[0] <= 'h' && ep[1] >= '1' && ep[1] <= '8') {
    const int digit = ep[1] - '0';
    // The passed-over square maps to the pawn's square: "d6" gives d5 (67) and "e3" gives e4 (52).
    // Any other rank digit keeps its own rank.
    const int epRank = digit == 6 ? 4 : digit == 3 ? 3 : digit - 1;
    epSquare = makeSquare(ep[0] - 'a', epRank);
  }
  return epSquare == pos.epSquare;
}

std::vector<Entry> readEntries(std::string_view line) {
  std::vector<Entry> entries;
  std::string_view rest = line;
  for (std::string_view word = nextWord(rest); !word.empty(); word = nextWord(rest)) {
    // The weight is the number after the first five characters. Words of five or fewer characters,
    // and negative weights, weigh 0. The move is parsed against the current position.
    const long long weight = word.size() > 5 ? textToInt(word.substr(5)) : 0;
    entries.push_back({parseMoveText(word), weight > 0 ? weight : 0});
  }
  return entries;
}

// The first matching record's entries, or false when the file has none.
bool findRecord(const std::string& file, std::vector<Entry>& entries) {
  std::ifstream in(file);
  if (!in) return false;
  std::string position, moves;
  while (readLine(in, position) && readLine(in, moves)) {
    if (positionMatches(position)) {
      entries = readEntries(moves);
      // The search stops at the first match even if its move line is empty, and the caller then
      // tries the second file.
      return !entries.empty();
    }
  }
  return false;
}

}  // namespace

Move bookMoveFrom(const std::string& firstFile, const std::string& secondFile, std::uint32_t random) {
  std::vector<Entry> entries;
  if (!findRecord(firstFile, entries) && !findRecord(secondFile, entries)) return 0;
  long long total = 0;
  for (const Entry& e : entries) total += e.weight;
  // Weights that sum to nothing choose nothing.
  if (total <= 0) return 0;
  // r falls in 0 to total-1; with weights 3 and 1, r from 0 to 2 picks the first entry and r = 3
  // the second.
  const long long r = static_cast<long long>(random % static_cast<std::uint64_t>(total));
  long long bound = 0;
  for (const Entry& e : entries) {
    bound += e.weight;
    // An illegal chosen entry gives 0; no other entry is tried.
    if (r < bound) return isLegalMove(e.move) ? e.move : 0;
  }
  return 0;
}

Move bookMove() {
  // The performance counter supplies the random number; tbook.txt is opened relative to the
  // working directory.
  return bookMoveFrom("tbook.txt", dataFilePath("book.txt"), static_cast<std::uint32_t>(performanceCounter()));
}

}  // namespace engine
