// The adapter's default files (definition files, the help page) are looked
// for in the current folder first, as a GUI's working folder may hold its own;
// then in the installed data folder, so an installed adapter works from any
// working folder.
#pragma once
#include <string>
#include <vector>

namespace adapter {

// Folders searched after the current one: "../share/vornak/" from the
// program's own folder.
std::vector<std::string> dataDirectories();

// `name` itself when it is a file (relative to the current folder, or
// absolute); else a relative name found in a data folder; else empty.
std::string findDataFile(const std::string& name);

}  // namespace adapter
