// Whole-program tests: the real Vornak binary, a scripted xboard engine as
// its child, real pipes in both directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include <signal.h>

#include "adapter/runtime/version.h"
#include "harness.h"

using namespace testing_support;

namespace {

}  // namespace

// Checks the whole start-up: answers to uci before and after the engine starts, the exact commands
// the engine receives, and the log's headers, first and last lines.
TEST(AdapterProcess, StartGreetInitialiseAndQuit) {
  // Hash=3 through HashFormula hash*1024+1 gives the "memory 3073" expected below, and the extra
  // option Threads set to 4 in [OPTIONS] gives "cores 4".
  EngineFolder s("lifecycle", FEATURES,
          "Logfile=true\nInitString=book off\\nrandom\nHashCommand=memory\nHash=3\n"
          "HashFormula=hash*1024+1\n",
          "[EXTRAS]\nThreads=cores %i|spin|1|1|8\n[OPTIONS]\nThreads=4\n");
  AdapterRun run(s.dir, "");
  run.send("uci");
  auto reply = run.readUntil("uciok", 5000);
  ASSERT_FALSE(reply.empty());
  EXPECT_EQ(reply[0], "id name Fake");
  EXPECT_EQ(reply[1], "id author Tests");
  run.send("isready");
  std::string line;
  ASSERT_TRUE(run.readLine(line, 5000));
  EXPECT_EQ(line, "readyok");
  // Once the engine has announced myname, a second uci reports that name, quoted.
  run.send("uci");
  reply = run.readUntil("uciok", 5000);
  ASSERT_FALSE(reply.empty());
  EXPECT_EQ(reply[0], "id name \"Fake Engine\"");
  run.send("quit");
  int status = -1;
  ASSERT_TRUE(run.waitExit(8000, &status));
  EXPECT_EQ(status, 0);

  // The escaped InitString "book off\nrandom" arrives as two commands, after "level 0 5 0" and
  // before "post".
  const std::vector<std::string> expected = {
      "xboard", "protover 2", "accepted myname", "accepted usermove", "accepted done", "new",
      "level 0 5 0", "book off", "random", "post", "memory 3073", "hard", "cores 4", "quit"};
  EXPECT_EQ(s.received(), expected);

  const auto log = s.log();
  ASSERT_FALSE(log.empty());
  // A header is a time stamp with three decimals, a colon and one word.
  static const std::regex header(R"(^\d+\.\d{3}: \S+ )");
  // Every line has its header, but for the second lines of two-line texts.
  for (const auto& l : log) {
    // The two-line texts here are "xboard" with "protover 2" and the init string "book off" with
    // "random".
    if (!l.empty() && l != "protover 2" && l != "random") {
      EXPECT_TRUE(std::regex_search(l, header)) << l;
    }
  }
  const auto bodies = Bodies(log);
  EXPECT_EQ(bodies.front(), std::string("** Adapter: ") + adapter::NAME_VERSION);
  EXPECT_TRUE(Contains(bodies, "S- Starting server: " + FakeEnginePath() + " " + s.script));
  EXPECT_TRUE(Contains(bodies, "S< xboard"));
  EXPECT_TRUE(Contains(bodies, "S> feature myname=\"Fake Engine\" usermove=1 done=1"));
  EXPECT_TRUE(Contains(bodies, "C< readyok"));
  // The log ends with the engine's exit, logged as code 109 after the quit.
  EXPECT_EQ(bodies.back(), "-- Server closed connection. Code: 109");
}

// Each case ends the adapter a different way and checks its exit status, the last line the GUI
// saw, and the reason in the log.
TEST(AdapterProcess, ExitReasons) {
  struct Case {
    const char* tag;
    const char* script;
    const char* program;  // empty: the scripted engine
    std::vector<std::string> input;
    bool closeInput;
    const char* reason;
    const char* guiLine;  // expected last GUI line, or empty
    // Only the engine-exits case expects the adapter to end with status 1.
    int status = 0;
  };
  const Case cases[] = {
      {"gui-closes", FEATURES, "", {"uci"}, true, "-- Client closed connection. Code: 109", "uciok"},
      {"no-program", FEATURES, "<empty>", {"isready"}, false, "-- Couldn't start server",
       "info string Error starting engine."},
      {"missing-program", FEATURES, "/nonexistent/engine", {"isready"}, false,
       "-- Couldn't start server", "info string Error starting engine."},
      {"quit-before-start", FEATURES, "", {"quit"}, false, "-- Couldn't start server", ""},
      {"engine-exits", "on new: @exit 0\n", "", {"isready"}, false,
       "-- Server closed connection. Code: 109", "info string The engine ended unexpectedly; Vornak ends with it.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EngineFolder s(c.tag, c.script, "Logfile=true\n");
    // Writing Vornak.eng replaces the folder's definition, so Program names what the case wants
    // started.
    if (*c.program != 0) {
      writeFile(s.dir + "/Vornak.eng",
                std::string("[OPTIONS]\nProgram=") + c.program + "\nLogfile=true\nInitTime=0\n");
    }
    AdapterRun run(s.dir, "");
    for (const auto& l : c.input) run.send(l);
    if (c.closeInput) run.closeInput();
    std::string line;
    std::vector<std::string> lines;
    int status = -1;
    while (run.readLine(line, 3000)) lines.push_back(line);
    ASSERT_TRUE(run.waitExit(8000, &status));
    EXPECT_EQ(status, c.status);
    // The engine's end and the answer to isready race: both come, in either order.
    if (*c.guiLine == 0) {
      // An empty guiLine means the GUI must get no output at all.
      EXPECT_TRUE(lines.empty()) << lines.front();
    } else {
      EXPECT_TRUE(Contains(lines, c.guiLine)) << (lines.empty() ? "no line" : lines.back());
    }
    const auto log = s.log();
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(Contains(Bodies(log), c.reason));
  }
}

// Log lines are held in a buffer until the first isready. With Logfile off at that point the
// buffer is discarded, so the file begins with the quit that follows the later switch, and the
// version banner never reaches it.
TEST(AdapterProcess, LogBufferDroppedAtFirstIsReadyWithoutLogfile) {
  EngineFolder s("nolog", FEATURES, "");
  {
    AdapterRun run(s.dir, "");
    run.send("uci");
    ASSERT_FALSE(run.readUntil("uciok", 5000).empty());
    run.send("isready");
    ASSERT_FALSE(run.readUntil("readyok", 5000).empty());
    // Switched on after the first "isready": the buffer is gone, logging starts now.
    run.send("setoption name Logfile value true");
    run.send("quit");
    ASSERT_TRUE(run.waitExit(8000));
  }
  const auto bodies = Bodies(s.log());
  ASSERT_FALSE(bodies.empty());
  EXPECT_EQ(bodies.front(), "C> quit");
  EXPECT_FALSE(Contains(bodies, std::string("** Adapter: ") + adapter::NAME_VERSION));
}

// A GUI that floods us before the first "isready" is logged up to a bound, then counted.
TEST(AdapterProcess, LogBufferIsBoundedBeforeTheFirstIsReady) {
  EngineFolder s("floodlog", FEATURES, "");
  {
    AdapterRun run(s.dir, "");
    std::string flood;
    // The flood's bodies alone come to about 1.11 million characters (720,000 for the fixed words,
    // 388,890 for the numbers). Staying under 1,100,000 bytes, headers included, proves part of it
    // was dropped.
    for (int i = 0; i < 80000; ++i) flood += "debug on " + std::to_string(i) + "\n";
    run.send(flood + "setoption name Logfile value true");
    run.send("quit");
    ASSERT_TRUE(run.waitExit(20000));
  }
  const std::vector<std::string> log = s.log();
  size_t bytes = 0;
  for (const std::string& line : log) bytes += line.size();
  EXPECT_LT(bytes, 1100000u);
  const std::vector<std::string> bodies = Bodies(log);
  ASSERT_FALSE(bodies.empty());
  EXPECT_TRUE(Contains(bodies, "C> debug on 0"));
  EXPECT_TRUE(Contains(bodies, "C> quit"));
  bool counted = false;
  // A note with the count of dropped lines stands in for the lines not logged.
  for (const std::string& b : bodies) counted |= b.find(" earlier lines not logged") != std::string::npos;
  EXPECT_TRUE(counted);
}

// The engine first says done=0, sleeps two seconds, then says done=1; "new" must wait for it but
// not much longer.
TEST(AdapterProcess, WaitsForDoneThenGoesOn) {
  // done=0, then done=1 two seconds later: "new" follows soon after done=1.
  EngineFolder s("done-late",
          "on protover 2: feature done=0\non protover 2: @sleep 2000\n"
          "on protover 2: feature done=1\n",
          "");
  AdapterRun run(s.dir, "");
  run.send("isready");
  ASSERT_FALSE(run.readUntil("readyok", 10000).empty());
  ASSERT_TRUE(Received(s, "hard"));
  const auto timed = TimedLines(s.record);
  long protover = -1, done = -1, fresh = -1;
  for (const auto& [ms, l] : timed) {
    if (l == "protover 2") protover = ms;
    // Only an acceptance more than 1.5 s after protover counts, which skips the one for done=0.
    if (l == "accepted done" && done < 0 && ms > protover + 1500) done = ms;
    if (l == "new") fresh = ms;
  }
  ASSERT_GE(protover, 0);
  ASSERT_GE(done, 0);
  // "new" comes at least 2000 ms after protover and at most 1500 ms after the late acceptance.
  EXPECT_GE(fresh, protover + 2000);
  EXPECT_LE(fresh, done + 1500);
}

// A silent engine gets "new" after about one second, 950 to 1600 ms. An engine that says done=0
// and never follows it gets it at the 60-second cap, 59 to 62 s; hence the 70-second read.
TEST(AdapterProcess, GreetingWaitsWithoutDone) {
  // The engine never completes its list (or says nothing at all): "new"
  // follows the greeting after the one-second wait, or after 60 s at most.
  const std::tuple<const char*, const char*, long, long> cases[] = {
      {"silent", "", 950, 1600},
      {"done-never", "on protover 2: feature done=0\n", 59000, 62000},
  };
  for (const auto& [tag, script, low, high] : cases) {
    SCOPED_TRACE(tag);
    EngineFolder s(tag, script, "");
    AdapterRun run(s.dir, "");
    run.send("isready");
    ASSERT_FALSE(run.readUntil("readyok", 70000).empty());
    ASSERT_TRUE(Received(s, "hard"));
    long protover = -1, fresh = -1;
    for (const auto& [ms, l] : TimedLines(s.record)) {
      if (l == "protover 2") protover = ms;
      if (l == "new") fresh = ms;
    }
    EXPECT_GE(fresh - protover, low);
    EXPECT_LE(fresh - protover, high);
  }
}

// With Delay=100, each command to the engine after the first write waits about 100 ms.
TEST(AdapterProcess, DelaySpacesEngineCommands) {
  EngineFolder s("delay", FEATURES, "Delay=100\n");
  AdapterRun run(s.dir, "");
  run.send("isready");
  ASSERT_FALSE(run.readUntil("readyok", 8000).empty());
  ASSERT_TRUE(Received(s, "hard"));
  const auto timed = TimedLines(s.record);
  ASSERT_GE(timed.size(), 5u);
  // "xboard" and "protover 2" travel in one write; every later line is
  // spaced. Arrival times jitter, so single gaps get some slack and the whole
  // span none to speak of.
  for (size_t i = 2; i < timed.size(); ++i) {
    // Each single gap is allowed 60 ms, 40 below the delay, for arrival jitter.
    EXPECT_GE(timed[i].first - timed[i - 1].first, 60) << timed[i].second;
  }
  const long span = timed.back().first - timed[2].first;
  // From index 2 to the last line there are size - 3 gaps. With 10 lines that is 7 gaps, so the
  // span must be at least 680 ms.
  EXPECT_GE(span, static_cast<long>(timed.size() - 3) * 100 - 20);

  // A list of moves goes in one write: twenty moves cost one wait, not two seconds.
  run.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 "
           "b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 c6a5 b3c2 c7c5");
  run.send("go movetime 200");
  ASSERT_TRUE(Received(s, "usermove c7c5"));
  long first = -1, last = -1;
  for (const auto& [ms, l] : TimedLines(s.record)) {
    if (l == "usermove e2e4") first = ms;
    if (l == "usermove c7c5") last = ms;
  }
  ASSERT_GE(first, 0);
  // All twenty usermove lines arrive within 100 ms, so the delay applies once per write, not per
  // move.
  EXPECT_LT(last - first, 100);
}

// An engine that ignores "quit" is ended either way, so that neither it nor the adapter
// waiting for its output outlives the GUI's quit: at once after the 5 s wait with
// TERMINATEHARD, else after its input is closed and 2 s more (this one ignores that too).
TEST(AdapterProcess, AnEngineThatIgnoresQuitIsEnded) {
  // TERMINATEHARD ends the engine 5 s after quit, within the 9 s wait; without it, ending takes 5
  // s, closed input and 2 s more, within 11 s.
  for (const bool hard : {true, false}) {
    SCOPED_TRACE(hard ? "TERMINATEHARD" : "soft");
    EngineFolder s(hard ? "hard" : "soft", std::string(FEATURES) + "ignore quit\n",
                   hard ? "TERMINATEHARD=true\nLogfile=true\n" : "Logfile=true\n");
    AdapterRun run(s.dir, "");
    run.send("isready");
    ASSERT_FALSE(run.readUntil("readyok", 5000).empty());
    // The scripted engine records its own process id, so the test can check that process
    // afterwards.
    const int engine = RecordedPid(s.record);
    ASSERT_GT(engine, 0);
    run.send("quit");
    ASSERT_TRUE(run.waitExit(hard ? 9000 : 11000));
    EXPECT_FALSE(ProcessRunning(engine));
    // Kills a leftover engine so that a failed case does not leave it running.
    if (ProcessRunning(engine)) KillHard(engine);
  }
}

// An engine that reads no input while it searches hears neither "?" nor "quit": once "?" has
// gone unanswered for a second, the adapter waits no longer than that for it to end.
TEST(AdapterProcess, QuitDuringTheSearchOfADeafEngineEndsWithinSeconds) {
  // Quit during the search, and just after the adapter answered for it by the clock.
  for (const char* go : {"go wtime 60000 btime 60000", "go wtime 1000 btime 1000"}) {
    SCOPED_TRACE(go);
    // The engine sleeps nine seconds on go without reading, so it hears nothing during the search.
    EngineFolder s("deaf", std::string(FEATURES) + "on go: @sleep 9000\n", "Logfile=true\n");
    AdapterRun run(s.dir, "");
    run.send("isready");
    ASSERT_FALSE(run.readUntil("readyok", 5000).empty());
    const int engine = RecordedPid(s.record);
    run.send("position startpos");
    run.send(go);
    // Waits for the first search line, so the later quit arrives while the engine is searching.
    ASSERT_FALSE(run.readUntil("info depth 1 score cp 1", 5000).empty());
    // With one second on the clock the adapter sends bestmove itself; the quit then follows that
    // answer.
    if (std::string(go).find("1000") != std::string::npos) {
      std::string line;
      while (run.readLine(line, 3000) && line.rfind("bestmove", 0) != 0) {
      }
      ASSERT_EQ(line.rfind("bestmove", 0), 0u) << line;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const auto start = std::chrono::steady_clock::now();
    run.send("quit");
    ASSERT_TRUE(run.waitExit(9000));
    // 3500 ms is far below the engine's nine-second sleep, so the adapter stopped waiting for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
    EXPECT_TRUE(WaitFor([&] { return !ProcessRunning(engine); }, 1000));
    if (ProcessRunning(engine)) KillHard(engine);
  }
}

// Closing the GUI's side of the pipe makes the adapter exit, sending quit to the engine as its
// last command.
TEST(AdapterProcess, GuiVanishingQuitsTheEngine) {
  EngineFolder s("vanish", FEATURES, "");
  AdapterRun run(s.dir, "");
  run.send("isready");
  ASSERT_FALSE(run.readUntil("readyok", 5000).empty());
  const int engine = RecordedPid(s.record);
  run.closeInput();
  ASSERT_TRUE(run.waitExit(8000));
  EXPECT_TRUE(WaitFor([&] { return !ProcessRunning(engine); }, 3000));
  EXPECT_EQ(s.received().back(), "quit");
}

TEST(AdapterProcess, ProgramPathWithBlanksAndArguments) {
  EngineFolder s("blanks", FEATURES, "");
  // A long folder name with blanks, unquoted in the command line.
  const std::string folder = s.dir + "/my engines/" + std::string(200, 'x');
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(FakeEnginePath(), folder + "/fake engine");
  std::filesystem::permissions(folder + "/fake engine", std::filesystem::perms::owner_all);
  writeFile(s.dir + "/Vornak.eng", "[OPTIONS]\nProgram=" + folder + "/fake engine " + s.script +
                                       " \"two words\" x\nInitTime=0\nHashOnCommandline=true\n"
                                       "HashCommand=-mem\nHash=64\n");
  AdapterRun run(s.dir, "");
  run.send("isready");
  ASSERT_FALSE(run.readUntil("readyok", 5000).empty());
  const auto rec = ReadLines(s.record);
  // The engine runs with its own folder as working directory; the quoted "two words" reaches it as
  // one argument.
  EXPECT_TRUE(Contains(rec, "cwd " + folder));
  EXPECT_TRUE(Contains(rec, "arg two words"));
  EXPECT_TRUE(Contains(rec, "arg x"));
  // With HashOnCommandline the hash command and its size arrive as two separate arguments.
  EXPECT_TRUE(Contains(rec, "arg -mem"));
  EXPECT_TRUE(Contains(rec, "arg 64"));
  run.send("quit");
  EXPECT_TRUE(run.waitExit(8000));
}

TEST(AdapterProcess, OptionsBecomeEngineCommands) {
  EngineFolder s("engine-options", FEATURES, "HashCommand=memory %i\n",
          "[EXTRAS]\n"
          "Style=style|combo|Normal|Solid|Normal|Risky\n"
          "Level=level|combo|2|1|2|3\n"
          "Setup=<readfile>|combo|none|openings|endgames\n"
          "Clear=clear|button\n"
          "Book=book|check|true|off|on\n"
          "Tag=tag|string\n"
          "Depth=depth %i|spin|5|1|20\n");
  // The readfile combo sends the chosen file's lines as commands, skipping the comment and the
  // blank line and trimming blanks, which gives "egtb on" and "resign 0".
  writeFile(s.dir + "/endgames.txt", "; comment\n\n  egtb on  \nresign 0\n");
  AdapterRun run(s.dir, "");
  run.send("isready");
  ASSERT_FALSE(run.readUntil("readyok", 5000).empty());
  for (const char* l : {"setoption name Style value 3", "setoption name Level value 3",
                        "setoption name Setup value 2", "setoption name Clear",
                        "setoption name Book value false", "setoption name Tag value <empty>",
                        "setoption name hash value 16", "setoption name HASH value 16",
                        "setoption name Ponder value false", "setoption name Noise value -1",
                        "setoption name Computer value true",
                        // values beyond the announced range are held to it
                        "setoption name Depth value 99", "setoption name Depth value 0",
                        "setoption name Hash value -1", "setoption name Hash value 4096", "isready"}) {
    run.send(l);
  }
  ASSERT_FALSE(run.readUntil("readyok", 5000).empty());
  run.send("quit");
  ASSERT_TRUE(run.waitExit(8000));
  auto got = s.received();
  const auto at = std::find(got.begin(), got.end(), "hard");
  ASSERT_NE(at, got.end());
  const std::vector<std::string> after(at + 1, got.end());
  // Depth is held to its announced range, 1 to 20, so 99 and 0 become "depth 20" and "depth 1";
  // Hash is held to 0 to 256 in the same way, so -1 and 4096 become "memory 0" and "memory 256".
  const std::vector<std::string> expected = {
      "style Risky", "level 3", "egtb on", "resign 0", "clear", "book off", "tag ",
      "memory 16",   "hard",    "easy",    "nopost",   "computer", "depth 20", "depth 1",
      "memory 0",    "memory 256", "quit"};
  EXPECT_EQ(after, expected);
}

TEST(AdapterProcess, AnnouncesOptionsWithPresetsVisibilityAndExtras) {
  // Presets in [OPTIONS] become the announced defaults: Hash 64, Ponder false, Priority Low,
  // LevelExtend Strict.
  EngineFolder s("announce", FEATURES, "Hash=64\nPonder=false\nLevelExtend=Strict\nPriority=Low\n",
          "[EXTRAS]\nThreads=threads %i|spin|1|1|8\nStyle=style|combo|Normal|Solid|Normal|Risky\n"
          "Clear=clear|button\nBook=book|check|true|off|on\nTag=tag|string\nBad=bad|check|true\n"
          "[ENGINE]\nVisible=Extras,Hash\nvisible=Ponder, LevelExtend ,Priority\n"
          "[OPTIONS]\nvisible=Program\n");
  AdapterRun run(s.dir, "");
  run.send("uci");
  const auto reply = run.readUntil("uciok", 5000);
  // Extras come first; then the built-ins named in the Visible lines follow in the built-in order,
  // which puts Priority before LevelExtend. Bad, a check with no command words, and Program are
  // not announced.
  const std::vector<std::string> expected = {
      "id name Fake",
      "id author Tests",
      "option name Threads type spin default 1 min 1 max 8",
      "option name Style type combo default Normal var Solid var Normal var Risky",
      "option name Clear type button",
      "option name Book type check default true",
      "option name Tag type string default <empty>",
      "option name Hash type spin default 64 min 0 max 256",
      "option name Ponder type check default false",
      "option name Priority type combo default Low var Normal var BelowNormal var Low",
      "option name LevelExtend type combo default Strict var Progressive var Strict var Failsafe var None",
      "uciok"};
  EXPECT_EQ(reply, expected);
  run.closeInput();
}

TEST(AdapterProcess, DefinitionFileFromArgumentsWithBlanks) {
  EngineFolder s("argfile", FEATURES, "");
  writeFile(s.dir + "/my engine.eng", "[engine]\nName=Spaced\n");
  {
    // A definition file named on the command line may contain a blank.
    AdapterRun run(s.dir, "my engine.eng");
    run.send("uci");
    const auto reply = run.readUntil("uciok", 5000);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[0], "id name Spaced");
  }
  {
    // A missing file falls back to Vornak.eng.
    AdapterRun run(s.dir, "missing.eng");
    run.send("uci");
    const auto reply = run.readUntil("uciok", 5000);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[0], "id name Fake");
  }
}

// "--help" and "--version" answer without reading the GUI's input; a definition file named
// like one is reached through its path.
TEST(AdapterProcess, HelpAndVersionAnswerAtOnce) {
  EngineFolder s("information", FEATURES, "");
  writeFile(s.dir + "/--help", "[engine]\nName=Named like an option\n");
  {
    AdapterRun run(s.dir, "--version");
    EXPECT_EQ(run.readUntil(adapter::NAME_VERSION, 5000), std::vector<std::string>{adapter::NAME_VERSION});
    int status = -1;
    EXPECT_TRUE(run.waitExit(5000, &status));
    EXPECT_EQ(status, 0);
  }
  {
    // --help is answered even when it follows a definition file argument.
    AdapterRun run(s.dir, "engines/x.eng --help");
    std::string first;
    ASSERT_TRUE(run.readLine(first, 5000));
    EXPECT_EQ(first, "Usage: Vornak [DEFINITION-FILE]");
    int status = -1;
    EXPECT_TRUE(run.waitExit(5000, &status));
    EXPECT_EQ(status, 0);
  }
  // Written as a path, a file called --help is read as a definition.
  AdapterRun run(s.dir, "./--help");
  run.send("uci");
  const auto reply = run.readUntil("uciok", 5000);
  ASSERT_FALSE(reply.empty());
  EXPECT_EQ(reply[0], "id name Named like an option");
}

TEST(AdapterProcess, PriorityReachesTheEngine) {
  // Root is needed because the adapter lowers its own nice value back to 0.
  if (geteuid() != 0) GTEST_SKIP() << "needs to lower nice values";
  EngineFolder s("priority", FEATURES, "Logfile=true\n");
  // The adapter is started at nice 10; the engine keeps that value while the adapter returns
  // itself to 0.
  AdapterRun run(s.dir, "", "nice -n 10");
  run.send("isready");
  ASSERT_FALSE(run.readUntil("readyok", 5000).empty());
  const int engine = RecordedPid(s.record);
  EXPECT_EQ(NiceOf(run.pid()), 0);  // the adapter runs itself at normal
  EXPECT_EQ(NiceOf(engine), 10);
  run.send("setoption name Priority value BelowNormal");
  // Setting BelowNormal moves the engine from nice 10 to 11.
  EXPECT_TRUE(WaitFor([&] { return NiceOf(engine) == 11; }, 6000));
  run.send("quit");
  ASSERT_TRUE(run.waitExit(8000));
  const auto bodies = Bodies(s.log());
  EXPECT_TRUE(Contains(bodies, "S- Priority class set to 16384"));
  EXPECT_TRUE(Contains(bodies, "S- Thread priority set to below normal"));
}

// Runs a real xboard engine if one is installed; the adapter must have exactly one child, and that
// child must be gone after quit.
TEST(AdapterProcess, ThirdPartyEngine) {
  const std::string fairymax = "/usr/games/fairymax";
  if (!std::filesystem::exists(fairymax)) GTEST_SKIP() << "fairymax is not installed";
  const std::string dir = MakeTempDir("fairymax");
  writeFile(dir + "/Vornak.eng", "[OPTIONS]\nProgram=" + fairymax + "\nInitTime=1\n");
  AdapterRun run(dir, "");
  run.send("uci");
  const auto reply = run.readUntil("uciok", 5000);
  ASSERT_FALSE(reply.empty());
  run.send("isready");
  std::string line;
  ASSERT_TRUE(run.readLine(line, 8000));
  EXPECT_EQ(line, "readyok");
  run.send("uci");
  const auto again = run.readUntil("uciok", 5000);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again[0], "id name \"Fairy-Max 5.0b\"");
  const std::vector<int> engines = ChildrenOf(run.pid());
  ASSERT_EQ(engines.size(), 1u);
  run.send("quit");
  int status = -1;
  ASSERT_TRUE(run.waitExit(8000, &status));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(WaitFor([&] { return !ProcessRunning(engines[0]); }, 2000));
}

TEST(AdapterProcess, TerminationSignalQuitsTheEngineInOrder) {
  EngineFolder s("sigterm", FEATURES, "Logfile=true\n");
  AdapterRun run(s.dir, "");
  run.send("isready");
  ASSERT_FALSE(run.readUntil("readyok", 5000).empty());
  const int engine = RecordedPid(s.record);
  // SIGTERM makes the adapter quit the engine and still exit with status 0.
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
  int status = -1;
  ASSERT_TRUE(run.waitExit(8000, &status));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(WaitFor([&] { return !ProcessRunning(engine); }, 3000));
  EXPECT_TRUE(Contains(Bodies(s.log()), "-- Terminated by signal 15"));
  EXPECT_TRUE(Contains(s.received(), "quit"));
}

TEST(AdapterProcess, BuiltInDefaultsAndALogSwitchedOnByTheGui) {
  // An empty folder has no definition file, so the built-in defaults are announced and no engine
  // can be started.
  const std::string dir = MakeTempDir("defaults");
  AdapterRun run(dir, "");
  run.send("uci");
  const auto reply = run.readUntil("uciok", 5000);
  const std::vector<std::string> expected = {
      "id name <empty>",
      "id author <empty>",
      "option name Program type string default <empty>",
      "option name InitString type string default <empty>",
      "option name Hash type spin default 2 min 0 max 256",
      "option name HashCommand type string default <empty>",
      "option name HashFormula type string default ",
      "option name HashOnCommandline type check default false",
      "option name InitTime type spin default 2 min 0 max 30",
      "option name Delay type spin default 0 min 0 max 1000",
      "option name MateScore type spin default 0 min 0 max 100000",
      "option name LevelType type spin default 1 min 1 max 2",
      "option name SlowDown type spin default 1 min 1 max 100",
      "option name Edit type combo default setboard var setboard var edit var cb-edit",
      "option name Ponder type check default true",
      "option name OwnBook type check default false",
      "option name ShowThinkingMove type check default false",
      "option name Analyze type check default true",
      "option name UseUndo type check default true",
      "option name WhiteScore type check default false",
      "option name Logfile type check default false",
      "option name Priority type combo default Normal var Normal var BelowNormal var Low",
      "option name RunIdle type check default false",
      "option name Computer type check default false",
      "option name SimulateHint type check default false",
      "option name LevelExtend type combo default None var Progressive var Strict var Failsafe var None",
      "option name Protocol type spin default 2 min 1 max 2",
      "option name Noise type spin default 0 min -1 max 99",
      "option name Help type button",
      "uciok"};
  EXPECT_EQ(reply, expected);
  // Blanks around a command are ignored, but the case of the command word matters.
  run.send("  setoption name Logfile value true  ");
  run.send("UCI");  // case matters: ignored
  run.send("isready");
  std::string line;
  ASSERT_TRUE(run.readLine(line, 5000));
  EXPECT_EQ(line, "info string Error starting engine.");
  int status = -1;
  ASSERT_TRUE(run.waitExit(8000, &status));
  EXPECT_EQ(status, 0);

  // The buffered start of the run reaches the file, stamps in order.
  const auto log = ReadLines(dir + "/Vornak.log");
  const auto bodies = Bodies(log);
  // The log holds the banner, "C> uci", one "C<" line per announced line, then five more: three
  // commands, the error reply and the failure, which gives expected.size() + 7.
  ASSERT_EQ(bodies.size(), expected.size() + 7);
  EXPECT_EQ(bodies[0], std::string("** Adapter: ") + adapter::NAME_VERSION);
  EXPECT_EQ(bodies[1], "C> uci");
  EXPECT_EQ(bodies[2], "C< id name <empty>");
  EXPECT_EQ(bodies[expected.size() + 1], "C< uciok");
  EXPECT_EQ(bodies[expected.size() + 2], "C> setoption name Logfile value true");
  EXPECT_EQ(bodies[expected.size() + 3], "C> UCI");
  EXPECT_EQ(bodies[expected.size() + 4], "C> isready");
  EXPECT_EQ(bodies[expected.size() + 5], "C< info string Error starting engine.");
  EXPECT_EQ(bodies[expected.size() + 6], "-- Couldn't start server");
  double last = 0;
  for (const auto& l : log) {
    // Each line starts with its seconds stamp, which atof reads up to the colon.
    const double stamp = std::atof(l.c_str());
    EXPECT_GE(stamp, last) << l;
    last = stamp;
  }
}
