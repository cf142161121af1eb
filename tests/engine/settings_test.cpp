// The settings file: its keys, the shipped values and the bounds on what it may hold.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/settings.h"
#include "test_support.h"

namespace engine::test {
namespace {

// Settings are reset before and after each test, so no test sees values left by another.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override { settings = Settings{}; }
  void TearDown() override { settings = Settings{}; }
  // Writes content as zelvik.ini in the scratch folder and parses that file.
  bool read(const std::string& content) {
    dir_.write("zelvik.ini", content);
    return readSettings(dir_.file("zelvik.ini").c_str());
  }
  TempFolder dir_;
};

TEST_F(SettingsFile, KeysAreReadWholeAndLaterLinesWin) {
  ASSERT_TRUE(read("hash 20\nlevalm 99\nleval 0\n/ponder 0\n futil 0\nlog 0\nlog 1\nsecache 1x\nred\nunknown 5\n"));
  // "hash 20" gives 2^20 = 1048576 entries, 16 bytes each, which is 16777216 bytes.
  EXPECT_EQ(hashEntries(), 1048576);
  EXPECT_EQ(hashEntries() * 16, 16777216);
  EXPECT_EQ(settings.lazyEvaluationMargin, 99);
  EXPECT_EQ(settings.lazyEvaluation, 0);
  EXPECT_EQ(settings.ponder, 1);  // comment line
  EXPECT_EQ(settings.futilityPruning, 1);   // the key must start the line
  EXPECT_EQ(settings.log, 1);
  // The trailing "x" after the number is ignored, and 1 is taken.
  EXPECT_EQ(settings.evaluationCache, 1);
  EXPECT_EQ(settings.marginReductions, 1);     // no number: unchanged
}

TEST_F(SettingsFile, StartValuesWithoutLinesAndShippedFileValues) {
  ASSERT_TRUE(read("/ nothing here\n\n"));
  // With no hash line, the entry count is 0.
  EXPECT_EQ(hashEntries(), 0);
  EXPECT_EQ(settings.recaptureExtensionSize, 8);
  EXPECT_EQ(settings.lazyEvaluationMargin, 150);
  settings = Settings{};
  ASSERT_TRUE(readSettings(ZELVIK_DATA_DIR "/zelvik.ini"));
  const Settings shipped = settings;
  const Settings builtin = builtinSettings();
  EXPECT_EQ(std::memcmp(&shipped, &builtin, sizeof(Settings)), 0);
  EXPECT_EQ(builtin.hashExponent, 20);
}

TEST_F(SettingsFile, MissingFileHugeHashAndLongLinesAreBounded) {
  EXPECT_FALSE(readSettings(dir_.file("absent.ini").c_str()));
  // None of the three hash lines leaves a table, and the 300-character line does not start with
  // the key. The margin too large for an int saturates at 2147483647.
  ASSERT_TRUE(read("hash 99\nhash -3\nlevalm 99999999999999999999\n" + std::string(300, 'x') + " hash 3\n"));
  EXPECT_EQ(hashEntries(), 0);
  EXPECT_EQ(settings.lazyEvaluationMargin, 2147483647);
}

}  // namespace
}  // namespace engine::test
