// Tests of the process-wide bitmap and SVG caches shared by the editors.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "graphics/ResourceCaches.h"

namespace ikit::igfx {
namespace {

TEST(ResourceCaches, ContextsShareBothCachesUntilTheLastGoes) {
  RetainBitmapAndSvgCaches();  // first editor
  RetainBitmapAndSvgCaches();  // second editor
  SvgCache().Add(std::make_unique<SVGHolder>(), "icon.svg", 1.0);
  ReleaseBitmapAndSvgCaches();
  EXPECT_NE(SvgCache().Find("icon.svg", 1.0), nullptr);
  ReleaseBitmapAndSvgCaches();
  EXPECT_EQ(SvgCache().Find("icon.svg", 1.0), nullptr);
  EXPECT_EQ(BitmapCache().Users(), 0);
  EXPECT_EQ(SvgCache().Users(), 0);
}

// While this thread holds the SVG cache's lock, a context being made on
// another thread must already hold the bitmap cache's lock (taken first)
// and wait for the SVG cache's.
TEST(ResourceCaches, BitmapLockIsTakenBeforeTheSvgLock) {
  std::atomic<bool> done{false};
  std::thread other;
  {
    auto svg = SvgCache().Lock();
    other = std::thread([&] {
      RetainBitmapAndSvgCaches();
      done = true;
    });
    // Wait (without a clock) until the other thread owns the bitmap lock.
    while (BitmapCache().TryLock().owns_lock()) std::this_thread::yield();
    EXPECT_FALSE(done.load());
  }
  other.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(BitmapCache().Users(), 1);
  ReleaseBitmapAndSvgCaches();
  EXPECT_EQ(BitmapCache().Users(), 0);
}

}  // namespace
}  // namespace ikit::igfx
