#include "engine/board/keys.h"

#include <cstdio>
#include <vector>

namespace engine {

KeyTables keys;

namespace {

constexpr std::uint64_t RANDOM_SEED = 0x5A454C56494B3037ull;  // fixed: the keys never change
constexpr int MAX_WORD = 63;                                  // longer words are read in pieces
constexpr int PAWN_NUMBERS = 2 * KEY_SQUARES;

// Digit by digit in wrapping 32-bit arithmetic; characters are not checked.
std::uint32_t wordValue(const char* word, int length) {
  std::uint32_t value = 0;
  for (int i = 0; i < length; ++i) value = value * 10u + static_cast<std::uint32_t>(word[i] - '0');
  return value;
}

void fillTables(const std::uint32_t* numbers) {
  int n = 0;
  for (int code = 0; code < 13; ++code)
    for (int sq = 0; sq < KEY_SQUARES; ++sq) {
      keys.a[code][sq] = numbers[n++];
      keys.b[code][sq] = numbers[n++];
    }
  // The pawn keys re-read the start of the same file.
  for (int sq = 0; sq < KEY_SQUARES; ++sq) {
    keys.pawn[0][sq] = numbers[sq];
    keys.pawn[1][sq] = numbers[KEY_SQUARES + sq];
  }
}

}  // namespace

std::uint32_t builtinRandomNumber(int i) {
  // splitmix64 is counter-based, so number i needs no walk through the sequence.
  std::uint64_t z = RANDOM_SEED + static_cast<std::uint64_t>(i + 1) * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<std::uint32_t>(z >> 32);
}

bool loadKeys(const char* path) {
  std::FILE* file = std::fopen(path, "r");
  if (!file) return false;
  std::vector<std::uint32_t> numbers;
  numbers.reserve(RANDOM_NUMBERS);
  char word[MAX_WORD];
  int length = 0;
  for (;;) {
    const int c = std::fgetc(file);
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    if (c == EOF || blank || length == MAX_WORD) {
      if (length > 0) {
        numbers.push_back(wordValue(word, length));
        length = 0;
        if (static_cast<int>(numbers.size()) == RANDOM_NUMBERS) break;
      }
      if (c == EOF) break;
      if (blank) continue;
    }
    word[length++] = static_cast<char>(c);
  }
  std::fclose(file);
  if (static_cast<int>(numbers.size()) < RANDOM_NUMBERS) return false;
  static_assert(PAWN_NUMBERS <= RANDOM_NUMBERS);
  fillTables(numbers.data());
  return true;
}

void useBuiltinKeys() {
  std::vector<std::uint32_t> numbers(RANDOM_NUMBERS);
  for (int i = 0; i < RANDOM_NUMBERS; ++i) numbers[i] = builtinRandomNumber(i);
  fillTables(numbers.data());
}

}  // namespace engine
