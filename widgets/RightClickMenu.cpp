// The right-click menu's look, rows and placement, and the gesture around
// an open menu (see the header).
// Thread: ui.
#include "widgets/RightClickMenu.h"

#include <cmath>

#include "foundation/ColorFunctions.h"
#include "foundation/IText.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/ToolTips.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

// Builds the entries of a context menu and routes the mouse between an owner's plane and the hub's
// menu. The static helpers fill a Menu value, which Open moves into the hub's menu while that
// menu's plane still ignores the mouse. For later presses the owner calls Press before PassPress,
// because Press clears Forwarding and PassPress sets it. Drag and Release act only while it is
// set, and Hover measures from the position Press stored.
PlaneStyle RightClickMenu::Style(VelmorColor& accent) {
  PlaneStyle style(0.2f, WebColor("#562c2f"), IBlend(0, 0.7f));
  style.BorderColor = accent;
  IColor shade = ScaleColorBrightness(accent.GetColor(), 1.2f);
  // Set after the brightening, so the highlight has about 30% opacity (76 of 255) whatever alpha
  // the accent has.
  shade.A = 76;
  style.Shade50 = VelmorColor(shade);
  return style;
}

// With x = y = 100, a unit of 20 and 4 rows the wanted rectangle is left 112, top 85, right 172,
// bottom 205; KeepRectInside then has the last word on its position.
IRECT RightClickMenu::Anchor(float x, float y, float unit, size_t rows, const IRECT& inside) {
  const float left = x + 0.6f * unit, top = y - 0.75f * unit;
  return KeepRectInside(inside, IRECT(left, top, left + 3.f * unit, top + static_cast<float>(rows) * 1.5f * unit));
}

void RightClickMenu::AddRow(Hub* hub, ContextMenu::Menu& menu, ContextMenu::MenuPoint row, std::string tooltip) {
  // The row's tooltip follows the pointer through the draw callback, so the
  // rows need no hover handler of their own.
  ContextMenu::EntryDrawFunc draw = std::move(row.DrawFunc);
  // The row's own callback is moved out first and wrapped here. The hub is captured as a plain
  // pointer, so it must outlive the menu's rows.
  row.DrawFunc = [hub, draw = std::move(draw), tooltip = std::move(tooltip)](IGfx& g, const IRECT& r,
                                                                             const IBlend& blend) {
    if (draw) draw(g, r, blend);
    float px = 0.f, py = 0.f;
    g.GetMouseLocation(px, py);
    if (hub != nullptr && hub->Tips != nullptr && InsideInclusive(r, px, py)) {
      hub->Tips->Region = r;
      hub->Tips->Text = tooltip;
    }
  };
  row.Caption.clear();
  // Replaces whatever blend the caller gave the row.
  row.Blend = IBlend(0, 1.f);
  menu.Points.push_back(std::move(row));
}

void RightClickMenu::AddWordRow(Hub* hub, ContextMenu::Menu& menu, VelmorColor* accent, std::string word,
                                std::function<void()> action, std::string tooltip) {
  // The accent is read at each draw, so a colour change shows in rows already built; it must
  // outlive them. A null accent falls back to the default IColor.
  ContextMenu::MenuPoint row("", std::move(action),
                             [accent, word = std::move(word)](IGfx& g, const IRECT& r, const IBlend&) {
                               DrawWord(g, r, word, accent != nullptr ? accent->GetColor() : IColor());
                             });
  AddRow(hub, menu, std::move(row), std::move(tooltip));
}

void RightClickMenu::AddSelectionRows(Hub* hub, ContextMenu::Menu& menu, VelmorColor* accent,
                                      std::function<void()> selectAll, std::function<void()> deselect) {
  AddWordRow(hub, menu, accent, "select all", std::move(selectAll), "Selects all Nodes (CTRL/CMD + A)");
  AddWordRow(hub, menu, accent, "deselect", std::move(deselect), "Deselect currently<br>selected Nodes");
}

void RightClickMenu::DrawWord(IGfx& g, const IRECT& r, const std::string& word, const IColor& color) {
  const ikit::igfx::IText style(14.f, color, "Roboto-Regular", ikit::igfx::kAlignCenter, ikit::igfx::kVAlignMiddle);
  DrawTextInRect(g, r, word, style, nullptr, 0.9f);
}

bool RightClickMenu::Open(Hub* hub, ContextMenu::Menu menu) {
  ContextMenu* shown = hub != nullptr ? hub->Menu : nullptr;
  if (shown == nullptr) return false;
  // Copied before the next line moves the menu away; it is needed again once the menu is shown.
  const PlaneStyle style = menu.Style;
  shown->Open(std::move(menu));
  // The release that opened the menu must not press a row: the menu takes
  // the mouse once the pointer has moved a little (Hover).
  shown->Plane.SetIgnoreMouse(true);
  shown->Current.Style = style;
  return true;
}

void RightClickMenu::Press(float x, float y) {
  PressX = x;
  PressY = y;
  Forwarding = false;
}

bool RightClickMenu::PassPress(Hub* hub, float x, float y, const IMouseMod& mod) {
  ContextMenu* menu = hub != nullptr ? hub->Menu : nullptr;
  // On false Forwarding keeps its old value, which is why Press has to clear it beforehand.
  if (!mod.L || menu == nullptr || !menu->IsOpen()) return false;
  // The press belongs to the menu, and so do its drag and release.
  Forwarding = true;
  menu->Plane.SetIgnoreMouse(false);
  menu->Plane.MouseDown(menu->Plane.Control, menu->Plane.Rect(), x, y, mod);
  return true;
}

bool RightClickMenu::Drag(Hub* hub, float x, float y, float dx, float dy, const IMouseMod& mod) {
  if (!Forwarding) return false;
  // The result is true even if the hub's menu is gone, so the owner never takes over the middle of
  // a gesture that was not its own.
  if (hub != nullptr && hub->Menu != nullptr) {
    ContextMenu& menu = *hub->Menu;
    menu.Plane.MouseDrag(menu.Plane.Control, menu.Plane.Rect(), x, y, dx, dy, mod);
  }
  return true;
}

bool RightClickMenu::Release(Hub* hub, float x, float y, const IMouseMod& mod) {
  if (!Forwarding) return false;
  // Cleared before the release is handed on, so anything the release sets off already finds the
  // gesture ended.
  Forwarding = false;
  if (hub != nullptr && hub->Menu != nullptr) {
    ContextMenu& menu = *hub->Menu;
    menu.Plane.MouseUp(menu.Plane.Control, menu.Plane.Rect(), x, y, mod);
  }
  return true;
}

void RightClickMenu::Hover(Hub* hub, bool open, float x, float y) const {
  if (!open || hub == nullptr || hub->Menu == nullptr || !hub->Menu->IsOpen()) return;
  // Each axis is tested alone: 3 pixels right and 3 down is not enough, 4 pixels right is.
  if (std::abs(x - PressX) >= kTakeMouseDistance || std::abs(y - PressY) >= kTakeMouseDistance)
    hub->Menu->Plane.SetIgnoreMouse(false);
}

void RightClickMenu::Close(Hub* hub) {
  if (hub != nullptr && hub->Menu != nullptr && hub->Menu->IsOpen()) hub->Menu->Close(-100.f, -100.f);
}

}  // namespace VELMOR
