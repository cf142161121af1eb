// Attack maps and mobility counts, rebuilt at every full evaluation before the king-safety
// and piece terms that read them. Per side a byte per square: the low three bits count the
// attackers (saturating at 7, so a crowd of attackers never spills into the kind bits), and the
// attacker kinds are OR-ed in above them.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

enum AttackKind : std::uint8_t {
  KIND_PAWN = 8,
  KIND_MINOR = 0x10,  // knight or bishop
  KIND_ROOK = 0x20,
  KIND_QUEEN = 0x40,
  KIND_KING = 0x80,
};
constexpr std::uint8_t ATTACK_COUNT_MASK = 7;

struct AttackMaps {
  std::array<std::array<std::uint8_t, 128>, 2> map;  // [side][square]
  // Per piece, by its square: knight = empty targets; bishop, rook, queen = empty squares on
  // its rays; pawn = capture squares on the board; king = neighbours on the board.
  std::array<std::uint8_t, 128> mobility;
};

void buildAttackMaps(AttackMaps& maps);

constexpr int attackerCount(std::uint8_t entry) { return entry & ATTACK_COUNT_MASK; }

}  // namespace engine
