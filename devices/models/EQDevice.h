// The EQ device: an effect that equalises the whole rendered signal at once.
// Its bands are the interior points of a curve over a keyboard frequency
// axis (the band model of devices/effects/); EQDSP filters each channel with one FFT over
// the whole channel through EQProcessor (every bin times the response at its
// frequency, so no phase shift) and keeps the spectrum of the result for the
// editor. "PreserveSymmetry" keeps the DC and Nyquist bins (scaled by the
// response); off, they are removed. No lanes of its own.
// The curve the device reads and writes is its own until a frame hands it
// the editor's curve (UseCurve); the editor's view states pass through the
// frame's hooks, and are kept verbatim without a frame.
// Thread: ui for the device; render for EQDSP::render.
// Owns its curve, band model and processing part (shared with the render
// tree); a curve given by UseCurve is observed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "render/ThumpkinDevice.h"
#include "devices/effects/EQBandModel.h"
#include "devices/effects/EQProcessor.h"
#include "render/BezierChainModel.h"

namespace VELMOR {


class EQDSP : public DeviceDSP {
 public:
  EQDSP();

  EQProcessor eq;

 private:
  void Render();
};

class EQDevice : public ThumpkinDevice {
 public:
  EQDevice();
  void Construct(DeviceHost* host, DeviceChain* chain);

  std::string StateToString() override;
  void StringToState(StorageProcessor::StorageItem* item, const std::string& text) override;
  bool TakeChanged() override;
  void SyncDeviceState() override;
  bool DeviceStateEquals() const override;

  // The curve the device reads and writes: its own, or the editor's after
  // UseCurve (null gives its own back). The current points move over.
  BezierChainModel& Curve() { return *curve; }
  const BezierChainModel& Curve() const { return *curve; }
  void UseCurve(BezierChainModel* editorCurve);
  // Marks an edit of the bands: a render, and TakeChanged answers true once.
  void BandsEdited();
  // Moves every band by `semitones` (an oscillator above it moved its
  // keyboard): through the editor while the frame is there, else on the
  // device's own bands; then BandsEdited.
  void TransposeBands(double semitones);
  std::function<void(double)> transposeInEditor;  // installed by the frame

  bool preserveSymmetry = true;  // a new device keeps DC and Nyquist
  // The key axis the bands are read on; the frame installs the editor's.
  std::function<EQMath::KeyAxis()> keyAxis = [] { return EQMath::KeyAxis{}; };
  // The frequency and gain views of the editor ("DPB", "GDPB" contents).
  // Without a frame they are kept as read; the frame installs both hooks.
  std::function<std::string()> freqViewText;
  std::function<std::string()> gainViewText;
  std::function<void(const std::string& freq, const std::string& gain)> onViewTextRead;
  std::string freqView, gainView;
  std::shared_ptr<EQDSP> processing;

 private:
  BezierChainModel ownCurve;
  EQMath::EQBandModel ownBands{ownCurve};
  BezierChainModel* curve = &ownCurve;
  bool renderChanged = false;
};

}  // namespace VELMOR
