// Tests of a move not yet made, for a search that would rather not make it: whether it leaves
// the own king safe (for a side not in check) and whether it gives check. Both read the board
// along the lines through the kings instead of making the move.
#pragma once

#include "engine/board/position.h"

namespace engine {

// For a side not in check: the move does not leave the own king attacked.
bool isLegal(Move move);
bool givesCheck(Move move);

}  // namespace engine
