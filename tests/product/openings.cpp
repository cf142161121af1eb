/*
 * Reads openings-file lines into an Opening (a FEN, or empty for the start position, plus
 * blank-separated moves), and replays them on a board. parseOpening splits a line and picks its
 * form, then calls setUpOpening to check every move and rejects openings where the game is already
 * over. readOpenings applies parseOpening to each line of a file. setUpOpening fills a board and
 * the position counts that gameOver needs, and openingMovesMade splits the opening's plies between
 * the two sides.
 */
#include "openings.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace product {

bool parseOpening(const std::string& line, Opening& out, std::string& error) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  const auto movesAt = std::find(words.begin(), words.end(), "moves");
  std::vector<std::string> head(words.begin(), movesAt);
  // Without a "moves" word both iterators are end, so `moves` starts empty; the bare-moves branch
  // below then takes every word.
  std::vector<std::string> moves(movesAt == words.end() ? movesAt : movesAt + 1, words.end());
  Opening o;
  if (words.empty()) {
    error = "no opening";
    return false;
  } else if (head.size() == 1 && head[0] == "startpos") {
  } else if (!head.empty() && head[0].find('/') != std::string::npos) {
    adapter::Board b;
    if (!readFenFields(head, b, o.fen, error)) return false;
    // A FEN of the start position with both clocks at zero is stored as empty, the same as
    // "startpos".
    if (o.fen == std::string(adapter::START_FEN) + " 0 1") o.fen.clear();
  } else if (movesAt == words.end()) {
    moves = words;
  } else {
    error = "neither a FEN nor moves before \"moves\"";
    return false;
  }
  for (const std::string& m : moves) o.moves += (o.moves.empty() ? "" : " ") + m;
  adapter::Board b;
  PositionCounts seen;
  std::string fen;
  // The replay only checks the moves; its board, counts and FEN are thrown away.
  if (!setUpOpening(o, b, seen, fen, error)) return false;
  GameEnd over;
  // setUpOpening checks for game end only before each move, so the position after the last move is
  // checked here.
  if (gameOver(b, seen, over)) {
    error = "the game is already over (" + over.reason + ")";
    return false;
  }
  out = o;
  return true;
}

bool readOpenings(const std::string& path, std::vector<Opening>& out, std::vector<std::string>& errors) {
  std::ifstream in(path);
  if (!in) {
    errors.push_back(path + ": does not open");
    return false;
  }
  // Only errors added by this call make it return false; good lines are still appended to `out`
  // when others fail.
  const std::size_t before = errors.size();
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank and comment lines are counted too, so the number matches the line in the file.
    ++number;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    Opening o;
    std::string error;
    if (parseOpening(line, o, error)) out.push_back(o);
    else errors.push_back(path + ":" + std::to_string(number) + ": " + error);
  }
  return errors.size() == before;
}

bool setUpOpening(const Opening& o, adapter::Board& b, PositionCounts& seen, std::string& fen, std::string& error) {
  fen.clear();
  if (o.fen.empty()) {
    b.setFromFen(adapter::START_FEN);
  } else {
    std::istringstream words(o.fen);
    std::vector<std::string> fields;
    for (std::string w; words >> w;) fields.push_back(w);
    if (!readFenFields(fields, b, fen, error)) return false;
  }
  seen.clear();
  // The opening position counts once, so repetitions that include it reach threefold.
  seen[positionKey(b)] = 1;
  std::istringstream words(o.moves);
  int n = 0;
  for (std::string text; words >> text;) {
    ++n;
    GameEnd over;
    if (gameOver(b, seen, over)) {
      error = "the game is over (" + over.reason + ") before move " + std::to_string(n);
      return false;
    }
    adapter::MoveRecord m;
    if (!findLegalMove(b, text, m)) {
      error = "move " + std::to_string(n) + " \"" + text + "\" is illegal";
      return false;
    }
    b.playMove(m, false);
    ++seen[positionKey(b)];
  }
  return true;
}

// Example: 3 plies give the side that moved last (3+1)/2 = 2 moves and the other side 1; 0 plies
// give 0 to both.
void openingMovesMade(const adapter::Board& afterOpening, const Opening& o, int moved[2]) {
  std::istringstream words(o.moves);
  int plies = 0;
  for (std::string w; words >> w;) ++plies;
  const int last = 1 - afterOpening.sideToMove;
  moved[last] = (plies + 1) / 2;
  moved[1 - last] = plies / 2;
}

}  // namespace product
