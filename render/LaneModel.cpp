// The lane model: the flat default curve, the render-state copy and
// comparison, and the lane text, written and read as one whole.
// Thread: ui.
#include "render/LaneModel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "foundation/ReadReport.h"
#include "foundation/StringUtils.h"
#include "render/DeviceTextNumbers.h"

namespace VELMOR {
namespace {

// The curve's points as a render sees them: every point but the insert
// preview, which GetPointsCopy leaves out.
bool SameLanePoints(const SplinePointList& live, const SplinePointList& copy) {
  size_t j = 0;
  for (const auto& point : live) {
    if (!point || point->temp) continue;
    if (j >= copy.size() || !copy[j]) return false;
    const BezierSplinePoint& a = *point;
    const BezierSplinePoint& b = *copy[j++];
    if (a.xperc != b.xperc || a.yperc != b.yperc || a.bxp != b.bxp || a.byp != b.byp) return false;
    if (a.fixedx != b.fixedx || a.fixedy != b.fixedy || a.deleteable != b.deleteable) return false;
    if (a.tags != b.tags || a.dblattri != b.dblattri || a.ownerptr != b.ownerptr) return false;
    if (a.smooth != b.smooth) return false;  // the corner radius changes the rendered table
  }
  return j == copy.size();
}

}  // namespace

LaneModel::LaneModel() : mOwnAdjuster(DefaultAdjuster()) {
  mOwnCurve.ResetPoints(false, false, false);
  SetCurveEnds(1.0, 1.0);
}

DrawAdjusterSettings LaneModel::DefaultAdjuster() {
  DrawAdjusterSettings adjuster;
  adjuster.OffWeight = 0.3f;
  return adjuster;
}

void LaneModel::SetRange(double low, double high, double def, Converter fromDisplay, Converter toDisplay) {
  FromDisplay = fromDisplay ? std::move(fromDisplay) : Converter([](double x) { return x; });
  ToDisplay = toDisplay ? std::move(toDisplay) : Converter([](double x) { return x; });
  Low = FromDisplay(low);
  High = FromDisplay(high);
  SetShownValue(def);
}

void LaneModel::MoveCurveInto(BezierChainModel& editor, DrawAdjusterSettings& adjuster) {
  if (CurveLent()) TakeCurveBack();
  editor = std::move(mOwnCurve);
  adjuster = mOwnAdjuster;
  mCurve = &editor;
  mAdjuster = &adjuster;
}

void LaneModel::TakeCurveBack() {
  if (!CurveLent()) return;
  mOwnCurve = std::move(*mCurve);
  mOwnAdjuster = *mAdjuster;
  mCurve = &mOwnCurve;
  mAdjuster = &mOwnAdjuster;
  // What pointed into the editor stays with it.
  mOwnCurve.SetDataBridge(nullptr, static_cast<float>(mOwnCurve.DataRangeStart),
                          static_cast<float>(mOwnCurve.DataRangeEnd));
  mOwnCurve.KeyBoardSnap = nullptr;
  mOwnCurve.Selection.clear();
  mOwnCurve.Hovered = nullptr;
  mOwnCurve.LastHovered = nullptr;
  mOwnCurve.HandlePoint = nullptr;
  mOwnCurve.SegmentPoint = nullptr;
  mOwnCurve.InsertNeighbours.clear();
  mOwnCurve.InsertPreviewShown = false;
  mOwnCurve.Mode = kCurveModeIdle;
}

void LaneModel::SetShownValue(double shown) {
  const double stored = FromDisplay(shown);
  if (std::isnan(stored)) return;
  const double held = std::clamp(stored, std::min(Low, High), std::max(Low, High));
  if (std::isnan(held)) return;  // a NaN bound
  Value = held;
}

double LaneModel::HeldInRange(double value) const {
  const double low = std::min(Low, High);
  const double high = std::max(Low, High);
  if (!(low <= high)) return value;  // a NaN bound holds nothing
  const double held = std::clamp(value, low, high);
  if (held != value)
    ReadReport::Note("[Thumpkin:DeviceAutomation] lane " + Key + ": value " + ToStringFixed(value) + " held at " +
                     ToStringFixed(held));
  return held;
}

void LaneModel::SetCurveEnds(double first, double last) {
  BezierChainModel& curve = Curve();
  if (curve.Points.empty()) return;
  curve.Points.front()->yperc = first;
  curve.Points.back()->yperc = last;
  curve.OrderPoints(false);
  curve.Changed = false;
}

void LaneModel::CopyInto(State& into) const {
  into.value = Value;
  into.useValue = UseValue;
  into.staticOnly = StaticOnly;
  into.points = Curve().GetPointsCopy();
  into.fromDisplay = FromDisplay;
  into.toDisplay = ToDisplay;
}

bool LaneModel::EqualsCopy(const State& copy) const {
  return Value == copy.value && UseValue == copy.useValue && SameLanePoints(Curve().Points, copy.points);
}

std::string LaneModel::AutomationToString() const {
  return LaneText(Value, UseValue, AdjusterSettings(), Curve().ChainToString());
}

std::string LaneModel::LaneText(double value, bool useValue, const DrawAdjusterSettings& adjuster,
                                const std::string& curveText) {
  return Tag("Value", ToStringFixed(value)) + Tag("UseValue", BoolToString(useValue)) +
         Tag("DrawAdjuster", adjuster.WriteState()) + Tag("BezierChain", curveText);
}

bool LaneModel::StringToAutomation(const std::string& text) {
  using namespace DeviceTextNumbers;
  // The numbers are read first and the curve, which reads all or nothing
  // itself, next; the adjuster, which cannot fail, and the numbers are
  // applied only then, so a text that fails anywhere changes nothing.
  try {
    const StorageItem root = StorageProcessor::Process(text);
    const std::optional<double> value = Finite(root.Find("Value"), text);
    const std::optional<bool> useValue = Flag(root.Find("UseValue"), text);
    if (const StorageItem* item = root.Find("BezierChain")) {
      if (!Curve().StringToChain(item->GetContent(text, false), false, true))
        throw DeviceTextError("its curve cannot be read");
    }
    // Values the adjuster cannot read keep their fields.
    if (const StorageItem* item = root.Find("DrawAdjuster")) (void)AdjusterSettings().ReadState(*item, text);
    if (value) Value = HeldInRange(*value);
    if (useValue) UseValue = *useValue;
  } catch (const std::exception& e) {
    ReadReport::Note("[Thumpkin:DeviceAutomation] lane " + Key + " not read: " + e.what());
    OnTextRead();
    return false;
  }
  OnTextRead();
  return true;
}

}  // namespace VELMOR
