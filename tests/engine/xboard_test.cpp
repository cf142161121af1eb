// Scripted xboard sessions against the real program over pipes: the feature line, the
// engine's moves, ping, quit during a search, game ends, time controls, analysis, pondering,
// refused input and a flood of commands during a search.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/frame/version.h"
#include "test_support.h"
#include "support/child_process.h"

namespace engine::test {
namespace {

using Clock = std::chrono::steady_clock;
using testing_support::ChildProcess;
using testing_support::startsWith;

#ifdef ZELVIK_SLOW_BUILD
constexpr int SLOW = 8;  // sanitizer and Debug builds search this many times slower, or worse
#else
constexpr int SLOW = 1;
#endif

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

constexpr const char* FEATURE =
    "feature ping=1 setboard=1 analyze=1 playother=0 san=0 usermove=0 time=1 draw=0 reuse=1 "
    "myname=\"" ZELVIK_NAME_VERSION "\" colors=0 pause=0 done=1";

// A scratch folder with the data files, and the program started in it in xboard mode.
struct Session {
  TempFolder dir;
  std::unique_ptr<ChildProcess> engine;

  explicit Session(bool withBook = false, const std::string& settingsText = "") {
    std::filesystem::copy_file(ZELVIK_DATA_DIR "/rnd32.txt", dir.file("rnd32.txt"));
    if (settingsText.empty()) std::filesystem::copy_file(ZELVIK_DATA_DIR "/zelvik.ini", dir.file("zelvik.ini"));
    else dir.write("zelvik.ini", settingsText);
    if (withBook) std::filesystem::copy_file(ZELVIK_DATA_DIR "/book.txt", dir.file("book.txt"));
    engine = std::make_unique<ChildProcess>(dir.path(), std::vector<std::string>{ZELVIK_EXE});
    EXPECT_TRUE(engine->started());
    engine->send("xboard");
    upToPong(0);  // past the banner and the board of the console mode
  }
  void send(const std::string& line) { engine->send(line); }
  // Lines up to the answer of a ping, without it.
  std::vector<std::string> upToPong(int n, int timeoutMs = 20000 * SLOW) {
    send("ping " + std::to_string(n));
    std::vector<std::string> lines = engine->readUntil("pong " + std::to_string(n), timeoutMs);
    EXPECT_FALSE(lines.empty() || lines.back() != "pong " + std::to_string(n)) << "no pong " << n;
    if (!lines.empty()) lines.pop_back();
    return lines;
  }
  std::string nextMove(int timeoutMs = 20000 * SLOW) {
    const std::vector<std::string> lines = engine->readUntil("move ", timeoutMs);
    if (lines.empty() || !startsWith(lines.back(), "move ")) return "";
    return lines.back().substr(5);
  }
};

std::vector<std::string> withPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (startsWith(l, prefix)) out.push_back(l);
  return out;
}

// Whether text is a legal move after the given moves from fen, judged by the library.
bool legalAfter(const std::string& fen, const std::vector<std::string>& played, const std::string& text) {
  initTables();
  if (!setupFromFen(fen)) return false;
  for (const std::string& m : played) {
    const Move move = parseMoveText(m);
    if (!move || !playGameMove(move)) return false;
  }
  const Move move = parseMoveText(text);
  for (Move m : legalMoves())
    if (m == move && move) return true;
  return false;
}

TEST(Xboard, ProtoverGivesExactlyTheFeatureLine) {
  Session s;
  s.send("protover 2");
  const std::vector<std::string> lines = s.upToPong(1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), FEATURE);
  EXPECT_EQ(withPrefix(lines, "feature").size(), 1u);
  s.send("protover");
  EXPECT_EQ(s.upToPong(2), std::vector<std::string>{FEATURE});
}

TEST(Xboard, EngineAnswersAsBlackAndPlaysTheSideToMoveOnGo) {
  Session s;
  s.send("new");
  s.send("sd 4");
  s.send("e2e4");
  const std::string reply = s.nextMove();
  EXPECT_TRUE(legalAfter(START_FEN, {"e2e4"}, reply)) << reply;
  // In force mode the engine only takes moves; "go" makes it play the side to move.
  s.send("force");
  s.send("g1f3");
  EXPECT_TRUE(withPrefix(s.upToPong(3), "move").empty());
  s.send("go");
  const std::string second = s.nextMove();
  EXPECT_TRUE(legalAfter(START_FEN, {"e2e4", reply, "g1f3"}, second)) << second;
  s.send("quit");
  int status = -1;
  EXPECT_TRUE(s.engine->waitExit(5000 * SLOW, &status));
  EXPECT_EQ(status, 0);
}

TEST(Xboard, RefusedInputGetsItsReplyAndKeepsThePosition) {
  Session s;
  s.send("new");
  s.send("force");
  const struct {
    const char* line;
    const char* reply;
  } cases[] = {
      {"result 1-0 {x}", "Unknown command!:result"},
      {"computer", "Unknown command!:computer"},
      {"accepted ping", ""},  // the answer to a feature: nothing to say
      {"white", "Unknown command!:white"},
      {"black", "Unknown command!:black"},
      {"Quit", "Unknown command!:Quit"},
      {"e2e5", "Illegal move: e2e5"},
      {"e1e2", "Illegal move: e1e2"},  // the king cannot step onto its own pawn
      {"e8e7", "Illegal move: e8e7"},  // not the side to move
      {"e7e8q", "Illegal move: e7e8q"},
      {"setboard 8/8/8/8/8/8/8/4K3 w - - 0 1", "tellusererror Illegal position"},  // no black king
      {"setboard k7/8/8/8/8/8/8/K6R b - - 0 1 extra", ""},
      {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
      {"setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1 x x x x x x x x x x x", ""},
      {"setboard 4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1", "tellusererror Illegal position"},  // Black is in check
  };
  int n = 10;
  for (const auto& c : cases) {
    s.send(c.line);
    const std::vector<std::string> lines = s.upToPong(n++);
    if (*c.reply) EXPECT_EQ(lines, std::vector<std::string>{c.reply}) << c.line;
    else EXPECT_TRUE(lines.empty()) << c.line;
  }
  // The last good position (lone kings) is kept: a king move is legal, a pawn move is not.
  s.send("e1d2");
  s.send("e2e4");
  EXPECT_EQ(s.upToPong(99), std::vector<std::string>{"Illegal move: e2e4"});
}

// Some GUIs park an engine with an empty board when they leave analysis: no error, no
// change of board, and no move until "go".
TEST(Xboard, AnEmptyBoardIsTakenQuietlyAndLeavesTheEngineInForceMode) {
  Session s;
  s.send("new");
  s.send("sd 3");
  s.send("setboard 8/8/8/8/8/8/8/8 w - - 0 1");
  s.send("e2e4");
  EXPECT_TRUE(s.upToPong(1).empty());
  s.send("go");
  const std::string reply = s.nextMove();
  EXPECT_TRUE(legalAfter(START_FEN, {"e2e4"}, reply)) << reply;
}

// 101 reversible plies in force mode (where no draw is announced), then "go".
std::vector<std::string> fiftyMoves() {
  std::vector<std::string> c = {"force", "setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1"};
  for (int i = 0; i < 25; ++i) c.insert(c.end(), {"a1a2", "e8d8", "a2a1", "d8e8"});
  c.insert(c.end(), {"a1a2", "go"});
  return c;
}

TEST(Xboard, GameEndsGiveTheirLinesInOrderAndReturnToForceModeAtTheStart) {
  const struct {
    const char* name;
    std::vector<std::string> commands;
    std::vector<std::string> expected;
  } cases[] = {
      {"repetition",
       {"new", "force", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "go"},
       {"draw", "1/2-1/2 {Draw by repetition}"}},
      {"fifty moves", fiftyMoves(), {"draw", "1/2-1/2 {Draw by fifty moves rule}"}},
      {"material before stalemate", {"new", "setboard 7k/5K2/5N2/8/8/8/8/8 b - - 0 1"},
       {"draw", "1/2-1/2 {Draw by insufficient material}"}},
      {"stalemate, in force mode", {"force", "setboard 7k/5K2/5N2/8/8/8/8/8 b - - 0 1"}, {"1/2-1/2 {Stalemate}"}},
      {"bishop against a bare king", {"force", "setboard 4k3/8/8/8/8/8/8/4KB2 b - - 0 1", "go"},
       {"draw", "1/2-1/2 {Draw by insufficient material}"}},
      {"knight against a bare king", {"force", "setboard 4k3/8/3n4/8/8/8/8/4K3 w - - 0 1", "go"},
       {"draw", "1/2-1/2 {Draw by insufficient material}"}},
      {"black mates, in force mode", {"new", "force", "f2f3", "e7e5", "g2g4", "d8h4"}, {"0-1 {Black mates}"}},
      {"white mates", {"force", "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8"}, {"1-0 {White mates}"}},
      {"stalemate", {"force", "setboard 7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", "f1f7"}, {"1/2-1/2 {Stalemate}"}},
      {"no draw in force mode", {"force", "setboard 4k3/8/8/8/8/8/8/4KB2 b - - 0 1"}, {}},
  };
  for (const auto& c : cases) {
    Session s;
    s.send("sd 4");
    int n = 1;
    // One command at a time, so the game-end check runs after each.
    for (const std::string& command : c.commands) {
      s.send(command);
      if (&command != &c.commands.back()) {
        const std::vector<std::string> lines = s.upToPong(n++);
        EXPECT_TRUE(lines.empty()) << c.name << ": " << command << " gave " << (lines.empty() ? "" : lines[0]);
      }
    }
    // The checks run once the input is used up, so nothing may follow the last command yet.
    if (c.expected.empty()) {
      pause(300 * SLOW);
      EXPECT_TRUE(s.upToPong(n).empty()) << c.name;
      continue;
    }
    EXPECT_EQ(s.engine->readUntil(c.expected.back(), 5000 * SLOW), c.expected) << c.name;
    // Force mode at the start position: a White move is taken, nothing is answered.
    s.send("e2e4");
    EXPECT_TRUE(s.upToPong(100).empty()) << c.name;
  }
}

TEST(Xboard, PingDuringASearchIsAnsweredAfterTheMove) {
  Session s;
  s.send("new");
  s.send("st 1");
  s.send("e2e4");
  pause(300 * SLOW);
  s.send("ping 7");
  const std::vector<std::string> lines = s.engine->readUntil("pong 7", 10000 * SLOW);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "pong 7");
  EXPECT_TRUE(startsWith(lines[lines.size() - 2], "move ")) << lines[lines.size() - 2];
}

// Lines that arrive together are heard in order around the engine's move: a ping right behind
// the move that puts the engine on move is answered after its move, and a "?" behind a line
// the search leaves for later (a ping) still hurries the move.
TEST(Xboard, CommandsBehindOthersAreHeardInOrder) {
  struct Case {
    const char* lines;   // sent in one write
    int pauseMs;         // before them
    double withinSeconds;
  };
  const Case cases[] = {
      {"e2e4\nping 1\n", 0, 3.0},      // "st 1": about a second
      {"ping 1\n?\n", 300, 1.0},       // no time control: only "?" ends the search
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Session s;
    s.send("new");
    if (c.pauseMs == 0) {
      s.send("st 1");
    } else {
      s.send("e2e4");
      pause(c.pauseMs * SLOW);
    }
    const auto start = Clock::now();
    s.engine->write(c.lines);
    const std::vector<std::string> lines = s.engine->readUntil("pong 1", 10000 * SLOW);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "pong 1");
    EXPECT_TRUE(startsWith(lines[lines.size() - 2], "move ")) << lines[lines.size() - 2];
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), c.withinSeconds * SLOW);
  }
}

// Pondering on the opponent's time: "?" has nothing to hurry and changes nothing (the engine
// still answers the next move), and "nopost" silences the ponder search's lines too.
TEST(Xboard, PonderingIgnoresMoveNowAndKeepsNopost) {
  Session s;
  s.send("new");
  s.send("hard");
  s.send("nopost");
  s.send("level 0 10 0");
  s.send("time 3000");  // one second a move
  s.send("e2e4");
  const std::string ours = s.nextMove();
  ASSERT_FALSE(ours.empty());
  pause(500 * SLOW);  // pondering now
  s.send("?");
  const std::vector<std::string> pondering = s.upToPong(1);
  for (const std::string& l : pondering) EXPECT_FALSE(!l.empty() && std::isdigit(static_cast<unsigned char>(l[0]))) << l;
  const std::string reply = legalAfter(START_FEN, {"e2e4", ours}, "g1f3") ? "g1f3" : "b1c3";
  s.send(reply);
  const std::string answer = s.nextMove(10000 * SLOW);
  EXPECT_TRUE(legalAfter(START_FEN, {"e2e4", ours, reply}, answer)) << answer;

  // The reply that ends the pondering, with "?" right behind it in the same write: the engine
  // thinks first, so the "?" hurries that search (with a minute on the clock).
  pause(500 * SLOW);
  const std::string next = legalAfter(START_FEN, {"e2e4", ours, reply, answer}, "a2a3") ? "a2a3" : "h2h3";
  const auto start = Clock::now();
  s.engine->write("time 6000\notim 6000\n" + next + "\n?\n");
  const std::string last = s.nextMove(10000 * SLOW);
  EXPECT_TRUE(legalAfter(START_FEN, {"e2e4", ours, reply, answer, next}, last)) << last;
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0 * SLOW);
}

// "nopost" in the middle of the engine's own search silences it from then on; the
// controller's answers to the feature line are taken without a word.
TEST(Xboard, NopostDuringASearchAndFeatureAnswersAreHeardQuietly) {
  Session s;
  s.send("accepted ping");
  s.send("rejected san");
  EXPECT_TRUE(s.upToPong(1).empty());
  s.send("new");
  s.send("post");
  s.send("e2e4");  // no time control: the search runs until "?"
  pause(300 * SLOW);
  s.send("nopost");
  pause(300 * SLOW);
  std::string line;
  while (s.engine->readLine(line, 100)) {
  }
  pause(700 * SLOW);
  s.send("?");
  const std::vector<std::string> lines = s.engine->readUntil("move ", 5000 * SLOW);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(startsWith(lines.back(), "move "));
  EXPECT_EQ(lines.size(), 1u) << lines.front();
}

// A controller that changes the position or the sides during the engine's own search does
// not want its move: the search stops, no move comes, and the command is carried out.
TEST(Xboard, APositionCommandDuringTheEnginesSearchPlaysNoMove) {
  struct Case {
    const char* stop;
    const char* next;  // a move that is legal once the command has been carried out
  };
  const Case cases[] = {{"quit", ""},          {"new", "e2e4"},    {"force", "e7e5"},
                        {"undo", "e2e4"},      {"remove", "e2e4"},
                        {"setboard rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1", "d7d5"}};
  for (const Case& c : cases) {
    const std::string stop = c.stop;
    Session s;
    s.send("new");  // no time control: the search would run to its last depth
    s.send("e2e4");
    pause(300 * SLOW);
    s.send(stop);
    if (stop == "quit") {
      int status = -1;
      ASSERT_TRUE(s.engine->waitExit(5000 * SLOW, &status));
      EXPECT_EQ(status, 0);
      std::string line;
      while (s.engine->readLine(line, 100)) EXPECT_FALSE(startsWith(line, "move")) << line;
      continue;
    }
    EXPECT_TRUE(withPrefix(s.upToPong(1, 5000 * SLOW), "move").empty()) << stop;
    // The command was carried out.
    s.send("force");
    s.send(c.next);
    EXPECT_TRUE(withPrefix(s.upToPong(2, 5000 * SLOW), "Illegal").empty()) << stop;
  }
}

TEST(Xboard, AnalysisLeavesTheTimeControlAsItFoundIt) {
  for (const bool levelFirst : {true, false}) {
    Session s;
    s.send("new");
    if (levelFirst) s.send("level 0 1 0");
    s.send("force");
    s.send("e2e4");
    s.send("analyze");
    pause(500 * SLOW);
    s.send("exit");
    if (!levelFirst) s.send("level 0 1 0");
    s.send("time 3000");
    s.upToPong(1);
    const auto start = Clock::now();
    s.send("go");
    EXPECT_FALSE(s.nextMove(10000 * SLOW).empty());
    // A budget of a thirtieth of 30 s, and half as much again at most.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.0 * SLOW) << levelFirst;
  }
}

// A controller that goes away mid-search (its end of the pipe closed) leaves no engine
// searching on: the end of input is seen at the next poll and acts as "quit".
TEST(Xboard, TheEndOfInputEndsEverySearch) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"its own move, without a time control", {"new", "e2e4"}},
      {"its own move, with a ping still pending", {"new", "e2e4", "ping 1"}},
      {"analysis", {"new", "force", "e2e4", "analyze"}},
      {"pondering", {"new", "level 0 10 0", "time 3000", "e2e4"}},
  };
  for (const Case& c : cases) {
    Session s;
    for (const std::string& line : c.lines) s.send(line);
    if (std::string(c.what) == "pondering") {
      ASSERT_FALSE(s.nextMove().empty());
    }
    pause(500 * SLOW);
    s.engine->closeInput();
    int status = -1;
    ASSERT_TRUE(s.engine->waitExit(3000 * SLOW, &status)) << c.what;
    EXPECT_EQ(status, 0) << c.what;
  }
}

TEST(Xboard, TimeControlsAreObeyed) {
  const auto timeOfMove = [](const std::vector<std::string>& setup, std::string* move = nullptr) {
    Session s;
    for (const std::string& c : setup) s.send(c);
    s.upToPong(1);
    const auto start = Clock::now();
    s.send("e2e4");
    const std::string reply = s.nextMove(30000 * SLOW);
    if (move) *move = reply;
    EXPECT_FALSE(reply.empty());
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  const double st = timeOfMove({"new", "st 1"});
  EXPECT_GT(st, 0.8);
  EXPECT_LT(st, 4.0 * SLOW);
  // Little on the clock at no increment: a thirtieth of it, 100 ms.
  EXPECT_LT(timeOfMove({"new", "level 0 1 0", "time 300"}), 1.5 * SLOW);
  EXPECT_LT(timeOfMove({"new", "level 40 5 0", "time 1000"}), 1.5 * SLOW);
  // Three seconds of increment and a tenth of a second from the clock.
  const double incremental = timeOfMove({"new", "level 0 1 3", "time 1000"});
  EXPECT_GT(incremental, 2.5);
  EXPECT_LT(incremental, 7.0 * SLOW);
  // ... but never past the clock, which the increment only refills after the move.
  EXPECT_LT(timeOfMove({"new", "level 0 1 3", "time 100"}), 1.0 * SLOW);
  // A clock with no time control is sudden death, and "sd" leaves a clock in force.
  EXPECT_LT(timeOfMove({"new", "time 45"}), 1.0 * SLOW);
  EXPECT_LT(timeOfMove({"new", "level 0 1 0", "time 45", "sd 99"}), 1.0 * SLOW);
  EXPECT_LT(timeOfMove({"new", "st 1", "sd 99"}), 2.0 * SLOW);

  // "sd": the thinking lines end at that depth.
  Session s;
  s.send("new");
  s.send("post");
  s.send("sd 5");
  s.send("e2e4");
  const std::vector<std::string> lines = s.engine->readUntil("move ", 30000 * SLOW);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(startsWith(lines.back(), "move "));
  int deepest = 0;
  for (const std::string& l : lines)
    if (!l.empty() && l[0] >= '0' && l[0] <= '9') deepest = std::max(deepest, std::atoi(l.c_str()));
  EXPECT_EQ(deepest, 5);
}

// Lines until one holds needle (kept in all), within the time.
bool readUntilContains(ChildProcess& engine, const std::string& needle, std::vector<std::string>& all, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string line;
  while (Clock::now() < end) {
    const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    if (!engine.readLine(line, std::max(left, 1))) return false;
    all.push_back(line);
    if (line.find(needle) != std::string::npos) return true;
  }
  return false;
}

// The first move of a thinking line ("depth score time nodes move ..."), or "".
std::string firstPvMove(const std::string& line) {
  std::istringstream words(line);
  std::string depth, score, time, nodes, move;
  if (line.empty() || line[0] < '0' || line[0] > '9') return "";
  words >> depth >> score >> time >> nodes >> move;
  return move;
}

TEST(Xboard, AnalysisFollowsMovesUndoSetboardNewAndExit) {
  {
    // A settled mate does not end the analysis: it waits for the controller, who ends it.
    Session s;
    s.send("post");
    s.send("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    s.send("analyze");
    std::vector<std::string> all;
    EXPECT_TRUE(readUntilContains(*s.engine, " a1a8", all, 10000 * SLOW));
    pause(500 * SLOW);
    s.send(".");
    s.send("exit");
    const std::vector<std::string> rest = s.upToPong(1);
    EXPECT_TRUE(withPrefix(rest, "Unknown command").empty()) << rest.back();
  }
  Session t;
  t.send("post");
  t.send("new");
  t.send("analyze");
  std::vector<std::string> all;
  EXPECT_TRUE(readUntilContains(*t.engine, "", all, 10000 * SLOW));  // thinking lines flow
  const char* knightFen = "4k3/8/8/8/7N/8/8/4K3 w - - 0 1";
  for (const char* command : {"e2e4", "e7e5x", "e2e5", "undo", "."}) {
    t.send(command);
    pause(200 * SLOW);
  }
  t.send(std::string("setboard ") + knightFen);
  // The passes that follow search the new position.
  bool found = false;
  const auto until = Clock::now() + std::chrono::seconds(10 * SLOW);
  std::string line;
  while (!found && Clock::now() < until && t.engine->readLine(line, 1000 * SLOW)) {
    all.push_back(line);
    const std::string move = firstPvMove(line);
    found = !move.empty() && legalAfter(knightFen, {}, move);
  }
  EXPECT_TRUE(found);
  t.send("new");
  t.send("exit");
  t.send("setboard 8/8/8/8/8/8/8/8 w - - 0 1");  // how some GUIs end an analysis
  // Out of analysis: a ping is answered and the engine plays no side at the start position.
  const std::vector<std::string> rest = t.upToPong(5, 5000 * SLOW);
  all.insert(all.end(), rest.begin(), rest.end());
  EXPECT_TRUE(withPrefix(all, "move").empty());
  EXPECT_TRUE(withPrefix(all, "tellusererror").empty());
  // e7e5x is read as e7e5, so the pawn on e2 has moved on when e2e5 comes.
  EXPECT_EQ(withPrefix(all, "Illegal move").size(), 1u);
  EXPECT_EQ(withPrefix(all, "Illegal move"), std::vector<std::string>{"Illegal move: e2e5"});
  t.send("e2e4");
  t.send("e7e5");
  EXPECT_TRUE(t.upToPong(6).empty());
}

// Pondering: a ping is answered at once; the expected reply after three quarters of the
// budget is answered with the pondered move without a new search. Whether the ponder search
// is deep and good enough at the moment the reply arrives is for the machine's speed to
// decide, so a session whose log shows no hit is played again, up to three times.
TEST(Xboard, PonderHitPlaysThePonderedMoveAtOnce) {
  bool hit = false;
  for (int attempt = 1; attempt <= 3 && !hit; ++attempt) {
    SCOPED_TRACE("session " + std::to_string(attempt));
    Session s;
    s.send("new");
    s.send("hard");
    s.send("post");
    s.send("level 0 10 0");
    s.send("time 3000");  // one second a move
    s.send("e2e4");
    std::vector<std::string> lines = s.engine->readUntil("move ", 10000 * SLOW);
    ASSERT_FALSE(lines.empty());
    ASSERT_TRUE(startsWith(lines.back(), "move "));
    const std::string ours = lines.back().substr(5);
    // The last main thinking line names the expected reply second.
    std::string expected;
    int mainDepth = 0, mainScore = 0;
    for (const std::string& l : lines) {
      std::istringstream words(l);
      int depth = 0, score = 0;
      std::string time, nodes, first, second;
      if (words >> depth >> score >> time >> nodes >> first >> second && first == ours) {
        expected = second;
        mainDepth = depth;
        mainScore = score;
      }
    }
    ASSERT_FALSE(expected.empty());
    pause(300 * SLOW);
    const auto pingAt = Clock::now();
    s.send("ping 9");
    const std::vector<std::string> ponderLines = s.engine->readUntil("pong 9", 2000 * SLOW);
    ASSERT_FALSE(ponderLines.empty());
    EXPECT_EQ(ponderLines.back(), "pong 9");
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - pingAt).count(), 1.0 * SLOW);
    // A hit needs three quarters of the budget gone and a ponder search as deep as the main
    // one, its score not much worse; a loaded machine may take longer, so it is waited for.
    // A ponder search whose score drops below that margin can never hit, whatever the wait:
    // that session proves nothing and the next one is tried.
    pause(1000 * SLOW);
    bool deepEnough = false;
    s.engine->readThrough(
        [&](const std::string& line) {
          std::istringstream words(line);
          int depth = 0, score = 0;
          return static_cast<bool>(words >> depth >> score) && depth >= mainDepth && score > mainScore - 20;
        },
        20000 * SLOW, &deepEnough);
    if (!deepEnough) {
      s.send("quit");
      EXPECT_TRUE(s.engine->waitExit(5000 * SLOW));
      continue;
    }
    s.send("time 2900");
    s.send(expected);
    const auto replyAt = Clock::now();
    const std::string answer = s.nextMove(10000 * SLOW);
    const double took = std::chrono::duration<double>(Clock::now() - replyAt).count();
    EXPECT_TRUE(legalAfter(START_FEN, {"e2e4", ours, expected}, answer)) << answer;
    const std::string log = s.dir.read("log.txt");
    hit = log.find("ponderHit\n") != std::string::npos;
    if (hit) {
      EXPECT_NE(log.find("makingPonderMove:\n"), std::string::npos);
      EXPECT_LT(took, 0.5 * SLOW);
    }
    s.send("quit");
    EXPECT_TRUE(s.engine->waitExit(5000 * SLOW));
  }
  EXPECT_TRUE(hit) << "no ponder hit in three sessions";
}

// With under thirty seconds left the budget is zero whole seconds: the search
// still runs to its first clock check, also right after a long ponder search
// that missed, and reports before it moves.
TEST(Xboard, AZeroBudgetAfterAPonderMissStillSearches) {
  Session s;
  s.send("new");
  s.send("hard");
  s.send("post");
  s.send("level 0 0:10 0");
  s.send("force");
  const std::vector<std::string> opening = {"c2c4", "e7e5", "b1c3", "f8b4", "d2d4", "b8c6", "g1f3", "e5d4", "f3d4"};
  for (const std::string& m : opening) s.send(m);
  s.send("time 950");
  s.send("go");
  const std::string first = s.nextMove();
  ASSERT_FALSE(first.empty());
  pause(300 * SLOW);  // pondering on its own expected reply, far past one block of nodes
  std::vector<std::string> played = opening;
  played.push_back(first);
  // A reply it did not expect (its expected one would be Qd3).
  const std::string reply = legalAfter(START_FEN, played, "c1f4") ? "c1f4" : "a2a3";
  played.push_back(reply);
  s.send("time 940");
  s.send(reply);
  const std::vector<std::string> lines = s.engine->readUntil("move ", 10000 * SLOW);
  ASSERT_FALSE(lines.empty());
  ASSERT_TRUE(startsWith(lines.back(), "move "));
  EXPECT_TRUE(legalAfter(START_FEN, played, lines.back().substr(5))) << lines.back();
  int thinking = 0;
  for (const std::string& l : lines)
    if (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0]))) ++thinking;
  EXPECT_GT(thinking, 0) << "moved without a search";
  s.send("quit");
  EXPECT_TRUE(s.engine->waitExit(5000 * SLOW));
}

TEST(Xboard, AFloodOfCommandsDuringASearchLosesNoLine) {
  Session s(false, "hash 16\nlog 0\nponder 0\n");
  s.send("new");
  s.send("st 2");
  s.send("e2e4");
  std::string flood;
  int count = 0;
  while (flood.size() < (1u << 20)) flood += "ping " + std::to_string(count++) + "\n";
  std::thread writer([&] { s.engine->write(flood); });
  std::vector<std::string> lines = s.engine->readUntil("pong " + std::to_string(count - 1), 60000 * SLOW);
  writer.join();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(startsWith(lines.front(), "move ") || lines.front().empty());
  int next = 0;
  for (const std::string& l : lines) {
    if (!startsWith(l, "pong ")) continue;
    EXPECT_EQ(l, "pong " + std::to_string(next)) << "lost or reordered";
    if (l != "pong " + std::to_string(next)) break;
    ++next;
  }
  EXPECT_EQ(next, count);
  EXPECT_EQ(withPrefix(lines, "move ").size(), 1u);
}

TEST(Xboard, LogsRecordPositionsAndEveryCommand) {
  for (const int log : {0, 1}) {
    Session s(false, "hash 16\nponder 0\nlog " + std::to_string(log) + "\n");
    s.send("new");
    s.send("sd 4");
    s.send("setboard r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1");
    s.send("go");
    EXPECT_FALSE(s.nextMove().empty());
    s.upToPong(1);
    const std::string record = s.dir.read("logspec.txt");
    EXPECT_EQ(record,
              "ping 0\nnew\nsd 4\nsetboard r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1\ngo\nping 1\n");
    const std::string trace = s.dir.read("log.txt");
    // Position lines and iteration records always; trace labels only with logging on.
    EXPECT_NE(trace.find("r3k2r/8/8/8/8/8/8/R3K2R b  - -\n"), std::string::npos) << trace.substr(0, 500);
    EXPECT_NE(trace.find("xboard<-:4 "), std::string::npos);
    EXPECT_EQ(trace.find("starting normal search") != std::string::npos, log == 1);
    EXPECT_EQ(trace.find("xboard->:go") != std::string::npos, log == 1);
  }
}

}  // namespace
}  // namespace engine::test
