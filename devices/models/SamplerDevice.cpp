// The sampler device's model, state text, load flow and render hand-over.
// Thread: ui, except SamplerDSP::Render (render worker).
#include "devices/models/SamplerDevice.h"

#include <algorithm>
#include <exception>

#include "devices/generators/SamplerRender.h"
#include "devices/models/DeviceKinds.h"
#include "render/DeviceTextNumbers.h"
#include "foundation/Files.h"
#include "foundation/StringUtils.h"
#include "render/BezierEvaluation.h"

namespace VELMOR {

// Holds a sample with its modifier and volume curve on the ui side, and writes the modified sample
// into the wet channels on the render side. A sample arrives through LoadFile, a queued
// RequestLoad that IdleRequests carries out, or the state text, and each way ends in SetSample,
// which fits the modifier to it. SyncDeviceState then copies points, modifier and channels into
// SamplerDSP, and Render works from those copies. DeviceStateEquals compares the same data to tell
// whether the copies still match.
SamplerDSP::SamplerDSP() {
  isEffect = false;
  render = [this] { Render(); };
}

void SamplerDSP::Render() {
  if (left.empty()) return;  // no sample: the source stays silent
  const SamplePlacement placement = PlaceModifiedSample(modifier, left.size(), wetLeft.size());
  if (placement.count == 0) return;
  const std::vector<double> partLeft = ModifiedPart(modifier, left, placement);
  // A mono sample has no right channel, and the empty part is passed on as it is.
  const std::vector<double> partRight = right.empty() ? std::vector<double>{} : ModifiedPart(modifier, right, placement);
  // The curve is laid over the full modified length and then cut to the placed part, so clipping
  // does not squeeze it: with fullLength 1000, first 200 and count 300, values 200 to 499 are
  // used.
  BezierEvaluation::GetBezierData(&curveValues, static_cast<int>(placement.fullLength), &points);
  // The span below would run past the table if the evaluation gave fewer values than the placement
  // needs.
  if (curveValues.size() < placement.first + placement.count) return;
  const std::span<const double> curve(curveValues.data() + placement.first, placement.count);
  WriteModifiedSample(placement, partLeft, partRight, curve, wetLeft, wetRight, abortCheck);
}


void SamplerDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<SamplerDSP>();
  ConstructDevice(KindOf(Sampler), processing, hostIn, chainIn);
  library = Host().Library();
  BrowserMode = std::clamp(Host().DefaultSampleBrowserMode(), 0, 2);
  // Selected for the first time, a sampler stores its oscillogram's view.
  onSelected = [this] {
    // An existing entry is kept, so selecting the sampler again does not overwrite a stored view.
    if (!views.list.empty()) return;
    oscillogramAdjuster.IsOn = true;
    views.list.push_back({DeviceID, oscillogramAdjuster.WriteState()});
  };
  ownCurve.Name = "SAMPLE:BezierChain";
  // 0 at both ends, 1 from just after the start to just before the end.
  ownCurve.ResetPoints(false, false, false);
  ownCurve.AddPoint(0.000000001, 1.0, 0.5, 0.5, false, false, true, {}, {}, false);
  ownCurve.AddPoint(0.999999999, 1.0, 0.5, 0.5, false, false, true, {}, {}, true);
  // Relies on the first and last list entries being the curve's end points after both additions.
  ownCurve.Points.front()->yperc = 0.0;
  ownCurve.Points.back()->yperc = 0.0;
  ownCurve.OrderPoints(false);
  ownCurve.Hovered = nullptr;
  ownCurve.OnChange = [this] { needsUpdate = true; };
  setViewLength = [this](int length) {
    if (chain != nullptr) chain->SetSignalLength(length);
  };
}

double SamplerDevice::RenderRate() const {
  const double rate = chain != nullptr ? chain->GetSampleRate() : 0.0;
  // Falls back to the processing part's rate while there is no chain or the chain has no positive
  // rate yet.
  return rate > 0.0 ? rate : dsp->sampleRate;
}

void SamplerDevice::SetSample(Sample* sample) {
  CurrentSample = sample;
  // Any new choice drops the remembered ID, so a caller that wants to keep one must set it after
  // this call.
  missingSampleId.clear();
  if (sample == nullptr) return;
  // The length is counted in samples at the render rate, not at the file's own rate.
  Modifier.SourceLength = static_cast<int32_t>(sample->GetChannel(0, RenderRate()).size());
  Modifier.Reset(signalLength());
}

void SamplerDevice::OnSampleLoaded(Sample* sample, bool adaptLength, bool openConverter) {
  if (sample != nullptr && adaptLength) {
    const int current = chain != nullptr ? chain->GetSignalLength() : signalLength();
    // The view length changes before SetSample, because SetSample resets the modifier with
    // signalLength(). Without a suggested length the view stays as it is.
    if (auto length = AdaptedViewLength(BrowserMode, sample->LengthMs, RenderRate(), current))
      if (setViewLength) setViewLength(*length);
  }
  SetSample(sample);
  interacted = true;
  needsUpdate = true;
  onSampleLoaded();
  if (openConverter) OpenConverterRequested = true;
}

void SamplerDevice::RequestLoad(Sample* sample, bool adaptLength, bool openConverter) {
  // Only one request is held: a second one before the next idle step replaces the first.
  PendingSample = sample;
  PendingAdaptLength = adaptLength;
  PendingOpenConverter = openConverter;
  LoadRequested = true;
}

void SamplerDevice::IdleRequests() {
  if (LoadRequested) {
    LoadRequested = false;
    if (PendingSample != nullptr) OnSampleLoaded(PendingSample, PendingAdaptLength, PendingOpenConverter);
    PendingSample = nullptr;
    PendingAdaptLength = PendingOpenConverter = false;
  }
  // Raised only now, so the selector never opens on the sample before.
  if (RangeSelectorAfterLoad) {
    RangeSelectorAfterLoad = false;
    AttachRangeSelectorRequested = true;
    // Cancels a pending open request, so the block below does not reopen the selector in this same
    // step.
    OpenRangeSelectorRequested = false;
  }
  if (OpenRangeSelectorRequested) {
    OpenRangeSelectorRequested = false;
    onReopenRangeSelector();
  }
}

void SamplerDevice::UseCurve(BezierChainModel* editorCurve) {
  BezierChainModel* next = editorCurve != nullptr ? editorCurve : &ownCurve;
  // Asking for the curve already in use must stop here, or it would be copied onto itself.
  if (next == curve) return;
  next->Name = curve->Name;
  // The outgoing curve is still read here, so an editor has to switch back with null before its
  // own curve is destroyed. Copying the points and OnChange carries the edits over and keeps later
  // ones requesting renders.
  next->Points = curve->GetPointsCopy();
  next->OrderPoints(false);
  next->OnChange = curve->OnChange;
  curve = next;
}

bool SamplerDevice::LoadFile(const std::u16string& path, bool adaptLength, bool openConverter) {
  if (library == nullptr) return false;
  std::u16string file = path;
  // An empty path stands for the audio file on the clipboard.
  if (file.empty()) {
    if (!ClipboardHasAudioFile()) return false;
    file = ClipboardFile().u16string();
  }
  std::string reason;
  Sample* sample = library->AddSampleFromFile(file, &reason);
  if (sample == nullptr) {
    // A refused file is reported to the host, and the current sample stays in place.
    Host().FileRefused(file, reason);
    return false;
  }
  OnSampleLoaded(sample, adaptLength, openConverter);
  return true;
}

void SamplerDevice::ResetSample() {
  Modifier.Reset(signalLength());
  if (CurrentSample != nullptr) {
    Modifier.InvertPhase = false;
    needsUpdate = true;
  }
  interacted = true;
}

void SamplerDevice::ToggleInvertPhase(int value) {
  if (CurrentSample == nullptr) return;
  // -1 toggles, 0 switches off and any other value switches on.
  Modifier.InvertPhase = value == -1 ? !Modifier.InvertPhase : value != 0;
  interacted = true;
  needsUpdate = true;
}

std::string SamplerDevice::StateToString() {
  // A sample the library could not find keeps its ID here, so saving again does not lose the
  // reference. "empty" is written when there is none.
  std::string id = CurrentSample != nullptr ? CurrentSample->UniqueID : missingSampleId;
  if (id.empty()) id = "empty";
  std::string text = Tag("BezierChain", Curve().ChainToString());
  text += Tag("Sample-ID", id);
  text += Modifier.ToString();
  text += Tag("SampleBrowser", browserState ? browserState() : browserText);
  text += Tag("SampleBrowserOptions", Tag("Mode", std::to_string(BrowserMode)));
  return text;
}

void SamplerDevice::StringToState(StorageProcessor::StorageItem* item, const std::string& text) {
  if (item == nullptr) return;
  // Each element on its own: one that cannot be read keeps the field's value.
  const auto each = [&](const char* name, const auto& read) { DeviceTextNumbers::ReadElement(*item, name, read); };
  each("DSP-Gain", [&](const StorageItem& e) {
    if (auto v = DeviceTextNumbers::Finite(&e, text); v && mixLane != nullptr)
      mixLane->Value = mixLane->HeldInRange(*v);
  });
  each("BezierChain", [&](const StorageItem& e) {
    if (Curve().StringToChain(e.GetContent(text), false, false)) needsUpdate = true;
  });
  each("Sample-ID", [&](const StorageItem& e) {
    const std::string id = e.GetContent(text);
    Sample* found = library != nullptr && id != "empty" ? library->FindSample(id) : nullptr;
    SetSample(found);
    // Set after SetSample, which clears it.
    if (found == nullptr && id != "empty") missingSampleId = id;
  });
  // Has to follow Sample-ID, because SetSample resets the modifier when a sample is found and
  // would discard values read earlier.
  each("SampleModifier", [&](const StorageItem& e) { (void)Modifier.ReadContent(e.GetContent(text)); });
  each("Sample-Pan", [&](const StorageItem& e) {
    if (panLane != nullptr) (void)panLane->StringToAutomation(e.GetContent(text));
  });
  each("SampleBrowser", [&](const StorageItem& e) {
    // Kept even without a browser attached, so StateToString can write it back unchanged.
    browserText = e.GetContent(text);
    if (onBrowserText) onBrowserText(browserText);
  });
  each("SampleBrowserOptions", [&](const StorageItem& e) {
    const std::string content = e.GetContent(text);
    const StorageItem options = StorageProcessor::Process(content);
    // The options were parsed from content, so their values must be read from content and not from
    // the outer text. A mode outside 0..2 leaves BrowserMode as it was.
    if (auto mode = DeviceTextNumbers::IntIn(options.Find("Mode"), content, 0, 2)) BrowserMode = *mode;
  });
}

bool SamplerDevice::TakeChanged() {
  const bool changed = Curve().Changed;
  Curve().Changed = false;
  return changed;
}

void SamplerDevice::SyncDeviceState() {
  auto* sampler = processing.get();
  if (sampler == nullptr) return;
  sampler->points = Curve().GetPointsCopy();
  sampler->modifier = Modifier;
  const std::string id = CurrentSample != nullptr ? CurrentSample->UniqueID : std::string();
  // Points and modifier are copied on every call, but the audio only when the sample or the rate
  // differs, which spares fetching the channels after a mere curve edit.
  if (id == sampler->sampleId && sampler->channelsRate == sampler->sampleRate) return;  // the copy is current
  sampler->sampleId = id;
  sampler->channelsRate = sampler->sampleRate;
  sampler->left.clear();
  sampler->right.clear();
  if (CurrentSample == nullptr) return;
  std::vector<std::vector<double>> channels = CurrentSample->ChannelsAt(sampler->sampleRate);
  if (channels.empty()) return;
  sampler->left = std::move(channels[0]);
  // For a mono sample right stays empty, which Render takes as having no second channel.
  if (channels.size() > 1) sampler->right = std::move(channels[1]);
}

bool SamplerDevice::DeviceStateEquals() const {
  const auto* sampler = processing.get();
  // Without a processing part there is no copy that could be out of date.
  if (sampler == nullptr) return true;
  const std::string id = CurrentSample != nullptr ? CurrentSample->UniqueID : std::string();
  return Curve().PointsAreEqual(&sampler->points) && Modifier == sampler->modifier && id == sampler->sampleId;
}

}  // namespace VELMOR
