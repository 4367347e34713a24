// The distortion device's model, state text and render hand-over.
// Thread: ui, except DistortionDSP::Render (render worker).
#include "devices/models/DistortionDevice.h"

#include <array>
#include <optional>
#include <utility>

#include "devices/effects/DistortionShaper.h"
#include "devices/models/DeviceKinds.h"
#include "devices/models/LaneTable.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

namespace {

// Shapes each channel through a wave table, with one lane choosing the table position and another
// the amount. The table comes from the frame's link if there is one, else from the device's table
// model, else from the default table. Saving, reading, syncing and comparing all follow that order
// of precedence, and must keep doing so together. SyncDeviceState copies the chosen table into the
// processing part, and the render reads only that copy.
WaveTableRenderWave DistortionWave(double position, int shape) {
  WaveTableRenderWave wave;
  wave.Pos = position;
  wave.WFT = shape;
  return wave;
}

struct DistortionLane {
  enum : size_t { kMorph, kAmount };
};

// Both lanes run from 0 to 1 and start at 0. A curveRange maps curve heights separately from the
// constant value: with (1.0, 0.0) a height of 0.25 reads as 0.75.
LaneEntry DistortionUnitLane(const char* key, const char* label, const char* tip,
                             std::optional<std::pair<double, double>> curveRange = std::nullopt) {
  LaneEntry entry = RangeLane(key, label, 0.0, 1.0, 0.0, "", tip);
  entry.options.labelFraction = 0.33;
  entry.curveRange = curveRange;
  return entry;
}

const std::array<LaneEntry, 2>& DistortionLanes() {
  static const std::array<LaneEntry, 2> table = {
      // A curve on the morph lane reads 1 - height: the default curve at the
      // top is position 0, as the constant default is.
      WithColorKey(DistortionUnitLane("DISTORT:DA_WaveMorph", "WT", "WaveTable Morph:", std::pair(1.0, 0.0)),
                   "Devices.Distortion.DA.WaveMorph"),
      WithColorKey(DistortionUnitLane("DISTORT:DA_Amount", "Dist", "Distortion Amount:"), "Devices.Distortion.DA.Amount"),
  };
  return table;
}

}  // namespace

DistortionDSP::DistortionDSP() {
  isEffect = true;
  render = [this] { Render(); };
}

void DistortionDSP::Render() {
  if (Aborted()) return;
  const EffectLane morph = EffectLaneAt(*this, DistortionLanes(), DistortionLane::kMorph);
  const EffectLane amount = EffectLaneAt(*this, DistortionLanes(), DistortionLane::kAmount);
  const auto waveAt = [this](double phase, double position) {
    // An empty table reads as 0 at every phase instead of being looked up.
    return table.Entries.empty() ? 0.0 : table.GetValue(phase, position, true);
  };
  ShapeChannel(dryLeft, shaped, morph, amount, waveAt);
  // The swap hands the result over without copying samples; shaped then holds the old left buffer,
  // which the right channel's pass reuses.
  wetLeft.swap(shaped);
  // An abort here leaves wetRight untouched, though the left result is already handed over.
  if (Aborted()) return;
  ShapeChannel(dryRight, shaped, morph, amount, waveAt);
  wetRight.swap(shaped);
}

WaveTableRenderTable DistortionDevice::DefaultTable() {
  WaveTableRenderTable made;
  // Positions rise from 0, and the ramp sits exactly at 0, where the morph lane's default points.
  made.Entries = {DistortionWave(0.0, kWaveRamp),
                  DistortionWave(0.1830832660198212, kWaveStaircase),
                  DistortionWave(0.3844791948795319, kWaveDoubleS),
                  DistortionWave(0.5858750939369202, kWaveSignedSquare),
                  DistortionWave(0.7851055264472961, kWaveArcTangent),
                  DistortionWave(0.9648460149765015, kWaveHardClip)};
  // DeviceStateEquals compares this text when there is neither link nor model.
  made.Text = "default";
  return made;
}

// The frame goes first: its link holds the table while the device lives.

void DistortionDevice::KeepTableModel() {
  // Calling it again keeps the existing model with whatever it has read.
  if (!tableModel) tableModel = std::make_unique<WaveTableModel>(Host().Library(), WaveTableModel::Start::Distortion);
}

void DistortionDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<DistortionDSP>();
  ConstructDevice(KindOf(Distortion), processing, hostIn, chainIn);
  AddTableLanes(*this, DistortionLanes(), {&morphLane, &amountLane});
}

std::string DistortionDevice::StateToString() {
  if (tableLink != nullptr) return Tag("DISTWaveTableEditor", tableLink->TableState());
  if (tableModel) return Tag("DISTWaveTableEditor", tableModel->TableState());
  // With no text ever read the state is empty, so the default table is not written out.
  return editorText ? Tag("DISTWaveTableEditor", *editorText) : std::string();
}

void DistortionDevice::StringToState(StorageProcessor::StorageItem* item, const std::string& text) {
  if (item == nullptr) return;
  // A text without the element keeps the table (and the kept text) it has.
  const StorageItem* editor = item->Find("DISTWaveTableEditor");
  if (tableLink != nullptr) {
    // The callbacks are bound even when the text has no table element.
    tableLink->InitCallbacks();
    if (editor != nullptr) {
      tableLink->ReadTableState(*editor, text);
      needsUpdate = true;
    }
  } else if (tableModel) {
    if (editor != nullptr) {
      tableModel->ReadTableState(*editor, text);
      needsUpdate = true;
    }
  } else if (editor != nullptr) {
    // No update is requested: the text is only kept for StateToString, and the table that plays
    // stays the same.
    editorText = editor->GetContent(text);
  }
}

// Copies the table in the same precedence as StateToString, so what plays is what would be saved.
void DistortionDevice::SyncDeviceState() {
  if (auto* distortion = processing.get())
    distortion->table = tableLink != nullptr ? tableLink->RenderTable()
                        : tableModel         ? tableModel->RenderTable()
                                             : table;
}

bool DistortionDevice::DeviceStateEquals() const {
  const auto* distortion = processing.get();
  // Without a processing part there is no copy that could be out of date.
  if (distortion == nullptr) return true;
  if (tableLink != nullptr) return tableLink->RenderTableCurrent(distortion->table);
  if (tableModel) return tableModel->RenderTableCurrent(distortion->table);
  // Only the texts are compared, so a change to the entries alone does not count as a difference.
  return distortion->table.Text == table.Text;
}

}  // namespace VELMOR
