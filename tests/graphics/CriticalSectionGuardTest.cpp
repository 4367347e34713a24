// The critical-section scope guard and the trace hook.
#include "graphics/CriticalSectionGuard.h"

#include <gtest/gtest.h>

#include <thread>

#include "graphics/DebugTrace.h"

namespace {

// Follows one section through nested guards, reading RecursionCount for the depth. Ownership is
// probed from a second thread, because TryEnterCriticalSection succeeds on the thread that already
// owns the section.
TEST(CriticalSectionGuard, HoldsTheSectionForItsScope) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  {
    CriticalSectionGuard guard(&section);
    EXPECT_TRUE(guard.Holds());
    EXPECT_EQ(section.RecursionCount, 1);
    {
      CriticalSectionGuard again(section);  // re-entrant
      EXPECT_EQ(section.RecursionCount, 2);
    }
    bool entered = true;
    std::thread([&] { entered = TryEnterCriticalSection(&section) != FALSE; }).join();
    EXPECT_FALSE(entered);
  }
  EXPECT_EQ(section.RecursionCount, 0);
  bool entered = false;
  std::thread([&] {
    entered = TryEnterCriticalSection(&section) != FALSE;
    // The thread must leave what it entered, or the section would still be owned when it is
    // deleted.
    if (entered) LeaveCriticalSection(&section);
  }).join();
  EXPECT_TRUE(entered);
  DeleteCriticalSection(&section);

  // A null section gives a guard that holds nothing.
  CriticalSectionGuard none(nullptr);
  EXPECT_FALSE(none.Holds());
  DebugTrace(__func__, __LINE__, "nothing %d", 1);
  TRACE_HERE("still nothing");
}

}  // namespace
