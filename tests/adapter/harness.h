// Runs the real Vornak binary in a folder of its own, over real pipes, and
// reads what it writes; helpers for the scripted engine's record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

std::string MakeTempDir(const std::string& tag);
void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);
std::vector<std::string> ReadLines(const std::string& path);

// Lines of a fake-engine record without their time stamps.
std::vector<std::string> ReceivedLines(const std::string& recordPath);
// (ms, line) pairs of a fake-engine record.
std::vector<std::pair<long, std::string>> TimedLines(const std::string& recordPath);
int RecordedPid(const std::string& recordPath);

// Polls until the predicate holds or the time is up.
template <typename F>
bool WaitFor(F pred, int timeoutMs);

bool ProcessRunning(int pid);
// Processes started by any thread of pid.
std::vector<int> ChildrenOf(int pid);
int NiceOf(int pid);
void KillHard(int pid);

class AdapterRun {
 public:
  // Starts Vornak in `dir` with the given arguments; `prefix` goes in front of
  // the program (e.g. "nice -n 10").
  AdapterRun(const std::string& dir, const std::string& args, const std::string& prefix = "");
  ~AdapterRun();

  void send(const std::string& line);
  // Next line within the time, or false.
  bool readLine(std::string* line, int timeoutMs);
  // Lines up to and including one equal to `last` (empty when it never came).
  std::vector<std::string> readUntil(const std::string& last, int timeoutMs);
  void closeInput();
  // True when the adapter ended within the time; its status in *status.
  bool waitExit(int timeoutMs, int* status = nullptr);
  int pid() const { return pid_; }

 private:
  std::string dir_;
  int pid_ = 0;
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
  bool exited_ = false;
};

std::string VornakPath();
std::string FakeEnginePath();

// A folder with a definition file whose engine is the scripted one.
struct EngineFolder {
  std::string dir;
  std::string script;
  std::string record;

  EngineFolder(const std::string& tag, const std::string& scriptText, const std::string& options,
               const std::string& rest = "");
  std::vector<std::string> received() const { return ReceivedLines(record); }
  std::vector<std::string> log() const { return ReadLines(dir + "/Vornak.log"); }
};

// A feature line that completes the engine's start at once.
inline const char* FEATURES = "on protover 2: feature myname=\"Fake Engine\" usermove=1 done=1\n";

bool Contains(const std::vector<std::string>& v, const std::string& s);

// The engine may still be reading what the adapter wrote before its reply.
bool Received(const EngineFolder& f, const std::string& line);

// Log lines without their time-stamp header.
std::vector<std::string> Bodies(const std::vector<std::string>& log);

}  // namespace testing_support

#include "harness_impl.h"
