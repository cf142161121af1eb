/*
 * Win32 versions of finding the running program's folder, testing for regular files and opening
 * files whose handles children do not inherit.
 */
#include "adapter/runtime/os_files.h"

#include <windows.h>

namespace adapter {

std::string executableDirectory() {
  char buf[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  // A return equal to the buffer size means the path was truncated, so the folder counts as
  // unknown.
  if (n == 0 || n >= sizeof buf) return {};
  const std::string path(buf, n);
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool isRegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // Anything that exists and is not a directory counts as a regular file.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::FILE* openPrivateFile(const std::string& path, const char* mode) {
  // "N": the C runtime's flag for a handle that is not inherited.
  return std::fopen(path.c_str(), (std::string(mode) + "N").c_str());
}

}  // namespace adapter
