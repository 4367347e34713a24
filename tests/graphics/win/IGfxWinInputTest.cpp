// The editor window's procedure: pointer, wheel, touch and key messages
// reach the controls in design units; paints redraw the update region; the
// text-entry box follows its state machine.
#include "tests/graphics/win/WinEditorFixture.h"

namespace {

using namespace wintest;

// Sends window messages to the editor and checks what arrives at the recorder control: positions
// in design units, modifiers, wheel notches, drags and touches. The recorder keeps lists of what
// it received, and tests that reuse it clear a list between cases. Tick drives the periodic work,
// which includes painting and the second half of the text-entry state machine, where a pending
// commit or cancel closes the box. Input to the box goes to its own window, while clicks outside
// it go to the editor.
class IGfxWinInput : public EditorFixture {};

TEST_F(IGfxWinInput, ModifierBitsOfMouseMessages)
{
  struct Case
  {
    UINT msg;
    WPARAM keys;
    bool altDown;
    bool L, R, S, C, A;
  };
  const Case cases[] = {
    {WM_LBUTTONDOWN, MK_LBUTTON, false, true, false, false, false, false},
    {WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, false, false, true, true, false, false},
    {WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, true, true, false, false, true, true},
    {WM_MBUTTONDOWN, MK_MBUTTON, false, false, false, false, false, false},
  };
  Open();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.msg);
    // Mouse messages have no bit for Alt, so it is set as key state, while Shift and Control
    // travel in the wParam.
    standin::win::SetKeyDown(VK_MENU, c.altDown);
    recorders[0]->mods.clear();
    Mouse(c.msg, 150, 120, c.keys);
    // Ends the press before the next case. The release adds nothing to the list, which still holds
    // one entry afterwards.
    Mouse(WM_LBUTTONUP, 150, 120, 0);
    ASSERT_EQ(recorders[0]->mods.size(), 1u);
    const IMouseMod& m = recorders[0]->mods[0];
    EXPECT_EQ(m.L, c.L);
    EXPECT_EQ(m.R, c.R);
    EXPECT_EQ(m.S, c.S);
    EXPECT_EQ(m.C, c.C);
    EXPECT_EQ(m.A, c.A);
  }
  standin::win::SetKeyDown(VK_MENU, false);
}

TEST_F(IGfxWinInput, PositionsAreDesignUnitsAtTheTotalScale)
{
  // Set before the editor opens, so that it starts at this scale. 144 dpi is 1.5 times the
  // standard 96, so pixel 300, 240 becomes 200, 160.
  standin::win::SetWindowDpi(top, 144);
  Open();
  Mouse(WM_LBUTTONDOWN, 300, 240, MK_LBUTTON);
  ASSERT_EQ(recorders[0]->downs.size(), 1u);
  EXPECT_FLOAT_EQ(recorders[0]->downs[0].x, 200.f);
  EXPECT_FLOAT_EQ(recorders[0]->downs[0].y, 160.f);
}

// The extra message information marks the source as a pen or touch. A press from it is dropped,
// but a release is accepted whatever its source, so a press that began with the mouse can still
// end.
TEST_F(IGfxWinInput, PenAndTouchMouseMessagesAreIgnoredButReleasesArrive)
{
  Open();
  const LPARAM pen = 0xFF515701;
  Mouse(WM_LBUTTONDOWN, 150, 150, MK_LBUTTON, pen);
  EXPECT_TRUE(recorders[0]->downs.empty());
  EXPECT_TRUE(Editor()->GetControlInTextEntry() == nullptr);
  Mouse(WM_LBUTTONDOWN, 150, 150, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 150, 150, 0, pen);
  EXPECT_EQ(recorders[0]->ups, 1);
}

TEST_F(IGfxWinInput, WheelDeltasBecomeWholeNotches)
{
  struct Case
  {
    int delta;
    float notches;
  };
  // The delta is divided by 120 and cut towards zero, so -119 gives 0 and not -1. A partial notch
  // still reaches the control, as a movement of 0.
  const Case cases[] = {{60, 0.f}, {-240, -2.f}, {120, 1.f}, {-119, 0.f}};
  Open();
  RECT r;
  GetWindowRect(Wnd(), &r);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.delta);
    recorders[0]->wheels.clear();
    // The delta goes into the high word. The cast to WORD keeps the sign of a negative value from
    // spreading: -240 becomes 0xFF10, and the wParam 0xFF100000.
    const WPARAM w = (WPARAM(WORD(SHORT(c.delta))) << 16);
    // Wheel messages carry screen coordinates, unlike button messages, so the window's corner is
    // added.
    standin::win::InjectInput(Wnd(), WM_MOUSEWHEEL, w, MAKELPARAM(r.left + 150, r.top + 150));
    ASSERT_EQ(recorders[0]->wheels.size(), 1u);
    EXPECT_FLOAT_EQ(recorders[0]->wheels[0], c.notches);
  }
}

// Left and top round down, and right and bottom round up, so that no touched pixel is left
// unpainted. At scale 1.5, 1 becomes 0.67 and then 0, and 4 becomes 2.67 and then 3.
TEST_F(IGfxWinInput, PaintRegionBecomesDesignRectanglesAlignedOutwards)
{
  struct Case
  {
    RECT pixels;
    float scale;
    IRECT design;
  };
  const Case cases[] = {
    {{1, 1, 4, 4}, 1.5f, IRECT(0, 0, 3, 3)},
    {{0, 0, 1200, 500}, 1.f, IRECT(0, 0, 1200, 500)},
    {{3, 3, 7, 7}, 2.f, IRECT(1, 1, 4, 4)},
  };
  for (const Case& c : cases)
  {
    const IRECT r = IGfxWin::DesignRect(c.pixels, c.scale);
    EXPECT_EQ(r, c.design);
  }
}

TEST_F(IGfxWinInput, FirstPaintDrawsAndShowsTheControlsInTheWindow)
{
  Open();
  Tick();
  EXPECT_GE(recorders[0]->draws, 1);
  const standin::win::WindowPixels shown = standin::win::ReadWindowPixels(Wnd());
  ASSERT_EQ(shown.width, 1200);
  ASSERT_EQ(shown.height, 500);
  EXPECT_EQ(shown.At(150, 150) & 0x00FFFFFF, 0xC82828u) << std::hex << shown.At(150, 150);
}

TEST_F(IGfxWinInput, DragWithoutMovementDeliversNothing)
{
  Open();
  Mouse(WM_LBUTTONDOWN, 150, 150, MK_LBUTTON);
  ASSERT_EQ(GetCapture(), Wnd()) << "the pressed control holds the capture";
  Mouse(WM_MOUSEMOVE, 150, 150, MK_LBUTTON);
  EXPECT_TRUE(recorders[0]->drags.empty());
  Mouse(WM_MOUSEMOVE, 160, 145, MK_LBUTTON);
  // Only the move that changed the position is delivered, as the difference from the previous
  // point: 160 - 150 is 10 and 145 - 150 is -5.
  ASSERT_EQ(recorders[0]->drags.size(), 1u);
  EXPECT_FLOAT_EQ(recorders[0]->drags[0].x, 10.f);
  EXPECT_FLOAT_EQ(recorders[0]->drags[0].y, -5.f);
  Mouse(WM_LBUTTONUP, 160, 145, 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(IGfxWinInput, TouchPointsArePressedMovedAndReleasedInLists)
{
  Open();
  RECT r;
  GetWindowRect(Wnd(), &r);
  auto touch = [&](DWORD id, int x, int y, DWORD flags) {
    TOUCHINPUT t{};
    // Touch input is given in hundredths of a pixel on the screen, hence the window's corner and
    // the factor of 100.
    t.x = (r.left + x) * 100;
    t.y = (r.top + y) * 100;
    t.dwID = id;
    t.dwFlags = flags;
    // Tells the receiver that the contact size fields are filled in.
    t.dwMask = TOUCHINPUTMASKF_CONTACTAREA;
    t.cxContact = 7;
    return t;
  };
  TOUCHINPUT downs[] = {touch(1, 120, 120, TOUCHEVENTF_DOWN), touch(2, 500, 300, TOUCHEVENTF_DOWN)};
  SendMessageW(Wnd(), WM_TOUCH, 2, reinterpret_cast<LPARAM>(standin::win::MakeTouchInput(downs, 2)));
  EXPECT_EQ(recorders[0]->downs.size(), 1u) << "only the first point lies on the control";
  ASSERT_FALSE(recorders[0]->mods.empty());
  EXPECT_EQ(recorders[0]->mods[0].touchID, 1u);
  EXPECT_FLOAT_EQ(recorders[0]->mods[0].touchRadius, 7.f);
  TOUCHINPUT move[] = {touch(1, 125, 118, TOUCHEVENTF_MOVE)};
  SendMessageW(Wnd(), WM_TOUCH, 1, reinterpret_cast<LPARAM>(standin::win::MakeTouchInput(move, 1)));
  ASSERT_FALSE(recorders[0]->drags.empty());
  // The finger went from 120, 120 to 125, 118, and the drag reports that difference.
  EXPECT_FLOAT_EQ(recorders[0]->drags.back().x, 5.f);
  EXPECT_FLOAT_EQ(recorders[0]->drags.back().y, -2.f);
  EXPECT_EQ(standin::win::OpenTouchInputCount(), 0) << "every touch handle is closed";
}

TEST_F(IGfxWinInput, UnhandledKeysGoToTheHostsTopWindow)
{
  Open();
  SendMessageW(Wnd(), WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(HostKeys().size(), 1u);
}

// A new box is Focused until the next tick makes it Idle, and that state decides what a click
// outside does: cancel while Focused, commit once Idle. Either way the box lives on until another
// tick carries out the decision and destroys it.
TEST_F(IGfxWinInput, TextEntryStateMachine)
{
  IGfxWin* g = Open();
  // Just focused: a click cancels.
  g->CreatePlatformTextEntry(0, IText(), IRECT(100, 100, 200, 130), 16, "0.5");
  ASSERT_NE(g->GetEditBox(), nullptr);
  EXPECT_EQ(g->GetTextEntryState(), IGfxWin::Focused);
  EXPECT_EQ(GetFocus(), g->GetEditBox());
  Mouse(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  EXPECT_EQ(g->GetTextEntryState(), IGfxWin::Cancel);
  Tick();
  EXPECT_EQ(g->GetEditBox(), nullptr);
  EXPECT_EQ(g->GetTextEntryState(), IGfxWin::Idle);

  // After the next tick: a click commits.
  g->CreatePlatformTextEntry(0, IText(), IRECT(100, 100, 200, 130), 16, "0.5");
  Tick();
  // Idle doesn't mean closed: the box is still open, and only the grace period after its creation
  // is over.
  EXPECT_EQ(g->GetTextEntryState(), IGfxWin::Idle);
  EXPECT_NE(g->GetEditBox(), nullptr);
  Mouse(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  EXPECT_EQ(g->GetTextEntryState(), IGfxWin::Commit);
  Tick();
  EXPECT_EQ(g->GetEditBox(), nullptr);

  // Escape discards, Enter applies.
  for (WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)})
  {
    g->CreatePlatformTextEntry(0, IText(), IRECT(100, 100, 200, 130), 16, "1");
    Tick();
    SendMessageW(g->GetEditBox(), WM_KEYDOWN, key, 0);
    EXPECT_EQ(g->GetTextEntryState(), key == VK_ESCAPE ? IGfxWin::Cancel : IGfxWin::Commit);
    Tick();
    EXPECT_EQ(g->GetEditBox(), nullptr);
  }
}

TEST_F(IGfxWinInput, FocusedTextEntryDoesNotStopTicksOrPaints)
{
  IGfxWin* g = Open();
  Tick();
  const int drawn = recorders[0]->draws;
  g->CreatePlatformTextEntry(0, IText(), IRECT(100, 100, 200, 130), 16, "0.5");
  ASSERT_EQ(g->GetTextEntryState(), IGfxWin::Focused);
  // With the flag cleared, the count can't rise merely because the control was still marked from
  // before.
  recorders[0]->SetDirty(false);
  SendMessageW(Wnd(), WM_USER + 1, 1, 0);  // a paint request while focused
  SendMessageW(Wnd(), WM_TIMER, 2, 0);
  // Paints at once if a region is waiting, without going through the message queue.
  UpdateWindow(Wnd());
  EXPECT_GT(recorders[0]->draws, drawn) << "the focused box must not freeze painting";
}

TEST_F(IGfxWinInput, IntegerEntryRefusesThePoint)
{
  IGfxWin* g = Open();
  // The parameter's type is set before the box is created, because it decides which characters the
  // box accepts. The refused point is dropped and typing goes on, so 1.5 becomes 15.
  delegate.GetParam(0)->InitAsPercent();  // an integer parameter
  g->CreatePlatformTextEntry(0, IText(), IRECT(100, 100, 200, 130), 16, "");
  standin::win::TypeText(g->GetEditBox(), u"1.5");
  EXPECT_EQ(standin::win::EditText(g->GetEditBox()), u"15");
}

// A double accepts the minus sign and the point, but a letter is still dropped.
TEST_F(IGfxWinInput, DoubleEntryTakesThePoint)
{
  IGfxWin* g = Open();
  delegate.GetParam(1)->InitAsDouble("Gain", 0., -20., 10., 0.1);
  g->CreatePlatformTextEntry(1, IText(), IRECT(100, 100, 200, 130), 16, "");
  standin::win::TypeText(g->GetEditBox(), u"-1.5x");
  EXPECT_EQ(standin::win::EditText(g->GetEditBox()), u"-1.5");
}

// The box needs a font that has already been loaded. With an unknown name none is created, and no
// other font takes its place.
TEST_F(IGfxWinInput, TextEntryWithoutCachedFontIsNotShown)
{
  IGfxWin* g = Open();
  IText style;
  std::strncpy(style.mFont, "NoSuchFont", sizeof(style.mFont) - 1);
  g->CreatePlatformTextEntry(-1, style, IRECT(100, 100, 200, 130), 16, "x");
  EXPECT_EQ(g->GetEditBox(), nullptr);
}

} // namespace
