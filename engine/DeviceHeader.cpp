// The device header bar: its callbacks on the device's plane, the layout of
// its elements, its tooltips, the oscillogram colour and the small queries
// about the device's place in the tree.
// Thread: ui.
#include <algorithm>
#include <numbers>

#include "engine/DeviceManager.h"
#include "engine/ScreenHelpers.h"
#include "render/ThumpkinDevice.h"
#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

// The callbacks capture the frame itself, which is also the plane whose lists hold them. Moves
// arrive with both position and delta, and each handler gets only the arguments it uses.
void DeviceFrame::RemoteFunctions() {
  Append(RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    // A null graphics pointer skips the paint, because DrawHeader takes a reference; the mouse-out
    // callback below passes its pointer on unchecked.
    if (g != nullptr) DrawHeader(*g, r);
  });
  Append(RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
    OnHeaderMouseDown(x, y, mod);
  });
  Append(RemoteMouseDragFuncs,
         [this](IControl*, Plane*, const IRECT&, float x, float y, float dx, float dy, const IMouseMod& mod) {
           OnHeaderMouseDrag(x, y, dx, dy, mod);
         });
  Append(RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
    OnHeaderMouseUp(x, y, mod);
  });
  Append(RemoteMouseDoubleFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
    OnHeaderMouseDouble(x, y, mod);
  });
  Append(RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    OnHeaderMouseOver(x, y);
  });
  Append(RemoteMouseOutFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) { OnHeaderMouseOut(g); });
}

// DrawHeader runs this before it draws, so ShowHeaderToolTip tests the pointer against the
// rectangles of the last paint. Until the first paint they all hold the default square from 0 to
// 100. The order inside matters too: the label needs the power switch's right edge, and the icon
// needs the label's final bottom.
void DeviceFrame::HeaderLayout(const IRECT& rect) {
  const bool topLevel = device.IsTopLevel();
  IRECT row = rect;
  // For an effect's row from 0 to 100, the top moves to 5 and the height used below becomes 95.
  if (device.dsp && device.dsp->isEffect) row.T += 0.05f * rect.H();
  headerRects[Row] = row;
  const float h = row.H();
  // The popup hangs below the row: with a top of 0 and a height of 40 it spans 42 to 54.
  colorPopup.Layout->SetRect(IRECT(row.L, row.T + 1.05f * h, row.R, row.T + 1.35f * h), true);

  const float tableHeight = manager.Table.Plane.Rect().H();
  // The border follows the table's height, not the row's, so tall and short rows get the same line
  // width. A table 70 high gives 1.7.
  const float g = 0.85f * tableHeight / 35.f;
  headerBorder = g;
  const IRECT frame = SubRectBySize(row, -g, -g, 0.5, 0.5);
  headerRects[Frame] = frame;
  // A tenth of the shorter side: a frame of 200 by 50 gets a radius of 5, and the inner rectangle
  // is then reduced by about 3.18.
  const float c = 0.1f * std::min(frame.W(), frame.H());
  headerCorner = c;
  const double corner = 2.0 * c / std::numbers::pi;
  const IRECT inner = SubRectBySize(frame, -corner, -corner, 0.5, 0.5);
  headerRects[Inner] = inner;
  const IRECT upper = SubRectByFraction(inner, 1.0, 0.6, 0.0, 0.0);
  // At the top level the bands overlap by a tenth of the inner height (0.6 + 0.5); below it a
  // tenth stays free between them (0.6 + 0.3).
  const IRECT lower = SubRectByFraction(inner, 1.0, topLevel ? 0.5 : 0.3, 0.0, 1.0);
  headerRects[UpperBand] = upper;
  headerRects[LowerBand] = lower;

  headerRects[Power] = SubRectByFraction(upper, 0.2, 0.5, 0.0, 0.0);
  // At the top level the lower band holds two rows: solo, children and delete above, pin and
  // oscillogram below.
  if (topLevel) {
    headerRects[Delete] = SubRectByFraction(lower, 0.33, 0.5, 1.0, 0.0);
    const IRECT bottom = SubRectByFraction(lower, 1.0, 0.5, 0.0, 1.0);
    headerRects[Pin] = SubRectByFraction(bottom, 0.3, 1.0, 0.0, 0.0);
    headerRects[Oscillogram] = SubRectByFraction(bottom, 0.7, 1.0, 1.0, 0.0);
    headerRects[Solo] = SubRectByFraction(lower, 0.33, 0.5, 0.0, 0.0);
    headerRects[Children] = SubRectByFraction(lower, 0.33, 0.5, 0.5, 0.0);
  } else {
    // Below the top level the small elements take the upper band's corners, each a fifth of its
    // width, which leaves the middle 60 % for name and icon. Pin and oscillogram halve the lower
    // band.
    headerRects[Delete] = SubRectByFraction(upper, 0.2, 0.5, 1.0, 1.0);
    headerRects[Pin] = SubRectByFraction(lower, 0.5, 1.0, 0.0, 0.0);
    headerRects[Oscillogram] = SubRectByFraction(lower, 0.5, 1.0, 1.0, 0.0);
    headerRects[Solo] = SubRectByFraction(upper, 0.2, 0.5, 0.0, 1.0);
    headerRects[Children] = SubRectByFraction(upper, 0.2, 0.5, 1.0, 0.0);
  }

  const float w = upper.W();
  const float k = (topLevel ? 0.95f : 0.6f) * w;
  // With a band 100 wide the label runs from 20 to 80 below the top level, and to 97.5 at it. Its
  // height of 30 % of the band stands only when there is no graphics context to measure with.
  IRECT label(headerRects[Power].R, upper.T, upper.L + (w + k) / 2.f, upper.T + 0.3f * upper.H());
  if (IGfx* graphics = manager.Hub != nullptr ? manager.Hub->Graphics() : nullptr) {
    // The name's height at the size that fits seven capitals into the band's top half.
    const IRECT half = SubRectByFraction(upper, 1.0, 0.5, 0.0, 0.0);
    // Fitting a fixed sample instead of the name keeps the text size independent of the name's
    // length.
    const ikit::igfx::IText style = FitTextToRect(*graphics, half, "AAAAAAA", nullptr, 1.f);
    label.B = label.T + MeasureText(*graphics, Name(), style).H();
  }
  headerRects[TypeLabel] = label;
  // The switch ends level with the name, replacing the half-band height set above.
  headerRects[Power].B = label.B;

  IRECT icon = SubRectByFraction(upper, topLevel ? 1.0 : 0.6, 0.9, 0.5, 0.5);
  // The icon starts where the name ends, so a taller name leaves it less room.
  icon.T = label.B;
  headerRects[Icon] = icon;
}

void DeviceFrame::ShowHeaderToolTip(float x, float y) {
  struct Tip {
    int part;
    const char* text;
  };
  static constexpr Tip kTips[] = {
      {TypeLabel, "Device Type"},
      {Power, "Turns the device on or off"},
      {Solo, "Turns device solo on or off"},
      {Delete, "Deletes the device on double-click"},
      {Pin, "Pins the controls of this device (controls will be visible when another device is selected)"},
      {Oscillogram,
       "Device Oscillogram Settings:<br>- Click the circle/lamp: Turns the device oscillogram on or off<br>- Click "
       "the wave/line: Switches between stroked and filled drawing<br>- Drag the wave/line: Adjusts the oscillogram "
       "transparency<br>- Double-click: Resets the oscillogram settings for this device"},
  };
  for (const Tip& tip : kTips) {
    const IRECT& r = headerRects[static_cast<size_t>(tip.part)];
    // The loop goes on after a hit and edges count as inside, so a point on the edge between pin
    // and oscillogram can match both, the oscillogram last.
    if (InsideInclusive(r, x, y)) PointToolTip(manager.Hub, r, tip.text);
  }
}

void DeviceFrame::ApplyOscillogramColor() {
  // A scale the view port has not set yet (-1) leaves the drawing unscaled.
  const double scale = manager.Screen.View.DisplayScale;
  oscillogram.Gain = scale > 0.0 ? static_cast<float>(scale) : 1.f;
  // An empty list keeps the current wave colour; it would also give the clamp below an upper bound
  // of -1, under its lower bound.
  if (!colorOptions.empty()) {
    const int last = static_cast<int>(colorOptions.size()) - 1;
    // With five options, an index of 9 picks the last one and -2 the first.
    const size_t i = static_cast<size_t>(std::clamp(device.OSCColorIndex, 0, last));
    const ikit::igfx::IPattern option = colorOptions[i].GetPattern();
    const ikit::igfx::IColor first = option.GetStop(0).mColor;
    // An option with a single stop gives a flat colour.
    const ikit::igfx::IColor second = option.NStops() > 1 ? option.GetStop(1).mColor : first;
    const IRECT master = manager.Hub != nullptr && manager.Hub->Master != nullptr ? manager.Hub->Master->Plane.Rect() : IRECT(0, 0, 1200, 500);
    // The gradient spans the master plane's height, not the wave's, so a colour belongs to a
    // height in the window. With the fallback rectangle it runs down x = 600, with the second
    // colour at y = 250 and the first at 0 and 500.
    oscillogram.WaveColor = VelmorColor(ikit::igfx::IPattern::MakeLinear(
        master.MW(), master.T, master.MW(), master.B, {{first, 0.f}, {second, 0.5f}, {first, 1.f}}));
  }
  // Runs even without colour options, since the gain may have changed.
  deviceDraw.Redraw();
}

}  // namespace VELMOR
