/*
 * Drives TickTimer from a settable fake 32-bit tick clock to check its elapsed, stop, resume and
 * set arithmetic.
 */
#include <gtest/gtest.h>

#include "adapter/runtime/tick_timer.h"

using namespace adapter;

namespace {
std::uint32_t fakeNow = 0;
std::uint32_t fakeClock() { return fakeNow; }
}  // namespace

TEST(TickTimer, MeasuresAcrossTheWrapOfTheTickCount) {
  TickTimer t(&fakeClock);
  fakeNow = 0xFFFFFF00u;
  t.start();
  fakeNow = 0x00000100u;  // wrapped
  // Unsigned subtraction across the wrap gives 0x100 ticks before it plus 0x100 after, which is
  // 0x200.
  EXPECT_EQ(t.elapsed(), 0x200u);
  EXPECT_EQ(t.stop(), 0x200u);
  fakeNow += 1000;
  EXPECT_EQ(t.elapsed(), 0x200u);  // stopped: accumulated only
  t.resume();
  fakeNow += 50;
  EXPECT_EQ(t.elapsed(), 0x200u + 50u);
  // A negative preset reads as 0 elapsed.
  t.set(-5);
  EXPECT_EQ(t.elapsed(), 0u);
  t.set(300);
  fakeNow += 10;
  EXPECT_EQ(t.elapsed(), 310u);
  t.clear();
  EXPECT_EQ(t.elapsed(), 0u);
}
