// The curve editor's callbacks and what hovering, pressing, releasing,
// double clicks, keys, resizes and the pointer leaving do (the drag steps
// are in BezierChainDrag.cpp).
// Thread: ui.
#include "curves/BezierChain.h"

#include <algorithm>
#include <cmath>

#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "widgets/ContextMenu.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IKeyPress;
using ikit::igfx::IRECT;

namespace {

// Connects the editor to Plane's event lists and turns pointer, key and size events into edits.
// Moves and presses run HitTest, which sets Mode; release and double click then act on the Mode
// they find, so Mode, Hovered and Selection carry the state from one event to the next. The menu
// gesture is offered a press or release before the curve acts on it. A completed edit is announced
// by setting EditCommitted and Changed, through FinishEdit on release and directly for double
// clicks and the Delete key.
constexpr int kKeyDelete = 46;
constexpr int kKeyC = 67;
constexpr int kKeyEscape = 27;
constexpr int kKeyA = 65;
constexpr int kKeyL = 76;

// The tolerance absorbs rounding, so 0.9999999995 still counts as the right end. Values outside 0
// to 1 count as ends too.
bool AtEnd(double x) { return x <= 1e-9 || x >= 1.0 - 1e-9; }

} // namespace

// The handlers capture this and are stored with Plane, so the editor must not move or be destroyed
// while Plane can still call them.
void BezierChain::RemoteFunctions()
{
  Plane.Append(Plane.RemoteDrawFuncs, [this](IGfx* g, IControl*, VELMOR::Plane*, const IRECT&) {
    if (g != nullptr) DrawEditor(*g);
  });
  Plane.Append(Plane.RemoteMouseOverFuncs,
                [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
                  HandleMouseOver(x, y, mod);
                });
  Plane.Append(Plane.RemoteMouseDownFuncs,
                [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
                  HandleMouseDown(x, y, mod);
                });
  Plane.Append(Plane.RemoteMouseDragFuncs, [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y,
                                                   float dX, float dY, const IMouseMod& mod) {
    HandleMouseDrag(x, y, dX, dY, mod);
  });
  Plane.Append(Plane.RemoteMouseUpFuncs,
                [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
                  HandleMouseUp(x, y, mod);
                });
  Plane.Append(Plane.RemoteMouseDoubleFuncs,
                [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
                  HandleMouseDouble(x, y, mod);
                });
  Plane.Append(Plane.RemoteOnResizeFuncs, [this](IGfx*, IControl*, VELMOR::Plane*, const IRECT&) { HandleResize(); });
  Plane.Append(Plane.RemoteMouseOverFuncs,
                [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y, const IMouseMod&) {
                  HandleMenuActivation(x, y);
                });
  Plane.Append(Plane.RemoteMouseOverOnceFuncs,
                [](IControl*, VELMOR::Plane*, const IRECT&, float, float, const IMouseMod&) {});
  // A resize also drops the insert preview.
  Plane.Append(Plane.RemoteOnResizeFuncs, [this](IGfx*, IControl*, VELMOR::Plane*, const IRECT&) { RemoveTempPoint(); });
  Plane.Append(Plane.RemoteMouseOutFuncs, [this](IGfx*, IControl*, VELMOR::Plane*, const IRECT&) { HandleMouseOut(); });
  Plane.Append(Plane.RemoteOnKeyDownFuncs,
                [this](IGfx*, IControl*, VELMOR::Plane* plane, float, float, const IKeyPress& key) {
                  // Passes on whether the key was used, so one that means nothing here is reported
                  // as not handled.
                  plane->KeyHandled = HandleKey(key);
                });
}

void BezierChain::HandleMouseOver(float x, float y, const IMouseMod& mod)
{
  SyncKeyBoard();
  // Has to run before HitTest, which gives a hovered node priority; once released, the same move
  // can find something else.
  if (Hovered != nullptr && Selection.empty() && ReleaseHoverByDistance) {
    const IRECT node = GetPointRect(Hovered);
    float gripSide = 0.f;
    for (int side = 0; side < 4; ++side) {
      const IRECT grip = GetGripRect(node, side, -1);
      gripSide = std::max({gripSide, grip.W(), grip.H()});
    }
    // Measured from the node's centre: a node 20 pixels wide whose longest grip dimension is 12
    // lets go beyond 32 pixels.
    const double reach = std::max(node.W(), node.H()) + gripSide;
    if (std::hypot(x - node.MW(), y - node.MH()) > reach) {
      Hovered = nullptr;
      ClearSelection();
      Redraw();
    }
  }
  HitTest(x, y, mod);
  Redraw();
}

void BezierChain::HandleMenuActivation(float x, float y)
{
  mMenuGesture.Hover(Hub, MenuOpen, x, y);
}

void BezierChain::HandleMouseDown(float x, float y, const IMouseMod& mod)
{
  SyncKeyBoard();
  // Comes before the early returns, so the gesture learns of right-button presses and of those
  // that Simplify turns away.
  mMenuGesture.Press(x, y);
  if (mod.R) return;
  // While Simplify is active, a press outside its slider only deselects and does not reach
  // HitTest.
  if (Simplify.Active) {
    if (!InsideInclusive(Simplify.SliderRect, x, y)) {
      DeselectAll(true);
      return;
    }
  }
  if (mMenuGesture.PassPress(Hub, x, y, mod)) return;
  // Taken before HitTest, which may clear the selection this box describes.
  SnapshotBox = SelectionRect;
  if (!Snapshot.empty() && Selection.size() >= 2) UpdateSnapshotBox();
  HitTest(x, y, mod);
  Redraw();
}

void BezierChain::HandleMouseUp(float x, float y, const IMouseMod& mod)
{
  // A release that belongs to the menu gesture stops here, so it cannot also insert or delete a
  // point.
  if (mMenuGesture.Release(Hub, x, y, mod)) {
    MenuOpen = SmoothingDrag = false;
    Redraw();
    return;
  }
  MenuOpen = false;
  SmoothingDrag = false;
  const bool moved = Plane.MovedBeyondClick;
  if (mod.R) {
    if (!moved) OpenContextMenu(x, y);
    return;
  }
  bool finish = false;
  switch (Mode) {
    case kCurveModeIdle:
      // Inserts where the button went down, not where it came up.
      if (!EditByDoubleClick) finish = InsertPoint(mMenuGesture.PressX, mMenuGesture.PressY) != nullptr;
      break;
    case kCurveModeNodeHovered:
      if (!EditByDoubleClick && Hovered != nullptr) {
        // The count tells whether DeletePoint really removed the point; if it did not, no edit is
        // committed.
        const size_t before = Points.size();
        DeletePoint(Hovered, false);
        finish = Points.size() != before;
      }
      break;
    case kCurveModeNodeDrag:
    case kCurveModeGripX:
    case kCurveModeGripY:
    case kCurveModeFlatSegment:
    case kCurveModeSteepSegment: {
      // Called in a statement of its own so that snapping happens even after a move; written as
      // moved || SnapToKeys(false) it would be skipped.
      const bool snapped = SnapToKeys(false);
      finish = snapped || moved;
      break;
    }
    case kCurveModeBendDrag:
    case kCurveModeSmoothRingDrag:
      finish = moved;
      break;
    case kCurveModeRubberBand:
      // Choosing points with the band changes no curve data, so finish stays false.
      SelectInRect(false);
      UpdateSelectionRect(true);
      break;
    case kCurveModeSelection:
    case kCurveModeZone:
    case kCurveModeSelectionGripX:
    case kCurveModeSelectionGripY:
      Mode = kCurveModeSelection;
      if (moved) {
        // Snapping comes first, so that the snapshot and the selection rectangle are taken from
        // the final positions.
        SnapToKeys(false);
        SelectInRect(false);
        UpdateSelectionRect(false);
        finish = true;
      } else {
        UpdateSelectionRect(true);
      }
      break;
    default:
      break;
  }
  if (finish) FinishEdit();
  Redraw();
}

void BezierChain::CloseContextMenu()
{
  RightClickMenu::Close(Hub);
}

// Settles which points are locked as ends after an edit, then flags the change. Without
// LockEndPointsX only the flags are set.
void BezierChain::FinishEdit()
{
  if (LockEndPointsX) {
    ScaleDrag = EndExtension{};
    mAddedStart = mAddedEnd = nullptr;
    for (SplinePoint* p : mMovedEnds) {
      // An end point the drag carried inward is an ordinary point now.
      if (IndexOf(p) >= 0 && !AtEnd(p->xperc)) {
        p->fixedx = false;
        p->deleteable = true;
      }
    }
    mMovedEnds.clear();
    // Runs after the release above, so whichever points now lie at x = 0 or 1 are locked,
    // including ones that were not ends before.
    for (const auto& p : Points) {
      if (!AtEnd(p->xperc)) continue;
      p->fixedx = true;
      p->deleteable = false;
    }
  }
  EditCommitted = true;
  Changed = true;
}

void BezierChain::HandleMouseDouble(float x, float y, const IMouseMod& mod)
{
  if (mod.R) {
    CloseContextMenu();
    return;
  }
  bool changed = false;
  // Deletions are judged by comparing counts, so a refused one commits nothing.
  const size_t before = Points.size();
  switch (Mode) {
    case kCurveModeIdle:
    case kCurveModeGripX:
    case kCurveModeGripY:
    case kCurveModeFlatSegment:
    case kCurveModeSteepSegment:
    case kCurveModeOnSegment:
      if (EditByDoubleClick) changed = InsertPoint(x, y) != nullptr;
      break;
    case kCurveModeNodeHovered:
      if (EditByDoubleClick && Hovered != nullptr) DeletePoint(Hovered, false);
      changed = Points.size() != before;
      break;
    case kCurveModeSelection:
    case kCurveModeZone:
      DeleteSelectedPoints();
      changed = Points.size() != before;
      break;
    // Other modes, such as a drag in progress, ignore the double click and skip the redraw.
    default:
      return;
  }
  if (changed) {
    EditCommitted = true;
    Changed = true;
  }
  Redraw();
}

bool BezierChain::HandleKey(const IKeyPress& key)
{
  bool handled = true;
  if (key.VK == kKeyDelete && !key.C) {
    // With nothing to delete the key counts as unhandled and nothing is redrawn.
    if (Hovered == nullptr && Selection.empty()) return false;
    const size_t before = Points.size();
    DeleteSelectedPoints();
    if (Points.size() != before) {
      EditCommitted = true;
      Changed = true;
    }
  } else if (key.VK == kKeyC && !key.C) {
    Guides = !Guides;
  } else if (key.VK == kKeyEscape && !key.C) {
    // The menu a right click opened here still lets the keys through to the
    // curve until the pointer moves onto it: Escape closes it as well.
    if (MenuOpen) CloseContextMenu();
    ClearSelection();
    Hovered = nullptr;
    Mode = kCurveModeIdle;
    UpdateSelectionRect(false);
  } else if (key.VK == kKeyA && key.C) {
    // Makes the shortcut a toggle: it selects everything unless every point is already selected,
    // and then clears. An empty curve also takes the clearing path, since all_of is true for an
    // empty range.
    const bool all = std::all_of(Points.begin(), Points.end(), [this](const auto& p) {
      return std::find(Selection.begin(), Selection.end(), p.get()) != Selection.end();
    });
    if (all) {
      ClearSelection();
      Hovered = nullptr;
      Mode = kCurveModeIdle;
      UpdateSelectionRect(false);
    } else {
      SelectAll();
    }
  } else if (key.VK == kKeyL && !key.C && LogScaleSwitchable) {
    LogScale = !LogScale;
    // Changing the scale moves points on screen, so the pixel rectangle around the selection has
    // to be computed again.
    UpdateSelectionRect(false);
  } else {
    handled = false;
  }
  if (handled) Redraw();
  return handled;
}

// Both boxes and the line thickness depend on the plane's size, so they must follow it.
void BezierChain::HandleResize()
{
  UpdateSelectionRect(false);
  UpdateSnapshotBox();
  LineThickness = 0.08f * SizeUnit();
}

// Only a hovered TempPoint is dropped; a real hovered point and the selection survive the pointer
// leaving.
void BezierChain::HandleMouseOut()
{
  RemoveTempPoint();
  Mode = kCurveModeIdle;
}

} // namespace VELMOR
