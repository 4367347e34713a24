// The sampler device: a source that plays a sample of the plug-in's sample
// library into the kick, cut, re-sped, placed and optionally inverted by its
// SampleModifier and shaped by an amplitude curve over the modified sample.
// SamplerDSP places the modified sample with the sampler core; the channels
// it reads are the sync's copy at the render rate (the sample's ChannelsAt),
// so the worker never touches the library's resample cache.
// Thread: ui for the device; render for SamplerDSP::render.
// Owns its curve and modifier; observes its sample, which lives in the
// library; shares the processing part with the render tree.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/generators/SampleModifier.h"
#include "render/ThumpkinDevice.h"
#include "render/BezierChainModel.h"
#include "render/SplinePoint.h"
#include "samples/SampleLibrary.h"

namespace VELMOR {


class SamplerDSP : public DeviceDSP {
 public:
  SamplerDSP();

  SplinePointList points;  // the amplitude curve's points
  SampleModifier modifier;
  std::string sampleId;    // the sample the channels were copied from; empty: none
  double channelsRate = 0.0;  // the rate they were copied at
  std::vector<double> left, right;  // the sample's channels at the render rate
  std::vector<double> curveValues;  // over the whole modified sample, rebuilt by every render

 private:
  void Render();
};

class SamplerDevice : public ThumpkinDevice {
 public:
  using Sample = SampleLibrary::Sample;


  void Construct(DeviceHost* host, DeviceChain* chain);

  // The sample played (null: none); a sample resets the modifier to it.
  void SetSample(Sample* sample);
  // A loaded sample: the kick's length adapted by the browser mode (when
  // asked), the sample set, a render requested.
  void OnSampleLoaded(Sample* sample, bool adaptLength, bool openConverter);
  // Keeps a sample for the next idle step (IdleRequests), which loads it
  // as OnSampleLoaded does: the browser's selection and the range
  // selector's cut-out come this way.
  void RequestLoad(Sample* sample, bool adaptLength, bool openConverter);
  // The idle step's requests: a pending load (after which a request to
  // attach the range selector is raised when the load asked for one), then
  // reopening the range selector. Run by the frame's idle step; the main
  // object takes up AttachRangeSelectorRequested in its own.
  void IdleRequests();
  // Adds the audio file to the library and loads it at once; an empty path
  // takes the clipboard's audio file, and nothing happens without one.
  // False when no sample resulted; a file the readers refused is reported
  // to the host (DeviceHost::FileRefused).
  bool LoadFile(const std::u16string& path, bool adaptLength, bool openConverter);
  // Start 0, full length (up to the kick's), speed 100 %; with a sample the
  // phase inversion is cleared and a render requested. Marks an edit.
  void ResetSample();
  // -1 toggles the phase inversion, 0 clears it, any other value sets it;
  // nothing without a sample.
  void ToggleInvertPhase(int value);

  // The amplitude curve: the device's own, or the editor's while a frame
  // shows it (UseCurve). Null gives the own curve back, with the points.
  BezierChainModel& Curve() { return *curve; }
  const BezierChainModel& Curve() const { return *curve; }
  void UseCurve(BezierChainModel* editorCurve);

  std::string StateToString() override;
  void StringToState(StorageProcessor::StorageItem* item, const std::string& text) override;
  bool TakeChanged() override;
  void SyncDeviceState() override;
  bool DeviceStateEquals() const override;

  // The render rate: the manager's, else the last rate the render had.
  double RenderRate() const;
  // True when the state named a sample the library does not hold: the
  // sampler is silent and keeps the id for the next save.
  bool SampleMissing() const { return CurrentSample == nullptr && !missingSampleId.empty(); }

  SampleLibrary* library = nullptr;  // the host's, taken at construction; null: none
  Sample* CurrentSample = nullptr;
  std::string missingSampleId;
  SampleModifier Modifier;
  int BrowserMode = 0;  // 0 Keep, 1 Extend, 2 Fit
  std::string browserText;  // the file browser's state, kept as read
  // While a frame shows the browser: its state for the text, and a read
  // text handed to it.
  std::function<std::string()> browserState;
  std::function<void(const std::string&)> onBrowserText;
  bool OpenConverterRequested = false;
  // Sets the kick's length in samples (the manager's signal length unless
  // the main object installs its view length).
  std::function<void(int)> setViewLength;
  bool AttachRangeSelectorRequested = false;  // the range button asks for the range selector
  bool RangeSelectorAfterLoad = false;        // ask for it once the pending load is done
  bool OpenRangeSelectorRequested = false;    // reopen it on the current sample
  // What the screen side observes (the sampler's frame; nothing happens
  // without one): a sample was loaded (the range selector, while it serves
  // a sampler, raises OpenRangeSelectorRequested), and the idle step that
  // finds OpenRangeSelectorRequested asks to show the range selector again
  // on the current sample.
  std::function<void()> onSampleLoaded = [] {};
  std::function<void()> onReopenRangeSelector = [] {};
  bool LoadRequested = false;                 // RequestLoad's pending load
  Sample* PendingSample = nullptr;
  bool PendingAdaptLength = false, PendingOpenConverter = false;
  std::shared_ptr<SamplerDSP> processing;

 private:
  BezierChainModel ownCurve;
  BezierChainModel* curve = &ownCurve;
};

}  // namespace VELMOR
