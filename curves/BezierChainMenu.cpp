// The curve editor's right-click menu: which rows it offers for the hover,
// selection and settings, how each is drawn and what it does, where the
// menu opens, and the smoothing icon.
// Thread: ui.
#include "curves/BezierChain.h"

#include <algorithm>

#include "foundation/IText.h"
#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/ToolTips.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IMouseMod;
using ikit::igfx::IPattern;
using ikit::igfx::IRECT;

void BezierChain::OpenContextMenu(float x, float y)
{
  SyncKeyBoard();
  ContextMenu* menu = Hub != nullptr ? Hub->Menu : nullptr;
  if (!MenuEnabled || menu == nullptr) {
    MenuOpen = false;
    return;
  }
  menu->Open(GetContextMenu(x, y));
  // The release that opened the menu must not press a row: the menu takes
  // the mouse once the pointer has moved a little (HandleMenuActivation).
  menu->Plane.SetIgnoreMouse(true);
  menu->Current.Style = MenuStyle;
  MenuOpen = true;
  Redraw();
}

ContextMenu::Menu BezierChain::GetContextMenu(float x, float y)
{
  ContextMenu::Menu menu;
  menu.OnClose = [this] {
    MenuOpen = false;
    SmoothingDrag = false;
    Redraw();
    Changed = true;
  };
  if (Hovered != nullptr || !Selection.empty()) AddNodeRows(menu);
  AddCurveRows(menu);
  for (const ContextMenu::MenuPoint& extra : ExtraMenuPoints) menu.Points.push_back(extra);

  const float u = SizeUnit();
  const float left = x + 0.6f * u, top = y - 0.75f * u;
  const IRECT anchor(left, top, left + 3.f * u, top + static_cast<float>(menu.Points.size()) * 1.5f * u);
  menu.Anchor = KeepRectInside(ViewRect(), anchor);
  menu.Style = MenuStyle;
  return menu;
}

void BezierChain::AddNodeRows(ContextMenu::Menu& menu)
{
  if (SmoothingAllowed) {
    ContextMenu::MenuPoint row(
      "", [] {}, [this](IGfx& g, const IRECT& r, const IBlend&) { DrawSmoothIcon(g, r, IBlend(0, 1.f)); },
      IBlend(0, 1.f), true, [](float, float, const IMouseMod&) {},
      [this](float, float, float, float dY, const IMouseMod&) {
        AdjustSmoothing(dY);
        SmoothingDrag = true;
        Redraw();
      },
      [this](float, float, const IMouseMod&) { EditCommitted = true; });
    AddMenuRow(menu, std::move(row),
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
    AddMenuRow(menu, std::move(row), "Snaps the currently selected Nodes<br> to the nearest Key");
  }
}

void BezierChain::AddCurveRows(ContextMenu::Menu& menu)
{
  const bool innerDeleteable =
    Points.size() <= 2 || std::all_of(Points.begin() + 1, Points.end() - 1, [](const auto& p) { return p->deleteable; });
  if (innerDeleteable) {
    ContextMenu::MenuPoint row("", [this] { StartSimplify(); },
                               [this](IGfx& g, const IRECT& r, const IBlend&) { DrawMenuWord(g, r, "simplify"); });
    AddMenuRow(menu, std::move(row),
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
        DrawMenuWord(g, r, LogScale ? "set lin scale" : "set log scale");
      });
    AddMenuRow(menu, std::move(row), "Switches between log and<br>linear scale");
  }
  {
    ContextMenu::MenuPoint row(
      "",
      [this] {
        SelectAll();
        Changed = true;
      },
      [this](IGfx& g, const IRECT& r, const IBlend&) { DrawMenuWord(g, r, "select all"); });
    AddMenuRow(menu, std::move(row), "Selects all Nodes (CTRL/CMD + A)");
  }
  {
    ContextMenu::MenuPoint row(
      "",
      [this] {
        ClearSelection();
        Hovered = nullptr;
        Mode = kCurveModeIdle;
        UpdateSelectionRect(false);
        Changed = true;
      },
      [this](IGfx& g, const IRECT& r, const IBlend&) { DrawMenuWord(g, r, "deselect"); });
    AddMenuRow(menu, std::move(row), "Deselect currently<br>selected Nodes");
  }
}

void BezierChain::AddMenuRow(ContextMenu::Menu& menu, ContextMenu::MenuPoint row, std::string tooltip)
{
  // The row's tooltip follows the pointer through the draw callback, so the
  // rows need no hover handler of their own.
  ContextMenu::EntryDrawFunc draw = std::move(row.DrawFunc);
  row.DrawFunc = [this, draw = std::move(draw), tooltip = std::move(tooltip)](IGfx& g, const IRECT& r,
                                                                                const IBlend& blend) {
    if (draw) draw(g, r, blend);
    float px = 0.f, py = 0.f;
    g.GetMouseLocation(px, py);
    if (Hub != nullptr && Hub->Tips != nullptr && InsideInclusive(r, px, py)) {
      Hub->Tips->Region = r;
      Hub->Tips->Text = tooltip;
    }
  };
  row.Caption.clear();
  row.Blend = IBlend(0, 1.f);
  menu.Points.push_back(std::move(row));
}

void BezierChain::DrawMenuWord(IGfx& g, const IRECT& r, const std::string& word)
{
  const ikit::igfx::IText style(14.f, AccentColor.GetColor(), "Roboto-Regular", ikit::igfx::kAlignCenter,
                                ikit::igfx::kVAlignMiddle);
  DrawTextInRect(g, r, word, style, nullptr, 0.9f);
}

void BezierChain::DrawDefaultSmoothIcon(IGfx& g, const IRECT& r, const IBlend& blend)
{
  const IRECT square = SquareInRect(r, 0.5, 0.5);
  const float s = square.W(), top = square.T, c = r.MW();
  const IPattern accent(AccentColor.GetColor());
  const float left = c + 0.21f * s;
  DrawTriangleInRectV2(g, IRECT(left, top + 0.15f * s, left + 0.4f * s, top + 0.35f * s), accent, nullptr, 0.f, 0.f);
  DrawTriangleInRectV2(g, IRECT(left, top + 0.65f * s, left + 0.4f * s, top + 0.85f * s), accent, nullptr, 180.f,
                       0.f);
  if (FeatherIcon != nullptr) {
    FeatherIcon->Draw(g, IRECT(c - 0.79f * s, top, c + 0.21f * s, top + s), &blend, 0.7f, 1.f, 0.5f);
  }
}

} // namespace VELMOR
