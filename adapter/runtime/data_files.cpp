#include "adapter/runtime/data_files.h"

#include <filesystem>

#include "adapter/runtime/os_files.h"

namespace adapter {

std::vector<std::string> DataDirectories() {
  const std::string own = ExecutableDirectory();
  if (own.empty()) return {};
  return {std::filesystem::path(own + "../share/vornak/").lexically_normal().string()};
}

std::string FindDataFile(const std::string& name) {
  if (name.empty()) return {};
  if (IsRegularFile(name)) return name;
  if (std::filesystem::path(name).is_absolute()) return {};
  for (const std::string& dir : DataDirectories())
    if (IsRegularFile(dir + name)) return dir + name;
  return {};
}

}  // namespace adapter
