/*
 * Implements the test harness: temporary folders kept in one process-wide list, readers for the
 * scripted engine's record file, process inspection through /proc and signals, and a run of the
 * real adapter binary as a child process. EngineFolder writes the engine script and a definition
 * file whose Program line starts the fake engine on that script, so the engine's record lands
 * beside the script with a ".rec" suffix. The record readers build on one another: ReadLines
 * strips carriage returns, TimedLines parses the stamps, and ReceivedLines drops them. AdapterRun
 * ends its child before it scans the child's standard error for sanitizer reports.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>

namespace testing_support {

// VORNAK_PATH is a macro given at build time, and its text is returned as it stands.
std::string VornakPath() { return VORNAK_PATH; }

EngineFolder::EngineFolder(const std::string& tag, const std::string& scriptText, const std::string& options,
                           const std::string& rest) {
  dir = MakeTempDir(tag);
  script = dir + "/engine.script";
  record = script + ".rec";
  writeFile(script, scriptText);
  // The options text goes straight after "InitTime=0\n" and rest goes straight after options, so a
  // non-empty options text needs its own trailing newline to keep rest's first key on a line of
  // its own.
  writeFile(dir + "/Vornak.eng", "[ENGINE]\nName=Fake\nAuthor=Tests\n[OPTIONS]\nProgram=" + FakeEnginePath() + " " +
                                     script + "\nInitTime=0\n" + options + rest);
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

bool Received(const EngineFolder& f, const std::string& line) {
  // Polls for up to 3000 ms and rereads the whole record each time, because the line may not have
  // been logged yet.
  return WaitFor([&] { return Contains(f.received(), line); }, 3000);
}

std::vector<std::string> Bodies(const std::vector<std::string>& log) {
  // The header is digits, a dot, exactly three digits, a colon and a space, as in "12.345: ". The
  // pattern is anchored, so a line without that prefix is dropped, not kept whole.
  static const std::regex header(R"(^\d+\.\d{3}: )");
  std::vector<std::string> out;
  for (const auto& l : log) {
    std::smatch m;
    if (std::regex_search(l, m, header)) out.push_back(l.substr(static_cast<size_t>(m.length(0))));
  }
  return out;
}
std::string FakeEnginePath() { return FAKE_ENGINE_PATH; }

namespace {

// Folders made by the tests; removed at exit when every test passed, kept for a look otherwise.
struct TempFolders {
  std::mutex lock;
  std::vector<std::unique_ptr<TempFolder>> folders;
  // Passed() is read during static destruction, after every test has run; returning early lets the
  // unique_ptrs destroy the folders in the normal way.
  ~TempFolders() {
    if (::testing::UnitTest::GetInstance()->Passed()) return;
    for (const auto& f : folders) f->keep();
  }
};
// A single namespace-scope instance outlives every test, so its destructor runs once at exit.
TempFolders tempFolders;

}  // namespace

std::string MakeTempDir(const std::string& tag) {
  auto folder = std::make_unique<TempFolder>("vornak-test-" + tag);
  const std::string path = folder->path();
  // An empty path means the folder could not be made, and this aborts the whole run.
  if (path.empty()) std::abort();
  std::lock_guard<std::mutex> g(tempFolders.lock);
  tempFolders.folders.push_back(std::move(folder));
  return path;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    // Dropping a trailing carriage return makes a line from a CRLF file compare equal to the plain
    // text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::pair<long, std::string>> TimedLines(const std::string& recordPath) {
  std::vector<std::pair<long, std::string>> out;
  for (const std::string& l : ReadLines(recordPath)) {
    // Only lines that start with a digit and contain a space count as stamped. For example, "1520
    // go" gives (1520, "go"), while "pid 4711" is skipped; atol stops at the space.
    if (l.empty() || !std::isdigit(static_cast<unsigned char>(l[0]))) continue;
    const size_t sp = l.find(' ');
    if (sp == std::string::npos) continue;
    out.emplace_back(std::atol(l.c_str()), l.substr(sp + 1));
  }
  return out;
}

std::vector<std::string> ReceivedLines(const std::string& recordPath) {
  std::vector<std::string> out;
  for (auto& [ms, line] : TimedLines(recordPath)) out.push_back(line);
  return out;
}

int RecordedPid(const std::string& recordPath) {
  for (const std::string& l : ReadLines(recordPath)) {
    // rfind from position 0 tests only the prefix; the first "pid " line wins, and 0 means none
    // was found.
    if (l.rfind("pid ", 0) == 0) return std::atoi(l.c_str() + 4);
  }
  return 0;
}

bool ProcessRunning(int pid) {
  // Signal 0 only checks that the process exists and can be signalled.
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  // A zombie has ended; its parent just has not reaped it yet.
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  // The state letter follows the last ')' and one space, and rfind copes with parentheses inside
  // the command name. An unreadable or short stat file counts as running.
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

std::vector<int> ChildrenOf(int pid) {
  std::vector<int> children;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  // The error_code overload turns a missing process into an empty list instead of an exception;
  // each thread keeps its own children file, so every task folder is read.
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    std::istringstream ids(readFile((task.path() / "children").string()));
    for (int child; ids >> child;) children.push_back(child);
  }
  return children;
}

int NiceOf(int pid) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  // 999 lies outside the nice range of -20 to 19, so it marks a failed read.
  if (close == std::string::npos) return 999;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  // Fields after the name: state is field 3; nice is field 19.
  for (int i = 3; i <= 19 && (fields >> f); ++i) {
    if (i == 19) return std::atoi(f.c_str());
  }
  return 999;
}

void KillHard(int pid) {
  if (pid > 0) kill(pid, SIGKILL);
}

namespace {

std::vector<std::string> ShellCommand(const std::string& args, const std::string& prefix) {
  // exec replaces the shell with the prefix command or the adapter, so the child is the program
  // itself. The binary path is single-quoted to survive blanks, while args and prefix are left to
  // the shell's word splitting.
  return {"/bin/sh", "-c", "exec " + prefix + " '" + VornakPath() + "' " + args};
}

}  // namespace

AdapterRun::AdapterRun(const std::string& dir, const std::string& args, const std::string& prefix)
    : ChildProcess(dir, ShellCommand(args, prefix), dir + "/adapter.stderr"), dir_(dir) {
  // A failed start aborts the run, because no test can go on without the adapter.
  if (!started()) std::abort();
}

AdapterRun::~AdapterRun() {
  // The child is ended before its stderr file is read.
  end(8000);
  // Sanitizer reports from the adapter itself fail the test that ran it.
  const std::string err = readFile(dir_ + "/adapter.stderr");
  for (const char* mark : {"ThreadSanitizer", "AddressSanitizer", "LeakSanitizer", "runtime error"}) {
    // Each mark found adds its own failure with the whole text, so a report that matches two marks
    // fails twice.
    if (err.find(mark) != std::string::npos) ADD_FAILURE() << "adapter stderr:\n" << err;
  }
}

std::vector<std::string> AdapterRun::readUntil(const std::string& last, int timeoutMs) {
  bool found = false;
  std::vector<std::string> lines =
      readThrough([&last](const std::string& l) { return l == last; }, timeoutMs, &found);
  // If the exact line never arrives, any partial output is thrown away.
  if (!found) lines.clear();
  return lines;
}

}  // namespace testing_support
