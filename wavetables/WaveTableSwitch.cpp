// The wave-table switch: its buttons, layout, target checks and drawing.
// Thread: ui (see WaveTableSwitch.h).
#include "wavetables/WaveTableSwitch.h"

#include <algorithm>
#include <cmath>

#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "engine/DeviceFrame.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "wavetables/EditorToolTip.h"
#include "widgets/WidgetGeometry.h"
#include "wavetables/WaveTableDevice.h"
#include "wavetables/WaveTableEditorGUI.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::ILayerPtr;
using ikit::igfx::IMouseMod;
using ikit::igfx::IPattern;

// Draws the wave being designed as a thumbnail, marks the target device and wave, and turns clicks
// into requests. The mouse callbacks set flags and button state, and OnIdle carries the requests
// out later, so a click never swaps chains from inside its own callback. The target is held as
// weak pointers and is also looked up again in the main chain's device list and the table's wave
// list, because an object can still be alive after it has left its list. Construct must run first,
// since it stores the hub, the chains and the hooks that the other methods read.
WaveTableSwitch::WaveTableSwitch() {
  Thumbnail.Color = IColor(255, 255, 255, 255);
  Thumbnail.Thickness = 1.f;
  Thumbnail.FadeByDistance = false;
  Thumbnail.FadeBase = 0.25f;
  Thumbnail.Id = -1;
}

// The switch gets two states, 0 for main edit and 1 for the designer, while the arrows get one.
// The callbacks capture this, so the object must stay at its address for as long as the buttons
// can call back.
void WaveTableSwitch::Construct(VELMOR::Hub* hub, MainLinks links) {
  Hub = hub;
  Main = std::move(links);
  const PlaneStyle style(0.1f, IColor(255, 50, 50, 50), IBlend(0, 1.f));
  WTSwitch.Construct(hub, "WTSwitch", -1, nullptr, &style, nullptr, false);
  WTSwitch.SetStateStyles(2, &style);
  WTPrev.Construct(hub, "WTPrev", -1, nullptr, &style, nullptr, false);
  WTPrev.SetStateStyles(1, &style);
  WTNext.Construct(hub, "WTNext", -1, nullptr, &style, nullptr, false);
  WTNext.SetStateStyles(1, &style);
  for (Button* button : {&WTSwitch, &WTPrev, &WTNext}) {
    // Texts are cleared and DrawStyle is turned off because DrawSwitch and DrawArrow do the
    // painting through the draw callbacks.
    for (PlaneStyle& state : button->States) state.Text.clear();
    button->DrawStyle = false;
  }

  Plane::Append(WTSwitch.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane* plane, const IRECT& r) {
    if (g != nullptr) DrawSwitch(*g, *plane, r);
  });
  Plane::Append(WTSwitch.RemoteOnResizeFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) { PlaceArrows(); });
  // The button's own release has already moved its state on.
  Plane::Append(WTSwitch.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    const int state = WTSwitch.GetState();
    // Folds any non-zero state to 1, because the rest of the class tests for the designer mode
    // with == 1.
    WTSwitch.SetState(state != 0 ? 1 : 0);
    if (state != 0) OpenRequest = true;
    else CloseRequest = true;
    // Marks a change made by the user's click. SetEditTarget and StringToState leave this flag
    // alone, so the openings they ask for do not commit state through CommitIfChanged.
    Changed = true;
  });
  Plane::Append(WTSwitch.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT& r, float x, float y,
                                                      const IMouseMod&) { ShowEditorToolTip(Hub, r, kSwitchTip, x, y); });
  for (Button* arrow : {&WTPrev, &WTNext}) {
    // The direction is captured by value because the loop variable is gone by the time a callback
    // runs.
    const bool forward = arrow == &WTNext;
    Plane::Append(arrow->RemoteMouseUpFuncs, [this, forward](IControl*, Plane*, const IRECT&, float, float,
                                                             const IMouseMod&) {
      // One flag and one direction are kept, not a queue: two clicks before the next idle step
      // give one step, in the direction of the later click.
      StepRequest = true;
      StepForward = forward;
    });
    Plane::Append(arrow->RemoteDrawFuncs, [this, forward](IGfx* g, IControl*, Plane* plane, const IRECT& r) {
      // The angle also tells DrawArrow which button it paints: 90 is WTNext and 270 is WTPrev.
      if (g != nullptr) DrawArrow(*g, *plane, r, forward ? 90.f : 270.f);
    });
  }
}

// The right edge follows the table of the chain that the button state names, while top and bottom
// come from the main table in both modes.
void WaveTableSwitch::UpdateBounds() {
  if (Main.MainChain == nullptr || Main.DesignerChain == nullptr) return;
  const IRECT c = Main.MainChain->Table.Plane.Rect();
  const IRECT a = WTSwitch.GetState() == 1 ? Main.DesignerChain->Table.Plane.Rect() : c;
  const IRECT p = Main.PresetBarRect();
  // The preset bar's top offset doubles as the side gap, and the switch starts a quarter of the
  // way down the table. With a bar ending at 300 with top 5, and a table with left 400, top 0 and
  // bottom 100, the result is left 305, top 25, right 395, bottom 100.
  WTSwitch.Layout->SetRect(IRECT(p.R + p.T, c.T + 0.25f * (c.B - c.T), a.L - p.T, c.B), true);
  // The resize callback runs only while the switch is on screen.
  PlaceArrows();
}

// For a switch from 305 to 395 the width is 90, so WTPrev covers 305 to 323 and WTNext covers 377
// to 395.
void WaveTableSwitch::PlaceArrows() {
  const IRECT r = WTSwitch.Rect();
  WTPrev.Layout->SetRect(IRECT(r.L, r.T, r.L + 0.2f * r.W(), r.B), true);
  WTNext.Layout->SetRect(IRECT(r.R - 0.2f * r.W(), r.T, r.R, r.B), true);
}

// The order of the chain is kept, so a position in the result is an index among devices of one
// type. An oscillator listed after two distortions still has index 0. The saved edit state relies
// on this numbering.
std::vector<ThumpkinDevice*> WaveTableSwitch::DevicesOf(ThumpkinDevice::Type type) const {
  std::vector<ThumpkinDevice*> devices;
  if (Main.MainChain == nullptr) return devices;
  for (ThumpkinDevice* device : Main.MainChain->GetListedDevices())
    if (device != nullptr && device->type == type) devices.push_back(device);
  return devices;
}

WaveTableDevice* WaveTableSwitch::TableDeviceOf(ThumpkinDevice* device) const {
  return Main.MainChain != nullptr ? Main.MainChain->FrameOf<WaveTableDevice>(device) : nullptr;
}

// An oscillator takes precedence over a distortion. The returned pointer does not keep the device
// alive, and a result here does not prove the device is still listed; GetEditedDeviceIndex checks
// that.
ThumpkinDevice* WaveTableSwitch::EditedDevice() const {
  if (std::shared_ptr<ThumpkinDevice> oscillator = EditedOscillator.lock()) return oscillator.get();
  return EditedDistortion.lock().get();
}

WaveTableEditorGUI* WaveTableSwitch::EditedWindow() const {
  WaveTableDevice* device = TableDeviceOf(EditedDevice());
  return device != nullptr ? &device->WaveTableWindow() : nullptr;
}

// Gives -1 both when the target has expired and when it is alive but no longer in the main chain's
// list.
int WaveTableSwitch::GetEditedDeviceIndex() const {
  const std::shared_ptr<ThumpkinDevice> oscillator = EditedOscillator.lock();
  const std::shared_ptr<ThumpkinDevice> device = oscillator ? oscillator : EditedDistortion.lock();
  if (!device) return -1;
  const std::vector<ThumpkinDevice*> list = DevicesOf(oscillator ? ThumpkinDevice::Oscillator : ThumpkinDevice::Distortion);
  const auto it = std::find(list.begin(), list.end(), device.get());
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

int WaveTableSwitch::GetEditedWaveIndex(ThumpkinDevice* device) const {
  WaveTableDevice* owner = TableDeviceOf(device);
  if (owner == nullptr) return -1;
  WaveTable& table = owner->WaveTableWindow().Table;
  // Sorting first makes the index follow wave position: with waves at 0, 0.5 and 1, the middle one
  // gives 1. The search compares pointers, so reordering cannot change which wave is meant.
  table.SortWaves();
  const std::shared_ptr<WaveTable::Wave> wave = EditedWave.lock();
  if (!wave) return -1;
  const auto it = std::find(table.Waves.begin(), table.Waves.end(), wave);
  return it == table.Waves.end() ? -1 : static_cast<int>(it - table.Waves.begin());
}

void WaveTableSwitch::ClearEditTarget() {
  DeviceType = 0;
  EditedOscillator.reset();
  EditedDistortion.reset();
  EditedWave.reset();
  Thumbnail.Points.clear();
}

// A query with a side effect: a failed check clears the target. The device is checked first
// because the wave can be looked up only in that device's table.
bool WaveTableSwitch::IsEditTargetValid() {
  const int d = GetEditedDeviceIndex();
  int w = -1;
  if (d != -1) w = GetEditedWaveIndex(EditedDevice());
  if (d != -1 && w != -1) return true;
  ClearEditTarget();
  return false;
}

void WaveTableSwitch::SetEditTarget(ThumpkinDevice* device, WaveTable::Wave* wave) {
  // Clearing first means that the early returns below leave no target rather than the previous
  // one.
  ClearEditTarget();
  WaveTableDevice* owner = TableDeviceOf(device);
  if (owner == nullptr || wave == nullptr) return;
  const WaveTable& table = owner->WaveTableWindow().Table;
  const auto it = std::find_if(table.Waves.begin(), table.Waves.end(),
                               [wave](const WaveTable::WavePtr& w) { return w.get() == wave; });
  if (it == table.Waves.end()) return;
  DeviceType = device->type;
  if (device->type == ThumpkinDevice::Distortion) EditedDistortion = device->weak_from_this();
  else EditedOscillator = device->weak_from_this();
  // Taken from the table's own shared pointer, so the switch observes the wave without extending
  // its life.
  EditedWave = *it;
  if (!DesignerChainAttached()) {
    WTSwitch.SetState(1);
    OpenRequest = true;
  }
}

// The table plane may have no control while single device frames do, so one attached frame is
// enough to count as on screen.
bool WaveTableSwitch::DesignerChainAttached() {
  if (Main.DesignerChain == nullptr) return false;
  if (Main.DesignerChain->Table.Plane.Control != nullptr) return true;
  Main.DesignerChain->Table.UpdateVarRects();
  for (ThumpkinDevice* device : Main.DesignerChain->GetListedDevices())
    if (const DeviceFrame* frame = Main.DesignerChain->FrameOf(device); frame != nullptr && frame->Control != nullptr)
      return true;
  return false;
}

IColor WaveTableSwitch::Accent() const {
  if (Main.AccentColor != nullptr) return Main.AccentColor->GetColor();
  return WebColor("#16d2bc");
}

void WaveTableSwitch::DrawSwitch(IGfx& g, Plane& plane, const IRECT& rect) {
  if (Main.MainMenuShown()) return;
  const IRECT box = FitRectInRect(rect, IRECT(0.f, 0.f, 200.f, 100.f), 0.5, 0.5);
  if (plane.Hovered) {
    const IBlend hover(0, 0.3f);
    g.FillRoundRect(WebColor("#2d267c"), rect, FrameRadius, &hover);
  }
  if (!IsEditTargetValid()) return;
  WaveTableEditorGUI* window = EditedWindow();
  const std::shared_ptr<WaveTable::Wave> wave = EditedWave.lock();
  if (window == nullptr || !wave) return;
  const bool on = WTSwitch.GetState() == 1;

  // The thumbnail and its frame go into one layer so that the blend applies to both together: full
  // strength when on, half when off.
  g.BeginLayer(nullptr, rect, false);
  Thumbnail.Points.clear();
  // Must precede the read of SceneCenter, which a deferred build has not set yet.
  window->EnsureScene();
  const auto& c = window->SceneCenter;
  // Uses the same centring and scaling as FillLine, so the thumbnail has the proportions of the
  // editor window's view.
  for (int i = 0; i < WaveTableEditorGUI::kLinePoints; ++i) {
    const double f = static_cast<double>(i) / WaveTableEditorGUI::kLinePoints;
    const double v = window->Table.GetValue(f, wave->Pos, -1);
    Thumbnail.Points.push_back({(wave->Pos - c[0]) * window->ScaleX, (v - c[1]) * window->ScaleY,
                                (f - c[2]) * window->ScaleZ});
  }
  Thumbnail.Color = on ? IColor(255, 0, 255, 0) : IColor(255, 255, 255, 255);
  window->Scene.Draw(g, box, {WaveTableEditorGUI::kCopyKind}, {Thumbnail}, window->Scene.rotX, window->Scene.rotY,
                     on ? 2.0 : 2.5);
  if (on) {
    const float gap = Main.DesignerChain != nullptr ? Main.DesignerChain->Table.Config.Spacing : 2.f;
    const IRECT frame = SubRectBySize(rect, -gap, -gap, 0.5, 0.5);
    // A tenth of the shorter side: a frame of 90 by 75 gives 7.5. It is kept in a field because
    // the hover fill of later draws uses it too.
    FrameRadius = 0.1f * std::min(frame.W(), frame.H());
    g.DrawRoundRect(Accent(), frame, FrameRadius, nullptr, gap);
  }
  ILayerPtr layer = g.EndLayer();
  const IBlend blend(0, on ? 1.f : 0.5f);
  if (layer) g.PaintLayer(layer, &blend);
}

// Checks the state itself, so nothing is painted between a mode change and the idle step that
// hides the arrows.
void WaveTableSwitch::DrawArrow(IGfx& g, Plane& plane, const IRECT& rect, float angle) {
  if (Main.MainMenuShown() || WTSwitch.GetState() != 1 || !IsEditTargetValid()) return;
  const IRECT q = plane.Hovered ? rect : ScaleRectAboutCentre(rect, 0.8);
  const IRECT s = SquareInRect(q, 0.5, 0.5);
  IRECT box = SubRectByFraction(s, 0.6, 0.3, 0.5, 0.5);
  const Button& arrow = angle > 180.f ? WTPrev : WTNext;
  if (!arrow.States.empty()) box = ScaleRectAboutCentre(box, arrow.States.front().Scale);
  IColor color = Accent();
  // Halving the three channels darkens the arrow while the left button is held, and alpha stays as
  // it was. The fallback accent 22, 210, 188 becomes 11, 105, 94.
  if (plane.MouseIsDown && plane.Mod.L) {
    color.R /= 2;
    color.G /= 2;
    color.B /= 2;
  }
  DrawTriangleInRectV2(g, box, IPattern(color), nullptr, angle, 0.f);
}

}  // namespace VELMOR
