// Whole games through the real adapter: stopping the engine's search: the GUI's stop in each search state.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "translation_session.h"

using namespace testing_support;

TEST(Translation, StopInEachSearchState) {
  // Idle: nothing at all, for a ponderhit either.
  {
    Session s("stop-idle", PLAIN);
    s.send("stop");
    s.send("ponderhit");
    s.send("isready");
    EXPECT_EQ(s.run->readUntil("readyok", 3000), Lines{"readyok"});
    EXPECT_TRUE(s.engineLines().empty());
  }
  // Thinking: "?" and the engine's answer.
  {
    Session s("stop-thinking", PLAIN);
    s.send("position startpos");
    s.send("go wtime 60000 btime 60000");
    s.engineLines();
    s.send("stop");
    EXPECT_EQ(s.gui("bestmove"), "bestmove a2a3");
    EXPECT_EQ(s.engineLines(), Lines{"?"});
  }
  // Thinking, in an engine that reads no input while it searches (here: answers "?" 1.5 s
  // later): the adapter answers itself within the second the GUI allows after stop.
  {
    Session s("stop-thinking", std::string(PLAIN) + "on ?: @sleep 1500\n");
    s.send("position startpos");
    s.send("go wtime 60000 btime 60000");
    s.engineLines();
    const auto start = std::chrono::steady_clock::now();
    s.send("stop");
    EXPECT_EQ(s.gui("bestmove"), "bestmove b1a3");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  }
  // Analysing and pondering: the adapter answers itself, with the engine's
  // first variation move when it has one, else the first legal move.
  {
    Session s("stop-analysing", std::string(PLAIN) + "on analyze: 3 15 10 400 d2d4 d7d5\n");
    s.send("position startpos");
    s.send("go infinite");
    EXPECT_EQ(s.gui("info depth 3"), "info depth 3 score cp 15 time 100 nodes 400 nps 4000 pv d2d4 d7d5");
    s.send("stop");
    EXPECT_EQ(s.gui("bestmove"), "bestmove d2d4");
    EXPECT_EQ(s.engineLines().back(), "exit");
  }
  {
    Session s("stop-pondering", PLAIN);
    s.send("position startpos");
    s.send("go ponder wtime 60000 btime 60000");
    s.send("stop");
    EXPECT_EQ(s.gui("bestmove"), "bestmove b1a3");
    // A ponderhit after the stop finds no search to turn into one.
    s.engineLines();
    s.send("ponderhit");
    s.send("isready");
    EXPECT_EQ(s.run->readUntil("readyok", 3000), Lines{"readyok"});
    EXPECT_TRUE(s.engineLines().empty());
  }
}

// With no legal move the adapter answers UCI's null move itself, whatever the kind of search:
// at once, or at stop for a search that waits for it. The engine is not asked (some answer
// only long after stop, some never). Nor is it shown a position no game can reach (some
// engines crash on one): the GUI is told, and gets the null move too.

TEST(Translation, AMoveTheAdapterAnsweredForIsNotWaitedForAgain) {
  Session s("answered", std::string(PLAIN) + "on ?: @sleep 500\non ?: move a2a3\n");
  s.send("position startpos");
  s.send("go movetime 300");
  EXPECT_EQ(s.gui("bestmove"), "bestmove b1a3");
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the engine's late a2a3
  s.engineLines();
  s.send("position startpos moves d2d4");
  const auto start = std::chrono::steady_clock::now();
  s.send("go movetime 300");
  EXPECT_NE(s.gui("bestmove"), "<none>");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));  // 1 s and more before
  const Lines sent = s.engineLines();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "force");
}
