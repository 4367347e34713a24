// Tests of editor size and scale: resize clamping and no-op, corner resizer
// in size and scale mode, screen scale, and the editor delegate's window
// opening, closing and parent resizing.
// Thread: ui (the test's main thread).
#include <gtest/gtest.h>

#include "graphics/ICornerResizerControl.h"
#include "tests/graphics/GfxTestSupport.h"

namespace {

using namespace gfxtest;

// Changes the editor's size by direct calls, by dragging the corner handle and through the
// delegate, then reads back the design size, the scales and the recorded resize calls. Width and
// Height are design units; multiplied by draw scale and screen scale they give pixels. Ev supplies
// the left-button events for press, drag and release, which must come in that order for a drag to
// start and end. The later tests open an editor from the delegate's factory and check that values,
// messages, MIDI and keys reach its controls.
IPointerEvent Ev(float x, float y)
{
  IPointerEvent e;
  e.x = x;
  e.y = y;
  e.ms.L = true;
  return e;
}

TEST(EditorSize, ResizeClampsTheScaleAndIgnoresEqualRequests)
{
  // The draw scale is held between 0.5 and 4.
  struct Case { float ask, got; } cases[] = {{5.f, 4.f}, {0.1f, 0.5f}, {2.f, 2.f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.ask);
    TestDelegate d;
    TestGfx g(d, 1200, 500);
    g.ResizeEditor(1200, 500, c.ask, true);
    EXPECT_FLOAT_EQ(g.GetDrawScale(), c.got);
  }
  TestDelegate d;
  TestGfx g(d, 1200, 500, 4.f);
  auto* c = static_cast<TestControl*>(g.AddControl(new TestControl(IRECT(0, 0, 10, 10))));
  c->SetClean();
  // The request for 5 is clamped to 4 before it is compared with the present scale, so it counts
  // as equal and nothing is resized or redrawn. Comparing first would resize the window to the
  // size it already has.
  g.ResizeEditor(1200, 500, 5.f, true);
  EXPECT_TRUE(d.resizes.empty());
  EXPECT_TRUE(g.windowResizes.empty());
  EXPECT_FALSE(c->IsDirty());
  g.ResizeEditor(1000, 400, 4.f, true);
  ASSERT_EQ(d.resizes.size(), 1u);
  // The delegate hears pixels: 1000 * 4 and 400 * 4.
  EXPECT_EQ(d.resizes[0], std::make_pair(4000, 1600));
  EXPECT_TRUE(c->IsDirty());
}

TEST(EditorSize, DelegateLimitsConstrainTheSize)
{
  TestDelegate d;
  // Limits come as least and greatest width, then least and greatest height: a width of 100 rises
  // to 340, a height of 9000 falls to 8092.
  d.SetEditorSizeLimits(340, 8092, 170, 8092);
  TestGfx g(d, 1200, 500);
  g.ResizeEditor(100, 9000, 1.f, true);
  EXPECT_EQ(g.Width(), 340);
  EXPECT_EQ(g.Height(), 8092);
}

TEST(EditorSize, SizeModeDragFollowsThePointerAndReleaseEndsIt)
{
  TestDelegate d;
  TestGfx g(d, 1200, 500);
  g.AttachCornerResizer(new ICornerResizerControl(IRECT(0, 0, 1200, 500), 20.f), kResizeModeSize, false);
  ICornerResizerControl* handle = g.GetCornerResizer();
  ASSERT_TRUE(handle);
  // The handle is a square of 20 in the bottom right corner: 1200 - 20 and 500 - 20.
  EXPECT_EQ(handle->GetRECT(), IRECT(1180, 480, 1200, 500));
  g.HandleMouseDown({Ev(1190, 490)});
  EXPECT_TRUE(g.IsResizing());
  // The pointer position becomes the new size with its fraction cut off: 900.7 gives 900.
  g.HandleMouseDrag({Ev(900.7f, 400.2f)});
  EXPECT_EQ(g.Width(), 900);
  EXPECT_EQ(g.Height(), 400);
  EXPECT_TRUE(g.ControlIsCaptured());  // the drag keeps its capture while resizing
  g.HandleMouseUp({Ev(900.7f, 400.2f)});
  EXPECT_FALSE(g.IsResizing());
  EXPECT_FALSE(g.ControlIsCaptured());
  // The handle moves with the corner, so the next drag can start at the new edge.
  EXPECT_EQ(handle->GetRECT(), IRECT(880, 380, 900, 400));
}

TEST(EditorSize, ScaleModeDragZoomsAndTheHandleKeepsItsPixelSize)
{
  TestDelegate d;
  TestGfx g(d, 1200, 500);
  g.AttachCornerResizer(new ICornerResizerControl(IRECT(0, 0, 1200, 500), 20.f), kResizeModeScale, false);
  g.HandleMouseDown({Ev(1190, 490)});
  g.HandleMouseDrag({Ev(2380, 980)});  // min(980/490, 2380/1190) = 2
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 2.f);
  EXPECT_EQ(g.Width(), 1200);
  const IRECT r = g.GetCornerResizer()->GetRECT();
  // At scale 2 the handle shrinks to 20 / 2 = 10 design units, which is still 20 pixels on screen.
  EXPECT_FLOAT_EQ(r.W(), 10.f);
  EXPECT_FLOAT_EQ(r.W() * g.GetTotalScale(), 20.f);
  g.HandleMouseUp({Ev(2380, 980)});
}

TEST(EditorSize, DoubleClickOnTheHandleRestoresTheFirstSizeAtZoomOne)
{
  TestDelegate d;
  TestGfx g(d, 1200, 500);
  g.AttachCornerResizer(new ICornerResizerControl(IRECT(0, 0, 1200, 500), 20.f), kResizeModeSize, false);
  g.ApplyScreenScale(2.f);
  g.ResizeEditor(800, 300, 1.5f, true);
  // The rectangle has to be read after the resize: the old corner near (1190, 490) lies outside
  // the 800 by 300 editor.
  const IRECT r = g.GetCornerResizer()->GetRECT();
  EXPECT_TRUE(g.HandleMouseDoubleClick(r.MW(), r.MH(), nullptr));
  EXPECT_EQ(g.Width(), 1200);
  EXPECT_EQ(g.Height(), 500);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 1.f);
  // The reset concerns the user's zoom; the scale that belongs to the screen stays.
  EXPECT_FLOAT_EQ(g.GetScreenScale(), 2.f);
}

TEST(EditorSize, SecondCornerResizerIsRefused)
{
  TestDelegate d;
  TestGfx g(d, 100, 100);
  auto* first = new ICornerResizerControl(IRECT(0, 0, 100, 100), 20.f);
  g.AttachCornerResizer(first, kResizeModeSize);
  g.AttachCornerResizer(new ICornerResizerControl(IRECT(0, 0, 100, 100), 10.f), kResizeModeScale);
  EXPECT_EQ(g.GetCornerResizer(), first);
  // A refused handle must not change the mode either, or the first one would begin to zoom.
  EXPECT_EQ(g.GetResizerMode(), kResizeModeSize);
}

TEST(EditorSize, ScreenScaleWithTheSameValueStillResizesAndRedraws)
{
  TestDelegate d;
  TestGfx g(d, 1200, 500);
  auto* c = static_cast<TestControl*>(g.AddControl(new TestControl(IRECT(0, 0, 10, 10))));
  c->SetClean();
  // Unlike ResizeEditor, this call does not skip an equal value: window, delegate and drawing
  // surface are all brought up to date.
  g.ApplyScreenScale(1.f);
  EXPECT_EQ(g.windowResizes.size(), 1u);
  EXPECT_TRUE(c->IsDirty());
  ASSERT_EQ(d.resizes.size(), 1u);
  EXPECT_EQ(d.resizes[0], std::make_pair(1200, 500));
  EXPECT_EQ(g.GetDrawingSurface()->Width(), 1200);
  g.ApplyScreenScale(2.f);
  // The surface is sized in pixels, 1200 * 2, while the design width does not change.
  EXPECT_EQ(g.GetDrawingSurface()->Width(), 2400);
  EXPECT_EQ(g.GetRoundedScreenScale(), 2);
}

// Holds a delegate whose factory builds a fresh 1200 by 500 editor for an opened window. The
// factory captures this, so a fixture must stay where it was built; a copy's factory would still
// refer to the first one.
struct DelegateFixture
{
  TestDelegate d;
  DelegateFixture()
  {
    d.SetGraphicsFactory([this] { return new TestGfx(d, 1200, 500); });
  }
};

TEST(EditorDelegate, ClosingAndReopeningRestoresSizeAndScale)
{
  DelegateFixture f;
  f.d.OpenWindow(nullptr);
  ASSERT_TRUE(f.d.GetUI());
  f.d.GetUI()->ResizeEditor(900, 400, 1.5f, true);
  f.d.CloseWindow();
  EXPECT_EQ(f.d.GetUI(), nullptr);
  EXPECT_EQ(f.d.GetSavedWidth(), 900);
  f.d.OpenWindow(nullptr);
  // The factory again builds 1200 by 500 at scale 1, so these numbers can come only from what was
  // saved on closing.
  EXPECT_EQ(f.d.GetUI()->Width(), 900);
  EXPECT_EQ(f.d.GetUI()->Height(), 400);
  EXPECT_FLOAT_EQ(f.d.GetUI()->GetDrawScale(), 1.5f);
  f.d.CloseWindow();
  f.d.CloseWindow();  // closing twice is harmless
}

TEST(EditorDelegate, ParentResizeInScaleModeFitsTheSmallerRatio)
{
  DelegateFixture f;
  f.d.OpenWindow(nullptr);
  // The ratios are 2400 / 1200 = 2 and 1200 / 500 = 2.4; the smaller one keeps the whole editor
  // inside the parent.
  f.d.OnParentWindowResize(2400, 1200);
  EXPECT_FLOAT_EQ(f.d.GetUI()->GetDrawScale(), 2.f);
  f.d.OnParentWindowResize(0, 1200);  // ignored
  EXPECT_FLOAT_EQ(f.d.GetUI()->GetDrawScale(), 2.f);
}

TEST(EditorDelegate, ParentResizeInSizeModeChangesTheDesignSize)
{
  DelegateFixture f;
  f.d.OpenWindow(nullptr);
  IGfx* g = f.d.GetUI();
  // Attaching a handle in size mode is what makes the parent's resize change the design size;
  // without one, as in the test above, it changes the scale.
  g->AttachCornerResizer(new ICornerResizerControl(IRECT(0, 0, 1200, 500), 20.f), kResizeModeSize);
  g->ApplyScreenScale(2.f);
  // Parent sizes are pixels: 1601 / 2 = 800.5 and 801 / 2 = 400.5, rounded to 801 and 401.
  f.d.OnParentWindowResize(1601, 801);
  EXPECT_EQ(g->Width(), 801);
  EXPECT_EQ(g->Height(), 401);
}

TEST(EditorDelegate, ParameterValuesReachBoundControlsAndTheNotificationAlwaysFollows)
{
  struct Counting : TestDelegate
  {
    int ui = 0;
    void OnParamChangeUI(int, ikit::ParamChangeSource) override { ++ui; }
  };
  Counting d;
  // The last argument says whether the value is already normalised. The hook is called even though
  // no control can receive it.
  d.SendParameterValueFromDelegate(1, 0.5, true);  // no editor open
  EXPECT_EQ(d.ui, 1);
  d.SetGraphicsFactory([&d] { return new TestGfx(d, 100, 100); });
  d.OpenWindow(nullptr);
  auto* c = static_cast<TestControl*>(d.GetUI()->AddControl(new TestControl(IRECT(0, 0, 10, 10), 1)));
  d.GetUI()->RegisterControlTag(9, c);
  // This value is in the parameter's own units, so 50 passes through its range and reaches the
  // control as 0.5.
  d.SendParameterValueFromDelegate(1, 50.0, false);
  EXPECT_NEAR(c->GetValue(), 0.5, 1e-9);
  EXPECT_EQ(d.ui, 2);
  d.SendControlValueFromDelegate(9, 0.25);
  EXPECT_DOUBLE_EQ(c->GetValue(), 0.25);
  d.SendControlValueFromDelegate(10, 0.75);  // unknown tag: nothing
  EXPECT_DOUBLE_EQ(c->GetValue(), 0.25);
}

} // namespace

namespace {

using namespace gfxtest;

// Records the tag and size of each message and the first data byte of each MIDI message, in order
// of arrival, so tests can see who received what.
class Listener : public TestControl
{
public:
  using TestControl::TestControl;
  void OnMsgFromDelegate(int msgTag, int dataSize, const void*) override { msgs.push_back({msgTag, dataSize}); }
  void OnMidi(const ikit::IMidiMsg& m) override { midi.push_back(m.mData1); }
  std::vector<std::pair<int, int>> msgs;
  std::vector<int> midi;
};

TEST(EditorDelegate, MessagesMidiAndKeysReachTheControls)
{
  struct Recording : TestDelegate
  {
    int midiUI = 0;
    void OnMidiMsgUI(const ikit::IMidiMsg&) override { ++midiUI; }
  };
  Recording d;
  EXPECT_FALSE(d.OnKeyDown(IKeyPress("a", 65)));  // no editor: not handled
  d.SetGraphicsFactory([&d] { return new TestGfx(d, 100, 100); });
  int laidOut = 0;
  d.SetLayoutFunction([&](IGfx*) { ++laidOut; });
  d.OpenWindow(nullptr);
  d.LayoutUI(d.GetUI());
  EXPECT_EQ(laidOut, 1);
  IGfx* g = d.GetUI();
  g->AddControl(new TestControl(IRECT(0, 0, 100, 100)));
  auto* a = static_cast<Listener*>(g->AddControl(new Listener(IRECT(10, 10, 20, 20))));
  auto* b = static_cast<Listener*>(g->AddControl(new Listener(IRECT(30, 30, 40, 40))));
  g->RegisterControlTag(4, a);
  // MIDI goes to controls that asked for it, so b stays empty; the delegate's own hook runs as
  // well.
  a->SetWantsMidi(true);
  d.SendControlMsgFromDelegate(4, 77, 3, "abc");
  // No control is registered under tag 5, so this message reaches neither listener.
  d.SendControlMsgFromDelegate(5, 78, 0, nullptr);
  EXPECT_EQ(a->msgs, (std::vector<std::pair<int, int>>{{77, 3}}));
  EXPECT_TRUE(b->msgs.empty());
  d.SendMidiMsgFromDelegate(ikit::IMidiMsg(0, 0x90, 60, 100));
  EXPECT_EQ(a->midi, std::vector<int>{60});
  EXPECT_TRUE(b->midi.empty());
  EXPECT_EQ(d.midiUI, 1);
  // A key goes to the control under the last cursor position; (15, 15) lies inside a.
  g->SetLastCursor(15, 15);
  EXPECT_TRUE(d.OnKeyDown(IKeyPress("a", 65)));
  EXPECT_EQ(a->events.back(), "key");
}

} // namespace
