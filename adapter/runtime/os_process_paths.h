// What finding a program file needs from the platform; used by os_process.cpp only.
#pragma once
#include <string>
#include <string_view>

namespace adapter {

std::string currentDirectory();
// path when it is absolute, else path joined to base.
std::string absolutePath(std::string_view path, const std::string& base);
// The program file a path names, as the platform looks for one (with or without ".exe"),
// and its folder ending in a separator; false when there is none.
bool findProgramFile(const std::string& path, std::string* file, std::string* directory);

}  // namespace adapter
