// Vornak: a UCI engine to its GUI, an xboard interface to its child engine.
// Start-up, then the main thread waits on the two readers until one of them
// ends, then shutdown.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "adapter/runtime/data_files.h"
#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/line_reader.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/os_signal.h"
#include "adapter/runtime/os_stream.h"
#include "adapter/runtime/os_thread.h"
#include "adapter/runtime/priority.h"
#include "adapter/runtime/text.h"
#include "adapter/runtime/version.h"
#include "adapter/probe/probe.h"
#include "adapter/translate/search_request.h"
#include "adapter/uci/definition_file.h"
#include "adapter/uci/dispatcher.h"
#include "adapter/uci/engine_session.h"
#include "adapter/uci/options.h"

namespace adapter {

namespace {

constexpr std::uint32_t WATCH_INTERVAL_MS = 5000;

// "--help" and "--version", answered when one of the arguments is exactly that. A definition
// file with such a name is reached as "./--help".
bool answerInformationOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--version") {
      std::printf("%s\n", NAME_VERSION);
      return true;
    }
    if (arg != "--help") continue;
    const std::vector<std::string> folders = dataDirectories();
    const std::string installed = folders.empty() ? "../share/vornak/ beside the program" : folders.front();
    std::printf(
        "Usage: Vornak [DEFINITION-FILE]\n"
        "       Vornak --probe PROGRAM [ARGUMENTS...] > FILE.eng\n"
        "       Vornak --help | --version\n"
        "\n"
        "%s lets a UCI chess GUI use an xboard (protocol 2) chess engine. The GUI starts\n"
        "Vornak as its UCI engine, on standard input and output; Vornak starts the engine that\n"
        "the definition file names and translates both ways.\n"
        "\n"
        "DEFINITION-FILE  the engine-definition file, Vornak.eng by default (it starts Zelvik);\n"
        "                 a path with blanks may come as several arguments. Files for other\n"
        "                 engines are in engines/, e.g. engines/fairymax.eng.\n"
        "--probe          starts the xboard engine PROGRAM with its ARGUMENTS, drives it for\n"
        "                 some seconds and writes a definition file for it to standard output,\n"
        "                 with its own options as [EXTRAS] and a comment on every decision.\n"
        "                 Exit status 1, with a message, when the engine does not start,\n"
        "                 ends, or says nothing.\n"
        "\n"
        "Reads the definition file and the help page Vornak.html from the working folder\n"
        "when there, else from\n"
        "    %s\n"
        "Writes Vornak.log in the working folder when the Logfile option is on.\n",
        NAME_VERSION, installed.c_str());
    return true;
  }
  return false;
}

LineReader guiReader;
std::atomic<int> terminationSignal{0};

std::string waitLoop() {
  for (;;) {
    const int r = waitSet.wait(WATCH_INTERVAL_MS);
    if (r == SERVER_SLOT) {
      const bool wasEvent = awaitingEngineStart();
      if (!engineReader.running()) return "Couldn't start server";
      if (wasEvent) {
        waitSet.setThread(SERVER_SLOT, &engineReader.thread());
        continue;
      }
      return "Server closed connection. Code: " + std::to_string(engineReader.exitCode());
    }
    if (r == CLIENT_SLOT) {
      return "Client closed connection. Code: " + std::to_string(guiReader.exitCode());
    }
    if (r == WaitSet::WAIT_TIMEOUT) {
      priorityWatch();
      continue;
    }
    if (terminationSignal != 0) return "Terminated by signal " + std::to_string(terminationSignal);
    return "Waitloop failed.";
  }
}

// Start-up, wait loop and shutdown; returns the exit status.
int runAdapter(int argc, char** argv) {
  resetOptions();  // the option table's defaults
  ignoreBrokenPipeSignal();
  watchTerminationSignals([](int sig) {
    terminationSignal = sig;
    emptyServerSlot();
  });
  uptime.start();
  logLine(NAME_VERSION, "** Adapter:");
  recordStartPriorities();

  std::string path;
  for (int i = 1; i < argc; ++i) path += std::string(" ") + argv[i];
  path = trim(path);
  if (path.empty() || !readDefinitionFile(findDataFile(path))) readDefinitionFile(findDataFile("Vornak.eng"));

  awaitEngineStart();
  guiReader.setInput(STDIN_STREAM);
  guiReader.setCallback(uciDispatcher);
  guiReader.start(0);
  waitSet.setThread(CLIENT_SLOT, &guiReader.thread());

  const std::string reason = waitLoop();

  logLine(reason, "--");
  // An engine that ended on its own leaves the GUI waiting for answers that will not come: it
  // hears why, and the exit status says it failed.
  const bool engineDied = reason.rfind("Server closed", 0) == 0 && !engineToldToQuit();
  if (engineDied) sendToGui("info string The engine ended unexpectedly; Vornak ends with it.");
  guiReader.stop();
  if (!awaitingEngineStart() && engineRunning()) quitEngine();
  engineReader.stop();
  engineProcess.closeOutput();
  analysisTicker.stop();
  moveTimeWatch.stop();
  busyPool.stopAll();
  closeLogFile();
  return engineDied ? 1 : 0;
}

}  // namespace

}  // namespace adapter

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--probe") {
    adapter::ignoreBrokenPipeSignal();
    return adapter::runProbe(std::vector<std::string>(argv + 2, argv + argc));
  }
  if (adapter::answerInformationOption(argc, argv)) return 0;
  const int status = adapter::runAdapter(argc, argv);
  // A thread we had to give up on may still run; end without pulling the
  // process-wide objects out from under it.
  if (adapter::abandonedThreads() > 0) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
