// Starting a child program on two pipes, waiting for it and killing it.
// The child runs in a session and process group of its own, detached from
// our terminal, so signals meant for us do not reach it and it can be killed
// as a whole.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace adapter {

struct ChildProcess {
  int pid = 0;
  int inputFd = -1;   // our end of the child's standard input
  int outputFd = -1;  // our end of the child's standard output and error
};

struct ProgramLocation {
  std::string program;     // file to run, absolute; empty when none found
  std::string directory;   // its folder, ending in '/'
  std::string arguments;   // what follows the program on the command line
};

// Finds the program file at the start of a command line: the whole line is
// taken as a path (relative to baseDirectory, by default the current folder),
// tried as it stands and with ".exe", and cut back before its last blank until
// a file is found, so a path with blanks works unquoted.
ProgramLocation locateProgram(std::string_view commandLine, const std::string& baseDirectory = "");

// The program a spawn runs: found from our folder, it runs in its own; else looked up beside our
// own program file (an engine installed with the adapter), it runs in ours (directory empty).
ProgramLocation locateSpawnedProgram(std::string_view commandLine);

// Splits arguments at blanks; double quotes group, a backslash before a
// double quote makes it literal.
std::vector<std::string> splitArguments(std::string_view text);

// Starts the command line in the program's folder (or ours when the program
// was not found as a file from our folder; it is then looked up beside our
// own program file, then on PATH). False when the
// program could not be started; nothing is left running then. Windows starts
// it in the priority class the nice value stands for (classForNice).
bool spawnProcess(std::string_view commandLine, int niceValue, ChildProcess* child);

// True once the process has ended (it is then reaped).
bool waitProcess(int pid, std::uint32_t timeoutMs);

// Kills the process with everything it started (on POSIX its group and every
// descendant, even in a session of its own), and reaps it.
void killProcess(int pid);

// A program name without '/' looked up on PATH; empty when not found there.
std::string findOnPath(const std::string& name);

// True while the process exists (not yet ended or not yet reaped).
bool processAlive(int pid);

// Kernel id of the main thread of a process we started, for its priority.
int mainThreadOf(int pid);

// Processor time (user and system, ms) used so far by a process we started and by what it
// started in turn (an engine behind a wrapper); -1 when it cannot be read.
long long processTreeCpuMs(int pid);

}  // namespace adapter
