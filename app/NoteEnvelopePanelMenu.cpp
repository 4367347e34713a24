// The note envelope curve's selection, its keys and its right-click menu.
// Thread: ui.
#include <algorithm>

#include "app/NoteEnvelopePanel.h"
#include "core/NoteEnvelopeModel.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

namespace {

constexpr int kKeyEscape = 27;
constexpr int kKeyA = 65;

}  // namespace

bool NoteEnvelopePanel::Key(const ikit::igfx::IKeyPress& key) {
  if (key.VK == kKeyEscape && !key.C) {
    // The menu still lets the keys through to the curve until the pointer
    // moves onto it: Escape closes it here as well.
    if (MenuOpen) RightClickMenu::Close(Hub);
    ClearSelection();
  } else if (key.VK == kKeyA && key.C) {
    // Ctrl+A selects every point, and a second time none.
    if (SelectedCount() == Model->Curve.Points.size())
      ClearSelection();
    else
      SelectAll();
  } else {
    return false;
  }
  Curve.Redraw();
  Owner.Redraw();
  return true;
}

ContextMenu::Menu NoteEnvelopePanel::GetContextMenu(float x, float y) {
  ContextMenu::Menu menu;
  menu.OnClose = [this] {
    MenuOpen = false;
    Curve.Redraw();
    Owner.Redraw();
  };
  RightClickMenu::AddSelectionRows(
      Hub, menu, &CurveColor, [this] { SelectAll(); }, [this] { ClearSelection(); });
  menu.Anchor = RightClickMenu::Anchor(x, y, SizeUnitOf(Hub), menu.Points.size(), Curve.Rect());
  menu.Style = RightClickMenu::Style(CurveColor);
  return menu;
}

void NoteEnvelopePanel::OpenContextMenu(float x, float y) {
  MenuOpen = mMenu.Open(Hub, GetContextMenu(x, y));
  Curve.Redraw();
}

void NoteEnvelopePanel::SelectAll() {
  mSelection.clear();
  for (const auto& p : Model->Curve.Points)
    if (p) mSelection.push_back(p);
}

void NoteEnvelopePanel::ClearSelection() { mSelection.clear(); }

bool NoteEnvelopePanel::IsSelected(const BezierSplinePoint* point) const {
  if (point == nullptr) return false;
  return std::any_of(mSelection.begin(), mSelection.end(),
                     [point](const std::weak_ptr<BezierSplinePoint>& w) { return w.lock().get() == point; });
}

size_t NoteEnvelopePanel::SelectedCount() const {
  const SplinePointList& points = Model->Curve.Points;
  return static_cast<size_t>(
      std::count_if(points.begin(), points.end(), [this](const auto& p) { return IsSelected(p.get()); }));
}

}  // namespace VELMOR
