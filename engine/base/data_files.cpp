#include "engine/base/data_files.h"

#include "engine/base/os_files.h"

namespace engine {

std::string dataFilePath(const char* name) {
  if (isRegularFile(name)) return name;
  const std::string own = executableDirectory();
  if (own.empty()) return name;
  const std::string installed = own + "../share/zelvik/" + name;
  return isRegularFile(installed) ? installed : std::string(name);
}

}  // namespace engine
