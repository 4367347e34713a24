// The main object's side of the sample-to-devices conversion: the links it
// gives the converter into the main window, the requests that start it (a
// sampler's conversion button, the range selector's), its idle step and the
// reset a state load asks for.
// Thread: setup (SetupSampleToDevices, from Construct); ui for the rest.
#include "app/MainLayout.h"
#include "app/VelmorThumpkin.h"
#include "devices/models/SamplerDevice.h"
#include "engine/DeviceFrame.h"
#include "foundation/Logger.h"

namespace VELMOR {

void VelmorThumpkin::SetupSampleToDevices() {
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> STD.Construct");
  SampleToDevices::MainHooks& h = STD.Main;
  h.EditorOpen = [this] { return mAttached && mHub.Graphics() != nullptr; };
  // The converter's panel opens in the split layout's device area, one
  // side-menu width wide, whatever the selected device's side panel asks.
  h.SyncViewPortRanges = [this](bool open) { SplitFor(Window.ConversionSplit, open); };
  h.DeviceWorkArea = [this] { return Window.DeviceArea; };
  h.KeySnap = [this] { return GetKeySnap(); };
  h.SetKeySnap = [this](bool on) { SetKeySnap(on); };
  h.SetGlobalPhase = [this](double start, bool inverted) {
    Core.State.GPhaseStartPerc = start;
    Core.State.GPhaseStartInverted = inverted;
    Window.WorkArea.Redraw();  // the phase marker
  };
  h.UpdateWorkAreaBounds = [this] {
    if (mAttached) UpdateWorkAreaBounds();
  };
  h.SidePanelZ = [this] { return ZI[ZIndexes::kSidePanel].Index(); };
  h.ContentRect = [this] { return ContentRect(); };
  h.ReferenceA4 = [this] { return mHub.Tune != nullptr ? mHub.Tune->A4 : 440.0; };
  h.SizeUnit = [this] { return static_cast<float>(GetLayoutUnit()); };
  STD.Construct(&mHub, this, MainChain.get());
  LinkConversionSkin();
  // A state load cancels a running conversion and closes its panel.
  Core.State.hooks.ResetConversion = [this] { STD.OnStateLoad(); };
}

void VelmorThumpkin::LinkConversionSkin() {
  SampleToDevicesSettingsGUI& panel = STD.SettingsPanel;
  LinkColor(panel.Background.Style.FillColor, "UI.STD.Panel.BG");
  LinkColor(panel.Backing, "Plug.BG");
  PlaneStyle& table = panel.Table.Plane.Style;
  LinkColor(table.FillColor, "UI.STD.Panel.BG");
  LinkColor(table.TextColor, "UI.STD.Text");
  // Every value row: its fill (the switches' "Toggle", the values' "Var"),
  // text, text entry and controls.
  if (const VarTable::Rows* rows = panel.Table.GetVars())
    for (const VarTable::RowPtr& row : *rows) {
      if (!row || !row->Variable) continue;
      PlaneStyle& style = row->Variable->Style;
      const bool toggle = row->Variable->Changer.Kind == VarChanger::Bool;
      LinkColor(style.FillColor, toggle ? "UI.STD.Toggle.BG" : "UI.STD.Var.BG");
      LinkColor(style.TextColor, "UI.STD.Text");
      LinkColor(style.EntryFill.emplace(), "UI.STD.TextEntry.BG");
      LinkColor(style.Shade75, "UI.STD.Knob");
      LinkColor(style.Shade150, "UI.STD.Slider");
      LinkColor(style.Shade200, "UI.STD.SwitchOn");
    }
  // The finish button: the main window's button look without text.
  PlaneStyle finish = Styles.ButtonStyle;
  finish.Text.clear();
  LinkColor(finish.FillColor, "UI.STD.Button.BG");
  if (panel.FinishButton) panel.FinishButton->SetStateStyles(1, &finish);
  LinkColor(STD.StatusPanel.BoxColor, "UI.STD.StatusBar");
}

std::string VelmorThumpkin::ShortestRenderLengthText() const {
  std::vector<MainLayout::SamplerRange> ranges;
  if (MainChain)
    for (ThumpkinDevice* device : MainChain->GetAllDevices()) {
      auto* sampler = device != nullptr && device->IsSelected() ? device->As<SamplerDevice>() : nullptr;
      if (sampler == nullptr) continue;
      const SampleModifier& m = sampler->Modifier;
      ranges.push_back({m.SourceStart, m.SourceEnd, m.Factor});
    }
  return MainLayout::ShortestRenderLengthText(ranges);
}

bool VelmorThumpkin::SamplerOutputSettled(const ThumpkinDevice& sampler) const {
  const auto& processor = MainChain->Chain.processor;
  return !sampler.needsUpdate && !processor.RenderRequested && !processor.OutputsInUse();
}

void VelmorThumpkin::SampleToDevicesIdle() {
  // The range selector's conversion request, once the sampler's new sample
  // is rendered and no render worker writes its output.
  if (const std::shared_ptr<ThumpkinDevice> convert = ConvertAfterRender.lock()) {
    if (!MainChain->IsSamplerInChain(convert.get())) {
      ConvertAfterRender.reset();
    } else if (SamplerOutputSettled(*convert)) {
      if (auto* sampler = convert->As<SamplerDevice>()) sampler->OpenConverterRequested = true;
      ConvertAfterRender.reset();
    }
  } else {
    ConvertAfterRender.reset();
  }
  // A sampler's conversion button opens the conversion, or closes an open
  // one. Opening copies the sampler's output: the request stays pending
  // while the sampler awaits its render or a worker may be writing it.
  for (ThumpkinDevice* device : MainChain->GetAllDevices()) {
    auto* sampler = device != nullptr ? device->As<SamplerDevice>() : nullptr;
    if (sampler == nullptr || !sampler->OpenConverterRequested) continue;
    if (!STD.PanelOpen && !SamplerOutputSettled(*sampler)) continue;
    sampler->OpenConverterRequested = false;
    // The conversion's panel takes the side panel's place: the sampler's
    // own (its sample browser) closes first.
    if (DeviceFrame* frame = MainChain->FrameOf(sampler); frame != nullptr && sampler->viewState.SidePanelIsOpen)
      frame->SetSidePanel(false, -1.f);
    STD.ShowForSampler(!STD.PanelOpen, sampler);
  }
  STD.OnIdle();
}

}  // namespace VELMOR
