// The context menu: opening and closing, the gestures on its entries and the
// drawing of the open menu (see the header).
// Thread: ui. Owns nothing beyond the menu's members; layers it begins are
// released before the draw returns.
#include "widgets/ContextMenu.h"

#include <limits>
#include <memory>

#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/TextDrawing.h"
#include "widgets/OverlayPlane.h"
#include "widgets/WidgetGeometry.h"
#include "widgets/PlaneNoOps.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::ILayerPtr;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

// Shows one menu at a time on a single plane that is hidden and shown rather than rebuilt.
// DrawMenu writes each visible entry's row rectangle, and the press and hover scans test the
// pointer against those stored rectangles, so an entry can be hit only where the last layout put
// it. A press stores an index in PressedEntry, which drag, release and highlighting then use.
// Entry callbacks may open or close menus in the middle of a scan; mMenuSerial, raised by both
// Open and Close, is how the scan notices.
constexpr int kKeyEscape = 27;

}  // namespace

// KeepOpen and Hidden have no parameter here; they start false and are set on the finished entry.
ContextMenu::MenuPoint::MenuPoint(std::string caption, std::function<void()> action, EntryDrawFunc drawFunc,
                                  IBlend blend, bool hideWhileHeld, PointerFunc onMouseDown, DragFunc onMouseDrag,
                                  PointerFunc onMouseUp, PointerFunc onMouseOver, bool customDraw)
    : Caption(std::move(caption)),
      CustomDraw(customDraw),
      Action(std::move(action)),
      OnMouseDown(std::move(onMouseDown)),
      OnMouseDrag(std::move(onMouseDrag)),
      OnMouseUp(std::move(onMouseUp)),
      OnMouseOver(std::move(onMouseOver)),
      DrawFunc(std::move(drawFunc)),
      Blend(blend),
      HideWhileHeld(hideWhileHeld) {}

ContextMenu::ContextMenu(VELMOR::Hub* hub, const std::string& name) : Hub(hub) {
  ConstructOverlayPlane(Plane, hub, name);
  RemoteFunctions();
  // IsOpen is just the opposite of the plane's Hidden flag, so the menu has to start hidden to
  // count as closed.
  Plane.Hide(true);
}

void ContextMenu::Open(Menu menu) {
  ++mMenuSerial;
  Current.Points = std::move(menu.Points);
  Current.Anchor = menu.Anchor;
  Current.Style = std::move(menu.Style);
  Current.WholeWindow = menu.WholeWindow;
  Current.OnDraw = std::move(menu.OnDraw);
  Current.OnClose = std::move(menu.OnClose);
  Plane.Hide(false);
  Plane.Layout->SetRect(Current.WholeWindow ? ContentRectOf(Hub) : Current.Anchor, true);
  Plane.SetIgnoreMouse(false);
}

void ContextMenu::Close(float x, float y) {
  // The point matters only in keep-open mode. This early return leaves PressedEntry, the entries
  // and the serial untouched, so callers see an unchanged serial and know the menu is still there.
  if (KeepOpen && InsideInclusive(Current.Anchor, x, y)) return;
  ++mMenuSerial;
  // The menu is gone before its OnClose runs, so OnClose may open the next one.
  const std::function<void()> onClose = std::move(Current.OnClose);
  Current = Menu();
  PressedEntry = -1;
  Plane.Hide(true);
  Plane.Layout->SetRect(ContentRectOf(Hub), true);
  if (onClose) onClose();
}

ContextMenu::MenuPoint* ContextMenu::Pressed() {
  // Open replaces the entries without resetting PressedEntry, so the index can be past the end:
  // entry 4 pressed in a long menu that is then replaced by one of two entries yields null here.
  if (PressedEntry < 0 || static_cast<size_t>(PressedEntry) >= Current.Points.size()) return nullptr;
  return &Current.Points[static_cast<size_t>(PressedEntry)];
}

void ContextMenu::RemoteFunctions() {
  Plane::Append(Plane.RemoteDrawFuncs, [this](IGfx* g, IControl*, VELMOR::Plane*, const IRECT&) {
    if (g != nullptr) DrawMenu(*g);
  });
  Plane::Append(Plane.RemoteMouseDownFuncs,
                [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
                  OnPress(x, y, mod);
                });
  Plane::Append(Plane.RemoteMouseDragFuncs, [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y,
                                                   float dx, float dy, const IMouseMod& mod) { OnDrag(x, y, dx, dy, mod); });
  Plane::Append(Plane.RemoteMouseUpFuncs,
                [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
                  OnRelease(x, y, mod);
                });
  Plane::Append(Plane.RemoteMouseOverFuncs,
                [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
                  OnHover(x, y, mod);
                });
  Plane::Append(Plane.RemoteOnResizeFuncs,
                [this](IGfx*, IControl*, VELMOR::Plane*, const IRECT&) { OnResized(); });
  // Escape closes the open menu without choosing (keys reach the menu while
  // the pointer is over its plane).
  Plane::Append(Plane.RemoteOnKeyDownFuncs,
                [this](IGfx*, IControl*, VELMOR::Plane* plane, float, float, const ikit::igfx::IKeyPress& key) {
                  if (key.VK != kKeyEscape || !IsOpen()) return;
                  // This point lies outside an anchor placed in the window, so it gets past the
                  // keep-open test and Escape closes the menu in that mode too.
                  Close(-100.f, -100.f);
                  plane->KeyHandled = true;
                });
  AppendNoOps(Plane, {PlaneEvent::MouseDouble, PlaneEvent::MouseOverOnce, PlaneEvent::MouseOut});
}

// Every callback runs from a copy: it may open another menu (replacing the
// entry list under the scan) or close this one. The scan ends whenever the
// menu changed that way.
void ContextMenu::OnPress(float x, float y, const IMouseMod& mod) {
  // Cleared before the scan, so a press that hits no entry leaves nothing pressed; the release
  // that follows then finds no OnMouseUp and goes straight to Close.
  PressedEntry = -1;
  // IsOpen could not replace this count: a callback that closes the menu and opens another leaves
  // IsOpen true, while the serial has gone up by two.
  const uint64_t serial = mMenuSerial;
  for (size_t i = 0; i < Current.Points.size(); ++i) {
    const MenuPoint& entry = Current.Points[i];
    if (entry.Hidden || !InsideInclusive(entry.Rect, x, y)) continue;
    // Set before the action runs, so the Close below already respects it. Neither Open nor Close
    // resets the mode, so it carries over to later menus until the field is cleared.
    if (entry.KeepOpen) KeepOpen = true;
    PressedEntry = static_cast<int32_t>(i);
    if (entry.OnMouseDown) {
      const PointerFunc onDown = entry.OnMouseDown;
      onDown(x, y, mod);
      if (mMenuSerial != serial) return;
      // The scan goes on because row edges are inclusive: with rows 0..20 and 20..40, a press at y
      // = 20 hits both. Both OnMouseDown callbacks run, and the later entry ends up as the pressed
      // one.
      continue;
    }
    const std::function<void()> action = entry.Action;
    if (action) action();
    if (mMenuSerial != serial) return;  // the action opened or closed a menu itself
    Close(x, y);
    if (mMenuSerial != serial) return;  // closed (its OnClose may have opened the next menu)
  }
}

void ContextMenu::OnDrag(float x, float y, float dx, float dy, const IMouseMod& mod) {
  // No hit test here: the entry chosen by the press keeps receiving the drag after the pointer has
  // left its row.
  MenuPoint* entry = Pressed();
  if (entry == nullptr || !entry->OnMouseDrag) return;
  const DragFunc onDrag = entry->OnMouseDrag;
  onDrag(x, y, dx, dy, mod);
}

void ContextMenu::OnRelease(float x, float y, const IMouseMod& mod) {
  const uint64_t serial = mMenuSerial;
  if (MenuPoint* entry = Pressed(); entry != nullptr && entry->OnMouseUp) {
    const PointerFunc onUp = entry->OnMouseUp;
    onUp(x, y, mod);
    // If the callback only closed the menu, the code falls through to Close. That does not run
    // OnClose twice, since the first Close moved it out and left a default menu without one.
    if (mMenuSerial != serial && IsOpen()) return;  // the callback opened another menu: leave it open
  }
  Close(x, y);
}

void ContextMenu::OnHover(float x, float y, const IMouseMod& mod) {
  if (mod.L || mod.R) return;
  const uint64_t serial = mMenuSerial;
  for (size_t i = 0; i < Current.Points.size(); ++i) {
    const MenuPoint& entry = Current.Points[i];
    if (!entry.OnMouseOver || !InsideInclusive(entry.Rect, x, y)) continue;
    const PointerFunc onOver = entry.OnMouseOver;
    onOver(x, y, mod);
    if (mMenuSerial != serial) return;
  }
}

void ContextMenu::OnResized() {
  if (Current.WholeWindow) {
    // A whole-window menu is dropped here without going through Close, so its OnClose does not
    // run. A menu limited to its anchor keeps its entries and is just redrawn.
    Current.Points.clear();
    Plane.Hide(true);
  }
  Plane.Redraw();
}

void ContextMenu::DrawMenu(IGfx& g) {
  if (Current.Points.empty()) return;
  if (Current.OnDraw) {
    const std::function<void()> onDraw = Current.OnDraw;
    onDraw();
    // OnDraw may have emptied the list, and the row height below divides by its size.
    if (Current.Points.empty()) return;
  }
  // Applied after OnDraw, so an anchor that OnDraw has changed takes effect in this same drawing.
  if (!Current.WholeWindow) Plane.Layout->SetRect(Current.Anchor, true);
  if (const MenuPoint* pressed = Pressed();
      pressed != nullptr && pressed->HideWhileHeld && Plane.MouseIsDown && (Plane.Mod.L || Plane.Mod.R))
    return;

  const IRECT& a = Current.Anchor;
  // Hidden entries count too, which keeps the other rows in place: an anchor from 100 to 200 with
  // four entries gives rows of 25, and hiding the second leaves a gap from 125 to 150. Each edge
  // is computed from its index, so rounding does not build up and neighbouring rows share the same
  // edge.
  const double rowHeight = (static_cast<double>(a.B) - a.T) / static_cast<double>(Current.Points.size());
  constexpr float low = std::numeric_limits<float>::lowest();
  IRECT bounds(low, low, low, low);
  bool anyVisible = false;
  for (size_t i = 0; i < Current.Points.size(); ++i) {
    MenuPoint& entry = Current.Points[i];
    if (entry.Hidden) continue;
    entry.Rect = IRECT(a.L, static_cast<float>(a.T + static_cast<double>(i) * rowHeight), a.R,
                       static_cast<float>(a.T + static_cast<double>(i + 1) * rowHeight));
    // The first visible row replaces the placeholder; a union with it would stretch the bounds to
    // the lowest float value.
    bounds = anyVisible ? bounds.Union(entry.Rect) : entry.Rect;
    anyVisible = true;
  }
  if (!anyVisible) return;

  g.BeginLayer(nullptr, bounds, false);
  PlaneStyle filled = Current.Style;
  filled.FillOn = true;
  filled.Draw(g, bounds);
  float px = 0.f, py = 0.f;
  g.GetMouseLocation(px, py);
  for (size_t i = 0; i < Current.Points.size(); ++i) {
    const MenuPoint& entry = Current.Points[i];
    if (entry.Hidden) continue;
    // The -1 test turns hover highlighting off once an entry is pressed, so the highlight does not
    // follow the pointer during a drag.
    const bool hovered = InsideInclusive(entry.Rect, px, py) && PressedEntry == -1;
    if (hovered || static_cast<int32_t>(i) == PressedEntry) g.FillRect(Current.Style.Shade50.GetColor(), entry.Rect);
    if (entry.Caption.empty() || entry.CustomDraw) {
      if (entry.DrawFunc) entry.DrawFunc(g, entry.Rect, entry.Blend);
    } else {
      DrawTextInRect(g, entry.Rect, entry.Caption, Current.Style.TextStyle, nullptr, 0.9f);
    }
  }
  PlaneStyle framed = Current.Style;
  // The style is drawn a second time, after the rows, so that highlights do not cover its border;
  // with the fill left on, it would paint over the rows.
  framed.FillOn = false;
  framed.Draw(g, bounds);
  ILayerPtr content = g.EndLayer();
  PaintRoundedClip(g, content, bounds, Current.Style.RadiusFor(bounds));
}

}  // namespace VELMOR
