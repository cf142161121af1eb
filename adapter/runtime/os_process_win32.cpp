// Children run from CreateProcess with inherited anonymous pipes, detached from
// our console and in a process group of their own, so a Ctrl+C meant for us
// does not reach the engine. The pipe ends we keep are not inheritable and
// are handed out as C runtime descriptors.
#include "adapter/runtime/os_process.h"

#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/os_files.h"
#include "adapter/runtime/os_priority.h"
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

std::string CurrentDirectory() {
  char buf[MAX_PATH];
  const DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  return n == 0 || n >= sizeof buf ? std::string(".") : std::string(buf, n);
}

bool IsAbsolute(std::string_view path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

std::string Absolute(std::string_view path, const std::string& base) {
  std::string joined = IsAbsolute(path) ? std::string(path) : base + "\\" + std::string(path);
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(joined.c_str(), sizeof full, full, nullptr);
  return n == 0 || n >= sizeof full ? joined : std::string(full, n);
}

bool EndsWithExe(std::string_view p) {
  return p.size() >= 4 && EqualsNoCase(p.substr(p.size() - 4), ".exe");
}

// Our end of a pipe as a descriptor; -1 (with the handle closed) on failure.
int Descriptor(HANDLE h, int flags) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
  if (fd < 0) CloseHandle(h);
  return fd;
}

}  // namespace

ProgramLocation LocateProgram(std::string_view commandLine, const std::string& baseDirectory) {
  const std::string base = baseDirectory.empty() ? CurrentDirectory() : baseDirectory;
  ProgramLocation loc;
  std::string_view part = commandLine;
  while (!part.empty()) {
    const std::string path = Absolute(part, base);
    std::string found;
    if (!EndsWithExe(path) && IsRegularFile(path + ".exe")) {
      found = path + ".exe";
    } else if (IsRegularFile(path)) {
      found = path;
    }
    if (!found.empty()) {
      loc.program = found;
      loc.directory = found.substr(0, found.find_last_of("\\/") + 1);
      loc.arguments = std::string(commandLine.substr(part.size()));
      return loc;
    }
    // Cut back to before the last character at or below the blank code.
    size_t cut = part.size();
    while (cut > 0 && static_cast<unsigned char>(part[cut - 1]) > ' ') --cut;
    if (cut == 0) break;
    part = part.substr(0, cut - 1);
  }
  return loc;
}

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> args;
  std::string cur;
  bool inWord = false;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
      cur += '"';
      inWord = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (IsBlank(c) && !quoted) {
      if (inWord) args.push_back(cur);
      cur.clear();
      inWord = false;
    } else {
      cur += c;
      inWord = true;
    }
  }
  if (inWord) args.push_back(cur);
  return args;
}

bool SpawnProcess(std::string_view commandLine, int niceValue, ChildProcess* child) {
  *child = ChildProcess{};
  ProgramLocation loc = LocateProgram(commandLine);
  // An engine installed beside the adapter runs in our folder, as on Linux.
  std::string directory = loc.directory;
  if (loc.program.empty() && !ExecutableDirectory().empty()) loc = LocateProgram(commandLine, ExecutableDirectory());
  // The program found is named quoted, so blanks in its path need no quotes in the
  // definition file; otherwise the line goes as it is and the system searches PATH.
  std::string line = loc.program.empty() ? std::string(commandLine) : "\"" + loc.program + "\"" + loc.arguments;
  if (Trim(line).empty()) return false;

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
  const DWORD flags = ClassForNice(niceValue) | DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;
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

bool WaitProcess(int pid, std::uint32_t timeoutMs) {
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

void KillProcess(int pid) {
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

std::string FindOnPath(const std::string& name) {
  if (name.find_first_of("\\/:") != std::string::npos) return IsRegularFile(name) ? name : std::string();
  char found[MAX_PATH];
  const DWORD n = SearchPathA(nullptr, name.c_str(), ".exe", sizeof found, found, nullptr);
  return n == 0 || n >= sizeof found ? std::string() : std::string(found, n);
}

bool ProcessAlive(int pid) {
  if (pid <= 0) return false;
  Started s{};
  if (FindStarted(pid, &s)) return WaitForSingleObject(s.process, 0) == WAIT_TIMEOUT;
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return false;
  const bool alive = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return alive;
}

int MainThreadOf(int pid) {
  Started s{};
  return FindStarted(pid, &s) ? static_cast<int>(s.threadId) : 0;
}

}  // namespace adapter
