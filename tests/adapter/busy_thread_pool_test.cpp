/*
 * Checks that BusyThreadPool::resize grows, shrinks and empties the pool to the asked size, and
 * that stopAll empties it.
 */
#include <gtest/gtest.h>

#include "adapter/runtime/periodic_caller.h"

using namespace adapter;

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
