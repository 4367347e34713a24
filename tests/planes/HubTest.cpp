// The hub's defaults, the hand-over of managers to their handles, and the
// editor size it reports without an editor.
#include <gtest/gtest.h>

#include <memory>

#include "planes/Hub.h"
#include "planes/ImageManager.h"
#include "planes/LayoutManager.h"

namespace {

using VELMOR::Hub;

TEST(HubTest, StartsWithItsTuningAndHarmlessDefaultCallbacks) {
  Hub hub;
  ASSERT_NE(hub.Tune, nullptr);
  EXPECT_EQ(hub.Tune->A4, 440.0);
  EXPECT_EQ(hub.Tune->mHub, &hub);
  EXPECT_TRUE(hub.Tune->Tasks.empty());
  EXPECT_EQ(hub.HoveredPlane, nullptr);
  EXPECT_EQ(hub.MouseX, 0.f);
  EXPECT_TRUE(hub.IdleCallbacks.empty());
  // A key nobody consumed is not handled; a drop or a tooltip before the
  // main object installs its callbacks is discarded.
  EXPECT_FALSE(hub.KeyCallback(nullptr, 1.f, 2.f, ikit::igfx::IKeyPress("a", 65, false, false, false)));
  hub.FileDropCallback(nullptr, {"/tmp/a.wav"});
  hub.ToolTipCallback(ikit::igfx::IRECT(0, 0, 1, 1), "tip");
}

TEST(HubTest, ShareManagersHandsOwnershipOnceAndLeavesForeignHandlesAlone) {
  Hub hub;
  hub.Layout = new VELMOR::LayoutManager(&hub);
  hub.Images = new VELMOR::ImageManager();
  hub.ShareManagers();
  EXPECT_EQ(hub.LayoutHandle.get(), hub.Layout);
  EXPECT_EQ(hub.ImagesHandle.get(), hub.Images);
  std::weak_ptr<VELMOR::ImageManager> watch = hub.ImagesHandle;
  hub.ShareManagers();  // a second call changes nothing
  EXPECT_EQ(hub.ImagesHandle.use_count(), 1);
  EXPECT_FALSE(hub.ColorsHandle);
  EXPECT_FALSE(watch.expired());
}

TEST(HubTest, EditorSizeWithoutAnEditorIsTheDesignSize) {
  Hub hub;
  int w = 0, h = 0;
  hub.EditorSize(w, h);
  EXPECT_EQ(w, 1200);
  EXPECT_EQ(h, 500);
  EXPECT_EQ(hub.Graphics(), nullptr);
}

}  // namespace
