// The three-slot hand-over: roles, the ready flag and the take-over claim.
#include <gtest/gtest.h>

#include <set>

#include "render/SlotRotation.h"

namespace {

using VELMOR::SlotRotation;

std::set<int> Roles(const SlotRotation& slots) {
  return {slots.Index(SlotRotation::kTarget), slots.Index(SlotRotation::kReady),
          slots.Index(SlotRotation::kPlaying)};
}

TEST(SlotRotationTest, PublishAndTakeOverRotateTheThreeRoles) {
  SlotRotation slots;
  EXPECT_EQ(slots.Index(SlotRotation::kTarget), 0);
  EXPECT_EQ(slots.Index(SlotRotation::kReady), 1);
  EXPECT_EQ(slots.Index(SlotRotation::kPlaying), 2);
  EXPECT_EQ(slots.ClaimReady(), -1);  // nothing published yet

  slots.Publish();  // slot 0 holds the result
  EXPECT_TRUE(slots.ResultReady());
  EXPECT_EQ(slots.Index(SlotRotation::kTarget), 1);
  EXPECT_EQ(slots.Index(SlotRotation::kReady), 0);

  EXPECT_EQ(slots.ClaimReady(), 0);
  EXPECT_EQ(slots.ClaimReady(), -1);  // already claimed
  slots.FinishTakeOver();
  EXPECT_FALSE(slots.ResultReady());
  EXPECT_EQ(slots.Index(SlotRotation::kPlaying), 0);
  EXPECT_EQ(slots.Index(SlotRotation::kReady), 2);
  EXPECT_EQ(Roles(slots), (std::set<int>{0, 1, 2}));
}

TEST(SlotRotationTest, APublishThatWasNotTakenOverIsReplacedByTheNextOne) {
  SlotRotation slots;
  slots.Publish();  // result in slot 0
  slots.Publish();  // the next result in slot 1; slot 0 becomes the target again
  EXPECT_EQ(slots.Index(SlotRotation::kReady), 1);
  EXPECT_EQ(slots.Index(SlotRotation::kTarget), 0);
  EXPECT_EQ(slots.Index(SlotRotation::kPlaying), 2);
  EXPECT_EQ(slots.ClaimReady(), 1);
  slots.FinishTakeOver();
  EXPECT_EQ(slots.Index(SlotRotation::kPlaying), 1);
  slots.FinishTakeOver();  // without a claim: nothing happens
  EXPECT_EQ(slots.Index(SlotRotation::kPlaying), 1);
  EXPECT_EQ(Roles(slots), (std::set<int>{0, 1, 2}));
}

}  // namespace
