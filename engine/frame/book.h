// The opening book: "tbook.txt" (a tournament book, consulted first) and "book.txt", plain
// text records of a position and its weighted candidate moves. Both files are read afresh
// at every consultation; nothing is cached, so a book can be swapped while the engine runs.
#pragma once

#include <cstdint>
#include <string>

#include "engine/board/position.h"

namespace engine {

// The book answers for the engine's moves in the first plies of a game only.
constexpr int BOOK_PLY_LIMIT = 40;
constexpr bool bookInReach(int gamePly) { return gamePly < BOOK_PLY_LIMIT; }

// A legal book move for the current position, chosen with probability weight / total; 0
// when neither file has one (the engine then searches).
Move bookMove();

// The same from named files with a given random number (for tests).
Move bookMoveFrom(const std::string& firstFile, const std::string& secondFile, std::uint32_t random);

}  // namespace engine
