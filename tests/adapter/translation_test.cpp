// Whole games through the real adapter: a scripted GUI on its standard input
// and output, the scripted xboard engine as its child.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "harness.h"

using namespace testing_support;

namespace {

// An adapter with a started engine. `mark()` makes the engine receive the
// word "mark": everything the GUI sent before has then been handled.
struct Session {
  std::string dir, script, record;
  AdapterRun* run = nullptr;
  size_t seen = 0;
  long marks = 0;

  Session(const std::string& tag, const std::string& scriptText, const std::string& options = "") {
    dir = MakeTempDir(tag);
    script = dir + "/engine.script";
    record = script + ".rec";
    // Every engine answers "?" with a move, as a thinking engine does.
    writeFile(script, scriptText + "on ?: move a2a3\n");
    writeFile(dir + "/Vornak.eng", "[OPTIONS]\nProgram=" + FakeEnginePath() + " " + script +
                                       "\nInitTime=0\nLogfile=true\n" + options +
                                       "[EXTRAS]\nMark=mark|button\n");
    run = new AdapterRun(dir, "");
    run->send("isready");
    EXPECT_FALSE(run->readUntil("readyok", 5000).empty());
    engineLines();
  }
  ~Session() {
    run->send("quit");
    delete run;
  }
  void send(const std::string& line) { run->send(line); }

  // Lines the engine received since the last call (up to the next mark).
  std::vector<std::string> engineLines() {
    mark();
    const auto all = ReceivedLines(record);
    std::vector<std::string> out;
    for (size_t i = seen; i < all.size(); ++i) {
      if (all[i] != "mark") out.push_back(all[i]);
    }
    seen = all.size();
    return out;
  }
  void mark() {
    run->send("setoption name Mark");
    ++marks;
    WaitFor([&] {
      const auto all = ReceivedLines(record);
      return std::count(all.begin(), all.end(), "mark") >= marks;
    }, 5000);
  }
  // The next line to the GUI that starts with `prefix`, skipping others.
  std::string gui(const std::string& prefix, int timeoutMs = 10000) {
    std::string line;
    while (run->readLine(line, timeoutMs)) {
      if (line.rfind(prefix, 0) == 0) return line;
    }
    return "<none>";
  }
  std::string log() const { return readFile(dir + "/Vornak.log"); }
  // Whether the GUI's lines up to the answer of an isready hold no bestmove.
  bool noBestmoveYet() {
    send("isready");
    const std::vector<std::string> lines = run->readUntil("readyok", 5000);
    return !lines.empty() && std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("bestmove", 0) == 0;
    });
  }
};

const char* PLAIN = "on protover 2: feature done=1\n";

using Lines = std::vector<std::string>;

std::string BestOf(const std::string& line) { return line.substr(line.find(' ') + 1); }

}  // namespace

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
  EXPECT_EQ(s.engineLines(), (Lines{"time 29000", "otim 29500", "e7e5"}));
}

TEST(Translation, FirstRequestWithMovesAndTheSameRequestTwice) {
  Session s("two-moves", PLAIN);
  s.send("position startpos moves e2e4 e7e5");
  s.send("go wtime 300000 btime 300000");
  EXPECT_EQ(s.engineLines(), (Lines{"force", "new", "post", "hard", "level 0 5 0", "force", "e2e4", "e7e5",
                                    "time 30000", "otim 30000", "white", "go"}));
  // The engine never answered; the same request again starts afresh.
  s.send("position startpos moves e2e4 e7e5");
  s.send("go wtime 300000 btime 300000");
  const Lines again = s.engineLines();
  ASSERT_GE(again.size(), 3u);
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
  EXPECT_EQ(Lines(got.begin() + 4, got.begin() + 7), (Lines{"force", "level 0 5 0", "force"}));
  EXPECT_EQ(Lines(got.begin() + 7, got.begin() + 14), moves);
  EXPECT_EQ(got.back(), "go");
  EXPECT_EQ(got[got.size() - 2], "black");
}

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
    constexpr int SCHEDULING_MS = 150;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.withinMs + SCHEDULING_MS));
    // The engine's late move answers nothing: the next search gets the engine's next move.
    s.send("position startpos moves e2e4");
    s.send("go wtime 60000 btime 60000");
    s.send("stop");
    EXPECT_EQ(s.gui("bestmove"), "bestmove a7a6");
  }
}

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
  EXPECT_EQ(std::find(got.begin(), got.end(), "new"), got.end());
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "go");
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
TEST(Translation, FullResendAlwaysStartsTheEngineExplicitly) {
  struct Case {
    const char* edit;
    std::string position;
    Lines tail;  // from the first move on
  };
  const std::string black = "position fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1 moves e8c8";
  const std::string white = "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1";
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
    EXPECT_EQ(Lines(got.end() - static_cast<long>(c.tail.size()), got.end()), c.tail);
      EXPECT_EQ(std::count(got.begin(), got.end(), "go"), 1);
  }
}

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
    s.send("position startpos moves e2e4 " + BestOf(c.best) + " d2d4");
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

TEST(Translation, AGoBeforeAnyIsReadyStartsTheEngine) {
  const std::string dir = MakeTempDir("go-first");
  const std::string script = dir + "/engine.script";
  writeFile(script, std::string(PLAIN) + "on go: move e2e4\n");
  writeFile(dir + "/Vornak.eng", "[OPTIONS]\nProgram=" + FakeEnginePath() + " " + script + "\nInitTime=0\n");
  AdapterRun run(dir, "");
  run.send("position startpos");
  run.send("go wtime 60000 btime 60000");
  const Lines lines = run.readUntil("bestmove e2e4", 10000);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "bestmove e2e4");
  run.send("quit");
  EXPECT_TRUE(run.waitExit(8000));
}
