// An xboard engine run as a child process over two real pipes, for the protocol sessions
// and the referee: lines in, lines out with a time limit, and the exit status.
#pragma once

#include <string>
#include <vector>

namespace engine::test {

class XboardChild {
 public:
  // Starts program (with one optional argument) in dir.
  XboardChild(const std::string& dir, const std::string& program, const std::string& argument = "");
  ~XboardChild();
  XboardChild(const XboardChild&) = delete;
  XboardChild& operator=(const XboardChild&) = delete;

  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  // The child closed its output (it ended or crashed).
  bool outputClosed() const { return out_ < 0 && pending_.empty(); }
  // Writes text followed by a newline; false when the child no longer reads.
  bool send(const std::string& line);
  // Writes raw bytes.
  bool write(const std::string& bytes);
  void closeInput();
  // The next line, without its line end, within the time; false otherwise.
  bool readLine(std::string& line, int timeoutMs);
  // Lines up to and including the first that starts with prefix; the last entry is that
  // line, or the lines read so far when the time ran out.
  std::vector<std::string> readUntil(const std::string& prefix, int timeoutMs);
  // True when the child ended within the time; its exit status in *status (-1 if signalled).
  bool waitExit(int timeoutMs, int* status = nullptr);

 private:
  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
  bool exited_ = false;
};

bool startsWith(const std::string& text, const std::string& prefix);

}  // namespace engine::test
