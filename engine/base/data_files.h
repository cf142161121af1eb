// The engine's shipped data files ("zelvik.ini", "rnd32.txt", "book.txt") are
// read from the current folder when present there, so a working folder can
// hold its own; else from the installed data folder "../share/zelvik/" beside
// the program, so an installed engine runs from any working folder. The logs
// and "tbook.txt" always belong to the current folder.
#pragma once

#include <string>

namespace engine {

// The installed data folder, "../share/zelvik/" from the program's folder,
// ending in '/'; empty when the program's folder is unknown.
std::string installedDataFolder();

// The path to open for a data file: the name itself, or the installed copy
// when only that exists.
std::string dataFilePath(const char* name);

}  // namespace engine
