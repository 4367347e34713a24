// The envelope device: an effect that multiplies whatever reaches it by a
// level curve over the kick's length and fades the render tail to silence.
// EnvelopeDSP runs the envelope core from a copy of the curve's points.
// Thread: ui for the device; render for EnvelopeDSP::render (reads only its
// copy of the points and its buffers).
// Owns its level curve; shares the processing part with the render tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/ThumpkinDevice.h"
#include "render/BezierChainModel.h"
#include "render/CurveTableMemo.h"
#include "render/SplinePoint.h"

namespace VELMOR {


class EnvelopeDSP : public DeviceDSP {
 public:
  EnvelopeDSP();

  SplinePointList points;          // deep copy of the level curve
  std::vector<double> curveTable;  // n values, made by every render
  CurveTableMemo curveMemo;        // kept while the level curve is unchanged

 private:
  void Render();
};

class EnvelopeDevice : public ThumpkinDevice {
 public:
  void Construct(DeviceHost* host, DeviceChain* chain);

  std::string StateToString() override;
  void StringToState(StorageProcessor::StorageItem* item, const std::string& text) override;
  void ScaleInTime(bool apply, double factor) override;
  bool TakeChanged() override;
  void SyncDeviceState() override;
  bool DeviceStateEquals() const override;

  BezierChainModel curve;  // gain 0..1 over the kick's length
  std::shared_ptr<EnvelopeDSP> processing;
};

}  // namespace VELMOR
