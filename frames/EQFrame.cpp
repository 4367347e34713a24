// Thread: ui. The EQ device's frame; see EQFrame.h.
#include "frames/EQFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/DeviceManager.h"
#include "engine/ScreenHelpers.h"
#include "frames/EffectFrameParts.h"
#include "frames/KeyBoardSkin.h"
#include "planes/DataPixelBridge.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "planes/Variable.h"

namespace VELMOR {

namespace {

// The frequency and gain views as their element contents.
std::string ViewContent(const DataPixelBridge& bridge) { return bridge.GetViewState(); }

void ApplyView(DataPixelBridge& bridge, const std::string& name, const std::string& content) {
  if (content.empty()) return;
  const std::string text = Tag(name, content);
  const StorageItem root = StorageProcessor::Process(text);
  if (const StorageItem* node = root.Find(name)) bridge.SetViewState(*node, text);
}

}  // namespace

EQFrame::EQFrame(EQDevice& modelIn, DeviceManager& managerIn) : DeviceFrameFor(modelIn, managerIn) {
  VELMOR::Hub* hub = manager.Hub;
  LayoutManager::LayoutRect* parent = hub != nullptr && hub->Master != nullptr ? hub->Master->Plane.Layout.get() : nullptr;
  DeviceScreen& screen = manager.Screen;
  // The third panel style and the readout's are the lanes' value style; the
  // readout's corners are rounder.
  editor.Style.Third = screen.LaneStyle();
  editor.Style.Readout = screen.LaneStyle();
  editor.Style.Readout.CornerRadius = 0.2f;
  editor.Style.Readout.RadiusRelative = true;
  editor.Style.StripOn = false;
  editor.Style.TextEntry = VelmorColor(ikit::igfx::IColor(255, 0x06, 0x05, 0x2c));
  editor.Construct(hub, "EQ:EQ", -1, nullptr, nullptr, parent, true, false);
  editor.Visible = true;
  editor.FreqBridge.Plane.Hide(false);
  editor.ResponseOnIdle = true;
  editor.KeyBoard.SetKeys(132, 0.0);

  // The device reads and writes the editor's curve from now on.
  model.UseCurve(&editor.Chain);
  editor.Chain.Changed = true;
  editor.Chain.SetOnChange([&model = model] { model.BandsEdited(); });
  editor.VisibilityHook = [this] {
    editor.FreqBridge.Plane.Hide(!editor.Visible);
    editor.Chain.Changed = true;
    manager.Screen.DeviceViewShown();
  };
  // While a band moves the work area's view port counts as in use.
  editor.BandEdited = [this] { manager.Screen.SetViewInteraction(editor.BandEditing); };
  model.keyAxis = [this] {
    editor.SyncModel();
    return editor.Model.Axis;
  };
  model.transposeInEditor = [this](double semitones) { editor.TransposeFilters(semitones); };
  model.freqViewText = [this] { return ViewContent(editor.FreqBridge); };
  model.gainViewText = [this] { return ViewContent(editor.GainBridge); };
  model.onViewTextRead = [this](const std::string& freq, const std::string& gain) {
    ApplyView(editor.FreqBridge, "DPB", freq);
    ApplyView(editor.GainBridge, "GDPB", gain);
    editor.UpdateGainAxis();
  };
  ApplyView(editor.FreqBridge, "DPB", model.freqView);
  ApplyView(editor.GainBridge, "GDPB", model.gainView);

  headerIcon = [this](ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r) { DrawIcon(g, r); };
  ForwardRightButtonToViewPort(editor.FreqBridge.Plane, manager);
  // The key under the pointer is drawn as hovered.
  Plane::Append(editor.KeyBoard.Plane.RemoteMouseOverFuncs,
                [this](ikit::igfx::IControl*, Plane*, const ikit::igfx::IRECT&, float, float,
                       const ikit::igfx::IMouseMod&) { editor.KeyBoard.Plane.Redraw(); });

  laneTable.AddEmptyVar(1.f, 1.f);
  symmetryRow = laneTable.AddBoolVar("PS", &model.preserveSymmetry);
  if (symmetryRow && symmetryRow->Variable) {
    symmetryRow->Variable->Changer.OnChange = [&model = model] {
      model.interacted = true;
      model.needsUpdate = true;
    };
    Plane::Append(symmetryRow->Variable->RemoteMouseOverFuncs,
                  [this](ikit::igfx::IControl*, Plane* p, const ikit::igfx::IRECT&, float x, float y,
                         const ikit::igfx::IMouseMod&) {
                    const ikit::igfx::IRECT r = p->Rect();
                    if (x >= r.L && x <= r.R && y >= r.T && y <= r.B)
                      PointToolTip(manager.Hub, r, kSymmetryTip);
                  });
  }
  ApplyZoomOptions();
}

void EQFrame::ApplyZoomOptions() {
  const DeviceScreen::ZoomOptions& zoom = manager.Screen.Zoom;
  for (DataPixelBridge* bridge : {&editor.FreqBridge, &editor.GainBridge}) {
    bridge->InvertZoom = zoom.Invert;
    // With wheel zoom the wheel zooms about the pointer (Shift scrolls);
    // without it the wheel scrolls the view, as before.
    bridge->WheelZoomAllowed = true;
    bridge->WheelZoom = zoom.Wheel;
    bridge->WheelScroll = !zoom.Wheel;
    bridge->WheelStep = zoom.WheelStep;
  }
}

EQFrame::~EQFrame() {
  model.UseCurve(nullptr);
  model.freqView = ViewContent(editor.FreqBridge);
  model.gainView = ViewContent(editor.GainBridge);
  model.keyAxis = [] { return EQMath::KeyAxis{}; };
  model.transposeInEditor = nullptr;
  model.freqViewText = nullptr;
  model.gainViewText = nullptr;
  model.onViewTextRead = nullptr;
  headerIcon = nullptr;
}

void EQFrame::DrawIcon(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r) {
  ikit::igfx::IRECT area = r;
  if (device.IsTopLevel()) {
    const float half = 0.45f * r.W();
    area = ikit::igfx::IRECT(r.MW() - half, r.T, r.MW() + half, r.B);
  }
  editor.DrawEQLine(g, area, true);
}

void EQFrame::LinkSkinColors() {
  EQGUI::StyleSet& style = editor.Style;
  const DeviceScreen& screen = manager.Screen;
  // The three further colours and the fit-view's two are kept for the
  // theme; the editor's own drawing reads none of them.
  screen.LinkSkin("Devices.EQ.", {{&style.BandLine, "Line.Default"},
                                  {&style.BandLineHighlighted, "Line.Selected"},
                                  {&style.BandFillHighlighted, "BandFill.Selected"},
                                  {&style.Strip, "Background"},
                                  {&style.MuteButton, "MuteButton.BG"},
                                  {&style.SpectrumButton, "SpectrumButton.BG"},
                                  {&style.Spectrum, "Spectrum.Active"},
                                  {&style.SpectrumOff, "Spectrum.Inactive"},
                                  {&style.FitViewOutline, "FitView.Border"},
                                  {&style.FitViewFill, "FitView.BG"},
                                  {&style.Curve, "Point"},
                                  {&style.BandFill, "BandFill.Default"},
                                  {&style.ReadoutText, "Adjuster.Text"},
                                  {&style.ReadoutHover, "Adjuster.Hover"},
                                  {&style.Further[0], "Adjuster.Active"},
                                  {&style.Further[1], "Type.Selected"},
                                  {&style.Further[2], "Type.Normal"},
                                  {&style.Mute, "Mute.Active"},
                                  {&style.Readout.FillColor, "Panel.BG"}});
  editor.Chain.CurveColor.SetLink(&style.Curve);  // copied at construction
  LinkKeyBoardSkin(screen, editor.KeyBoard.Settings, "Devices.EQ.KeyBoard.");
}

void EQFrame::AttachPlanes(ikit::igfx::IGfx* graphics, int z) {
  if (graphics == nullptr) return;
  LinkSkinColors();
  for (Plane* p : {&editor.DecibelScale, &editor.SpectrumPlane, &editor.Chain.Plane, &editor.FreqBridge.Plane,
                   &editor.GainBridge.Plane, &editor.KeyBoard.Plane, &editor.FitViewPlane,
                   static_cast<Plane*>(&editor.SpectrumButton)})
    p->Attach(graphics, z++);
  editor.FitView();
}

void EQFrame::DetachPlanes(ikit::igfx::IGfx* graphics) {
  if (graphics == nullptr) return;
  for (Plane* p : {&editor.DecibelScale, &editor.SpectrumPlane, &editor.Chain.Plane, &editor.FreqBridge.Plane,
                   &editor.GainBridge.Plane, &editor.KeyBoard.Plane, &editor.FitViewPlane,
                   static_cast<Plane*>(&editor.SpectrumButton)})
    p->Remove(graphics);
}

void EQFrame::UpdateBounds() {
  const DeviceScreen::ViewPort& view = manager.Screen.View;
  const DataPixelBridge* device = manager.TimeBridge();
  const VELMOR::Hub* hub = manager.Hub;
  const Plane* master = hub != nullptr && hub->Master != nullptr ? &hub->Master->Plane : nullptr;
  if (device != nullptr && view.Time != nullptr && view.Scale != nullptr && view.Pitch != nullptr &&
      master != nullptr && master->Layout) {
    // In the main window the editor starts right of its keyboard strip and
    // ends left of the work area's scale strip; it reaches from the work
    // area's top margin (the band the grid labels take) down to the
    // content's bottom. Its keyboard and gain strips are as wide as that
    // margin. The margin is the vertical axis's: the time axis's start
    // margin is the room left of the data, an eighth of the width, which
    // would give the keyboard strip half of the editor's height.
    const DataPixelBridge& port = *view.Time;
    const DataPixelBridge& level = *view.Scale;
    const float margin = level.MarginStart * static_cast<float>(level.Extent());
    const ikit::igfx::IRECT data = device->GetDataRect(true);
    const float end = device->Plane.Rect().R - device->MarginEnd * static_cast<float>(device->Extent());
    const ikit::igfx::IRECT rect(std::max(data.L, view.Pitch->GetDataRect(true).R), port.Plane.Rect().T + margin,
                                 std::min(data.R, end), master->Rect().B);
    if (rect.W() <= 0.f || rect.H() <= 0.f) return;
    const float strip = std::trunc(margin);
    editor.UpdateBounds(rect, strip, strip);
    return;
  }
  // Without the main window: the device's drawing area, the keyboard and
  // gain strips taking the same share of its height.
  const ikit::igfx::IRECT area = GetDrawRect(true, true, true, true);
  if (area.W() <= 0.f || area.H() <= 0.f) return;
  const float strip = std::max(12.f, std::trunc(0.08f * area.H()));
  editor.UpdateBounds(area, strip, strip);
}

void EQFrame::OnIdleGui() {
  const bool changed = editor.Chain.Changed;
  editor.Chain.OnIdle();
  if (changed) {
    ikit::igfx::IRECT plot = editor.FreqBridge.GetDataRect(false);
    const ikit::igfx::IRECT gain = editor.GainBridge.GetDataRect(true);
    plot.T = gain.T;
    plot.B = gain.B;
    editor.PlotRect = plot;
    editor.KeyBoard.Plane.Redraw();
    if (editor.ResponseOnIdle) editor.UpdateResponse();
  }
  // The spectrum is computed only for an editor that shows it: while the
  // spectrum plane is not on a window the last render's waits.
  if (model.processing && editor.SpectrumPlane.GetControlIndex() >= 0 &&
      model.processing->eq.TryTakeSpectrum(editor.Model.Spectrum, editor.Model.SpectrumMax))
    editor.SpectrumPlane.Redraw();
}

void EQFrame::SetHidden(bool hide) { SetOpacity(hide ? 0.f : 1.f); }

void EQFrame::SetOpacity(float opacity) {
  const bool full = opacity == 1.f;
  editor.SetOpacity(full, opacity);
  editor.KeyBoard.Plane.Hide(!full);
}

}  // namespace VELMOR
