// The oscillogram's colour popup: a row of five colour dots under the
// device's header, shown while the pointer is on the header's oscillogram
// element or on the popup and for 500 ms after it left both.
// Thread: ui.
#include <algorithm>

#include "engine/DeviceManager.h"
#include "render/ThumpkinDevice.h"
#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IGfx;
using ikit::igfx::IRECT;

namespace {

IRECT Column(const IRECT& r, int count, int index) {
  const float w = r.W() / static_cast<float>(count);
  return IRECT(r.L + w * static_cast<float>(index), r.T, r.L + w * static_cast<float>(index + 1), r.B);
}

}  // namespace

void DeviceFrame::DrawColorOptions(IGfx& g, const IRECT& r) {
  if (manager.Screen.MainMenuOpen) return;
  colorPopup.SetIgnoreMouse(true);
  float px = 0.f;
  float py = 0.f;
  g.GetMouseLocation(px, py);
  const bool tablePressed = manager.Table.Plane.MouseIsDown;
  if (InsideInclusive(headerRects[Oscillogram], px, py)) {
    colorPopupTimer.Start();
  } else if (InsideInclusive(r, px, py) && !colorPopupTimer.IsExpired() && !tablePressed) {
    colorPopupTimer.Start();
  } else if (colorPopupTimer.IsExpired() || tablePressed) {
    return;  // invisible, and the mouse passes through
  }
  colorPopup.SetIgnoreMouse(false);
  g.FillRoundRect(manager.Screen.Skin.PopupBackground.GetColor(), r, 0.2f * std::min(r.W(), r.H()));

  const int count = static_cast<int>(colorOptions.size());
  for (int i = 0; i < count; ++i) {
    const IRECT column = Column(r, count, i);
    float radius = column.W() / 3.f;
    if (InsideInclusive(column, px, py)) radius *= 1.2f;
    const IRECT dot(column.MW() - radius, column.MH() - radius, column.MW() + radius, column.MH() + radius);
    const IBlend blend(ikit::igfx::kBlendDefault, i == device.OSCColorIndex ? 1.f : 0.2f);
    g.PathClear();
    g.AddCircleToPath(dot.MW(), dot.MH(), radius);
    g.PathFill(OrientedColor(colorOptions[static_cast<size_t>(i)], dot), ikit::igfx::IFillStyle(), &blend);
  }
  // Keeps redrawing while visible, so that it disappears when the time is up.
  colorPopup.Redraw();
}

void DeviceFrame::PickColorOption(float x, float y) {
  const int count = static_cast<int>(colorOptions.size());
  const IRECT r = colorPopup.Rect();
  if (count == 0 || colorPopupTimer.IsExpired()) return;
  int index = -1;
  for (int i = 0; i < count && index < 0; ++i)
    if (InsideInclusive(Column(r, count, i), x, y)) index = i;
  if (index < 0) return;
  oscillogram.WaveColor = colorOptions[static_cast<size_t>(index)];
  if (index != device.OSCColorIndex || !device.oscillogramAdjuster.IsOn) {
    device.OSCColorIndex = index;
    if (!device.oscillogramAdjuster.IsOn) {
      device.oscillogramAdjuster.IsOn = true;
      manager.Table.Plane.Redraw();
    }
    device.views.UpdateLock();
    if (manager.Links.AdvancedOscillograms())
      if (ThumpkinDevice* selected = manager.GetSelectedDevice()) selected->views.Capture();
    manager.Links.CommitState();
  }
  RefreshOscillogram();
}

}  // namespace VELMOR
