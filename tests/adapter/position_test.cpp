// Whole games through the real adapter: the GUI's position brought to the engine: moves one by one, a new game in the engine's dialect, set-up after analysis.
#include <gtest/gtest.h>

#include "translation_session.h"

using namespace testing_support;

// With 300000 ms each, the engine gets "level 0 5 0", that is five minutes, and clocks in
// centiseconds, so 300000 ms becomes "time 30000".
TEST(Translation, CommonCaseAndTheIncrementalNextMove) {
  Session s("common", std::string(PLAIN) + "on go: move e2e4\non e7e5: move g1f3\n");
  s.send("position startpos");
  s.send("go wtime 300000 btime 300000");
  EXPECT_EQ(s.gui("info"), "info depth 1 score cp 1");
  EXPECT_EQ(s.gui("bestmove"), "bestmove e2e4");
  EXPECT_EQ(s.engineLines(),
            (Lines{"force", "new", "post", "hard", "level 0 5 0", "time 30000", "otim 30000", "white", "go"}));
  // The engine's move is known; the GUI's reply alone starts the next search.
  s.send("position startpos moves e2e4 e7e5");
  s.send("go wtime 290000 btime 295000");
  EXPECT_EQ(s.gui("bestmove"), "bestmove g1f3");
  // Only the new clocks and the GUI's reply are sent: 290000 and 295000 ms become 29000 and 29500.
  EXPECT_EQ(s.engineLines(), (Lines{"time 29000", "otim 29500", "e7e5"}));
}

TEST(Translation, FirstRequestWithMovesAndTheSameRequestTwice) {
  Session s("two-moves", PLAIN);
  s.send("position startpos moves e2e4 e7e5");
  s.send("go wtime 300000 btime 300000");
  // Moves given before the first search are played in force mode after the level line; after two
  // moves White is to move, so "white" precedes "go".
  EXPECT_EQ(s.engineLines(), (Lines{"force", "new", "post", "hard", "level 0 5 0", "force", "e2e4", "e7e5",
                                    "time 30000", "otim 30000", "white", "go"}));
  // The engine never answered; the same request again starts afresh.
  s.send("position startpos moves e2e4 e7e5");
  s.send("go wtime 300000 btime 300000");
  const Lines again = s.engineLines();
  ASSERT_GE(again.size(), 3u);
  // The repeated request begins with "?" and then restarts the game with force and new.
  EXPECT_EQ(again[0], "?");
  EXPECT_EQ(again[1], "force");
  EXPECT_EQ(again[2], "new");
}

TEST(Translation, SetUpDialectsWithBlackToMove) {
  const std::string fen = "position fen 4k3/8/8/8/4P3/8/8/R3K2R b KQ e3 0 1";
  struct Case {
    const char* edit;
    const char* features;
    Lines expected;
  };
  // Each case gives the Edit dialect, any extra features and the commands expected after the
  // common prefix. Under edit, Black to move is reached by first playing a2a3, and cb-edit also
  // sends castling rights and the en passant square.
  const Case cases[] = {
      {"setboard", "",
       {"setboard 4k3/8/8/8/4P3/8/8/R3K2R b KQ e3 0 1"}},
      {"edit", "",
       {"new", "force", "a2a3", "edit", "#", "Ra1", "Ke1", "Rh1", "Pe4", "c", "Ke8", "c", "."}},
      {"edit", " san=1 usermove=1",
       {"new", "force", "usermove a3", "edit", "#", "Ra1", "Ke1", "Rh1", "Pe4", "c", "Ke8", "c", "."}},
      {"cb-edit", "",
       {"new", "force", "a2a3", "edit", "#", "Ra1", "Ke1", "Rh1", "Pe4", "c", "Ke8", "c", "+w00", "+w000",
        "-b00", "-b000", "ep e3", "."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + c.features);
    Session s(c.edit, std::string("on protover 2: feature done=1") + c.features + "\n",
              std::string("Edit=") + c.edit + "\n");
    s.send(fen);
    s.send("go wtime 300000 btime 300000");
    Lines got = s.engineLines();
    // force, new, post, hard, force (Black to move), then the set-up block.
    ASSERT_GE(got.size(), 5u);
    EXPECT_EQ(Lines(got.begin(), got.begin() + 5), (Lines{"force", "new", "post", "hard", "force"}));
    // The block is cut to the expected length, so extra engine lines are ignored while missing
    // ones show as a mismatch.
    const Lines block(got.begin() + 5, got.begin() + 5 + std::min(got.size() - 5, c.expected.size()));
    EXPECT_EQ(block, c.expected);
  }
}

TEST(Translation, SanAndUsermoveFeatures) {
  Session s("san", "on protover 2: feature san=1 usermove=1 done=1\n");
  s.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 g8f6 e1g1");
  s.send("go wtime 300000 btime 300000");
  const Lines got = s.engineLines();
  const Lines moves = {"usermove e4", "usermove e5", "usermove Nf3", "usermove Nc6",
                       "usermove Bb5", "usermove Nf6", "usermove O-O"};
  ASSERT_GE(got.size(), 14u);
  // Because the engine declared san=1 and usermove=1, each move, including e1g1 as "usermove O-O",
  // reaches it in SAN.
  EXPECT_EQ(Lines(got.begin() + 4, got.begin() + 7), (Lines{"force", "level 0 5 0", "force"}));
  EXPECT_EQ(Lines(got.begin() + 7, got.begin() + 14), moves);
  EXPECT_EQ(got.back(), "go");
  // After seven moves Black is to move, so "black" comes just before "go".
  EXPECT_EQ(got[got.size() - 2], "black");
}

TEST(Translation, OrdinarySearchAfterAnalysisStartsTheEngine) {
  Session s("after-analysis", PLAIN);
  s.send("position startpos moves e2e4");
  s.send("go infinite");
  s.engineLines();
  s.send("stop");
  s.gui("bestmove");
  s.send("position startpos moves e2e4 e7e5");
  s.send("go wtime 60000 btime 60000");
  const Lines got = s.engineLines();
  const auto move = std::find(got.begin(), got.end(), "e7e5");
  ASSERT_NE(move, got.end());
  // The engine continues from the analysed position: the GUI's e7e5 arrives as a move, and no
  // "new" restarts the game.
  EXPECT_EQ(std::find(got.begin(), got.end(), "new"), got.end());
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "go");
}

TEST(Translation, FullResendAlwaysStartsTheEngineExplicitly) {
  struct Case {
    const char* edit;
    std::string position;
    Lines tail;  // from the first move on
  };
  // Both sides may castle; the single move castles queenside for Black or kingside for White.
  const std::string black = "position fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1 moves e8c8";
  const std::string white = "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1";
  // The 60000 ms clocks give "level 0 1 0" and "time 6000", and the colour named before go is the
  // side to move after the given moves.
  const Case cases[] = {
      {"setboard", black,
       {"force", "setboard r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "level 0 1 0", "e8c8", "time 6000", "otim 6000",
        "white", "go"}},
      {"edit", black, {"e8c8", "time 6000", "otim 6000", "white", "go"}},
      {"cb-edit", black, {"e8c8", "time 6000", "otim 6000", "white", "go"}},
      {"setboard", black + " a1a8 d8a8", {"force", "setboard r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "level 0 1 0", "force", "e8c8", "a1a8", "d8a8", "time 6000", "otim 6000", "white", "go"}},
      {"edit", black + " a1a8 d8a8", {"force", "e8c8", "a1a8", "d8a8", "time 6000", "otim 6000", "white", "go"}},
      {"setboard", white, {"e1g1", "time 6000", "otim 6000", "black", "go"}},
      {"edit", white, {"force", "e1g1", "time 6000", "otim 6000", "black", "go"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + ": " + c.position);
    Session s(c.edit, PLAIN, std::string("Edit=") + c.edit + "\n");
    s.send(c.position);
    s.send("go wtime 60000 btime 60000");
    const Lines got = s.engineLines();
    ASSERT_GE(got.size(), c.tail.size());
    // Only the tail is compared, from the first move on, because the earlier start-up commands
    // differ by dialect.
    EXPECT_EQ(Lines(got.end() - static_cast<long>(c.tail.size()), got.end()), c.tail);
      // Exactly one search is started in each case.
      EXPECT_EQ(std::count(got.begin(), got.end(), "go"), 1);
  }
}
