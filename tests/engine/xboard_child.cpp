/*
 * Runs a program as a child process, with one pipe feeding its standard input and another carrying
 * its standard output, so a test can write commands and read lines back under time limits. If a
 * pipe or fork fails, the constructor leaves pid_, in_ and out_ at -1, and the methods check these
 * before use. Output is read in chunks into pending_, and readLine hands it out one line at a
 * time. The destructor closes the input, gives the child three seconds to exit, then kills it.
 */
#include "xboard_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine::test {

namespace {

// A child that has gone must make a write fail, not end the test.
const bool brokenPipeIgnored = (signal(SIGPIPE, SIG_IGN), true);

long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

XboardChild::XboardChild(const std::string& dir, const std::string& program, const std::string& argument) {
  (void)brokenPipeIgnored;
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0) return;
  if (pipe(fromChild) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return;
  }
  const pid_t pid = fork();
  // In the child, the pipe ends are copied onto stdin and stdout and all four originals are
  // closed, so its input sees end of file once the parent closes its write end.
  if (pid == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    close(toChild[0]);
    close(toChild[1]);
    close(fromChild[0]);
    close(fromChild[1]);
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (argument.empty()) execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    else execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // If the parent kept fromChild[1] open, read would never return 0 after the child ends.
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

XboardChild::~XboardChild() {
  closeInput();
  if (pid_ > 0 && !exited_ && !waitExit(3000)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

bool XboardChild::write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A short write resumes from done; a failure (EPIPE once the child is gone, since SIGPIPE is
    // ignored) returns false.
    const ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool XboardChild::send(const std::string& line) { return in_ >= 0 && write(line + "\n"); }

void XboardChild::closeInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

bool XboardChild::readLine(std::string& line, int timeoutMs) {
  const long long end = nowMs() + timeoutMs;
  for (;;) {
    const std::size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      line = pending_.substr(0, newline);
      // Dropping a trailing carriage return makes "\r\n" and "\n" line ends read the same.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pending_.erase(0, newline + 1);
      return true;
    }
    const long long left = end - nowMs();
    if (left <= 0 || out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    // On a timeout or an interrupted poll, the loop goes back and checks the remaining time again.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[65536];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    // End of file or a read error sets out_ to -1, which outputClosed reports and later reads fail
    // on.
    if (n <= 0) {
      close(out_);
      out_ = -1;
      return false;
    }
    pending_.append(chunk, static_cast<std::size_t>(n));
  }
}

std::vector<std::string> XboardChild::readUntil(const std::string& prefix, int timeoutMs) {
  const long long end = nowMs() + timeoutMs;
  std::vector<std::string> lines;
  std::string line;
  // Clamping the remaining time at 0 still lets a late call take a line already in pending_.
  while (readLine(line, static_cast<int>(std::max(0LL, end - nowMs())))) {
    lines.push_back(line);
    if (startsWith(line, prefix)) break;
  }
  return lines;
}

bool XboardChild::waitExit(int timeoutMs, int* status) {
  if (pid_ <= 0) return false;
  const long long end = nowMs() + timeoutMs;
  for (;;) {
    int raw = 0;
    const pid_t r = waitpid(pid_, &raw, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      // A child ended by a signal reports -1.
      if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      return true;
    }
    if (nowMs() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace engine::test
