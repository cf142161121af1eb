// Where the adapter's own program file lives, and plain file tests.
#pragma once
#include <string>

namespace adapter {

// The folder of the running program, ending in '/'; empty when unknown.
std::string ExecutableDirectory();

bool IsRegularFile(const std::string& path);

}  // namespace adapter
