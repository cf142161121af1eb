// The match tool's time controls: the text of --tc, and the "level" line that says it to an
// xboard engine.
#include <gtest/gtest.h>

#include "time_control.h"

namespace product {
namespace {

// The match tool's --tc, and the "level" line its xboard mode sends for it.
TEST(Match, TimeControlsReadAndBecomeLevels) {
  struct Case {
    const char* text;
    bool reads;
    int baseMs, incMs, moves;
    const char* level;  // "" when "level" cannot say the base time
  } const cases[] = {
      {"10+0.1", true, 10000, 100, 0, "level 0 0:10 0.1"},
      {"1+0.01", true, 1000, 10, 0, "level 0 0:01 0.01"},
      {"60", true, 60000, 0, 0, "level 0 1 0"},
      {"300+2", true, 300000, 2000, 0, "level 0 5 2"},
      {"65+1.5", true, 65000, 1500, 0, "level 0 1:05 1.5"},
      {"0.5+0.005", true, 500, 5, 0, ""},
      {"40/10", true, 10000, 0, 40, "level 40 0:10 0"},
      {"40/300", true, 300000, 0, 40, "level 40 5 0"},
      {"1/2.5", true, 2500, 0, 1, ""},
      {"", false, 0, 0, 0, ""},
      {"0", false, 0, 0, 0, ""},
      {"0+1", false, 0, 0, 0, ""},
      {"-1+0", false, 0, 0, 0, ""},
      {"10+", false, 0, 0, 0, ""},
      {"10+-1", false, 0, 0, 0, ""},
      {"10+0.1x", false, 0, 0, 0, ""},
      {"1e3", false, 0, 0, 0, ""},
      {"nan", false, 0, 0, 0, ""},
      {"100000", false, 0, 0, 0, ""},
      {"40/", false, 0, 0, 0, ""},
      {"/10", false, 0, 0, 0, ""},
      {"0/10", false, 0, 0, 0, ""},
      {"4.5/10", false, 0, 0, 0, ""},
      {"40/10+1", false, 0, 0, 0, ""},
      {"40/10/5", false, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    TimeControl tc;
    EXPECT_EQ(parseTimeControl(c.text, tc), c.reads) << c.text;
    if (!c.reads) continue;
    EXPECT_EQ(tc.baseMs, c.baseMs) << c.text;
    EXPECT_EQ(tc.incMs, c.incMs) << c.text;
    EXPECT_EQ(tc.movesPerPeriod, c.moves) << c.text;
    EXPECT_EQ(xboardLevel(tc), c.level) << c.text;
  }
}

}  // namespace
}  // namespace product
