/*
 * Answers the information options by scanning the arguments for an exact "--help" or "--version"
 * and printing the usage or the name-and-version line to the given stream. The usage text names
 * the data folder that installedDataFolder reports, or a relative description when it reports
 * none.
 */
#include "engine/frame/usage.h"

#include <cstring>
#include <string>

#include "engine/base/data_files.h"
#include "engine/base/log.h"
#include "engine/base/settings.h"
#include "engine/board/keys.h"

namespace engine {

namespace {

void printUsage(std::FILE* out) {
  std::string folder = installedDataFolder();
  // An empty result is replaced by a description of the relative place, so the printed sentence
  // still reads whole.
  if (folder.empty()) folder = "../share/zelvik/ beside the program";
  std::fprintf(out,
               "Usage: Zelvik\n"
               "       Zelvik bench [DEPTH]\n"
               "       Zelvik --help | --version\n"
               "\n"
               "%s, a chess engine for xboard (protocol 2) GUIs, and for UCI GUIs through Vornak.\n"
               "It starts in a small console mode (vypis, tahy, perft N, moves in coordinates);\n"
               "\"xboard\" switches to the protocol. \"bench\" searches a fixed set of positions to\n"
               "DEPTH and prints the node count and speed.\n"
               "\n"
               "Reads %s, %s and book.txt from the working folder when there, else from\n"
               "    %s\n"
               "and tbook.txt (a book of your own) only from the working folder. Writes %s\n"
               "and %s in the working folder.\n",
               ENGINE_NAME_VERSION, SETTINGS_FILE, RANDOM_FILE, folder.c_str(), LOG_FILE, COMMAND_LOG_FILE);
}

}  // namespace

bool answerInformationOption(int argc, char** argv, std::FILE* out) {
  // Arguments are checked in order and the first exact match decides: "--version --help" prints
  // only the version. Anything else, including "bench", is left for the caller.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      printUsage(out);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fprintf(out, "%s\n", ENGINE_NAME_VERSION);
      return true;
    }
  }
  return false;
}

}  // namespace engine
