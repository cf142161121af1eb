/*
 * Windows versions of the file services: the program's folder taken from its module path, and a
 * file test by attributes.
 */
#include "engine/base/os_files.h"

#include <windows.h>

namespace engine {

std::string executableDirectory() {
  char buf[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  // Zero is a failure and a count that fills the buffer is a cut-off path; both give an empty
  // folder.
  if (n == 0 || n >= sizeof buf) return {};
  const std::string path(buf, n);
  const std::size_t slash = path.find_last_of("\\/");
  // Either separator ends the folder, which keeps its trailing separator.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool isRegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // Anything that exists and is not a directory counts as a regular file.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace engine
