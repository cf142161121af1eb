#include <gtest/gtest.h>

#include "adapter/runtime/text.h"
#include "adapter/translate/thinking_line.h"

using namespace adapter;

// What each form of thinking line says, with the GUI's fields for a score as the engine gave
// it. The whole path through the adapter, with the variation read on the board and the score
// turned to the GUI's side, is Translation.ThinkingLines.
TEST(ThinkingLine, FieldsOfEachForm) {
  struct Case {
    const char* line;
    int mateScore;
    const char* info;  // nullptr: not a thinking line
    std::vector<std::string> variation;
  };
  const Case cases[] = {
      {"5 31995 100 5000 e2e4 e7e5", 32000, "depth 5 score mate 3 time 1000 nodes 5000 nps 5000", {"e2e4", "e7e5"}},
      // Mated at ply 4 is mated in 2; at ply 2, in 1.
      {"6 -31996 150 9000 e2e4", 32000, "depth 6 score mate -2 time 1500 nodes 9000 nps 6000", {"e2e4"}},
      {"7 -31998 150 9000 e2e4", 32000, "depth 7 score mate -1 time 1500 nodes 9000 nps 6000", {"e2e4"}},
      // Thousandths of a ply; no rate from a time of 0; ";" separates too, "xx" is still a word.
      {"12000 25 0 20000 e2e4 Nf6; xx g1f3", 32000, "depth 12 score cp 25 time 0 nodes 20000",
       {"e2e4", "Nf6", "xx", "g1f3"}},
      {"9 +40 250 1000000", 0, "depth 9 score cp 40 time 2500 nodes 1000000 nps 400000", {}},
      // Without a mate convention a huge score stays centipawns.
      {"3 31995 1 10 ;;a2a3;", 0, "depth 3 score cp 31995 time 10 nodes 10 nps 1000", {"a2a3"}},
      // Depth 0 reads as 1; node counts past 32 bits are kept.
      {"0 0 100 123456789012", 0, "depth 1 score cp 0 time 1000 nodes 123456789012 nps 123456789012", {}},
      {"5 20 100", 0, nullptr, {}},
      {"d5 20 100 5000", 0, nullptr, {}},
      {"5 x20 100 5000", 0, nullptr, {}},
      {"5 20 -1 5000", 0, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ThinkingLine line;
    ASSERT_EQ(readThinkingLine(splitWords(c.line), line), c.info != nullptr);
    if (c.info == nullptr) continue;
    EXPECT_EQ(infoFields(line, line.score, c.mateScore), c.info);
    EXPECT_EQ(line.variation, c.variation);
  }
}
