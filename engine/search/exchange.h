// The static exchange: what a capture nets once both sides have taken on its square as long
// as it pays them, the cheapest attacker first and the sliders behind them joining in. The
// picker orders captures by it and the quiescence search drops the ones that lose.
#pragma once

#include <array>

#include "engine/board/position.h"

namespace engine {

// Piece values for ordering and exchanges, by piece code.
constexpr std::array<int, 13> PIECE_VALUE = {100, 300, 300, 500, 900, 30000, 0, 30000, 900, 500, 300, 300, 100};

// Net material for the side making `move` (an ordinary move) after the exchanges on its
// to-square.
int staticExchange(Move move);

}  // namespace engine
