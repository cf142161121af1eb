/*
 * Starts the engine program named by the options, greets it in xboard protocol 1 or 2, waits out
 * its start-up, and sends the settings and queued commands that bring it to a known state before
 * setting the engine-start event the main thread waits on. quitEngine ends a search, sends "quit"
 * and stops the process; with no engine running, it wakes or empties the server slot instead, so
 * the main loop can end. engineReady is false during each sequence and true again at its end, on
 * failure too.
 */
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
#include "adapter/uci/unused_features.h"

namespace adapter {

LineReader engineReader;
WaitSet waitSet;

namespace {

// Together with greet's first second, this caps the wait for an engine that is still starting up
// at about a minute.
constexpr int DONE_POLLS = 59;

OsEvent engineStartEvent;

void greet() {
  if (opt.Protocol == 1) {
    // Protocol 1 has no start-up to poll, so the wait is InitTime seconds alone; max(0, ...) keeps
    // a negative value from becoming a huge unsigned sleep.
    sleepMs(static_cast<std::uint32_t>(std::max(0, opt.InitTime.load())) * 1000u);
    sendToEngine("xboard");
    return;
  }
  sendToEngine("xboard\nprotover 2");
  sleepMs(1000);
  const int initTime = opt.InitTime;
  // When this runs, the second already slept counts toward InitTime, so InitTime 2 gives 1000 +
  // 1000 ms; initTime > 0 keeps 0 * 1000 - 1000 from wrapping around as unsigned.
  if (!engineStartingUp() && initTime > 0) sleepMs(static_cast<std::uint32_t>(initTime) * 1000u - 1000u);
  for (int i = 0; i < DONE_POLLS && engineStartingUp(); ++i) sleepMs(1000);
}

}  // namespace

void awaitEngineStart() { waitSet.setEvent(SERVER_SLOT, &engineStartEvent); }

bool awaitingEngineStart() { return waitSet.holdsEvent(SERVER_SLOT, &engineStartEvent); }

bool signalEngineStart() {
  if (!awaitingEngineStart()) return false;
  engineStartEvent.set();
  return true;
}

void emptyServerSlot() { waitSet.clear(SERVER_SLOT); }

std::string engineCommandLine() {
  std::string cmd = trim(opt.Program.get());
  if (opt.HashOnCommandline && !opt.HashCommand.unset()) {
    cmd += ' ';
    cmd += fillPattern(opt.HashCommand.get(), hashValue());
  }
  return cmd;
}

bool startEngine() {
  if (engineRunning()) return true;
  if (opt.Program.unset()) return false;
  const std::string cmd = engineCommandLine();
  logLine("Starting server: " + cmd, "S-");
  engineReady = false;
  engineProcess.setPriorityClass(NORMAL_PRIORITY_CLASS);
  engineProcess.setThreadPriority(THREAD_PRIORITY_NORMAL);
  if (engineProcess.start(cmd) == 0) {
    engineProcess.stop(opt.TERMINATEHARD);
    logLine("Error starting server program.", "S-");
    engineReady = true;
    return false;
  }
  // Features of an earlier engine are forgotten first, and the reader runs before greet, so this
  // engine's replies are read during the wait and can be checked by unusedFeatureNotice.
  forgetAnnouncedFeatures();
  engineReader.setInput(engineProcess.outputFd());
  engineReader.setCallback(translateEngineLine);
  engineReader.start(THREAD_PRIORITY_NORMAL);

  greet();
  const std::string unused = unusedFeatureNotice(announcedFeatures());
  if (!unused.empty()) logLine(unused, "--");
  sendToEngine("new");
  sendStartingLevel();
  if (!opt.InitString.unset()) sendToEngine(opt.InitString.get());

  sendPostMode();
  sendHashCommand();
  sendPonderMode();
  // Commands queued while no engine ran follow the settings; clearing the queue keeps a later
  // start from sending them again.
  for (const std::string& c : pendingEngineCommands) sendToEngine(c);
  pendingEngineCommands.clear();
  resizeBusyPool();

  applyEnginePriorityAfterStart();
  engineReady = true;
  // This comes last, so the main loop wakes only once the engine is fully set up.
  signalEngineStart();
  return true;
}

namespace {
std::atomic<bool> quitSent{false};
}  // namespace

bool engineToldToQuit() { return quitSent; }

void quitEngine() {
  quitSent = true;
  engineReady = false;
  engineProcess.setPriorityClass(NORMAL_PRIORITY_CLASS);
  engineProcess.setThreadPriority(THREAD_PRIORITY_NORMAL);
  // An engine still busy after quit's stop reads no input while it searches: it would not
  // answer "quit" either, and is ended at once.
  const bool deaf = stopForQuit([] { return engineReader.inputEnded(); });
  // With no engine, a main loop still waiting on the start event is woken instead.
  if (engineRunning()) {
    sendToEngine("quit");
    engineProcess.stop(opt.TERMINATEHARD, deaf);
  } else if (!signalEngineStart()) {
    // The wait loop's next wait fails and the program ends.
    emptyServerSlot();
  }
  engineReady = true;
}

}  // namespace adapter
