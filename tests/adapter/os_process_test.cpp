// The thin platform layer: locating and starting programs, their pipes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "adapter/runtime/os_process.h"
#include "adapter/runtime/os_stream.h"
#include "support/poll_until.h"

using namespace adapter;

TEST(Process, LocatesProgramsWithBlanksAndSplitsArguments) {
  const auto dir = std::filesystem::temp_directory_path() / ("vornak-locate-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "my folder");
  std::ofstream(dir / "my folder" / "eng prog") << "#!/bin/sh\n";
  std::ofstream(dir / "winlike.exe") << "";
  const std::string base = dir.string();

  ProgramLocation loc = locateProgram(base + "/my folder/eng prog -x \"a b\"");
  EXPECT_EQ(loc.program, base + "/my folder/eng prog");
  EXPECT_EQ(loc.directory, base + "/my folder/");
  EXPECT_EQ(splitArguments(loc.arguments), (std::vector<std::string>{"-x", "a b"}));

  loc = locateProgram(base + "/winlike arg");
  EXPECT_EQ(loc.program, base + "/winlike.exe");
  EXPECT_EQ(loc.arguments, " arg");

  EXPECT_TRUE(locateProgram(base + "/nothing here").program.empty());
  EXPECT_TRUE(locateProgram(base).program.empty());  // a folder is not a program
  EXPECT_EQ(splitArguments(R"(  one "two  three" fo\"ur "" )"),
            (std::vector<std::string>{"one", "two  three", "fo\"ur", ""}));
  std::filesystem::remove_all(dir);
}

TEST(Process, StartFailuresLeaveNothingBehind) {
  ChildProcess child;
  EXPECT_FALSE(spawnProcess("/nonexistent/engine -x", 0, &child));
  EXPECT_EQ(child.pid, 0);
  EXPECT_FALSE(spawnProcess("", 0, &child));
  const auto notExec = std::filesystem::temp_directory_path() / ("vornak-noexec-" + std::to_string(getpid()));
  std::ofstream(notExec) << "data";
  EXPECT_FALSE(spawnProcess(notExec.string(), 0, &child));
  std::filesystem::remove(notExec);
  // No child remains to be reaped.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(Process, PipesBothWaysAndWaiting) {
  ChildProcess child;
  ASSERT_TRUE(spawnProcess("/bin/cat", 0, &child));
  ASSERT_TRUE(writeAll(child.inputFd, "hello\n"));
  char buf[16] = {};
  ReadResult r;
  for (int i = 0; i < 100 && r.bytes == 0; ++i) r = readSome(child.outputFd, buf, sizeof buf, 50);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(r.bytes)), "hello\n");
  EXPECT_FALSE(waitProcess(child.pid, 100));
  closeStream(child.inputFd);
  EXPECT_TRUE(waitProcess(child.pid, 3000));
  r = readSome(child.outputFd, buf, sizeof buf, 1000);
  EXPECT_EQ(r.endCode, END_BROKEN_PIPE);
  EXPECT_FALSE(writeAll(-1, "x"));
  closeStream(child.outputFd);

  ASSERT_TRUE(spawnProcess("/bin/sleep 30", 0, &child));
  EXPECT_FALSE(waitProcess(child.pid, 50));
  killProcess(child.pid);
  EXPECT_FALSE(processAlive(child.pid));
  closeStream(child.inputFd);
  closeStream(child.outputFd);
}

// A wrapper such as script(1) runs the engine in a session of its own, where
// no signal to our child's group reaches it: killing the wrapper must still
// end the engine.
TEST(Process, KillEndsDescendantsInSessionsOfTheirOwn) {
  ChildProcess child;
  ASSERT_TRUE(spawnProcess("/bin/sh -c \"setsid sleep 60 & echo $!; wait\"", 0, &child));
  std::string out;
  char buf[32];
  for (int i = 0; i < 100 && out.find('\n') == std::string::npos; ++i) {
    const ReadResult r = readSome(child.outputFd, buf, sizeof buf, 50);
    if (r.bytes > 0) out.append(buf, static_cast<size_t>(r.bytes));
  }
  const int engine = std::atoi(out.c_str());
  ASSERT_GT(engine, 0) << out;
  // setsid has run once the sleep has a session of its own.
  testing_support::pollUntil([engine] { return getsid(engine) == engine; }, std::chrono::milliseconds(1000),
                             std::chrono::milliseconds(10));
  ASSERT_EQ(getsid(engine), engine);
  killProcess(child.pid);
  // The sleep is not our child: whoever adopted it reaps it, or leaves a zombie.
  auto gone = [engine] {
    std::ifstream in("/proc/" + std::to_string(engine) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
  };
  testing_support::pollUntil(gone, std::chrono::milliseconds(3000), std::chrono::milliseconds(10));
  EXPECT_TRUE(gone());
  closeStream(child.inputFd);
  closeStream(child.outputFd);
}
