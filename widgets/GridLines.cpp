// GridLines: construction, the unit, the line positions and the label
// spacing; drawing lives in GridLinesDraw.cpp.
// Thread: ui. Owns its planes and lines.
#include "widgets/GridLines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/SyncEngine.h"
#include "foundation/NumericHelpers.h"
#include "foundation/StringUtils.h"
#include "planes/DataPixelBridge.h"
#include "planes/Hub.h"

namespace VELMOR {

namespace {

// a mod b for b > 0, never negative.
double Wrap(double a, double b) {
  // fmod takes the sign of a, so a negative remainder is lifted by b: Wrap(-1, 4) is -1 + 4 = 3.
  const double r = std::fmod(a, b);
  return r < 0.0 ? r + b : r;
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool Overlap(const ikit::igfx::IRECT& a, const ikit::igfx::IRECT& b) {
  return a.R > b.L && b.R > a.L && a.B > b.T && b.B > a.T;
}

}  // namespace

GridLines::GridLines() = default;

// The grid plane is constructed before RemoteFunctions adds its handlers. The callbacks of both
// planes capture this, so the object must stay at its address while the planes can call back.
void GridLines::Construct(DataPixelBridge* bridge, const double* timelineOffset, VELMOR::Hub* hub,
                          const std::string& name) {
  Hub = hub;
  GridPlane.Construct(hub, name, -1, nullptr, nullptr, nullptr, true);
  RemoteFunctions();
  Bridge = bridge;
  TimelineOffset = timelineOffset;
  GridPlane.Cached = true;
  GridPlane.AlwaysRedraw = false;
  GridPlane.SetIgnoreMouse(true);
  GridPlane.DrawStyle = false;

  FlyLabel.ConstructIn(hub, "P:GL-FlyLabel", nullptr);
  FlyLabel.Cached = false;
  FlyLabel.AlwaysRedraw = true;
  FlyLabel.DrawStyle = false;
  FlyLabel.Hide(true);
  FlyLabel.SetIgnoreMouse(true);
  Plane::Append(FlyLabel.RemoteDrawFuncs, [this](ikit::igfx::IGfx* g, ikit::igfx::IControl*, Plane*, const IRECT&) {
    if (g != nullptr) DrawFlyLabel(*g);
  });
}

// A resize refreshes the unit length and width but not Lines; the lines keep their old pixels
// until the next UpdateGrid.
void GridLines::RemoteFunctions() {
  Plane& p = GridPlane;
  Plane::Append(p.RemoteDrawFuncs, [this](ikit::igfx::IGfx* g, ikit::igfx::IControl*, Plane*, const IRECT&) {
    if (g != nullptr) Draw(*g);
  });
  Plane::Append(p.RemoteOnResizeFuncs,
                [this](ikit::igfx::IGfx*, ikit::igfx::IControl*, Plane*, const IRECT&) { UpdateUnitSize(); });
  // The grid takes no mouse event; the empty handlers end them here.
  const auto ignoreMouse = [](ikit::igfx::IControl*, Plane*, const IRECT&, float, float, const ikit::igfx::IMouseMod&) {};
  const auto ignoreDrag = [](ikit::igfx::IControl*, Plane*, const IRECT&, float, float, float, float,
                             const ikit::igfx::IMouseMod&) {};
  Plane::Append(p.RemoteMouseDownFuncs, ignoreMouse);
  Plane::Append(p.RemoteMouseUpFuncs, ignoreMouse);
  Plane::Append(p.RemoteMouseDoubleFuncs, ignoreMouse);
  Plane::Append(p.RemoteMouseOverFuncs, ignoreMouse);
  Plane::Append(p.RemoteMouseOverOnceFuncs, ignoreMouse);
  Plane::Append(p.RemoteMouseDragFuncs, ignoreDrag);
  Plane::Append(p.RemoteMouseOutFuncs, [](ikit::igfx::IGfx*, ikit::igfx::IControl*, Plane*, const IRECT&) {});
}

// The finite test is needed because floor(infinity) equals infinity and would pass as whole.
bool GridLines::IsWhole(double v) { return std::isfinite(v) && std::floor(v) == v; }

double GridLines::SampleCount() const {
  return (Bridge != nullptr && Bridge->Resolution != nullptr) ? static_cast<double>(*Bridge->Resolution) : 0.0;
}

double GridLines::SampleAtPixel(double x) const {
  return Bridge != nullptr ? SampleCount() * Bridge->PixelToData(x) : 0.0;
}

// Inverse of SampleAtPixel: the bridge works in fractions of the whole data, so samples are
// divided by the count first. An empty count maps to fraction 0 instead of dividing by zero.
double GridLines::PixelAtSample(double samples) const {
  if (Bridge == nullptr) return 0.0;
  const double count = SampleCount();
  return Bridge->DataToPixel(count != 0.0 ? samples / count : 0.0);
}

void GridLines::UpdateUnitSize() {
  // Four beats make a whole note, and the unit is a fraction of it: 24000 samples per beat and
  // 1/16 give 24000 * 4 / 16 = 6000 samples. This is set even without a bridge, while the width
  // needs one.
  UnitLength = SyncEngine::SamplesPerBeat.load() * 4.0 * GridUnit.Numerator / GridUnit.Denominator;
  if (Bridge == nullptr) return;
  // Without a tempo the width would be 0 and the automatic unit would shrink
  // to nothing once a tempo arrives: keep the last width.
  const double width = PixelAtSample(UnitLength) - Bridge->GetStartPixel();
  if (std::isfinite(width) && width > 0.0) UnitWidth = width;
}

// In auto mode the next UpdateGrid replaces this unit, but the width derived from it here stays as
// the width that the automatic choice aims at.
void GridLines::SetTimeSignature(const Break& unit) {
  GridUnit = unit;
  UpdateUnitSize();
}

// Needs a hub with a sync engine and a positive UnitLength; UpdateGrid checks these before its
// loop, as nothing is checked here.
void GridLines::UpdateLine(Line& line, double position) const {
  const double offset = TimelineOffset != nullptr ? *TimelineOffset : 0.0;
  // The first multiple of the unit length at or after the position.
  line.Absolute = position + Hub->Sync->SamplesToNextGrid(UnitLength, position, SyncEngine::kNone);
  line.Relative = line.Absolute - offset;
  line.X = PixelAtSample(line.Relative);
  constexpr double kIntMax = std::numeric_limits<int32_t>::max();
  // Clamped before the cast because converting a double outside the int32 range is undefined.
  line.Index = static_cast<int32_t>(std::clamp(std::round(line.Absolute / UnitLength), -kIntMax, kIntMax));
  // Derived from the rounded index and not from the sample position, so small position errors
  // cannot spoil the whole-number tests. Index 3 gives 6 sixteenths at unit 1/8, but 1.5 at 1/32,
  // which is not on a sixteenth.
  line.Sixteenths = line.Index * 16.0 * GridUnit.Numerator / GridUnit.Denominator;
  line.OnSixteenth = IsWhole(line.Sixteenths);
  const float top = Bridge != nullptr ? Bridge->Plane.Rect().T : 0.f;
  const float x = static_cast<float>(line.X);
  line.LabelRect = IRECT(x + 2.f, top, x + 2.f * LabelBand + 2.f, top + LabelBand);
}

// Settles the unit first, then the sample range, then the lines, and the labels last, since each
// stage reads the one before. While disabled it returns at once and the old lines stay.
void GridLines::UpdateGrid(bool force) {
  if (!Enabled) return;
  const double samplesPerBeat = SyncEngine::SamplesPerBeat.load();
  // A fixed unit keeps its note value, but its length and width are recomputed because the tempo
  // or the view may have changed.
  if (!AutoUnit && !force) {
    UpdateUnitSize();
  } else if (Bridge != nullptr && samplesPerBeat > 0.0) {
    const double startPixel = Bridge->GetClampedStartPixel();
    const double s = SampleAtPixel(startPixel);
    const double e = SampleAtPixel(startPixel + UnitWidth);
    // The samples covered by UnitWidth pixels, counted in 1/8192 of a whole note. At 24000 samples
    // per beat a step is 96000 / 8192 = 11.72 samples, so 3000 samples give q = 256, which is 1/32
    // of a whole note.
    const double q = (e - s) / (samplesPerBeat * 4.0 / 8192.0);
    if (std::isfinite(q)) {
      // The clamp keeps the value inside the int range before the cast; its upper limit is 2 to
      // the power 30.
      const int p = NextPowerOfTwo(static_cast<int>(std::clamp(std::round(q), -1.0, 1073741824.0)));
      GridUnit = ShortenBreak(Break(p, 8192.0), false);
      // Uses the same p over 8192 as GridUnit, so the length and the shortened fraction describe
      // one unit. When q is not finite, both keep their former values.
      UnitLength = samplesPerBeat * 4.0 * p / 8192.0;
    }
  } else {
    UnitLength = 0.0;
  }
  // Without a tempo there is no grid: no unit, no lines.
  if (Bridge == nullptr || Hub == nullptr || Hub->Sync == nullptr || !std::isfinite(UnitLength) ||
      !(UnitLength > 0.0)) {
    Lines.clear();
    return;
  }

  const double count = SampleCount();
  const IRECT& plane = GridPlane.Rect();
  // The inner max keeps the upper bound from falling below 0, since std::clamp requires ordered
  // bounds. The two flags below replace these values with the samples at the plane's edges, which
  // are not clamped to the data at the left.
  RangeStart = std::clamp(count * Bridge->Current.DS, 0.0, std::max(count, 0.0));
  RangeEnd = std::clamp(count * Bridge->Current.DE, 0.0, std::max(count, 0.0));
  if (StartAtVisibleLeft) RangeStart = SampleAtPixel(plane.L);
  if (EndAtVisibleRight) {
    RangeEnd = SampleAtPixel(plane.R);
  } else {
    RangeEnd = std::min(RangeEnd, count);
  }
  RangeSpan = RangeEnd - RangeStart;

  // At most about one line per pixel of the plane: a unit far below a pixel
  // would otherwise ask for millions of lines.
  const double wanted = std::ceil((UnitLength + RangeSpan) / UnitLength);
  // The wanted count is the span in units plus one, rounded up: a span of 96000 at 6000 samples
  // gives 17. A plane 800 pixels wide allows at most 802.
  const double most = std::ceil(std::max(0.0, static_cast<double>(plane.W()))) + 2.0;
  if (!std::isfinite(wanted)) {
    Lines.clear();
    return;
  }
  if (wanted >= 0.0) Lines.resize(static_cast<size_t>(std::min(wanted, most)));
  const double offset = TimelineOffset != nullptr ? *TimelineOffset : 0.0;
  for (size_t j = 0; j < Lines.size(); ++j) {
    // The first search starts half a unit before the range, so a line just left of the edge is
    // still found. Each later one starts half a unit past the previous line, so rounding cannot
    // return the same line twice: after 12000 at unit 6000 it searches from 15000 and finds 18000.
    const double position = j == 0 ? offset + RangeStart - UnitLength / 2.0 : Lines[j - 1].Absolute + UnitLength / 2.0;
    UpdateLine(Lines[j], position);
  }

  // Must follow the loop, because it compares the finished label rectangles and sixteenth flags of
  // the lines.
  UpdateLabelSpacing();
  const double num = LabelUnit.Numerator, den = LabelUnit.Denominator;
  // The label unit expressed in sixteenths: 1/4 gives 4, so lines at 0, 4, 8 and so on are
  // labelled; 3/32 gives 1.5.
  const double w = den > 16.0 ? num / (den / 16.0) : (den < 16.0 ? num * 16.0 / den : num);
  for (Line& line : Lines) line.Labelled = w != 0.0 && IsWhole(line.Sixteenths / w);
}

void GridLines::UpdateLabelSpacing() {
  LabelUnit = GridUnit;
  // 0.0625 is 1/16. Labels are never finer than that, as BarBeatText names nothing smaller than a
  // sixteenth.
  if (LabelUnit.Numerator / LabelUnit.Denominator < 0.0625) LabelUnit = Break(1.0, 16.0);
  const auto nextOnSixteenth = [&](size_t from) {
    for (size_t k = from; k < Lines.size(); ++k)
      if (Lines[k].OnSixteenth) return k;
    return Lines.size();
  };
  const size_t i = nextOnSixteenth(0);
  // With fewer than two lines on a sixteenth there is nothing to compare, and the label unit stays
  // at its starting value.
  if (i >= Lines.size()) return;
  size_t a = nextOnSixteenth(i + 1);
  if (a >= Lines.size()) return;
  int count = 1;
  while (Overlap(Lines[a].LabelRect, Lines[i].LabelRect)) {
    ++count;
    a = nextOnSixteenth(a + 1);
    if (a >= Lines.size()) return;
  }
  const double scaled = std::trunc(count * LabelUnit.Numerator);
  const int m = static_cast<int>(std::clamp(scaled, -1.0, 1073741824.0));
  // m & (m - 1) clears the lowest set bit, so it is zero just for powers of two. These are kept as
  // they are, while a count such as 3 goes through NextPowerOfTwo.
  const bool powerOfTwo = m > 0 && (m & (m - 1)) == 0;
  LabelUnit.Numerator = powerOfTwo ? m : NextPowerOfTwo(m);
}

// Position 22 is bar floor(22 / 16) + 1 = 2, beat 5 mod 4 + 1 = 2 and sixteenth 22 mod 4 + 1 = 3.
// Input that is not finite gives an empty text.
std::string GridLines::BarBeatText(double x) {
  if (!std::isfinite(x)) return "";
  // Counted with floors, so that positions before 0 count back through the
  // bars (-4 is bar 0, beat 4); from 0 on this is the plain musical count.
  const double bar = std::floor(x / 16.0) + 1.0;
  const double beat = Wrap(std::floor(x / 4.0), 4.0) + 1.0;
  const double sixteenth = Wrap(std::floor(x), 4.0) + 1.0;
  std::string text = FixedText(bar, 0, true);
  // Trailing ones are dropped, so 16 shows just bar 2 and 20 shows bar 2, beat 2. A beat of 1 is
  // still written when a sixteenth follows, as at 18, which is 2.1.3.
  if (beat == 1.0 && sixteenth == 1.0) return text;
  text += "." + FixedText(beat, 0, true);
  if (sixteenth == 1.0) return text;
  return text + "." + FixedText(sixteenth, 0, true);
}

}  // namespace VELMOR
