// The curve editor's right-click menu: which rows it offers for the hover,
// selection and settings, how each is drawn and what it does, where the
// menu opens, and the smoothing icon.
// Thread: ui.
#include "curves/BezierChain.h"

#include <algorithm>

#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IMouseMod;
using ikit::igfx::IPattern;
using ikit::igfx::IRECT;

// SyncKeyBoard runs before the menu is built, because AddNodeRows offers the snap row only while
// KeyBoard is set.
void BezierChain::OpenContextMenu(float x, float y)
{
  SyncKeyBoard();
  // The test short-circuits: with MenuEnabled false no menu is built at all, and a refused Open
  // leaves MenuOpen false without a redraw.
  if (!MenuEnabled || !mMenuGesture.Open(Hub, GetContextMenu(x, y))) {
    MenuOpen = false;
    return;
  }
  MenuOpen = true;
  Redraw();
}

ContextMenu::Menu BezierChain::GetContextMenu(float x, float y)
{
  ContextMenu::Menu menu;
  menu.OnClose = [this] {
    MenuOpen = false;
    // The smoothing row's drag sets this flag and its release handler only commits the edit, so
    // closing the menu is what ends the drag state here.
    SmoothingDrag = false;
    Redraw();
    Changed = true;
  };
  if (Hovered != nullptr || !Selection.empty()) AddNodeRows(menu);
  AddCurveRows(menu);
  for (const ContextMenu::MenuPoint& extra : ExtraMenuPoints) menu.Points.push_back(extra);

  // The anchor depends on the number of rows, so it is computed after the last row is in; a row
  // added below this line would not be counted.
  menu.Anchor = RightClickMenu::Anchor(x, y, SizeUnit(), menu.Points.size(), ViewRect());
  menu.Style = MenuStyle;
  return menu;
}

void BezierChain::AddNodeRows(ContextMenu::Menu& menu)
{
  if (SmoothingAllowed) {
    // The click handler is empty on purpose of the row's design as a drag control: each vertical
    // move adjusts the smoothing at once, and only the release sets EditCommitted, so one drag
    // commits once.
    ContextMenu::MenuPoint row(
      "", [] {}, [this](IGfx& g, const IRECT& r, const IBlend&) { DrawSmoothIcon(g, r, IBlend(0, 1.f)); },
      IBlend(0, 1.f), true, [](float, float, const IMouseMod&) {},
      [this](float, float, float, float dY, const IMouseMod&) {
        AdjustSmoothing(dY);
        SmoothingDrag = true;
        Redraw();
      },
      [this](float, float, const IMouseMod&) { EditCommitted = true; });
    RightClickMenu::AddRow(Hub, menu, std::move(row),
                           "Mouse up/down drag smoothes<br>the currently selected node,<br>or multiple selected nodes");
  }
  if (KeyBoard != nullptr) {
    ContextMenu::MenuPoint row(
      "",
      [this] {
        SnapToKeys(true);
        EditCommitted = true;
      },
      [this](IGfx& g, const IRECT& r, const IBlend&) {
        if (KeySnapIcon != nullptr) KeySnapIcon->Draw(g, r, nullptr, 0.8f, 0.5f, 0.5f);
      });
    RightClickMenu::AddRow(Hub, menu, std::move(row), "Snaps the currently selected Nodes<br> to the nearest Key");
  }
}

void BezierChain::AddCurveRows(ContextMenu::Menu& menu)
{
  // The size test also guards the iterators: with one point, begin() + 1 would lie past end() - 1.
  // One locked inner point is enough to withhold the row, since simplifying removes and rebuilds
  // points.
  const bool innerDeleteable =
    Points.size() <= 2 || std::all_of(Points.begin() + 1, Points.end() - 1, [](const auto& p) { return p->deleteable; });
  if (innerDeleteable) {
    RightClickMenu::AddWordRow(Hub, menu, &AccentColor, "simplify", [this] { StartSimplify(); },
                               "Simplify curve with a tolerance slider<br>(applies to all points if none selected)");
  }
  if (LogScaleSwitchable) {
    ContextMenu::MenuPoint row(
      "",
      [this] {
        LogScale = !LogScale;
        EditCommitted = true;
      },
      [this](IGfx& g, const IRECT& r, const IBlend&) {
        // The word names the scale a click switches to, and it is chosen at each draw, so it
        // follows LogScale while the menu is open.
        RightClickMenu::DrawWord(g, r, LogScale ? "set lin scale" : "set log scale", AccentColor.GetColor());
      });
    RightClickMenu::AddRow(Hub, menu, std::move(row), "Switches between log and<br>linear scale");
  }
  RightClickMenu::AddSelectionRows(
    Hub, menu, &AccentColor,
    [this] {
      SelectAll();
      Changed = true;
    },
    [this] {
      ClearSelection();
      // The hover has to go along with the selection, because GetContextMenu adds the node rows
      // for either of them.
      Hovered = nullptr;
      Mode = kCurveModeIdle;
      UpdateSelectionRect(false);
      Changed = true;
    });
}

void BezierChain::DrawDefaultSmoothIcon(IGfx& g, const IRECT& r, const IBlend& blend)
{
  const IRECT square = SquareInRect(r, 0.5, 0.5);
  const float s = square.W(), top = square.T, c = r.MW();
  const IPattern accent(AccentColor.GetColor());
  // With s = 100 and c = 200 the feather spans x 121 to 221 and both triangles 221 to 261, so they
  // touch without overlapping.
  const float left = c + 0.21f * s;
  DrawTriangleInRectV2(g, IRECT(left, top + 0.15f * s, left + 0.4f * s, top + 0.35f * s), accent, nullptr, 0.f, 0.f);
  DrawTriangleInRectV2(g, IRECT(left, top + 0.65f * s, left + 0.4f * s, top + 0.85f * s), accent, nullptr, 180.f,
                       0.f);
  if (FeatherIcon != nullptr) {
    FeatherIcon->Draw(g, IRECT(c - 0.79f * s, top, c + 0.21f * s, top + s), &blend, 0.7f, 1.f, 0.5f);
  }
}

} // namespace VELMOR
