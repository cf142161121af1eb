/*
 * Finds the running program through /proc/self/exe, tests for regular files with stat, and opens
 * files close-on-exec.
 */
#include "adapter/runtime/os_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace adapter {

std::string executableDirectory() {
  char buf[PATH_MAX];
  // readlink writes no terminating NUL, so the path is built from the returned length n.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  const std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool isRegularFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::FILE* openPrivateFile(const std::string& path, const char* mode) {
  // The glibc "e" mode flag sets close-on-exec, so spawned children do not inherit the stream.
  return std::fopen(path.c_str(), (std::string(mode) + "e").c_str());
}

}  // namespace adapter
