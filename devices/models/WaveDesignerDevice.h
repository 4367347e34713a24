// The wave designer device: the source of a designer chain with which one
// cycle of a wave is drawn. Its curve is the cycle (x over the cycle, y 0..1
// for -1..+1); the render stretches it over the middle half of the chain's
// signal and repeats it before and after, so the buffer is a periodic wave
// from which a wave selector further down cuts the cycle back out.
// Thread: ui for the device; render for WaveDesignerDSP::render (reads only
// its copy of the points and the window).
// Owns its curve until a frame hands it the curve editor's (UseCurve);
// shares the processing part with the render tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/ThumpkinDevice.h"
#include "render/BezierChainModel.h"
#include "render/SplinePoint.h"

namespace VELMOR {


class WaveDesignerDSP : public DeviceDSP {
 public:
  WaveDesignerDSP();

  SplinePointList points;          // deep copy of the curve
  std::vector<double> curveTable;  // n values, rebuilt by every render
  double windowStart = 0.0;        // the cycle's window, fractions of n; set by every sync
  double windowEnd = 1.0;

 private:
  void Render();
};

class WaveDesignerDevice : public ThumpkinDevice {
 public:
  // The curve's x range on the chain's time axis: the cycle's window.
  static constexpr double kWindowStart = 0.25;
  static constexpr double kWindowEnd = 0.75;


  void Construct(DeviceHost* host, DeviceChain* chain);
  // The curve the device reads and writes from now on (null: its own); the
  // points move over as text, with the cycle's window.
  void UseCurve(BezierChainModel* editorCurve);

  std::string StateToString() override;
  void StringToState(StorageProcessor::StorageItem* item, const std::string& text) override;
  void ScaleInTime(bool apply, double factor) override;
  bool TakeChanged() override;
  void SyncDeviceState() override;
  bool DeviceStateEquals() const override;

  BezierChainModel ownCurve;
  BezierChainModel* curve = &ownCurve;  // one cycle: a triangle by default
  std::shared_ptr<WaveDesignerDSP> processing;
};

}  // namespace VELMOR
