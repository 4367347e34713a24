// The wave selector device's model: its grab (text, blend markers, drags),
// state text and render hand-over.
// Thread: ui, except WaveSelectorDSP::Render (render worker).
#include "devices/models/WaveSelectorDevice.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "devices/generators/WaveSelectorRender.h"
#include "devices/models/DeviceKinds.h"
#include "render/DeviceTextNumbers.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

namespace {

// Tolerance in fractions of the signal: a range no wider than this counts as empty, and a blend
// change no larger than this counts as none.
constexpr double kGrabEpsilon = 1e-9;

// Compares the options only, not the wave's source sample. Render attaches its own sample to its
// copy, and that must not look like a changed setting.
bool SameWaveOptions(const WaveTableWave& a, const WaveTableWave& b) {
  return a.ZeroOffset == b.ZeroOffset && a.NormalizeWave == b.NormalizeWave && a.Invert == b.Invert &&
         a.WaveBlend == b.WaveBlend && a.Symmetric == b.Symmetric && a.SymmetryUseLeft == b.SymmetryUseLeft &&
         a.NoiseSeed == b.NoiseSeed;
}

}  // namespace

// The blend markers are not written: they follow from the range and the blend, and FromString
// derives them again.
std::string WaveGrab::ToString() const {
  return Tag("WaveStart", ToStringFixed(WaveStart, 16, true)) + Tag("WaveEnd", ToStringFixed(WaveEnd, 16, true)) +
         Tag("Wave", wave.WaveToString(false)) + Tag("CutAtZeroCrossing", CutAtZeroCrossing ? "1" : "0");
}

void WaveGrab::FromString(const std::string& text) {
  const StorageItem root = StorageProcessor::Process(text);
  // A range from a text is clamped: the cut reads the signal only within it.
  DeviceTextNumbers::ReadElement(root, "WaveStart", [&](const StorageItem& e) {
    if (auto v = DeviceTextNumbers::Finite(&e, text)) WaveStart = std::clamp(*v, 0.0, 1.0);
  });
  DeviceTextNumbers::ReadElement(root, "WaveEnd", [&](const StorageItem& e) {
    if (auto v = DeviceTextNumbers::Finite(&e, text)) WaveEnd = std::clamp(*v, 0.0, 1.0);
  });
  DeviceTextNumbers::ReadElement(root, "Wave", [&](const StorageItem& e) {
    // Options read before an unreadable number are kept; the rest keep theirs.
    WaveTableWave read = wave;
    (void)read.ReadOptions(e, text);
    wave = std::move(read);
  });
  DeviceTextNumbers::ReadElement(root, "CutAtZeroCrossing", [&](const StorageItem& e) {
    if (auto v = DeviceTextNumbers::Flag(&e, text)) CutAtZeroCrossing = *v;
  });
  // Runs after all elements are read, because the markers depend on the range and on the wave's
  // blend together.
  UpdateBlendMarkers(0);
}

void WaveGrab::UpdateBlendMarkers(int side) {
  const double w = WaveEnd - WaveStart;
  // Also catches a reversed range, which a text can bring since both ends are clamped separately.
  // Going on would call std::clamp with its lower bound above the upper, which is undefined.
  if (w <= kGrabEpsilon) {
    blendStart = WaveStart;
    blendEnd = WaveEnd;
    return;
  }
  // Example: a range of 0.2 to 0.6 with a blend of 0.25 gives d = 0.1 and markers at 0.3 and 0.5.
  const double d = w * wave.WaveBlend;
  // A negative side recomputes only the start marker, a positive one only the end marker, and 0
  // both.
  if (side <= 0) blendStart = WaveStart + d;
  if (side >= 0) blendEnd = WaveEnd - d;
  blendStart = std::clamp(blendStart, WaveStart, WaveEnd);
  blendEnd = std::clamp(blendEnd, WaveStart, WaveEnd);
  // Crossed markers meet at their middle. In the range 0.2 to 0.6 a blend of 0.75 would put them
  // at 0.5 and 0.3, so both become 0.4.
  if (blendStart > blendEnd) blendStart = blendEnd = 0.5 * (blendStart + blendEnd);
}

// Handle values double as indices into the dragging flags; should several be set, the lowest one
// wins.
WaveGrab::Handle WaveGrab::Dragged() const {
  for (int h = 0; h < 4; ++h)
    if (dragging[static_cast<size_t>(h)]) return static_cast<Handle>(h);
  return None;
}

void WaveGrab::Drag(double position, bool notify) {
  double v = std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : WaveStart;
  const double wd = WaveEnd - WaveStart;
  bool moved = false;
  // Turns a marker's distance from its range end into a share of the width, at most one half. In
  // the range 0.2 to 0.6 a start marker at 0.3 gives 0.1 / 0.4 = 0.25.
  const auto blendFor = [&](double distance) {
    const double g = wd <= kGrabEpsilon ? 0.0 : std::clamp(distance / wd, 0.0, 0.5);
    if (std::fabs(wave.WaveBlend - g) > kGrabEpsilon) {
      wave.WaveBlend = g;
      moved = true;
    }
  };
  switch (Dragged()) {
    case Start:
      // The start may meet the end but not pass it, which keeps the width from going negative; the
      // End case mirrors this.
      v = std::min(v, WaveEnd);
      if (v != WaveStart) {
        WaveStart = v;
        UpdateBlendMarkers(0);
        moved = true;
      }
      break;
    case End:
      v = std::max(v, WaveStart);
      if (v != WaveEnd) {
        WaveEnd = v;
        UpdateBlendMarkers(0);
        moved = true;
      }
      break;
    case BlendStart: {
      const double f = std::clamp(v, WaveStart, WaveEnd);
      if (f != blendStart) {
        blendStart = f;
        blendFor(f - WaveStart);
        // Only the opposite marker is recomputed from the new blend, so both blends stay equally
        // wide: dragging the start marker to 0.3 in 0.2 to 0.6 puts the end marker at 0.5.
        UpdateBlendMarkers(+1);
      }
      break;
    }
    case BlendEnd: {
      const double f = std::clamp(v, WaveStart, WaveEnd);
      if (f != blendEnd) {
        blendEnd = f;
        blendFor(WaveEnd - f);
        UpdateBlendMarkers(-1);
      }
      break;
    }
    case None:
      break;
  }
  // For the blend handles, moved depends on the blend value and not on the marker, so a marker
  // shift that leaves the blend within the tolerance notifies nobody.
  if (notify && moved) {
    onChange();
    changed = true;
  }
}

WaveSelectorDSP::WaveSelectorDSP() {
  isEffect = true;
  sampleRate = 44100.0;
  render = [this] { Render(); };
}

// Cuts one cycle out of the left channel, runs it through the wave's options and fills the output
// with its repetition. The right input is not read, and both outputs receive the same values.
void WaveSelectorDSP::Render() {
  // Limited by the buffer as well as the signal length, so the span never reaches past the
  // channel.
  const size_t n = std::min(static_cast<size_t>(std::max(signalLength, 0)), wetLeft.size());
  SelectedCycle selected = SelectCycle(std::span<const double>(wetLeft.data(), n), grab.WaveStart, grab.WaveEnd,
                                       grab.CutAtZeroCrossing, distortionOwner, [this] { return Aborted(); });
  // Written to this part's own copy of the grab; OnRenderFinished carries the bounds back to the
  // device.
  if (selected.cut) {
    grab.cutStart = selected.cutStart;
    grab.cutEnd = selected.cutEnd;
  }
  // Fewer than two samples cut: the signal passes, the last cycle stays.
  if (selected.cycle.empty()) return;
  cycle = std::move(selected.cycle);
  // The channels get a copy, so the cycle member remains for OnRenderFinished to hand to the
  // device. Channels and rate are set before the id is updated and the wave is pointed at the
  // sample.
  sample.Channels = {cycle};
  sample.SampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
  sample.UpdateId();
  grab.wave.WaveDesignerStorage.clear();
  grab.wave.SetSourceSample(&sample);
  grab.wave.ApplyOptions();
  // Samples the period at k / length and so stops one step before 1.0, which is where the next
  // repetition begins.
  std::vector<double> table(kSelectedCycleLength);
  for (int k = 0; k < kSelectedCycleLength; ++k)
    table[static_cast<size_t>(k)] = grab.wave.GetProcessedValue(static_cast<double>(k) / kSelectedCycleLength);
  output = PeriodicOutput(table, static_cast<int>(n));
  // The output carries no tail: exactly n values.
  wetLeft.assign(output.begin(), output.end());
  wetRight.assign(output.begin(), output.end());
}

void WaveSelectorDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<WaveSelectorDSP>();
  // OnRenderFinished uses the processing part without a null check, so the part is created before
  // this callback is installed.
  onDesignerRendered = [this] { OnRenderFinished(); };
  ConstructDevice(KindOf(WaveSelector), processing, hostIn, chainIn);
  // A drag requests renders while it moves, but counts as a user edit only on release.
  grab.onRelease = [this] { interacted = true; };
  grab.onChange = [this] { needsUpdate = true; };
}

std::string WaveSelectorDevice::StateToString() { return Tag("WaveGrab", grab.ToString()); }

void WaveSelectorDevice::StringToState(StorageProcessor::StorageItem* item, const std::string& text) {
  if (item == nullptr) return;
  DeviceTextNumbers::ReadElement(*item, "WaveGrab", [&](const StorageItem& e) {
    grab.FromString(e.GetContent(text));
    needsUpdate = true;
  });
}

// True only inside a designer chain whose owning device is a distortion. The answer depends on the
// chain and not on the grab, so it is asked anew at each sync and comparison.
bool WaveSelectorDevice::OwnedByDistortion() const {
  if (chain == nullptr || !chain->IsDesigner()) return false;
  const ThumpkinDevice* owner = chain->GetFlatPosFromDevice();
  return owner != nullptr && owner->type == Distortion;
}

void WaveSelectorDevice::SyncDeviceState() {
  auto* selector = processing.get();
  if (selector == nullptr) return;
  // Copies the whole record, including the cut bounds that OnRenderFinished brought back from the
  // render.
  selector->grab = grab;
  selector->distortionOwner = OwnedByDistortion();
}

bool WaveSelectorDevice::DeviceStateEquals() const {
  const auto* selector = processing.get();
  if (selector == nullptr) return true;
  // Blend markers and cut bounds are left out: the first derive from compared values and the
  // second are results of a render, so counting them would make a finished render look like a new
  // change.
  const WaveGrab& copy = selector->grab;
  return copy.WaveStart == grab.WaveStart && copy.WaveEnd == grab.WaveEnd && copy.followSplit == grab.followSplit &&
         SameWaveOptions(copy.wave, grab.wave) && copy.CutAtZeroCrossing == grab.CutAtZeroCrossing &&
         selector->distortionOwner == OwnedByDistortion();
}

// After a render that cut too little, the cycle copied here is still the one from the last
// successful cut.
void WaveSelectorDevice::OnRenderFinished() {
  grabbedCycle = processing->cycle;
  grab.cutStart = processing->grab.cutStart;
  grab.cutEnd = processing->grab.cutEnd;
}

}  // namespace VELMOR
