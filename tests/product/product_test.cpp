// The product as a user gets it: build/run's Vornak with its default
// definition file and the bundled Zelvik, driven by a scripted UCI GUI over
// real pipes; complete games against itself, against Debian's stockfish and
// through each shipped definition file for other xboard engines.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "adapter/translate/board.h"
#include "adapter/translate/features.h"
#include "game_rules.h"
#include "harness.h"
#include "probed_definitions.h"
#include "referee.h"
#include "support/child_process.h"
#include "support/poll_until.h"

namespace product {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::makeTempDir;

const char* const STOCKFISH = "/usr/games/stockfish";

#ifdef PRODUCT_SLOW_BUILD
// Sanitizers slow the engines many times over, and Zelvik's clock works in
// whole seconds: there the games are shorter and the clock is not judged
// (the Release suite judges it); legality, hangs, crashes and exits are.
const GameOptions GAME{{20000, 200, 0}, 30, 3600000, std::getenv("PRODUCT_VERBOSE") != nullptr};
#else
const GameOptions GAME{{10000, 100, 0}, 400, 0, std::getenv("PRODUCT_VERBOSE") != nullptr};
#endif

std::string testFolder(const std::string& tag) { return makeTempDir(tag); }

// A private copy of the run folder, so each player has its own logs.
std::string runFolderCopy(const std::string& tag) {
  const std::string dir = testFolder(tag);
  copyRunFolder(RUN_DIR, dir);
  return dir;
}

PlayerSpec zelvikPlayer(const std::string& tag, bool ponder) {
  PlayerSpec p;
  p.name = "Vornak+Zelvik(" + tag + ")";
  p.dir = runFolderCopy(tag);
  p.program = p.dir + "/Vornak";
  p.options = {"setoption name Ponder value " + std::string(ponder ? "true" : "false")};
  p.ponder = ponder;
  return p;
}

void expectClean(const GameReport& r, const std::string& what) {
  std::cout << what << ": " << r.result << " (" << r.reason << ") in " << r.plies << " plies, " << r.ponderHits
            << " ponder hits, " << r.infoWithScorePv << " info lines with score and pv\n  " << r.moves << "\n";
  for (const std::string& p : r.problems) ADD_FAILURE() << what << ": " << p;
  EXPECT_NE(r.result, "*") << what;
  EXPECT_GT(r.plies, 0) << what;
  EXPECT_GT(r.infoWithScorePv, 0) << what;
}

TEST(Product, ZelvikAgainstItselfThroughTwoAdapters) {
  PlayerSpec white = zelvikPlayer("white", true);
  PlayerSpec black = zelvikPlayer("black", true);
  const GameReport r = playGame(white, black, GAME);
  expectClean(r, "Zelvik - Zelvik");
  EXPECT_GT(r.ponderHits, 0);
}

TEST(Product, ZelvikAgainstStockfishAtLowSkill) {
  if (!fs::exists(STOCKFISH)) GTEST_SKIP() << "stockfish is not installed";
  PlayerSpec zelvik = zelvikPlayer("zelvik", true);
  PlayerSpec stockfish;
  stockfish.name = "stockfish";
  stockfish.dir = testFolder("stockfish");
  stockfish.program = STOCKFISH;
  stockfish.options = {"setoption name Skill Level value 0", "setoption name Threads value 1",
                       "setoption name Hash value 16",
                       // At skill 0 it spends its clock freely: with its default overhead
                       // of 10 ms it lost games on time by a few ms.
                       "setoption name Move Overhead value 200"};
  expectClean(playGame(zelvik, stockfish, GAME), "Zelvik - stockfish");
}

// Each shipped definition file drives its engine through a game with Zelvik; so does the file
// the probe writes for it.
void playsACompleteGame(const std::string& name, const std::string& eng) {
  const std::string binary = "/usr/games/" + name;
  if (!fs::exists(binary)) GTEST_SKIP() << binary << " is not installed";
  ASSERT_TRUE(fs::exists(eng)) << eng;
  PlayerSpec other;
  other.name = "Vornak+" + name;
  other.dir = runFolderCopy(name);
  other.program = other.dir + "/Vornak";
  other.argument = eng;
  other.options = {"setoption name Ponder value true"};
  other.ponder = true;
  PlayerSpec zelvik = zelvikPlayer("zelvik", false);
  expectClean(playGame(other, zelvik, GAME), name + " - Zelvik");
}

class ShippedDefinition : public testing::TestWithParam<const char*> {};

TEST_P(ShippedDefinition, PlaysACompleteGame) {
  playsACompleteGame(GetParam(), std::string(ENGINES_DIR) + "/" + GetParam() + ".eng");
}

class ProbedDefinition : public testing::TestWithParam<const char*> {};

TEST_P(ProbedDefinition, PlaysACompleteGame) {
#ifdef PRODUCT_SLOW_BUILD
  // The sanitizers watch Vornak, whose code paths the shipped files' games take as well.
  GTEST_SKIP() << "games through probed files run in the Release suite";
#endif
  if (!fs::exists(std::string("/usr/games/") + GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
  const std::string eng = probedDefinition(GetParam());
  if (!eng.empty()) playsACompleteGame(GetParam(), eng);
}

INSTANTIATE_TEST_SUITE_P(Engines, ShippedDefinition, testing::Values("fairymax", "gnuchess", "phalanx", "sjeng", "hoichess"));
INSTANTIATE_TEST_SUITE_P(Engines, ProbedDefinition, testing::Values("fairymax", "gnuchess", "phalanx", "sjeng", "hoichess"));

// Through the probed file a GUI sees every option Fairy-Max declares (those that would end games
// on their own stand commented out in the file), and its settings reach Fairy-Max as its own
// commands.
TEST(ProbedDefinition, FairyMaxOffersItsOptionsAndTakesThemAsItsOwnCommands) {
  const char* const fairymax = "/usr/games/fairymax";
  if (!fs::exists(fairymax)) GTEST_SKIP() << fairymax << " is not installed";
  const std::string eng = probedDefinition("fairymax");
  ASSERT_FALSE(eng.empty());
  const std::string file = testing_support::readFile(eng);

  // What Fairy-Max itself declares.
  std::vector<std::string> declared;
  {
    testing_support::ChildProcess engine(testFolder("fairymax-features"), {fairymax});
    engine.send("xboard");
    engine.send("protover 2");
    for (const std::string& l : engine.readUntil("feature done=1", 10000)) {
      for (const adapter::FeaturePair& p : adapter::parseFeatureLine(l)) {
        adapter::EngineOptionFeature o;
        if (p.name == "option" && adapter::readOptionFeature(p.value, o)) declared.push_back(o.name);
      }
    }
    engine.send("quit");
  }
  ASSERT_GE(declared.size(), 10u);

  const std::string dir = runFolderCopy("fairymax-options");
  testing_support::ChildProcess gui{dir, {dir + "/Vornak", eng}};
  gui.send("setoption name Logfile value true");
  gui.send("uci");
  const std::vector<std::string> uci = gui.readUntil("uciok", 10000);
  for (const std::string& name : declared) {
    const bool offered = std::any_of(uci.begin(), uci.end(), [&](const std::string& l) {
      return l.rfind("option name " + name + " type ", 0) == 0;
    });
    const bool leftOut = file.find("\n; " + name + "=option " + name) != std::string::npos;
    EXPECT_TRUE(offered || leftOut) << name;
    if (leftOut) {
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_TRUE(lower.find("resign") != std::string::npos || lower.find("draw") != std::string::npos)
          << name << " is left out, but it neither resigns nor claims draws";
    }
  }
  gui.send("isready");
  EXPECT_FALSE(gui.readUntil("readyok", 30000).empty());
  gui.send("setoption name Multi-PV Margin value 30");
  gui.send("setoption name Clear Hash");
  gui.send("setoption name Hash value 32");
  gui.send("isready");
  EXPECT_FALSE(gui.readUntil("readyok", 10000).empty());
  gui.send("quit");
  EXPECT_TRUE(gui.waitExit(10000));
  const std::string log = testing_support::readFile(dir + "/Vornak.log");
  for (const char* sent : {"S< memory 64", "S< option Multi-PV Margin=30", "S< option Clear Hash", "S< memory 32"}) {
    EXPECT_NE(log.find(sent), std::string::npos) << sent;
  }
  // Fairy-Max took them: it refused none.
  EXPECT_EQ(log.find("Error"), std::string::npos);
}

// One UCI session with the bundled engine, for the tests below.
struct Session {
  std::string dir = runFolderCopy("session");
  testing_support::ChildProcess gui{dir, {dir + "/Vornak"}};

  Session() {
    testing_support::writeFile(dir + "/Vornak.eng",
                               testing_support::readFile(dir + "/Vornak.eng") + "\n[OPTIONS]\nLogfile=true\n");
    gui.send("uci");
    EXPECT_FALSE(gui.readUntil("uciok", 10000).empty());
    gui.send("isready");
    const auto ready = gui.readUntil("readyok", 30000);
    EXPECT_TRUE(!ready.empty() && ready.back() == "readyok");
  }
  ~Session() {
    gui.send("quit");
    int status = -1;
    EXPECT_TRUE(gui.waitExit(10000, &status));
    EXPECT_EQ(status, 0);
  }
  // Lines up to "bestmove"; the last is that line, or missing when it never came.
  std::vector<std::string> untilBest(int timeoutMs) { return gui.readUntil("bestmove", timeoutMs); }
  std::string log() { return testing_support::readFile(dir + "/Vornak.log"); }
};

int scoredLines(const std::vector<std::string>& lines) {
  int n = 0;
  for (const std::string& l : lines)
    if (l.rfind("info ", 0) == 0 && l.find(" score ") != std::string::npos && l.find(" pv ") != std::string::npos) ++n;
  return n;
}

std::string bestMoveOf(const std::string& line) {
  std::istringstream words(line);
  std::string word, move;
  words >> word >> move;
  return word == "bestmove" ? move : "";
}

TEST(Product, InfiniteAnalysisEndsOnStop) {
  Session s;
  s.gui.send("position startpos moves e2e4");
  s.gui.send("go infinite");
  std::vector<std::string> lines = s.untilBest(1500);
  ASSERT_TRUE(lines.empty() || lines.back().rfind("bestmove", 0) != 0) << "moved during an infinite search";
  EXPECT_GT(scoredLines(lines), 0);
  s.gui.send("stop");
  const auto rest = s.untilBest(5000);
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.back().rfind("bestmove ", 0), 0u) << rest.back();
  EXPECT_NE(s.log().find("S< analyze"), std::string::npos);
  // Play goes on from the analysed position.
  s.gui.send("position startpos moves e2e4 e7e5");
  s.gui.send("go wtime 10000 btime 10000");
  const auto played = s.untilBest(10000);
  ASSERT_FALSE(played.empty());
  EXPECT_TRUE(legalAfter(adapter::START_FEN, "e2e4 e7e5", bestMoveOf(played.back()))) << played.back();
}

TEST(Product, PonderThenPonderhit) {
  // Out of the book, so the engine searches and reports.
  const std::string fen = "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10";
  Session s;
  s.gui.send("position fen " + fen + " moves c3b5");
  s.gui.send("go ponder wtime 20000 btime 20000");
  const auto pondering = s.untilBest(800);
  ASSERT_TRUE(pondering.empty() || pondering.back().rfind("bestmove", 0) != 0) << "moved while pondering";
  s.gui.send("ponderhit");
  const auto lines = s.untilBest(25000);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(legalAfter(fen, "c3b5", bestMoveOf(lines.back()))) << lines.back();
  EXPECT_GT(scoredLines(pondering) + scoredLines(lines), 0);
}

// A GUI killed outright takes no adapter down cleanly: the engine, analysing or pondering,
// then sees its input end and ends too, instead of searching on for nobody.
TEST(Product, TheEngineEndsWhenItsAdapterIsKilled) {
  const std::string fen = "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10";
  for (const char* go : {"go infinite", "go ponder wtime 20000 btime 20000"}) {
    const std::string dir = runFolderCopy("orphan");
    testing_support::ChildProcess gui{dir, {dir + "/Vornak"}};
    gui.send("uci");
    ASSERT_FALSE(gui.readUntil("uciok", 10000).empty());
    gui.send("isready");
    ASSERT_EQ(gui.readUntil("readyok", 30000).back(), "readyok");
    const std::vector<int> engines = testing_support::childrenOf(gui.pid());
    ASSERT_EQ(engines.size(), 1u);
    gui.send("position fen " + fen + " moves c3b5");
    gui.send(go);
    const auto searching = gui.readUntil("bestmove", 1000);
    ASSERT_TRUE(searching.empty() || searching.back().rfind("bestmove", 0) != 0) << go;
    kill(gui.pid(), SIGKILL);
    EXPECT_TRUE(gui.waitExit(5000));
    const bool ended =
        testing_support::pollUntil([&] { return !testing_support::processRunning(engines[0]); }, 5000ms, 20ms);
    EXPECT_TRUE(ended) << go;
    if (!ended) testing_support::killHard(engines[0]);
  }
}

TEST(Product, CastlingAndPromotionMovesReachTheEngine) {
  Session s;
  // Both sides castle, then White takes the h8 rook promoting; Black takes the queen back.
  s.gui.send("position fen r3k2r/6P1/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8 g7h8q");
  s.gui.send("go wtime 5000 btime 5000");
  auto lines = s.untilBest(10000);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(bestMoveOf(lines.back()), "d8h8") << lines.back();
  const std::string log = s.log();
  for (const char* sent : {"S< e1g1", "S< e8c8", "S< g7h8q"}) EXPECT_NE(log.find(sent), std::string::npos) << sent;
  EXPECT_EQ(log.find("Illegal move"), std::string::npos);
  // The engine's own promotion comes back with its piece letter.
  s.gui.send("position fen 8/P7/8/8/8/8/k7/4K3 w - - 0 1");
  s.gui.send("go wtime 5000 btime 5000");
  lines = s.untilBest(10000);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(bestMoveOf(lines.back()), "a7a8q") << lines.back();
}


// `make install` puts the programs in bin and their files in share; the
// installed adapter then runs from an empty working folder, which gets the
// logs, and its Help button hands the installed page to the desktop.
TEST(Product, InstalledProgramsRunFromAnyFolder) {
  const std::string prefix = testFolder("prefix");
  const std::string install = std::string("'") + CMAKE_COMMAND + "' --install '" + BUILD_DIR + "' --prefix '" + prefix +
                              "' >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0);
  const std::string work = testFolder("work");
  const std::string desktop = testFolder("desktop");
  testing_support::writeFile(desktop + "/xdg-open", "#!/bin/sh\necho \"$1\" > '" + work + "/opened'\n");
  fs::permissions(desktop + "/xdg-open", fs::perms::owner_all);
  const std::string page = prefix + "/share/vornak/Vornak.html";
  ASSERT_TRUE(fs::exists(page));

  for (const bool withDesktop : {true, false}) {
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    setenv("PATH", withDesktop ? desktop.c_str() : "/nonexistent", 1);
    testing_support::ChildProcess gui(work, {prefix + "/bin/Vornak"});
    setenv("PATH", saved.c_str(), 1);
    gui.send("setoption name Logfile value true");
    gui.send("uci");
    const auto id = gui.readUntil("uciok", 10000);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(id.front(), "id name Zelvik 0.7c");
    gui.send("isready");
    EXPECT_EQ(gui.readUntil("readyok", 30000).back(), "readyok");
    gui.send("position startpos moves e2e4");
    gui.send("go wtime 5000 btime 5000");
    const auto lines = gui.readUntil("bestmove", 10000);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(legalAfter(adapter::START_FEN, "e2e4", bestMoveOf(lines.back()))) << lines.back();
    gui.send("setoption name Help");
    if (withDesktop) {
      EXPECT_TRUE(testing_support::pollUntil([&] { return fs::exists(work + "/opened"); }, 5000ms, 20ms));
      EXPECT_EQ(testing_support::readFile(work + "/opened"), page + "\n");
    }
    gui.send("quit");
    int status = -1;
    EXPECT_TRUE(gui.waitExit(10000, &status));
    EXPECT_EQ(status, 0);
    const std::string log = testing_support::readFile(work + "/Vornak.log");
    EXPECT_NE(log.find("-- Opening the help file " + page), std::string::npos);
    EXPECT_EQ(log.find("Could not open the help file") == std::string::npos, withDesktop) << log;
    fs::remove(work + "/Vornak.log");
  }
  // The engine ran in the working folder too: its trace is there.
  EXPECT_TRUE(fs::exists(work + "/log.txt"));
}

}  // namespace
}  // namespace product
