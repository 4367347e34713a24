// VELMOR::VarChanger: value, text and drag handling of the value editor.
// Thread: ui. Owns nothing beyond its members (see the header).
#include "planes/VarChanger.h"

#include <algorithm>
#include <cmath>

#include "foundation/StringUtils.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "planes/TextEntryHelper.h"

namespace VELMOR {

namespace {

// Fallback converter, so ToValue and ToDisplay can be called without a test even when an owner
// supplies none.
double Identity(double v) { return v; }

// Integer and float members take the value clamped to what they can hold, so
// that an extreme range never converts out of range.
int32_t ToInt32(double v) {
  // Both int32 limits are exact in a double, so the clamped value fits the cast. The cast
  // truncates toward zero: 2.9 becomes 2. v must not be NaN, because clamp passes NaN through and
  // converting it is undefined; SetValue filters it first.
  constexpr double lo = static_cast<double>(std::numeric_limits<int32_t>::lowest());
  constexpr double hi = static_cast<double>(std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(std::clamp(v, lo, hi));
}

float ToFloat(double v) {
  // Same precondition as ToInt32: SetValue has already turned NaN away.
  constexpr double hi = static_cast<double>(std::numeric_limits<float>::max());
  return static_cast<float>(std::clamp(v, -hi, hi));
}

}  // namespace

// Calling an empty std::function throws, and TextFilter and the converters are called untested, so
// they start as pass-through functions. CustomText stays empty on purpose: GetValueText tests it
// to choose between custom and built-in formatting.
VarChanger::VarChanger() : ToValue(Identity), ToDisplay(Identity), TextFilter([](std::string s) { return s; }),
                           OnChange([] {}) {}

void VarChanger::SetRange(double min, double max, double def, int precision, int resolution, Converter toValue,
                          Converter toDisplay) {
  // The converters must be stored before the bounds below, which are computed through them.
  ToValue = toValue ? std::move(toValue) : Converter(Identity);
  ToDisplay = toDisplay ? std::move(toDisplay) : Converter(Identity);
  // From here on Min and Max are in stored units. A converter that decreases can leave Min above
  // Max, which is why SetValue orders the two itself.
  Min = ToValue(min);
  Max = ToValue(max);
  const double lo = std::min(min, max);
  const double hi = std::max(min, max);
  // The default is clamped while still in display units, with ordered bounds because std::clamp
  // requires lo <= hi.
  Default = ToValue(std::clamp(def, lo, hi));
  Precision = precision;
  Resolution = resolution;
}

// Keeps only the address, so a function the owner later assigns to the same object takes effect
// without another call here. The object must stay alive as long as the editor can run it.
void VarChanger::SetClickTarget(std::function<void()>* target, bool keepKind) {
  ClickTarget = target;
  if (!keepKind) Kind = Function;
}

double VarChanger::GetValue() const {
  switch (Kind) {
    case Bool: return BoundBool != nullptr && *BoundBool ? 1.0 : 0.0;
    case Int: return BoundInt != nullptr ? static_cast<double>(*BoundInt) : 0.0;
    case Float: return BoundFloat != nullptr ? static_cast<double>(*BoundFloat) : 0.0;
    case Double: return BoundDouble != nullptr ? *BoundDouble : 0.0;
    default: return 0.0;
  }
}

void VarChanger::SetValue(double v, bool fromDisplay) {
  if (fromDisplay) v = ToValue(v);
  if (std::isnan(v)) return;  // never written into a member
  // Min may lie above Max, and std::clamp is undefined for reversed bounds, hence the min/max
  // pair.
  const double c = std::clamp(v, std::min(Min, Max), std::max(Min, Max));
  if (std::isnan(c)) return;  // a NaN bound
  switch (Kind) {
    case Bool:
      if (BoundBool != nullptr) *BoundBool = c != 0.0;
      break;
    case Int:
      if (BoundInt != nullptr) *BoundInt = ToInt32(c);
      break;
    case Float:
      if (BoundFloat != nullptr) *BoundFloat = ToFloat(c);
      break;
    case Double:
      if (BoundDouble != nullptr) *BoundDouble = c;
      break;
    case Text:
      // A text field receives the number formatted with Precision, since it has no numeric
      // storage.
      if (BoundText != nullptr) *BoundText = FixedText(c, Precision, false);
      break;
    default: break;
  }
}

std::string VarChanger::GetValueText() const {
  const bool numeric = Kind == Bool || Kind == Int || Kind == Float || Kind == Double;
  // CustomText overrides the built-in formatting for every kind; kinds without a number hand it 0.
  if (CustomText) return CustomText(numeric ? ToDisplay(GetValue()) : 0.0);
  switch (Kind) {
    // The switch is judged after conversion, so a converter that swaps 0 and 1 also swaps the
    // label.
    case Bool: return ToDisplay(GetValue()) == 0.0 ? "OFF" : "ON";
    case Int: return FixedText(ToDisplay(GetValue()), 0, false);
    case Float:
    case Double: return FixedText(ToDisplay(GetValue()), Precision, false);
    case Function: return "FUNCTION";
    case Text: return BoundText != nullptr ? *BoundText : std::string();
    default: return std::string();
  }
}

double VarChanger::GetNormalized() const {
  auto position = [](double value, double lo, double hi) {
    const double span = hi - lo;
    // An empty span would divide by zero and an infinite one would lose the position, so both
    // report 0. A reversed range still works: from 10 down to 0, the value 7.5 gives -2.5 / -10 =
    // 0.25.
    if (lo == hi || !std::isfinite(span)) return 0.0;
    const double n = (value - lo) / span;
    return std::isnan(n) ? 0.0 : n;
  };
  switch (Kind) {
    case Bool: return GetValue();
    case Int:
    case Float: return position(GetValue(), Min, Max);
    case Double:
      if (NormalizeInStoredUnits) return position(GetValue(), Min, Max);
      // Measured between the displayed ends, so with a non-linear converter the position follows
      // the number the user reads, not the stored one.
      return position(ToDisplay(GetValue()), ToDisplay(Min), ToDisplay(Max));
    default: return 0.0;
  }
}

bool VarChanger::ListApplies() const {
  switch (ListKind) {
    case IntListKind: return !IntList.empty();
    case FloatListKind: return !FloatList.empty();
    case DoubleListKind: return !DoubleList.empty();
    case TextListKind: return !TextList.empty();
    default: return false;
  }
}

size_t VarChanger::ListSize() const {
  switch (ListKind) {
    case IntListKind: return IntList.size();
    case FloatListKind: return FloatList.size();
    case DoubleListKind: return DoubleList.size();
    case TextListKind: return TextList.size();
    default: return 0;
  }
}

// The index is not checked: callers must keep it below ListSize().
double VarChanger::ListValue(size_t index) const {
  switch (ListKind) {
    case IntListKind: return static_cast<double>(IntList[index]);
    case FloatListKind: return static_cast<double>(FloatList[index]);
    case DoubleListKind: return DoubleList[index];
    default: return 0.0;  // a text option has no number
  }
}

double VarChanger::FromNormalized(double x) const {
  if (Kind == Function) return 0.0;
  const bool list = ListApplies();
  if (Kind == Text && !list) return 0.0;
  x = std::clamp(x, 0.0, 1.0);
  // std::clamp lets NaN through, and converting NaN to an index below would be undefined.
  if (std::isnan(x)) x = 0.0;
  double v;
  if (list) {
    const double n = static_cast<double>(ListSize());
    // Splits 0..1 into n equal parts. With four options, x = 0.5 gives index 2; x = 1 would give 4
    // and is held at 3.
    const double i = std::clamp(std::floor(n * x), 0.0, n - 1.0);
    v = ListValue(static_cast<size_t>(i));
  } else {
    const double span = Max - Min;
    // A span beyond the doubles (the default range) is interpolated without it.
    v = std::isfinite(span) ? Min + span * x : Min * (1.0 - x) + Max * x;
  }
  // Interpolation runs in stored units; only the result is converted for display.
  return ToDisplay(v);
}

// DragAxis is 0 only while the latest press has not become a drag, so the answer holds for that
// gesture until the next press.
bool VarChanger::CanEnterText() const {
  return Kind != Function && Kind != Bool && DragAxis == 0 && Editable && TextEntryEnabled;
}

void VarChanger::OnMouseDown(ikit::igfx::IGfx* graphics, float x, float y, const ikit::igfx::IMouseMod& mod) {
  if (graphics != nullptr) {
    // Taken anew at each press because the drag length depends on the current size; without a
    // context the previous rectangle stays.
    ScreenRect = ikit::igfx::IRECT(0.f, 0.f, static_cast<float>(graphics->Width()),
                                   static_cast<float>(graphics->Height()));
  }
  ResetDone = false;
  if (mod.C && Kind != Text) {
    // Default is in stored units, so it goes out through ToDisplay and back through ToValue inside
    // SetValue. ResetDone then makes the drag and release handlers skip the rest of the gesture,
    // and the early return keeps a switch from toggling as well.
    SetValue(ToDisplay(Default), true);
    ResetDone = true;
    return;
  }
  StartX = x;
  StartY = y;
  DragBox = Box{x, x, y, y};
  BoxSpanX = BoxSpanY = 0.f;
  DragEventCount = 0;
  DragAxis = 0;
  // Read before the toggle below, so StartValue holds the state from before the press.
  StartValue = GetValue();
  if (Kind == Bool && BoundBool != nullptr) *BoundBool = !*BoundBool;
}

double VarChanger::ScreenRangeLength() const {
  if (ScreenRect.W() <= 0.f || ScreenRect.H() <= 0.f) return 0.0;
  // Three times the shorter side of a 10 x 100 shape fitted into the screen.
  const ikit::igfx::IRECT r = FitRectInRect(ScreenRect, ikit::igfx::IRECT(0.f, 0.f, 10.f, 100.f), 0.5, 0.5);
  // At 1200 x 500 the shape scales by min(120, 5) = 5 to 50 x 500, giving 150. The 0 returned for
  // an empty screen makes DraggedValue treat the travel as none.
  return 3.0 * std::min(r.W(), r.H());
}

void VarChanger::OnMouseDrag(float x, float y, const ikit::igfx::IMouseMod& mod) {
  if (Kind == Bool || Kind == Text || !Editable || ResetDone) return;
  FollowPointer(x, y);
  double v = 0.0;
  // A refusal leaves the value alone and also skips the notification below.
  if (!DraggedValue(mod, v)) return;
  SetValue(v, false);

  if (NotifyWhileDragging) {
    if (Kind == Function) {
      RunClickTarget();
    } else {
      // Until an axis is decided the gesture may still end as a click that opens text entry, so
      // ClickTarget is held back although the value has already been written.
      const bool undecidedClick = DragAxis == 0 && Kind != Bool && Editable && TextEntryEnabled;
      if (!undecidedClick) RunClickTarget();
    }
  }
}

void VarChanger::FollowPointer(float x, float y) {
  DragBox.MaxX = std::max(DragBox.MaxX, x);
  DragBox.MinX = std::min(DragBox.MinX, x);
  // Averaging with the previous span damps single jumps: a pointer that jumps 8 units and stays
  // gives 4, then 6, so the 5 unit threshold is passed on the second event.
  BoxSpanX = (BoxSpanX + (DragBox.MaxX - DragBox.MinX)) / 2.f;
  DragBox.MaxY = std::max(DragBox.MaxY, y);
  DragBox.MinY = std::min(DragBox.MinY, y);
  BoxSpanY = (BoxSpanY + (DragBox.MaxY - DragBox.MinY)) / 2.f;

  const int32_t axisBefore = DragAxis;
  // Equal spans choose no axis. Once chosen, the axis is fixed for the gesture unless
  // ReevaluateAxis is set.
  if ((BoxSpanX > 5.f || BoxSpanY > 5.f) && (ReevaluateAxis || DragAxis == 0)) {
    if (BoxSpanX > BoxSpanY) DragAxis = 1;
    else if (BoxSpanY > BoxSpanX) DragAxis = 2;
  }
  // Restarting the box drops old travel, so a later axis choice reflects recent movement. The
  // count only rises with ReevaluateAxis.
  if (DragEventCount > 30 || (axisBefore != 0 && DragAxis != axisBefore)) {
    DragBox = Box{x, x, y, y};
    BoxSpanX = BoxSpanY = 0.f;
    DragEventCount = 0;
  }
  if (ReevaluateAxis) ++DragEventCount;
  // The value may have moved while the axis was undecided. Taking the current value and point as
  // the new start makes the travel begin at 0 here, so the value does not jump.
  if (axisBefore == 0 && DragAxis != 0) {
    StartValue = GetValue();
    StartX = x;
    StartY = y;
  }

  if (DragAxis == 1) {
    DragDelta = x - StartX;
  } else if (DragAxis == 2) {
    // Screen y grows downward; the sign makes an upward drag raise the value.
    DragDelta = -(y - StartY);
  } else {
    // Before an axis is decided, the larger of the two movements drives the value.
    const float dx = x - StartX;
    const float dy = y - StartY;
    DragDelta = std::fabs(dx) >= std::fabs(dy) ? dx : -dy;
  }
  if (InvertDrag) DragDelta = -DragDelta;
}

// Computes the value from StartValue and the whole travel rather than adding steps, so rounding
// and snapping do not accumulate over events. The result is in stored units, and SetValue clamps
// it again.
bool VarChanger::DraggedValue(const ikit::igfx::IMouseMod& mod, double& v) const {
  const bool list = ListApplies();
  double length = ScreenRangeLength();
  double lo = Min;
  double hi = Max;
  if (!list && mod.R && FineDrag) length *= 10.0;
  if (FixedResolution) {
    length = Resolution;
    if (mod.R) {
      if (FineDrag) {
        // Fine dragging stays inside the whole unit around the start: 3.25 moves within 3..4, by
        // 0.001 per unit of travel.
        lo = std::floor(StartValue);
        hi = lo + 1.0;
        length = 1000.0;
      } else {
        length = (hi - lo) * 1000.0;
      }
    }
  }
  // A range without a finite span (the default +-DBL_MAX) cannot be mapped
  // onto pointer travel: no movement rather than an infinite or NaN value.
  if (!std::isfinite(hi - lo) || !std::isfinite(StartValue)) return false;

  // Start position plus travel, both as fractions of the range: in 0..200 from 50, a travel of 30
  // over 150 gives (0.2 + 0.25) * 200 = 90.
  const double f = lo == hi ? 0.0 : (StartValue - lo) / (hi - lo);
  const double g = length == 0.0 ? 0.0 : DragDelta / length;
  v = (g + f) * (hi - lo) + lo;
  if (v < lo) v = lo;
  if (v > hi) v = hi;

  // Steps through the entries instead of the range. In {1, 2, 4, 8} from 2, a quarter of the
  // length gives (1/4 + 0.25) * 4 = 2, the entry 4. A start value not in the list keeps the linear
  // result.
  if (ListKind == IntListKind && !IntList.empty() && Kind == Int) {
    const auto found = std::find(IntList.begin(), IntList.end(), StartValue);
    if (found != IntList.end()) {
      const double n = static_cast<double>(IntList.size());
      const double i = static_cast<double>(found - IntList.begin());
      const double j = std::clamp(std::round((i / n + g) * n), 0.0, n - 1.0);
      v = IntList[static_cast<size_t>(j)];
    }
  }
  if (!list && mod.L && KeepFraction) {
    const double frac = StartValue - std::floor(StartValue);
    const double r = std::round(v);
    v = r >= 0.0 ? r + frac : r + (1.0 - frac);
  }
  if (mod.L && SnapOnDrag) {
    // Snaps in display units so the number shown is the round one: with SnapDecimals 1, 3.27
    // becomes 3.3. If scaling overflows, the unsnapped value is kept.
    double d = ToDisplay(v);
    if (SnapDecimals == 0) {
      d = std::round(d);
    } else {
      const double scale = std::pow(10.0, SnapDecimals);
      const double snapped = std::round(d * scale) / scale;
      if (std::isfinite(snapped)) d = snapped;
    }
    v = ToValue(d);
  }
  return true;
}

void VarChanger::RunClickTarget() const {
  if (ClickTarget != nullptr && *ClickTarget) (*ClickTarget)();
}

void VarChanger::NotifyEdited() {
  // For an action ClickTarget is the action itself, so reporting an edit must not fire it.
  if (Kind != Function) RunClickTarget();
  if (OnChange) OnChange();
}

void VarChanger::OnMouseUp(OpenTextFunc* openText, const ikit::igfx::IRECT* rect, ikit::igfx::IText* style,
                           const std::string& initialText) {
  // The flag is consumed here, so a reset ends without any callback from this method.
  if (ResetDone) {
    ResetDone = false;
    return;
  }
  if (Kind == Function) {
    RunClickTarget();
    return;
  }
  if (DragAxis != 0 || Kind == Bool || !Editable || !TextEntryEnabled) {
    RunClickTarget();
    if (OnChange) OnChange();
    return;
  }
  // A plain click reports nothing yet; the callbacks follow from SetValueFromText once text has
  // been typed.
  if (openText != nullptr && *openText && rect != nullptr) {
    (*openText)(*rect, initialText.empty() ? GetValueText() : initialText, style, nullptr);
  }
}

void VarChanger::SetValueFromText(const std::string& typed) {
  auto notifyText = [this](bool changed) {
    if (changed) RunClickTarget();
    if (Kind != Function) RunClickTarget();
    if (OnChange) OnChange();
  };
  if (typed.empty()) {
    if (Kind != Text) {
      // Also undoes small movements written while the axis was undecided. StartValue is in stored
      // units, hence false; no callback runs.
      SetValue(StartValue, false);
      return;
    }
    if (BoundText == nullptr) return;
    // Must be evaluated before the text is cleared, while the old content can still be tested.
    const bool changed = !BoundText->empty() && ClickTarget != nullptr;
    BoundText->clear();
    notifyText(changed);
    return;
  }
  const std::string text = TextFilter(ReplaceAll(typed, ",", "."));
  if (Kind == Text) {
    // Text that the filter reduces to nothing is ignored, whereas an empty entry clears the field
    // above.
    if (text.empty() || BoundText == nullptr) return;
    const bool changed = text != *BoundText && ClickTarget != nullptr;
    *BoundText = text;
    notifyText(changed);
    return;
  }
  // The C-locale reader: "." is the decimal point whatever the host's locale.
  const std::vector<double> numbers = ExtractNumbers(text);
  if (numbers.empty()) {
    SetValue(StartValue, false);
    return;
  }
  const double a = ToDisplay(Min);
  const double b = ToDisplay(Max);
  // Clamping in display units first means ToValue sees only numbers from the displayed range. The
  // ends are ordered because a converter may reverse them.
  SetValue(std::clamp(numbers.front(), std::min(a, b), std::max(a, b)), true);
  if (Kind != Function) RunClickTarget();
  if (OnChange) OnChange();
}

void VarChanger::AttachTextEntry(Hub* hub, ikit::igfx::IControl* control, const ikit::igfx::IRECT& rect,
                                 const std::string& text, const ikit::igfx::IText* style) {
  if (hub == nullptr || hub->TextEntry == nullptr) return;
  ikit::igfx::IText fitted = style != nullptr ? *style : DefaultTextStyle();
  if (ikit::igfx::IGfx* g = hub->Graphics()) {
    // The font fills the box: the size at which the text (or an "A" when
    // there is none) fits its width and height.
    const std::string measured = text.empty() || text == " " ? "A" : text;
    // Measures once at the box height, then scales. For a 100 x 20 box and text measuring 50 x 25,
    // the width allows 2, but 50 exceeds the height, so s = 0.8 and the size becomes 16.
    fitted.mSize = rect.H();
    const ikit::igfx::IRECT m = MeasureText(*g, measured, fitted);
    if (m.W() > 0.f && m.H() > 0.f) {
      float s = rect.W() / m.W();
      if (m.H() * s > rect.H()) s = rect.H() / m.H();
      fitted.mSize *= s;
    }
  }
  // The callback captures this, so the editor must not be destroyed or moved while the entry is
  // pending. A null text is handled as an empty entry.
  hub->TextEntry->OpenTextEntry(control, rect, text, fitted,
                                [this](const char* typed) { SetValueFromText(typed != nullptr ? typed : ""); }, 0.2f,
                                0.05f, ikit::igfx::IPattern(ikit::igfx::IColor(255, 0, 0, 0)));
}

}  // namespace VELMOR
