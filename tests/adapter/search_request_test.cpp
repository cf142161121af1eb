// Whole games through the real adapter: go and ponderhit as xboard commands: clocks, limits, pondering, searchmoves, analysis.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "translation_session.h"

using namespace testing_support;

TEST(Translation, SearchLimits) {
  struct Case {
    const char* tag;
    const char* options;
    const char* position;
    Lines gos;
    Lines expectedTail;  // the end of what the last go sends
  };
  const Case cases[] = {
      {"searchmoves", "", "position startpos", {"go searchmoves e2e4 wtime 1000"},
       {"level 0 0:01 0", "time 100", "white", "go"}},
      // Nodes and mates have no xboard word: a move time bounds them.
      {"nodes", "", "position startpos", {"go nodes 5000"},
       {"force", "new", "post", "hard", "level 0 1440 0", "st 10", "white", "go"}},
      {"mate", "", "position startpos", {"go mate 3"}, {"level 0 1440 0", "st 10", "white", "go"}},
      {"depth-then-none", "", "position startpos", {"go depth 5", "go wtime 60000 btime 60000"},
       {"level 0 1 0", "time 6000", "otim 6000", "sd 99", "white", "go"}},
      // No clock after a clock or a move time: the day-long level again, or the engine's own
      // clock or "st" would cut the depth short.
      {"clock-then-depth", "", "position startpos", {"go wtime 60000 btime 60000", "go depth 5"},
       {"level 0 1440 0", "sd 5", "white", "go"}},
      {"movetime-then-depth", "", "position startpos", {"go movetime 2500", "go depth 5"},
       {"level 0 1440 0", "sd 5", "white", "go"}},
      {"movetime", "", "position startpos", {"go movetime 2500"}, {"st 3", "white", "go"}},
      {"movetime-setlevel", "LevelType=2\n", "position startpos", {"go movetime 2500"},
       {"setlevel 0 99", "setlevel 2 3", "white", "go"}},
      {"own-45s", "", "position startpos", {"go wtime 45000 btime 50000"},
       {"level 0 0:45 0", "time 4500", "otim 5000", "white", "go"}},
      {"infinite", "Analyze=false\n", "position startpos", {"go infinite"},
       {"hard", "level 1 1440 0", "time 864000", "otim 864000", "white", "go"}},
      {"analyze", "", "position startpos moves e2e4", {"go infinite"},
       {"force", "new", "post", "hard", "force", "e2e4", "analyze"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Session s(c.tag, PLAIN, c.options);
    s.send(c.position);
    Lines got;
    for (const auto& go : c.gos) {
      s.send(go);
      got = s.engineLines();
    }
    ASSERT_GE(got.size(), c.expectedTail.size());
    EXPECT_EQ(Lines(got.end() - static_cast<long>(c.expectedTail.size()), got.end()), c.expectedTail);
  }
}

TEST(Translation, PonderThenPonderhitCorrectsTheClock) {
  Session s("ponder", PLAIN);
  s.send("position startpos moves e2e4 e7e5");
  s.send("go ponder wtime 60000 btime 50000");
  EXPECT_EQ(s.gui("info"), "info depth 1 score cp 1");
  EXPECT_TRUE(s.engineLines().empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(4000));
  s.send("ponderhit");
  const Lines got = s.engineLines();
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[got.size() - 4], "time 6000");
  const std::string otim = got[got.size() - 3];
  ASSERT_EQ(otim.rfind("otim ", 0), 0u) << otim;
  const int centis = std::atoi(otim.c_str() + 5);
  EXPECT_LE(centis, 4600);
  EXPECT_GE(centis, 4400);  // a loaded machine may deliver "ponderhit" late
  EXPECT_EQ(got[got.size() - 1], "go");
}

TEST(Translation, NoLegalMoveAnswersTheNullMove) {
  const std::string mate = "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1";
  const std::string stalemate = "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";
  struct Case {
    std::string position;
    const char* go;
    bool waitsForStop;
    bool impossible = false;
  };
  const Case cases[] = {
      {mate, "go wtime 60000 btime 60000", false},
      {stalemate, "go depth 5", false},
      {mate, "go movetime 300", false},
      {stalemate, "go nodes 5000", false},
      {"position startpos moves f2f3 e7e5 g2g4 d8h4", "go mate 2", false},
      {mate, "go infinite", true},
      {stalemate, "go ponder wtime 60000 btime 60000", true},
      // Impossible: the side that has just moved in check, no black king, two white kings,
      // a pawn on the first rank, no position at all.
      {"position fen 8/8/4k3/8/8/3K4/8/4R3 w - - 0 1", "go wtime 60000 btime 60000", false, true},
      {"position fen 8/8/8/8/8/3K4/8/4R3 w - - 0 1", "go infinite", true, true},
      {"position fen 8/8/4k3/8/8/3K4/8/4R3 w - - 0 1 moves e1f1", "go movetime 300", false, true},
      {"position fen 4k3/8/8/8/8/3K4/8/4K3 w - - 0 1", "go depth 5", false, true},
      {"position fen 4k3/8/8/8/8/3K4/8/7P w - - 0 1 moves d3d4", "go movetime 300", false, true},
      {"position", "go wtime 60000 btime 60000", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position + " / " + c.go);
    Session s("no-legal-move", PLAIN);
    s.send(c.position);
    if (c.impossible) {
      EXPECT_EQ(s.gui("info string").rfind("info string Illegal position", 0), 0u);
    }
    s.send(c.go);
    if (c.waitsForStop) {
      EXPECT_TRUE(s.noBestmoveYet());
      s.send("stop");
    }
    EXPECT_EQ(s.gui("bestmove"), "bestmove 0000");
    const Lines sent = s.engineLines();
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "go"), sent.end());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "analyze"), sent.end());
  }
}

// A go infinite gets its bestmove only after stop, also from an engine that searches it as
// an ordinary search and moves or claims a draw on its own; a new go without stop gets the
// held answer first.

TEST(Translation, AGoInfiniteIsAnsweredOnlyAfterStop) {
  struct Case {
    const char* reply;
    const char* best;
  };
  const Case cases[] = {
      {"move d2d4", "bestmove d2d4"},
      {"1/2-1/2 {Draw by repetition}", "bestmove b1a3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Session s("infinite-held", std::string(PLAIN) + "on go: " + c.reply + "\n", "Analyze=false\n");
    s.send("position startpos");
    s.send("go infinite");
    s.engineLines();
    EXPECT_TRUE(s.noBestmoveYet());
    s.send("stop");
    EXPECT_EQ(s.gui("bestmove"), c.best);
    EXPECT_TRUE(s.engineLines().empty());  // nothing to stop
  }
  Session s("infinite-unstopped", std::string(PLAIN) + "on go: move d2d4\n", "Analyze=false\n");
  s.send("position startpos");
  s.send("go infinite");
  s.engineLines();
  s.send("position startpos moves d2d4 d7d5");
  s.send("go wtime 60000 btime 60000");
  EXPECT_EQ(s.gui("bestmove"), "bestmove d2d4");
}

// The engine ponders its expected reply on its own; its lines are output of a go ponder
// only when the GUI ponders that same reply, never of another position.

TEST(Translation, SearchesEndInTheGuisTimeWhateverTheEngineDoes) {
  struct Case {
    const char* go;
    const char* script;
    const char* best;
    int withinMs;
  };
  const Case cases[] = {
      {"go wtime 2000 btime 2000", "", "bestmove a2a3", 2000},
      {"go wtime 2000 btime 2000", "on ?: @sleep 1500\n", "bestmove b1a3", 2000},
      {"go movetime 500", "on ?: @sleep 1500\n", "bestmove b1a3", 1000},
      {"go depth 30 wtime 2000 btime 2000", "", "bestmove a2a3", 2000},  // a clock bounds a depth
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.go) + " / " + c.script);
    Session s("time-guard", std::string(PLAIN) + c.script);
    s.send("position startpos");
    const auto start = std::chrono::steady_clock::now();
    s.send(c.go);
    EXPECT_EQ(s.gui("bestmove"), c.best);
    // The adapter's own margin is a tenth of the clock; a test machine busy with other tests
    // adds up to this much between the processes (an answer at 2.04 s was seen).
    constexpr int schedulingMs = 150;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.withinMs + schedulingMs));
    // The engine's late move answers nothing: the next search gets the engine's next move.
    s.send("position startpos moves e2e4");
    s.send("go wtime 60000 btime 60000");
    s.send("stop");
    EXPECT_EQ(s.gui("bestmove"), "bestmove a7a6");
  }
}

TEST(Translation, StatusRequestsDuringAnalysis) {
  Session s("status", std::string(PLAIN) + "on analyze: 2 10 5 100 e2e4\non .: stat01: 150 2000 4 7 20 d2d4\n",
            "ShowThinkingMove=true\n");
  s.send("position startpos");
  s.send("go infinite");
  EXPECT_EQ(s.gui("info depth 2"), "info depth 2 score cp 10 time 50 nodes 100 nps 2000 pv e2e4");
  // Armed by go, active after the first thinking line: "." every second.
  EXPECT_EQ(s.gui("info time"), "info time 1500 nodes 2000 nps 1333 depth 4 currmovenumber 13 currmove d2d4");
  s.send("stop");
  s.gui("bestmove");
  // A "." already on its way when stop came may still arrive; after that, none.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  s.engineLines();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const Lines after = s.engineLines();
  EXPECT_EQ(std::count(after.begin(), after.end(), "."), 0);
}

TEST(Translation, LevelExtendWhenTheEnginesClockFallsBehind) {
  // After the first move the GUI's clock is 100 s ahead of the engine's.
  struct Case {
    const char* mode;
    Lines expected;
  };
  const Case cases[] = {
      {"None", {"time 40000", "otim 30000", "e7e5"}},
      {"Progressive", {"level 0 1 0", "time 40000", "otim 30000", "e7e5"}},
      {"Strict", {"level 0 1 0", "time 40000", "otim 30000", "e7e5"}},
      {"Failsafe", {"force", "new", "post", "hard", "level 0 6 0", "force", "e2e4", "e7e5", "time 40000",
                    "otim 30000", "white", "go"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Session s(c.mode, std::string(PLAIN) + "on go: move e2e4\n", std::string("LevelExtend=") + c.mode + "\n");
    s.send("position startpos");
    s.send("go wtime 300000 btime 300000");
    EXPECT_EQ(s.gui("bestmove"), "bestmove e2e4");
    s.engineLines();
    s.send("position startpos moves e2e4 e7e5");
    s.send("go wtime 400000 btime 300000");
    EXPECT_EQ(s.engineLines(), c.expected);
  }
}

// The GUI's numbers run up to 2^31 - 1: the sums and products the adapter makes of them
// saturate rather than wrap (moves to go on top of the moves played, the increment rounded
// to seconds, the opponent's clock at a ponderhit).

TEST(Translation, HugeClockNumbersSaturate) {
  Session s("huge", PLAIN, "LevelExtend=Strict\n");
  s.send("position startpos moves e2e4 e7e5 g1f3 b8c6");
  s.send("go wtime 1000 btime 1000 winc 2147483647 binc 2147483647 movestogo 2147483647");
  Lines got = s.engineLines();
  EXPECT_NE(std::find(got.begin(), got.end(), "level 2147483647 0:01 2147483"), got.end());
  s.send("stop");
  EXPECT_EQ(s.gui("bestmove"), "bestmove a2a3");
  s.engineLines();
  s.send("position startpos moves e2e4 e7e5 g1f3 b8c6 a2a3 g8f6");
  s.send("go ponder wtime 50000 btime 50000");
  s.send("ponderhit");
  got = s.engineLines();
  EXPECT_NE(std::find(got.begin(), got.end(), "otim 214748364"), got.end());
}

// After "new" the engine plays Black, and the edit dialects change force mode
// themselves: whatever the side to move after a full resend, the moves go out
// in force mode and the engine is started explicitly.

TEST(Translation, SearchmovesRestrictTheAnswer) {
  struct Case {
    const char* go;
    const char* engineMove;
    const char* best;
  };
  const Case cases[] = {
      {"go searchmoves e2e4 d2d4 wtime 60000 btime 60000", "e2e4", "bestmove e2e4"},  // listed
      {"go searchmoves g1f3 d2d4 wtime 60000 btime 60000", "e2e4", "bestmove g1f3"},  // the first listed
      {"go wtime 60000 searchmoves d2d4 btime 60000", "e2e4", "bestmove d2d4"},  // a single one
      {"go searchmoves e2e5 a1a4 wtime 60000 btime 60000", "e2e4", "bestmove e2e4"},  // none legal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    Session s("searchmoves", std::string(PLAIN) + "on go: move " + c.engineMove + "\n");
    s.send("position startpos");
    s.send(c.go);
    EXPECT_EQ(s.gui("bestmove"), c.best);
    // The other limits of the line hold.
    const Lines got = s.engineLines();
    EXPECT_NE(std::find(got.begin(), got.end(), "otim 6000"), got.end());
  }
  // The list holds after a ponderhit (the engine answers "?" with a2a3), and
  // for the adapter's own answer to stop.
  Session s("searchmoves-stop", PLAIN);
  s.send("position startpos moves e2e4 e7e5");
  s.send("go ponder searchmoves g1f3 b1c3 wtime 60000 btime 60000");
  s.send("ponderhit");
  s.engineLines();
  s.send("stop");
  EXPECT_EQ(s.gui("bestmove"), "bestmove g1f3");
  s.send("position startpos moves e2e4 e7e5");
  s.send("go ponder searchmoves b1c3 g1f3 wtime 60000 btime 60000");
  s.send("stop");
  EXPECT_EQ(s.gui("bestmove"), "bestmove b1c3");
}

// "st" is in whole seconds: the adapter ends the search at the GUI's time.

TEST(Translation, MoveTimeBelowASecondIsKeptByTheAdapter) {
  for (const int ms : {300, 1500}) {
    SCOPED_TRACE(ms);
    Session s("movetime", PLAIN);
    s.send("position startpos");
    const auto start = std::chrono::steady_clock::now();
    s.send("go movetime " + std::to_string(ms));
    EXPECT_EQ(s.gui("bestmove"), "bestmove a2a3");
    const long took = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    EXPECT_GE(took, ms * 3 / 4);
    EXPECT_LE(took, ms + 1000);
    const Lines got = s.engineLines();
    EXPECT_NE(std::find(got.begin(), got.end(), ms < 1000 ? "st 1" : "st 2"), got.end());
    EXPECT_EQ(got.back(), "?");
  }
}

TEST(Translation, ClocksAfterOtherLimitsAndIncrements) {
  // A search by the clock after one by move time sends its time control
  // again, also with LevelExtend None; increments are whole seconds, cut down.
  Session s("clock-after-movetime", std::string(PLAIN) + "on go: move e7e5\non g1f3: move b8c6\n",
            "LevelExtend=None\n");
  s.send("position startpos moves e2e4");
  s.send("go movetime 1000");
  EXPECT_EQ(s.gui("bestmove"), "bestmove e7e5");
  s.engineLines();
  s.send("position startpos moves e2e4 e7e5 g1f3");
  s.send("go wtime 60000 btime 60000 winc 600 binc 600");
  EXPECT_EQ(s.gui("bestmove"), "bestmove b8c6");
  EXPECT_EQ(s.engineLines(), (Lines{"level 0 1 0", "time 6000", "otim 6000", "g1f3"}));
  // Ponderhit keeps the increments of the go ponder.
  Session p("ponderhit-increment", PLAIN);
  p.send("position startpos moves e2e4");
  p.send("go ponder wtime 60000 btime 60000 winc 2000 binc 2000");
  p.send("ponderhit");
  const Lines got = p.engineLines();
  EXPECT_NE(std::find(got.begin(), got.end(), "level 0 1 2"), got.end());
}

TEST(Translation, AGoBeforeAnyIsReadyStartsTheEngine) {
  const std::string dir = makeTempDir("go-first");
  const std::string script = dir + "/engine.script";
  writeFile(script, std::string(PLAIN) + "on go: move e2e4\n");
  writeFile(dir + "/Vornak.eng", "[OPTIONS]\nProgram=" + fakeEnginePath() + " " + script + "\nInitTime=0\n");
  AdapterRun run(dir, "");
  run.send("position startpos");
  run.send("go wtime 60000 btime 60000");
  const Lines lines = run.readUntil("bestmove e2e4", 10000);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "bestmove e2e4");
  run.send("quit");
  EXPECT_TRUE(run.waitExit(8000));
}
