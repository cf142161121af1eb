#include <gtest/gtest.h>

#include "adapter/runtime/os_clock.h"

TEST(Clock, TickCountAdvances) {
  const auto a = adapter::TickCount();
  adapter::SleepMs(20);
  EXPECT_GE(static_cast<std::uint32_t>(adapter::TickCount() - a), 20u);
}
