// Time budgets, the fixed time per move, and input that arrives while a search runs: read
// through the shared pending input, acted on by the poller, never lost.
#include <gtest/gtest.h>

#include <climits>

#include "engine/base/os_console.h"
#include "search_support.h"

namespace engine::test {
namespace {

const char* MIDDLE_GAME = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";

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

void searchInXboardMode(int seconds) {
  setup(MIDDLE_GAME);
  control.inXboardMode = 1;
  timeControl.mode = TIME_PER_MOVE;
  timeControl.seconds = seconds;
  clearPv();
  prepareSearch();
  iterate(DEEPEST_ITERATION);
}

TEST(Polling, QuestionMarkStopsTheSearchAtTheFirstPoll) {
  searchDefaults();
  InputFromController input("?\nping 7\n");
  searchInXboardMode(60);
  EXPECT_EQ(polled.search, SEARCH_GOT_STOP);
  EXPECT_LE(nodeCount, 4u * (POLL_MASK + 1));  // a poll point may be skipped by a pruned move
  EXPECT_EQ(pendingInput, "ping 7\n");  // the "?" is used up, the rest waits
  EXPECT_GT(mainResult.length, 0);      // a move is there to play
  EXPECT_TRUE(positionIsOk());
}

TEST(Polling, CommandsThatEndTheSearchStayPendingForTheCommandLoop) {
  struct Case {
    const char* input;
    int flags;
    bool stops;
    bool playsNeitherSide;
  };
  const Case cases[] = {
      {"quit\n", SEARCH_GOT_EXIT, true, false},
      {"exit\n", SEARCH_GOT_EXIT, true, false},
      {"new\n", SEARCH_GOT_NEW, true, false},
      // The position or the sides change: the search's move is not wanted.
      {"force\n", SEARCH_GOT_ABORT, true, true},
      {"undo\n", SEARCH_GOT_ABORT, true, false},
      {"remove\n", SEARCH_GOT_ABORT, true, false},
      {"setboard 8/8/8/8/8/8/8/K1k5 w - - 0 1\n", SEARCH_GOT_ABORT, true, false},
      {"\n\r\n?\n", SEARCH_GOT_STOP, true, false},  // blank lines hide nothing
  };
  for (const Case& c : cases) {
    searchDefaults();
    control.enginePlaysWhite = true;
    InputFromController input(c.input);
    searchInXboardMode(c.stops ? 60 : 1);
    EXPECT_EQ(polled.search, c.flags) << c.input;
    EXPECT_LE(nodeCount, 4u * (POLL_MASK + 1)) << c.input;
    EXPECT_EQ(control.enginePlaysWhite, !c.playsNeitherSide) << c.input;
    if (c.flags != SEARCH_GOT_STOP) {
      EXPECT_EQ(pendingInput, c.input) << c.input;
    }
  }
}

TEST(Polling, AFloodOfInputLosesNothing) {
  searchDefaults();
  std::string flood;
  for (int i = 0; flood.size() < 100000; ++i) flood += "ping " + std::to_string(i) + "\n";
  InputFromController input(flood);
  setup(MIDDLE_GAME);
  control.inXboardMode = 1;
  clearPv();
  prepareSearch();
  iterate(7);
  ASSERT_GT(nodeCount, 2u * (POLL_MASK + 1));  // polled more than once
  EXPECT_EQ(pendingInput, flood);
  EXPECT_EQ(polled.search, 0);
  // The command loop then reads the same text line by line.
  std::string line;
  ASSERT_TRUE(readInputLine(line, 255));
  EXPECT_EQ(line, "ping 0");
}

TEST(Polling, PonderingActsOnEachLineInTurn) {
  searchDefaults();
  InputFromController input("time 4321\notim 1234\n\nping 9\ne2e4\nquit\n");
  testing::internal::CaptureStdout();
  readWaitingInput();
  pollWhilePondering();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "pong 9\n");
  EXPECT_EQ(timeControl.engineClock, 4321);
  EXPECT_EQ(timeControl.opponentClock, 1234);
  EXPECT_EQ(polled.ponder, PONDER_GOT_MOVE);
  EXPECT_EQ(polled.ponderMove, "e2e4");
  EXPECT_EQ(searchClock.timeUp, 1);
  EXPECT_EQ(pendingInput, "quit\n");
}

TEST(Polling, AnalysisTakesOneLineAndKeepsItsArgument) {
  struct Case {
    const char* input;
    int flags;
    const char* argument;
  };
  const Case cases[] = {
      {".\n", 0, ""},
      {"exit\n", SEARCH_GOT_EXIT, ""},
      {"undo\n", SEARCH_GOT_UNDO, ""},
      {"setboard 8/8/8/8/8/8/8/K1k5 w - - 0 1\n", SEARCH_GOT_SETBOARD, "8/8/8/8/8/8/8/K1k5 w - - 0 1"},
      {"e2e4\n", SEARCH_GOT_MOVE, "e2e4"},
  };
  for (const Case& c : cases) {
    searchDefaults();
    InputFromController input(std::string(c.input) + "next\n");
    pollWhileAnalysing();
    EXPECT_EQ(polled.search, c.flags) << c.input;
    EXPECT_EQ(polled.analysisArgument, c.argument) << c.input;
    EXPECT_EQ(searchClock.timeUp, c.flags != 0) << c.input;
    EXPECT_EQ(pendingInput, "next\n");
  }
}

}  // namespace
}  // namespace engine::test
