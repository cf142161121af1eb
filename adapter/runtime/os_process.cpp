// The parts of starting a program that read a command line the same way on every platform.
#include "adapter/runtime/os_process.h"

#include "adapter/runtime/os_files.h"
#include "adapter/runtime/os_process_paths.h"
#include "adapter/runtime/text.h"

namespace adapter {

ProgramLocation locateProgram(std::string_view commandLine, const std::string& baseDirectory) {
  const std::string base = baseDirectory.empty() ? currentDirectory() : baseDirectory;
  ProgramLocation loc;
  std::string_view part = commandLine;
  while (!part.empty()) {
    if (findProgramFile(absolutePath(part, base), &loc.program, &loc.directory)) {
      loc.arguments = std::string(commandLine.substr(part.size()));
      return loc;
    }
    // Cut back to before the last character at or below the blank code.
    size_t cut = part.size();
    while (cut > 0 && static_cast<unsigned char>(part[cut - 1]) > ' ') --cut;
    if (cut == 0) break;
    part = part.substr(0, cut - 1);
  }
  return ProgramLocation{};
}

ProgramLocation locateSpawnedProgram(std::string_view commandLine) {
  ProgramLocation loc = locateProgram(commandLine);
  if (!loc.program.empty() || executableDirectory().empty()) return loc;
  // Our folder is where the GUI wants the logs; the engine finds its own files beside itself.
  loc = locateProgram(commandLine, executableDirectory());
  loc.directory.clear();
  return loc;
}

std::vector<std::string> splitArguments(std::string_view text) {
  std::vector<std::string> args;
  std::string cur;
  bool inWord = false;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
      cur += '"';
      inWord = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (isBlank(c) && !quoted) {
      if (inWord) args.push_back(cur);
      cur.clear();
      inWord = false;
    } else {
      cur += c;
      inWord = true;
    }
  }
  if (inWord) args.push_back(cur);
  return args;
}

}  // namespace adapter
