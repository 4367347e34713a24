// The main window's view ports and their links, the side menu's attach, the
// switch between the two chains' screens, the note envelope's switch in the
// output panel, and the buttons that follow loaded settings.
// Thread: ui.
#include <algorithm>

#include "app/VelmorThumpkin.h"
#include "foundation/ColorFunctions.h"
#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "host/IKitAPIBase.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

// Gives both view ports their callbacks, signal length and style, and pairs each with its device
// chain. The styles are built before the loop because it assigns WorkAreaStyle to each port's
// plane. MainChain must already exist: it is dereferenced here, while the callbacks that ask for
// the selected device check it for null.
void VelmorThumpkin::SetupViewPorts() {
  // Static because its address is handed to Construct and has to stay valid after this method
  // returns.
  static const double kNoOffset = 0.0;
  BuildMainStyles();
  for (ViewPort* vp : {&CDCVP, &WTDVP}) {
    const bool designer = vp == &WTDVP;
    ViewPort::Links links;
    links.UpdateWorkAreaBounds = [this] { UpdateWorkAreaBounds(); };
    links.CommitState = [this] { Core.CommitState(); };
    links.RelayoutMainPanels = [this] { RelayoutMainPanels(); };
    links.PanelLayout = [this] { SidePanelLayout(); };
    links.ScaleChanged = [this] {
      UpdateGainScaling();
      UpdateDecibelScale();
    };
    links.DesignerShown = [this] { return TableSwitch.WTSwitch.GetState() != 0; };
    links.ScaleShown = [this] { return Core.State.Settings.ShowScale; };
    // Lines for a selected device that draws a level (neither a pitch nor a
    // spectrum); labels unless the selected device draws a pitch.
    links.DecibelLinesWanted = [this] {
      // Both ports ask the main chain's selection here, the designer's port included. With nothing
      // selected no lines are wanted.
      const ThumpkinDevice* d = MainChain ? MainChain->GetSelectedDevice() : nullptr;
      return d != nullptr && WorkAreaOf(*d) == DeviceKind::WorkArea::Level;
    };
    links.DecibelLabelsWanted = [this] {
      const ThumpkinDevice* d = MainChain ? MainChain->GetSelectedDevice() : nullptr;
      // Unlike the lines, the labels stay when nothing is selected. With a pitch device selected
      // they go while WTSwitch is at 0 and come back when it is at 1.
      return d == nullptr || WorkAreaOf(*d) != DeviceKind::WorkArea::Pitch || TableSwitch.WTSwitch.GetState() != 0;
    };
    DeviceManager& chain = designer ? DesignerChain : *MainChain;
    vp->Construct(&mHub, designer ? "WTD:" : "", &chain.Chain.SignalLength, &kNoOffset, std::move(links));
    chain.ViewBridge = &vp->Data;
    vp->Data.Plane.Style = Window.WorkAreaStyle;
    // Captures the pointer by value: vp is the loop's variable and is gone when an overview
    // arrives, whereas the view port it points to is a member.
    chain.Chain.OnOverview = [vp](const std::vector<double>& overview) { vp->SetWaveform(overview); };
  }
  // UpdateGridLines combines this flag with the ShowGrid setting, so the designer's port shows no
  // grid even when the user has the grid switched on.
  WTDVP.GridOff = true;
  WTDVP.Hidden = true;
  WTDVP.Data.ResetView(false, false);
}

void VelmorThumpkin::ShowChain(bool designer) {
  IGfx* g = mHub.Graphics();
  DeviceManager& shown = designer ? DesignerChain : *MainChain;
  DeviceManager& hidden = designer ? *MainChain : DesignerChain;
  // Planes are exchanged only while the window is attached. Otherwise just the flags change, and
  // UpdateWorkAreaBounds below returns without laying anything out.
  if (g != nullptr && mAttached) {
    hidden.Detach(g);
    shown.Attach(g);
  }
  mDesignerShown = designer;
  CDCVP.Show(designer);
  WTDVP.Show(!designer);
  UpdateWorkAreaBounds();
}

void VelmorThumpkin::AttachSideMenu(IGfx* g) {
  const int menu = ZI[ZIndexes::kMenu].Index();
  (void)menu;
  Plane* planes[] = {&Buttons.ShowOptions,
                     &Buttons.Compare.Panel,
                     &Buttons.Undo,
                     &Buttons.Redo,
                     &Buttons.DevicePanel,
                     &Buttons.Speaker,
                     &Buttons.Export,
                     &Buttons.LabelPanel,
                     &Buttons.LabelAdjuster,
                     &Buttons.KeySnap,
                     &Buttons.DecibelScale,
                     &Buttons.ShowGrid,
                     &Buttons.GridAutomaticScaling,
                     &Buttons.ViewLoop.Plane,
                     &Buttons.KeepLength,
                     &Buttons.PresetsTab,
                     &Buttons.ConfigTab};
  for (Plane* p : planes) p->Attach(g, ZI[ZIndexes::kMenu].Index());
  // Compare slots, like the loop length selectors below, are held by pointers that may be empty;
  // empty ones are skipped.
  for (auto& slot : Buttons.Compare.Slots) {
    if (!slot) continue;
    slot->SlotPlane.Attach(g, ZI[ZIndexes::kMenu].Index());
    slot->SelectButton.Attach(g, ZI[ZIndexes::kMenu].Index());
  }
  for (auto& selector : Buttons.ViewLoop.Selectors)
    if (selector) selector->Plane.Attach(g, ZI[ZIndexes::kMenu].Index());
  // The table switch and its two neighbours go in at the output panel's index, not at the menu's
  // as the planes above do.
  for (Button* b : {&TableSwitch.WTSwitch, &TableSwitch.WTPrev, &TableSwitch.WTNext})
    b->Attach(g, ZI[ZIndexes::kMasterOut].Index());
  Buttons.UpdateUndoRedo();
}

// Connects the note envelope's panel to the host, the output panel and the saved state, then links
// its colours to theme entries.
void VelmorThumpkin::SetupEnvelopePanel() {
  NoteEnvelopePanel::Links links;
  links.BeginChange = [this](int param) {
    // Without a host API the begin and end notices are dropped and the edit itself goes on.
    if (mHub.API != nullptr) mHub.API->BeginInformHostOfParamChangeFromUI(param);
  };
  links.EndChange = [this](int param) {
    if (mHub.API != nullptr) mHub.API->EndInformHostOfParamChangeFromUI(param);
  };
  links.SetOn = [this](bool on) { Output.SetEnvelopeOn(on); };
  links.Redraw = [this] { Output.EnvelopeSwitch.Redraw(); };
  links.Edited = [this] { Core.CommitState(); };
  EnvelopePanel.Construct(&mHub, &Core.Envelope, std::move(links));
  // The panel and its knobs in the theme's colours.
  LinkColor(EnvelopePanel.Panel.Style.FillColor, "MasterOut.NoteEnv.BG");
  LinkColor(EnvelopePanel.Panel.Style.BorderColor, "MasterOut.NoteEnv.Border");
  LinkColor(EnvelopePanel.CurveColor, "MasterOut.NoteEnv.Curve");
  LinkColor(EnvelopePanel.SwitchTextColor, "MasterOut.NoteEnv.SwitchText");
  // The knobs are linked to the same six theme entries, so they share one look.
  for (Knob& k : EnvelopePanel.Knobs) {
    LinkColor(k.Settings.BodyColor, "MasterOut.NoteEnv.Knob");
    LinkColor(k.Settings.PointerColor, "MasterOut.NoteEnv.Knob.Indicator");
    LinkColor(k.Settings.ArcColor, "MasterOut.NoteEnv.Knob.Arc");
    LinkColor(k.Settings.RingColor, "MasterOut.NoteEnv.Knob.Brim");
    LinkColor(k.Settings.TextColor, "MasterOut.NoteEnv.Knob.Text");
    LinkColor(k.Settings.EntryBackColor, "MasterOut.NoteEnv.Knob.TE.BG");
  }
}

void VelmorThumpkin::SetupKeyboardBridge() {
  KPB.Construct(&mHub, "KeyboardPixelBridge", -1, nullptr, nullptr, nullptr, true);
  KPB.Horizontal = false;
  KPB.SnapBack = true;  // zoomed out past the whole range: back to the full view
  // A share of the bridge's height, not pixels. UpdateGridLines multiplies it by the plane's
  // height for the grid's label band: 400 pixels give a band of 20.
  KPB.MarginStart = KPB.MarginEnd = 0.05f;
  KPB.Plane.SetIgnoreMouse(true);
  KPB.OnViewChanged = [this] {
    if (MainChain) MainChain->UpdateBounds();
    Buttons.RefreshOscillatorDisplays();
  };
}

// Gives each chain its way back to the window through callbacks, so that a device reads current
// settings and indices when it asks. FillDeviceScreen then writes the plain values, which are only
// as fresh as the last layout.
void VelmorThumpkin::LinkChainsToWindow() {
  for (DeviceManager* chain : {MainChain.get(), &DesignerChain}) {
    DeviceScreen& s = chain->Screen;
    s.MasterOutZ = [this] { return ZI[ZIndexes::kMasterOut].Index(); };
    s.SidePanelZ = [this] { return ZI[ZIndexes::kSidePanel].Index(); };
    // The device controls go in just above the side menu's backdrop and frame.
    s.ControlsPanelZ = [this] { return Window.MenuAndOptionsBG.GetControlIndex(); };
    s.ShowFreqLabels = [this] { return Core.State.Settings.ShowFreqLabels; };
    s.LabelScale = [this] { return Core.State.Settings.UIScaling * static_cast<float>(Core.State.Settings.LabelSize); };
    s.KeySnap = [this] { return GetKeySnap(); };
    // The same pairing of chain and view port as in FillDeviceScreen; the two must agree, or a
    // device would convert decibels with the other port's scale.
    ViewPort* vp = chain == &DesignerChain ? &WTDVP : &CDCVP;
    s.PixelToDecibel = [vp](float y) { return vp->Decibels.PixelToDecibel(y); };
    s.RedrawPanel = [this] { Window.MenuAndOptionsBG.Redraw(); };
    s.DrawStyledBackground = [this](IGfx& g, const IRECT& r, bool, float alpha) { DrawStyledBackground(g, r, 1.f, alpha); };
    chain->Links.WorkAreaZIndex = [this] { return ZI[ZIndexes::kWorkArea].Index(); };
    chain->Links.UpdateWorkAreaBounds = [this] { UpdateWorkAreaBounds(); };
    chain->Links.CommitState = [this] { Core.CommitState(); };
    // Writes the stored setting again to the button and to the main chain's oscillators.
    chain->Links.ApplyKeySnap = [this] { SetKeySnap(Core.State.Settings.KeySnap); };
    chain->Links.UIScaling = [this] { return Core.State.Settings.UIScaling; };
    s.ApplyControlDrawWeight = [this] { SetControlDrawWeightForAllDevices(); };
    // A device opening or closing its side panel hands its width first.
    s.SyncViewPortRanges = [this, &s](bool open) {
      // Must precede SplitFor, which reads the factor through WantedSplitFactor. On closing, or
      // with a width of 0, the last factor is kept.
      if (open && s.SidePanelWidth > 0.f) Window.DeviceSplitFactor = s.SidePanelWidth;
      // Closing a device's panel need not end the split: while ConversionSplit is set, SplitWanted
      // stays true and the factor becomes 1.
      SplitFor(Window.DeviceSplit, open);
    };
    s.SetViewInteraction = [vp](bool on) { vp->Interaction = on ? 1 : 0; };
    s.DeviceViewShown = [this] {
      GlobalPhase.Update();
      Core.CommitState();
    };
    FillDeviceScreen(*chain);
  }
  // A state stores the view ports as the unsplit layout shows them.
  Core.State.hooks.SplitMode = [this] { return Window.SplitMode; };
  // Goes past SplitFor, so the owners' requests and SplitFactor stay as they are and the split can
  // be put back afterwards. The false keeps the designer's view from being reset.
  Core.State.hooks.SetSplitMode = [this](bool on) { SyncViewPortRanges(on, false); };
  Core.State.hooks.ViewPortText = [this](int which) { return (which == 0 ? CDCVP : WTDVP).StateText(); };
  Core.State.hooks.ReadViewPort = [this](int which, const StorageItem& item, std::string_view text) {
    (which == 0 ? CDCVP : WTDVP).ReadState(item, text);
  };
}

void VelmorThumpkin::SetControlDrawWeightForAllDevices() {
  // Only the chain chosen by the switch is faded or restored, so this has to run again for the
  // other one.
  DeviceManager& chain = TableSwitch.WTSwitch.GetState() != 0 ? DesignerChain : *MainChain;
  // While the side menu's options are open the devices fade to 0.1 behind
  // them; afterwards each takes its controls' opacity again.
  const bool pinned = Window.OptionsOpen;
  chain.Screen.MainMenuOpen = pinned;
  if (pinned) Logger::Log("[Thumpkin:DeviceManager]SetControlDrawWeightForAllDevices()");
  for (ThumpkinDevice* device : chain.GetAllDevices()) {
    if (device == nullptr) continue;
    DeviceFrame* frame = chain.FrameOf(device);
    if (frame == nullptr) continue;
    // A negative value means no opacity of its own: with the options closed 0.4 gives 0.4 and -1
    // gives 1.
    const float own = frame->controlsOpacity;
    frame->SetOpacity(pinned ? 0.1f : (own >= 0.f ? own : 1.f));
  }
}

void VelmorThumpkin::ForwardDragToViewPort(IControl* control, const IRECT& r, float x, float y, float dx, float dy,
                                           const IMouseMod& mod, bool viewDrag) {
  // A view drag is replayed on the active port's plane as if made there, then the layout follows.
  // Any other drag ignores the coordinates and only redraws the main chain's visible device
  // drawings.
  if (viewDrag) {
    ViewPort& vp = ActiveViewPort();
    vp.Data.Plane.MouseDrag(control, r, x, y, dx, dy, mod);
    vp.Interaction = 1;
    UpdateWorkAreaBounds();
    return;
  }
  for (ThumpkinDevice* device : MainChain->GetAllDevices())
    if (DeviceFrame* frame = MainChain->FrameOf(device); frame != nullptr && !frame->deviceDraw.Hidden)
      frame->deviceDraw.Redraw();
}

// Keeps setting and button equal. ViewLoopLengthChanged copies the button's state back into the
// setting, so a button left behind would undo the change.
void VelmorThumpkin::SetLengthMode(int mode) {
  Core.State.Settings.LengthMode = mode != 0;
  Buttons.KeepLength.SetState(mode != 0 ? 1 : 0);
}

void VelmorThumpkin::SyncButtonsToSettings() {
  const GlobalSettings& s = Core.State.Settings;
  Buttons.ShowGrid.SetState(s.ShowGrid ? 1 : 0);
  Buttons.DecibelScale.SetState(s.ShowScale ? 1 : 0);
  SetLengthMode(s.LengthMode ? 1 : 0);
  Buttons.LabelSize = s.LabelSize;
  Output.GainValue = Core.Playback.GainDb.load();
  Output.VelocityValue = Core.GetVelocityPercent();
  // Before construction is complete only button states and plain values are set; the steps below
  // reach into devices, grids and planes.
  if (!Core.mConstructed.load()) return;
  SetKeySnap(s.KeySnap);
  SetAutomaticScaling(s.AutomaticScaling);
  UpdateDecibelScale();
  // Passing false takes the grid step from the loaded GridSize; true would overwrite it with one
  // derived from the grid button's spacing.
  UpdateGridLines(false);
  Output.RefreshGainDisplays();
  for (Plane* p :
       {static_cast<Plane*>(&Buttons.LabelAdjuster), static_cast<Plane*>(&Output.Velocity), &Output.EnvelopeSwitch})
    p->Redraw();
}

}  // namespace VELMOR
