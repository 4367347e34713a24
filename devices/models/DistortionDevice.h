// The distortion device: a wave-shaping effect whose transfer curve is a
// single-cycle wave of a wave table. Each sample is normalised by the peak
// of its half-wave, read from the wave at the phase it maps to, blended with
// the clean sample by the amount (smoothstep) and scaled back
// (devices/effects/DistortionShaper). WaveTableMorph picks the table
// position (a curve reads 1 - height), DistortionAmount the blend.
// A new device plays its default table (ramp, staircase, double S, signed
// square, arc tangent, hard clip). Its table's model half (WaveTableModel,
// which the plug-in core's chains give it), or its frame's wave-table link,
// holds the table the device then plays and edits ("DISTWaveTableEditor");
// any wave of it can be designed in the designer chain. With neither the
// default table plays and a read "DISTWaveTableEditor" text is kept as read.
// Thread: ui for the device; render for DistortionDSP::render (reads only
// its table copy and lane copies).
// Shares the processing part with the render tree; the lanes are its rows'.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/models/DeviceTableLink.h"
#include "devices/models/WaveTableModel.h"
#include "render/RenderTable.h"
#include "render/ThumpkinDevice.h"

namespace VELMOR {


class DistortionDSP : public DeviceDSP {
 public:
  DistortionDSP();

  WaveTableRenderTable table;  // the render copy; its held index moves while a render reads it

 private:
  void Render();
  std::vector<double> shaped;  // one channel's result, reused
};

class DistortionDevice : public ThumpkinDevice {
 public:
  // Binds the wave table's callbacks through the table link (none without
  // a frame).
  void InitWaveTableCallbacks() {
    if (tableLink != nullptr) tableLink->InitCallbacks();
  }

  void Construct(DeviceHost* host, DeviceChain* chain);

  std::string StateToString() override;
  void StringToState(StorageProcessor::StorageItem* item, const std::string& text) override;
  void SyncDeviceState() override;
  bool DeviceStateEquals() const override;

  // The six waves of a new distortion, from the identity ramp to a hard clip.
  static WaveTableRenderTable DefaultTable();

  WaveTableRenderTable table = DefaultTable();
  std::optional<std::string> editorText;  // "DISTWaveTableEditor" as read without a link
  DeviceTableLink* tableLink = nullptr;   // set by its wave-table link
  // The wave table's model half from now on (the plug-in core's chains give
  // every distortion one when they build it): without a link it plays and
  // is read and written.
  void KeepTableModel();
  std::unique_ptr<WaveTableModel> tableModel;
  LaneModel* morphLane = nullptr;   // 0..1
  LaneModel* amountLane = nullptr;  // 0..1
  std::shared_ptr<DistortionDSP> processing;
};

}  // namespace VELMOR
