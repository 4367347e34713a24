// The editor's side of the range selector.
// Thread: ui.
#include "app/RangeSelectorHost.h"

#include <cmath>

#include "devices/models/SamplerDevice.h"
#include "foundation/TransportRates.h"
#include "frames/SamplerFrame.h"
#include "graphics/IGfx.h"

namespace VELMOR {

using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

void RangeSelectorHost::Construct(const PlaneStyle& buttonStyle, Links hostLinks) {
  mLinks = std::move(hostLinks);
  const EditorContext& c = mContext;
  RangeSelector::Links links;
  links.PresetBrowserShown = [this] { return mLinks.PresetBrowserShown(); };
  links.ToolTip = [&c](const IRECT& r, const std::string& text) {
    if (c.Hub.ToolTipCallback) c.Hub.ToolTipCallback(r, text);
  };
  // Its conversion button shows a running conversion.
  links.ConversionActive = [this] { return mLinks.ConversionActive(); };
  links.SampleRate = [] {
    const double rate = TransportRates::SampleRate.load(std::memory_order_relaxed);
    return rate > 0.0 && std::isfinite(rate) ? rate : 48000.0;
  };
  links.KickLength = [&c] {
    const DeviceManager* main = c.MainChain();
    return main != nullptr ? static_cast<double>(main->Chain.SignalLength) : 0.0;
  };
  links.SamplerInChain = [&c](const ThumpkinDevice* sampler) {
    const DeviceManager* main = c.MainChain();
    return (main != nullptr && main->IsSamplerInChain(sampler)) || c.DesignerChain().IsSamplerInChain(sampler);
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
    if (toDevices) mLinks.ConvertAfterRender(device);
  };
  links.RelayoutSampler = [&c](ThumpkinDevice*) {
    if (DeviceManager* main = c.MainChain()) main->UpdateBounds();
    c.DesignerChain().UpdateBounds();
  };
  // The served sampler's options panel (Keep, Extend, Fit) in the play
  // area, through the frame that shows the sampler; a press on the play
  // area reaches the panel while it is shown there.
  const auto panelFrame = [&c](ThumpkinDevice* device) -> SamplerFrame* {
    DeviceManager* main = c.MainChain();
    if (SamplerFrame* frame = main != nullptr ? main->FrameOf<SamplerFrame>(device) : nullptr) return frame;
    return c.DesignerChain().FrameOf<SamplerFrame>(device);
  };
  links.ShowSamplerPanel = [panelFrame](ThumpkinDevice* device, IGfx* g, int z, const IRECT& cell) {
    if (SamplerFrame* frame = panelFrame(device)) frame->ShowOptionsIn(g, z, cell);
  };
  links.RemoveSamplerPanel = [panelFrame](ThumpkinDevice* device, IGfx* g) {
    if (SamplerFrame* frame = panelFrame(device)) frame->RemoveShownOptions(g);
  };
  links.PressSampler = [panelFrame](ThumpkinDevice* device, float x, float y, const IMouseMod& mod, const IRECT& area) {
    SamplerFrame* frame = panelFrame(device);
    if (frame != nullptr && frame->OptionsShownElsewhere()) frame->options.MouseDown(nullptr, area, x, y, mod);
  };
  links.WorkAreaBounds = [this] { return mLinks.WorkAreaBounds(); };
  links.SizeUnit = [this] { return mLinks.SizeUnit(); };
  mSelector.Construct(&c.Hub, &mPreview, &c.Samples(), std::move(links));
  LinkSkin(buttonStyle);
  // A sampler it may serve is going: the selector closes first.
  for (DeviceManager* chain : {c.MainChain(), &c.DesignerChain()})
    chain->Links.DetachRangeSelector = [this] {
      if (mSelector.IsAttached()) mSelector.Detach(mContext.Hub.Graphics());
    };
}

void RangeSelectorHost::LinkSkin(const PlaneStyle& buttonStyle) {
  const EditorContext& c = mContext;
  RangeSelector& range = mSelector;
  // Its colours from the skin; the selection keeps its own.
  c.LinkColor(range.Main.Style.FillColor, "UI.RangeSelector.Panel.BG");
  c.LinkColor(range.Main.Style.BorderColor, "UI.RangeSelector.Panel.Border");
  c.LinkColor(range.WaveformBack, "UI.RangeSelector.WaveformBG");
  c.LinkColor(range.WaveColor, "UI.RangeSelector.Waveform");
  c.LinkColor(range.PlayAreaColor, "UI.RangeSelector.RangeRect");
  c.LinkColor(range.IconColor, "UI.RangeSelector.IconColor");
  c.LinkColor(range.TextColor, "UI.RangeSelector.TextColor");
  // The buttons' faces: "close", the conversion's sparkle, the finish mark.
  const auto skinned = [&c](PlaneStyle style, const char* fill) {
    c.LinkColor(style.FillColor, fill);
    c.LinkColor(style.BorderColor, "UI.RangeSelector.Button.Border");
    return style;
  };
  PlaneStyle close = skinned(buttonStyle, "UI.RangeSelector.Button.BG");
  close.Text = "close";
  close.TextSizeFactor = 0.8f;
  c.LinkColor(close.TextColor, "UI.RangeSelector.TextColor");
  range.Closer.SetStateStyles(1, &close);
  const PlaneStyle sparkle = skinned(c.Icons.Style("b_sparkle.svg", 0.7f), "UI.RangeSelector.AnalyzeBG");
  range.SampleToDevices.SetStateStyles(1, &sparkle);
  const PlaneStyle finish = skinned(c.Icons.Style("b_finish.svg", 0.5f), "UI.RangeSelector.Button.BG");
  range.Finisher.SetStateStyles(1, &finish);
}

void RangeSelectorHost::Open(SampleLibrary::Sample* sample, ThumpkinDevice* sampler, bool samplerTakesIt) {
  mSelector.Open(sample, sampler, samplerTakesIt);
  ikit::igfx::IGfx* g = mContext.Hub.Graphics();
  if (g != nullptr && mLinks.EditorAttached()) mSelector.Attach(g, mLinks.ZIndex());
}

void RangeSelectorHost::OnIdle() {
  // A sampler's range button opens the selector on its sample.
  for (DeviceManager* chain : {mContext.MainChain(), &mContext.DesignerChain()}) {
    if (chain == nullptr) continue;
    for (SamplerDevice* sampler : chain->GetDevicesOfType<SamplerDevice>(ThumpkinDevice::Sampler)) {
      if (!sampler->AttachRangeSelectorRequested) continue;
      sampler->AttachRangeSelectorRequested = false;
      if (sampler->CurrentSample != nullptr) Open(sampler->CurrentSample, sampler, false);
    }
  }
  mSelector.OnIdle();
}

}  // namespace VELMOR
