// "Vornak --probe" against the scripted engine: the file it writes, what that file offers the
// GUI and sends the engine, and the engines it must give up on within its time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "harness.h"

using namespace testing_support;

namespace {

// Holds the outcome of one probe run: the file's lines as printed, the adapter's stderr, the exit
// status (-1 until waitExit fills it in) and the wall time.
struct Probe {
  std::vector<std::string> lines;  // the file written
  std::string error;
  int status = -1;
  double seconds = 0;
};

// The inner block ends the AdapterRun before the clock stops and before stderr is read, so the
// measured seconds include the run's teardown.
Probe probe(const std::string& dir, const std::string& commandLine) {
  const auto start = std::chrono::steady_clock::now();
  Probe p;
  {
    AdapterRun run(dir, "--probe " + commandLine);
    std::string line;
    while (run.readLine(line, 60000)) p.lines.push_back(line);
    // Lines are read until readLine gives up, after at most 60 s of silence; only then is the exit
    // awaited.
    EXPECT_TRUE(run.waitExit(5000, &p.status));
  }
  p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  p.error = readFile(dir + "/adapter.stderr");
  return p;
}

// Answers every position the probe sets up, as an engine that scores mates 29000 - plies would.
const char* const PLAYS =
    "on setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1: 1 28999 5 100 d1d8\\nmove d1d8\n"
    "on setboard 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1: 3 28997 5 100 a2a7 h8g8 b1b8\\nmove a2a7\n"
    "on setboard k7/6p1/1K6/8/8/8/8/7R b - - 0 1: 2 -28998 5 100 a8b8 h1h8\\nmove a8b8\n"
    "on setboard 4k3/pppppppp/8/8/8/8/PPPPPPPP/3QK3 b - - 0 1: 4 -880 5 100 a7a6\\nmove a7a6\n"
    "on setboard r1bq1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10: move h2h3\n"
    "on analyze: 1 12 5 100 h2h3\n";

}  // namespace

TEST(Probe, WritesTheEngineFeaturesAndOptionsThatVornakThenOffers) {
  const std::string dir = makeTempDir("probe");
  const std::string script = dir + "/engine.script";
  // Features arrive over several protover replies with a 1.5 s pause before done=1, so the probe
  // must wait for done. The engine refuses "computer" with an error, which the file reports as
  // Computer=false plus a note.
  writeFile(script,
            std::string("on protover 2: feature myname=\"Scripted Probe 2.0\" ping=1 setboard=1 memory=1 smp=1 "
                        "egt=\"syzygy\" done=0\n"
                        "on protover 2: feature option=\"Multi-PV -spin 1 1 8\" option=\"Clear Hash -button\" "
                        "option=\"Style -combo Solid /// *Normal /// Risky\" option=\"Hash -spin 16 1 64\"\n"
                        "on protover 2: feature option=\"My Long Name -string hello world\" option=\"Strict -check 1\" "
                        "option=\"Save Now -save\" option=\"Tables -path /tmp\" option=\"Slide -slider 3 0 9\" "
                        "option=\"Resign -check 0\" option=\"Defaults -reset\" option=\"Book -file book.bin\"\n"
                        "on protover 2: @sleep 1500\n"
                        "on protover 2: feature done=1\n"
                        "on ping 1: pong 1\n"
                        "on computer: Error (unknown command): computer\n") +
                PLAYS);
  const Probe p = probe(dir, fakeEnginePath() + " " + script);
  ASSERT_EQ(p.status, 0) << p.error;
  const auto has = [&](const std::string& l) { return contains(p.lines, l); };
  // The engine's own Hash option collides with the adapter's Hash, so it is renamed "Hash
  // (engine)". The starred combo entry becomes the default, -save and -reset become buttons, -path
  // and -file become strings, and -slider becomes a spin. Resign appears only as a "; " line, so
  // it is not offered.
  for (const char* expected :
       {"[ENGINE]", "Name=Scripted Probe 2.0", "Visible=Hash,Logfile,Extras", "[OPTIONS]", "Protocol=2",
        "InitTime=3", "Edit=setboard", "MateScore=29000", "WhiteScore=false", "Ponder=false", "Computer=false",
        "Analyze=true", "HashCommand=memory %i", "Hash=64", "[EXTRAS]", "Threads=cores %i|spin|1|1|64",
        "SyzygyPath=egtpath syzygy %s|string", "Multi-PV=option Multi-PV=%i|spin|1|1|8",
        "Clear Hash=option Clear Hash|button", "Style=option Style=%s|combo|Normal|Solid|Normal|Risky",
        "Hash (engine)=option Hash=%i|spin|16|1|64", "My Long Name=option My Long Name=%s|string|hello world",
        "Strict=option Strict=%s|check|true|0|1", "Save Now=option Save Now|button",
        "Tables=option Tables=%s|string|/tmp", "Slide=option Slide=%i|spin|3|0|9",
        "Defaults=option Defaults|button", "Book=option Book=%s|string|book.bin",
        "; Resign=option Resign=%s|check|false|0|1", "; It answers \"computer\" with \"Error (unknown command): computer\"."}) {
    EXPECT_TRUE(has(expected)) << expected;
  }
  // The Program line must carry the exact command that was probed.
  EXPECT_TRUE(has("Program=" + fakeEnginePath() + " " + script));

  // The file as Vornak's: every option reaches the GUI, and each setting the engine as its own command.
  std::string file;
  for (const std::string& l : p.lines) file += l + "\n";
  EngineFolder folder("probed", std::string(FEATURES), "");
  writeFile(folder.dir + "/probed.eng", file);
  // The fake engine records what it receives in this file; removing it first means only this run's
  // lines are checked.
  const std::string record = script + ".rec";
  std::filesystem::remove(record);
  AdapterRun run(folder.dir, "probed.eng");
  // Turning the log on makes Vornak.log available for the count at the end.
  run.send("setoption name Logfile value true");
  run.send("uci");
  const std::vector<std::string> uci = run.readUntil("uciok", 5000);
  for (const char* expected :
       {"id name Scripted Probe 2.0", "option name Threads type spin default 1 min 1 max 64",
        "option name My Long Name type string default hello world", "option name Hash (engine) type spin default 16 min 1 max 64",
        "option name Style type combo default Normal var Solid var Normal var Risky",
        "option name Hash type spin default 64 min 0 max 256"}) {
    EXPECT_TRUE(contains(uci, expected)) << expected;
  }
  run.send("isready");
  // Startup includes the engine's 1.5 s pause, hence the longer wait.
  EXPECT_FALSE(run.readUntil("readyok", 10000).empty());
  for (const char* l : {"setoption name Multi-PV value 4", "setoption name Clear Hash", "setoption name Threads value 2",
                        "setoption name Hash value 128", "setoption name My Long Name value good night",
                        "setoption name SyzygyPath value /tb"}) {
    run.send(l);
  }
  // "memory 64" comes from the file's Hash=64 at startup, before any setoption. The Clear Hash
  // button is sent with no value.
  for (const char* expected : {"memory 64", "option Multi-PV=4", "option Clear Hash", "cores 2", "memory 128",
                               "option My Long Name=good night", "egtpath syzygy /tb"}) {
    EXPECT_TRUE(waitFor([&] { return contains(receivedLines(record), expected); }, 3000)) << expected;
  }
  run.send("quit");
  // Quitting first lets the log be complete before it is read.
  EXPECT_TRUE(run.waitExit(8000));
  // What the file leaves unused on purpose is named in the log, once.
  const std::vector<std::string> log = logBodies(readLines(folder.dir + "/Vornak.log"));
  // The note must appear exactly once: naming the unused Resign option is required, and repeating
  // it fails the test.
  EXPECT_EQ(std::count(log.begin(), log.end(),
                       "-- The engine offers what the definition file does not use: option \"Resign\". \"Vornak --probe "
                       "PROGRAM\" writes a definition file that uses it."),
            1);
}

// Protocol 1: no features at all. The file still starts it.
TEST(Probe, AnEngineThatAnnouncesNothingStillGetsAUsableFile) {
  const std::string dir = makeTempDir("probe-silent-features");
  const std::string script = dir + "/engine.script";
  writeFile(script, PLAYS);
  const Probe p = probe(dir, fakeEnginePath() + " " + script);
  ASSERT_EQ(p.status, 0) << p.error;
  // With no features at all, the probe falls back to protocol 1 and still finds setboard and the
  // mate score by playing the positions in PLAYS.
  for (const char* expected : {"Protocol=1", "Edit=setboard", "MateScore=29000", "Visible=Computer,Logfile"}) {
    EXPECT_TRUE(contains(p.lines, expected)) << expected;
  }
  std::string file;
  for (const std::string& l : p.lines) file += l + "\n";
  writeFile(dir + "/probed.eng", file);
  const std::string record = script + ".rec";
  std::filesystem::remove(record);
  AdapterRun run(dir, "probed.eng");
  run.send("uci");
  EXPECT_FALSE(run.readUntil("uciok", 5000).empty());
  run.send("isready");
  EXPECT_FALSE(run.readUntil("readyok", 10000).empty());
  // This is the first position in PLAYS, so the script answers d1d8.
  run.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  run.send("go movetime 500");
  const std::vector<std::string> reply = run.readUntil("bestmove d1d8", 5000);
  EXPECT_FALSE(reply.empty());
  // The engine must have been sent "xboard" by the adapter built from the probed file.
  EXPECT_TRUE(contains(receivedLines(record), "xboard"));
  run.send("quit");
  EXPECT_TRUE(run.waitExit(8000));
}

// What the probe cannot work with ends it with a message and status 1, in bounded time.
TEST(Probe, GivesUpOnEnginesThatDoNotStartEndOrSayNothing) {
  struct Row {
    const char* what;
    const char* script;  // null: a program that does not exist
    const char* message;
  };
  // There are four rows: a missing program, a crash at start, a crash only once a search begins
  // after done=1, and an engine that never answers. Each row names the text expected on stderr.
  const Row rows[] = {
      {"missing", nullptr, "cannot start"},
      {"crash", "start: @crash\n", "ended"},
      {"crash-in-search", "on protover 2: feature done=1\non go: @crash\n", "ended"},
      {"silent", "# reads and says nothing\n", "said nothing"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string dir = makeTempDir(std::string("probe-") + r.what);
    std::string command = dir + "/no-such-engine";
    // With a null script, the command points at a path that does not exist.
    if (r.script != nullptr) {
      writeFile(dir + "/engine.script", r.script);
      command = fakeEnginePath() + " " + dir + "/engine.script";
    }
    const Probe p = probe(dir, command);
    EXPECT_EQ(p.status, 1);
    EXPECT_TRUE(p.lines.empty());
    EXPECT_NE(p.error.find(r.message), std::string::npos) << p.error;
    // Each row must finish within 40 s, even though probe() would itself wait up to 60 s for a
    // line.
    EXPECT_LT(p.seconds, 40);
  }
}
