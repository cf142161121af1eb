// Every fault the random GUIs found, kept as the script it was shrunk to: replayed against the
// run folder's programs, each must now keep every rule. Scripts in xboard/ drive Zelvik
// directly, the others Vornak. A case for an engine that is not installed is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "chaos_replay.h"
#include "chaos_script.h"
#include "chaos_xboard_session.h"
#include "harness.h"
#include "referee.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace product;

std::vector<std::string> caseFiles() {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(CHAOS_CASES_DIR))
    if (entry.path().extension() == ".chaos") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// The absolute paths on the "Program=" line of a definition file: the engine, and what a wrapper
// (script(1), say) runs it with.
std::vector<std::string> programPathsOf(const std::string& definitionPath) {
  std::vector<std::string> paths;
  for (std::string line : testing_support::readLines(definitionPath)) {
    if (line.rfind("Program=", 0) != 0) continue;
    std::replace(line.begin(), line.end(), '"', ' ');
    std::istringstream words(line.substr(8));
    for (std::string word; words >> word;)
      if (word[0] == '/') paths.push_back(word);
  }
  return paths;
}

class ChaosCase : public testing::TestWithParam<std::string> {};

TEST_P(ChaosCase, KeepsEveryRule) {
  ChaosScript script;
  std::string error;
  ASSERT_TRUE(readScript(GetParam(), script, error)) << error;
  ASSERT_FALSE(script.steps.empty());
  if (!script.definition.empty()) {
    for (const std::string& program : programPathsOf(std::string(RUN_DIR) + "/" + script.definition))
      if (!fs::exists(program)) GTEST_SKIP() << program << " is not installed";
  }
  testing_support::TempFolder folder("chaos-case");
  copyRunFolder(RUN_DIR, folder.path());
  const bool xboard = fs::path(GetParam()).parent_path().filename() == "xboard";
  const ReplayResult r = xboard ? replayXboardScript(folder.path(), script, "") : replayScript(folder.path(), script);
  EXPECT_GT(r.stepsSent, 0);
  for (const Violation& v : r.violations) {
    std::string context;
    for (const std::string& line : v.context) context += "\n    " + line;
    ADD_FAILURE() << v.invariant << ": " << v.detail << context;
  }
  if (!r.violations.empty()) folder.keep();
}

INSTANTIATE_TEST_SUITE_P(Kept, ChaosCase, testing::ValuesIn(caseFiles()),
                         [](const testing::TestParamInfo<std::string>& param) {
                           const fs::path path(param.param);
                           std::string name = path.stem().string();
                           if (path.parent_path().filename() == "xboard") name = "xboard_" + name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
