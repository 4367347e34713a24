// Thread: ui. The multiband's frame; see MultibandFrame.h.
#include "frames/MultibandFrame.h"

#include <algorithm>
#include <cmath>

#include "devices/effects/ButterworthSplit.h"
#include "engine/DeviceManager.h"
#include "foundation/TransportRates.h"
#include "frames/EffectFrameParts.h"
#include "graphics/IGfx.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IRECT;

namespace {

// Draws three band responses on a logarithmic frequency axis and turns horizontal drags into
// crossover changes. Drawing and dragging share one pair of axis mappings, so a crossover line is
// grabbed at the x where it is drawn. The split frequencies live in the model's lanes: a drag
// writes a lane, then calls the model's update request, which the constructor has wrapped so that
// it also redraws the editor. That wrapper points at the frame, so the destructor has to put the
// saved request back.
constexpr double kMultibandLowest = 20.0;
constexpr double kMultibandHighest = 20000.0;

// A zero, negative, infinite or NaN rate falls back to 44100, so the filter design gets a positive
// finite number. The relaxed load suffices because this single value is all that is read.
double MultibandFrameRate() {
  const double fs = TransportRates::SampleRate.load(std::memory_order_relaxed);
  return fs > 0.0 && std::isfinite(fs) ? fs : 44100.0;
}

}  // namespace

MultibandFrame::MultibandFrame(MultibandDevice& modelIn, DeviceManager& managerIn)
    : DeviceFrameFor(modelIn, managerIn) {
  editor.Construct(manager.Hub, "MULTIBAND:UI", -1);
  editor.DrawStyle = false;
  Plane::Append(editor.RemoteDrawFuncs, [this](ikit::igfx::IGfx* g, ikit::igfx::IControl*, Plane*, const IRECT&) {
    if (g != nullptr) DrawBands(*g);
  });
  Plane::Append(editor.RemoteMouseDragFuncs, [this](ikit::igfx::IControl*, Plane*, const IRECT&, float x, float, float,
                                                     float, const ikit::igfx::IMouseMod& mod) {
    // The right button is forwarded to the view port, so a right drag must not move a crossover as
    // well.
    if (!mod.R) DragTo(x);
  });
  headerIcon = [this](ikit::igfx::IGfx& g, const IRECT& r) { DrawIcon(g, r); };
  ForwardRightButtonToViewPort(editor, manager);
  modelUpdate = model.requestUpdate;
  // The wrapper keeps its own copy of the earlier request and tests it first, since calling an
  // empty std::function throws.
  model.requestUpdate = [previous = modelUpdate, this] {
    if (previous) previous();
    editor.Redraw();
  };
}

MultibandFrame::~MultibandFrame() { model.requestUpdate = modelUpdate; }

// The position is the ratio of logarithms: 200 Hz on a 0 to 300 axis is log(10) / log(1000), a
// third of the way, so x = 100. The floor of 1e-9 keeps the logarithm finite for zero or negative
// input; results outside the edges are not clamped.
float MultibandFrame::FrequencyToX(double hz, float left, float right) {
  const double span = std::log(kMultibandHighest) - std::log(kMultibandLowest);
  return left + static_cast<float>((std::log(std::max(hz, 1e-9)) - std::log(kMultibandLowest)) / span) * (right - left);
}

// Inverse of FrequencyToX: x = 200 on a 0 to 300 axis gives 2000 Hz. The minimum width prevents a
// division by zero, and an x beyond the edges gives a frequency beyond the axis, which is why
// DragTo clamps.
double MultibandFrame::XToFrequency(float x, float left, float right) {
  const double span = std::log(kMultibandHighest) - std::log(kMultibandLowest);
  return std::exp((x - left) / std::max(right - left, 1e-6f) * span + std::log(kMultibandLowest));
}

void MultibandFrame::DragTo(float x) {
  const IRECT r = editor.Rect();
  const double hz = std::clamp(XToFrequency(x, r.L, r.R), kMultibandLowest, kMultibandHighest);
  const float low = FrequencyToX(model.splitLowLane->Value, r.L, r.R);
  const float high = FrequencyToX(model.splitHighLane->Value, r.L, r.R);
  // With the lines at x = 100 and x = 200, a pointer at 140 is 40 from the low one and 60 from the
  // high one, so Split Low moves.
  LaneModel* lane = std::fabs(x - low) < std::fabs(x - high) ? model.splitLowLane : model.splitHighLane;
  lane->SetShownValue(hz);
  model.requestUpdate();
}

void MultibandFrame::DrawBands(ikit::igfx::IGfx& g) {
  if (opacity <= 0.01f || model.splitLowLane == nullptr || model.splitHighLane == nullptr) return;
  const IRECT r = editor.Rect();
  if (r.W() <= 0.f) return;
  const ikit::igfx::IBlend blend(ikit::igfx::kBlendDefault, opacity);
  const double fs = MultibandFrameRate();
  const double splitLow = model.splitLowLane->Value, splitHigh = model.splitHighLane->Value;
  const auto lowPass1 = ButterworthSection::Design(splitLow, fs, true);
  const auto highPass1 = ButterworthSection::Design(splitLow, fs, false);
  const auto lowPass2 = ButterworthSection::Design(splitHigh, fs, true);
  const auto highPass2 = ButterworthSection::Design(splitHigh, fs, false);
  const IColor colors[3] = {bandColors[0].GetColor(), bandColors[1].GetColor(), bandColors[2].GetColor()};
  float lastX = 0.f, lastY[3] = {};
  bool started = false;
  for (float x = r.L; x < r.R; x += 2.f) {
    const double hz = XToFrequency(x, r.L, r.R);
    const double h1 = highPass1.Magnitude(hz, fs);
    // The upper two bands share the first high pass: mid is what then passes the second low pass,
    // high what then passes the second high pass.
    const double band[3] = {lowPass1.Magnitude(hz, fs), h1 * lowPass2.Magnitude(hz, fs), h1 * highPass2.Magnitude(hz, fs)};
    for (int b = 0; b < 3; ++b) {
      // The height follows the squared magnitude: a gain of 1 touches the top, a gain of 0.5
      // reaches a quarter of the height.
      const float y = r.B - r.H() * static_cast<float>(band[b] * band[b]);
      // The first column has no earlier point to join, so it only stores its values.
      if (started) g.DrawLine(colors[b], lastX, lastY[b], x, y, &blend, 2.f);
      lastY[b] = y;
    }
    lastX = x;
    started = true;
  }
  const float lowX = FrequencyToX(splitLow, r.L, r.R), highX = FrequencyToX(splitHigh, r.L, r.R);
  for (float x : {lowX, highX}) g.DrawLine(IColor(255, 255, 255, 255), x, r.T, x, r.B, &blend, 1.f);
  // Each band's name at its left edge, where the band is wide enough for it.
  const ikit::igfx::IText style(12.f, IColor(255, 240, 240, 240), "Roboto-Regular", ikit::igfx::kAlignNear,
                                ikit::igfx::kVAlignTop);
  const auto label = [&](const char* name, float from, float to) {
    IRECT bounds;
    const float width = g.MeasureText(style, name, bounds);
    // A name 30 wide needs a band wider than 40; a band of zero or negative width gets no name.
    if (to - from <= width + 10.f) return;
    g.DrawMultiLineText(style, name, IRECT(from + 5.f, r.T + 10.f, from + 5.f + width + 4.f, r.T + 30.f), &blend);
  };
  label("Low", r.L, lowX);
  label("Mid", lowX, highX);
  label("High", highX, r.R);
}

void MultibandFrame::DrawIcon(ikit::igfx::IGfx& g, const IRECT& r) {
  g.FillRect(IColor(255, 0, 0, 0), r);
  const int current = model.CurrentBand();
  for (int i = 0; i < 3; ++i) {
    const float left = r.L + float(i) * r.W() / 3.f;
    // The last box takes the outer edge itself, so rounding in the thirds cannot leave a gap at
    // the right.
    const float right = i == 2 ? r.R : r.L + float(i + 1) * r.W() / 3.f;
    const IRECT box(left, r.T, right, r.B);
    g.FillRect(i == current ? activeBand.GetColor() : IColor(255, 0x33, 0x33, 0x33), box);
    g.DrawRect(IColor(255, 0, 0, 0), box, nullptr, 1.f);
  }
  g.DrawRect(IColor(255, 127, 127, 127), r, nullptr, 1.f);
}

// The colours are linked even without graphics; only the plane needs them.
void MultibandFrame::AttachPlanes(ikit::igfx::IGfx* graphics, int z) {
  manager.Screen.LinkSkin("Devices.Multiband.", {{&bandColors[0], "Band.Low"},
                                                 {&bandColors[1], "Band.Mid"},
                                                 {&bandColors[2], "Band.High"},
                                                 {&activeBand, "Meter.Active"}});
  if (graphics != nullptr) editor.Attach(graphics, z + 1);
}

void MultibandFrame::DetachPlanes(ikit::igfx::IGfx* graphics) {
  if (graphics != nullptr) editor.Remove(graphics);
}

void MultibandFrame::UpdateBounds() {
  const IRECT area = GetDrawRect(true, true, true, true);
  // An empty area leaves the editor's last rectangle in place.
  if (area.W() <= 0.f || area.H() <= 0.f) return;
  editor.Layout->Rect = area;
  editor.Redraw();
}

// An inactive editor stays visible: it is dimmed to 0.2 and lets go of the mouse. This uses the
// plane's own opacity, separate from the frame's value that DrawBands blends with.
void MultibandFrame::SetHidden(bool inactive) {
  editor.Hide(false);
  editor.Opacity = inactive ? 0.2f : 1.f;
  editor.SetIgnoreMouse(inactive);
}

void MultibandFrame::SetOpacity(float value) {
  opacity = value;
  editor.Redraw();
}

}  // namespace VELMOR
