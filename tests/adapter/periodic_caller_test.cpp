/*
 * Times PeriodicCaller against the real clock with slack for scheduling, and checks that
 * BusyThreadPool's size follows each resize and drops to zero after stopAll.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/periodic_caller.h"

using namespace adapter;

TEST(PeriodicCaller, CallsAtItsIntervalAndStopsWithinBound) {
  std::atomic<int> calls{0};
  PeriodicCaller ticker([&] { ++calls; });
  ASSERT_TRUE(ticker.start(100, 0));
  sleepMs(550);
  const auto t0 = std::chrono::steady_clock::now();
  ticker.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(400));
  // About five calls fit into 550 ms at a 100 ms interval; the range of 3 to 6 allows for a late
  // start or an extra tick.
  EXPECT_GE(calls.load(), 3);
  EXPECT_LE(calls.load(), 6);
}


TEST(BusyThreadPool, ShrinkingRestartsThePool) {
  BusyThreadPool pool;
  pool.resize(5);
  EXPECT_EQ(pool.size(), 5);
  pool.resize(3);
  EXPECT_EQ(pool.size(), 3);
  pool.resize(0);
  EXPECT_EQ(pool.size(), 0);
  pool.resize(2);
  pool.stopAll();
  EXPECT_EQ(pool.size(), 0);
}
