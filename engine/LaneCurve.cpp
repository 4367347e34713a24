// A lane's curve editor over the work area: its construction (time axis,
// colours, labels, the right-button gestures that scroll and zoom the work
// area) and the label at the pointer with the value and the time there.
// Thread: ui.
#include <memory>
#include <string>

#include "engine/DeviceAutomation.h"
#include "engine/DeviceManager.h"
#include "render/ThumpkinDevice.h"
#include "foundation/PitchText.h"
#include "foundation/StringUtils.h"
#include "planes/DataPixelBridge.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

std::string Fixed2(double value) { return ToStringFixed(value, 2, false); }

// Puts a callback in front of a list.
template <class F, class Callable>
void Prepend(PlaneFuncList<F>& list, Callable&& callable) {
  // The new callback goes ahead of those already in the list, so callbacks prepended one after
  // another end up in reverse order of the calls.
  list.insert(list.begin(), std::make_shared<F>(std::forward<Callable>(callable)));
}

}  // namespace

void DeviceAutomation::ConstructCurve() {
  DeviceManager* manager = &frame->manager;
  DataPixelBridge* time = manager != nullptr ? manager->TimeBridge() : nullptr;
  // Without a time bridge the curve gets no time axis here, and the scroll and zoom gestures below
  // are left out as well.
  if (time != nullptr) curve.SetDataPixelBridge(time, 0.f, 1.f);
  curve.Plane.DrawStyle = false;
  curve.NodeColor.SetLink(&LaneColor);
  curve.CurveColor.SetLink(&LaneColor);
  curve.SegmentHoverFromCurve = true;
  curve.ReleaseHoverOutside = true;

  // With the right button held the gestures scroll and zoom the work area.
  if (time != nullptr) {
    // The four handlers hold this plane by reference, so the time bridge must outlive the curve's
    // callbacks. They pass on the pointer position unchanged but hand over the area's own control
    // and rectangle, not the curve's, so the area handles the gesture as if it had been pressed
    // itself.
    Plane& area = time->Plane;
    Prepend(curve.Plane.RemotePreMouseDownFuncs,
            [&area](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
              if (mod.R) area.MouseDown(area.Control, area.Rect(), x, y, mod);
            });
    Prepend(curve.Plane.RemotePreMouseDragFuncs,
            [&area](IControl*, Plane*, const IRECT&, float x, float y, float dx, float dy, const IMouseMod& mod) {
              if (mod.R) area.MouseDrag(area.Control, area.Rect(), x, y, dx, dy, mod);
            });
    Prepend(curve.Plane.RemotePreMouseUpFuncs,
            [&area](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
              if (mod.R) area.MouseUp(area.Control, area.Rect(), x, y, mod);
            });
    Prepend(curve.Plane.RemotePreMouseDoubleFuncs,
            [&area](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
              if (mod.R) area.MouseDouble(area.Control, area.Rect(), x, y, mod);
            });
  }

  if (manager != nullptr) {
    curve.Labels.LabelStyle = manager->Screen.CurveLabelStyle;
    // The screen is asked at each call, so switching the labels takes effect without building the
    // curve again.
    curve.Labels.PointTagsVisible = [manager] { return manager->Screen.ShowFreqLabels(); };
  }
  curve.Labels.PlacementX = 0.5f;
  curve.Labels.HoverTag = [this](const Point& p) { return MakeHoverTag(p); };
}

BezierChain::TagSystem::Tag DeviceAutomation::MakeHoverTag(const Point& p) {
  const IRECT r = curve.Plane.Rect();
  // Pixel rows grow downwards, so m runs from 0 at the top to 1 at the bottom and is turned over
  // below. In a plane from 100 to 300, a pointer at 150 gives m = 0.25, and 1 - m = 0.75. An empty
  // rectangle gives 0 instead of a division by zero.
  const double m = r.B != r.T ? (p.y - r.T) / (r.B - r.T) : 0.0;
  const double span = curve.ViewMaxY - curve.ViewMinY;
  const double h = span != 0.0 ? ((1.0 - m) - curve.ViewMinY) / span : 0.0;
  const VarChanger& changer = variable.Changer;
  const std::string& unit = variable.UnitText;

  DeviceManager* manager = &frame->manager;
  const int length = device != nullptr ? device->signalLength() : 0;
  const double rate = manager != nullptr ? manager->Chain.GetSampleRate() : 0.0;
  const DataPixelBridge* time = manager != nullptr ? manager->TimeBridge() : nullptr;
  const float at = time != nullptr ? static_cast<float>(time->PixelToData(p.x)) : 0.f;
  // The time is a fraction of the device's signal length, turned from samples into milliseconds.
  // With 22050 samples, a fraction of 0.5 and a rate of 44100, 11025 / 44.1 gives 250 ms. A
  // missing device or time bridge, or a rate of 0, gives 0 ms.
  const float ms = rate > 0.0 ? static_cast<float>(length) * at / static_cast<float>(rate / 1000.0) : 0.f;

  // The box keeps the size of the widest value and of the kick's length.
  const std::string low = Fixed2(changer.FromNormalized(0.0));
  const std::string high = Fixed2(changer.FromNormalized(1.0));
  // Only the two ends of the range are compared, by character count and not by drawn width; on a
  // tie the low end is taken. For "-60.00" and "12.00" the low end wins with 6 characters to 5.
  const std::string& widest = high.size() > low.size() ? high : low;

  ikit::igfx::IText timeStyle = DefaultTextStyle();
  timeStyle.mSize = 14.f;
  BezierChain::TagSystem::Tag tag;
  // Each row carries the text shown, its style and the text that sets its size, so the box does
  // not change width as the pointer moves.
  tag.Rows.push_back({{" " + Fixed2(changer.FromNormalized(h)) + unit}, {DefaultTextStyle()},
                      {" " + widest + " " + unit}});
  tag.Rows.push_back({{" / " + Fixed2(ms) + " ms "}, {timeStyle},
                      {" / " + Fixed2(SamplesToMs(static_cast<double>(length))) + " ms "}});
  tag.TextSizeFactor = manager != nullptr ? manager->Screen.LabelScale() : 1.f;
  return tag;
}

}  // namespace VELMOR
