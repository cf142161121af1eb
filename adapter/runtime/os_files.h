// Where the adapter's own program file lives, and plain file tests.
#pragma once
#include <cstdio>
#include <string>

namespace adapter {

// The folder of the running program, ending in '/'; empty when unknown.
std::string executableDirectory();

bool isRegularFile(const std::string& path);

// std::fopen with a handle that no child process inherits.
std::FILE* openPrivateFile(const std::string& path, const char* mode);

}  // namespace adapter
