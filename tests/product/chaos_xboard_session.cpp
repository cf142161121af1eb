/*
 * Runs one xboard engine as a child process in its own session, with every line in either
 * direction timed and fed to an XboardChecker. `send` records each script command with its delay
 * and then calls `transmit`, which informs the checker before writing to the engine; greetings and
 * feature replies go through `transmit` only, so they stay out of the script. `pump` is the only
 * reader: it passes engine lines to the checker, answers features, samples the process tree and
 * its resident memory, and reports a crash. `wait` and `waitUntil` both pause by pumping. The
 * expected order is construct, `start`, sends and waits, then `finish`; the destructor cleans up
 * only when `finish` never ran.
 */
#include "chaos_xboard_session.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/poll_until.h"

namespace product {

namespace {

constexpr int SAMPLE_EVERY_MS = 250;
constexpr int FEATURES_MS = 5000;    // "done=0" asks for patience; nothing comes in time otherwise
constexpr int QUIT_MS = 3000;
// After QUIT_MS an exit is reported as slow; after QUIT_KILL_MS the engine is killed.
constexpr int QUIT_KILL_MS = 10000;
constexpr int LEFT_MS = 2000;
constexpr int DRAIN_MS = 2000;       // moves and pongs owed before the GUI says quit

long long steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Zelvik moves at once on "?"; other engines may ignore it.
XboardLimits limitsFor(const std::string& engine) {
  XboardLimits limits;
  // An engine given by path gets promptMs 0; the default engine keeps XboardLimits' own value.
  if (!engine.empty()) limits.promptMs = 0;
  return limits;
}

}  // namespace

XboardSession::XboardSession(const std::string& dir, const std::string& engine,
                             const std::vector<std::string>& engineArgs)
    : checker_(limitsFor(engine)) {
  std::vector<std::string> argv = {engine.empty() ? dir + "/Zelvik" : engine};
  argv.insert(argv.end(), engineArgs.begin(), engineArgs.end());
  // The file name alone names the engine in every report.
  name_ = std::filesystem::path(argv[0]).filename().string();
  startMs_ = steadyMs();
  process_ = startInOwnSession(dir, argv, dir + "/engine.stderr");
  script_.engine = engine;
  script_.engineArgs = engineArgs;
}

XboardSession::~XboardSession() {
  // Only a session that `finish` never closed is stopped here: "quit", then a kill after QUIT_MS,
  // then any noted child processes.
  if (!finished_ && process_ && process_->started()) {
    process_->send("quit");
    if (!process_->waitExit(QUIT_MS)) kill(process_->pid(), SIGKILL);
    tree_.killNoted();
  }
}

long long XboardSession::nowMs() const { return steadyMs() - startMs_; }

void XboardSession::transmit(const std::string& line) {
  // The checker gets the line with its send time before the engine can answer it.
  checker_.onSent(line, nowMs());
  process_->send(line);
}

void XboardSession::pump(int ms) {
  // Reads wait at most 20 ms each, and a line read loops straight back to reading, so output
  // already waiting is drained even after end has passed.
  const long long end = nowMs() + std::max(0, ms);
  std::string line;
  for (;;) {
    const long long left = end - nowMs();
    if (process_->readLine(line, static_cast<int>(std::clamp(left, 0LL, 20LL)))) {
      checker_.onReceived(line, nowMs());
      // A GUI answers each feature at once; the answers are not the script's.
      for (const std::string& reply : checker_.takeReplies()) transmit(reply);
      continue;
    }
    checker_.onTick(nowMs());
    // Sampling stops once "quit" was sent, so an exiting engine does not skew the tree or peak
    // memory.
    if (nowMs() - lastSampleMs_ >= SAMPLE_EVERY_MS && !checker_.quitSent() && process_->started()) {
      lastSampleMs_ = nowMs();
      tree_.scan(process_->pid());
      peakRssKb_ = std::max(peakRssKb_, residentKb(process_->pid()));
    }
    // Output closing before "quit" is reported once as a crash; crashed_ also makes `alive` false
    // from then on.
    if (process_->outputClosed() && !crashed_ && !checker_.quitSent()) {
      crashed_ = true;
      int status = -1;
      process_->waitExit(1000, &status);
      checker_.report("crash", name_ + "'s output ended before quit (status " + std::to_string(status) + ")");
    }
    if (nowMs() >= end) return;
    // Once output is closed, a sleep of up to 20 ms paces the loop until end.
    if (process_->outputClosed()) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 20LL)));
  }
}

void XboardSession::wait(int ms) { pump(ms); }

int XboardSession::waitUntil(const std::function<bool()>& done, int maxMs) {
  const long long start = nowMs();
  // Pausing by pumping, so the output is read and checked while the condition is awaited.
  testing_support::pollUntil(done, std::chrono::milliseconds(maxMs), std::chrono::milliseconds(20),
                             [this](std::chrono::milliseconds ms) { pump(static_cast<int>(ms.count())); });
  return static_cast<int>(nowMs() - start);
}

void XboardSession::send(const std::string& command) {
  const long long now = nowMs();
  // Sends at 1200 ms and 1450 ms record a delay of 250; the first counts from the end of `start`.
  script_.steps.push_back({static_cast<int>(now - lastSendMs_), command});
  lastSendMs_ = now;
  transmit(command);
}

bool XboardSession::start() {
  if (!process_->started()) {
    checker_.report("crash", name_ + " does not start");
    crashed_ = true;
    return false;
  }
  transmit("xboard");
  transmit("protover 2");
  waitUntil([&] { return checker_.featuresDone() || !alive(); }, FEATURES_MS);
  if (!checker_.featuresDone() && alive())
    checker_.report("no-features", "no \"feature done=1\" " + std::to_string(FEATURES_MS) + " ms after protover 2");
  lastSendMs_ = nowMs();
  return alive();
}

void XboardSession::finish() {
  if (finished_) return;
  finished_ = true;
  if (!checker_.quitSent() && alive()) {
    // Moves and pongs owed are awaited for up to DRAIN_MS, so "quit" does not cut them short.
    waitUntil([&] { return (!checker_.thinking() && checker_.pendingPongs() == 0) || !alive(); }, DRAIN_MS);
    transmit("quit");
  }
  const long long quitAt = nowMs();
  int status = -1;
  bool ended = false;
  while (!(ended = process_->waitExit(0, &status)) && nowMs() - quitAt < QUIT_KILL_MS) pump(20);
  if (!ended) {
    checker_.report("slow-quit", name_ + " still runs " + std::to_string(QUIT_KILL_MS) + " ms after quit; killed");
    kill(process_->pid(), SIGKILL);
    process_->waitExit(2000, &status);
  } else if (nowMs() - quitAt > QUIT_MS) {
    checker_.report("slow-quit", name_ + " ends " + std::to_string(nowMs() - quitAt) + " ms after quit");
  }
  // A nonzero status after an engine already reported as crashed is not reported twice.
  if (ended && status != 0 && !crashed_)
    checker_.report("bad-exit", name_ + " ends with status " + std::to_string(status) + " after quit");
  // Processes started from the engine and still running LEFT_MS after it ended are reported and
  // killed.
  for (const auto& [pid, name] : tree_.leftRunning(process_->pid(), LEFT_MS)) {
    checker_.report("left-running", "process " + std::to_string(pid) + " (" + name + ") still runs " +
                                        std::to_string(LEFT_MS) + " ms after " + name_ + " ended; killed");
    kill(pid, SIGKILL);
  }
}

ReplayResult replayXboardScript(const std::string& dir, const ChaosScript& script, const std::string& stopAt) {
  // A new session with the engine and arguments the script recorded, so a replay runs against the
  // same command line.
  XboardSession s(dir, script.engine, script.engineArgs);
  return playScript(s, script, stopAt);
}

}  // namespace product
