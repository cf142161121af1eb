/*
 * Starts, waits for, kills and measures child programs on POSIX. spawnProcess forks a child that
 * takes its own session, sets its nice value, moves its standard streams onto pipes and calls
 * exec. A close-on-exec status pipe carries any error back, so the caller learns of a failure
 * before spawnProcess returns. killProcess and processTreeCpuMs walk /proc so they also reach
 * descendants outside the child's group.
 */
#include "adapter/runtime/os_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>

#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/os_files.h"
#include "adapter/runtime/os_process_paths.h"
#include "adapter/runtime/text.h"

namespace adapter {

namespace {

bool endsWithExe(std::string_view p) {
  // The suffix is compared ignoring case, so "ENGINE.EXE" gets no second ".exe".
  return p.size() >= 4 && equalsNoCase(p.substr(p.size() - 4), ".exe");
}

// Parent of a process from /proc/PID/stat ("pid (name) state ppid ..."; the
// name may hold blanks and parentheses); 0 when it cannot be read.
// The fields of /proc/PID/stat after the name, from the state on; empty when it cannot be read.
std::vector<std::string> statFields(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The last ')' ends the name even when the name holds ')'; "12 (a) b) S 1 ..." yields "S", "1",
  // and so on.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  return splitWords(stat.substr(close + 1));
}

int parentOf(int pid) {
  const std::vector<std::string> fields = statFields(pid);
  // fields[0] is the state and fields[1] the parent pid.
  return fields.size() >= 2 ? std::atoi(fields[1].c_str()) : 0;
}

// Every process below root. A wrapper (script(1), a shell) may start the
// engine in a session of its own, out of reach of our group kill.
std::vector<int> descendantsOf(int root) {
  std::vector<std::pair<int, int>> all;  // pid, parent
  if (DIR* dir = opendir("/proc")) {
    while (const dirent* e = readdir(dir)) {
      const int pid = std::atoi(e->d_name);
      if (pid > 0) all.push_back({pid, parentOf(pid)});
    }
    closedir(dir);
  }
  std::vector<int> found = {root};
  // found grows while it is scanned, so this is a breadth-first walk: each pass appends the
  // children of found[i], and grandchildren are reached later in the same loop.
  for (size_t i = 0; i < found.size(); ++i) {
    for (const auto& [pid, parent] : all) {
      if (parent == found[i]) found.push_back(pid);
    }
  }
  found.erase(found.begin());
  return found;
}

}  // namespace

std::string currentDirectory() {
  std::string buf(PATH_MAX, '\0');
  if (getcwd(buf.data(), buf.size()) == nullptr) return "/";
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

std::string absolutePath(std::string_view path, const std::string& base) {
  if (!path.empty() && path[0] == '/') return std::string(path);
  return base + "/" + std::string(path);
}

bool findProgramFile(const std::string& path, std::string* file, std::string* directory) {
  if (isRegularFile(path)) {
    *file = path;
  } else if (!endsWithExe(path) && isRegularFile(path + ".exe")) {
    *file = path + ".exe";
  } else {
    return false;
  }
  *directory = file->substr(0, file->rfind('/') + 1);
  return true;
}

bool spawnProcess(std::string_view commandLine, int niceValue, ChildProcess* child) {
  *child = ChildProcess{};
  const ProgramLocation loc = locateSpawnedProgram(commandLine);
  const std::string& directory = loc.directory;
  std::vector<std::string> args;
  std::string program;
  if (!loc.program.empty()) {
    program = loc.program;
    args.push_back(program);
    for (auto& a : splitArguments(loc.arguments)) args.push_back(std::move(a));
  } else {
    args = splitArguments(commandLine);
    if (args.empty()) return false;
    program = findOnPath(args[0]);
    // With no match on PATH, the name goes to execv as given, relative to the current folder.
    if (program.empty()) program = args[0];
  }
  // Everything the child needs is prepared before fork: after it, only
  // async-signal-safe calls are allowed.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // With no exec error, the status write end closes when exec succeeds and the parent's read
  // returns 0; otherwise the child writes its errno there.
  int in[2], out[2], status[2];
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  if (pipe2(status, O_CLOEXEC) != 0) {
    close(in[0]); close(in[1]); close(out[0]); close(out[1]);
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    close(in[0]); close(in[1]); close(out[0]); close(out[1]);
    close(status[0]); close(status[1]);
    return false;
  }
  if (pid == 0) {
    // A session and group of its own let killProcess reach the whole group with kill(-pid).
    setsid();
    setpriority(PRIO_PROCESS, 0, niceValue);
    sigset_t none;
    sigemptyset(&none);
    // The signal mask and ignored signals carry across exec, so the child is reset to the
    // defaults.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    int err = 0;
    if (!directory.empty() && chdir(directory.c_str()) != 0) err = errno;
    if (err == 0 && (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0 || dup2(out[1], 2) < 0)) err = errno;
    if (err == 0) {
      execv(program.c_str(), argv.data());
      err = errno;
    }
    ssize_t ignored = write(status[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(status[1]);
  int err = 0;
  ssize_t n;
  do {
    n = read(status[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(status[0]);
  // n > 0 means the child reported an error and exited; it is reaped so that nothing is left
  // behind.
  if (n > 0) {
    close(in[1]);
    close(out[0]);
    int st;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return false;
  }
  child->pid = pid;
  child->inputFd = in[1];
  child->outputFd = out[0];
  return true;
}

bool waitProcess(int pid, std::uint32_t timeoutMs) {
  const std::uint32_t start = tickCount();
  for (;;) {
    int st;
    const pid_t r = waitpid(pid, &st, WNOHANG);
    // ECHILD means the pid is not our child or was already reaped, and that also counts as ended.
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    // Unsigned subtraction keeps the elapsed time right across the 2^32 ms wrap.
    if (static_cast<std::uint32_t>(tickCount() - start) >= timeoutMs) return false;
    sleepMs(10);
  }
}

void killProcess(int pid) {
  if (pid <= 0) return;
  // Found before the kill: once the child is gone its own children are
  // handed to init and no longer lead back to it.
  for (const int d : descendantsOf(pid)) kill(d, SIGKILL);
  // The group kill reaches what the child started in its group; the plain kill covers a child that
  // has not yet called setsid.
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  int st;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
}

std::string findOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return isRegularFile(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  for (std::string dir : splitAt(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin", ':')) {
    // An empty PATH entry means the current folder.
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    if (isRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Signal 0 only tests whether the process exists, so a zombie still counts as alive until it is
// reaped.
bool processAlive(int pid) { return pid > 0 && kill(pid, 0) == 0; }

// On Linux the main thread's kernel id equals the pid.
int mainThreadOf(int pid) { return pid; }

long long processTreeCpuMs(int pid) {
  if (pid <= 0) return -1;
  constexpr size_t userTime = 11;  // utime and stime, in clock ticks, counted from the state
  constexpr size_t systemTime = 12;
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  if (ticksPerSecond <= 0) return -1;
  std::vector<int> tree = descendantsOf(pid);
  tree.push_back(pid);
  long long ticks = 0;
  bool read = false;
  for (const int p : tree) {
    const std::vector<std::string> fields = statFields(p);
    // Processes that ended, or whose stat cannot be read, are skipped; the result is -1 only when
    // none was read.
    if (fields.size() <= systemTime) continue;
    ticks += std::atoll(fields[userTime].c_str()) + std::atoll(fields[systemTime].c_str());
    read = true;
  }
  // Example: 250 ticks at 100 ticks per second gives 250 * 1000 / 100 = 2500 ms.
  return read ? ticks * 1000 / ticksPerSecond : -1;
}

}  // namespace adapter
