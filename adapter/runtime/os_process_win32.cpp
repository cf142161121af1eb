// Children run from CreateProcess with inherited anonymous pipes, detached from
// our console and in a process group of their own, so a Ctrl+C meant for us
// does not reach the engine. The pipe ends we keep are not inheritable and
// are handed out as C runtime descriptors.
#include "adapter/runtime/os_process.h"

#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/os_files.h"
#include "adapter/runtime/os_priority.h"
#include "adapter/runtime/os_process_paths.h"
#include "adapter/runtime/text.h"

// After our headers: <windows.h> defines the priority names as macros.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <map>
#include <mutex>

namespace adapter {

namespace {

struct Started {
  HANDLE process;
  HANDLE thread;
  DWORD threadId;
};

// The children we started and have not yet seen end, by process id.
std::mutex startedLock;
std::map<int, Started> started;

bool FindStarted(int pid, Started* out) {
  std::lock_guard<std::mutex> g(startedLock);
  const auto it = started.find(pid);
  if (it == started.end()) return false;
  *out = it->second;
  return true;
}

void Forget(int pid) {
  std::lock_guard<std::mutex> g(startedLock);
  const auto it = started.find(pid);
  if (it == started.end()) return;
  CloseHandle(it->second.process);
  CloseHandle(it->second.thread);
  started.erase(it);
}

// Our end of a pipe as a descriptor; -1 (with the handle closed) on failure.
int Descriptor(HANDLE h, int flags) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
  if (fd < 0) CloseHandle(h);
  return fd;
}

}  // namespace

std::string currentDirectory() {
  char buf[MAX_PATH];
  const DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  return n == 0 || n >= sizeof buf ? std::string(".") : std::string(buf, n);
}

std::string absolutePath(std::string_view path, const std::string& base) {
  const bool absolute =
      (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
  std::string joined = absolute ? std::string(path) : base + "\\" + std::string(path);
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(joined.c_str(), sizeof full, full, nullptr);
  return n == 0 || n >= sizeof full ? joined : std::string(full, n);
}

// "engine" finds engine.exe before a file named engine, as the system itself would.
bool findProgramFile(const std::string& path, std::string* file, std::string* directory) {
  const bool exe = path.size() >= 4 && equalsNoCase(std::string_view(path).substr(path.size() - 4), ".exe");
  if (!exe && isRegularFile(path + ".exe")) {
    *file = path + ".exe";
  } else if (isRegularFile(path)) {
    *file = path;
  } else {
    return false;
  }
  *directory = file->substr(0, file->find_last_of("\\/") + 1);
  return true;
}

bool spawnProcess(std::string_view commandLine, int niceValue, ChildProcess* child) {
  *child = ChildProcess{};
  const ProgramLocation loc = locateSpawnedProgram(commandLine);
  const std::string& directory = loc.directory;
  // The program found is named quoted, so blanks in its path need no quotes in the
  // definition file; otherwise the line goes as it is and the system searches PATH.
  std::string line = loc.program.empty() ? std::string(commandLine) : "\"" + loc.program + "\"" + loc.arguments;
  if (trim(line).empty()) return false;

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) return false;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) {
    CloseHandle(outRead);
    CloseHandle(outWrite);
    return false;
  }
  // Our ends stay here: were they inherited, the child would hold its own pipes open.
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = inRead;
  si.hStdOutput = outWrite;
  si.hStdError = outWrite;
  PROCESS_INFORMATION pi{};
  const DWORD flags = classForNice(niceValue) | DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;
  const BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                 directory.empty() ? nullptr : directory.c_str(), &si, &pi);
  CloseHandle(inRead);
  CloseHandle(outWrite);
  if (!ok) {
    CloseHandle(outRead);
    CloseHandle(inWrite);
    return false;
  }
  {
    std::lock_guard<std::mutex> g(startedLock);
    started[static_cast<int>(pi.dwProcessId)] = Started{pi.hProcess, pi.hThread, pi.dwThreadId};
  }
  child->pid = static_cast<int>(pi.dwProcessId);
  child->inputFd = Descriptor(inWrite, 0);
  child->outputFd = Descriptor(outRead, _O_RDONLY);
  return true;
}

bool waitProcess(int pid, std::uint32_t timeoutMs) {
  Started s{};
  if (FindStarted(pid, &s)) {
    if (WaitForSingleObject(s.process, timeoutMs) != WAIT_OBJECT_0) return false;
    Forget(pid);
    return true;
  }
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return true;
  const bool ended = WaitForSingleObject(h, timeoutMs) == WAIT_OBJECT_0;
  CloseHandle(h);
  return ended;
}

void killProcess(int pid) {
  if (pid <= 0) return;
  Started s{};
  if (FindStarted(pid, &s)) {
    TerminateProcess(s.process, 0);
    WaitForSingleObject(s.process, INFINITE);
    Forget(pid);
    return;
  }
  HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return;
  TerminateProcess(h, 0);
  WaitForSingleObject(h, 5000);
  CloseHandle(h);
}

std::string findOnPath(const std::string& name) {
  if (name.find_first_of("\\/:") != std::string::npos) return isRegularFile(name) ? name : std::string();
  char found[MAX_PATH];
  const DWORD n = SearchPathA(nullptr, name.c_str(), ".exe", sizeof found, found, nullptr);
  return n == 0 || n >= sizeof found ? std::string() : std::string(found, n);
}

bool processAlive(int pid) {
  if (pid <= 0) return false;
  Started s{};
  if (FindStarted(pid, &s)) return WaitForSingleObject(s.process, 0) == WAIT_TIMEOUT;
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return false;
  const bool alive = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return alive;
}

int mainThreadOf(int pid) {
  Started s{};
  return FindStarted(pid, &s) ? static_cast<int>(s.threadId) : 0;
}

long long processTreeCpuMs(int pid) {
  Started s{};
  if (!FindStarted(pid, &s)) return -1;
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(s.process, &created, &ended, &kernel, &user)) return -1;
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return (ticks(kernel) + ticks(user)) / 10000;  // 100 ns units
}

}  // namespace adapter
