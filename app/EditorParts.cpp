// The editor side's parts, built in their fixed order, and the links each
// part is handed: the steps of the main object and of the other parts that
// it reaches.
// Thread: setup (from Construct); the links run on ui.
#include "app/VelmorThumpkin.h"
#include "foundation/Logger.h"

namespace VELMOR {

using ikit::igfx::IRECT;

// Several arguments are read at the moment of the call, so the order matters: the main chain has
// to exist before SwitchLinks takes its pointer, and the layout of Window.OptionsConfig before
// Options.Construct is handed it.
void VelmorThumpkin::BuildEditorParts() {
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> WTSwitch.Construct");
  TableSwitch.Construct(&mHub, SwitchLinks());
  SetupSampleToDevices();
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> KPB.Construct");
  SetupKeyboardBridge();
  SetupPlanes();
  Buttons.Construct(ButtonLinks());
  SetupEnvelopePanel();
  RangeHost.Construct(Window.MainButtonStyle, RangeLinks());
  Options.Construct(Window.OptionsConfig.Layout.get(), OptionLinks());
  // The developer switches in the window's bottom strip.
  const IRECT content = ContentRect();
  // Uses only the width and height of the content, so it counts on a content rectangle that starts
  // at 0, 0. At 1200 x 500 the strip is (960, 487.5, 1020, 500).
  Options.ConstructDebugMenu(IRECT(0.8f * content.W(), 0.975f * content.H(), 0.85f * content.W(), content.H()));
  GlobalPhase.Construct();
  LinkChainsToWindow();
  SetupPresets();
}

// The two chains and MasterAdjuster are handed over as plain pointers fixed now, while the lambdas
// look at the main object each time they run. All of them need the main object to outlive the
// switch.
WaveTableSwitch::MainLinks VelmorThumpkin::SwitchLinks() {
  WaveTableSwitch::MainLinks links;
  links.MainChain = MainChain.get();
  links.DesignerChain = &DesignerChain;
  links.ShowChain = [this](bool designer) { ShowChain(designer); };
  // Sets the flag by which DropFilesAt chooses the chain that receives a dropped file.
  links.ActivateViewPort = [this](bool designer) { mDesignerShown = designer; };
  links.ApplyEditorRect = [this] { ApplyEditorRect(ContentRect()); };
  links.SyncViewPortRanges = [this](bool open) { SplitFor(Window.DeviceSplit, open); };
  links.CommitState = [this] { Core.CommitState(); };
  // Has no null test, so the main chain must exist whenever this link runs.
  links.RequestMainRender = [this] { MainChain->Chain.processor.RequestRender(); };
  // The switch lies between the side panel and the device table.
  links.PresetBarRect = [this] { return IRECT(Window.SidePanel.L, 0.f, Window.SidePanel.R, 0.f); };
  links.MainMenuShown = [this] { return Window.OptionsOpen; };
  links.MasterAdjuster = &Core.State.MasterAdjuster;
  return links;
}

MainButtons::Links VelmorThumpkin::ButtonLinks() {
  MainButtons::Links links;
  links.SetOptionsOpen = [this](bool open) { SetPresetPanelOpen(open); };
  links.ShowPresetsPage = [this](bool presets) { SetSidePanelButtons(presets); };
  links.SlotSelectedByUser = [this] { SlotSelectedByUser(); };
  links.SetKeySnap = [this](bool on) { SetKeySnap(on); };
  links.KickLengthChanged = [this](double samples) { ViewLoopLengthChanged(samples); };
  // Asks for the active view port on each call, so the spacing goes to the view in use at that
  // time. It changes the number only; the lines are brought up to date by the UpdateGridLines
  // link.
  links.SetGridSpacing = [this](double spacing) { ActiveViewPort().Grid.UnitWidth = spacing; };
  links.UpdateGridLines = [this](bool recompute) { UpdateGridLines(recompute); };
  links.SetAutomaticScaling = [this](bool on) { SetAutomaticScaling(on); };
  links.UpdateWorkAreaBounds = [this] { UpdateWorkAreaBounds(); };
  links.UpdateGainScaling = [this] { UpdateGainScaling(); };
  links.UpdateDecibelScale = [this] { UpdateDecibelScale(); };
  return links;
}

MasterOutPanel::Links VelmorThumpkin::OutputLinks() {
  MasterOutPanel::Links links;
  // Reads the switch's own state on each call, not the mDesignerShown flag.
  links.DesignerShown = [this] { return TableSwitch.WTSwitch.GetState() != 0; };
  links.UpdateGainScaling = [this] { UpdateGainScaling(); };
  return links;
}

RangeSelectorHost::Links VelmorThumpkin::RangeLinks() {
  RangeSelectorHost::Links links;
  // Open options alone are not enough: the presets tab must be the one switched on as well.
  links.PresetBrowserShown = [this] { return Window.OptionsOpen && Buttons.PresetsTab.GetState() == 1; };
  links.ConversionActive = [this] { return STD.Running.load(); };
  // Keeps a weak reference, so waiting for the render does not keep a sampler alive that is
  // deleted meanwhile.
  links.ConvertAfterRender = [this](ThumpkinDevice* sampler) { ConvertAfterRender = sampler->weak_from_this(); };
  links.WorkAreaBounds = [this] { return Window.WorkRect; };
  links.SizeUnit = [this] { return static_cast<float>(GetLayoutUnit()); };
  links.EditorAttached = [this] { return mAttached; };
  // Worked out on each call, one above the master output: with that at 7, this gives 8.
  links.ZIndex = [this] { return ZI[ZIndexes::kMasterOut].Index() + 1; };
  return links;
}

OptionsTables::Links VelmorThumpkin::OptionLinks() {
  OptionsTables::Links links;
  links.ScalingChanged = [this] { UIScalingChanged(); };
  links.InvertZoomChanged = [this] { InvertZoomChanged(); };
  links.WheelZoomChanged = [this] { WheelZoomSettingsStep(); };
  links.LayoutControlToggled = [this] { Window.LayoutControl.Redraw(); };
  return links;
}

}  // namespace VELMOR
