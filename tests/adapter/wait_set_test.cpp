/*
 * Tests a WaitSet holding an event and a thread: the lowest signalled slot wins, a wait consumes
 * the event, and a cleared slot makes waiting fail.
 */
#include <gtest/gtest.h>

#include "adapter/runtime/os_thread.h"
#include "wait_ended.h"

using namespace adapter;

TEST(WaitSet, LowerSlotWinsEventsResetAndEmptySlotFails) {
  OsEvent e;
  OsThread t;
  ASSERT_TRUE(t.Start([] {}));
  WaitSet ws;
  ws.SetEvent(0, &e);
  ws.SetThread(1, &t);
  // The thread must have ended before the event is set, so both slots are signalled at the first
  // wait.
  ASSERT_TRUE(WaitEnded(t, 1000));
  e.Set();
  EXPECT_EQ(ws.Wait(100), 0);  // both signalled: slot 0
  EXPECT_EQ(ws.Wait(100), 1);  // the event was consumed; the ended thread stays signalled
  OsEvent idle;
  ws.SetEvent(1, &idle);
  EXPECT_EQ(ws.Wait(50), WaitSet::WAIT_TIMEOUT);
  EXPECT_TRUE(ws.HoldsEvent(0, &e));
  ws.Clear(0);
  EXPECT_EQ(ws.Wait(1000), WaitSet::WAIT_FAILED);
  t.Join(1000);
}
