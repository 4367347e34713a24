// The wave list, its render copy and the preview reads.
// Thread: ui (see WaveTable.h).
#include "render/WaveTable.h"

#include <algorithm>
#include <cmath>

namespace VELMOR {

// Keeps the wave list in order, bakes it into Render and reads the live waves for previews.
// AddWave, and CreateWave through it, sort the list and then run Update, which turns the waves
// into plain values for rendering. Code that changes Waves or a wave directly must run SortWaves
// and Update itself, because GetRenderTable refreshes only the text and the snap flag, not the
// baked entries. GetNearestWavePos and GetValue skip Render and pick their waves with
// FindNeighbours.
WaveTable::Wave* WaveTable::AddWave(WavePtr wave) {
  if (!wave) return nullptr;
  Wave* added = wave.get();
  Waves.push_back(std::move(wave));
  SortWaves();
  Update();
  return added;
}

void WaveTable::SortWaves() {
  // A total order even for entries the sort could not compare otherwise:
  // null entries and positions that are not numbers go last, so no input
  // can break the sort.
  const auto rank = [](const WavePtr& w) { return !w ? 2 : std::isnan(w->Pos) ? 1 : 0; };
  std::stable_sort(Waves.begin(), Waves.end(), [&](const WavePtr& a, const WavePtr& b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    // Null entries and NaN positions compare equal within their rank, so no null is dereferenced
    // here.
    return ra == 0 && a->Pos < b->Pos;
  });
}

void WaveTable::Update() {
  std::vector<RenderWave> entries;
  entries.reserve(Waves.size());
  for (const WavePtr& wave : Waves) {
    if (!wave) continue;
    RenderWave entry;
    entry.Pos = wave->Pos;
    entry.WFT = wave->WFT;
    if (wave->WFT == kWaveCustom) {
      std::vector<double> data(RenderWave::kCycleLength);
      // Zero offset and normalisation are baked in here, so a changed option reaches Render only
      // through another Update. Entry 512 holds phase 512 / 2048 = 0.25.
      for (int i = 0; i < RenderWave::kCycleLength; ++i) data[i] = wave->GetProcessedValue(i * Wave::kPhaseStep);
      entry.Data.push_back(std::move(data));
    } else if (wave->WFT == kWaveSeededNoise) {
      entry.NoiseSeed = wave->NoiseSeed;
    }
    entries.push_back(std::move(entry));
  }
  Render.Entries = std::move(entries);
  Render.Text = TableToString();
  Render.SnapToFullWave = SnapToFullWave;
  Render.HeldIndex = -1;
}

WaveTable::RenderTable WaveTable::GetRenderTable() {
  Render.Text = TableToString();
  Render.SnapToFullWave = SnapToFullWave;
  return Render;
}

bool WaveTable::IsRenderTableCurrent(const RenderTable* copy) const {
  return copy != nullptr && copy->Text == TableToString();
}

WaveTable::Wave* WaveTable::CreateWave(double pos, int wft, uint32_t seed) {
  auto wave = std::make_shared<Wave>();
  if (wft == kWaveSeededNoise) wave->NoiseSeed = seed;
  wave->Pos = pos;
  wave->WFT = wft;
  return AddWave(std::move(wave));
}

namespace {

struct Neighbours {
  const WaveTable::Wave* lower = nullptr;
  const WaveTable::Wave* upper = nullptr;
  bool anyAtOrAbove = false;
};

// lower: the largest Pos <= x; upper: the smallest Pos >= x; the first in
// list order on ties; a side without a wave falls back to the first wave.
Neighbours FindNeighbours(const std::vector<WaveTable::WavePtr>& waves, double x) {
  Neighbours n;
  const WaveTable::Wave* first = nullptr;
  for (const WaveTable::WavePtr& w : waves) {
    if (!w) continue;
    if (first == nullptr) first = w.get();
    // A wave exactly at x becomes both lower and upper. A NaN Pos fails both tests, so such a wave
    // can be returned only as the fallback.
    if (w->Pos <= x && (n.lower == nullptr || w->Pos > n.lower->Pos)) n.lower = w.get();
    if (w->Pos >= x && (n.upper == nullptr || w->Pos < n.upper->Pos)) n.upper = w.get();
  }
  // Must be taken before the fallback below fills upper, or GetValue could not tell that x lies
  // past the last wave.
  n.anyAtOrAbove = n.upper != nullptr;
  if (n.lower == nullptr) n.lower = first;
  if (n.upper == nullptr) n.upper = first;
  return n;
}

}  // namespace

double WaveTable::GetNearestWavePos(double x) const {
  const Neighbours n = FindNeighbours(Waves, x);
  if (n.upper == nullptr) return 0.0;
  // A tie goes to the upper wave: with waves at 0.25 and 0.75, x = 0.5 gives 0.75.
  return std::fabs(n.upper->Pos - x) > std::fabs(n.lower->Pos - x) ? n.lower->Pos : n.upper->Pos;
}

double WaveTable::GetValue(double phase, double position, int snapMode) const {
  const Wave* last = nullptr;
  for (const WavePtr& w : Waves)
    if (w) last = w.get();
  if (last == nullptr) return 0.0;

  double p = std::fmod(phase, 1.0);
  // fmod keeps the sign, so phase -0.25 becomes 0.75 here.
  if (p < 0.0) p += 1.0;
  const bool snap = snapMode == -1 ? SnapToFullWave : snapMode != 0;
  const double f = std::clamp(position, 0.0, 1.0);
  const Neighbours n = FindNeighbours(Waves, f);
  // Past the highest Pos the last wave holds; upper is then only the fallback to the first wave
  // and must not be blended in.
  if (!n.anyAtOrAbove) return last->GetProcessedValue(p);
  if (n.lower != n.upper && !snap) {
    const double m = n.lower->GetProcessedValue(p);
    const double r = n.upper->GetProcessedValue(p);
    // With waves at 0.25 and 0.75, f = 0.375 gives o = 0.25: three quarters lower, one quarter
    // upper. The test keeps the divisor above zero.
    const double o = n.lower->Pos < n.upper->Pos ? (f - n.lower->Pos) / (n.upper->Pos - n.lower->Pos) : 0.0;
    return m + (r - m) * o;
  }
  const Wave* nearer = std::fabs(n.upper->Pos - f) > std::fabs(n.lower->Pos - f) ? n.lower : n.upper;
  return nearer->GetProcessedValue(p);
}

}  // namespace VELMOR
