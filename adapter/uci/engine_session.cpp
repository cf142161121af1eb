#include "adapter/uci/engine_session.h"

#include <algorithm>
#include <atomic>

#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/options.h"
#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/os_priority.h"
#include "adapter/runtime/priority.h"
#include "adapter/runtime/text.h"
#include "adapter/translate/engine_output.h"
#include "adapter/translate/search_request.h"
#include "adapter/translate/features.h"
#include "adapter/translate/stop.h"
#include "adapter/uci/apply_option.h"
#include "adapter/uci/options.h"

namespace adapter {

LineReader EngineReader;
WaitSet waitSet;

namespace {

constexpr int DONE_POLLS = 59;

OsEvent EngineStartEvent;

void Greet() {
  if (opt.Protocol == 1) {
    SleepMs(static_cast<std::uint32_t>(std::max(0, opt.InitTime.load())) * 1000u);
    SendToEngine("xboard");
    return;
  }
  SendToEngine("xboard\nprotover 2");
  SleepMs(1000);
  const int initTime = opt.InitTime;
  if (!engineStartingUp() && initTime > 0) SleepMs(static_cast<std::uint32_t>(initTime) * 1000u - 1000u);
  for (int i = 0; i < DONE_POLLS && engineStartingUp(); ++i) SleepMs(1000);
}

}  // namespace

void AwaitEngineStart() { waitSet.SetEvent(SERVER_SLOT, &EngineStartEvent); }

bool AwaitingEngineStart() { return waitSet.HoldsEvent(SERVER_SLOT, &EngineStartEvent); }

bool SignalEngineStart() {
  if (!AwaitingEngineStart()) return false;
  EngineStartEvent.Set();
  return true;
}

void EmptyServerSlot() { waitSet.Clear(SERVER_SLOT); }

std::string EngineCommandLine() {
  std::string cmd = Trim(opt.Program.get());
  if (opt.HashOnCommandline && !opt.HashCommand.unset()) {
    cmd += ' ';
    cmd += FillPattern(opt.HashCommand.get(), HashValue());
  }
  return cmd;
}

bool StartEngine() {
  if (EngineRunning()) return true;
  if (opt.Program.unset()) return false;
  const std::string cmd = EngineCommandLine();
  LogLine("Starting server: " + cmd, "S-");
  engineReady = false;
  engineProcess.setPriorityClass(NORMAL_PRIORITY_CLASS);
  engineProcess.setThreadPriority(THREAD_PRIORITY_NORMAL);
  if (engineProcess.start(cmd) == 0) {
    engineProcess.stop(opt.TERMINATEHARD);
    LogLine("Error starting server program.", "S-");
    engineReady = true;
    return false;
  }
  EngineReader.setInput(engineProcess.outputFd());
  EngineReader.setCallback(translateEngineLine);
  EngineReader.start(THREAD_PRIORITY_NORMAL);

  Greet();
  SendToEngine("new");
  sendStartingLevel();
  if (!opt.InitString.unset()) SendToEngine(opt.InitString.get());

  sendPostMode();
  SendHashCommand();
  sendPonderMode();
  for (const std::string& c : PendingEngineCommands) SendToEngine(c);
  PendingEngineCommands.clear();
  ResizeBusyPool();

  ApplyEnginePriorityAfterStart();
  engineReady = true;
  SignalEngineStart();
  return true;
}

namespace {
std::atomic<bool> quitSent{false};
}  // namespace

bool EngineToldToQuit() { return quitSent; }

void QuitEngine() {
  quitSent = true;
  engineReady = false;
  engineProcess.setPriorityClass(NORMAL_PRIORITY_CLASS);
  engineProcess.setThreadPriority(THREAD_PRIORITY_NORMAL);
  // An engine still busy after quit's stop reads no input while it searches: it would not
  // answer "quit" either, and is ended at once.
  const bool deaf = stopForQuit([] { return EngineReader.inputEnded(); });
  if (EngineRunning()) {
    SendToEngine("quit");
    engineProcess.stop(opt.TERMINATEHARD, deaf);
  } else if (!SignalEngineStart()) {
    // The wait loop's next wait fails and the program ends.
    EmptyServerSlot();
  }
  engineReady = true;
}

}  // namespace adapter
