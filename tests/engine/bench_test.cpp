// The benchmark run as "Zelvik bench": its node count is the search's signature.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace engine::test {
namespace {

struct BenchRun {
  std::string lastTwo[2];
  int status = -1;
};

BenchRun runBenchProgram(const std::string& args) {
  BenchRun run;
  const std::string command = "'" ZELVIK_EXE "' bench " + args;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) {
    run.lastTwo[0] = run.lastTwo[1];
    run.lastTwo[1] = line;
  }
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// The node counts are the search's signature: a change that alters them must say why.
TEST(Bench, NodeCountIsTheSignature) {
  const BenchRun shallow = runBenchProgram("5");
  EXPECT_EQ(shallow.status, 0);
  EXPECT_EQ(shallow.lastTwo[0], "nodes 594354\n");
  EXPECT_EQ(shallow.lastTwo[1].rfind("nps ", 0), 0u);
#ifndef ZELVIK_SLOW_BUILD
  const BenchRun full = runBenchProgram("");
  EXPECT_EQ(full.lastTwo[0], "nodes 3176647\n");
#endif
}

}  // namespace
}  // namespace engine::test
