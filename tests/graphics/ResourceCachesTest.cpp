// Tests of the process-wide bitmap and SVG caches shared by the editors.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ikit::igfx
