// Whole games through the real adapter: the engine's lines as the GUI sees them: moves, thinking, results, refusals, late answers.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "translation_session.h"

using namespace testing_support;

TEST(Translation, EngineMovesOldFormatAndDiscards) {
  Session s("moves", std::string(PLAIN) + "on e2e4: 1. ... e7e5\non ?: move a7a6\n");
  s.send("position startpos moves e2e4");
  s.send("go wtime 60000 btime 60000");
  EXPECT_EQ(s.gui("bestmove"), "bestmove e7e5");
  // A position and go that interrupt a thinking engine (the GUI did not wait for its
  // bestmove): the interrupted search gets the adapter's answer, in its own position, and the
  // move the engine gets back is discarded; the new search runs on.
  s.send("position startpos moves d2d4");
  s.send("go wtime 60000 btime 60000");
  s.send("position fen 4k3/8/8/8/8/8/8/4K3 w - -");
  s.send("go wtime 60000 btime 60000");
  const std::string answer = s.gui("bestmove");
  ASSERT_EQ(answer.size(), 13u) << answer;
  EXPECT_TRUE(answer[10] == '7' || answer[10] == '8') << answer;  // a Black move, from its position
  s.engineLines();
  s.send("isready");
  for (const auto& l : s.run->readUntil("readyok", 5000)) EXPECT_NE(l.rfind("bestmove", 0), 0u) << l;
  EXPECT_NE(s.log().find("Move discarded, stopMove=true."), std::string::npos);
}

// Each form of line is read by ThinkingLine.FieldsOfEachForm; here two go the whole way, with
// the variation read on the board (SAN, ";" and a word that is no move).

TEST(Translation, ThinkingLines) {
  Session s("thinking",
            std::string(PLAIN) +
                "on go: 5 31995 100 5000 e2e4 e7e5\n"
                "on go: 12000 25 0 20000 e2e4 Nf6; xx g1f3\n"
                "on go: move e2e4\n",
            "MateScore=32000\n");
  s.send("position startpos");
  s.send("go wtime 60000 btime 60000");
  EXPECT_EQ(s.gui("info depth 5"), "info depth 5 score mate 3 time 1000 nodes 5000 nps 5000 pv e2e4 e7e5");
  EXPECT_EQ(s.gui("info depth 12"), "info depth 12 score cp 25 time 0 nodes 20000 pv e2e4 g8f6 g1f3");
  EXPECT_EQ(s.gui("bestmove"), "bestmove e2e4 ponder g8f6");
}

TEST(Translation, NoiseGatesTheVariationWhileThinking) {
  Session s("noise", std::string(PLAIN) + "on go: 5 20 100 5000 e2e4\non analyze: 5 20 100 5000 e2e4\n",
            "Noise=10\n");
  s.send("position startpos");
  s.send("go wtime 60000 btime 60000");
  EXPECT_EQ(s.gui("info depth 5"), "info depth 5 score cp 20 time 1000 nodes 5000 nps 5000");
  s.send("stop");
  s.gui("bestmove");
  s.send("go infinite");
  EXPECT_EQ(s.gui("info depth 5"), "info depth 5 score cp 20 time 1000 nodes 5000 nps 5000 pv e2e4");
}

TEST(Translation, ResignAndResults) {
  struct Case {
    const char* reply;
    const char* info;
    const char* result;  // to the engine, or empty
    bool bestmove;
  };
  const Case cases[] = {
      {"resign", "info string resign", "result 0-1", true},
      {"1-0 {White mates}", "info string 1-0 {White mates}", "result 1-0", true},
      {"0-1 {Black mates}", "info string 0-1 {Black mates}", "result 0-1", true},
      {"1/2-1/2 {Draw}", "info string 1/2-1/2 {Draw}", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Session s("result", std::string(PLAIN) + "on go: " + c.reply + "\n");
    s.send("position startpos");
    s.send("go wtime 60000 btime 60000");
    EXPECT_EQ(s.gui("info string"), c.info);
    if (c.bestmove) {
      EXPECT_EQ(s.gui("bestmove"), "bestmove b1a3");
    }
    const Lines got = s.engineLines();
    if (*c.result != 0) {
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got.back(), c.result);
    }
  }
  // A result in analysis (a mated position) ends neither the analysis nor the
  // engine's game: stop still gets "exit" and a bestmove, and the next search a move.
  {
    Session a("result-analysis", std::string(PLAIN) + "on analyze: 1-0 {White mates}\non go: move e7e5\n");
    a.send("position startpos moves e2e4");
    a.send("go infinite");
    EXPECT_EQ(a.gui("info string"), "info string 1-0 {White mates}");
    a.send("stop");
    EXPECT_EQ(a.gui("bestmove"), "bestmove a7a6");
    const Lines got = a.engineLines();
    EXPECT_NE(std::find(got.begin(), got.end(), "exit"), got.end());
    EXPECT_EQ(std::find(got.begin(), got.end(), "result 1-0"), got.end());
    a.send("position startpos moves e2e4");
    a.send("go wtime 60000 btime 60000");
    EXPECT_EQ(a.gui("bestmove"), "bestmove e7e5");
  }
  // After a draw claim the engine's game starts afresh.
  Session s("draw-claim", std::string(PLAIN) + "on go: 1/2-1/2 {Draw}\n");
  s.send("position startpos");
  s.send("go wtime 60000 btime 60000");
  EXPECT_EQ(s.gui("bestmove"), "bestmove b1a3");
  s.engineLines();
  s.send("position startpos moves b1a3 a7a6");
  s.send("go wtime 60000 btime 60000");
  const Lines again = s.engineLines();
  EXPECT_NE(std::find(again.begin(), again.end(), "new"), again.end());
}

// "exit" leaves the engine in force mode: after analysis, the next ordinary
// search sends the new move and then starts the engine explicitly.

TEST(Translation, PonderOutputOnlyForThePositionTheGuiPonders) {
  const char* script =
      "on go: 3 10 5 100 e2e4 e7e5\n"
      "on go: move e2e4\n"
      "on go: @sleep 600\n"
      "on go: 4 20 10 200 g1f3 b8c6\n";
  struct Case {
    const char* position;
    const char* go;
    const char* answer;
    bool shown;
  };
  const Case cases[] = {
      {"position startpos moves e2e4 e7e5", "go ponder wtime 60000 btime 60000", "bestmove b1a3", true},
      {"position startpos moves e2e4 c7c5", "go ponder wtime 60000 btime 60000", "bestmove b1a3", false},
      // Held for stop with no engine search at all: the engine's lines belong to nothing.
      {"position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go infinite", "bestmove 0000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    Session s("ponder-output", std::string(PLAIN) + script);
    s.send("position startpos");
    s.send("go wtime 60000 btime 60000");
    EXPECT_EQ(s.gui("bestmove"), "bestmove e2e4 ponder e7e5");
    s.send(c.position);
    s.send(c.go);
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    s.send("stop");
    const Lines lines = s.run->readUntil(c.answer, 5000);
    ASSERT_FALSE(lines.empty());
    const bool shown = std::any_of(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.rfind("info depth 4", 0) == 0; });
    EXPECT_EQ(shown, c.shown);
  }
}

// A search by the clock ends before the GUI's clock does, whatever the engine makes of its
// own: the adapter asks for the move in time and, from an engine that reads no input while it
// searches (here: answers "?" only 1.5 s later), does not wait for it; nor past a move time.

TEST(Translation, MovesTheEngineCannotMakeOrTake) {
  struct Case {
    const char* tag;
    const char* reply;  // the engine's answer to the search after e2e4
    const char* info;
    const char* best;
  };
  const Case cases[] = {
      {"illegal", "move a8a1", "info string move a8a1", "bestmove a7a6"},
      {"refused", "Illegal move: e2e4", "info string Illegal move: e2e4", "bestmove a7a6"},
      {"error", "Error (illegal move): e2e4", "info string Error (illegal move): e2e4", "bestmove a7a6"},
      {"invalid", "Invalid move: e2e4", "info string Invalid move: e2e4", "bestmove a7a6"},
      {"no-blank", "Illegal move:e2e4", "info string Illegal move:e2e4", "bestmove a7a6"},
      // The engine's last variation, not the first legal move.
      {"resign", "4 -900 10 100 d7d5 e4d5\non time 5999: resign", "info string resign", "bestmove d7d5"},
      {"result", "4 -900 10 100 g8f6\non time 5999: 1-0 {White wins}", "info string 1-0 {White wins}",
       "bestmove g8f6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // The clock tells the two searches apart: "time 5999", then "time 6000".
    Session s(c.tag, std::string(PLAIN) + "on time 5999: " + c.reply + "\non time 6000: move b8c6\n");
    s.send("position startpos moves e2e4");
    s.send("go wtime 59990 btime 59990");
    EXPECT_EQ(s.gui("info string"), c.info);
    EXPECT_EQ(s.gui("bestmove"), c.best);
    s.engineLines();
    // The next search asks the engine again, in a game set up afresh.
    s.send("position startpos moves e2e4 " + bestOf(c.best) + " d2d4");
    s.send("go wtime 60000 btime 60000");
    EXPECT_EQ(s.gui("bestmove"), "bestmove b8c6");
    const Lines got = s.engineLines();
    EXPECT_NE(std::find(got.begin(), got.end(), "new"), got.end());
  }
}

// A search the adapter answered for itself may still be running in the
// engine: with ping, its late move (and the result of the game it ends) is
// told apart by the pong and dropped.

TEST(Translation, ALateMoveDoesNotAnswerTheNextSearch) {
  // The refused move leaves the engine's own search running; its move comes at the "?" that
  // stops it, before the pong; the move after the pong is the next search's.
  Session s("late", "on protover 2: feature ping=1 done=1\n"
                    "on e7e5: Illegal move: e7e5\n"
                    "on ?: move b1c3\n"
                    "on ?: 1-0 {White mates}\n"
                    "on ping 1: pong 1\n"
                    "on ping 1: move c1f4\n");
  s.send("position startpos moves e2e4 e7e5");
  s.send("go wtime 60000 btime 60000");
  EXPECT_EQ(s.gui("bestmove"), "bestmove b1a3");
  s.engineLines();
  s.send("position startpos moves d2d4 d7d5");
  s.send("go wtime 60000 btime 60000");
  EXPECT_EQ(s.gui("bestmove"), "bestmove c1f4");
  const Lines got = s.engineLines();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(Lines(got.begin(), got.begin() + 3), (Lines{"?", "force", "ping 1"}));
  EXPECT_EQ(std::find(got.begin(), got.end(), "result 1-0"), got.end());
  EXPECT_NE(s.log().find("Move discarded"), std::string::npos);
  EXPECT_NE(s.log().find("Result discarded"), std::string::npos);
}

// An engine's move that comes after the adapter answered for it ends that search: the next
// search does not wait for it again (an engine without ping is waited for by stopping it).
