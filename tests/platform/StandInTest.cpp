#include "platform/common/StandIn.h"

#include <gtest/gtest.h>

namespace {

class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::ResetAll(); }
  void TearDown() override { standin::ResetAll(); }
};

TEST_F(StandInTest, ScriptedResultsAreTakenInOrderThenRunOut) {
  standin::Faults::Script("CreateWindowExW", 0, 2);
  standin::Faults::Script("CreateWindowExW", 7);
  EXPECT_EQ(standin::Faults::Take("CreateWindowExW"), 0);
  EXPECT_EQ(standin::Faults::Take("CreateWindowExW"), 0);
  EXPECT_EQ(standin::Faults::Take("CreateWindowExW"), 7);
  EXPECT_FALSE(standin::Faults::Take("CreateWindowExW").has_value());
  EXPECT_FALSE(standin::Faults::Take("Other").has_value());
}

TEST_F(StandInTest, ForeverScriptNeverRunsOut) {
  // A count of -1 means the result has no limit, so only Clear ends it.
  standin::Faults::Script("vkQueuePresentKHR", -4, -1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(standin::Faults::Take("vkQueuePresentKHR"), -4);
  standin::Faults::Clear("vkQueuePresentKHR");
  EXPECT_FALSE(standin::Faults::Pending("vkQueuePresentKHR"));
}

TEST_F(StandInTest, CallLogKeepsTheNewestLines) {
  // Five lines more than the log holds: calls 0 to 4 drop out, which leaves call 5 at the front.
  for (size_t i = 0; i < standin::CallLog::MaxEntries + 5; ++i)
    standin::CallLog::Record("win", "call " + std::to_string(i));
  auto entries = standin::CallLog::Entries();
  ASSERT_EQ(entries.size(), standin::CallLog::MaxEntries);
  EXPECT_EQ(entries.front(), "win: call 5");
  EXPECT_EQ(standin::CallLog::Count("call 19999"), 1u);
}

TEST_F(StandInTest, ManualClockMovesOnlyWhenAdvanced) {
  standin::Clock::UseManual(true, 1000);
  EXPECT_EQ(standin::Clock::NowNs(), 1000u);
  standin::Clock::AdvanceMs(20);
  // 1000 ns at the start plus 20 ms, which is 20,000,000 ns.
  EXPECT_EQ(standin::Clock::NowNs(), 20001000u);
  standin::Clock::UseManual(false);
  EXPECT_GT(standin::Clock::NowNs(), 0u);
}

}  // namespace
