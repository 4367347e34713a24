// DecibelScale: the logarithmic level mapping, its tick lists and drawing.
// Thread: ui. Owns its tick lists.
#include "widgets/DecibelScale.h"

#include <algorithm>
#include <cmath>

#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IRECT;

namespace {
// Bounds each list, so that the loops in UpdateTicks end even when the steps do not reach the
// edge.
constexpr int kMostTicks = 1000;
constexpr float kSilence = 1e-16f;  // stands for 0 in a logarithm: -320 dB
}  // namespace

void DecibelScale::Init(VELMOR::Hub* hub) {
  Hub = hub;
  static constexpr const char* kIcon = "../../../../VelmorClasses/img/lemniskate.svg";
  if (hub != nullptr && hub->Images != nullptr) Icon = hub->Images->GetImage(kIcon, false);
}

float DecibelScale::Range() const {
  // A factor that is not finite falls back to 2, and the lower limit keeps the divisor in
  // PixelToDecibel above zero for a rectangle with height.
  const float f = std::isfinite(RangeFactor) ? RangeFactor : 2.f;
  return std::max(f, 1e-8f);
}

float DecibelScale::PixelToDecibel(float y) const {
  const float cy = CentreY();
  const float half = Rect.H() * 0.5f * Range();
  if (!TwoSided) {
    // With a height of 200 and a factor of 2, half is 200: a point 100 pixels from the centre has
    // amplitude 0.5, about -6 dB. The distance is absolute, so both sides read alike, and the
    // centre itself gets the silence value instead of log of 0.
    float a = std::abs(y - cy) / half;
    if (a == 0.f) a = kSilence;
    return 20.f * std::log10(a);
  }
  // Adding 1 makes the centre 0 dB. With half at 200, 100 pixels above gives 20 * log10(1.5),
  // about 3.5 dB, and 100 pixels below gives the same with a minus sign.
  if (y < cy) return 20.f * std::log10((cy - y) / half + 1.f);
  return -20.f * std::log10((y - cy) / half + 1.f);
}

// Inverse of PixelToDecibel. One-sided, a level occurs on both sides of the centre, so upper has
// to pick one; two-sided, upper goes with positive levels and lower with negative ones.
float DecibelScale::DecibelToPixel(float dB, bool upper) const {
  const float cy = CentreY();
  const float h = Rect.H();
  const float f = Range();
  if (!TwoSided) {
    const float a = f * h * std::pow(10.f, dB / 20.f) * 0.5f;
    return upper ? cy - a : cy + a;
  }
  if (upper) return cy - h * 0.5f * f * (std::pow(10.f, dB / 20.f) - 1.f);
  return cy + h * 0.5f * f * (std::pow(10.f, -dB / 20.f) - 1.f);
}

ScaleTick DecibelScale::FirstTick(bool upper) const {
  const float hl = LabelHeight();
  // Begins one label height from the centre, which leaves room for the centre's own label, and
  // moves on to an even level. One-sided, -27 and -28 both become -26; two-sided, 3 becomes 4 and
  // -3 becomes -4.
  float d = std::trunc(PixelToDecibel(upper ? CentreY() - hl : CentreY() + hl));
  const bool odd = std::fmod(d, 2.f) != 0.f;
  if (!TwoSided) {
    d += odd ? 1.f : 2.f;
  } else {
    const float step = odd ? 1.f : 2.f;
    d += d < 0.f ? -step : step;
  }
  return {DecibelToPixel(d, upper), d};
}

void DecibelScale::UpdateTicks() {
  Upper.Clear();
  Lower.Clear();
  if (!(Rect.W() > 1.f) || !(Rect.H() > 1.f)) return;
  const float cy = CentreY();
  const float h = Rect.H();
  const float f = Range();
  const float hl = LabelHeight();

  Upper.Ticks.push_back(FirstTick(true));
  float v = Upper.Ticks.back().dB;
  for (int added = 0; added < kMostTicks; ++added) {
    const float y = Upper.Ticks.back().y;
    // Goes on until a label lies wholly beyond the top edge, so a label cut by the edge is still
    // listed. One-sided, it also continues past 0 dB even outside the rectangle; from an even
    // negative start, steps of 2 then hit 0 exactly, which the search for Start relies on.
    if (!(y + hl / 2.f > Rect.T || (!TwoSided && v <= 0.f))) break;
    v += 2.f;
    const float a = TwoSided ? std::pow(10.f, v / 20.f) - 1.f : std::pow(10.f, v / 20.f);
    Upper.Ticks.push_back({cy - h / 2.f * f * a, v});
  }

  Lower.Ticks.push_back(FirstTick(false));
  v = Lower.Ticks.back().dB;
  for (int added = 0; added < kMostTicks; ++added) {
    const float y = Lower.Ticks.back().y;
    if (!(y - hl / 2.f < Rect.B || (!TwoSided && v <= 0.f))) break;
    // One-sided levels grow towards the lower edge as they do towards the upper one; two-sided
    // they fall below zero, and the exponent's sign turns with them.
    v += TwoSided ? -2.f : 2.f;
    const float a = TwoSided ? std::pow(10.f, -v / 20.f) - 1.f : std::pow(10.f, v / 20.f);
    Lower.Ticks.push_back({cy + h / 2.f * f * a, v});
  }

  for (ScaleTickList* list : {&Upper, &Lower}) {
    const auto& ticks = list->Ticks;
    auto zero = std::find_if(ticks.begin(), ticks.end(), [](const ScaleTick& t) { return t.dB == 0.f; });
    // Two-sided lists and one-sided ones that begin above 0 dB may hold no zero tick, so the level
    // nearest to 0 is taken. Both lists have at least their first tick here, so the result can be
    // dereferenced.
    if (zero == ticks.end()) {
      zero = std::min_element(ticks.begin(), ticks.end(),
                              [](const ScaleTick& a, const ScaleTick& b) { return std::abs(a.dB) < std::abs(b.dB); });
    }
    list->Start = static_cast<int32_t>(zero - ticks.begin());
  }
}

IRECT DecibelScale::LabelRect(float y) const {
  const float hl = LabelHeight();
  // With LabelWidth 200 and a right edge at 1000, the label spans 800 to 980, centred on y.
  return IRECT(Rect.R - LabelWidth, y - hl / 2.f, Rect.R - 0.1f * LabelWidth, y + hl / 2.f);
}

IRECT DecibelScale::TextRect(const IRECT& label, float width) {
  return IRECT(label.L + 0.1f * width, label.T, label.R, label.B);
}

ScaleTickStyle DecibelScale::TickStyle(bool labels, bool lines) const {
  const float unit = (Hub != nullptr && Hub->Master != nullptr) ? Hub->Master->GetSizeUnit() : 1.f;
  ScaleTickStyle s;
  s.TickColor = TickColor;
  s.ZeroColor = ZeroColor;
  s.TickThickness = TickThicknessFactor * 0.05f * unit;
  s.ZeroThickness = ZeroThicknessFactor * 0.05f * unit;
  s.TickBlend = TickBlend;
  s.ZeroBlend = ZeroBlend;
  s.LabelBlend = LabelBlend;
  s.ZeroLabelBlend = ZeroBlend;
  s.Text = Text;
  s.Lines = lines;
  s.Labels = labels;
  s.SkipOutside = true;
  s.Bounds = Rect;
  const float labelWidth = 0.9f * LabelWidth;
  // The horizontal position does not depend on y, so any label will do. For the label from 800 to
  // 980 the text, and with it the line's end, is at 818.
  s.LineEndX = TextRect(LabelRect(0.f), labelWidth).L;
  // Captures this, so the style must not outlive the scale; Draw uses it up within one call.
  s.LabelRect = [this](float y) { return LabelRect(y); };
  s.TextRect = [labelWidth](const IRECT& label) { return TextRect(label, labelWidth); };
  return s;
}

void DecibelScale::Draw(ikit::igfx::IGfx& g, bool labels, bool lines) {
  if (!(Rect.W() > 1.f) || !(Rect.H() > 1.f)) return;
  UpdateTicks();
  const ScaleTickStyle style = TickStyle(labels, lines);
  DrawScaleTicks(g, Upper, style);
  DrawScaleTicks(g, Lower, style);
  if (!labels) return;

  // The centre is no entry in the tick lists, which begin a label height away, so its label is
  // drawn here.
  const IRECT text = style.TextRect(LabelRect(CentreY()));
  DrawTextInRect(g, text, TwoSided ? "0" : "-", Text, &TickBlend, 1.f);
  if (TwoSided || !DrawInfinityIcon || Icon == nullptr) return;
  ikit::igfx::IText measureStyle = Text;
  measureStyle.mSize = std::max(measureStyle.mSize, 1.f);
  IRECT dash;
  MeasureTextWithStyle(g, measureStyle, "-", dash);
  const float height = 0.4f * text.H();
  // The infinity sign starts where the measured dash ends and is centred on the same line, so the
  // two read as one label.
  const IRECT iconRect(text.L + dash.W(), text.MH() - height / 2.f, text.R, text.MH() + height / 2.f);
  Icon->Draw(g, iconRect, &TickBlend, 1.f, 0.1f, 0.5f, false);
}

}  // namespace VELMOR
