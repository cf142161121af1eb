// Faults against the real adapter binary: an engine that crashes, closes its
// output or floods it, a GUI that vanishes or floods, a broken definition file
// and a log that cannot be written. Each ends with its exit reason, status 0,
// no process left behind and no GUI line lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "harness.h"

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

// Starts the engine and returns its pid.
int StartEngine(AdapterRun& run, const EngineFolder& f) {
  run.send("isready");
  EXPECT_EQ(run.readUntil("readyok", 10000).back(), "readyok");
  return RecordedPid(f.record);
}

void ExpectEndsWell(AdapterRun& run, const EngineFolder& f, int engine, const std::string& reason,
                    int expectedStatus = 0) {
  int status = -1;
  ASSERT_TRUE(run.waitExit(10000, &status));
  EXPECT_EQ(status, expectedStatus);
  EXPECT_TRUE(WaitFor([&] { return !ProcessRunning(engine); }, 3000)) << "the engine still runs";
  const auto bodies = Bodies(f.log());
  EXPECT_TRUE(Contains(bodies, reason)) << (bodies.empty() ? "no log" : bodies.back());
}

const char* GO = "go wtime 10000 btime 10000";

TEST(Faults, EngineDiesOrClosesItsOutputMidSearch) {
  for (const char* action : {"@crash", "@closeout"}) {
    SCOPED_TRACE(action);
    EngineFolder f("engine-ends", std::string(FEATURES) + "on go: " + action + "\n", "Logfile=true\n");
    AdapterRun run(f.dir, "");
    const int engine = StartEngine(run, f);
    run.send("position startpos");
    run.send(GO);
    // What the GUI got before the engine went away arrives whole.
    std::string line;
    ASSERT_TRUE(run.readLine(line, 5000));
    EXPECT_EQ(line, "info depth 1 score cp 1");
    // The GUI hears that its engine is gone, and the exit status says so.
    ASSERT_TRUE(run.readLine(line, 5000));
    EXPECT_EQ(line, "info string The engine ended unexpectedly; Vornak ends with it.");
    ExpectEndsWell(run, f, engine, "-- Server closed connection. Code: 109", 1);
    // An engine that only closed its output still reads: it is told to quit.
    if (std::string(action) == "@closeout") {
      EXPECT_EQ(f.received().back(), "quit");
    }
  }
}

TEST(Faults, EngineLineOfMegabytesWithoutALineEnd) {
  EngineFolder f("engine-flood",
                 std::string(FEATURES) + "on go: @flood 5000000\non go: \non go: move e2e4\n", "Logfile=true\n");
  AdapterRun run(f.dir, "");
  const int engine = StartEngine(run, f);
  run.send("position startpos");
  run.send(GO);
  EXPECT_EQ(run.readUntil("bestmove e2e4", 20000).back(), "bestmove e2e4");
  run.send("isready");
  EXPECT_EQ(run.readUntil("readyok", 5000).back(), "readyok");
  run.send("quit");
  ExpectEndsWell(run, f, engine, "-- Server closed connection. Code: 109");
}

TEST(Faults, GuiVanishesMidSearch) {
  EngineFolder f("gui-vanishes", std::string(FEATURES) + "on ?: move e2e4\n", "Logfile=true\n");
  AdapterRun run(f.dir, "");
  const int engine = StartEngine(run, f);
  run.send("position startpos");
  run.send(GO);
  ASSERT_TRUE(Received(f, "go"));
  run.closeInput();
  ExpectEndsWell(run, f, engine, "-- Client closed connection. Code: 109");
  const auto got = f.received();
  EXPECT_TRUE(Contains(got, "?"));
  EXPECT_EQ(got.back(), "quit");
}

TEST(Faults, GuiFloodLosesNoLine) {
  EngineFolder f("gui-flood", FEATURES, "");
  AdapterRun run(f.dir, "");
  const int engine = StartEngine(run, f);
  // A line of megabytes first, then thousands of commands written at once.
  run.send(std::string(3 << 20, 'x'));
  std::string burst;
  constexpr int N = 5000;
  for (int i = 0; i < N; ++i) burst += "position startpos moves e2e4 e7e5\nisready\n";
  burst.pop_back();
  run.send(burst);
  int ready = 0;
  std::string line;
  while (ready < N && run.readLine(line, 10000))
    if (line == "readyok") ++ready;
  EXPECT_EQ(ready, N);
  run.send("quit");
  int status = -1;
  ASSERT_TRUE(run.waitExit(10000, &status));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(WaitFor([&] { return !ProcessRunning(engine); }, 3000));
}

// Garbage, a huge file or no file at all: the adapter starts with what it
// could read and answers as usual.
TEST(Faults, BrokenDefinitionFiles) {
  std::mt19937 random(7);
  std::string garbage(1 << 16, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  std::string huge;
  while (huge.size() < (16u << 20)) huge += "[OPTIONS]\nNoise=3\nHashFormula=" + std::string(200, '(') + "\n=\n[EXTRAS]\nX=x|spin|1|0\n";
  const struct {
    const char* tag;
    std::string text;  // empty: no file
  } cases[] = {{"garbage", garbage}, {"huge", huge}, {"missing", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const std::string dir = MakeTempDir(c.tag);
    if (!c.text.empty()) writeFile(dir + "/broken.eng", c.text);
    AdapterRun run(dir, "broken.eng");
    run.send("uci");
    // 16 MB of options: slow under ThreadSanitizer on a busy machine.
    const auto lines = run.readUntil("uciok", 60000);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "uciok");
    run.send("isready");
    EXPECT_EQ(run.readUntil("info string Error starting engine.", 5000).back(), "info string Error starting engine.");
    int status = -1;
    ASSERT_TRUE(run.waitExit(10000, &status));
    EXPECT_EQ(status, 0);
    fs::remove_all(dir);
  }
}

// A log that cannot be opened (its name is a folder) or whose writes fail (a
// full disk): the adapter works on without it.
TEST(Faults, LogThatCannotBeWritten) {
  for (const bool fullDisk : {false, true}) {
    SCOPED_TRACE(fullDisk ? "full disk" : "unopenable");
    EngineFolder f("log-fails", std::string(FEATURES) + "on go: move e2e4\n", "Logfile=true\n");
    if (fullDisk) fs::create_symlink("/dev/full", f.dir + "/Vornak.log");
    else fs::create_directory(f.dir + "/Vornak.log");
    AdapterRun run(f.dir, "");
    run.send("uci");
    EXPECT_EQ(run.readUntil("uciok", 5000).back(), "uciok");
    const int engine = StartEngine(run, f);
    run.send("position startpos");
    run.send(GO);
    EXPECT_EQ(run.readUntil("bestmove e2e4", 5000).back(), "bestmove e2e4");
    run.send("quit");
    int status = -1;
    ASSERT_TRUE(run.waitExit(10000, &status));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(WaitFor([&] { return !ProcessRunning(engine); }, 3000));
  }
}

}  // namespace
