// The main object's side of the range selector: its links, its idle step
// with the samplers' requests to open it, and opening it over a sampler.
// Thread: ui.
#include <cmath>

#include "app/VelmorThumpkin.h"
#include "devices/frames/SamplerFrame.h"
#include "devices/models/SamplerDevice.h"
#include "foundation/TransportRates.h"
#include "graphics/IGfx.h"

namespace VELMOR {

using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

void VelmorThumpkin::SetupRangeSelector() {
  RangeSelector::Links links;
  links.PresetBrowserShown = [this] { return Window.OptionsOpen && Window.PresetsTab.GetState() == 1; };
  links.ToolTip = [this](const IRECT& r, const std::string& text) {
    if (mHub.ToolTipCallback) mHub.ToolTipCallback(r, text);
  };
  // Its conversion button shows a running conversion.
  links.ConversionActive = [this] { return STD.Running.load(); };
  links.SampleRate = [] {
    const double rate = TransportRates::SampleRate.load(std::memory_order_relaxed);
    return rate > 0.0 && std::isfinite(rate) ? rate : 48000.0;
  };
  links.KickLength = [this] { return MainChain ? static_cast<double>(MainChain->Chain.SignalLength) : 0.0; };
  links.SamplerInChain = [this](const ThumpkinDevice* sampler) {
    return (MainChain && MainChain->IsSamplerInChain(sampler)) || DesignerChain.IsSamplerInChain(sampler);
  };
  links.GiveSample = [this](ThumpkinDevice* device, SampleLibrary::Sample* sample, bool toDevices) {
    auto* sampler = device != nullptr ? device->As<SamplerDevice>() : nullptr;
    if (sampler == nullptr) return;
    sampler->OnSampleLoaded(sample, true, false);
    // A load asks an open selector to show the new sample; this one comes
    // from the selector itself, which shows it already or is closing (a
    // finish must not open it again on the cut).
    sampler->OpenRangeSelectorRequested = false;
    // The conversion reads the sampler's output: it waits for the render of
    // the new sample (SampleToDevicesIdle).
    if (toDevices) ConvertAfterRender = device->weak_from_this();
  };
  links.RelayoutSampler = [this](ThumpkinDevice*) {
    if (MainChain) MainChain->UpdateBounds();
    DesignerChain.UpdateBounds();
  };
  // The served sampler's options panel (Keep, Extend, Fit) in the play
  // area, through the frame that shows the sampler; a press on the play
  // area reaches the panel while it is shown there.
  const auto panelFrame = [this](ThumpkinDevice* device) -> SamplerFrame* {
    if (SamplerFrame* frame = MainChain ? MainChain->FrameOf<SamplerFrame>(device) : nullptr) return frame;
    return DesignerChain.FrameOf<SamplerFrame>(device);
  };
  links.ShowSamplerPanel = [panelFrame](ThumpkinDevice* device, IGfx* g, int z, const IRECT& cell) {
    if (SamplerFrame* frame = panelFrame(device)) frame->ShowOptionsIn(g, z, cell);
  };
  links.RemoveSamplerPanel = [panelFrame](ThumpkinDevice* device, IGfx* g) {
    if (SamplerFrame* frame = panelFrame(device)) frame->RemoveShownOptions(g);
  };
  links.PressSampler = [panelFrame](ThumpkinDevice* device, float x, float y, const IMouseMod& mod,
                                    const IRECT& area) {
    SamplerFrame* frame = panelFrame(device);
    if (frame != nullptr && frame->OptionsShownElsewhere()) frame->options.MouseDown(nullptr, area, x, y, mod);
  };
  links.WorkAreaBounds = [this] { return Window.WorkRect; };
  links.SizeUnit = [this] { return static_cast<float>(GetLayoutUnit()); };
  Range.Construct(&mHub, &Preview, &Samples, std::move(links));
  // Its colours from the skin; the selection keeps its own.
  LinkColor(Range.Main.Style.FillColor, "UI.RangeSelector.Panel.BG");
  LinkColor(Range.Main.Style.BorderColor, "UI.RangeSelector.Panel.Border");
  LinkColor(Range.WaveformBack, "UI.RangeSelector.WaveformBG");
  LinkColor(Range.WaveColor, "UI.RangeSelector.Waveform");
  LinkColor(Range.PlayAreaColor, "UI.RangeSelector.RangeRect");
  LinkColor(Range.IconColor, "UI.RangeSelector.IconColor");
  LinkColor(Range.TextColor, "UI.RangeSelector.TextColor");
  // The buttons' faces: "close", the conversion's sparkle, the finish mark.
  const auto skinned = [this](PlaneStyle style, const char* fill) {
    LinkColor(style.FillColor, fill);
    LinkColor(style.BorderColor, "UI.RangeSelector.Button.Border");
    return style;
  };
  PlaneStyle close = skinned(Window.MainButtonStyle, "UI.RangeSelector.Button.BG");
  close.Text = "close";
  close.TextSizeFactor = 0.8f;
  LinkColor(close.TextColor, "UI.RangeSelector.TextColor");
  Range.Closer.SetStateStyles(1, &close);
  const PlaneStyle sparkle = skinned(IconStyle("b_sparkle.svg", 0.7f), "UI.RangeSelector.AnalyzeBG");
  Range.SampleToDevices.SetStateStyles(1, &sparkle);
  const PlaneStyle finish = skinned(IconStyle("b_finish.svg", 0.5f), "UI.RangeSelector.Button.BG");
  Range.Finisher.SetStateStyles(1, &finish);
  // A sampler it may serve is going: the selector closes first.
  for (DeviceManager* chain : {MainChain.get(), &DesignerChain})
    chain->Links.DetachRangeSelector = [this] {
      if (Range.IsAttached()) Range.Detach(mHub.Graphics());
    };
}

void VelmorThumpkin::OpenRangeSelector(SampleLibrary::Sample* sample, ThumpkinDevice* sampler, bool samplerTakesIt) {
  Range.Open(sample, sampler, samplerTakesIt);
  ikit::igfx::IGfx* g = mHub.Graphics();
  if (g != nullptr && mAttached) Range.Attach(g, ZI[ZIndexes::kMasterOut].Index() + 1);
}

void VelmorThumpkin::RangeSelectorIdle() {
  // A sampler's range button opens the selector on its sample.
  for (DeviceManager* chain : {MainChain.get(), &DesignerChain}) {
    if (chain == nullptr) continue;
    for (SamplerDevice* sampler : chain->GetDevicesOfType<SamplerDevice>(ThumpkinDevice::Sampler)) {
      if (!sampler->AttachRangeSelectorRequested) continue;
      sampler->AttachRangeSelectorRequested = false;
      if (sampler->CurrentSample != nullptr) OpenRangeSelector(sampler->CurrentSample, sampler, false);
    }
  }
  Range.OnIdle();
}

}  // namespace VELMOR
