// The wave selector's grab plane: geometry, drawing and the pointer.
// Thread: ui (see WaveSelectorFrame.h).
#include "frames/WaveSelectorFrame.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/DeviceManager.h"
#include "frames/EffectFrameParts.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

// Reach in pixels to either side of a bar within which the pointer counts as on it: the size unit,
// but at least 1, so that a tiny unit still leaves bars that can be caught.
float WaveGrabLayout::Tolerance() const { return std::max(unit, 1.f); }

// A twentieth of the size unit in whole pixels, at least 1: unit 40 gives 2, while unit 8 gives
// 0.4, which rounds to 0 and is raised to 1 so that the bar stays visible.
float WaveGrabLayout::BarWidth() const { return std::max(std::round(0.05f * unit), 1.f); }

// The first match wins, not the nearest: where two bars of a band lie within the tolerance of each
// other, the one tested earlier is taken. The bands share the edge yr, where the blend bars win.
// With top 0 and split 50, yr is 37.5: y = 20 can only hit a range bar, y = 45 only a blend bar,
// and y = 60 nothing.
WaveGrab::Handle WaveGrabLayout::Hit(const WaveGrab& grab, float x, float y) const {
  const float yr = RangeBottom();
  const auto near = [&](double position) {
    return std::fabs(static_cast<double>(x) - toPixel(position)) <= static_cast<double>(Tolerance());
  };
  const bool inBlend = y >= yr && y <= split;
  const bool inRange = y >= top && y <= yr;
  if (inBlend && near(grab.blendStart)) return WaveGrab::BlendStart;
  if (inBlend && near(grab.blendEnd)) return WaveGrab::BlendEnd;
  if (inRange && near(grab.WaveStart)) return WaveGrab::Start;
  if (inRange && near(grab.WaveEnd)) return WaveGrab::End;
  return WaveGrab::None;
}

WaveSelectorFrame::WaveSelectorFrame(WaveSelectorDevice& modelIn, DeviceManager& managerIn)
    : DeviceFrameFor(modelIn, managerIn) {
  grabPlane.Construct(manager.Hub, device.Name() + ":P_WaveGrab");
  grabPlane.DrawStyle = false;  // the waveform below stays visible
  InstallHandlers();
  AddPanelRows();
  // A published render brings the cycle and the cut back: the chain's view
  // and the markers are drawn again.
  modelRendered = device.onDesignerRendered;
  // The handler found on the device runs first, then the redraws, so the drawing follows the
  // model's own step. It is called without a check and std::function throws when empty, so the
  // device must already hold a handler when the frame is built.
  device.onDesignerRendered = [this] {
    modelRendered();
    if (DataPixelBridge* axis = TimeAxis()) axis->Plane.Redraw();
    manager.Screen.RedrawDeviceDrawings();
    grabPlane.Redraw();
  };
}

// Puts the device's own handler back, because the one installed by the constructor captures this
// frame.
WaveSelectorFrame::~WaveSelectorFrame() { device.onDesignerRendered = modelRendered; }

DataPixelBridge* WaveSelectorFrame::TimeAxis() const {
  return manager.TimeBridge();
}

// Built afresh for each drawing and each hit test, so both see the same geometry. The mapping
// holds a plain pointer to the time axis: use the result at once and do not store it.
WaveGrabLayout WaveSelectorFrame::CurrentLayout() const {
  WaveGrabLayout layout;
  const IRECT r = grabPlane.Rect();
  layout.left = r.L;
  layout.top = r.T;
  layout.right = r.R;
  layout.bottom = r.B;
  layout.split = 0.5f * (r.T + r.B);
  // Without this the split is the middle of the plane. The screen's split line counts only once it
  // has been laid out, and is clamped so that the bands stay inside the plane.
  if (Selector().grab.followSplit && manager.Screen.SplitLaidOut)
    layout.split = std::clamp(manager.Screen.SplitLine(), r.T, r.B);
  layout.unit = SizeUnitOf(manager.Hub, 1.f);
  // With a time axis the bars follow its mapping. Without one the positions 0 to 1 spread over the
  // plane's width: from 100 to 300 pixels, position 0.25 lies at 150.
  if (DataPixelBridge* axis = TimeAxis()) layout.toPixel = [axis](double p) { return axis->DataToPixel(p); };
  else layout.toPixel = [r](double p) { return r.L + p * (r.R - r.L); };
  return layout;
}

void WaveSelectorFrame::DrawGrab(IGfx& g) {
  WaveGrab& grab = Selector().grab;
  // Must come before the table of bars below, which copies the blend positions.
  grab.UpdateBlendMarkers(0);
  const WaveGrabLayout layout = CurrentLayout();
  const float w = layout.BarWidth();
  const auto bar = [&](double position, float top, float bottom, float width, const IColor& color) {
    const float x = static_cast<float>(layout.toPixel(position));
    g.FillRoundRect(color, IRECT(x - 0.5f * width, top, x + 0.5f * width, bottom), 0.5f * width);
  };
  const struct {
    WaveGrab::Handle handle;
    double position;
    bool range;
  } bars[] = {{WaveGrab::Start, grab.WaveStart, true},
              {WaveGrab::End, grab.WaveEnd, true},
              {WaveGrab::BlendStart, grab.blendStart, false},
              {WaveGrab::BlendEnd, grab.blendEnd, false}};
  for (const auto& b : bars) {
    // The handle's value indexes hovered and dragging, as it does in the pointer handlers, so the
    // two must stay in step.
    const size_t i = static_cast<size_t>(b.handle);
    const bool lit = grab.hovered[i] || grab.dragging[i];
    const IColor color = lit ? grab.highlightColor.GetColor() : b.range ? grab.rangeColor.GetColor()
                                                                        : grab.blendColor.GetColor();
    if (b.range) bar(b.position, layout.top, layout.RangeBottom(), lit ? 2.f * w : w, color);
    else bar(b.position, layout.RangeBottom(), layout.split, lit ? 2.f * w : w, color);
  }
  if (grab.CutAtZeroCrossing) {
    const IColor green(255, 0, 255, 0);
    bar(grab.cutStart, layout.split, layout.bottom, w, green);
    bar(grab.cutEnd, layout.split, layout.bottom, w, green);
  }
}

// The left-button handlers share one gesture through the grab's dragging flags: press sets at most
// one, drag and release act while it is set, and release clears it.
void WaveSelectorFrame::InstallHandlers() {
  // Right-button gestures and the wheel pan and zoom the designer chain's view.
  ForwardRightButtonToViewPort(grabPlane, manager);
  ForwardWheelToViewPort(grabPlane, manager);
  Plane::Append(grabPlane.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g != nullptr) DrawGrab(*g);
  });
  Plane::Append(grabPlane.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                       const IMouseMod& mod) {
    if (!mod.L) return;
    WaveGrab& grab = Selector().grab;
    // Cleared before the hit test, so that a press beside the bars leaves no flag from an earlier
    // gesture.
    grab.dragging.fill(false);
    const WaveGrab::Handle hit = CurrentLayout().Hit(grab, x, y);
    if (hit != WaveGrab::None) grab.dragging[static_cast<size_t>(hit)] = true;
  });
  Plane::Append(grabPlane.RemoteMouseDragFuncs, [this](IControl*, Plane*, const IRECT&, float x, float, float, float,
                                                       const IMouseMod& mod) {
    if (!mod.L) return;
    DataPixelBridge* axis = TimeAxis();
    // Callbacks (renders) only once the drag has left the click radius.
    if (axis != nullptr) Selector().grab.Drag(axis->PixelToData(x), grabPlane.MovedBeyondClick);
    grabPlane.Redraw();
  });
  Plane::Append(grabPlane.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float x, float,
                                                     const IMouseMod& mod) {
    if (!mod.L) return;
    WaveGrab& grab = Selector().grab;
    // Applies the final pointer position, with the callbacks off. It has to run before the flags
    // are cleared on the next line, as they tell which bar is held.
    if (DataPixelBridge* axis = TimeAxis()) grab.Drag(axis->PixelToData(x), false);
    grab.dragging.fill(false);
    // The flag is reset before the call, so one changed gesture gives one onRelease and a plain
    // click on a bar that moved nothing gives none.
    if (grab.changed) {
      grab.changed = false;
      grab.onRelease();
    }
    grabPlane.Redraw();
  });
  Plane::Append(grabPlane.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                       const IMouseMod&) {
    WaveGrab& grab = Selector().grab;
    // Rebuilt on each move with the hit test that a press uses, so the highlighted bar is the one
    // a press would take.
    grab.hovered.fill(false);
    const WaveGrab::Handle hit = CurrentLayout().Hit(grab, x, y);
    if (hit != WaveGrab::None) grab.hovered[static_cast<size_t>(hit)] = true;
    grabPlane.Redraw();
  });
}

void WaveSelectorFrame::AddPanelRows() {
  WaveSelectorDevice& model = Selector();
  if (VarTable::RowPtr space = laneTable.AddEmptyVar(1.f, 1.f)) space->Length = 0.4;
  cutRow = laneTable.AddBoolVar("Cut at ZC", &model.grab.CutAtZeroCrossing);
  if (cutRow && cutRow->Variable) {
    cutRow->HeightScale = 0.6;  // the switch fills 0.6 of its row, centred
    // Flipping the switch runs the same onRelease as a finished drag that changed the grab.
    cutRow->Variable->Changer.OnChange = [&model = model] { model.grab.onRelease(); };
    cutRow->Variable->SetToolTip(
        "Cut at Zero Crossing:<br>- On: Searches for the zero crossings closest to the left and right selection "
        "grabbers<br>- Off: Cuts the wave directly where the selection grabbers are");
  }
  wavePanel = std::make_shared<WaveSettingsPanel>();
  wavePanel->construct(manager.Hub, "WS_WaveGUI", &model.grab.wave, PlaneStyle());
  wavePanel->SetToolTip(WaveSettingsPanel::kWaveHelp);
  // The blend options move the blend bars, so the markers are recomputed before the redraw.
  wavePanel->OnChange = [this, &model = model] {
    model.grab.UpdateBlendMarkers(0);
    model.interacted = true;
    grabPlane.Redraw();
  };
  panelRow = laneTable.AddVariable("WS_WaveGUI", wavePanel, -1, nullptr, false);
  if (panelRow) panelRow->Length = 5.0;
}

void WaveSelectorFrame::OnIdleGui() {
  if (wavePanel) wavePanel->UpdateFromWaves();
}

void WaveSelectorFrame::AttachPlanes(IGfx* graphics, int z) {
  WaveGrab& grab = Selector().grab;
  const DeviceScreen& screen = manager.Screen;
  screen.LinkSkin(grab.blendColor, "Devices.WaveSelector.Blend");
  screen.LinkSkin(grab.rangeColor, "Devices.WaveSelector.StartEnd");
  screen.LinkSkin(grab.highlightColor, "Devices.WaveSelector.Highlight");
  grabPlane.Attach(graphics, z + 1);
}

void WaveSelectorFrame::DetachPlanes(IGfx* graphics) { grabPlane.Remove(graphics); }

// The sides come from the time axis and the height from the view. Without an axis the plane covers
// the whole view, which fits the fallback mapping in CurrentLayout.
void WaveSelectorFrame::UpdateBounds() {
  DataPixelBridge* axis = TimeAxis();
  IRECT rect = manager.Screen.View.Rect;
  if (axis != nullptr) {
    const IRECT data = axis->GetDataRect(true);
    rect.L = data.L;
    rect.R = data.R;
  }
  grabPlane.Layout->SetRect(rect, true);
  grabPlane.Redraw();
}

void WaveSelectorFrame::SetHidden(bool hide) {
  SetOpacity(hide ? 0.f : 1.f);
  grabPlane.Hide(hide);
}

// Only an opacity of exactly 1 passes the two flags as true; at 0.5 both are false. SetHidden
// comes through here too, so showing the frame again sets full opacity, whatever it was before.
void WaveSelectorFrame::SetOpacity(float opacity) {
  grabPlane.SetActive(opacity == 1.f, opacity, opacity == 1.f);
}

}  // namespace VELMOR
