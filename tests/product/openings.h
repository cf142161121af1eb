// Where a game starts: a position and the moves already made from it, as the openings files
// of the match tool give them, one a line.
#pragma once

#include <string>
#include <vector>

#include "adapter/translate/board.h"
#include "game_rules.h"

namespace product {

struct Opening {
  std::string fen;    // six fields; empty for the start position
  std::string moves;  // coordinate moves, blank-separated
};

// One line of an openings file: a FEN (four to six fields) with an optional
// "moves m1 m2 ...", or bare coordinate moves from the start position. False,
// with the reason in `error`, when the FEN or a move does not read or the
// game would already be over.
bool parseOpening(const std::string& line, Opening& out, std::string& error);

// Every opening of a file, skipping blank lines and '#' comments. False when
// the file does not open or a line does not read; `errors` then holds one
// "FILE:LINE: reason" per bad line.
bool readOpenings(const std::string& path, std::vector<Opening>& out, std::vector<std::string>& errors);

// The board after the opening, with every position on the way counted; `fen`
// gets the start FEN in all six fields, as GUIs send it, and stays empty for the start
// position. False, with the reason in `error`, when the opening does not read.
bool setUpOpening(const Opening& opening, adapter::Board& board, PositionCounts& seen, std::string& fen,
                  std::string& error);

// How many moves each colour made in the opening, so a period of "MOVES/SECONDS"
// ends where the engines count it, from the opening's position.
void openingMovesMade(const adapter::Board& afterOpening, const Opening& opening, int moved[2]);

}  // namespace product
