// Input that arrives while a search runs: read through the shared pending input, acted on by
// the poller of the engine's own search, of pondering or of analysis, never lost.
#include <gtest/gtest.h>

#include "search_support.h"

namespace engine::test {
namespace {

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
