// A program run as a child process over two real pipes, the way a GUI or an adapter runs an
// engine: lines in, lines out within a time limit, and its exit status. Shared by the tests
// and the benchmarks of both programs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class ChildProcess {
 public:
  // Starts argv[0] (a path; a relative one is taken from dir) with its arguments in dir.
  // Standard error is appended to errorPath when one is given, else shared with this process.
  ChildProcess(const std::string& dir, const std::vector<std::string>& argv, const std::string& errorPath = "");
  virtual ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  // The child closed its output (it ended or crashed) and every line has been read.
  bool outputClosed() const { return out_ < 0 && pending_.empty(); }

  // Writes text followed by a newline; false when the child no longer reads.
  bool send(const std::string& line);
  // Writes raw bytes.
  bool write(const std::string& bytes);
  void closeInput();

  // The next line, without its line end, within the time; false otherwise.
  bool readLine(std::string& line, int timeoutMs);
  // Lines up to and including the first for which isLast holds; when the time runs out or
  // the output ends first, the lines read so far, and *found is false.
  std::vector<std::string> readThrough(const std::function<bool(const std::string&)>& isLast, int timeoutMs,
                                       bool* found = nullptr);
  // readThrough the first line that starts with prefix.
  std::vector<std::string> readUntil(const std::string& prefix, int timeoutMs);

  // True when the child ended within the time; *status is its exit code, or 128 plus the
  // signal that ended it.
  bool waitExit(int timeoutMs, int* status = nullptr);
  // Closes its input and waits for the end; kills it when the time runs out. True when it
  // ended by itself.
  bool end(int waitMs);

 private:
  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
  bool exited_ = false;
  int status_ = -1;
};

bool startsWith(const std::string& text, const std::string& prefix);

}  // namespace testing_support
