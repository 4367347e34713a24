// The wave table from a sample's cycles: the choice of cycles (pure) and the
// conversion's build of the oscillator's waves from them.
// Thread: any for the choice; ui for BuildWaveTableFromCycles.
#include "convert/ConversionWaveTable.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "convert/SampleToDevices.h"
#include "devices/models/OscillatorDevice.h"
#include "devices/models/SamplerDevice.h"
#include "devices/models/WaveSelectorDevice.h"
#include "engine/DeviceManager.h"
#include "foundation/Storage.h"
#include "foundation/StringUtils.h"
#include "wavetables/WaveTableEditorGUI.h"

namespace VELMOR {

// Picks usable cycles out of a sample and makes one table wave from each. KeptCycles drops the
// unusable ones, ChosenCycles thins the rest, and BuildWaveTableFromCycles writes a small designer
// chain as text for each pick: a copy of the source sampler shifted to a fixed place and a
// selector that marks the cycle. The same loop notes where in the kick each cycle sits, and those
// points become the morph lane's curve. Absent devices or unusable input end the build with true,
// while a cancel request or a morph curve that could not be built gives false.
std::vector<SampleCycle> KeptCycles(const std::vector<double>& signal, const std::vector<double>& cuts) {
  std::vector<SampleCycle> kept;
  // Steps by two, so neighbouring cycles share a cut: 0, 50, 100, 150, 200 gives (0, 50, 100) and
  // (100, 150, 200). With an even number of cuts the last one is left over.
  for (size_t k = 2; k < cuts.size(); k += 2) {
    const SampleCycle cycle{cuts[k - 2], cuts[k - 1], cuts[k]};
    const double s = std::ceil(cycle[0]);
    const double e = std::floor(cycle[2]);
    // The negated comparisons also drop a cycle with a NaN cut. What passes has both ends inside
    // the signal, which the casts and the indexing below rely on.
    if (!(s < e) || !(e < static_cast<double>(signal.size())) || s < 0.0) continue;
    double peak = 0.0;
    for (size_t i = static_cast<size_t>(s); i <= static_cast<size_t>(e); ++i) peak = std::max(peak, std::fabs(signal[i]));
    if (peak >= 0.005) kept.push_back(cycle);
  }
  return kept;
}

std::vector<size_t> ChosenCycles(size_t n, int maxWaves) {
  std::vector<size_t> chosen;
  const size_t m = static_cast<size_t>(std::max(maxWaves, 1));
  if (n <= m) {
    for (size_t i = 0; i < n; ++i) chosen.push_back(i);
    return chosen;
  }
  for (size_t i = 0; i < m; ++i) {
    // First and last cycle are included: 10 cycles and 4 waves give 0, 3, 6, 9. A single wave
    // takes the first cycle and avoids a division by zero. As n is larger than m here, the steps
    // are longer than 1 and no index comes twice.
    const double at = m == 1 ? 0.0 : std::round(static_cast<double>(i) * static_cast<double>(n - 1) / static_cast<double>(m - 1));
    chosen.push_back(std::min(n - 1, static_cast<size_t>(at)));
  }
  return chosen;
}

bool StartsNegative(const std::vector<double>& signal, const SampleCycle& cycle) {
  const double s = std::ceil(cycle[0]);
  const double m = std::floor(cycle[1]);
  if (!(s < m) || s < 0.0 || !(m < static_cast<double>(signal.size()))) return false;
  double loudest = 0.0;
  for (size_t i = static_cast<size_t>(s); i <= static_cast<size_t>(m); ++i)
    if (std::fabs(signal[i]) > std::fabs(loudest)) loudest = signal[i];
  return loudest < 0.0;
}

bool SampleToDevices::BuildWaveTableFromCycles(const std::vector<double>& signal, const std::vector<double>& cuts) {
  if (!IsDeviceAlive(Oscillator) || cuts.size() < 3 || signal.empty()) return true;
  WaveTableEditorGUI* window = Oscillator->tableLink != nullptr ? &Oscillator->tableLink->Window() : nullptr;
  DeviceManager* designer = DesignerChain();
  if (window == nullptr || designer == nullptr || MainChain == nullptr) return true;
  WaveTable& table = window->Table;
  // Emptied before the cycles are looked at, so a sample without usable cycles leaves an empty
  // table.
  table.Clear();
  const std::vector<SampleCycle> kept = KeptCycles(signal, cuts);
  if (kept.empty()) return true;
  const std::vector<size_t> chosen = ChosenCycles(kept.size(), MaxWaves);
  // Table positions run from 0 to 1: five waves are 0.25 apart, a single one sits at 0.
  const double step = chosen.size() > 1 ? 1.0 / static_cast<double>(chosen.size() - 1) : 0.0;
  const double kick = static_cast<double>(MainChain->Chain.SignalLength);
  const double len = static_cast<double>(designer->Chain.SignalLength);
  // Models of their own, outside the tree and without frames, write the texts.
  const DeviceKind* samplerKind = designer->Chain.Kinds.Find(ThumpkinDevice::Sampler);
  const DeviceKind* selectorKind = designer->Chain.Kinds.Find(ThumpkinDevice::WaveSelector);
  if (samplerKind == nullptr || !samplerKind->create || selectorKind == nullptr || !selectorKind->create) return true;
  ConversionPoints morph;
  double p = 0.0;
  for (size_t index : chosen) {
    // A cancel leaves the waves made so far in the table.
    if (CancelRequest.load()) return false;
    const SampleCycle& cycle = kept[index];
    // A sampler for each wave, since the shift and the phase change below must not reach the
    // source sampler.
    std::shared_ptr<ThumpkinDevice> samplerDevice = samplerKind->create(designer->Chain.Host, &designer->Chain);
    auto* sampler = samplerDevice != nullptr ? samplerDevice->As<SamplerDevice>() : nullptr;
    if (sampler == nullptr) continue;
    try {
      const std::string text = Tag("TH-SMPLR", IsDeviceAlive(SourceSampler) ? SourceSampler->StateToString() : "");
      const StorageItem root = StorageProcessor::Process(text);
      if (const StorageItem* element = root.Find("TH-SMPLR")) sampler->StringToState(const_cast<StorageItem*>(element), text);
    } catch (const std::exception&) {
      // A skipped cycle does not advance `p`, so the next wave takes its position and the table
      // ends below 1.
      continue;
    }
    std::shared_ptr<ThumpkinDevice> selectorDevice = selectorKind->create(designer->Chain.Host, &designer->Chain);
    auto* selector = selectorDevice != nullptr ? selectorDevice->As<WaveSelectorDevice>() : nullptr;
    if (selector == nullptr) continue;
    // Brings the cycle's start to a fifth of the designer's length: with a length of 10000 and a
    // cycle from 3500 to 3900 the offset is -1500, and the marks are 0.2 and 0.24.
    const double offset = 0.2 * len - cycle[0];
    sampler->Modifier.Shift(offset, SampleModifier::kMove, true);
    if (offset != 0.0) sampler->Modifier.Changed = true;
    selector->grab.WaveStart = len > 0.0 ? std::clamp((offset + cycle[0]) / len, 0.0, 1.0) : 0.0;
    selector->grab.WaveEnd = len > 0.0 ? std::clamp((offset + cycle[2]) / len, 0.0, 1.0) : 0.0;
    selector->grab.wave.WaveBlend = 0.0;
    if (StartsNegative(signal, cycle)) sampler->Modifier.InvertPhase = true;
    // Written only now, because later changes to the two models would not reach the stored text.
    const std::string chain =
        Tag("OSCWaveDesigner", Tag("TH-SMPLR", sampler->StateToString()) + Tag("TH-WS", selector->StateToString()));
    // Adding the step again and again can overshoot 1 by a rounding error, hence the clamp.
    if (WaveTableWave* wave = table.CreateWave(std::clamp(p, 0.0, 1.0), kWaveCustom, kDefaultNoiseSeed)) {
      wave->WaveBlend = 0.0;
      wave->WaveDesignerStorage = chain;
      wave->SetSourceSample(nullptr);
      wave->ZeroCrossOffset = wave->FindZeroCrossingOffset(false);
      wave->ZeroCrossOffsetNormalized = wave->FindZeroCrossingOffset(true);
    }
    table.SortWaves();
    table.Update();
    // x is the cycle's middle within the kick, y the table position turned over. In a kick of
    // 48000 a cycle from 4600 to 5000 gives x 0.1.
    morph.emplace_back(kick > 0.0 ? 0.5 * (cycle[0] + cycle[2]) / kick : 0.0, 1.0 - p);
    p += step;
  }
  if (LaneModel* lane = Oscillator->morphLane) {
    // PointsToChain adds to what the chain holds, so the lane's old points go first.
    lane->Curve().Points.clear();
    lane->Curve().ForgetAllPoints();
    CurveBuildContext context;
    context.cancel = &CancelRequest;
    context.phaseStart = PhaseStart;
    if (!PointsToChain(lane->Curve(), morph, 0.005, false, false, context)) return false;
  }
  table.SortWaves();
  table.Update();
  for (auto& wave : table.Waves) {
    if (!wave) continue;
    wave->NormalizeWave = true;
    wave->ZeroOffset = true;
    // Replaces the blend of 0 that the waves were created with; an amount of 100 gives 0.5.
    wave->WaveBlend = WaveBlendAmount / 200.0;
  }
  window->UpdateWaveTable();
  return true;
}

}  // namespace VELMOR
