// The engine life cycle in process, for what the GUI cannot reach yet:
// quitting while the engine thinks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/options.h"
#include "adapter/runtime/os_clock.h"
#include "adapter/translate/state.h"
#include "adapter/uci/engine_session.h"
#include "adapter/uci/options.h"

using namespace adapter;

namespace {

std::vector<std::pair<long, std::string>> timed(const std::string& path) {
  std::vector<std::pair<long, std::string>> out;
  std::ifstream f(path);
  std::string l;
  while (std::getline(f, l)) {
    if (l.empty() || !std::isdigit(static_cast<unsigned char>(l[0]))) continue;
    out.emplace_back(std::atol(l.c_str()), l.substr(l.find(' ') + 1));
  }
  return out;
}

}  // namespace

// The fake engine answers only "protover 2", so startEngine finishes and every later line sent to
// it lands in the record.
TEST(EngineLifeCycle, QuitWhileThinkingWaitsForTheMove) {
  // The folder is named by this process id, so parallel runs never share a script or record.
  const auto dir = std::filesystem::temp_directory_path() / ("vornak-quit-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string script = (dir / "script").string();
  std::ofstream(script) << "on protover 2: feature done=1\n";
  resetOptions();
  ts.reset();
  opt.Program.set(std::string(FAKE_ENGINE_PATH) + " " + script);
  opt.InitTime = 0;
  ASSERT_TRUE(startEngine());
  ASSERT_TRUE(engineRunning());

  // The engine "moves" 600 ms after "?": quit follows at once, not after 5 s.
  ts.search.state = SEARCH_THINKING;
  // Stands in for the engine's move: after 600 ms it clears the thinking state that quitEngine
  // waits on after sending "?".
  std::thread mover([] {
    sleepMs(600);
    ts.search.state = SEARCH_IDLE;
  });
  quitEngine();
  mover.join();
  EXPECT_FALSE(engineRunning());
  // Stopped here so that no reader thread or engine pipe outlives the test.
  engineReader.stop();
  engineProcess.closeOutput();

  // Only "<ms> <line>" entries survive timed, and the last two must be "?" then "quit". A gap of
  // 500 to 1200 ms shows that quit waited for the 600 ms move and nothing longer.
  const auto lines = timed(script + ".rec");
  ASSERT_GE(lines.size(), 3u);
  const auto& quit = lines[lines.size() - 1];
  const auto& stop = lines[lines.size() - 2];
  EXPECT_EQ(stop.second, "?");
  EXPECT_EQ(quit.second, "quit");
  EXPECT_GE(quit.first - stop.first, 500);
  EXPECT_LE(quit.first - stop.first, 1200);
  resetOptions();
  std::filesystem::remove_all(dir);
}
