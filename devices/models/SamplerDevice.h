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

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/generators/SampleModifier.h"
#include "engine/ThumpkinDevice.h"
#include "render/BezierChainModel.h"
#include "render/SplinePoint.h"
#include "samples/SampleLibrary.h"

namespace VELMOR {

class DataPixelBridge;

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

  // Where a sampler finds the plug-in's sample library: set once by the main
  // object when it starts; without it a sampler finds no sample by id.
  static std::function<SampleLibrary*(VelmorThumpkin*)> libraryOf;

  void Construct(VELMOR::Hub* hub, VelmorThumpkin* main, DataPixelBridge* bridge, DeviceManager* manager);

  // The sample played (null: none); a sample resets the modifier to it.
  void SetSample(Sample* sample);
  // A loaded sample: the kick's length adapted by the browser mode (when
  // asked), the sample set, a render requested.
  void OnSampleLoaded(Sample* sample, bool adaptLength, bool openConverter);

  std::string StateToString() override;
  void StringToState(StorageProcessor::StorageItem* item, const std::string& text) override;
  bool TakeChanged() override;
  void SyncDeviceState(DeviceDSP& processing) override;
  bool DeviceStateEquals(const DeviceDSP& processing) const override;

  // The render rate: the manager's, else the last rate the render had.
  double RenderRate() const;
  // True when the state named a sample the library does not hold: the
  // sampler is silent and keeps the id for the next save.
  bool SampleMissing() const { return CurrentSample == nullptr && !missingSampleId.empty(); }

  SampleLibrary* library = nullptr;
  Sample* CurrentSample = nullptr;
  std::string missingSampleId;
  SampleModifier Modifier;
  BezierChainModel Curve;
  int BrowserMode = 0;  // 0 Keep, 1 Extend, 2 Fit
  std::string browserText;  // the file browser's state, kept as read
  bool OpenConverterRequested = false;
  // Sets the kick's length in samples (the manager's signal length unless
  // the main object installs its view length).
  std::function<void(int)> setViewLength;
  std::shared_ptr<SamplerDSP> processing;
};

}  // namespace VELMOR
