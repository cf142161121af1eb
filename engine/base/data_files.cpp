/*
 * Resolves a data file's path: the name itself when it is a regular file in the current folder,
 * else the installed data folder's copy when that exists, else the name unchanged.
 */
#include "engine/base/data_files.h"

#include <filesystem>

#include "engine/base/os_files.h"

namespace engine {

std::string installedDataFolder() {
  const std::string own = executableDirectory();
  if (own.empty()) return {};
  // The program's folder ends in '/', and lexically_normal folds the "bin/.." step, e.g.
  // "/opt/z/bin/" gives "/opt/z/share/zelvik/".
  return std::filesystem::path(own + "../share/zelvik/").lexically_normal().string();
}

std::string dataFilePath(const char* name) {
  if (isRegularFile(name)) return name;
  const std::string folder = installedDataFolder();
  if (folder.empty()) return name;
  const std::string installed = folder + name;
  return isRegularFile(installed) ? installed : std::string(name);
}

}  // namespace engine
