// The main object's layout steps: the editor resize, the master and work
// areas, the side panel with the options panel and its click catcher, the
// output panel, the device managers' screen records, the view scaling and
// the small setters of the side menu's buttons.
// Thread: ui.
#include <algorithm>
#include <cmath>

#include "app/MainLayout.h"
#include "app/VelmorThumpkin.h"
#include "devices/models/OscillatorDevice.h"
#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"

namespace VELMOR {

using ikit::igfx::IGfx;
using ikit::igfx::IRECT;

namespace {

// The design space the default layout table is drawn in.
constexpr float kDesignHeight = 500.f;
// The options panel in the design space (left edge at the side panel).
constexpr float kOptionsTop = 12.f;
constexpr float kOptionsWidth = 962.4026f - 125.f;
constexpr float kOptionsBottom = 409.1801f;
// The side menu's frame in the design space.
constexpr IRECT kDesignMenuFrame(7.2949f, 7.2949f, 125.f, 492.7051f);
// The options panel in the design space.
constexpr IRECT kDesignOptions(125.f, 12.f, 962.4026f, 409.1801f);

}  // namespace

IRECT VelmorThumpkin::ContentRect() const {
  const LayoutManager::LayoutRect* c = mHub.Master != nullptr ? mHub.Master->GetContentRect() : nullptr;
  return c != nullptr ? c->Rect : IRECT(0.f, 0.f, mWindowWidth, mWindowHeight);
}

double VelmorThumpkin::GetLayoutUnit() const { return MainLayout::Unit(ContentRect()); }

void VelmorThumpkin::OnEditorResize() {
  IGfx* g = mHub.Graphics();
  Logger::LogWith([&] {
    return "[Thumpkin] OnEditor Resize:" + std::to_string(g != nullptr ? g->Width() : 0) + "*" +
           std::to_string(g != nullptr ? g->Height() : 0);
  });
  if (g == nullptr || mHub.Master == nullptr) return;
  const float w = static_cast<float>(g->Width()), h = static_cast<float>(g->Height());
  mWindowWidth = w;
  mWindowHeight = h;
  if (mHub.Layout != nullptr && mHub.Layout->Root) mHub.Layout->Root->Rect = IRECT(0.f, 0.f, w, h);
  if (Window.LayoutControl.Layout) Window.LayoutControl.Layout->SetRect(IRECT(0.f, 0.f, w, h), false);
  Window.WorkArea.Redraw();  // the plane that watches the resizing
  const IRECT bounds = MainLayout::MasterBounds(w, h);
  const IRECT* content = mHub.Master->SetBounds(&bounds);
  if (content == nullptr) return;
  ApplyEditorRect(*content);
  Window.Accent = VelmorColor(MainLayout::AccentGradient(*content));
}

void VelmorThumpkin::ApplyEditorRect(const IRECT& c) {
  ViewPort& vp = ActiveViewPort();
  const bool fitted = vp.Data.IsDefaultView(0.1f);
  Window.WorkRect = MainLayout::MasterArea(c, Core.State.Settings.UIScaling);
  UpdateWorkAreaBounds();
  UpdateGridLines(false);
  LayoutOutputPanel();
  if (fitted) vp.Data.ResetView(true, false);
}

void VelmorThumpkin::SidePanelLayout() {
  const IRECT c = ContentRect();
  const float u = static_cast<float>(GetLayoutUnit());
  IRECT side = MainLayout::SidePanel(c);
  const bool keepWidth = Core.State.Settings.MenuIsPinned || Window.OptionsOpen;
  if (!keepWidth) side.R = c.L;
  Window.SidePanel = side;
  const float k = c.H() / kDesignHeight;  // design units to pixels
  // The side menu's frame; its buttons follow it proportionally.
  Window.MenuBorder.Layout->SetRect(IRECT(side.L + u, side.T + u, side.L + MainLayout::SidePanel(c).W(), side.B - u), true);
  // The preset bar between undo/redo and the device list: its designed place
  // in the side menu's frame.
  const IRECT frame = Window.MenuBorder.Rect();
  Presets.PresetBar.Bar.Layout->SetRect(
      MapRectBetween(kDesignMenuFrame, frame, IRECT(9.2606f, 88.f, 122.2399f, 106.0003f)), false);
  Presets.PresetBar.UpdateBounds(false, false);
  // The work area right of the side panel (and of the device area while
  // the layout is split), below the device table.
  IRECT work = MainLayout::MasterArea(c, Core.State.Settings.UIScaling);
  work.L = side.R + u;
  // The output panel is laid out in the window, the work area in the
  // content: the work area starts below the panel.
  work.T = std::max(work.T, Output.Panel.Rect().B);
  Window.DeviceArea = MainLayout::SplitDeviceArea(work, MainLayout::SidePanel(c).W(), Window.SplitMode ? Window.SplitFactor : 0.f, u);
  if (Window.DeviceArea.W() > 0.f) work.L = Window.DeviceArea.R + u;
  Window.WorkRect = work;
  // The keyboard strip keeps its place at the work area's left edge: its
  // distance from the edge is taken from the unsplit layout.
  if (KPB.Plane.Layout) {
    IRECT strip = KPB.Plane.Rect();
    const bool split = Window.DeviceArea.W() > 0.f;
    if (!split && !Window.KeyboardMoved) Window.KeyboardGap = strip.L - work.L;
    Window.KeyboardMoved = split;
    const float w = strip.W();
    strip.L = work.L + Window.KeyboardGap;
    strip.R = strip.L + w;
    // Along the work area's height, as the work area's own bridges are, so
    // that the pitch axis stays inside the content at every window size.
    strip.T = work.T;
    strip.B = work.B;
    KPB.Plane.Layout->SetRect(strip, true);
  }
  for (ViewPort* vp : {&CDCVP, &WTDVP}) {
    vp->Data.Plane.Layout->SetRect(work, true);
    vp->SyncScalePlanes();
    vp->Grid.GridPlane.Layout->SetRect(work, true);
    vp->DecibelLines.Layout->SetRect(work, true);
  }
  // The options panel beside the side menu; the catcher covers the rest of
  // the window below the output panel.
  const IRECT options(side.R, c.T + kOptionsTop * k, std::min(c.R, side.R + kOptionsWidth * k), c.T + kOptionsBottom * k);
  Window.Options.Layout->SetRect(options, true);
  const IRECT panel = Output.Panel.Rect();
  Window.OptionsCatcher.Layout->SetRect(IRECT(options.R, panel.B, mWindowWidth, mWindowHeight), true);
  IRECT backdrop = side;
  if (Window.OptionsOpen) backdrop.R = options.R;
  Window.MenuAndOptionsBG.Layout->SetRect(backdrop, true);
  LayoutOptionsPanel();
  EnvelopePanel.UpdateBounds(c);
  FillDeviceScreen(*MainChain);
  FillDeviceScreen(DesignerChain);
  TableSwitch.UpdateBounds();
}

void VelmorThumpkin::FillDeviceScreen(DeviceManager& chain) {
  DeviceScreen& s = chain.Screen;
  const IRECT c = ContentRect();
  ViewPort& vp = &chain == &DesignerChain ? WTDVP : CDCVP;
  s.SplitRect = Window.SidePanel;
  s.SplitLaidOut = true;
  s.SplitFraction = 0.f;
  s.SplitAlongX = false;
  s.TableHeightFactor = MainLayout::kMasterScale;
  s.HeightShare = MainLayout::kMasterShare;
  s.TableBorder = Output.Panel.Rect();
  s.RowFactor = 1.45f;
  s.UIScaling = Core.State.Settings.UIScaling;
  s.DeviceControls = Buttons.DevicePanel.Rect();
  // (SidePanelWidth is the device's to hand over: the split's factor.)
  s.SidePanelEdge = Window.DeviceArea.W() > 0.f ? Window.DeviceArea.R : Window.SidePanel.R;
  s.DeviceArea = Window.DeviceArea;
  s.MainMenuOpen = Window.OptionsOpen;
  s.View.Time = &vp.Data;
  s.View.Scale = &vp.Scale;
  s.View.Pitch = &KPB;
  s.View.Rect = Window.WorkRect;
  s.View.DrawRect = Window.WorkRect;
  s.View.SecondLeft = Window.WorkRect.R;
  s.View.SplitAlongX = false;
  s.View.SplitFraction = 0.f;
  (void)c;
}

void VelmorThumpkin::SyncViewPortRanges(bool open, bool fitDesigner) {
  if (open == Window.SplitMode && (!open || Window.SplitFactor == Window.SplitFactorShown)) return;
  // Before the planes are built there is no layout to split yet.
  if (!Window.MenuBorder.Layout || !CDCVP.Data.Plane.Layout || !WTDVP.Data.Plane.Layout) return;
  // Where each view port shows its whole data now: the same pixels show the
  // same data after the work area's left edge moved, so the split line
  // cuts the view instead of squeezing it. The view is set as it is (not
  // clamped to the bridge's margins, which the narrower plane would move
  // it by), so that joining the layout again gives the view back exactly.
  struct Span {
    ViewPort* vp;
    double start, end;
  };
  Span spans[] = {{&CDCVP, CDCVP.Data.DataToPixel(0.0), CDCVP.Data.DataToPixel(1.0)},
                  {&WTDVP, WTDVP.Data.DataToPixel(0.0), WTDVP.Data.DataToPixel(1.0)}};
  Window.SplitMode = open;
  Window.SplitFactorShown = open ? Window.SplitFactor : 0.f;
  SidePanelLayout();
  for (const Span& s : spans) {
    DataPixelBridge& bridge = s.vp->Data;
    if (bridge.Resolution != nullptr && s.end > s.start)
      bridge.SetViewFromPixels(0.0, *bridge.Resolution, s.start, s.end, true, true);
  }
  MainChain->UpdateBounds();
  DesignerChain.UpdateBounds();
  if (fitDesigner) WTDVP.Data.ResetView(true, false);
  if (mAttached) UpdateWorkAreaBounds();
}

void VelmorThumpkin::SplitFor(bool& owner, bool open) {
  owner = open;
  Window.SplitFactor = Window.WantedSplitFactor();
  SyncViewPortRanges(Window.SplitWanted());
}

void VelmorThumpkin::UpdateWorkAreaBounds() {
  if (!mAttached) return;
  SidePanelLayout();
  UpdateGridLines(false);
  UpdateGainScaling();
  MainChain->UpdateBounds();
  DesignerChain.UpdateBounds();
  GlobalPhase.Update();
  Window.WorkArea.Redraw();
}

void VelmorThumpkin::RelayoutMainPanels() {
  SidePanelLayout();
  ActiveViewPort().Data.ResetView(true, false);
  if (ActiveViewPort().Data.IsDefaultView(0.15f)) ActiveViewPort().Data.ResetView(true, false);
}

void VelmorThumpkin::LayoutOutputPanel() {
  const IRECT root(0.f, 0.f, mWindowWidth, mWindowHeight);
  const float s = mHub.Master != nullptr ? mHub.Master->GetSizeUnit() : 20.f;
  const MainLayout::OutputPanel o =
      MainLayout::LayOutOutputPanel(root, GetLayoutUnit(), s, Core.State.Settings.UIScaling);
  Output.Layout(o);
}

void VelmorThumpkin::LayoutOptionsPanel() {
  const IRECT logo = Buttons.ShowOptions.Rect();
  const float x = logo.R + 0.0285f * Window.MenuBorder.Rect().W();
  const MainLayout::Tabs tabs = MainLayout::PageTabs(logo, x);
  Buttons.PresetsTab.Layout->SetRect(tabs.Presets, true);
  Buttons.ConfigTab.Layout->SetRect(tabs.Config, true);
  IRECT presets = Window.OptionsPresets.Rect();
  presets.L = tabs.Presets.R;
  Window.OptionsPresets.Layout->SetRect(presets, false);
  PlacePresetPage();
}

void VelmorThumpkin::PlacePresetPage() {
  // The preset manager's page at its designed places, mapped from the
  // designed options panel onto the laid-out one.
  const IRECT options = Window.Options.Rect();
  const auto place = [&](Plane& plane) {
    if (!plane.Layout || mHub.Layout == nullptr) return;
    mHub.Layout->LoadFor(plane.Layout.get());
    plane.Layout->SetRect(MapRectBetween(kDesignOptions, options, plane.Rect()), false);
  };
  place(Presets.OwnPlane);
  // Its bottom keeps the margin below that its top has above.
  IRECT own = Presets.OwnPlane.Rect();
  own.B = Window.MenuAndOptionsBG.Rect().B - (own.T - ContentRect().T);
  if (own.B > own.T) Presets.OwnPlane.Layout->SetRect(own, false);
  for (Plane* p : {static_cast<Plane*>(&Presets.B_AddPreset), static_cast<Plane*>(&Presets.B_NewFolder),
                   static_cast<Plane*>(&Presets.B_FactoryPresets)})
    place(*p);
  FileBrowser& browser = Presets.PresetBrowser;
  place(browser.BrowserPlane);
  IRECT b = browser.BrowserPlane.Rect();
  b.B = own.B;
  if (b.B > b.T) browser.BrowserPlane.Layout->SetRect(b, false);
  browser.UpdateBounds();
}

void VelmorThumpkin::UpdateGainScaling() {
  ViewPort& vp = ActiveViewPort();
  double scale = vp.Amplitude;
  if (Core.Playback.Limiter.load() && TableSwitch.WTSwitch.GetState() == 0) {
    double peak = Core.Playback.PublishedPeak.load();
    if (!(peak > 1e-9)) peak = 1.0;
    scale /= std::max(peak, 1e-9);
  }
  ViewScale = scale;
  for (DeviceManager* chain : {MainChain.get(), &DesignerChain}) chain->Screen.View.DisplayScale = scale / vp.Amplitude;
  GainAdjusterScale = vp.Amplitude / std::pow(10.0, Core.Playback.GainDb.load() / 20.0);
}

void VelmorThumpkin::UpdateGridLines(bool recompute) {
  ViewPort& vp = ActiveViewPort();
  bool spectrumShown = false;  // a spectrum has no time to grid
  if (ThumpkinDevice* selected = MainChain->GetSelectedDevice())
    spectrumShown = WorkAreaOf(*selected) == DeviceKind::WorkArea::Spectrum;
  const bool show = Core.State.Settings.ShowGrid && !spectrumShown && !vp.GridOff;
  vp.Grid.Enabled = show;
  vp.Grid.GridPlane.Hide(!show || vp.Hidden);
  if (!show) return;
  IRECT r = vp.Data.GetDataRect(false);
  // Up to the decibel scale's strip, so that no grid label runs under its labels.
  r.R = vp.Scale.Plane.Rect().L;
  vp.Grid.GridPlane.Layout->SetRect(IRECT(r.L, vp.Data.Plane.Rect().T, r.R, vp.Data.Plane.Rect().B), true);
  // The labels' band is as high as the keyboard bridge's margin.
  vp.Grid.LabelBand = KPB.MarginStart * KPB.Plane.Rect().H();
  if (recompute) {
    // The step follows the spacing the grid button edits.
    vp.Grid.UnitWidth = Buttons.GridSpacing;
    vp.Grid.UpdateGrid(true);
    Core.State.Settings.GridSize = vp.Grid.GridUnit;
  } else {
    const Break& size = Core.State.Settings.GridSize;
    if (vp.Grid.GridUnit.Numerator != size.Numerator || vp.Grid.GridUnit.Denominator != size.Denominator)
      vp.Grid.SetTimeSignature(size);
    vp.Grid.UpdateGrid(false);
  }
  vp.Grid.GridPlane.Redraw();
}

void VelmorThumpkin::SetAutomaticScaling(bool on) {
  Core.State.Settings.AutomaticScaling = on;
  ActiveViewPort().Grid.AutoUnit = on;
  Button& a = Buttons.GridAutomaticScaling;
  a.SetState(on ? 1 : 0);
  const bool grid = Core.State.Settings.ShowGrid;
  if (a.States.size() == 2) {
    a.States[0].Blend.mWeight = grid ? 0.3f : 0.1f;
    a.States[1].Blend.mWeight = grid ? 1.f : 0.2f;
  }
  a.Redraw();
}

void VelmorThumpkin::SetKeySnap(bool on) {
  Core.State.Settings.KeySnap = on;
  Buttons.KeySnap.SetState(on ? 1 : 0);
  for (OscillatorDevice* osc : MainChain->GetDevicesOfType<OscillatorDevice>(ThumpkinDevice::Oscillator)) {
    osc->pitchCurve.KeySnap = on;
    if (DeviceFrame* frame = MainChain->FrameOf(osc); frame != nullptr && !frame->deviceDraw.Hidden)
      frame->deviceDraw.Redraw();
  }
}

void VelmorThumpkin::SetPresetPanelOpen(bool open) {
  Window.OptionsOpen = open;
  Buttons.ShowOptions.SetState(open ? 1 : 0);
  IGfx* g = mAttached ? mHub.Graphics() : nullptr;
  for (Plane* p : {&Window.Options, &Window.OptionsCatcher}) p->Hide(!open);
  if (g != nullptr) {
    if (open) {
      Buttons.SaveGlobal.Attach(g, ZI[ZIndexes::kOptions].Index());
      Buttons.LoadGlobal.Attach(g, ZI[ZIndexes::kOptions].Index());
      Buttons.ColorEditor.Attach(g, ZI[ZIndexes::kOptions].Index());
    } else {
      Buttons.SaveGlobal.Remove(g);
      Buttons.LoadGlobal.Remove(g);
      Buttons.ColorEditor.Remove(g);
    }
  }
  // Closing the attribute panel shows the preset page's buttons again: it
  // goes before the pages take their visibility.
  PresetPanelChanged(open);
  SetSidePanelButtons(true);
  if (!open) {
    Window.OptionsConfig.Hide(true);
    Window.OptionsPresets.Hide(true);
  }
  for (Plane* p : {&Buttons.PresetsTab, &Buttons.ConfigTab}) p->Hide(!open);
  SidePanelLayout();
  LayoutOutputPanel();
  SetControlDrawWeightForAllDevices();
  Window.MenuAndOptionsBG.Redraw();
}

void VelmorThumpkin::SetSidePanelButtons(bool presets) {
  Buttons.PresetsTab.SetState(presets ? 1 : 0);
  Buttons.ConfigTab.SetState(presets ? 0 : 1);
  const bool shown = Window.OptionsOpen;
  Window.OptionsConfig.Hide(presets || !shown);
  Window.OptionsPresets.Hide(!presets || !shown);
  Window.About.Hide(presets || !shown);
  Window.Credits.Table.Plane.Hide(presets || !shown);
  Buttons.SaveGlobal.Hide(presets || !shown);
  Buttons.LoadGlobal.Hide(presets || !shown);
  Buttons.ColorEditor.Hide(presets || !shown);
  Options.Show(mAttached ? mHub.Graphics() : nullptr, !presets && shown, ZI[ZIndexes::kOptions].Index());
  PresetPageShown(presets && shown);
  // The page's own buttons go with it.
  for (Plane* p : {static_cast<Plane*>(&Presets.B_AddPreset), static_cast<Plane*>(&Presets.B_NewFolder),
                   static_cast<Plane*>(&Presets.B_FactoryPresets)})
    p->Hide(!(presets && shown));
  Window.Credits.SetCollapsed(true);
}

void VelmorThumpkin::UpdateDecibelScale() {
  for (ViewPort* vp : {&CDCVP, &WTDVP}) {
    vp->DecibelLines.Hide(!Core.State.Settings.ShowScale || vp->Hidden);
    vp->DecibelLines.Redraw();
    vp->Scale.Plane.Redraw();
  }
}

void VelmorThumpkin::ViewLoopLengthChanged(double samples) {
  const double before = static_cast<double>(MainChain->Chain.SignalLength);
  Core.SetViewLoopLength(samples, SampleLength::Unclassified);
  Core.State.Settings.LengthMode = Buttons.KeepLength.GetState() != 0;
  const double after = static_cast<double>(MainChain->Chain.SignalLength);
  const double factor = after > 0.0 ? std::trunc(before) / after : 1.0;
  // "preserve": every curve point keeps its time; "stretch": its place.
  for (ThumpkinDevice* device : MainChain->GetListedDevices()) {
    if (Core.State.Settings.LengthMode)
      for (LaneModel* lane : device->lanes)
        if (lane != nullptr) lane->Curve().ScaleTime(factor);
    device->ScaleInTime(Core.State.Settings.LengthMode, factor);
    device->needsUpdate = true;
  }
  MainChain->UpdateAllDataDrawers();
  GlobalPhase.Update();
  RelayoutMainPanels();
  MainChain->Chain.processor.RequestRender();
  Core.CommitState();
}

}  // namespace VELMOR
