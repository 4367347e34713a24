// The tool's rows, buttons, region overlay and gain curve editor.
// Thread: ui (see ToolFrame.h).
#include "frames/ToolFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/DeviceManager.h"
#include "engine/ScreenHelpers.h"
#include "frames/SamplerRangeOverlay.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "planes/Hub.h"
#include "planes/PlaneGraphics.h"
#include "planes/TextDrawing.h"
#include "planes/TextEntryHelper.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;
using ikit::igfx::IText;
using Row = ToolDevice::Row;

namespace {

// Builds the tool's table rows, buttons and region overlay, and turns gestures on them into
// changes of the device's modifier. Drawing, hit testing and grip drags each ask CurrentLayout for
// the piece's place in pixels, so the modifier and the view stay the one source of the geometry. A
// hover or press on the overlay picks regionGrip, drags act on it, and the release reports the
// edit to the device. Gestures that hit no part go on to the curve editor, and right-button ones
// to the time axis. The device keeps a callback and a curve pointer into the frame, which the
// destructor has to take back.
constexpr Row kToolRows[] = {Row::Start, Row::End, Row::Speed, Row::Pitch};

// Indexed like kToolRows, as are valueRows, scratch and dragged, so a change of order has to be
// made in all of them.
const char* const kToolRowTips[] = {
    "Sample Start:<br>- Click: Enter a value<br>- Left-drag: Broad adjustment<br>- Right-drag: Fine adjustment",
    "Sample End:<br>- Click: Enter a value<br>- Left-drag: Broad adjustment<br>- Right-drag: Fine adjustment",
    "Sample Speed:<br>- Click: Enter a value<br>- Left-drag: Broad adjustment<br>- Right-drag: Fine adjustment",
    ("Pitch (based on playback speed):<br>- Click: Enter a value<br>- Left-drag: Broad adjustment<br>- Right-drag: "
     "Fine adjustment")};

const IColor kToolLine(255, 240, 240, 240);
const IColor kToolHighlight(255, 255, 127, 0);

// A wrench: a ring with a notch at the top left and a handle to the bottom
// right, white, fitted into r.
void DrawToolIcon(IGfx& g, const IRECT& r) {
  const float side = std::max(0.f, std::min(r.W(), r.H()));
  if (side < 2.f) return;
  const float cx = r.MW(), cy = r.MH();
  // The icon is laid out in a square of 603 units centred on 301.5. With a side of 60.3 the scale
  // is 0.1, and the point (250, 250) lands 5.15 pixels left of and above the centre.
  const float s = side / 603.f;
  const auto at = [&](float x, float y) { return std::pair<float, float>(cx + (x - 301.5f) * s, cy + (y - 301.5f) * s); };
  const IColor white(255, 255, 255, 255);
  // Handle.
  g.PathClear();
  auto [hx0, hy0] = at(250.f, 250.f);
  auto [hx1, hy1] = at(520.f, 520.f);
  g.PathMoveTo(hx0, hy0);
  g.PathLineTo(hx1, hy1);
  g.PathStroke(white, 90.f * s);
  // Head: a ring open towards the top left.
  auto [rx, ry] = at(190.f, 190.f);
  g.PathClear();
  g.PathArc(rx, ry, 105.f * s, 0.f, 270.f);
  g.PathStroke(white, 70.f * s);
}

}  // namespace

// ---- Geometry ------------------------------------------------------------------

void ToolRegionLayout::Place(double placeStart, double placeEnd) {
  const double n = length;
  // Positions are cut to whole samples and divided by the length to get the axis's 0..1 data; with
  // no length both ends sit at data 0.
  const double p0 = toPixel(n > 0.0 ? std::trunc(placeStart) / n : 0.0);
  const double p1 = toPixel(n > 0.0 ? std::trunc(placeEnd) / n : 0.0);
  // The part beyond the plot is kept in pixels for DragGrip's correction, while the drawn end
  // stops at the edge. With a linear axis of 1000 samples on pixels 0 to 800, a start at -100 maps
  // to -80: the overflow is -80 and xs is 0.
  startOverflow = p0 < plotLeft ? p0 - plotLeft : 0.0;
  endOverflow = p1 > plotRight ? p1 - plotRight : 0.0;
  xs = static_cast<float>(std::max<double>(plotLeft, p0));
  xe = static_cast<float>(std::min<double>(plotRight, p1));
}

IRECT ToolRegionLayout::HandleRect(Grip grip) const {
  const float a = 0.5f * unit;
  const float mid = Mid();
  // Handles are one unit wide, centred on the drawn end. Trim handles take the lower half of the
  // space below the zero line and stretch handles the upper half: with the zero line at 50 and the
  // bottom at 100, stretch covers 50 to 75 and trim 75 to 100.
  switch (grip) {
    case TrimStart: return IRECT(xs - a, mid, xs + a, bottom);
    case TrimEnd: return IRECT(xe - a, mid, xe + a, bottom);
    case StretchStart: return IRECT(xs - a, zeroLine, xs + a, mid);
    case StretchEnd: return IRECT(xe - a, zeroLine, xe + a, mid);
    default: return BodyRect();
  }
}

IRECT ToolRegionLayout::BodyRect() const {
  const float w = xe - xs;
  const float h = 0.5f * (bottom - zeroLine);
  // A long piece leaves half a unit free at either end, just the width the stretch handles reach
  // inwards; one of 20 units or less uses 90 % of its width instead, so the body does not vanish.
  // With a unit of 10, a piece of 400 pixels gets a body of 390 and one of 50 gets 45.
  const float width = 0.05f * w > unit ? w - unit : 0.9f * w;
  const float cx = 0.5f * (xs + xe);
  return IRECT(cx - 0.5f * width, zeroLine + 0.05f * h, cx + 0.5f * width, zeroLine + 0.95f * h);
}

ToolRegionLayout::Grip ToolRegionLayout::Hit(float x, float y) const {
  const auto inside = [x, y](const IRECT& r) { return x >= r.L && x <= r.R && y >= r.T && y <= r.B; };
  // On a short piece the body overlaps the stretch handles. Testing it first means the overlap
  // moves the piece, and the handles keep the strip outside the body.
  for (Grip grip : {Body, TrimStart, TrimEnd, StretchStart, StretchEnd}) {
    if (inside(HandleRect(grip))) return grip;
  }
  return None;
}

// ---- Frame -------------------------------------------------------------------------

ToolFrame::ToolFrame(ToolDevice& modelIn, DeviceManager& managerIn) : DeviceFrameFor(modelIn, managerIn) {
  headerIcon = DrawToolIcon;
  textStyle = IText(14.f, IColor(255, 240, 240, 240), "Roboto-Regular");
  chain.Construct(manager.Hub, "Tool:BezierChain");
  chain.Plane.DrawStyle = false;
  chain.CurveColor = VelmorColor(IColor(255, 255, 127, 0));
  chain.NodeSize = 0.5f;
  // The device works on this frame's chain from here on, so the chain has to be constructed first.
  Tool().UseCurve(&chain);
  chain.SetOnChange([this] {
    Tool().needsUpdate = true;
    overlay.Redraw();
  });
  // The curve editor starts inactive; SetOpacity activates it at full opacity.
  chain.SetActive(false, 0.f);
  BuildRows();
  BuildButtons();
  BuildOverlay();
  // Set after the build steps, because RedrawAll dereferences the row planes that BuildRows
  // creates.
  Tool().onSettingsChanged = [this] {
    RedrawAll();
    ShowControlRows();
  };
}

ToolFrame::~ToolFrame() {
  // The old callback holds this frame's address. Its replacement does nothing but can still be
  // called.
  Tool().onSettingsChanged = [] {};
  // The chain is a member and dies with the frame, so the device has to let go of it before that.
  Tool().UseCurve(nullptr);
}

void ToolFrame::RedrawAll() {
  for (auto& plane : valueRows) plane->Redraw();
  laneTable.Plane.Redraw();
  overlay.Redraw();
  invertButton.Redraw();
  // A changed setting can move the piece's ends, so the curve needs a new rectangle and not just a
  // redraw.
  PlaceCurve();
}

void ToolFrame::BuildRows() {
  ToolDevice& tool = Tool();
  const auto addRow = [&](const std::string& key, const std::string& planeName, double length,
                          bool drawStyle) -> std::pair<VarTable::RowPtr, std::shared_ptr<Plane>> {
    auto plane = std::make_shared<Plane>();
    PlaneStyle style(0.1f, infoFill.GetColor());
    // Linking to the member lets the rows follow the skin colour that AttachPlanes ties to
    // infoFill.
    style.FillColor.SetLink(&infoFill);
    plane->Construct(manager.Hub, planeName, -1, nullptr, &style, nullptr, false);
    plane->DrawStyle = drawStyle;
    VarTable::RowPtr row = laneTable.AddVariable(key, plane, -1, nullptr, false);
    // The table may give no row back; ShowControlRows checks for that as well.
    if (row) row->Length = length;
    return {row, plane};
  };
  // The empty spacer takes index 0, so readout i is found in rows[i + 1] but in valueRows[i].
  rows[0] = addRow("P_SampleName", "P_SampleName", 0.8, false).first;
  const std::string names[] = {"P_SampleStart", "P_SampleEnd", "P_SampleSpeed", tool.Name() + ":P_SpeedOffset"};
  for (size_t i = 0; i < 4; ++i) {
    auto [row, plane] = addRow(names[i], names[i], 0.8, true);
    rows[i + 1] = row;
    valueRows[i] = plane;
    // The plane stores this function, so capturing its shared_ptr would make a cycle that keeps
    // the plane alive. The raw pointer is enough, as the function lives inside the plane.
    Plane::Append(plane->RemoteDrawFuncs, [this, i, raw = plane.get()](IGfx* g, IControl*, Plane*, const IRECT&) {
      if (g == nullptr) return;
      const IRECT r = raw->Rect();
      const IRECT text(r.MW() - 0.45f * r.W(), r.T, r.MW() + 0.45f * r.W(), r.B);
      // The Start row fits the shared style to a long sample text, and the other rows draw with
      // the result. All four thus get one font size that does not jump as the numbers change.
      if (i == 0) {
        textStyle = FitTextToRect(*g, text, "Start: 20000.00 ms", &textStyle, 1.f);
        textStyle.mAlign = ikit::igfx::kAlignNear;
      }
      DrawTextInRect(*g, text, Tool().RowReadout(kToolRows[i]), textStyle);
    });
    Plane::Append(plane->RemoteMouseDownFuncs,
                  [this, i](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { RowPressed(i); });
    Plane::Append(plane->RemoteMouseDragFuncs, [this, i](IControl*, Plane*, const IRECT&, float, float, float,
                                                         float dy, const IMouseMod& mod) { RowDragged(i, dy, mod); });
    Plane::Append(plane->RemoteMouseUpFuncs, [this, i](IControl*, Plane*, const IRECT&, float, float,
                                                       const IMouseMod& mod) { RowReleased(i, mod); });
    Plane::Append(plane->RemoteMouseOverFuncs, [this, i, raw = plane.get()](IControl*, Plane*, const IRECT&, float x,
                                                                            float y, const IMouseMod&) {
      const IRECT r = raw->Rect();
      if (x >= r.L && x <= r.R && y >= r.T && y <= r.B) PointToolTip(manager.Hub, r, kToolRowTips[i]);
    });
  }
  auto [buttonRowEntry, plane] = addRow(tool.Name() + ":ButtonRow0", tool.Name() + ":PL_ButtonRow0", 1.0, false);
  rows[5] = buttonRowEntry;
  buttonRow = plane;
  // The buttons are planes of their own, so they are fitted to the row whenever it is drawn or
  // resized. In a row of 300 by 20 pixels, Inv takes 0 to 100 and Reset 102 to 300, after a gap of
  // a tenth of the height.
  const auto layoutButtons = [this](IGfx*, IControl*, Plane*, const IRECT&) {
    const IRECT r = buttonRow->Rect();
    const IRECT inv(r.L, r.T, r.L + r.W() / 3.f, r.B);
    invertButton.Layout->SetRect(inv, true);
    resetButton.Layout->SetRect(IRECT(inv.R + 0.1f * r.H(), r.T, r.R, r.B), true);
  };
  Plane::Append(plane->RemoteDrawFuncs, layoutButtons);
  Plane::Append(plane->RemoteOnResizeFuncs, layoutButtons);
}

void ToolFrame::RowPressed(size_t i) {
  // The gesture works on this copy of the value, which RowDragged carries from event to event.
  scratch[i] = Tool().RowScratch(kToolRows[i]);
  dragged[i] = false;
}

void ToolFrame::RowDragged(size_t i, float dy, const IMouseMod& mod) {
  // An event without vertical movement does not count as a drag, so the release can still open the
  // text entry.
  if (dy == 0.f) return;
  dragged[i] = true;
  // The left button snaps the pitch to whole semitones; the right one does not.
  scratch[i] = ToolDevice::DragScratch(kToolRows[i], scratch[i], dy);
  // Snapping is left to ApplyRow and follows the button state of each event.
  Tool().ApplyRow(kToolRows[i], scratch[i], mod.L);
  chain.Redraw();
}

void ToolFrame::RowReleased(size_t i, const IMouseMod& mod) {
  ToolDevice& tool = Tool();
  if (dragged[i]) {
    // Cleared so that a later release without a drag is taken as a click.
    dragged[i] = false;
    tool.ApplyRow(kToolRows[i], scratch[i], mod.L);
    tool.interacted = true;
    return;
  }
  // Without a hub, a text entry or a control for the row there is nowhere to open the entry, and
  // the click does nothing.
  if (manager.Hub == nullptr || manager.Hub->TextEntry == nullptr || valueRows[i]->Control == nullptr) return;
  const IText entryStyle(14.f, IColor(255, 240, 240, 240), "Roboto-Regular");
  // Opens with the text the row shows. A null result reaches the device as an empty string.
  manager.Hub->TextEntry->OpenTextEntry(
      valueRows[i]->Control, valueRows[i]->Rect(), tool.RowReadout(kToolRows[i]), entryStyle,
      [this, i](const char* typed) { Tool().EnterRowText(kToolRows[i], typed != nullptr ? typed : ""); }, 0.2f, 0.05f,
      entryFill.GetPattern());
}

void ToolFrame::BuildButtons() {
  const std::string name = Tool().Name();
  PlaneStyle style(0.2f, IColor(255, 48, 46, 80));
  style = manager.Screen.IconButtonStyle;
  style.FillBlend.mWeight = 1.f;
  style.Text = "Reset";
  resetButton.Construct(manager.Hub, name + ":B_ResetSample");
  resetButton.SetStateStyles(1, &style);
  style.Text = "Inv";
  invertButton.Construct(manager.Hub, name + ":B_InvertPhase");
  invertButton.SetStateStyles(1, &style);
  Plane::Append(resetButton.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { Tool().ResetSample(); });
  Plane::Append(resetButton.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT& r, float, float,
                                                         const IMouseMod&) {
    PointToolTip(manager.Hub, resetButton.Rect(), "Resets the sample to its original state");
    (void)r;
  });
  // The Inv button fades while the piece is inverted.
  invertButton.RemotePreDrawFuncs.insert(
      invertButton.RemotePreDrawFuncs.begin(),
      std::make_shared<PlaneGfxFunc>([this](IGfx*, IControl*, Plane*, const IRECT&) {
        // Read from the modifier at each draw, before the button is painted, so the fade stays
        // right whichever code changed the inversion. Every state is set, or the look would change
        // back on hover or press.
        for (PlaneStyle& s : invertButton.States) s.FillBlend.mWeight = Tool().modifier.InvertPhase ? 0.2f : 1.f;
      }));
  Plane::Append(invertButton.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { Tool().InvertPhase(-1); });
  Plane::Append(invertButton.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float, float,
                                                          const IMouseMod&) {
    PointToolTip(manager.Hub, invertButton.Rect(), "Inverts the phase of the sample");
  });
}

ToolRegionLayout ToolFrame::CurrentLayout() const {
  ToolRegionLayout layout;
  const IRECT area = manager.Screen.View.Rect;
  layout.top = area.T;
  layout.bottom = area.B;
  layout.zeroLine = 0.5f * (area.T + area.B);
  layout.unit = SizeUnitOf(manager.Hub, 1.f);
  // A negative signal length becomes 0, which Place and PlaceCurve treat as no data.
  layout.length = std::max(device.signalLength(), 0);
  layout.plotLeft = area.L;
  layout.plotRight = area.R;
  DataPixelBridge* time = manager.TimeBridge();
  if (time != nullptr) {
    // The function holds a plain pointer to the time axis, so a layout is for use at once and not
    // for keeping.
    layout.toPixel = [time](double u) { return time->DataToPixel(u); };
    layout.plotLeft = area.L + time->MarginStart * area.W();
  } else {
    // Without a time axis the data spans the whole area: with the left at 100 and a width of 800,
    // 0.25 lies at pixel 300.
    layout.toPixel = [area](double u) { return area.L + u * area.W(); };
  }
  const DeviceScreen& screen = manager.Screen;
  layout.plotRight = std::min(area.R, screen.View.SecondLeft);
  if (screen.View.Scale != nullptr) {
    // The middle of the vertical scale, 0.5, stands for amplitude 0; without a scale the area's
    // middle set above stays.
    const double zero = screen.View.Scale->DataToPixel(0.5);
    // The finite check has to come first, since clamp would let a NaN through.
    if (std::isfinite(zero)) layout.zeroLine = std::clamp(static_cast<float>(zero), area.T, area.B);
  }
  const SampleModifier& m = Tool().modifier;
  // Comes last because Place reads the length, the plot edges and toPixel.
  layout.Place(m.DestStart, m.DestEnd);
  return layout;
}

void ToolFrame::DragGrip(int grip, float dx) {
  SampleModifier& m = Tool().modifier;
  const ToolRegionLayout layout = CurrentLayout();
  DataPixelBridge* time = manager.TimeBridge();
  // |v| pixels in samples: the data position of the pixel |v| past the data's start.
  const auto samples = [&](double v) -> double {
    // The linear fallback divides by at least one pixel, so an empty plot causes no division by
    // zero.
    if (time == nullptr) return layout.length * std::fabs(v) / std::max(1.f, layout.plotRight - layout.plotLeft);
    // Measuring from the pixel of data 0 cancels the axis's offset. If 500 pixels show 1000
    // samples linearly, 5 pixels give 0.01 of the data, which is 10 samples.
    return layout.length * time->PixelToData(time->DataToPixel(0.0) + std::fabs(v));
  };
  const auto shift = [&](double delta, int kind, bool atStart) {
    if (delta == 0.0) return;
    // Shift may leave the modifier as it was. Comparing with a copy keeps such a step from setting
    // Changed, which the release reads as an edit.
    const SampleModifier before = m;
    m.Shift(delta, kind, atStart);
    if (!(m == before)) m.Changed = true;
  };
  if (correctionPending) {
    // A handle drag first trims the end opposite to the held one, if that end runs off the plot:
    // pulling either end handle cuts what lies left of the plot, pulling either start handle what
    // lies right of it.
    const bool fixStart = grip == ToolRegionLayout::Body || grip == ToolRegionLayout::TrimEnd ||
                          grip == ToolRegionLayout::StretchEnd;
    const bool fixEnd = grip == ToolRegionLayout::Body || grip == ToolRegionLayout::TrimStart ||
                        grip == ToolRegionLayout::StretchStart;
    if (fixStart && layout.startOverflow != 0.0)
      shift(samples(layout.startOverflow), SampleModifier::kSourceEdge, true);
    // The distances from samples() have no sign, so the end's is negated to pull it back to the
    // left, while the start's stays positive to move it right.
    if (fixEnd && layout.endOverflow != 0.0) shift(-samples(layout.endOverflow), SampleModifier::kSourceEdge, false);
    // Done once per gesture. The layout from before the trim still serves below, as the conversion
    // uses the length and the axis but not the piece's ends.
    correctionPending = false;
  }
  // samples() drops the sign, so it is put back here. A zero dx skips the round trip through the
  // axis, whose rounding could leave a tiny shift.
  const double h = dx == 0.f ? 0.0 : std::copysign(samples(dx), static_cast<double>(dx));
  switch (grip) {
    case ToolRegionLayout::Body: shift(h, SampleModifier::kMove, true); break;
    case ToolRegionLayout::TrimStart: shift(h, SampleModifier::kSourceEdge, true); break;
    case ToolRegionLayout::TrimEnd: shift(h, SampleModifier::kSourceEdge, false); break;
    case ToolRegionLayout::StretchStart: shift(h, SampleModifier::kDestEdge, true); break;
    case ToolRegionLayout::StretchEnd: shift(h, SampleModifier::kDestEdge, false); break;
    default: return;
  }
  Tool().needsUpdate = true;
  RedrawAll();
  ShowControlRows();
}

void ToolFrame::DrawRegion(IGfx& g) {
  const ToolRegionLayout layout = CurrentLayout();
  // Line widths follow the hub's unit: a unit of 30 gives edges of 1.5 pixels and a highlight of
  // 3. The edges below do not get thinner than one pixel.
  const float w = 0.05f * layout.unit;
  if (regionGrip == ToolRegionLayout::Body) {
    const IRECT body = layout.BodyRect();
    g.FillRoundRect(kToolHighlight, body, 0.2f * std::min(body.W(), body.H()));
  } else if (regionGrip != ToolRegionLayout::None) {
    const IRECT r = layout.HandleRect(static_cast<ToolRegionLayout::Grip>(regionGrip));
    g.DrawLine(kToolHighlight, r.MW(), r.T, r.MW(), r.B, nullptr, 2.f * w);
    // The grabbed edge shows the sampler's range arrows, as the sampler's own markers do.
    DrawRangeHandle(g, r.MW(), r.MH(), layout.unit);
  }
  // The line style shows the handles of HandleRect: solid where the edge stretches, dotted where
  // it trims.
  const float mid = layout.Mid();
  for (float x : {layout.xs, layout.xe}) {
    g.DrawLine(kToolLine, x, layout.zeroLine, x, mid, nullptr, std::max(w, 1.f));
    g.DrawDottedLine(kToolLine, x, mid, x, layout.bottom, nullptr, std::max(w, 1.f), 4.f);
  }
}

void ToolFrame::PlaceCurve() {
  const ToolRegionLayout layout = CurrentLayout();
  const SampleModifier& m = Tool().modifier;
  const double n = layout.length;
  // Takes the true ends, not the clamped xs and xe. A piece that runs off the plot thus keeps its
  // curve in proportion instead of squeezing it into the visible part.
  const float left = static_cast<float>(layout.toPixel(n > 0.0 ? m.DestStart / n : 0.0));
  const float right = static_cast<float>(layout.toPixel(n > 0.0 ? m.DestEnd / n : 0.0));
  float top = layout.top;
  // The curve must not reach above the split line. If that line lies below the zero line, the
  // rectangle gets height 0 rather than being turned over, and the width is guarded in the same
  // way.
  top = std::max(top, manager.Screen.SplitLine());
  if (chain.Plane.Layout != nullptr)
    chain.Plane.Layout->SetRect(IRECT(left, std::min(top, layout.zeroLine), std::max(right, left), layout.zeroLine),
                                true);
  chain.Redraw();
}

void ToolFrame::BuildOverlay() {
  overlay.Construct(manager.Hub, Tool().Name() + ":P_SampleControl");
  overlay.DrawStyle = false;
  Plane::Append(overlay.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g != nullptr) DrawRegion(*g);
  });
  Plane::Append(overlay.RemoteMouseOverFuncs, [this](IControl* c, Plane*, const IRECT&, float x, float y,
                                                     const IMouseMod& mod) {
    // The grip is frozen while dragging, so a pointer that runs ahead of the handle does not lose
    // it.
    if (!regionDragging) regionGrip = CurrentLayout().Hit(x, y);
    // The overlay covers the curve, so the editor learns of the pointer through this call.
    if (regionGrip == ToolRegionLayout::None && !regionDragging) chain.Plane.MouseOver(c, chain.Plane.Rect(), x, y, mod);
    overlay.Redraw();
  });
  Plane::Append(overlay.RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    regionGrip = ToolRegionLayout::None;
    overlay.Redraw();
  });
  // Looks the axis up anew for each event, since there may be none. The handlers copy this lambda
  // because the local is gone when they run.
  const auto workArea = [this]() -> Plane* {
    DataPixelBridge* time = manager.TimeBridge();
    return time != nullptr ? &time->Plane : nullptr;
  };
  overlay.RemotePreMouseDownFuncs.push_back(std::make_shared<PlaneMouseFunc>(
      [this, workArea](IControl* c, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
        if (mod.R) {
          if (Plane* view = workArea()) view->MouseDown(c, view->Rect(), x, y, mod);
          overlay.StopRemoteMouseDownFuncs = true;
          regionGrip = ToolRegionLayout::None;
          return;
        }
        // Tested again at the press, so the grip is right even if no hover came before it.
        regionGrip = CurrentLayout().Hit(x, y);
        if (regionGrip != ToolRegionLayout::None) {
          regionDragging = true;
          // Moving the body must not cut a piece that runs off the plot, so just the handles ask
          // for the correction.
          correctionPending = regionGrip != ToolRegionLayout::Body;
          return;
        }
        chain.Plane.MouseDown(c, chain.Plane.Rect(), x, y, mod);
        // The press went to the curve editor, so the overlay's other press functions are told to
        // stop.
        overlay.StopRemoteMouseDownFuncs = true;
      }));
  Plane::Append(overlay.RemoteMouseDragFuncs, [this, workArea](IControl* c, Plane*, const IRECT&, float x, float y,
                                                               float dx, float dy, const IMouseMod& mod) {
    if (mod.R) {
      if (Plane* view = workArea()) view->MouseDrag(c, view->Rect(), x, y, dx, dy, mod);
      // Dropping the grip keeps the piece still for the rest of a gesture in which the right
      // button joins in.
      regionGrip = ToolRegionLayout::None;
    } else if (regionDragging && regionGrip != ToolRegionLayout::None) {
      DragGrip(regionGrip, dx);
    } else {
      chain.Plane.MouseDrag(c, chain.Plane.Rect(), x, y, dx, dy, mod);
    }
    // Needed for every kind of drag: panning and zooming move the piece's pixels too, though its
    // samples stay the same.
    PlaceCurve();
  });
  Plane::Append(overlay.RemoteMouseUpFuncs, [this, workArea](IControl* c, Plane*, const IRECT&, float x, float y,
                                                             const IMouseMod& mod) {
    if (mod.R) {
      if (Plane* view = workArea()) view->MouseUp(c, view->Rect(), x, y, mod);
    }
    // An editor that is in the middle of a gesture has to get its release, wherever the pointer is
    // now.
    if (chain.Mode != kCurveModeIdle) chain.Plane.MouseUp(c, chain.Plane.Rect(), x, y, mod);
    ToolDevice& tool = Tool();
    // Changed has collected the gesture's real edits. It is read before it is cleared, so a press
    // that changed nothing does not count as one.
    tool.interacted = tool.modifier.Changed;
    tool.modifier.Changed = false;
    regionDragging = false;
  });
  overlay.RemotePreMouseDoubleFuncs.push_back(std::make_shared<PlaneMouseFunc>(
      [this](IControl* c, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
        // Uses the grip set by the last hover or press. A double click on a trim or stretch handle
        // does nothing.
        if (regionGrip == ToolRegionLayout::None) chain.Plane.MouseDouble(c, chain.Plane.Rect(), x, y, mod);
        else if (regionGrip == ToolRegionLayout::Body) Tool().ResetSample();
      }));
}

void ToolFrame::ShowControlRows() {
  if (!device.IsSelected()) return;
  // Starts after the spacer row, which is left as it is.
  for (size_t i = 1; i < rows.size(); ++i) {
    if (rows[i]) rows[i]->Hidden = false;
  }
  // Comes after the flags are set, so the table is laid out with the rows now shown.
  laneTable.UpdateVarRects();
  resetButton.Hide(false);
  invertButton.Hide(false);
}

void ToolFrame::AttachPlanes(IGfx* graphics, int z) {
  manager.Screen.LinkSkin("Devices.Tool.", {{&infoFill, "Info.BG"}, {&entryFill, "TextEntry.BG"}});
  overlay.Attach(graphics, z);
  // One step above the overlay, so the curve is drawn over the region's lines.
  chain.Plane.Attach(graphics, z + 1);
  const int table = laneTable.Plane.GetControlIndex();
  // The buttons lie over their table row, so they go just above the table; if it has no index yet,
  // -1 is passed instead.
  resetButton.Attach(graphics, table >= 0 ? table + 1 : -1);
  invertButton.Attach(graphics, table >= 0 ? table + 2 : -1);
  // A grip left from an earlier showing would be drawn highlighted before the pointer comes back.
  regionGrip = ToolRegionLayout::None;
}

void ToolFrame::DetachPlanes(IGfx* graphics) {
  overlay.Remove(graphics);
  chain.Plane.Remove(graphics);
  resetButton.Remove(graphics);
  invertButton.Remove(graphics);
}

void ToolFrame::UpdateBounds() {
  IRECT rect = manager.Screen.View.Rect;
  if (DataPixelBridge* time = manager.TimeBridge()) {
    const IRECT data = time->GetDataRect(false);
    // The overlay covers just what the view and the axis's data area share: a view of 0 to 800 and
    // data of 40 to 900 give 40 to 800.
    rect.L = std::max(rect.L, data.L);
    rect.R = std::min(rect.R, data.R);
  }
  if (overlay.Layout != nullptr) overlay.Layout->SetRect(rect, true);
  overlay.Redraw();
  PlaceCurve();
  ShowControlRows();
}

void ToolFrame::OnIdleGui() { chain.OnIdle(); }

void ToolFrame::SetHidden(bool hide) {
  // Table rows are not touched here. For a selected device, ShowControlRows shows the buttons
  // again, and UpdateBounds calls it.
  resetButton.Hide(hide);
  invertButton.Hide(hide);
}

void ToolFrame::SetOpacity(float opacity) {
  // Full opacity is exactly 1, so any fade, however slight, also makes the curve and the overlay
  // inactive.
  const bool full = opacity == 1.f;
  chain.SetActive(full, opacity);
  overlay.SetActive(full, opacity, full);
}

}  // namespace VELMOR
