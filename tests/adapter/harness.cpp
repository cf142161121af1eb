#include "harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>

namespace testing_support {

namespace {
// Writing to an adapter that has ended must fail, not kill the test.
const bool brokenPipeIgnored = (signal(SIGPIPE, SIG_IGN), true);
}  // namespace

std::string VornakPath() { return VORNAK_PATH; }

EngineFolder::EngineFolder(const std::string& tag, const std::string& scriptText, const std::string& options,
                           const std::string& rest) {
  dir = MakeTempDir(tag);
  script = dir + "/engine.script";
  record = script + ".rec";
  WriteFile(script, scriptText);
  WriteFile(dir + "/Vornak.eng", "[ENGINE]\nName=Fake\nAuthor=Tests\n[OPTIONS]\nProgram=" + FakeEnginePath() + " " +
                                     script + "\nInitTime=0\n" + options + rest);
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

bool Received(const EngineFolder& f, const std::string& line) {
  return WaitFor([&] { return Contains(f.received(), line); }, 3000);
}

std::vector<std::string> Bodies(const std::vector<std::string>& log) {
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

// Folders made by the tests; removed at exit when every test passed, kept
// for a look otherwise.
struct TempFolders {
  std::mutex lock;
  std::vector<std::filesystem::path> paths;
  ~TempFolders() {
    if (!::testing::UnitTest::GetInstance()->Passed()) return;
    std::error_code ec;
    for (const auto& p : paths) std::filesystem::remove_all(p, ec);
  }
};
TempFolders tempFolders;

}  // namespace

std::string MakeTempDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  const auto base = std::filesystem::temp_directory_path() /
                    ("vornak-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + tag);
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  std::lock_guard<std::mutex> g(tempFolders.lock);
  tempFolders.paths.push_back(base);
  return base.string();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::pair<long, std::string>> TimedLines(const std::string& recordPath) {
  std::vector<std::pair<long, std::string>> out;
  for (const std::string& l : ReadLines(recordPath)) {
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
    if (l.rfind("pid ", 0) == 0) return std::atoi(l.c_str() + 4);
  }
  return 0;
}

bool ProcessRunning(int pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  // A zombie has ended; its parent just has not reaped it yet.
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

std::vector<int> ChildrenOf(int pid) {
  std::vector<int> children;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    std::istringstream ids(ReadFile((task.path() / "children").string()));
    for (int child; ids >> child;) children.push_back(child);
  }
  return children;
}

int NiceOf(int pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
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

AdapterRun::AdapterRun(const std::string& dir, const std::string& args, const std::string& prefix)
    : dir_(dir) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) std::abort();
  const std::string cmd = "cd '" + dir + "' && exec " + prefix + " '" + VornakPath() + "' " + args;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    const int err = open((dir + "/adapter.stderr").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(err, 2);
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  pid_ = pid;
  in_ = in[1];
  out_ = out[0];
}

AdapterRun::~AdapterRun() {
  closeInput();
  if (!exited_ && pid_ > 0) {
    if (!waitExit(8000)) {
      kill(pid_, SIGKILL);
      waitExit(2000);
    }
  }
  if (out_ >= 0) close(out_);
  // Sanitizer reports from the adapter itself fail the test that ran it.
  const std::string err = ReadFile(dir_ + "/adapter.stderr");
  for (const char* mark : {"ThreadSanitizer", "AddressSanitizer", "LeakSanitizer", "runtime error"}) {
    if (err.find(mark) != std::string::npos) ADD_FAILURE() << "adapter stderr:\n" << err;
  }
}

void AdapterRun::send(const std::string& line) {
  const std::string data = line + "\n";
  if (in_ >= 0) {
    ssize_t n = write(in_, data.data(), data.size());
    (void)n;
  }
}

bool AdapterRun::readLine(std::string* line, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const size_t nl = pending_.find('\n');
    if (nl != std::string::npos) {
      *line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0 || out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) {
      close(out_);
      out_ = -1;
      return false;
    }
    pending_.append(buf, static_cast<size_t>(n));
  }
}

std::vector<std::string> AdapterRun::readUntil(const std::string& last, int timeoutMs) {
  std::vector<std::string> lines;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string line;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !readLine(&line, static_cast<int>(left))) return {};
    lines.push_back(line);
    if (line == last) return lines;
  }
}

void AdapterRun::closeInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

bool AdapterRun::waitExit(int timeoutMs, int* status) {
  if (exited_) return true;
  const bool done = WaitFor(
      [&] {
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
          exited_ = true;
          if (status != nullptr) *status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        }
        return exited_;
      },
      timeoutMs);
  return done;
}

}  // namespace testing_support
