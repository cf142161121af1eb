/*
 * Opens a file with whatever program the system associates with it, through the shell's "open"
 * verb, and reports whether the shell accepted.
 */
#include "adapter/runtime/os_shell.h"

#include <windows.h>
#include <shellapi.h>

namespace adapter {

bool openDocument(const std::string& path) {
  const HINSTANCE result = ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // Values above 32 mean success.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace adapter
