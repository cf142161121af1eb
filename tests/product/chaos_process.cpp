/*
 * Finds what the program under test leaves running and kills it, by reading Linux /proc.
 * startInOwnSession puts the program in a session of its own through setsid. ProcessTree::scan is
 * meant to be called again and again while the program runs; each call walks down from the root
 * and adds every descendant it finds, as a pid with its start time, to one set. After the program
 * ends, leftRunning joins the noted processes still alive to the live members of the session, and
 * killNoted sends SIGKILL to the noted ones. Keeping the start time with the pid stops a reused
 * pid from being taken for a noted process.
 */
#include "chaos_process.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/poll_until.h"
#include "support/temp_folder.h"

namespace product {

namespace {

// Fields of /proc/PID/stat after the command name; empty when the process is gone.
std::vector<std::string> statFields(int pid) {
  const std::string stat = testing_support::readFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may hold spaces or ')', so the fields are split after the last
  // ')'; a vanished process gives an empty read and so no fields.
  const std::size_t close = stat.rfind(')');
  std::vector<std::string> fields;
  if (close == std::string::npos) return fields;
  std::istringstream in(stat.substr(close + 2));
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

// State is field 3, session 6, start time 22: the vector starts at field 3.
std::string startTimeOf(int pid) {
  const auto f = statFields(pid);
  // Field 22 is index 19 because index 0 is field 3; "" when the process is gone or the line is
  // short.
  return f.size() > 19 ? f[19] : "";
}

// A pid counts as still running only if it is not a zombie and its start time equals the one
// noted, so a pid the kernel has reused for another process does not count.
bool runningAs(int pid, const std::string& startTime) {
  const auto f = statFields(pid);
  return f.size() > 19 && f[0] != "Z" && f[19] == startTime;
}

std::vector<int> childrenOf(int pid) {
  std::vector<int> children;
  std::error_code ec;
  // Each thread lists the children it started in its own children file; the error_code makes a
  // vanished process give no entries instead of throwing.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::istringstream ids(testing_support::readFile((task.path() / "children").string()));
    for (int child; ids >> child;) children.push_back(child);
  }
  return children;
}

// Live processes whose session is `session`.
std::vector<int> sessionMembers(int session) {
  std::vector<int> members;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Skips non-numeric entries such as "self".
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::stoi(name);
    const auto f = statFields(pid);
    // Index 3 is field 6, the session id; zombies are left out because they have already ended.
    if (f.size() > 3 && f[0] != "Z" && f[3] == std::to_string(session)) members.push_back(pid);
  }
  return members;
}

}  // namespace

std::unique_ptr<testing_support::ChildProcess> startInOwnSession(const std::string& dir,
                                                                 const std::vector<std::string>& argv,
                                                                 const std::string& errorPath) {
  // setsid runs argv as the leader of a new session, so its session id is its pid.
  std::vector<std::string> full = {"/usr/bin/setsid"};
  full.insert(full.end(), argv.begin(), argv.end());
  return std::make_unique<testing_support::ChildProcess>(dir, full, errorPath);
}

long long residentKb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
  return 0;
}

void ProcessTree::scan(int root) {
  // Depth-first walk with an explicit stack; noted_ is a set, so processes seen in earlier scans
  // are not added twice.
  std::vector<int> open = {root};
  while (!open.empty()) {
    const int pid = open.back();
    open.pop_back();
    for (const int child : childrenOf(pid)) {
      const std::string start = startTimeOf(child);
      // A child that exits between being listed and being read is skipped, and its own children
      // are not searched.
      if (start.empty()) continue;
      noted_.insert({child, start});
      open.push_back(child);
    }
  }
}

std::vector<std::pair<int, std::string>> ProcessTree::leftRunning(int session, int waitMs) const {
  auto left = [&] {
    std::set<int> pids;
    for (const auto& [pid, start] : noted_)
      if (runningAs(pid, start)) pids.insert(pid);
    // Session members catch processes that no scan happened to see, as long as they kept the
    // session.
    for (const int pid : sessionMembers(session)) pids.insert(pid);
    return pids;
  };
  std::set<int> pids;
  // Polls every 50 ms; pids keeps the last result, so on timeout it holds the survivors.
  testing_support::pollUntil(
      [&] {
        pids = left();
        return pids.empty();
      },
      std::chrono::milliseconds(waitMs), std::chrono::milliseconds(50));
  std::vector<std::pair<int, std::string>> named;
  for (const int pid : pids) {
    const std::string comm = testing_support::readFile("/proc/" + std::to_string(pid) + "/comm");
    // comm ends with a newline, which is cut off.
    named.push_back({pid, comm.substr(0, comm.find('\n'))});
  }
  return named;
}

void ProcessTree::killNoted() const {
  for (const auto& [pid, start] : noted_)
    if (runningAs(pid, start)) kill(pid, SIGKILL);
}

}  // namespace product
