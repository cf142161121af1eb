/*
 * Start-up, main wait and shutdown of the adapter. RunAdapter reads a definition file, starts the
 * GUI reader on standard input, and blocks in WaitLoop on a two-slot wait set. Slot 0 first holds
 * the engine-start event and, once that fires, the engine reader's thread, so that thread's end
 * ends the loop; slot 1 holds the GUI reader's thread. Whatever ends the loop becomes a reason
 * that is logged before the readers, timers, pool and log are stopped.
 */
#include "adapter/runtime/adapter_main.h"

#include <cstdio>
#include <string>

#include "adapter/runtime/data_files.h"
#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/os_signal.h"
#include "adapter/runtime/os_stream.h"
#include "adapter/runtime/os_thread.h"
#include "adapter/runtime/priority.h"
#include "adapter/runtime/text.h"
#include "adapter/translate/search_request.h"
#include "adapter/translate/state.h"
#include "adapter/uci/definition_file.h"
#include "adapter/uci/dispatcher.h"

namespace adapter {

LineReader GuiReader;
LineReader EngineReader;
PeriodicCaller AnalysisTicker([] {
  // A tick sends "." only while ts.statusRequests equals 2; any other tick does nothing.
  if (ts.statusRequests == 2) SendToEngine(".");
});
PeriodicCaller MoveTimeWatch([] { checkMoveTime(); });
BusyThreadPool busyPool;

namespace {

constexpr std::uint32_t WATCH_INTERVAL_MS = 5000;
constexpr int SERVER_SLOT = 0;
constexpr int CLIENT_SLOT = 1;

OsEvent EngineStartEvent;
WaitSet waitSet;
std::atomic<int> terminationSignal{0};

std::string WaitLoop() {
  for (;;) {
    // With no wake for 5000 ms the wait times out, so PriorityWatch runs about every five seconds.
    const int r = waitSet.Wait(WATCH_INTERVAL_MS);
    if (r == SERVER_SLOT) {
      // This is read before the slot is re-armed: it tells an event wake from the engine reader's
      // thread ending.
      const bool wasEvent = waitSet.HoldsEvent(SERVER_SLOT, &EngineStartEvent);
      if (!EngineReader.running()) return "Couldn't start server";
      if (wasEvent) {
        // The slot now watches the reader thread, so a later wake here means the engine's output
        // has ended.
        waitSet.SetThread(SERVER_SLOT, &EngineReader.thread());
        continue;
      }
      return "Server closed connection. Code: " + std::to_string(EngineReader.exitCode());
    }
    if (r == CLIENT_SLOT) {
      return "Client closed connection. Code: " + std::to_string(GuiReader.exitCode());
    }
    if (r == WaitSet::WAIT_TIMEOUT) {
      PriorityWatch();
      continue;
    }
    // The signal handler empties slot 0, which makes the wait fail; terminationSignal tells that
    // case apart from a real failure.
    if (terminationSignal != 0) return "Terminated by signal " + std::to_string(terminationSignal);
    return "Waitloop failed.";
  }
}

}  // namespace

bool SignalEngineStart() {
  // Once the slot holds the reader thread instead, the event is no longer set and false is
  // returned.
  if (!waitSet.HoldsEvent(SERVER_SLOT, &EngineStartEvent)) return false;
  EngineStartEvent.Set();
  return true;
}

void EmptyServerSlot() { waitSet.Clear(SERVER_SLOT); }

int RunAdapter(int argc, char** argv) {
  IgnoreBrokenPipeSignal();
  WatchTerminationSignals([](int sig) {
    terminationSignal = sig;
    EmptyServerSlot();
  });
  uptime.start();
  LogLine("Vornak 1.3B13", "** Adapter:");
  RecordStartPriorities();

  std::string path;
  // The arguments are joined with blanks, so a path with blanks may come unquoted: "My" and
  // "Engine.eng" give "My Engine.eng".
  for (int i = 1; i < argc; ++i) path += std::string(" ") + argv[i];
  path = Trim(path);
  if (path.empty() || !ReadDefinitionFile(FindDataFile(path))) ReadDefinitionFile(FindDataFile("Vornak.eng"));

  // The event is armed before the GUI reader starts, so an engine start requested by the first GUI
  // command finds it in place.
  waitSet.SetEvent(SERVER_SLOT, &EngineStartEvent);
  GuiReader.setInput(STDIN_STREAM);
  GuiReader.setCallback(UciDispatcher);
  GuiReader.start(0);
  waitSet.SetThread(CLIENT_SLOT, &GuiReader.thread());

  const std::string reason = WaitLoop();

  LogLine(reason, "--");
  GuiReader.stop();
  // The slot no longer holding the event means an engine was started; only then is it told to
  // quit.
  if (!waitSet.HoldsEvent(SERVER_SLOT, &EngineStartEvent) && EngineRunning()) QuitEngine();
  EngineReader.stop();
  // The output pipe is closed only after its reader has stopped.
  engineProcess.closeOutput();
  AnalysisTicker.stop();
  MoveTimeWatch.stop();
  busyPool.stopAll();
  CloseLogFile();
  return 0;
}

}  // namespace adapter
