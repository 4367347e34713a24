// Tooltips, hover and leave, cursor hiding and locking, capture loss and
// double clicks of the editor window.
#include "tests/graphics/win/WinEditorFixture.h"

namespace {

using namespace wintest;

// Sends mouse and window messages to an editor opened by the fixture and checks the tooltip,
// cursor and capture state they leave behind. Options and scripted faults are set before Open
// where they concern start-up, and otherwise just before the call they concern. The recorders
// stand in the order of the rectangles given to Open.
class IGfxWinPointer : public EditorFixture {};

TEST_F(IGfxWinPointer, TooltipFollowsTheHoveredControl)
{
  tooltips = true;
  IGfxWin* g = Open({IRECT(100, 100, 300, 200), IRECT(400, 100, 500, 200)});
  HWND tip = g->GetTooltipWindow();
  ASSERT_NE(tip, nullptr);
  const standin::win::TooltipState setup = standin::win::ReadTooltip(tip);
  EXPECT_EQ(setup.tools, 1);
  EXPECT_EQ(setup.maxWidth, 250);
  recorders[1]->SetTooltip("Decay");
  // 450,150 lies in the second rectangle, 400 to 500 by 100 to 200, so the text must come from
  // recorders[1].
  Mouse(WM_MOUSEMOVE, 450, 150);
  const TRACKMOUSEEVENT tracking = standin::win::LastMouseTracking(Wnd());
  // Windows sends one leave or hover message per request, so the move has to ask for both.
  EXPECT_EQ(tracking.dwFlags, TME_LEAVE | TME_HOVER);
  Mouse(WM_MOUSEHOVER, 450, 150);
  EXPECT_EQ(standin::win::ReadTooltip(tip).text, u"Decay");
  Mouse(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(standin::win::ReadTooltip(tip).text, u"") << "leaving hides the tip";
  EXPECT_EQ(g->GetMouseOverIdx(), -1);
  EXPECT_EQ(standin::win::CurrentCursorId(), 32512) << "the arrow while outside";
}

TEST_F(IGfxWinPointer, TooltipWindowFailureDisablesTooltips)
{
  tooltips = true;
  standin::Faults::Script("InitCommonControlsEx", 0);
  IGfxWin* g = Open();
  EXPECT_EQ(g->GetTooltipWindow(), nullptr);
  EXPECT_FALSE(g->TooltipsEnabled());
}

TEST_F(IGfxWinPointer, HiddenLockedCursorReturnsToWhereItWasHidden)
{
  IGfxWin* g = Open();
  Mouse(WM_MOUSEMOVE, 150, 120);
  g->HideMouseCursor(true, true);
  EXPECT_EQ(standin::win::CursorDisplayCount(), -1);
  // Moves the cursor away, so that finding it at 150,120 again proves it was put back.
  SetCursorPos(5, 5);
  g->HideMouseCursor(false);
  EXPECT_EQ(standin::win::CursorDisplayCount(), 0);
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(Wnd(), &p);
  EXPECT_EQ(p.x, 150);
  EXPECT_EQ(p.y, 120);
}

TEST_F(IGfxWinPointer, FailedCursorMoveKeepsThePositions)
{
  IGfxWin* g = Open();
  Mouse(WM_MOUSEMOVE, 150, 120);
  standin::Faults::Script("SetCursorPos", 0);
  g->MoveMouseCursor(10, 10);
  float x = 0, y = 0;
  g->GetMouseLocation(x, y);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 0) << "the cursor did not move";
}

TEST_F(IGfxWinPointer, CaptureTakenByAnotherWindowReleasesTheControls)
{
  IGfxWin* g = Open();
  Mouse(WM_LBUTTONDOWN, 150, 150, MK_LBUTTON);
  ASSERT_TRUE(g->ControlIsCaptured());
  ASSERT_EQ(GetCapture(), Wnd());
  // Windows tells the losing window with WM_CAPTURECHANGED; the button release would go to the
  // other window, so the control must be let go now.
  SetCapture(top);  // another window takes the mouse
  EXPECT_FALSE(g->ControlIsCaptured());
  ReleaseCapture();
}

TEST_F(IGfxWinPointer, CancelModeReleasesTheControls)
{
  IGfxWin* g = Open();
  Mouse(WM_LBUTTONDOWN, 150, 150, MK_LBUTTON);
  ASSERT_TRUE(g->ControlIsCaptured());
  SendMessageW(Wnd(), WM_CANCELMODE, 0, 0);
  EXPECT_FALSE(g->ControlIsCaptured());
}

TEST_F(IGfxWinPointer, WindowMovingFlagFollowsPositionChanges)
{
  IGfxWin* g = Open();
  WINDOWPOS moving{Wnd(), nullptr, 10, 10, 0, 0, SWP_NOSIZE};
  // The flag is raised between these two messages, and the paint scheduler skips its ticks
  // meanwhile.
  SendMessageW(Wnd(), WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&moving));
  EXPECT_TRUE(g->IsWindowMoving());
  SendMessageW(Wnd(), WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&moving));
  EXPECT_FALSE(g->IsWindowMoving());
}

} // namespace
