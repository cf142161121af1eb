// Making and taking back moves on the one position, with keys, pawn key, piece lists and the
// material-and-placement sum all updated incrementally. Search moves nest by ply; game moves
// are made at ply 1 and remembered in the game history.
#pragma once

#include <cstdint>

#include "engine/board/position.h"

namespace engine {

extern std::uint32_t nodeCount;  // incremented by every makeMove

// Always succeeds; no legality test (see leftKingSafe).
void makeMove(Move move);
// Exact inverse of the last makeMove at this ply (piece-list order aside).
void unmakeMove(Move move);
void makeNullMove();
void unmakeNullMove();

// A move of the actual game. False, with nothing changed, when the game history is full.
[[nodiscard]] bool playGameMove(Move move);
// False when there is no game move to take back.
bool takeBackGameMove();

}  // namespace engine
