// The search's output: thinking lines in the xboard and console forms, and the iteration
// records of "log.txt".
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <regex>

#include "search_support.h"

namespace engine::test {
namespace {

// Standard output and the working folder redirected into a scratch folder for one search.
std::string searchOutput(const char* fen, int postMode, std::string& log) {
  TempFolder dir;
  const std::string previous = std::filesystem::current_path().string();
  std::filesystem::current_path(dir.path());
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  std::FILE* file = std::fopen("out.txt", "w");
  dup2(fileno(file), STDOUT_FILENO);
  searchDefaults();
  control.searchOutput = true;
  control.postMode = postMode;
  setup(fen);
  clearPv();
  prepareSearch();
  iterate(4);
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::fclose(file);
  control.searchOutput = false;
  log = dir.read("log.txt");
  const std::string out = dir.read("out.txt");
  std::filesystem::current_path(previous);
  return out;
}

TEST(Output, ThinkingLinesAndIterationRecords) {
  const char* mateInOne = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
  std::string log;
  // xboard form: depth, score, centiseconds, nodes and the variation; a line for every new
  // best root move, the last one again for the finished iteration.
  const std::string earlier = "([^\n]*\n)*";
  const std::string xboard = searchOutput(mateInOne, POST_XBOARD, log);
  EXPECT_TRUE(std::regex_match(xboard, std::regex(earlier + "(4 28999 \\d+ \\d+ d1d8 \n){2}"))) << xboard;
  EXPECT_TRUE(std::regex_match(log, std::regex("(xboard<-:[^\n]*\n)*(xboard<-:4 28999 \\d+ \\d+ d1d8 \n){2}")))
      << log;
  // Console form, with the arrow on the finished iteration.
  const std::string console = searchOutput(mateInOne, POST_CONSOLE, log);
  EXPECT_TRUE(std::regex_match(
      console, std::regex(earlier + "4 289\\.99 \\d+\\.\\d{3} \\d+ d1d8 \n4 -> 289\\.99 \\d+\\.\\d{3} \\d+ d1d8 \n")))
      << console;
  EXPECT_EQ(searchOutput(mateInOne, POST_NONE, log), "");
  EXPECT_NE(log, "");  // the record is kept whatever the post mode
}

}  // namespace
}  // namespace engine::test
