// Thread: ui. The filter's frame; see FilterFrame.h.
#include "frames/FilterFrame.h"

#include <algorithm>
#include <cmath>

#include "core/Tuning.h"
#include "devices/effects/FilterBiquad.h"
#include "engine/DeviceManager.h"
#include "foundation/TransportRates.h"
#include "frames/EffectFrameParts.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "planes/Hub.h"
#include "planes/Variable.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IRECT;

namespace {

// Draws the filter's frequency response and ties the frame to its device. The constructor sets up
// the planes and replaces two of the model's callbacks, which the destructor puts back. From then
// on a lane edit runs through the wrapped update request, which also redraws the display. The
// display's draw handler and the header icon share DrawResponse, which reads the model's lanes
// afresh at each call. UpdateBounds has to place the display first, since an empty rectangle draws
// nothing.
const IColor kResponseColor(255, 0x00, 0xff, 0x99);

// A zero, negative, infinite or NaN rate falls back to 44100, so that the design and the frequency
// limit in DrawResponse get a usable number.
double FilterFrameRate() {
  const double fs = TransportRates::SampleRate.load(std::memory_order_relaxed);
  return fs > 0.0 && std::isfinite(fs) ? fs : 44100.0;
}

}  // namespace

FilterFrame::FilterFrame(FilterDevice& modelIn, DeviceManager& managerIn) : DeviceFrameFor(modelIn, managerIn) {
  VELMOR::Hub* hub = manager.Hub;
  modelPitch = model.concertPitch;
  // Without a hub the model keeps its own pitch. With one, the lambda looks the tuning up at each
  // call, so a later change of A4 is picked up.
  if (hub != nullptr) model.concertPitch = [hub] { return hub->Tune != nullptr ? hub->Tune->A4 : 440.0; };

  keyboard.Construct(hub, "FILT:KB");
  keyboard.SetKeys(128, 0.0);
  keyboard.Settings.FrequencyGrid = false;
  keyboard.Settings.Active = false;
  keyboard.SetActive(false);

  display.Construct(hub, "FILT:UI", -1);
  display.DrawStyle = false;
  Plane::Append(display.RemoteDrawFuncs, [this](ikit::igfx::IGfx* g, ikit::igfx::IControl*, Plane*, const IRECT&) {
    if (g != nullptr) DrawResponse(*g, display.Rect(), 2.f, 2.f, true, opacity);
  });
  headerIcon = [this](ikit::igfx::IGfx& g, const IRECT& r) { DrawResponse(g, r, 1.f, 1.f, false, 1.f); };
  ForwardRightButtonToViewPort(display, manager);

  // The order is the device's own state: an edit asks for a render and is a
  // user edit (an undo step), as a lane's is.
  orderRow = laneTable.AddIntVar("Order", &model.order, FilterDevice::kMinOrder, FilterDevice::kMaxOrder, 1, 0);
  if (orderRow && orderRow->Variable) {
    orderRow->Variable->Changer.OnChange = [&model = model, this] {
      model.interacted = true;
      model.requestUpdate();
      display.Redraw();
    };
  }
  // Every lane edit redraws the display.
  modelUpdate = model.requestUpdate;
  // The model's own request runs first, then the redraw. The Order row's handler reads
  // model.requestUpdate when it fires, so it goes through this wrapper too, although it was
  // installed earlier.
  model.requestUpdate = [previous = modelUpdate, this] {
    if (previous) previous();
    display.Redraw();
  };
}

// The wrapped request captures this; left in the model, it would redraw a destroyed display.
FilterFrame::~FilterFrame() {
  model.requestUpdate = modelUpdate;
  model.concertPitch = modelPitch;
}

// Designs one section and multiplies its level in dB by the order, as for that many equal sections
// in series. A section at -3 dB with order 4 gives -12 dB, so v = (-12 + 24) / 48 = 0.25, a
// quarter of the way up r.
void FilterFrame::DrawResponse(ikit::igfx::IGfx& g, const IRECT& r, float step, float thickness, bool lines,
                               float weight) {
  // An empty width has to stop here, because the loop divides by it.
  if (weight <= 0.01f || r.W() <= 0.f) return;
  if (model.freqLane == nullptr || model.qLane == nullptr || model.filterGainLane == nullptr || model.typeLane == nullptr)
    return;
  if (lines && model.order < 1) model.order = 1;
  const int order = std::max(model.order, 1);
  const FilterKeyAxis axis = model.Axis();
  const double position = std::clamp(model.freqLane->Value, 0.0, 1.0);
  const double fs = FilterFrameRate();
  FilterBiquad section;
  section.Design(fs, model.TypeIndex(), axis.PositionToHz(position), model.qLane->Value, model.filterGainLane->Value);
  const ikit::igfx::IBlend blend(ikit::igfx::kBlendDefault, weight);
  bool started = false;
  float lastX = 0.f, lastY = 0.f;
  for (float x = r.L; x < r.R; x += step) {
    const double hz = axis.PositionToHz((x - r.L) / r.W());
    // Frequencies above 0.49 of the rate are read at that limit (21609 Hz at 44100), so the curve
    // runs level there instead of crossing the Nyquist frequency. The 1e-10 below keeps the
    // logarithm finite at magnitude 0.
    const double m = section.MagnitudeAt(std::min(hz, 0.49 * fs), fs);
    const double v = std::clamp((20.0 * std::log10(m + 1e-10) * order + 24.0) / 48.0, 0.0, 1.0);
    const float y = r.B - r.H() * static_cast<float>(v);
    if (started) g.DrawLine(kResponseColor, lastX, lastY, x, y, &blend, thickness);
    started = true;
    lastX = x;
    lastY = y;
  }
  if (!lines) return;
  const float marker = r.L + r.W() * static_cast<float>(axis.HzToPosition(axis.PositionToHz(position)));
  g.DrawLine(IColor(255, 255, 255, 255), marker, r.T, marker, r.B, &blend, 1.f);
  // 0 dB maps to (0 + 24) / 48 = 0.5, hence the middle height.
  g.DrawLine(IColor(64, 255, 255, 255), r.L, r.MH(), r.R, r.MH(), &blend, 1.f);
}

void FilterFrame::AttachPlanes(ikit::igfx::IGfx* graphics, int z) {
  if (graphics == nullptr) return;
  display.Attach(graphics, z + 1);
  keyboard.Plane.Attach(graphics, z + 2);
}

void FilterFrame::DetachPlanes(ikit::igfx::IGfx* graphics) {
  if (graphics == nullptr) return;
  display.Remove(graphics);
  keyboard.Plane.Remove(graphics);
}

void FilterFrame::UpdateBounds() {
  const DataPixelBridge* device = manager.TimeBridge();
  const DataPixelBridge* pitch = manager.Screen.View.Pitch;
  if (device != nullptr && pitch != nullptr) {
    // In the main window the keys stand upright where its keyboard strip
    // is (a selected oscillator's keyboard covers them), low notes at the
    // bottom, and the response fills the device's data area.
    display.Layout->SetRect(device->GetDataRect(true), true);
    keyboard.Settings.Angle = 90;
    keyboard.Plane.Layout->SetRect(pitch->GetDataRect(true), true);
  } else {
    // Without it the keys lie along the bottom of the device's drawing
    // area, low notes on the left, in a strip of 8 % of its height.
    const IRECT area = GetDrawRect(true, true, true, true);
    if (area.W() <= 0.f || area.H() <= 0.f) return;
    // The strip is at least 12 pixels: a height of 100 gives 8 and is raised to 12, a height of
    // 310 gives 24.
    const float strip = std::max(12.f, std::trunc(0.08f * area.H()));
    display.Layout->SetRect(IRECT(area.L, area.T, area.R, area.B - strip), true);
    keyboard.Settings.Angle = 180;
    keyboard.Plane.Layout->SetRect(IRECT(area.L, area.B - strip, area.R, area.B), true);
  }
  display.Redraw();
  keyboard.Plane.Redraw();
}

// The display stays visible but dimmed and without mouse input. This opacity is the plane's; the
// frame's own, set by SetOpacity, is the weight DrawResponse blends with.
void FilterFrame::SetHidden(bool inactive) {
  display.Hide(false);
  display.Opacity = inactive ? 0.2f : 1.f;
  display.SetIgnoreMouse(inactive);
}

void FilterFrame::SetOpacity(float value) {
  opacity = value;
  display.Redraw();
}

}  // namespace VELMOR
