// Key tables from the random-number file, and keys that must or must not differ.
#include <gtest/gtest.h>

#include "test_support.h"

namespace engine::test {
namespace {

// Writes the numbers 0 to count-1, with a newline after every perLine-th and a space otherwise;
// with perLine 10 that is "0 1 … 9\n10 11 …".
std::string numbered(int count, int perLine = 10) {
  std::string text;
  for (int n = 0; n < count; ++n) text += std::to_string(n) + ((n % perLine == perLine - 1) ? "\n" : " ");
  return text;
}

TEST(Keys, FileLayoutFillsPairsThenPawnKeysFromTheStart) {
  TempFolder dir;
  dir.write("rnd32.txt", numbered(RANDOM_NUMBERS));
  ASSERT_TRUE(loadKeys(dir.file("rnd32.txt").c_str()));
  // The file fills a and b in pairs per piece and square, (a, b) = (2s, 2s+1). The pawn keys start
  // again from the first numbers, white then black.
  for (int s = 0; s < KEY_SQUARES; ++s) {
    EXPECT_EQ(keys.a[0][s], 2u * s);
    EXPECT_EQ(keys.b[0][s], 2u * s + 1);
    EXPECT_EQ(keys.pawn[WHITE][s], static_cast<std::uint32_t>(s));
    EXPECT_EQ(keys.pawn[BLACK][s], static_cast<std::uint32_t>(KEY_SQUARES + s));
  }
  // 3118 = 2·(12·120 + 119), which holds when the pairs run piece by piece over 120 key squares.
  EXPECT_EQ(keys.a[12][119], 3118u);
  EXPECT_EQ(keys.b[12][119], 3119u);
  // Later tests expect the built-in tables back.
  useBuiltinKeys();
}

TEST(Keys, NumbersWrapAndLongWordsAreReadInPieces) {
  TempFolder dir;
  // 2^32 + 5 wraps to 5; a 70-digit word is two numbers of 63 and 7 digits.
  std::string text = "4294967301 " + std::string(63, '0') + "1234567" + " ";
  // Together with the three leading numbers (5, the 0 of the 63 zeros, and 1234567), this makes
  // exactly RANDOM_NUMBERS numbers.
  text += numbered(RANDOM_NUMBERS - 3);
  dir.write("rnd32.txt", text);
  ASSERT_TRUE(loadKeys(dir.file("rnd32.txt").c_str()));
  EXPECT_EQ(keys.a[0][0], 5u);
  EXPECT_EQ(keys.b[0][0], 0u);
  EXPECT_EQ(keys.a[0][1], 1234567u);
  useBuiltinKeys();
}

TEST(Keys, MissingOrShortFileIsRefusedAndTablesStay) {
  initTables();
  const std::uint32_t before = keys.a[3][50];
  TempFolder dir;
  // One number short of RANDOM_NUMBERS is enough to refuse the file.
  dir.write("short.txt", numbered(RANDOM_NUMBERS - 1));
  EXPECT_FALSE(loadKeys(dir.file("short.txt").c_str()));
  EXPECT_FALSE(loadKeys(dir.file("absent.txt").c_str()));
  EXPECT_EQ(keys.a[3][50], before);
}

TEST(Keys, ShippedFileEqualsTheBuiltinNumbers) {
  initTables();
  const KeyTables builtin = keys;
  ASSERT_TRUE(loadKeys(ZELVIK_DATA_DIR "/rnd32.txt"));
  EXPECT_TRUE(keys.a == builtin.a && keys.b == builtin.b && keys.pawn == builtin.pawn);
  // Samples every 97th index and checks it differs from its neighbour.
  for (int i = 0; i < RANDOM_NUMBERS; i += 97) EXPECT_NE(builtinRandomNumber(i), builtinRandomNumber(i + 1));
}

TEST(Keys, TranspositionsMatchAndRightsDoNotEnter) {
  setup(START_FEN);
  const std::uint32_t keyA = pos.keyA, keyB = pos.keyB, pawnKey = pos.pawnKey;
  // Both knights go out and back, so the position transposes to the start and all three keys must
  // return.
  for (const char* text : {"g1f3", "g8f6", "f3g1", "f6g8"}) ASSERT_TRUE(playGameMove(parseMoveText(text)));
  EXPECT_EQ(pos.keyA, keyA);
  EXPECT_EQ(pos.keyB, keyB);
  EXPECT_EQ(pos.pawnKey, pawnKey);

  setup("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const std::uint32_t withRights = pos.keyA;
  setup("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
  EXPECT_EQ(pos.keyA, withRights);
  setup("r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1");
  EXPECT_EQ(pos.keyA, ~withRights);  // side to move complements the key

  // En passant and castled flags do enter.
  setup("4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1");
  const std::uint32_t withEp = pos.keyA;
  setup("4k3/8/8/8/4P3/8/8/4K3 b - - 0 1");
  // Besides the pawn, the e3 square enters the key as the EMPTY key of key square 52.
  EXPECT_EQ(pos.keyA ^ withEp, keys.a[EMPTY][52]);
  setup("4k3/8/8/8/8/8/8/6K1 w - - 0 1");
  const std::uint32_t castled = pos.keyA;
  setup("4k3/8/8/8/8/8/8/6KR w - - 0 1");
  // Besides the rook's own key, the castled flag adds keys.a[EMPTY][1].
  EXPECT_EQ(castled ^ pos.keyA, keys.a[EMPTY][1] ^ keys.a[WR][7]);
}

}  // namespace
}  // namespace engine::test
