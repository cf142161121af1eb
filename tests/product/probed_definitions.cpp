/*
 * Produces a cached definition file per engine by running Vornak's probe. probeCommand gives the
 * engine command line the probe runs. probedDefinition reprobes only when the cached file is
 * missing, empty or older than Vornak. A per-engine file lock serialises this across processes.
 */
#include "probed_definitions.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace product {

namespace fs = std::filesystem;

std::string probeCommand(const std::string& engine) {
  // HoiChess needs a terminal to keep going after a refused line (see its shipped file).
  if (engine == "hoichess") return "/usr/bin/script -qfe -E never -c \"/usr/games/hoichess --xboard=on --color=off\" /dev/null";
  return "/usr/games/" + engine;
}

std::string probedDefinition(const std::string& engine) {
  const std::string dir = std::string(BUILD_DIR) + "/probed";
  fs::create_directories(dir);
  const std::string path = dir + "/" + engine + ".eng";
  const std::string vornak = std::string(RUN_DIR) + "/Vornak";
  // One prober at a time per engine, across the test processes.
  const int lock = ::open((path + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  std::error_code ec;
  const bool fresh = fs::exists(path) && fs::file_size(path, ec) > 0 &&
                     fs::last_write_time(path, ec) > fs::last_write_time(vornak, ec);
  std::string result = path;
  if (!fresh) {
    const std::string out = path + ".new";
    // exec replaces the shell, so the child waited on is Vornak itself. The probe writes to ".new"
    // and is renamed into place only on success, so `path` never holds half a probe.
    testing_support::ChildProcess probe(dir, {"/bin/sh", "-c", "exec '" + vornak + "' --probe " + probeCommand(engine) +
                                                                  " > '" + out + "'"},
                                        path + ".stderr");
    int status = -1;
    const bool ended = probe.waitExit(90000, &status);
    if (ended && status == 0) {
      fs::rename(out, path, ec);
    } else {
      ADD_FAILURE() << "the probe of " << engine << " failed (status " << status << "): "
                    << testing_support::readFile(path + ".stderr");
      result.clear();
    }
  }
  // Closing the descriptor releases the flock for the next waiting process.
  if (lock >= 0) ::close(lock);
  return result;
}

}  // namespace product
