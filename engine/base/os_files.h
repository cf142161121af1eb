// Where the engine's own program file lives, and a plain file test.
#pragma once

#include <string>

namespace engine {

// The folder of the running program, ending in '/'; empty when unknown.
std::string executableDirectory();

bool isRegularFile(const std::string& path);

}  // namespace engine
