// The oscillator device's model, state text and render hand-over.
// Thread: ui, except OscillatorDSP::Render (render worker).
#include "devices/models/OscillatorDevice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#include "devices/models/DeviceKinds.h"
#include "devices/models/LaneTable.h"
#include "foundation/StringUtils.h"
#include "render/BezierEvaluation.h"
#include "render/DeviceTextNumbers.h"
#include "render/RenderBufferPool.h"

namespace VELMOR {

namespace {

// The render copy of the wave table as the oscillator core reads it. The
// entries a position reads are kept while the position stays (a constant
// morph is found once per render, not once per sample).
class RenderTableWave final : public OscillatorWave {
 public:
  explicit RenderTableWave(WaveTableRenderTable& table) : mTable(table) {}
  double Value(double phase, double position, bool forward) override {
    if (mTable.Entries.empty()) return 0.0;
    return mTable.GetValue(phase, BlendAt(position), forward);
  }
  void Values(const double* phases, double ratio, int count, double position, bool forward, double* out) override {
    if (mTable.Entries.empty()) {
      std::fill_n(out, count, 0.0);
      return;
    }
    mTable.GetValues(phases, ratio, count, BlendAt(position), forward, out);
  }

 private:
  const WaveTableRenderTable::Blend& BlendAt(double position) {
    if (!(position == mPosition)) {
      mBlend = mTable.BlendAt(position);
      mPosition = position;
    }
    return mBlend;
  }

  WaveTableRenderTable& mTable;
  double mPosition = std::numeric_limits<double>::quiet_NaN();
  WaveTableRenderTable::Blend mBlend;
};

struct OscillatorLane {
  enum : size_t { kMorph, kHarmonicsMix };
};

const std::array<LaneEntry, 2>& OscillatorLanes() {
  static const std::array<LaneEntry, 2> table = {
      LaneEntry{.options = {.key = "WaveTableMorph",
                            .label = "WT",
                            .low = 0.0,
                            .high = 1.0,
                            .def = 0.0,
                            .toolTipTitle = "WaveTable Morph:",
                            .labelFraction = 0.33,
                            .colorKey = "Devices.OSC.DA.WaveMorph"}},
      LaneEntry{.options = {.key = "HarmoMix",
                            .label = "Mix",
                            .low = 0.0,
                            .high = 100.0,
                            .def = 100.0,
                            .unit = "%",
                            .toolTipTitle = "Harmonics Mix:",
                            .labelFraction = 0.33,
                            .colorKey = "Devices.OSC.DA.HarmoMix"}},
  };
  return table;
}

WaveTableRenderWave ShapeAt(double position, int32_t shape) {
  WaveTableRenderWave wave;
  wave.Pos = position;
  wave.WFT = shape;
  return wave;
}

}  // namespace

OscillatorDSP::OscillatorDSP() {
  isEffect = false;
  rendersWholeWet = true;  // the core writes every sample of the kick and its tail
  render = [this] { Render(); };
}

bool OscillatorDSP::PhasesKept(long long total) {
  // Bit for bit, so that a NaN never keeps anything.
  const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; };
  const bool sameSettings =
      settings.signalLength == phasesFor.signalLength && settings.tailLength == phasesFor.tailLength &&
      same(settings.phaseStart, phasesFor.phaseStart) && same(settings.startNote, phasesFor.startNote) &&
      same(settings.lastKeyNote, phasesFor.lastKeyNote) &&
      same(settings.referenceFrequency, phasesFor.referenceFrequency) &&
      same(settings.sampleRate, phasesFor.sampleRate);
  // The curve's key is taken whatever the settings say.
  const bool sameCurve = pitchKey.TakeSame(settings.signalLength, pitchPoints);
  return sameCurve && sameSettings && exactFor == exact && static_cast<long long>(phases.size()) == total && total > 0;
}

void OscillatorDSP::Render() {
  const int n = std::max(signalLength, 0);
  settings.signalLength = n;
  settings.tailLength = std::max(tailLength, 0);
  settings.sampleRate = sampleRate;
  const long long total = std::min({static_cast<long long>(n) + settings.tailLength,
                                    static_cast<long long>(wetLeft.size()), static_cast<long long>(wetRight.size())});
  RenderTableWave wave(waveTable);
  const GeneratorLane morph = GeneratorLaneAt(*this, OscillatorLanes(), OscillatorLane::kMorph);
  const GeneratorLane mix = GeneratorLaneAt(*this, OscillatorLanes(), OscillatorLane::kHarmonicsMix);
  // A wave that hashes its phase (noise) reads every bit of it: its
  // phases are stepped exactly; every other wave reads them smoothly.
  exact = std::any_of(waveTable.Entries.begin(), waveTable.Entries.end(), [](const WaveTableRenderWave& wave) {
    return wave.WFT == kWaveRandom || wave.WFT == kWaveSeededNoise;
  });
  if (!PhasesKept(total)) {
    LentBuffer pitchTable(lender, static_cast<size_t>(n));
    if (pitchPoints.empty()) std::fill((*pitchTable).begin(), (*pitchTable).end(), 0.0);
    BezierEvaluation::GetBezierData(&*pitchTable, n, &pitchPoints);
    OscillatorRender(settings, *pitchTable, wave, morph, mix).PhasesInto(total, phases, exact);
    phasesFor = settings;
    exactFor = exact;
  }
  OscillatorRender core(settings, {}, wave, morph, mix);
  core.Render(wetLeft, wetRight, abortCheck, phases);
}

OscillatorDevice::~OscillatorDevice() {
  // A frame (with the link in it) that showed the device went first.
  tableLink = nullptr;
}

WaveTableRenderTable OscillatorDevice::DefaultWaveTable() {
  WaveTableRenderTable table;
  table.Entries = {ShapeAt(0.0, kWaveSine), ShapeAt(0.5, kWaveSquare), ShapeAt(1.0, kWaveTriangle)};
  table.Text = "default";
  return table;
}

void OscillatorDevice::KeepTableModel() {
  if (!tableModel) tableModel = std::make_unique<WaveTableModel>(Host().Library(), WaveTableModel::Start::Oscillator);
}

double OscillatorDevice::KeyPosition(double note) const {
  const double span = LastKeyNote() + 1.0 - keyboardStartNote;
  return (note - keyboardStartNote) / span + 0.5 / span;
}

void OscillatorDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<OscillatorDSP>();
  ConstructDevice(KindOf(Oscillator), processing, hostIn, chainIn);

  pitchCurve.Name = "OSC:BezierChain";
  pitchCurve.LogScaleSwitchable = true;  // its editor may show the time axis logarithmically
  pitchCurve.ResetPoints(false, false, false);
  pitchCurve.Points.front()->yperc = KeyPosition(115.0);  // G8
  pitchCurve.Points.front()->bxp = 0.0;
  pitchCurve.Points.front()->byp = 1.0;
  pitchCurve.Points.back()->yperc = KeyPosition(31.0);  // G1
  pitchCurve.OnChange = [this] { needsUpdate = true; };

  AddTableLanes(*this, OscillatorLanes(), {&morphLane, &harmoMixLane});
}

std::string OscillatorDevice::StateToString() {
  std::string text = Tag("BezierChain", pitchCurve.ChainToString());
  // The pitch adjuster leaves fractional start notes and the render uses
  // them, so the note is written with every decimal it needs.
  text += Tag("KBStartNote", ToStringFixed(keyboardStartNote, 16, true));
  text += Tag("RootNote", rootNote.StateToString());
  text += Tag("Harmonics", harmonics.HarmonicsToString());
  text += Tag("OSCWaveTableEditor", tableLink != nullptr ? tableLink->TableState()
                                    : tableModel         ? tableModel->TableState()
                                                         : waveTableText);
  text += Tag("PhaseStartPerc", ToStringFixed(PhaseStartPerc, 16, true));
  text += Tag("PhaseStartInverted", PhaseStartInverted ? "1" : "0");
  return text;
}

void OscillatorDevice::StringToState(StorageProcessor::StorageItem* item, const std::string& text) {
  if (item == nullptr) return;
  // Each element on its own: one that cannot be read keeps the field's value.
  const auto each = [&](const char* name, const auto& read) { DeviceTextNumbers::ReadElement(*item, name, read); };
  each("DSP-Gain", [&](const StorageItem& e) {
    if (auto v = DeviceTextNumbers::Finite(&e, text); v && mixLane != nullptr)
      mixLane->Value = mixLane->HeldInRange(*v);
  });
  each("BezierChain", [&](const StorageItem& e) {
    if (pitchCurve.StringToChain(e.GetContent(text), false, false)) needsUpdate = true;
  });
  each("KBStartNote", [&](const StorageItem& e) {
    if (auto v = DeviceTextNumbers::Finite(&e, text); v && std::abs(*v) < 1000.0) keyboardStartNote = *v;
  });
  // After "BezierChain": the link is an index into the curve's points.
  each("RootNote", [&](const StorageItem& e) { rootNote.StringToState(e, text); });
  each("Harmonics", [&](const StorageItem& e) { harmonics.ReadHarmonicsElement(e.GetContent(text)); });
  each("HarmoMix", [&](const StorageItem& e) {
    if (harmoMixLane != nullptr) (void)harmoMixLane->StringToAutomation(e.GetContent(text));
  });
  each("PhaseStartPerc", [&](const StorageItem& e) {
    if (auto v = DeviceTextNumbers::Finite(&e, text)) PhaseStartPerc = *v;
  });
  each("PhaseStartInverted", [&](const StorageItem& e) {
    if (auto v = DeviceTextNumbers::Flag(&e, text)) PhaseStartInverted = *v;
  });
  // The callbacks first: a wave whose sample is missing is rendered again
  // by the designer chain while the table is read.
  InitWaveTableCallbacks();
  each("OSCWaveTableEditor", [&](const StorageItem& e) {
    if (tableLink != nullptr) tableLink->ReadTableState(e, text);
    else if (tableModel)
      tableModel->ReadTableState(e, text);
    else waveTableText = e.GetContent(text);
  });
}

void OscillatorDevice::ScaleInTime(bool apply, double factor) {
  if (!apply) return;
  pitchCurve.ScaleTime(factor);
  PhaseStartPerc *= factor;
  if (double* global = Main().globalPhaseStart) *global *= factor;
}

bool OscillatorDevice::TakeChanged() {
  const bool changed = pitchCurve.Changed;
  pitchCurve.Changed = false;
  return changed;
}

OscillatorSettings OscillatorDevice::CurrentSettings(bool& global) const {
  const MainSettings main = Main();
  global = main.useGlobalPhase != nullptr && *main.useGlobalPhase;
  OscillatorSettings s;
  // A value that is not a number would never compare equal to its own
  // snapshot (a render after every render): the own value stands in.
  const auto usable = [](const double* v) { return v != nullptr && std::isfinite(*v); };
  s.phaseStart = global && usable(main.globalPhaseStart) ? *main.globalPhaseStart : PhaseStartPerc;
  s.inverted = global && main.globalPhaseInverted != nullptr ? *main.globalPhaseInverted : PhaseStartInverted;
  s.startNote = keyboardStartNote;
  s.lastKeyNote = std::trunc(LastKeyNote());
  s.referenceFrequency = usable(main.referenceA4) && *main.referenceA4 > 0.0 ? *main.referenceA4 : referenceFrequency;
  s.harmonics = harmonics.Entries();
  return s;
}

void OscillatorDevice::SyncDeviceState() {
  auto* osc = processing.get();
  if (osc == nullptr) return;
  osc->pitchPoints = pitchCurve.GetPointsCopy();
  osc->waveTable = tableLink != nullptr ? tableLink->RenderTable() : tableModel ? tableModel->RenderTable() : waveTable;
  osc->settings = CurrentSettings(osc->globalPhase);
  osc->settings.sampleRate = osc->sampleRate;  // the rate of this render, taken with the base state
}

bool OscillatorDevice::DeviceStateEquals() const {
  const auto* osc = processing.get();
  if (osc == nullptr) return true;
  bool global = false;
  OscillatorSettings now = CurrentSettings(global);
  if (global != osc->globalPhase) return false;
  now.sampleRate = osc->settings.sampleRate;
  now.signalLength = osc->settings.signalLength;
  now.tailLength = osc->settings.tailLength;
  return now == osc->settings && pitchCurve.PointsAreEqual(&osc->pitchPoints) &&
         (tableLink != nullptr ? tableLink->RenderTableCurrent(osc->waveTable)
          : tableModel         ? tableModel->RenderTableCurrent(osc->waveTable)
                               : waveTable.Text == osc->waveTable.Text);
}

}  // namespace VELMOR
