/*
 * Makes a failing script smaller while it still fails with the same invariant, using the replay
 * function passed in. It first checks that the script fails again. It then cuts the steps after
 * the point where the failing replay stopped, removes chunks of steps, and finally sets pauses to
 * zero. Each candidate is replayed up to tries times, and counts as failing if any run shows the
 * invariant. When the time budget ends, every further candidate counts as not failing, so the best
 * script so far is returned.
 */
#include "chaos_shrink.h"

#include <algorithm>
#include <chrono>

namespace product {

namespace {

long long steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool failsWith(const ReplayResult& r, const std::string& invariant) {
  return std::any_of(r.violations.begin(), r.violations.end(),
                     [&](const Violation& v) { return v.invariant == invariant; });
}

class Shrinker {
 public:
  Shrinker(const ReplayFunction& replay, const std::string& dir, const std::string& invariant, int tries,
           long long budgetMs, std::ostream& log)
      : replay_(replay), dir_(dir), invariant_(invariant), tries_(tries), end_(steadyMs() + budgetMs), log_(log) {}

  bool timeLeft() const { return steadyMs() < end_; }

  // Still fails in one of the tries; stepsSent_ tells where the failing one stopped.
  bool fails(const ChaosScript& candidate) {
    for (int i = 0; i < tries_ && timeLeft(); ++i) {
      ++runs_;
      const ReplayResult r = replay_(dir_, candidate, invariant_);
      // Records where the last run stopped; when fails returns true, that is the failing run.
      stepsSent_ = r.stepsSent;
      if (failsWith(r, invariant_)) return true;
    }
    return false;
  }

  ChaosScript run(ChaosScript best) {
    if (!fails(best)) {
      log_ << "  " << invariant_ << ": does not fail again on replay; kept whole\n";
      return best;
    }
    // What came after the failure is not needed, most likely.
    if (stepsSent_ < static_cast<int>(best.steps.size())) {
      ChaosScript head = best;
      head.steps.resize(stepsSent_);
      if (fails(head)) best = head;
    }
    dropSteps(best);
    dropPauses(best);
    log_ << "  " << invariant_ << ": " << best.steps.size() << " steps after " << runs_ << " replays"
         << (timeLeft() ? "" : " (time budget spent)") << "\n";
    return best;
  }

 private:
  // Delta debugging on the complements: drop one of n chunks, finer when none can go.
  void dropSteps(ChaosScript& best) {
    std::size_t n = 2;
    // A single remaining step is also tried for removal, so the result may have no steps.
    while (best.steps.size() >= 1 && timeLeft()) {
      const std::size_t size = best.steps.size();
      n = std::min(n, size);
      // Chunk size is rounded up. With size 10 and n 3, chunks are 4, and the removals are [0,4),
      // [4,8) and [8,10).
      const std::size_t chunk = (size + n - 1) / n;
      bool reduced = false;
      for (std::size_t start = 0; start < size && timeLeft(); start += chunk) {
        ChaosScript candidate = best;
        candidate.steps.erase(candidate.steps.begin() + static_cast<long>(start),
                              candidate.steps.begin() + static_cast<long>(std::min(size, start + chunk)));
        if (fails(candidate)) {
          best = candidate;
          // After a removal succeeds, the grain gets one coarser, but never below 2 chunks.
          n = std::max<std::size_t>(n - 1, 2);
          reduced = true;
          break;
        }
      }
      if (reduced) continue;
      // No single step can be dropped, so nothing smaller is left to try.
      if (n >= size) break;
      n = std::min(size, n * 2);
    }
  }

  // All pauses at once, then each one that is left.
  void dropPauses(ChaosScript& best) {
    ChaosScript none = best;
    for (ScriptStep& s : none.steps) s.pauseMs = 0;
    // Trying all pauses at zero first saves one replay set per step when it works.
    if (timeLeft() && fails(none)) {
      best = none;
      return;
    }
    for (std::size_t i = 0; i < best.steps.size() && timeLeft(); ++i) {
      if (best.steps[i].pauseMs == 0) continue;
      ChaosScript candidate = best;
      candidate.steps[i].pauseMs = 0;
      if (fails(candidate)) best = candidate;
    }
  }

  const ReplayFunction& replay_;
  std::string dir_;
  std::string invariant_;
  int tries_;
  long long end_;
  std::ostream& log_;
  int runs_ = 0;
  int stepsSent_ = 0;
};

}  // namespace

ChaosScript shrinkScript(const ReplayFunction& replay, const std::string& dir, const ChaosScript& script,
                         const std::string& invariant, int tries, long long budgetMs, std::ostream& log) {
  // The invariant is stored so writeScript puts it in the header.
  ChaosScript shrunk = Shrinker(replay, dir, invariant, tries, budgetMs, log).run(script);
  shrunk.invariant = invariant;
  return shrunk;
}

}  // namespace product
