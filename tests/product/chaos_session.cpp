/*
 * Drives one Vornak process. The constructor launches it, start does the uci and isready
 * handshake, the GUI sends and waits, and finish quits and checks the ending. All reading goes
 * through pump. Each pass of pump feeds lines to the UciChecker, ticks the checker's clock,
 * samples descendants and memory every 250 ms, and reports a crash once if the output closes
 * before quit. send writes each command into script_ with the pause since the previous command, so
 * the session can be replayed. The destructor quits and kills without any checks, and only when
 * finish was never called.
 */
#include "chaos_session.h"

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "harness.h"
#include "support/poll_until.h"
#include "support/temp_folder.h"

namespace product {

namespace {

constexpr int SAMPLE_EVERY_MS = 250;
constexpr int QUIT_MS = 6000;        // Vornak may give its engine up to 5 s to go
constexpr int QUIT_KILL_MS = 10000;  // then it is killed
constexpr int LEFT_MS = 3000;        // its engine may take a moment longer
constexpr int DRAIN_CAP_MS = 40000;
constexpr int QUIT_GRACE_MS = 300;
// 100 MiB, or 102400 kB, over the baseline counts as memory growth.
constexpr long long RSS_GROWTH_KB = 100 * 1024;

// Uses the steady clock, so a change to the wall clock does not shift the timings.
long long steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

ChaosSession::ChaosSession(const std::string& dir, const std::string& definition, const CheckerLimits& limits)
    : dir_(dir), checker_(limits) {
  std::vector<std::string> argv = {dir + "/Vornak"};
  if (!definition.empty()) argv.push_back(definition);
  // Taken before launch, so nowMs counts from just before the process starts.
  startMs_ = steadyMs();
  process_ = startInOwnSession(dir, argv, dir + "/vornak.stderr");
  script_.definition = definition;
}

ChaosSession::~ChaosSession() {
  if (!finished_ && process_ && process_->started()) {
    process_->send("quit");
    if (!process_->waitExit(QUIT_MS)) kill(process_->pid(), SIGKILL);
    tree_.killNoted();
  }
}

long long ChaosSession::nowMs() const { return steadyMs() - startMs_; }

void ChaosSession::sample() {
  // After quit the processes are expected to exit, so sampling stops there.
  if (!process_->started() || nowMs() - lastSampleMs_ < SAMPLE_EVERY_MS || checker_.quitSent()) return;
  lastSampleMs_ = nowMs();
  tree_.scan(process_->pid());
  const long long rss = residentKb(process_->pid());
  if (rss <= 0) return;
  // The baseline is the first sample after the uci reply, so memory used at startup does not count
  // as growth.
  if (baseRssKb_ == 0 && checker_.answeredUci()) baseRssKb_ = rss;
  peakRssKb_ = std::max(peakRssKb_, rss);
  // Reported once. With a baseline of 20000 kB, it fires the first time a sample exceeds 122400
  // kB.
  if (baseRssKb_ > 0 && rss > baseRssKb_ + RSS_GROWTH_KB && !memoryReported_) {
    memoryReported_ = true;
    checker_.report("memory-growth", "Vornak holds " + std::to_string(rss) + " kB, from " +
                                         std::to_string(baseRssKb_) + " kB at start");
  }
}

void ChaosSession::pump(int ms) {
  // A negative ms is treated as 0, giving a single pass.
  const long long end = nowMs() + std::max(0, ms);
  std::string line;
  for (;;) {
    const long long left = end - nowMs();
    // Short reads, so what falls due is noticed when it does.
    if (process_->readLine(line, static_cast<int>(std::clamp(left, 0LL, 20LL)))) {
      checker_.onReceived(line, nowMs());
      continue;
    }
    checker_.onTick(nowMs());
    sample();
    if (process_->outputClosed() && !crashed_ && !checker_.quitSent()) {
      crashed_ = true;
      int status = -1;
      // Waits up to 1 s for the exit status; it stays -1 if none comes.
      process_->waitExit(1000, &status);
      // Vornak says when it ends because its engine did: the engine's fault, not Vornak's.
      if (checker_.engineDied() && status == 1) {
        checker_.report(ENGINE_DIED, "the engine ended; Vornak said so and ended with status 1");
      } else {
        checker_.report("crash", "Vornak's output ended before quit (status " + std::to_string(status) + ")");
      }
    }
    if (nowMs() >= end) return;
    // After the output closes, sleeps up to 20 ms a pass so the loop does not spin until end.
    if (process_->outputClosed()) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 20LL)));
  }
}

void ChaosSession::wait(int ms) { pump(ms); }

int ChaosSession::waitUntil(const std::function<bool()>& done, int maxMs) {
  const long long start = nowMs();
  // Pausing by pumping, so the output is read and checked while the condition is awaited.
  testing_support::pollUntil(done, std::chrono::milliseconds(maxMs), std::chrono::milliseconds(20),
                             [this](std::chrono::milliseconds ms) { pump(static_cast<int>(ms.count())); });
  return static_cast<int>(nowMs() - start);
}

void ChaosSession::send(const std::string& command) {
  const long long now = nowMs();
  // The pause is the time since the previous send, or since the handshake ended, so a replay
  // restores the spacing.
  script_.steps.push_back({static_cast<int>(now - lastSendMs_), command});
  lastSendMs_ = now;
  // The checker sees the command before it is sent, so an answer that arrives straight away is
  // matched to it.
  checker_.onSent(command, now);
  process_->send(command);
}

bool ChaosSession::start() {
  if (!process_->started()) {
    checker_.report("crash", "Vornak does not start");
    crashed_ = true;
    return false;
  }
  // The log in the kept folder of a failed session shows the engine's side too.
  for (const char* line : {"setoption name Logfile value true", "uci"}) {
    // The handshake lines go to the checker but not into script_, so the script holds only the
    // GUI's commands.
    checker_.onSent(line, nowMs());
    process_->send(line);
  }
  // Gives up early on the first violation or when the process dies; the cap is 31 s.
  waitUntil([&] { return checker_.answeredUci() || !alive() || !checker_.violations().empty(); }, 31000);
  if (!checker_.answeredUci()) return false;
  checker_.onSent("isready", nowMs());
  process_->send("isready");
  waitUntil([&] { return checker_.pendingReady() == 0 || !alive() || !checker_.violations().empty(); }, 31000);
  // The first recorded pause is counted from the end of the handshake.
  lastSendMs_ = nowMs();
  return alive() && checker_.pendingReady() == 0;
}

void ChaosSession::finish() {
  // finish runs at most once; later calls, and the destructor, do nothing more.
  if (finished_) return;
  finished_ = true;
  // If the GUI already sent quit, possibly mid-search, nothing is drained and no second quit is
  // sent.
  if (!checker_.quitSent() && alive()) {
    // Whatever is owed is waited for, so a late answer is seen as late, and
    // a moment more for what is not owed.
    wait(QUIT_GRACE_MS);
    // Stops when the checker owes nothing, when what it owes is overdue, or when Vornak dies,
    // after at most 40 s.
    waitUntil([&] { return checker_.nextDue() < 0 || checker_.overdue(nowMs() - 100) || !alive(); }, DRAIN_CAP_MS);
    checker_.onSent("quit", nowMs());
    process_->send("quit");
  }
  const long long quitAt = nowMs();
  int status = -1;
  bool ended = false;
  while (!(ended = process_->waitExit(0, &status)) && nowMs() - quitAt < QUIT_KILL_MS) pump(20);
  if (!ended) {
    checker_.report("slow-quit", "Vornak still runs " + std::to_string(QUIT_KILL_MS) + " ms after quit; killed");
    kill(process_->pid(), SIGKILL);
    process_->waitExit(2000, &status);
  } else if (nowMs() - quitAt > QUIT_MS) {
    checker_.report("slow-quit", "Vornak ends " + std::to_string(nowMs() - quitAt) + " ms after quit");
  }
  // A nonzero status is reported only if no crash was reported already.
  if (ended && status != 0 && !crashed_)
    checker_.report("bad-exit", "Vornak ends with status " + std::to_string(status) + " after quit");
  checkProcessesGone();
  checkOptionsKept();
}

void ChaosSession::checkOptionsKept() {
  // Vornak's log shows what the engine was told after each out-of-range value.
  const std::vector<std::string> log = testing_support::readLines(dir_ + "/Vornak.log");
  // For each out-of-range setoption, finds the log line that ends with it, then checks the lines
  // that follow, up to the next " C> " line.
  for (const std::string& setoption : checker_.outOfRange()) {
    const std::string value = setoption.substr(setoption.rfind(' ') + 1);
    auto at = std::find_if(log.begin(), log.end(), [&](const std::string& l) {
      return l.size() >= setoption.size() && l.compare(l.size() - setoption.size(), std::string::npos, setoption) == 0;
    });
    if (at == log.end()) continue;
    for (++at; at != log.end() && at->find(" C> ") == std::string::npos; ++at) {
      const std::size_t sent = at->find(" S< ");
      if (sent == std::string::npos) continue;
      // Matches the value only as a whole number: for value 999, "9990" is skipped because of the
      // digit after it, while "value 999" counts.
      for (std::size_t p = at->find(value, sent); p != std::string::npos; p = at->find(value, p + 1)) {
        const bool digitBefore = p > 0 && std::isdigit(static_cast<unsigned char>((*at)[p - 1]));
        const std::size_t after = p + value.size();
        const bool digitAfter = after < at->size() && std::isdigit(static_cast<unsigned char>((*at)[after]));
        if (digitBefore || digitAfter) continue;
        checker_.report("option-out-of-range", "\"" + setoption + "\" reaches the engine: \"" + at->substr(sent + 4) + "\"");
        // Moving to the last line lets the outer ++at end the scan, so each setoption is reported
        // at most once.
        at = std::prev(log.end());
        break;
      }
    }
  }
}

void ChaosSession::checkProcessesGone() {
  // Vornak's pid is its session id because of setsid. Every survivor is reported and killed.
  for (const auto& [pid, name] : tree_.leftRunning(process_->pid(), LEFT_MS)) {
    checker_.report("left-running", "process " + std::to_string(pid) + " (" + name + ") still runs " +
                                        std::to_string(LEFT_MS) + " ms after Vornak ended; killed");
    kill(pid, SIGKILL);
  }
}

}  // namespace product
