// Time budgets, overtime, the fixed time per move, and the "level" parser.
#include <gtest/gtest.h>

#include <climits>

#include "engine/base/os_console.h"
#include "search_support.h"

namespace engine::test {
namespace {

TEST(Time, BudgetsFollowTheLevel) {
  searchDefaults();
  setup(START_FEN);
  struct Case {
    const char* level;
    int clock;     // centiseconds
    int gamePly;
    std::int64_t ms;
  };
  const Case cases[] = {
      {"40 5 0", 30000, 0, 7500},       // 300 s for 40 moves
      {"0 2:30 5", 9000, 0, 8000},      // increment plus a thirtieth of the clock
      {"0 1 0", 2900, 0, 966},
      {"0 0:10 0", 1000, 0, 333},
      {"0 1 0.5", 2900, 0, 1466},       // a fractional increment counts
      {"0 1 0.25", 0, 0, 5},            // ... but never past the clock: the floor
      {"0 0:01 5", 100, 0, 940},        // an increment larger than the clock
      {"40 5 0", 30000, 78, 299940},    // the period's last move keeps a reserve back
      {"40 5 0", 250, 78, 2440},        // ... also on a short clock
      {"40 5 0", 6000, 76, 30000},      // two moves left
      {"0 1 0", 100, 0, 33},            // a blitz clock of one second
      {"0 1 0", 0, 0, 5},
      // Any int the controller sends: no sum overflows.
      {"-2147483647 5 0", 30000, 6, 5},
      {"0 5 -2147483647", -2147483647, 0, 5},
      {"0 5 2147483647", 2147483647, 0, 2147483647LL + 21474836470LL / 30},
  };
  for (const Case& c : cases) {
    parseLevel(c.level);
    timeControl.engineClock = c.clock;
    pos.gamePly = c.gamePly;
    EXPECT_EQ(moveBudgetMs(), c.ms) << c.level << " " << c.clock;
    if (c.clock > 0 && timeControl.mode != TIME_PER_MOVE) {
      EXPECT_LT(moveBudgetMs(), c.clock * 10LL) << c.level << " " << c.clock;
    }
  }
  parseLevel("40 99999999:59 0");
  EXPECT_EQ(timeControl.baseSeconds, INT_MAX);
  pos.gamePly = 0;
  // "st" is exactly its seconds.
  timeControl.mode = TIME_PER_MOVE;
  timeControl.seconds = 1;
  EXPECT_EQ(moveBudgetMs(), 1000);
  timeControl.seconds = 2;
  startClock();
  EXPECT_EQ(searchClock.deadline - searchClock.moveStart, 2 * performanceFrequency());
  EXPECT_FALSE(pastThreeQuarters());
}

TEST(Time, OvertimeOnlyWhileTheSearchAsksForItAndTheClockAllows) {
  searchDefaults();
  setup(START_FEN);
  parseLevel("40 5 0");
  const std::int64_t second = performanceFrequency();
  struct Case {
    int mode, extension, clock, gamePly;
    int startAgo, deadlineAgo;  // seconds before now
    int timeUp;
    int lastChanceAgo = -100;   // the clock, less its reserve
  };
  const Case cases[] = {
      {TIME_PER_MOVE, 1, 50000, 0, 10, 1, 1},
      {TIME_PER_MOVE, 0, 50000, 0, 10, -1, 0},          // deadline not reached
      {TIME_INCREMENTAL, 0, 50000, 0, 10, 1, 1},
      {TIME_INCREMENTAL, 1, 50000, 0, 10, 1, 0},        // half the budget again is allowed
      {TIME_INCREMENTAL, 1, 300, 0, 10, 1, 1},          // but not on a low clock
      {TIME_INCREMENTAL, 1, 50000, 0, 20, 12, 1},       // and not beyond the half
      {TIME_INCREMENTAL, 1, 50000, 0, 10, 1, 1, 0},     // and never past the clock
      {TIME_MOVES_PER_PERIOD, 1, 50000, 0, 10, 1, 0},
      {TIME_MOVES_PER_PERIOD, 1, 50000, 76, 10, 1, 1},  // two moves left in the period
      {TIME_MOVES_PER_PERIOD, 0, 50000, 0, 10, 1, 1},
      {TIME_MOVES_PER_PERIOD, 1, 50000, 0, 10, 1, 1, 0},
      {TIME_FIXED_DEPTH, 0, 50000, 0, 10, 1, 0},
  };
  for (const Case& c : cases) {
    timeControl.mode = c.mode;
    timeControl.engineClock = c.clock;
    pos.gamePly = c.gamePly;
    const std::int64_t now = performanceCounter();
    searchClock.moveStart = now - c.startAgo * second;
    searchClock.deadline = now - c.deadlineAgo * second;
    searchClock.lastChance = now - c.lastChanceAgo * second;
    rootState.extensionAllowed = c.extension;
    searchClock.timeUp = 0;
    checkTime();
    EXPECT_EQ(searchClock.timeUp, c.timeUp) << c.mode << " " << c.extension << " " << c.clock;
    EXPECT_TRUE(pastThreeQuarters() || c.deadlineAgo < 0);
  }
  pos.gamePly = 0;
  rootState.extensionAllowed = 0;
}

TEST(Time, FixedTimePerMoveStopsTheSearch) {
  searchDefaults();
  setup(MIDDLE_GAME);
  timeControl.mode = TIME_PER_MOVE;
  timeControl.seconds = 2;
  clearPv();
  prepareSearch();
  const std::int64_t start = performanceCounter();
  iterate(DEEPEST_ITERATION);
  const double seconds = double(performanceCounter() - start) / double(performanceFrequency());
  EXPECT_GE(seconds, 1.9);
  // Generous: the clock is looked at every 4096 nodes, which can take a long time in a
  // sanitizer build on a busy machine.
  EXPECT_LT(seconds, DEPTH_CUT ? 30.0 : 5.0);
  EXPECT_EQ(tree.stopFlag, 1);
  EXPECT_GT(mainResult.length, 0);
  EXPECT_TRUE(positionIsOk());
  EXPECT_EQ(pos.ply, 0);
}

TEST(Level, MovesPerPeriodAndIncrementalForms) {
  timeControl = TimeControl{};
  parseLevel("40 5 0");
  EXPECT_EQ(timeControl.mode, TIME_MOVES_PER_PERIOD);
  EXPECT_EQ(timeControl.movesPerPeriod, 40);
  EXPECT_EQ(timeControl.baseSeconds, 300);
  parseLevel("0 2:30 5");
  EXPECT_EQ(timeControl.mode, TIME_INCREMENTAL);
  EXPECT_EQ(timeControl.baseSeconds, 150);
  EXPECT_EQ(timeControl.incrementMs, 5000);
  timeControl.incrementMs = 7;
  parseLevel("30 1 9");
  EXPECT_EQ(timeControl.mode, TIME_MOVES_PER_PERIOD);
  EXPECT_EQ(timeControl.incrementMs, 0);
  parseLevel("");
  EXPECT_EQ(timeControl.mode, TIME_INCREMENTAL);
  EXPECT_EQ(timeControl.baseSeconds, 0);
}

}  // namespace
}  // namespace engine::test
