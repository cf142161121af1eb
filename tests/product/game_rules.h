// The rules the referee judges by, on the adapter's board: which moves are legal, when a game
// is over, and which FEN a GUI would accept.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "adapter/translate/board.h"

namespace product {

// Each position a game has had (its FEN without the clocks) and how often.
using PositionCounts = std::map<std::string, int>;

// How a game ended by the rules: "1-0", "0-1" or "1/2-1/2", and why.
struct GameEnd {
  std::string result;
  std::string reason;
};

// The move `text` (coordinates) if it is legal on the board.
bool findLegalMove(const adapter::Board& board, const std::string& text, adapter::MoveRecord& out);

// Bare kings, or one minor piece beside them.
bool insufficientMaterial(const adapter::Board& board);

// True when `move` is legal in the position `fen` after the blank-separated `moves`.
bool legalAfter(const std::string& fen, const std::string& moves, const std::string& move);

// The key under which `seen` counts the board's position.
std::string positionKey(const adapter::Board& board);

// Fills `end` when the game has ended by the rules; `seen` already counts the current position.
bool gameOver(const adapter::Board& board, const PositionCounts& seen, GameEnd& end);

// A FEN split into its fields (four to six), checked as strictly as a GUI checks it: false,
// with the reason in `error`, when it does not read. Else the board is set and `fen` gets all
// six fields.
bool readFenFields(const std::vector<std::string>& fields, adapter::Board& board, std::string& fen,
                   std::string& error);

}  // namespace product
