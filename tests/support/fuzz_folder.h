// For fuzz targets whose code reads or writes files in the current folder (logs, data files):
// LLVMFuzzerInitialize moves the process into a fresh temporary folder, so nothing lands in
// the tree it was started from. libFuzzer reads its corpus, writes new inputs and crash files
// after that move, so relative paths on the command line are made absolute first, and crash
// files go to the starting folder unless the command line says where.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_folder.h"

namespace fuzz {

using testing_support::TempFolder;

// Made once, removed at exit.
inline TempFolder*& tempFolder() {
  static TempFolder* folder = nullptr;
  return folder;
}

inline void removeTempFolder() {
  delete tempFolder();
  tempFolder() = nullptr;
}

inline void enterTempFolder(int* argc, char*** argv) {
  namespace fs = std::filesystem;
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  const fs::path start = fs::current_path();
  bool artifactPrefix = false;
  texts.clear();
  // Modes that start copies of the program by argv[0] would find nothing from the temporary
  // folder when argv[0] is a relative path, and a merge would then report "0 new files" as
  // success; argv[0] cannot be rewritten here, so say so and stop.
  const std::string_view program = (*argv)[0];
  const bool relative = program.find('/') != std::string_view::npos && program[0] != '/';
  for (int i = 1; relative && i < *argc; ++i) {
    const std::string_view arg = (*argv)[i];
    for (const char* flag : {"-fork=", "-jobs=", "-workers=", "-merge=", "-set_cover_merge=",
                             "-minimize_crash=", "-cleanse_crash="}) {
      const std::string_view f(flag);
      if (arg.substr(0, f.size()) == f && arg.substr(f.size()) != "0") {
        std::fprintf(stderr, "%s: start the fuzz target by its full path to use %.*s\n",
                     (*argv)[0], static_cast<int>(f.size() - 1), f.data());
        std::exit(1);
      }
    }
  }
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    // Corpus folders and input files.
    if (i > 0 && !arg.empty() && arg[0] != '-') arg = (start / arg).lexically_normal().string();
    for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
      const std::string_view f(flag);
      if (arg.compare(0, f.size(), f) == 0 && arg.size() > f.size() && arg[f.size()] != '/')
        arg = std::string(f) + start.string() + "/" + arg.substr(f.size());
    }
    if (arg.compare(0, 17, "-artifact_prefix=") == 0) artifactPrefix = true;
    texts.push_back(arg);
  }
  if (!artifactPrefix) texts.push_back("-artifact_prefix=" + start.string() + "/");
  pointers.clear();
  // libFuzzer insists on its own argv[0]; -fork and -jobs need the program started by a full path.
  pointers.push_back((*argv)[0]);
  for (std::size_t i = 1; i < texts.size(); ++i) pointers.push_back(texts[i].data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(texts.size());
  *argv = pointers.data();

  tempFolder() = new TempFolder("chess-fuzz");
  if (tempFolder()->path().empty() || chdir(tempFolder()->path().c_str()) != 0) std::abort();
  std::atexit(removeTempFolder);
}

// Writes the bytes to a file of the current folder and returns its name.
inline std::string writeFile(const char* name, const std::uint8_t* data, std::size_t size) {
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  return name;
}

inline std::string writeFile(const char* name, const std::string& text) {
  return writeFile(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace fuzz
