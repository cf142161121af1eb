// Runs the real Vornak binary in a folder of its own, over real pipes, and
// reads what it writes; helpers for the scripted engine's record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace testing_support {

// A folder for one test, removed at exit when every test passed and kept for a look otherwise.
std::string makeTempDir(const std::string& tag);
std::vector<std::string> readLines(const std::string& path);

// Lines of a fake-engine record without their time stamps.
std::vector<std::string> receivedLines(const std::string& recordPath);
// (ms, line) pairs of a fake-engine record.
std::vector<std::pair<long, std::string>> timedLines(const std::string& recordPath);
int recordedPid(const std::string& recordPath);

// Polls until the predicate holds or the time is up.
template <typename F>
bool waitFor(F pred, int timeoutMs);

bool processRunning(int pid);
// Processes started by any thread of pid.
std::vector<int> childrenOf(int pid);
int niceOf(int pid);
void killHard(int pid);

// The real Vornak in dir over real pipes, its standard error kept in dir/adapter.stderr; a
// sanitizer report found there at the end fails the test that ran it.
class AdapterRun : public ChildProcess {
 public:
  // `args` follow the program; `prefix` goes in front of it (e.g. "nice -n 10").
  AdapterRun(const std::string& dir, const std::string& args, const std::string& prefix = "");
  ~AdapterRun() override;

  // Unlike ChildProcess::readUntil, the whole line must equal `last`, and a reply that never
  // comes gives no lines at all.
  std::vector<std::string> readUntil(const std::string& last, int timeoutMs);

 private:
  std::string dir_;
};

std::string vornakPath();
std::string fakeEnginePath();

// A folder with a definition file whose engine is the scripted one.
struct EngineFolder {
  std::string dir;
  std::string script;
  std::string record;

  EngineFolder(const std::string& tag, const std::string& scriptText, const std::string& options,
               const std::string& rest = "");
  std::vector<std::string> received() const { return receivedLines(record); }
  std::vector<std::string> log() const { return readLines(dir + "/Vornak.log"); }
};

// A feature line that completes the engine's start at once.
inline constexpr const char* FEATURES = "on protover 2: feature myname=\"Fake Engine\" usermove=1 done=1\n";

bool contains(const std::vector<std::string>& v, const std::string& s);

// The engine may still be reading what the adapter wrote before its reply.
bool received(const EngineFolder& f, const std::string& line);

// Log lines without their time-stamp header.
std::vector<std::string> logBodies(const std::vector<std::string>& log);

}  // namespace testing_support

#include "harness_impl.h"
