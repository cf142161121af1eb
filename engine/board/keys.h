// Zobrist-style key tables: two independent 32-bit piece-square tables (key A checks a
// transposition-table slot, key B indexes it) and the pawn keys. Row EMPTY of both piece
// tables doubles as the en-passant keys (by square) and the castled-flag keys (entries 0..3).
// The numbers come from "rnd32.txt"; the built-in set equals the shipped file.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

constexpr int KEY_SQUARES = 120;
constexpr int RANDOM_NUMBERS = 3120;  // 13 x 120 pairs
constexpr const char* RANDOM_FILE = "rnd32.txt";

struct KeyTables {
  std::array<std::array<std::uint32_t, KEY_SQUARES>, 13> a;
  std::array<std::array<std::uint32_t, KEY_SQUARES>, 13> b;
  std::array<std::array<std::uint32_t, KEY_SQUARES>, 2> pawn;  // [WHITE] and [BLACK] by square
};
extern KeyTables keys;

// Castled-flag key index for a flag bit 1, 2, 4 or 8.
constexpr int castledKeyIndex(int bit) { return bit == 1 ? 0 : bit == 2 ? 1 : bit == 4 ? 2 : 3; }

// Number i of the built-in set: a fixed-seed 64-bit generator, reduced below 2^32.
std::uint32_t builtinRandomNumber(int i);

// Fills the tables from a file laid out as "rnd32.txt". Returns false (tables untouched) when
// the file is missing or holds fewer than RANDOM_NUMBERS numbers.
[[nodiscard]] bool loadKeys(const char* path);

// Fills the tables from the built-in set.
void useBuiltinKeys();

}  // namespace engine
