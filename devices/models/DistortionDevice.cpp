// The distortion device's model, state text and render hand-over.
// Thread: ui, except DistortionDSP::Render (render worker).
#include "devices/models/DistortionDevice.h"

#include "devices/effects/DistortionShaper.h"
#include "devices/models/DeviceKinds.h"
#include "devices/models/EffectLanes.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

namespace {

WaveTableRenderWave DistortionWave(double position, int shape) {
  WaveTableRenderWave wave;
  wave.Pos = position;
  wave.WFT = shape;
  return wave;
}

}  // namespace

DistortionDSP::DistortionDSP() {
  isEffect = true;
  render = [this] { Render(); };
}

void DistortionDSP::Render() {
  if (Aborted()) return;
  // A curve on the morph lane reads 1 - height: the default curve at the top
  // is position 0, as the constant default is.
  const LaneState* morphState = OwnLane(0);
  const EffectLane morph = morphState != nullptr && !morphState->ReadsConstant()
                               ? EffectLane::Curve(&morphState->table, 1.0, 0.0, morphState->value)
                               : EffectLaneOf(morphState, 0.0, 1.0, 0.0);
  const EffectLane amount = EffectLaneOf(OwnLane(1), 0.0, 1.0, 0.0);
  const auto waveAt = [this](double phase, double position) {
    return table.Entries.empty() ? 0.0 : table.GetValue(phase, position, true);
  };
  ShapeChannel(dryLeft, shaped, morph, amount, waveAt);
  wetLeft.swap(shaped);
  if (Aborted()) return;
  ShapeChannel(dryRight, shaped, morph, amount, waveAt);
  wetRight.swap(shaped);
}

WaveTableRenderTable DistortionDevice::DefaultTable() {
  WaveTableRenderTable made;
  made.Entries = {DistortionWave(0.0, kWaveRamp),
                  DistortionWave(0.1830832660198212, kWaveStaircase),
                  DistortionWave(0.3844791948795319, kWaveDoubleS),
                  DistortionWave(0.5858750939369202, kWaveSignedSquare),
                  DistortionWave(0.7851055264472961, kWaveArcTangent),
                  DistortionWave(0.9648460149765015, kWaveHardClip)};
  made.Text = "default";
  return made;
}

// The frame goes first: its link holds the table while the device lives.
DistortionDevice::~DistortionDevice() { DestroyFrame(); }

void DistortionDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<DistortionDSP>();
  ConstructDevice(KindOf(Distortion), processing, hostIn, chainIn);
  LaneOptions morph;
  morph.key = "DISTORT:DA_WaveMorph";
  morph.label = "WT";
  morph.low = 0.0;
  morph.high = 1.0;
  morph.def = 0.0;
  morph.toolTipTitle = "WaveTable Morph:";
  morph.curveEnds = 1.0;
  morph.labelFraction = 0.33;
  morphLane = AddLane(morph);
  LaneOptions amount = morph;
  amount.key = "DISTORT:DA_Amount";
  amount.label = "Dist";
  amount.toolTipTitle = "Distortion Amount:";
  amountLane = AddLane(amount);
}

std::string DistortionDevice::StateToString() {
  if (tableLink != nullptr) return Tag("DISTWaveTableEditor", tableLink->TableState());
  return editorText ? Tag("DISTWaveTableEditor", *editorText) : std::string();
}

void DistortionDevice::StringToState(StorageProcessor::StorageItem* item, const std::string& text) {
  if (item == nullptr) return;
  // A text without the element keeps the table (and the kept text) it has.
  const StorageItem* editor = item->Find("DISTWaveTableEditor");
  if (tableLink != nullptr) {
    tableLink->InitCallbacks();
    if (editor != nullptr) {
      tableLink->ReadTableState(*editor, text);
      needsUpdate = true;
    }
  } else if (editor != nullptr) {
    editorText = editor->GetContent(text);
  }
}

void DistortionDevice::SyncDeviceState() {
  if (auto* distortion = processing.get())
    distortion->table = tableLink != nullptr ? tableLink->RenderTable() : table;
}

bool DistortionDevice::DeviceStateEquals() const {
  const auto* distortion = processing.get();
  if (distortion == nullptr) return true;
  return tableLink != nullptr ? tableLink->RenderTableCurrent(distortion->table)
                              : distortion->table.Text == table.Text;
}

}  // namespace VELMOR
