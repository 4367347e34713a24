// The polled attach timeout.
#include <gtest/gtest.h>

#include "planes/Hub.h"
#include "planes/Timeout.h"

namespace {

// Passes the current time to Restart and IsExpired, so no real clock is involved. The edge is
// exact: 99 ms plus 999999 ns is one nanosecond short of 100 ms and still running.
TEST(TimeoutTest, ExpiresOnceTheWholeDurationHasPassed) {
  const int64_t ms = 1000000;
  struct Case {
    int64_t duration, elapsedNs;
    bool expired;
  } cases[] = {{100, 0, false},          {100, 99 * ms, false}, {100, 99 * ms + 999999, false},
               {100, 100 * ms, true},    {100, 250 * ms, true}, {0, 0, true}};
  for (auto c : cases) {
    SCOPED_TRACE(c.elapsedNs);
    Timeout t;
    t.Restart(c.duration, 1000 * ms);
    EXPECT_EQ(t.IsExpired(1000 * ms + c.elapsedNs), c.expired);
  }
}

TEST(TimeoutTest, StoppedOrNeverStartedNeverExpires) {
  Timeout fresh;
  EXPECT_TRUE(fresh.IsStopped());
  EXPECT_FALSE(fresh.IsExpired());
  Timeout t;
  t.Restart(100, 5);
  t.Stop();
  // 500 ms after the start of a 100 ms timeout, so Stop is what keeps this from expiring.
  EXPECT_FALSE(t.IsExpired(5 + 500000000));
  t.Restart(100);
  EXPECT_FALSE(t.IsStopped());
  EXPECT_TRUE(t.IsStarted());
}

TEST(TimeoutTest, HubStartsWithItsTuningAndNoManagers) {
  VELMOR::Hub hub;
  ASSERT_NE(hub.Tune, nullptr);
  EXPECT_EQ(hub.Tune->A4, 440.0);
  EXPECT_EQ(hub.Tune->mHub, &hub);
  EXPECT_EQ(hub.Sync, nullptr);
  hub.Images = new VELMOR::ImageManager();
  hub.ShareManagers();
  // ShareManagers has to wrap the existing manager, not create a second one.
  EXPECT_EQ(hub.ImagesHandle.get(), hub.Images);
  auto image = hub.Images->Add("knob", "img/knob.png");
  // ReleaseAll drops the bitmap but keeps the entry, hence the size of 1 below.
  hub.Images->ReleaseAll();
  EXPECT_EQ(image->Bitmap, nullptr);
  EXPECT_EQ(hub.Images->Images.size(), 1u);
}

}  // namespace
