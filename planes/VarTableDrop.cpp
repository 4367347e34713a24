// VELMOR::VarTable: moving rows by drag and drop (drop target, forbidden
// drops, and the move itself at the next Refresh).
// Thread: ui. Owns nothing beyond the table.
#include "planes/VarTable.h"

#include <algorithm>

namespace VELMOR {

using ikit::igfx::IRECT;

namespace {

bool Inside(const IRECT& r, float x, float y) { return x >= r.L && x <= r.R && y >= r.T && y <= r.B; }

}  // namespace

void VarTable::UpdateDropTarget(float x, float y) {
  const RowPtr dragged = Selected.lock();
  if (!dragged) return;
  UpdateVarRects();
  DropTarget.reset();
  DropMode = 0;
  DropIndex = -1;

  if (Bridge.Horizontal) {
    // Edge scrolling: near an edge the table glides the other way, faster
    // the closer the pointer is to the edge; the glide is held (undecayed)
    // and ended here.
    const IRECT plane = Plane.Layout->Rect;
    const float l = plane.L;
    const float r = plane.R;
    const float z = (r - l) / 20.f;
    const float c = (l + r) / 2.f;
    if (Bridge.InertiaActive) {
      if (x >= l + z + 5.f && x < c) Bridge.InertiaActive = false;
      else if (x > r - z && x >= c) Bridge.VelocityX = -0.1 - (x - (r - z)) / z * 0.5;
      else if (x < c) Bridge.VelocityX = (l + z - x) / z * 0.5 + 0.1;
      else Bridge.InertiaActive = false;
    } else {
      const IRECT data = Bridge.GetDataRect(true);
      if (x < l + z && data.L < l) {
        Bridge.HoldGlide = true;
        Bridge.StartInertia(x, y, 0.1, 0.0, true);
      } else if (x > r - z && data.R > r) {
        Bridge.HoldGlide = true;
        Bridge.StartInertia(x, y, -0.1, 0.0, true);
      }
    }
  }

  for (size_t i = 0; i < LaidOut.size(); ++i) {
    const RowPtr row = LaidOut[i].Row.lock();
    if (!row || !Inside(row->Rect, x, y)) continue;
    int mode = 0;
    if (row->PlusRow) mode = 1;
    else if (Inside(DropZone(row), x, y)) mode = 2;
    if (mode == 0) continue;
    DropTarget = row;
    DropMode = mode;
    DropIndex = static_cast<int>(i);
    break;
  }
  if (DropMode == 0 && !LaidOut.empty()) {
    const RowPtr last = LaidOut.back().Row.lock();
    if (last && x > last->Rect.R) {
      DropTarget = last;
      DropMode = 1;
      DropIndex = static_cast<int>(LaidOut.size()) - 1;
    }
  }
  if (DropMode != 0) {
    if (IsDropForbidden()) {
      DropTarget.reset();
      DropMode = 0;
      DropIndex = -1;
    }
    Redraw();
  }
}

bool VarTable::IsDropForbidden() const {
  const RowPtr dragged = Selected.lock();
  const RowPtr target = DropTarget.lock();
  if (!dragged) return false;
  // Into itself or into one of its own descendants.
  for (RowPtr at = target; at && at != Root; at = at->Parent.lock()) {
    if (at == dragged) return true;
  }
  if (DropMode == 1 && !LaidOut.empty()) {
    const int last = static_cast<int>(LaidOut.size()) - 1;
    const int before = std::clamp(DropIndex - 1, 0, last);
    const int after = std::clamp(DropIndex + 1, 0, last);
    if (LaidOut[static_cast<size_t>(before)].Row.lock() == dragged) return true;
    if (LaidOut[static_cast<size_t>(after)].Row.lock() == dragged) return true;
  }
  return false;
}

void VarTable::ApplyDrop() {
  if (!DropPending || LaidOut.size() < 2) return;
  DropPending = false;
  std::vector<RowPtr> before;
  for (const LaidOutRow& laid : LaidOut) before.push_back(laid.Row.lock());

  const RowPtr dragged = Selected.lock();
  const RowPtr target = DropTarget.lock();
  if (dragged && target) {
    RowPtr moved;
    if (DropMode == 2) {
      moved = InsertVar(dragged, -1, target, true, false);
    } else if (DropMode == 1) {
      const RowPtr parent = target->Parent.lock();
      int position = 0;
      if (parent) {
        if (const Rows* rows = parent->ActiveRows()) {
          const auto found = std::find(rows->begin(), rows->end(), target);
          if (found != rows->end()) position = static_cast<int>(found - rows->begin()) + 1;
        }
      }
      moved = InsertVar(dragged, position, parent ? parent : Root, true, false);
    }
    if (moved) {
      // The copy shares every chain of the dragged row: the removal must not
      // empty them, and every chain's rows now belong to the copy.
      RemoveRow(dragged, false, false);
      RelinkParents(moved);
    }
  }
  Redraw();
  DropTarget.reset();
  DropMode = 0;
  DropIndex = -1;
  UpdateVarRects();

  bool reordered = before.size() != LaidOut.size();
  for (size_t i = 0; !reordered && i < before.size(); ++i) reordered = before[i] != LaidOut[i].Row.lock();
  if (reordered) {
    Changed = true;
    OrderCallback();
  }
}

}  // namespace VELMOR
