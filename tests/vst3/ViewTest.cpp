// The editor view as a host sees it (without a real window): creation,
// platform type, sizes, size constraints, keys, content scale.
// Thread: ui (the test's main thread plays the host's).
#include "tests/vst3/Vst3TestSupport.h"

namespace {

using namespace vst3test;

TEST(Vst3View, CreatedOnlyForTheEditor) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->controller->createView("other"), nullptr);
  EXPECT_EQ(p->controller->createView(nullptr), nullptr);
  IPlugView* view = p->controller->createView("editor");
  ASSERT_NE(view, nullptr);
  void* obj = nullptr;
  // A successful query hands back a counted reference, so it is released right after; otherwise
  // the last release below would not free the view.
  EXPECT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid.data, &obj), kResultOk);
  static_cast<FUnknown*>(obj)->release();
  // A failed query gives no reference, so obj is not released a second time.
  EXPECT_EQ(view->queryInterface(IComponent::iid.data, &obj), kNoInterface);
  view->release();
}

TEST(Vst3View, PlatformTypeSizesAndResizing) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  IPlugView* view = p->controller->createView("editor");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
  EXPECT_EQ(view->isPlatformTypeSupported("NSView"), kResultFalse);
  EXPECT_EQ(view->attached(nullptr, "NSView"), kResultFalse);
  ViewRect r;
  ASSERT_EQ(view->getSize(&r), kResultOk);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 1200);
  EXPECT_EQ(r.bottom, 500);
  EXPECT_EQ(view->canResize(), kResultFalse);
  ViewRect other{0, 0, 800, 400};
  // The host cannot impose a size: canResize says no, and a different rectangle is refused just as
  // a null one is.
  EXPECT_EQ(view->onSize(&other), kResultFalse);
  EXPECT_EQ(view->onSize(nullptr), kResultFalse);
  EXPECT_EQ(view->onWheel(1.f), kResultFalse);
  EXPECT_EQ(view->onFocus(1), kResultFalse);
  IPtr<IPlugViewContentScaleSupport> scale = QueryFrom<IPlugViewContentScaleSupport>(view);
  EXPECT_EQ(scale->setContentScaleFactor(2.f), kResultOk);
  // The frame starts with the test's own reference. The view's frame is cleared before that
  // reference is dropped, so the view is not left pointing at it.
  auto* frame = new vst3host::PlugFrame();
  EXPECT_EQ(view->setFrame(frame), kResultTrue);
  EXPECT_EQ(view->setFrame(nullptr), kResultTrue);
  frame->release();
  view->release();
}

TEST(Vst3View, CheckSizeConstraintCorrectsTooSmallOrTooTallSizes) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  IPlugView* view = p->controller->createView("editor");
  ASSERT_NE(view, nullptr);
  // Each row holds a proposed rectangle and the bounds its corrected size must meet; equal bounds
  // pin a value. In the first, 500 x 700 must become 600 wide and 250 to 600 high. The second is
  // the same size moved by (10, 20), so a check of edges instead of sizes would show. The last,
  // 1200 x 500, must come back unchanged.
  const struct {
    ViewRect in;
    int maxWidth, minWidth, maxHeight, minHeight;
  } cases[] = {
      {{0, 0, 500, 700}, 600, 600, 600, 250},
      {{10, 20, 510, 720}, 600, 600, 600, 250},
      {{0, 0, 1000, 100}, 1000, 600, 1000, 250},
      {{0, 0, 1200, 500}, 1200, 1200, 500, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.right);
    ViewRect r = c.in;
    EXPECT_EQ(view->checkSizeConstraint(&r), kResultOk);
    EXPECT_EQ(r.left, c.in.left);
    EXPECT_EQ(r.top, c.in.top);
    EXPECT_GE(r.getWidth(), c.minWidth);
    EXPECT_LE(r.getWidth(), c.maxWidth);
    EXPECT_GE(r.getHeight(), c.minHeight);
    EXPECT_LE(r.getHeight(), c.maxHeight);
    // The bounds alone would let the third row, 1000 x 100, come back as 600 x 1000; this rules
    // out a result taller than wide.
    EXPECT_LE(r.getHeight(), r.getWidth());
  }
  EXPECT_EQ(view->checkSizeConstraint(nullptr), kInvalidArgument);
  view->release();
}

TEST(Vst3View, KeysStayWithTheHost) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  IPlugView* view = p->controller->createView("editor");
  ASSERT_NE(view, nullptr);
  const struct {
    char16 key;
    int16 code;
  } keys[] = {{u'a', 0}, {0, KEY_SPACE}, {0, 130}, {0, KEY_F1}, {0, KEY_RETURN}};
  for (const auto& k : keys) {
    // kResultFalse tells the host that the view did not use the key, so the host can act on it
    // itself.
    EXPECT_EQ(view->onKeyDown(k.key, k.code, 0), kResultFalse);
    EXPECT_EQ(view->onKeyUp(k.key, k.code, 0), kResultFalse);
  }
  view->release();
}

TEST(Vst3View, ViewKeepsThePluginAlive) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  IPlugView* view = p->controller->createView("editor");
  ASSERT_NE(view, nullptr);
  p->Destroy();  // the host lets go of the plug-in first
  ViewRect r;
  EXPECT_EQ(view->getSize(&r), kResultOk);
  view->release();  // the last reference: the plug-in goes with the view
}

}  // namespace
