/*
 * Checks WaitSet, which waits on numbered slots holding events or threads. It reports the lowest
 * signalled slot, a timeout, or a failure once a slot has been cleared.
 */
#include <gtest/gtest.h>

#include "adapter/runtime/os_thread.h"
#include "wait_ended.h"

using namespace adapter;

TEST(WaitSet, LowerSlotWinsEventsResetAndEmptySlotFails) {
  OsEvent e;
  OsThread t;
  ASSERT_TRUE(t.start([] {}));
  WaitSet ws;
  ws.setEvent(0, &e);
  ws.setThread(1, &t);
  ASSERT_TRUE(waitEnded(t, 1000));
  e.set();
  EXPECT_EQ(ws.wait(100), 0);  // both signalled: slot 0
  EXPECT_EQ(ws.wait(100), 1);  // the event was consumed; the ended thread stays signalled
  OsEvent idle;
  ws.setEvent(1, &idle);
  EXPECT_EQ(ws.wait(50), WaitSet::WAIT_TIMEOUT);
  EXPECT_TRUE(ws.holdsEvent(0, &e));
  ws.clear(0);
  EXPECT_EQ(ws.wait(1000), WaitSet::WAIT_FAILED);
  t.join(1000);
}
