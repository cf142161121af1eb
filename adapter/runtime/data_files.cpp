/*
 * Resolves a data file name: the name as given when it is a regular file, else a relative name
 * under "../share/vornak/" beside the executable.
 */
#include "adapter/runtime/data_files.h"

#include <filesystem>

#include "adapter/runtime/os_files.h"

namespace adapter {

std::vector<std::string> dataDirectories() {
  const std::string own = executableDirectory();
  if (own.empty()) return {};
  // The ".." is folded away, so "/usr/bin/" gives "/usr/share/vornak/".
  return {std::filesystem::path(own + "../share/vornak/").lexically_normal().string()};
}

std::string findDataFile(const std::string& name) {
  if (name.empty()) return {};
  if (isRegularFile(name)) return name;
  // An absolute name is never looked for in the data folders.
  if (std::filesystem::path(name).is_absolute()) return {};
  for (const std::string& dir : dataDirectories())
    if (isRegularFile(dir + name)) return dir + name;
  return {};
}

}  // namespace adapter
