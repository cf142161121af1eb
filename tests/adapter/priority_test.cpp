// Priorities: their mapping onto nice values, their names, and a real thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/os_priority.h"
#include "adapter/runtime/os_thread.h"
#include "adapter/runtime/priority.h"

using namespace adapter;

// Each class must survive class to nice and back; each thread priority from -2 to 2 is then added
// as an offset to the class's nice, and the class and the priority must both be recoverable from
// that one nice value.
TEST(Priority, MappingRoundTrips) {
  const std::uint32_t classes[] = {IDLE_PRIORITY_CLASS, BELOW_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
                                   ABOVE_NORMAL_PRIORITY_CLASS, HIGH_PRIORITY_CLASS, REALTIME_PRIORITY_CLASS};
  for (std::uint32_t c : classes) {
    EXPECT_EQ(classForNice(niceForClass(c)), c) << c;
    for (int p : {-2, -1, 0, 1, 2}) {
      const int nice = niceForClass(c) + offsetForThreadPriority(p);
      // Sums outside -20..19 are not valid nice values, so those class and priority pairs are
      // skipped rather than checked.
      if (nice < -20 || nice > 19) continue;
      EXPECT_EQ(classForNice(nice), c) << c << " " << p;
      // The priority is recovered by subtracting the base nice of whichever class the combined
      // nice maps back to.
      EXPECT_EQ(threadPriorityForOffset(nice - niceForClass(classForNice(nice))), p) << c << " " << p;
    }
  }
  // Names end in a newline, and a number that matches no class comes back as its decimal text.
  EXPECT_EQ(priorityClassName(16384), "16384\n");
  EXPECT_EQ(priorityClassName(64), "idle\n");
  EXPECT_EQ(threadPriorityName(-1), "below normal\n");
  EXPECT_EQ(threadPriorityName(7), "7\n");
}

TEST(Priority, SetThenReadOnARealThread) {
  // Lowering needs no privilege; a helper thread keeps the test's own nice.
  std::atomic<int> tid{0};
  std::atomic<bool> done{false};
  OsThread t;
  ASSERT_TRUE(t.start([&] {
    tid = currentThreadId();
    while (!done) sleepMs(5);
  }));
  while (tid == 0) sleepMs(1);
  const int before = threadNice(tid);
  // The check runs only when the helper's nice is 4 or below, so a test already running at a high
  // nice skips it instead of failing.
  if (before <= 4) {
    ASSERT_TRUE(setThreadPriorityOf(tid, -2));
    EXPECT_EQ(threadPriorityOf(tid), -2);
    // Writes back the class that processPriorityClassOf(0) reports, so the setter is exercised
    // without changing the class.
    ASSERT_TRUE(setProcessPriorityClassOf(getpid(), processPriorityClassOf(0)));
  }
  // The helper loops until done is set, so it must be set before join or the join only waits out
  // its limit.
  done = true;
  t.join(1000);
}
