#include "adapter/runtime/engine_process.h"

#include <algorithm>

#include "adapter/runtime/adapter_main.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/os_priority.h"
#include "adapter/runtime/os_process.h"
#include "adapter/runtime/os_stream.h"
#include "adapter/runtime/priority.h"
#include "adapter/runtime/text.h"
#include "adapter/translate/engine_output.h"
#include "adapter/translate/search_request.h"
#include "adapter/translate/state.h"
#include "adapter/uci/apply_option.h"
#include "adapter/uci/options.h"
#include "adapter/runtime/wait.h"

namespace adapter {

EngineProcess engineProcess;
std::atomic<bool> engineReady{true};

namespace {

constexpr std::uint32_t QUIT_WAIT_MS = 5000;
constexpr int DONE_POLLS = 59;

void Greet() {
  if (opt.Protocol == 1) {
    SleepMs(static_cast<std::uint32_t>(std::max(0, opt.InitTime.load())) * 1000u);
    SendToEngine("xboard");
    return;
  }
  SendToEngine("xboard\nprotover 2");
  SleepMs(1000);
  const int initTime = opt.InitTime;
  if (!ts.waitForDone && initTime > 0) SleepMs(static_cast<std::uint32_t>(initTime) * 1000u - 1000u);
  for (int i = 0; i < DONE_POLLS && ts.waitForDone; ++i) SleepMs(1000);
}

}  // namespace

int EngineProcess::start(const std::string& commandLine) {
  ChildProcess child;
  if (!SpawnProcess(commandLine, NiceForClass(priorityClass_), &child)) return 0;
  outputFd_ = child.outputFd;
  AttachEngineInput(child.inputFd);
  pid_ = child.pid;
  if (threadPriority_ != 0) SetThreadPriority(child.pid, threadPriority_);
  return child.pid;
}

void EngineProcess::stop(bool terminateHard) {
  const int pid = pid_;
  if (pid != 0) {
    if (!WaitProcess(pid, QUIT_WAIT_MS) && terminateHard) KillProcess(pid);
  }
  DetachEngineInput();
  pid_ = 0;
}

void EngineProcess::closeOutput() {
  CloseStream(outputFd_.exchange(-1));
}

void EngineProcess::setPriorityClass(std::uint32_t priorityClass) {
  priorityClass_ = priorityClass;
  const int pid = pid_;
  if (pid != 0 && !SetProcessPriorityClass(pid, priorityClass)) {
    LogLine("Could not set the engine's priority class (not permitted).", "S-");
  }
}

void EngineProcess::setThreadPriority(int priority) {
  threadPriority_ = priority;
  const int pid = pid_;
  if (pid != 0 && !SetThreadPriority(pid, priority)) {
    LogLine("Could not set the engine's thread priority (not permitted).", "S-");
  }
}

bool EngineRunning() { return engineProcess.pid() != 0; }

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
  sendLevel(0, 300, 0);
  {
    std::lock_guard<std::mutex> g(ts.lock);
    ts.lastLevel = TimeControl{0, 5, 0};
  }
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

void QuitEngine() {
  engineReady = false;
  ts.statusRequests = 0;
  engineProcess.setPriorityClass(NORMAL_PRIORITY_CLASS);
  engineProcess.setThreadPriority(THREAD_PRIORITY_NORMAL);
  if (ts.searchState == SEARCH_THINKING) {
    SendToEngine("?");
    // An engine whose output has ended can send no move to wait for.
    WaitWhile([] { return ts.searchState == SEARCH_THINKING && !EngineReader.inputEnded(); }, 20, 250);
  } else if (ts.searchState == SEARCH_ANALYSING) {
    SendToEngine("exit");
  }
  if (EngineRunning()) {
    SendToEngine("quit");
    engineProcess.stop(opt.TERMINATEHARD);
  } else if (!SignalEngineStart()) {
    // The wait loop's next wait fails and the program ends.
    EmptyServerSlot();
  }
  engineReady = true;
}

}  // namespace adapter
