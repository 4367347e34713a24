// The tool device's model, value rows, state text and render.
// Thread: ui, except ToolDSP::Render (render worker).
#include "devices/models/ToolDevice.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "devices/models/DeviceKinds.h"
#include "render/DeviceTextNumbers.h"
#include "foundation/PitchText.h"
#include "foundation/StringUtils.h"
#include "render/BezierEvaluation.h"

namespace VELMOR {

ToolDSP::ToolDSP() {
  isEffect = true;
  render = [this] { Render(); };
}

// Cuts and re-times the piece from the dry channels, then writes it times the gain curve into the
// cleared wet channels. Each early return after the clearing leaves silence, except the one inside
// the last loop, which leaves a partly written piece.
void ToolDSP::Render() {
  const size_t work = wetLeft.size();
  // The larger of the output length and the synced device length, with a negative length counted
  // as 0. It also decides further down whether the gain curve is tabulated whole.
  const size_t reserve = std::max<size_t>(work, static_cast<size_t>(std::max(reserveLength, 0)));
  pieceLeft.reserve(reserve);
  pieceRight.reserve(reserve);
  // The tool removes its input: only the placed piece remains.
  std::fill(wetLeft.begin(), wetLeft.end(), 0.0);
  wetRight.assign(work, 0.0);
  const size_t pieceLength = SampleModifier::ModifiedLength(&modifier, dryLeft.size());
  if (pieceLength == 0 || work == 0) return;
  // Where the piece lands: its start truncated toward zero. A start at or
  // beyond the output, or so far before it that the piece ends before
  // sample 0, leaves the output silent; the comparison runs in doubles so
  // that no value is converted to an integer it cannot hold.
  const double start = std::trunc(modifier.DestStart);
  // The comparisons are negated so that a NaN start fails them too and returns before the integer
  // conversion.
  if (!(start < static_cast<double>(work)) || !(start > -static_cast<double>(pieceLength))) return;
  const long long p = static_cast<long long>(start);
  // Example: start -300, a piece of 1000 and an output of 600 give first 0, skip 300 and count
  // min(600, 700) = 600. With start 500 they are first 500, skip 0 and count 100.
  const size_t first = static_cast<size_t>(std::max(p, 0LL));     // output index
  const size_t skip = static_cast<size_t>(std::max(-p, 0LL));     // piece index at `first`
  const size_t count = std::min(work - first, pieceLength - skip);
  // Only the values that are placed are made, however long the piece is.
  pieceLeft = SampleModifier::ApplyRange(&modifier, dryLeft, skip, count);
  pieceRight = SampleModifier::ApplyRange(&modifier, dryRight, skip, count);
  if (Aborted()) return;
  // The gain curve is stretched over the whole piece: value j at j / (n - 1).
  gainTable.resize(count);
  // A piece within the reserve gets its full gain table, from which the placed window is copied. A
  // longer one is evaluated only at the placed values, so a strongly stretched piece does not need
  // a table of its whole length; the int limit guards the cast below.
  if (pieceLength <= reserve && pieceLength <= static_cast<size_t>(std::numeric_limits<int>::max())) {
    std::vector<double> whole;
    BezierEvaluation::GetBezierData(&whole, static_cast<int>(pieceLength), &points);
    std::copy(whole.begin() + static_cast<std::ptrdiff_t>(skip),
              whole.begin() + static_cast<std::ptrdiff_t>(skip + count), gainTable.begin());
  } else {
    BezierEvaluation::UpdatePointLinks(nullptr, &points);
    // Not zero here: this branch is reached only by a piece longer than the reserve, which is at
    // least 1, or longer than the int range.
    const double last = static_cast<double>(pieceLength - 1);
    for (size_t k = 0; k < count; ++k)
      gainTable[k] = BezierEvaluation::GetValueAt(static_cast<double>(skip + k) / last, &points, true);
  }
  // Bounds the loop by what ApplyRange really returned, so a shorter result for either channel
  // cannot be read past its end.
  const size_t made = std::min({count, pieceLeft.size(), pieceRight.size()});
  for (size_t k = 0; k < made; ++k) {
    wetLeft[first + k] = pieceLeft[k] * gainTable[k];
    wetRight[first + k] = pieceRight[k] * gainTable[k];
    // Polls for an abort once per 1024 values, which keeps the check cheap in long pieces.
    if ((k & 1023) == 1023 && Aborted()) return;
  }
}

// Replaces whatever points the chain had, so it also serves a chain already in use.
void ToolDevice::MakeDefaultCurve(BezierChainModel& chain) {
  chain.Points.clear();
  chain.ForgetAllPoints();
  chain.ResetPoints(false, false, false);
  // Done while the chain holds only the points ResetPoints made, so the two plateau points added
  // below do not get these flags.
  for (auto& end : chain.Points) {
    end->fixedx = true;
    end->deleteable = false;
  }
  // The plateau begins and stops 1e-9 from the ends. In a piece of 1000 values the second one lies
  // at 1/999, already on the plateau, so only the first and last values are 0.
  chain.AddPoint(1e-9, 1.0, 0.5, 0.5, false, false, true, {}, {}, false);
  chain.AddPoint(0.999999999, 1.0, 0.5, 0.5, false, false, true, {}, {}, true);
  chain.Points.front()->yperc = 0.0;
  chain.Points.back()->yperc = 0.0;
  chain.OrderPoints(false);
}

void ToolDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<ToolDSP>();
  ConstructDevice(KindOf(Tool), processing, hostIn, chainIn);
  OSCColorIndex = 1;
  ownCurve.Name = "Tool:BezierChain";
  MakeDefaultCurve(ownCurve);
  // Building the default curve is no user edit: the flag is cleared so that TakeChanged does not
  // report it, and the callback is installed only afterwards so that it cannot request a render.
  ownCurve.Changed = false;
  ownCurve.OnChange = [this] { needsUpdate = true; };
  modifier.Reset(signalLength());
  modifier.Changed = false;
}

// The frame goes first: it hands the curve back while the device lives.

void ToolDevice::UseCurve(BezierChainModel* editorCurve) {
  // Asking for the curve already in use does nothing. Otherwise the state is copied from the
  // current curve before the pointer switches, so edits made in an editor's curve come back when
  // null returns the device to its own.
  BezierChainModel* next = editorCurve != nullptr ? editorCurve : &ownCurve;
  if (next == curve) return;
  const bool keepName = next != &ownCurve;
  next->CopyStateFrom(*curve);
  if (keepName) next->Name = ownCurve.Name;
  curve = next;
}

std::string ToolDevice::StateToString() {
  return Tag("BezierChain", curve->ChainToString()) + modifier.ToString();
}

// Elements are independent: a missing or unreadable one leaves its setting as it is. The final
// notification runs even when nothing was taken over.
void ToolDevice::StringToState(StorageProcessor::StorageItem* item, const std::string& text) {
  if (item == nullptr) return;
  DeviceTextNumbers::ReadElement(*item, "DSP-Gain", [&](const StorageItem& e) {
    // The mix as stored (0 ... 1), held within the lane's range.
    if (auto v = DeviceTextNumbers::Finite(&e, text); v && mixLane != nullptr) mixLane->Value = std::clamp(*v, 0.0, 1.0);
  });
  if (const StorageItem* chain = item->Find("BezierChain")) {
    if (curve->StringToChain(chain->GetContent(text), false, true)) needsUpdate = true;
  }
  // The shared reader takes the element only when it holds five finite
  // numbers with a positive speed factor; anything else keeps the record.
  if (const StorageItem* element = item->Find("SampleModifier")) {
    if (modifier.ReadContent(element->GetContent(text))) needsUpdate = true;
  }
  onSettingsChanged();
}

bool ToolDevice::TakeChanged() {
  // Reading consumes the flag, so one edit is reported once.
  const bool changed = curve->Changed;
  curve->Changed = false;
  return changed;
}

void ToolDevice::SyncDeviceState() {
  auto* tool = processing.get();
  if (tool == nullptr) return;
  tool->points = curve->GetPointsCopy();
  const int32_t length = signalLength();
  // Set before the record is copied, so that the device and the render part hold the same length.
  // A length of 0 or more also lets ApplyRow accept Start and End.
  modifier.SourceLength = length;
  tool->modifier = modifier;
  tool->reserveLength = std::max(length, 0);
}

bool ToolDevice::DeviceStateEquals() const {
  const auto* tool = processing.get();
  return tool == nullptr || (curve->PointsAreEqual(&tool->points) && tool->modifier == modifier);
}

void ToolDevice::ResetSample() {
  const int length = signalLength();
  // A source length of -1 means no bound is known yet, so the signal length serves for both.
  // Otherwise the shorter wins: a signal of 48000 with a source of 44100 ends at 44100.
  const int bound = modifier.SourceLength == -1 ? length : modifier.SourceLength;
  modifier.Changed = true;
  modifier.DestStart = modifier.SourceStart = 0.0;
  modifier.Factor = 1.0;
  modifier.DestEnd = modifier.SourceEnd = std::min(length, bound);
  modifier.InvertPhase = false;
  interacted = true;
  needsUpdate = true;
  onSettingsChanged();
}

void ToolDevice::InvertPhase(int state) {
  modifier.InvertPhase = state == -1 ? !modifier.InvertPhase : state != 0;
  interacted = true;
  needsUpdate = true;
  onSettingsChanged();
}

double ToolDevice::RenderRate() const {
  const double rate = chain != nullptr ? chain->GetSampleRate() : 0.0;
  return rate > 0.0 ? rate : dsp->sampleRate;
}

namespace {

double SamplesPerMs(double rate) { return rate / 1000.0; }

}  // namespace

double ToolDevice::RowScratch(Row row) const {
  const double perMs = SamplesPerMs(RenderRate());
  switch (row) {
    case Row::Start: return modifier.DestStart / perMs;
    case Row::End: return modifier.DestEnd / perMs;
    // Factor is a stretch, so speed is its reciprocal: a piece twice as long, factor 2, reads 50
    // %.
    case Row::Speed: return 100.0 / modifier.Factor;
    case Row::Pitch: return RatioToCents(modifier.Factor) / 100.0;
  }
  return 0.0;
}

double ToolDevice::DragScratch(Row row, double scratch, double dy) {
  // Moving up gives a negative dy: 10 pixels up turn a speed of 100 into 110 and a pitch of 3 into
  // 3.2.
  return row == Row::Pitch ? scratch - 0.02 * dy : scratch - dy;
}

void ToolDevice::ApplyRow(Row row, double scratch, bool roundPitch) {
  // Keeps a NaN or infinite value out of the record, from where it would reach the render and the
  // state text.
  if (!std::isfinite(scratch)) return;
  const double perMs = SamplesPerMs(RenderRate());
  switch (row) {
    case Row::Start:
      if (modifier.SourceLength < 0) return;
      // Shift takes a distance, not a position. At 48000 Hz a start of 10 ms is sample 480, so a
      // piece starting at 100 is shifted by 380.
      modifier.Shift(scratch * perMs - modifier.DestStart, SampleModifier::kMove, true);
      modifier.Changed = true;
      break;
    case Row::End:
      if (modifier.SourceLength < 0) return;
      // The distance is measured from the placed end, because that is the value the row displays,
      // while the mode passed moves the source edge.
      modifier.Shift(scratch * perMs - modifier.DestEnd, SampleModifier::kSourceEdge, false);
      modifier.Changed = true;
      break;
    case Row::Speed: modifier.SetSpeed(scratch); break;
    case Row::Pitch: {
      // Rounding happens in semitones, before the conversion to speed: 6.6 becomes 7, and 2^(7/12)
      // * 100 is about 149.83 %.
      const double semitones = roundPitch ? std::round(scratch) : scratch;
      modifier.SetSpeed(std::pow(2.0, semitones / 12.0) * 100.0);
      break;
    }
  }
  needsUpdate = true;
  onSettingsChanged();
}

std::string ToolDevice::RowReadout(Row row) const {
  const double perMs = SamplesPerMs(RenderRate());
  switch (row) {
    case Row::Start: return "Start: " + ToStringFixed(modifier.DestStart / perMs, 2, false) + " ms";
    case Row::End: return "End: " + ToStringFixed(modifier.DestEnd / perMs, 2, false) + " ms";
    case Row::Speed: return "Speed: " + ToStringFixed(100.0 / modifier.Factor, 2, false) + " %";
    case Row::Pitch: return "Pitch: " + CentsToText(RatioToCents(modifier.Factor));
  }
  return {};
}

bool ToolDevice::EnterRowText(Row row, const std::string& text) {
  // This gate covers the pitch row too, so a text without any number is refused before it is read
  // as a pitch.
  const std::vector<double> numbers = ExtractNumbers(text);
  if (numbers.empty() || !std::isfinite(numbers.front())) return false;
  if (row == Row::Pitch) {
    // Pitch does not go through ApplyRow with the first number, since its text may hold semitones
    // and cents together; the whole text is read and the result is not rounded.
    const double semitones = TextToSemitones(text);
    if (!std::isfinite(semitones)) return false;
    modifier.SetSpeed(std::pow(2.0, semitones / 12.0) * 100.0);
    needsUpdate = true;
    onSettingsChanged();
  } else {
    ApplyRow(row, numbers.front(), false);
  }
  // ApplyRow does not mark a user edit, so a typed value is marked here for all rows.
  interacted = true;
  return true;
}

}  // namespace VELMOR
