// VELMOR::VarTable: construction, the table plane's callbacks, plus rows and
// the routing of mouse events to the rows' planes and to the scrolling bridge.
// Thread: ui. Owns nothing beyond the table.
#include "planes/VarTable.h"

#include <cmath>
#include <utility>

#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/Variable.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

// Value rows take presses over their value area (the name area is text).
IRECT PressArea(const VarTable::Var& row, float defaultFraction) {
  // A row without a value area takes the press over its whole rect. For a value row the press area
  // starts after the name: with L = 100, a width of 200 and a fraction of 0.4, it runs from 180 to
  // the right edge. A row's own NameFraction wins over the table's default only when
  // OwnNameFraction is set.
  if (!row.ValueRow) return row.Rect;
  const double fraction = row.OwnNameFraction ? row.NameFraction : defaultFraction;
  const IRECT& r = row.Rect;
  return IRECT(static_cast<float>(r.L + fraction * r.W()), r.T, r.R, r.B);
}

}  // namespace

// Builds the table plane first, because the bridge is constructed from that plane's Layout, both
// as its starting rect and as its layout parent. The callbacks registered here capture this as a
// raw pointer, so the table must stay at its address for as long as the planes can call back.
void VarTable::Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx, const IRECT* rect,
                         const PlaneStyle* style, LayoutManager::LayoutRect* parent, bool useLayoutManager,
                         bool unused) {
  Hub = hub;
  Plane.Construct(hub, name, -1, rect, style, parent, useLayoutManager);
  RemoteFunctions();
  Plane.SetLayerFunction([this](IGfx& g, const IRECT& r) {
    const float radius = Plane.Style.RadiusFor(r);
    g.FillRoundRect(ikit::igfx::IColor(255, 0, 0, 0), r, radius);
  });

  const IRECT bridgeRect = Plane.Layout->Rect;
  Bridge.Construct(hub, name + ":DataPixelBridge", -1, &bridgeRect, style, Plane.Layout.get(),
                   false);
  Bridge.Plane.Cached = true;
  Bridge.Plane.AlwaysRedraw = false;
  // Only a starting value: FitBridgeToRows overwrites it with the bridge's current zoom once rows
  // are laid out and a Resolution is set.
  Bridge.InitialZoom = 1.0;
  Bridge.Locked = true;
  // The axis chosen here decides how PlaceChain stacks the rows, which side of the content
  // UnitLength divides, and which ratio a resize applies.
  Bridge.Horizontal = false;
  Bridge.Inverted = false;
  // ScrollToSelected reads these margins as fractions of the bridge's size, so at zero its window
  // is the whole table plane.
  Bridge.MarginStart = 0.f;
  Bridge.MarginEnd = 0.f;
  Bridge.MinVisible = 0.9f;
  Bridge.WheelScroll = false;
}

void VarTable::Redraw() { Plane.Redraw(); }

// Table is a raw back pointer that the plus plane's callbacks read when they run, and they do
// nothing while it is null. The PlusRow flag set below is what keeps the row out of selection by
// press or step, and what makes its whole rect a drop target.
VarTable::RowPtr VarTable::MakePlusRow() {
  auto plus = std::make_shared<VarPLus>();
  plus->ConstructIn(Hub, "Var-Plus", nullptr);
  plus->Table = this;
  plus->RemoteFunctions();
  plus->DrawStyle = false;
  plus->Cached = false;
  auto row = std::make_shared<Var>();
  row->Name = "Var-Plus";
  row->Plane = plus;
  row->TakesMouse = true;
  row->PlusRow = true;
  // Lengths are in units of UnitLength: at 50 pixels per unit a plus row is 5 pixels long.
  row->Length = 0.1;
  return row;
}

VarTable::RowPtr VarTable::AddVarPlus(int position, const RowPtr& parent) {
  return InsertVar(MakePlusRow(), position, parent, false, true);
}

void VarTable::VarPLus::RemoteFunctions() {
  Append(RemoteDrawFuncs, [this](IGfx* g, IControl*, VELMOR::Plane*, const IRECT& r) {
    if (g != nullptr && Table != nullptr) Table->PlusDrawCallback(*g, r);
  });
  Append(RemoteMouseDownFuncs,
         [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y, const IMouseMod&) { OnPress(x, y); });
  // Only drawing and pressing have an effect on a plus row; the handlers appended from here on are
  // deliberately empty.
  const auto nothing = [](IControl*, VELMOR::Plane*, const IRECT&, float, float, const IMouseMod&) {};
  const auto nothingDrag = [](IControl*, VELMOR::Plane*, const IRECT&, float, float, float, float, const IMouseMod&) {};
  const auto nothingGfx = [](IGfx*, IControl*, VELMOR::Plane*, const IRECT&) {};
  Append(RemoteMouseDragFuncs, nothingDrag);
  Append(RemoteMouseUpFuncs, nothing);
  Append(RemoteMouseDoubleFuncs, nothing);
  Append(RemoteMouseOverFuncs, nothing);
  Append(RemoteMouseOverOnceFuncs, nothing);
  Append(RemoteOnResizeFuncs, nothingGfx);
  Append(RemoteOnRescaleFuncs, nothingGfx);
  Append(RemoteMouseOutFuncs, nothingGfx);
}

// Finds the row that holds this plane and asks the table for a new row right behind it, in the
// same chain. A plus row at index 2 passes position 3. If the row is not among the parent's active
// rows, index stays -1 and the position becomes 0, the front of the chain. Without a parent
// nothing happens.
void VarTable::VarPLus::OnPress(float x, float y) {
  if (Table == nullptr) return;
  const RowPtr row = Table->FindVar(this);
  const RowPtr parent = row ? row->Parent.lock() : nullptr;
  if (!parent) return;
  int index = -1;
  if (const Rows* rows = parent->ActiveRows()) {
    for (size_t i = 0; i < rows->size(); ++i) {
      if ((*rows)[i] == row) index = static_cast<int>(i);
    }
  }
  Table->PlusCallback(x, y, parent, index + 1);
}

// --- the table plane's callbacks ---------------------------------------------

void VarTable::RemoteFunctions() {
  using P = VELMOR::Plane;
  P::Append(Plane.RemoteDrawFuncs, [this](IGfx* g, IControl*, P*, const IRECT& r) {
    if (g != nullptr) DrawTable(*g, r);
  });
  P::Append(Plane.RemoteMouseDownFuncs, [this](IControl*, P*, const IRECT&, float x, float y, const IMouseMod& mod) {
    OnTableMouseDown(x, y, mod);
  });
  P::Append(Plane.RemoteMouseDragFuncs,
            [this](IControl*, P*, const IRECT&, float x, float y, float dx, float dy, const IMouseMod& mod) {
              OnTableMouseDrag(x, y, dx, dy, mod);
            });
  P::Append(Plane.RemoteMouseUpFuncs, [this](IControl*, P*, const IRECT&, float x, float y, const IMouseMod& mod) {
    OnTableMouseUp(x, y, mod);
  });
  P::Append(Plane.RemoteMouseDoubleFuncs,
            [this](IControl*, P*, const IRECT&, float x, float y, const IMouseMod& mod) {
              OnTableMouseDouble(x, y, mod);
            });
  P::Append(Plane.RemoteMouseOverFuncs, [this](IControl*, P*, const IRECT&, float x, float y, const IMouseMod& mod) {
    OnTableMouseOver(x, y, mod, false);
  });
  P::Append(Plane.RemoteMouseOverOnceFuncs,
            [this](IControl*, P*, const IRECT&, float x, float y, const IMouseMod& mod) {
              OnTableMouseOver(x, y, mod, true);
            });
  P::Append(Plane.RemoteMouseWheelFuncs,
            [this](IControl*, P*, const IRECT& r, float x, float y, float dx, float dy, const IMouseMod& mod) {
              // The rows are about to move under a resting pointer, so the remembered hover no
              // longer holds, and a running glide must not add to the wheel's movement.
              Hovered.reset();
              Bridge.InertiaActive = false;
              // One wheel step is measured in rows, not pixels: with UnitLength 40 and WheelStep
              // 0.5, a dy of 1 becomes 20.
              const float step = UnitLength * Config.WheelStep;
              Bridge.Plane.MouseWheel(Bridge.Plane.Control, Bridge.Plane.Rect(), x, y, dx * step, mod);
              Redraw();
            });
  P::Append(Plane.RemoteOnResizeFuncs, [this](IGfx* g, IControl*, P*, const IRECT& r) { OnTableResize(g, r); });
}

// The answer depends on mRightToRow, which OnTableMouseDown settles for the whole gesture. Asking
// before that flag is set, or after OnTableMouseUp has cleared it, gives the answer for a gesture
// that no row has claimed.
bool VarTable::RightButtonScrolls(const IMouseMod& mod) const {
  return mod.R && !Config.AnyButton && !mRightToRow;
}

void VarTable::OnTableMouseDown(float x, float y, const IMouseMod& mod) {
  Pressed.reset();
  // Must be cleared and worked out anew before RightButtonScrolls is asked below, or the claim of
  // an earlier press would decide this one.
  mRightToRow = false;
  if (mod.R && !Config.AnyButton && RowsTakeMouse) {
    UpdateVarRects();
    for (const LaidOutRow& laid : LaidOut) {
      const RowPtr row = laid.Row.lock();
      if (row && row->TakesMouse && row->TakesRightButton && InsideInclusive(row->Rect, x, y)) mRightToRow = true;
    }
  }
  if (RightButtonScrolls(mod)) Bridge.Plane.MouseDown(Bridge.Plane.Control, Bridge.Plane.Rect(), x, y, mod);
  if (!RowsTakeMouse || !(mod.L || Config.AnyButton || mRightToRow)) return;
  UpdateVarRects();
  // The loop does not stop at the first hit: if rects overlap, each row under the point gets the
  // press and Pressed ends as the last of them.
  for (const LaidOutRow& laid : LaidOut) {
    const RowPtr row = laid.Row.lock();
    if (!row || !row->TakesMouse || !InsideInclusive(row->Rect, x, y)) continue;
    Pressed = row;
    if (mod.L && !row->PlusRow && Config.SelectOnPress) {
      const RowPtr before = Selected.lock();
      // PreviousSelection is overwritten even when the same row is pressed again, while
      // SelectCallback runs only on a real change.
      PreviousSelection = Selected;
      Selected = row;
      if (row != before) SelectCallback(row);
    }
    if (row->Plane) {
      // A row's plane is not attached to the graphics itself, so it borrows the table's hub, and
      // its Variable the table's control as owner of a text entry. Both must be in place before
      // MouseDown, since the gesture may use them.
      row->Plane->Hub = Plane.Hub;
      if (row->Variable) row->Variable->EntryOwner = Plane.Control;
      row->Plane->MouseDown(row->Plane->Control, PressArea(*row, DefaultNameFraction), x, y, mod);
    }
  }
}

void VarTable::OnTableMouseDrag(float x, float y, float dx, float dy, const IMouseMod& mod) {
  UpdateVarRects();
  if (RightButtonScrolls(mod)) {
    Bridge.Plane.MouseDrag(Bridge.Plane.Control, Bridge.Plane.Rect(), x, y, dx, dy, mod);
  } else if (RowsTakeMouse && (mod.L || Config.AnyButton || mRightToRow)) {
    const RowPtr pressed = Pressed.lock();
    if (pressed && HasRow(pressed)) {
      // Dragging stays set until the release, so moving back towards the press point does not call
      // off the move.
      if (Config.DragToMove && Plane.MovedBeyondClick) Dragging = true;
      if (Dragging) UpdateDropTarget(x, y);
      if (pressed->TakesMouse && pressed->Plane) {
        pressed->Plane->MouseDrag(pressed->Plane->Control, pressed->Rect, x, y, dx, dy, mod);
      }
    }
  }
  Redraw();
}

void VarTable::OnTableMouseUp(float x, float y, const IMouseMod& mod) {
  UpdateVarRects();
  // Takes the claim and clears it in one step, so it cannot leak into the next gesture.
  // RightButtonScrolls no longer sees it from here on, which is why rightToRow is tested beside
  // it.
  const bool rightToRow = std::exchange(mRightToRow, false);
  if (!rightToRow && RightButtonScrolls(mod) && Plane.MovedBeyondClick) {
    Bridge.Plane.MouseUp(Bridge.Plane.Control, Bridge.Plane.Rect(), x, y, mod);
    return;
  }
  if (!RowsTakeMouse) return;
  // A right button that moved belongs to scrolling, but a right click that stayed in place goes on
  // to the rows below.
  if (!mod.L && !Config.AnyButton && !rightToRow && Plane.MovedBeyondClick) return;
  if (Config.DragToMove && Dragging) {
    // The move is only marked here and done later by ApplyDrop, so the chains do not change in the
    // middle of this event. DropTarget is expired when the last drag found no target or a
    // forbidden one.
    if (!DropTarget.expired()) DropPending = true;
    Dragging = false;
  }
  // A right press that no row claimed left Pressed empty, so the row under the pointer is looked
  // up now and receives the click.
  if (mod.R && Pressed.expired()) {
    for (const LaidOutRow& laid : LaidOut) {
      const RowPtr row = laid.Row.lock();
      if (row && row->TakesMouse && InsideInclusive(row->Rect, x, y)) Pressed = row;
    }
  }
  const RowPtr pressed = Pressed.lock();
  if (pressed && HasRow(pressed) && pressed->TakesMouse && pressed->Plane) {
    pressed->Plane->MouseUp(pressed->Plane->Control, pressed->Rect, x, y, mod);
  }
}

void VarTable::OnTableMouseDouble(float x, float y, const IMouseMod& mod) {
  if (RightButtonScrolls(mod)) {
    Bridge.Plane.MouseDouble(Bridge.Plane.Control, Bridge.Plane.Rect(), x, y, mod);
    return;
  }
  if (!RowsTakeMouse || !(mod.L || Config.AnyButton)) return;
  const RowPtr pressed = Pressed.lock();
  if (pressed && HasRow(pressed) && pressed->TakesMouse && pressed->Plane) {
    pressed->Plane->MouseDouble(pressed->Plane->Control, pressed->Rect, x, y, mod);
  }
}

void VarTable::OnTableMouseOver(float x, float y, const IMouseMod& mod, bool once) {
  if (!RowsTakeMouse) return;
  bool any = false;
  for (const LaidOutRow& laid : LaidOut) {
    const RowPtr row = laid.Row.lock();
    if (!row || !row->Plane) continue;
    VELMOR::Plane& plane = *row->Plane;
    if (InsideInclusive(row->Rect, x, y)) {
      Hovered = row;
      any = true;
      if (once) plane.MouseOverOnce(plane.Control, row->Rect, x, y, mod);
      else plane.MouseOver(plane.Control, row->Rect, x, y, mod);
    } else {
      // Each row that is not under the pointer is told so at each move, so no separate record of
      // the row last entered is needed.
      plane.OnMouseOut(Plane.Hub != nullptr ? Plane.Hub->Graphics() : nullptr, plane.Control, row->Rect);
    }
  }
  if (!any) Hovered.reset();
  Redraw();
}

void VarTable::OnTableResize(IGfx* g, const IRECT& r) {
  // The old rect gives the scale for UnitLength. Growing from a height of 400 to 600 turns a unit
  // of 40 into 60, so the same rows fill the same share of the table. A zero old size or a ratio
  // that is not finite leaves the unit alone.
  const IRECT previous = Plane.ResizeRect;
  Bridge.Plane.Layout->SetRect(r, true);
  for (const LaidOutRow& laid : LaidOut) {
    const RowPtr row = laid.Row.lock();
    if (row && row->Plane) row->Plane->OnResize(g, row->Plane->Control, laid.Rect);
  }
  if (previous.W() != 0.f && previous.H() != 0.f) {
    const float ratio = Bridge.Horizontal ? r.W() / previous.W() : r.H() / previous.H();
    if (std::isfinite(ratio)) UnitLength *= ratio;
  }
}

}  // namespace VELMOR
