/*
 * Runs a program as a child process over two pipes and reads its output line by line against
 * deadlines. The constructor connects the child's standard input and output to pipes and keeps the
 * parent's ends in in_ and out_. readLine collects bytes in pending_ until a newline appears, and
 * readThrough and readUntil build on it under one shared deadline. waitExit reaps the child by
 * polling waitpid and caches the result in exited_ and status_. end closes the input first, so a
 * child that stops at end of input can exit before it is killed.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "support/poll_until.h"

namespace testing_support {

namespace {

// A child that has gone must make a write fail, not end the caller.
const bool BROKEN_PIPE_IGNORED = (signal(SIGPIPE, SIG_IGN), true);

// A monotonic clock, so deadlines do not move when the wall clock is set.
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// rfind from position 0 compares only at the start of text; an empty prefix always matches.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

ChildProcess::ChildProcess(const std::string& dir, const std::vector<std::string>& argv,
                           const std::string& errorPath) {
  (void)BROKEN_PIPE_IGNORED;
  // With no argv nothing is started: pid_ stays -1 and started() is false.
  if (argv.empty()) return;
  // Built before the fork: the child may only make async-signal-safe calls.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int toChild[2], fromChild[2];
  // O_CLOEXEC keeps these pipe ends out of the executed program; the dup2 copies carry no such
  // flag, so stdin and stdout survive the exec.
  if (pipe2(toChild, O_CLOEXEC) != 0) return;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // Exit code 127 marks a failed setup or exec, which waitExit reports as status 127.
    if (dup2(toChild[0], STDIN_FILENO) < 0 || dup2(fromChild[1], STDOUT_FILENO) < 0) _exit(127);
    if (!errorPath.empty()) {
      const int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      // When the file cannot be opened, standard error stays shared with this process.
      if (err >= 0) dup2(err, STDERR_FILENO);
    }
    // argv[0] is resolved after this chdir, so a relative path is taken from dir.
    if (chdir(dir.c_str()) != 0) _exit(127);
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent must drop the child's ends, or reading out_ would never see end of file, because a
  // write end would stay open here.
  close(toChild[0]);
  close(fromChild[1]);
  if (pid < 0) {
    close(toChild[1]);
    close(fromChild[0]);
    return;
  }
  pid_ = pid;
  in_ = toChild[1];
  out_ = fromChild[0];
}

ChildProcess::~ChildProcess() {
  end(3000);
  if (out_ >= 0) close(out_);
}

bool ChildProcess::end(int waitMs) {
  closeInput();
  // A child that never started, or was already reaped, counts as having ended by itself.
  if (pid_ <= 0 || exited_) return true;
  if (waitExit(waitMs)) return true;
  // After SIGKILL the child is only reaped, and the result is false even when that succeeds.
  kill(pid_, SIGKILL);
  waitExit(5000);
  return false;
}

bool ChildProcess::write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (in_ < 0) return false;
    const ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
    // Partial writes resume at done. Because SIGPIPE is ignored, a child that closed its input
    // makes this fail with EPIPE, and the call returns false.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ChildProcess::send(const std::string& line) { return write(line + "\n"); }

void ChildProcess::closeInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

bool ChildProcess::readLine(std::string& line, int timeoutMs) {
  const long long end = nowMs() + timeoutMs;
  for (;;) {
    // Buffered lines are returned before the deadline is checked, so a timeout of zero still
    // yields them.
    const std::size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      line = pending_.substr(0, newline);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pending_.erase(0, newline + 1);
      return true;
    }
    const long long left = end - nowMs();
    if (left <= 0 || out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    // On a timeout or an interrupted poll, the loop recomputes left, which ends the call once it
    // reaches zero.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[65536];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // End of file or an error closes out_ for good; a trailing partial line stays in pending_,
    // which keeps outputClosed() false.
    if (n <= 0) {
      close(out_);
      out_ = -1;
      return false;
    }
    pending_.append(chunk, static_cast<std::size_t>(n));
  }
}

std::vector<std::string> ChildProcess::readThrough(const std::function<bool(const std::string&)>& isLast,
                                                   int timeoutMs, bool* found) {
  const long long end = nowMs() + timeoutMs;
  std::vector<std::string> lines;
  std::string line;
  if (found != nullptr) *found = false;
  // Each readLine gets only what is left of the shared deadline: with 1000 ms and a first line
  // after 300 ms, the next read has 700 ms.
  while (readLine(line, static_cast<int>(std::max(0LL, end - nowMs())))) {
    lines.push_back(line);
    if (isLast(line)) {
      if (found != nullptr) *found = true;
      break;
    }
  }
  return lines;
}

std::vector<std::string> ChildProcess::readUntil(const std::string& prefix, int timeoutMs) {
  return readThrough([&prefix](const std::string& l) { return startsWith(l, prefix); }, timeoutMs);
}

bool ChildProcess::waitExit(int timeoutMs, int* status) {
  if (pid_ <= 0) return false;
  const bool ended = pollUntil(
      [this] {
        int raw = 0;
        // Once the child is reaped, exited_ stops further waitpid calls on a pid that may be
        // reused.
        if (!exited_ && waitpid(pid_, &raw, WNOHANG) == pid_) {
          exited_ = true;
          // exit(3) gives 3, and SIGKILL (9) gives 137.
          status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        }
        return exited_;
      },
      std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(5));
  // On a timeout *status is left untouched.
  if (ended && status != nullptr) *status = status_;
  return ended;
}

}  // namespace testing_support
