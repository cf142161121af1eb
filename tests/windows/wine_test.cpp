// The cross-built programs under Wine, driven from Linux over pipes as a GUI drives them:
// Zelvik.exe gives the Linux build's perft counts and bench signature; Vornak.exe starts,
// lists its options, searches, stops, ponders, survives an engine that cannot start or that
// dies mid-search, plays a whole game against itself, writes its logs and leaves nothing
// running. `make windows-test` runs it with WINE_BUILD naming the cross build's folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "game_rules.h"
#include "harness.h"
#include "referee.h"
#include "support/poll_until.h"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// A middle game no book knows: the engine must search.
const char* const MIDDLE_FEN = "2r3k1/pp3ppp/2n1b3/3p4/3P4/2PB1N2/P4PPP/R4RK1 w - - 0 20";
constexpr int REPLY_MS = 20000;  // Wine starts slowly, once per prefix

std::string wineBuild() {
  const char* dir = std::getenv("WINE_BUILD");
  return dir != nullptr ? dir : "";
}

std::string wineProgram() {
  const char* wine = std::getenv("WINE");
  return wine != nullptr ? wine : "/usr/bin/wine";
}

#define REQUIRE_WINE_BUILD() \
  if (wineBuild().empty()) GTEST_SKIP() << "no Windows build: run by make windows-test, which sets WINE_BUILD"

// A copy of the Windows run folder, in a folder of its own.
std::string runFolder(const std::string& tag) {
  const std::string dir = makeTempDir("wine-" + tag);
  product::copyRunFolder(wineBuild() + "/run", dir);
  return dir;
}

// Processes whose command line names a file in dir: under Wine, what a program started
// there left running (Wine names files on drive Z:, the root folder).
std::vector<int> processesIn(const std::string& dir) {
  std::string mark = "Z:" + dir + "/";
  for (char& c : mark)
    if (c == '/') c = '\\';
  std::vector<int> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (readFile(entry.path().string() + "/cmdline").find(mark) != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

// A Windows program under Wine, in dir.
class WineRun : public ChildProcess {
 public:
  WineRun(const std::string& dir, const std::string& program, const std::vector<std::string>& args = {})
      : ChildProcess(dir, commandLine(program, args), dir + "/wine.stderr") {}

 private:
  static std::vector<std::string> commandLine(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> command{wineProgram(), program};
    command.insert(command.end(), args.begin(), args.end());
    return command;
  }
};

// Every output line of a program that reads `input` and ends, those matching `keep` only.
std::vector<std::string> keptLines(ChildProcess& p, const std::string& input, const std::regex& keep) {
  p.write(input);
  p.closeInput();
  std::vector<std::string> kept;
  for (std::string line; p.readLine(line, 120000);)
    if (std::regex_match(line, keep)) kept.push_back(line);
  p.waitExit(10000);
  return kept;
}

TEST(WineZelvik, PerftCountsAndBenchSignatureAsOnLinux) {
  REQUIRE_WINE_BUILD();
  struct Case {
    const char* tag;
    std::vector<std::string> args;
    const char* input;
    const char* keep;
  };
  const Case cases[] = {
      {"perft", {}, "perft 4\nquit\n", R"(\d+ \d+ \d+ \d+)"},
      {"bench", {"bench"}, "", R"(nodes \d+)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const std::string dir = runFolder(std::string("zelvik-") + c.tag);
    std::vector<std::string> linuxArgs{std::string(LINUX_RUN_DIR) + "/Zelvik"};
    linuxArgs.insert(linuxArgs.end(), c.args.begin(), c.args.end());
    ChildProcess onLinux(dir, linuxArgs);
    const auto expected = keptLines(onLinux, c.input, std::regex(c.keep));
    ASSERT_FALSE(expected.empty());
    WineRun onWine(dir, "Zelvik.exe", c.args);
    EXPECT_EQ(keptLines(onWine, c.input, std::regex(c.keep)), expected);
  }
}

// One GUI line and, when `awaited` is set, the reply line that starts with it. A "bestmove"
// must be legal after the session's position.
struct Step {
  std::string send;
  std::string awaited;
  int pauseMs = 0;  // before sending
};

struct Session {
  const char* tag;
  const char* options;  // added to Vornak.eng's [OPTIONS]
  std::string fen;      // the position the bestmoves are checked in
  std::string moves;
  std::vector<Step> steps;
  std::vector<std::string> logged;  // lines the log must hold, the end-of-run reason among them
  int exitStatus = 0;                // 1 when the engine ended by itself
};

TEST(WineVornak, SessionsEndCleanWithTheirLogs) {
  REQUIRE_WINE_BUILD();
  const std::string middle = std::string("position fen ") + MIDDLE_FEN;
  const Session sessions[] = {
      {"start-quit", "", START_FEN, "",
       {{"uci", "uciok"}, {"isready", "readyok"}, {"quit", ""}},
       {"-- Server closed connection. Code: 109"}},
      {"movetime", "", MIDDLE_FEN, "",
       {{"uci", "uciok"}, {"isready", "readyok"}, {middle, ""}, {"go movetime 1000", "bestmove"}, {"quit", ""}},
       {"-- Server closed connection. Code: 109"}},
      {"stop", "", MIDDLE_FEN, "",
       {{"setoption name RunIdle value true", ""},
        {"isready", "readyok"},
        {middle, ""},
        {"go infinite", ""},
        {"stop", "bestmove", 1500},
        {"quit", ""}},
       {"-- Server closed connection. Code: 109"}},
      {"ponderhit", "", MIDDLE_FEN, "a2a3",
       {{"setoption name Ponder value true", ""},
        {"isready", "readyok"},
        {middle + " moves a2a3", ""},
        {"go ponder wtime 20000 btime 20000", ""},
        {"ponderhit", "bestmove", 500},
        {"quit", ""}},
       {"-- Server closed connection. Code: 109"}},
      {"no-engine", "Program=NoSuchEngine.exe\r\n", START_FEN, "",
       {{"uci", "uciok"}, {"isready", "info string Error starting engine."}},
       {"S- Error starting server program.", "-- Couldn't start server"}},
      // Named without ".exe", which the lookup adds.
      {"engine-dies", "Program=dying_engine\r\nInitTime=0\r\n", START_FEN, "",
       {{"isready", "readyok"}, {"position startpos", ""}, {"go wtime 10000 btime 10000", "info depth 1"}},
       {"-- Server closed connection. Code: 109"},
       1},
  };
  for (const Session& s : sessions) {
    SCOPED_TRACE(s.tag);
    const std::string dir = runFolder(s.tag);
    fs::copy_file(wineBuild() + "/tests/windows/dying_engine.exe", dir + "/dying_engine.exe");
    writeFile(dir + "/Vornak.eng", readFile(dir + "/Vornak.eng") + "Logfile=true\r\n" + s.options);
    WineRun run(dir, "Vornak.exe");
    for (const Step& step : s.steps) {
      if (step.pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMs));
      run.send(step.send);
      if (step.awaited.empty()) continue;
      const auto lines = run.readUntil(step.awaited, REPLY_MS);
      ASSERT_FALSE(lines.empty()) << "no reply to " << step.send;
      ASSERT_TRUE(startsWith(lines.back(), step.awaited)) << lines.back();
      if (step.awaited == "bestmove") {
        const std::string move = lines.back().substr(9, lines.back().find(' ', 9) - 9);
        EXPECT_TRUE(product::legalAfter(s.fen, s.moves, move)) << lines.back();
      }
    }
    int status = -1;
    ASSERT_TRUE(run.waitExit(15000, &status));
    EXPECT_EQ(status, s.exitStatus);
    EXPECT_TRUE(pollUntil([&] { return processesIn(dir).empty(); }, 5000ms, 20ms)) << "a process is left running";
    const auto bodies = logBodies(readLines(dir + "/Vornak.log"));
    ASSERT_FALSE(bodies.empty()) << "no Vornak.log";
    for (const std::string& line : s.logged) EXPECT_TRUE(contains(bodies, line)) << line;
    for (const std::string& line : bodies) EXPECT_FALSE(startsWith(line, "S- Could not")) << line;
    if (std::string(s.options).empty()) {
      EXPECT_NE(readFile(dir + "/logspec.txt").find("protover 2"), std::string::npos) << "Zelvik's command log";
    }
  }
}

TEST(WineVornak, OptionListOfTheBundledEngine) {
  REQUIRE_WINE_BUILD();
  const std::string dir = runFolder("options");
  WineRun run(dir, "Vornak.exe");
  run.send("uci");
  const std::vector<std::string> expected = {
      "id name Zelvik 0.7c",
      "id author Mavek",
      "option name Ponder type check default true",
      "option name Logfile type check default false",
      "option name Priority type combo default Normal var Normal var BelowNormal var Low",
      "option name RunIdle type check default false",
      "option name Noise type spin default 0 min -1 max 99",
      "option name Help type button",
      "uciok"};
  EXPECT_EQ(run.readUntil("uciok", REPLY_MS), expected);
  run.send("quit");
  int status = -1;
  ASSERT_TRUE(run.waitExit(15000, &status));
  EXPECT_EQ(status, 0);
}

TEST(WineGame, VornakWithZelvikAgainstItself) {
  REQUIRE_WINE_BUILD();
  const product::PlayerSpec white{"white", runFolder("white"), wineProgram(), "Vornak.exe", {}, true};
  const product::PlayerSpec black{"black", runFolder("black"), wineProgram(), "Vornak.exe", {}, true};
  product::GameOptions options;
  options.clock = {10000, 100, 0};
  options.clockSlackMs = 1000;  // Wine's pipes add a little to every move
  options.verbose = std::getenv("PRODUCT_VERBOSE") != nullptr;
  const product::GameReport r = product::playGame(white, black, options);
  std::cout << r.result << " (" << r.reason << ") after " << r.plies << " plies, " << r.ponderHits
            << " ponder hits\n";
  std::string problems;
  for (const auto& p : r.problems) problems += p + "\n";
  EXPECT_TRUE(r.clean()) << problems;
  EXPECT_NE(r.result, "*") << r.reason;
  for (const auto* p : {&white, &black})
    EXPECT_TRUE(pollUntil([&] { return processesIn(p->dir).empty(); }, 5000ms, 20ms)) << p->name << " left a process";
}

}  // namespace
