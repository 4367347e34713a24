// Thread: ui (inside a paint). What the EQ editor paints: the spectrum
// plane (analyser, band curves, summed line), the decibel scale with the
// frequency labels, and the spectrum and fit-view buttons; see EQGUI.h.
#include "eq/EQGUI.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/NoteColors.h"
#include "foundation/StringUtils.h"
#include "graphics/IGfx.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IPattern;
using ikit::igfx::IStrokeStyle;

namespace {

// A magnitude of exactly 0 is replaced by 1e-16, which gives -320 dB instead of minus infinity, so
// the pixel mapping gets a finite number; 1.0 gives 0 dB.
double Db(double v) { return 20.0 * std::log10(v == 0.0 ? 1e-16 : v); }

IColor WithAlpha(IColor c, float alpha)
{
  c.A = static_cast<int>(std::clamp(alpha, 0.f, 1.f) * 255.f);
  return c;
}

}  // namespace

// Paints back to front: analyser, plain band curves, the focused band's curve, then the summed
// line, so later strokes lie over earlier ones.
void EQGUI::DrawSpectrumPlane(IGfx& g)
{
  SyncModel();
  const IRECT rect = FreqBridge.GetDataRect(false);
  if (SpectrumButton.GetState() == 1)
    DrawSpectrum(g, rect, rect, Style.Spectrum.GetColor());
  SplinePoint* focused = FocusedBand();
  const auto& points = Chain.Points;
  // The chain's first and last points are skipped. Writing i + 1 < size() also copes with an empty
  // chain, where size() - 1 would wrap around.
  for (size_t i = 1; i + 1 < points.size(); ++i)
    if (points[i].get() != focused && EQMath::IsBand(*points[i]))
      DrawBandCurve(g, points[i].get(), false);
  if (focused)
    DrawBandCurve(g, focused, true);
  DrawEQLine(g, rect, false);
}

// Samples the band's magnitude once per pixel and starts and ends the path at the 0 dB height, so
// the fill covers the area between the curve and 0 dB.
void EQGUI::DrawBandCurve(IGfx& g, const SplinePoint* point, bool highlighted)
{
  if (!point || !EQMath::IsBand(*point))
    return;
  const IRECT r = FreqBridge.GetDataRect(false);
  const FilterMod* mod = ModOf(point);
  const float zero = GainToPixel(0.0);
  g.PathClear();
  g.PathMoveTo(r.L, zero);
  float last = r.L;
  for (float px = r.L; px < r.R; px += 1.f) {
    const double f = FrequencyAt(Chain.PixelToXPerc(px));
    double m = mod ? static_cast<float>(EQMath::BandMagnitude(&mod->filter, f, Model.SampleRate)) : 0.0;
    g.PathLineTo(px, GainToPixel(Db(m)));
    last = px;
  }
  // The loop stops short of r.R, so the path drops to 0 dB at the last sampled x, which keeps this
  // edge vertical.
  g.PathLineTo(last, zero);
  const bool muted = point->dblattri[EQMath::kOff] == 1.0;
  const bool active = point->dblattri[EQMath::kOff] == 0.0;
  const float unit = Unit();
  IColor line = highlighted ? Style.BandLineHighlighted.GetColor() : Style.BandLine.GetColor();
  if (active) {
    IColor fill = highlighted ? Style.BandFillHighlighted.GetColor() : Style.BandFill.GetColor();
    fill = WithAlpha(fill, highlighted ? 0.8f : 0.4f);
    ikit::igfx::IFillStyle keep;
    // Keeps the path after the fill, because the PathStroke below strokes the same path.
    keep.mPreserve = true;
    g.PathFill(IPattern(fill), keep);
  }
  const float factor =
      highlighted ? Style.HighlightedBandFactor : (muted ? Style.MutedBandFactor : Style.BandFactor);
  IStrokeStyle stroke;
  stroke.mMiterLimit = 10.f;
  g.PathStroke(IPattern(line), unit * factor, stroke);
}

// With linearX, x runs evenly over rect and the decibels are scaled to rect itself; without it the
// chain's mapping and GainToPixel place the line, so it matches the band curves.
void EQGUI::DrawEQLine(IGfx& g, IRECT rect, bool linearX)
{
  SyncModel();
  if (!(rect.W() > 0.f))
    return;
  g.PathClear();
  bool first = true;
  const float zoom = GainAxis.Zoom;
  for (float px = rect.L; px <= rect.R; px += 1.f) {
    const double x = linearX ? (px - rect.L) / (rect.R - rect.L) : Chain.PixelToXPerc(px);
    const double v = Model.GetResponseAt(static_cast<float>(FrequencyAt(x)), false);
    float y;
    if (linearX) {
      const double db = Db(std::abs(v));
      const double centre = rect.MH();
      const double half = rect.H() / 2.0;
      // Works out to ShownGainRange(), the decibels from centre to edge. With a range of 30 and a
      // rect 200 high, +15 dB lands 100 * 15 / 30 = 50 pixels above the centre.
      const double scale = 30.0 * (ShownGainRange() / 30.0);
      y = static_cast<float>(db > 0.0 ? centre - half * db / scale : centre + half * (-db) / scale);
      // A zero response is -320 dB, so y is held to one rect height beyond either edge; the line
      // still leaves the rect there.
      y = std::clamp(y, rect.T - rect.H(), rect.B + rect.H());
    } else {
      y = GainToPixel(Db(v));
    }
    if (first)
      g.PathMoveTo(px, y);
    else
      g.PathLineTo(px, y);
    first = false;
  }
  (void)zoom;
  const double low = Model.Axis.LowEdge();
  const double high = Model.Axis.HighEdge();
  const IRECT over = linearX ? rect : FreqBridge.GetDataRect(true);
  const IPattern gradient = NoteColorGradient(over, A4(), low, high);
  g.PathStroke(gradient, Unit() * Style.LineFactor * (linearX ? 0.5f : 1.f));
}

// The clip rect picks the range of bins visited and cuts no pixels, so a caller that needs a hard
// edge has to clip the result, as DrawSpectrumButton does with a layer.
void EQGUI::DrawSpectrum(IGfx& g, const IRECT& plot, const IRECT& clip, const IColor& color)
{
  const auto& s = Model.Spectrum;
  const size_t n = s.size();
  if (n < 2 || !(plot.W() > 0.f))
    return;
  const float left = std::max(plot.L, clip.L);
  const float right = std::min(plot.R, clip.R);
  if (!(left < right))
    return;
  // Bin i lies at plot.L + W * i / (n - 1); the last index is n - 1.
  const auto indexAt = [&](float x, bool up) {
    // Rounding outwards keeps the segments that cross the clip edges. With plot.L 0, width 100 and
    // 5 bins, x = 30 gives u = 1.2: bin 1 as a left edge, bin 2 as a right edge.
    const double u = (x - plot.L) / plot.W() * double(n - 1);
    const double i = up ? std::ceil(u) : std::floor(u);
    return static_cast<size_t>(std::clamp(i, 0.0, double(n - 1)));
  };
  const size_t from = indexAt(left, false);
  const size_t to = indexAt(right, true);
  const float top = plot.T, bottom = plot.B;
  // The 0 dB height, 24% down the plot. Half the plot height is 30 dB above it but 60 dB below: in
  // a plot from 0 to 100, 0 dB is at 24, +6 dB at 14 and -60 dB at 74.
  const float h = top + 0.24f * (bottom - top);
  const float half = (bottom - top) / 2.f;
  const auto yOf = [&](float v) {
    const double c = std::clamp(double(v), 0.0, std::numeric_limits<double>::max());
    if (!(c > 0.0))
      return bottom;
    const double db = 20.0 * std::log10(c);
    return static_cast<float>(db > 0.0 ? h - half * db / 30.0 : h + half * (-db) / 60.0);
  };
  g.PathClear();
  g.PathMoveTo(plot.L + plot.W() * float(from) / float(n - 1), yOf(s[from]));
  for (size_t i = from + 1; i <= to; ++i) {
    const float y = yOf(s[i]);
    // Bins that fall on or below the bottom edge (about -91 dB) are left out, so the line runs
    // straight between their louder neighbours. The starting bin is placed whatever its level.
    if (y < bottom)
      g.PathLineTo(plot.L + plot.W() * float(i) / float(n - 1), y);
  }
  g.PathStroke(IPattern(color), Unit() * 0.03f);
}

void EQGUI::DrawDecibelScale(IGfx& g)
{
  if (Style.StripOn) {
    const IBlend add(ikit::igfx::kBlendAdditive, 0.4f);
    g.FillRect(Style.Strip.GetColor(), GainAxis.Rect, &add);
  }
  GainAxis.Draw(g);
  DrawFrequencyLabels(g, GainStripWidth / 2.588854381999832f);
}

void EQGUI::DrawFrequencyLabels(IGfx& g, float labelSize)
{
  static constexpr double kLabels[23] = {16,   32,   48,   64,   80,   96,   112,  128,  256,  384,  512,  640,
                                         768,  896,  1024, 2048, 3072, 4096, 5120, 6144, 7168, 8192, 16384};
  const IRECT data = FreqBridge.GetDataRect(false);
  const IRECT visible = FreqBridge.Plane.Rect();
  const float slot = data.W() / 23.f;
  const float y = KeyBoard.Plane.Rect().T;
  ikit::igfx::IText text(std::max(labelSize, 1.f), GainAxis.TickColor, "Roboto-Regular", ikit::igfx::kAlignCenter,
                         ikit::igfx::kVAlignBottom);
  for (double hz : kLabels) {
    const float x = static_cast<float>(FreqBridge.DataToPixel(Model.Axis.PositionOf(hz)));
    const IRECT r(x - slot / 2.f, y - labelSize * 1.2f, x + slot / 2.f, y);
    // Frequencies outside the visible part of the axis map to boxes off the plane; these are
    // skipped.
    if (!r.Intersects(visible))
      continue;
    // No decimals are asked for, so 1024 reads 1k and 16384 reads 16k, while 896 stays 896.
    const std::string label = hz >= 1000.0 ? FixedText(hz / 1000.0, 0, false) + "k" : FixedText(hz, 0, false);
    g.BackendDrawText(text, label.c_str(), r);
  }
}

void EQGUI::DrawSpectrumButton(IGfx& g)
{
  if (SpectrumButton.Hidden)
    return;
  const IRECT b = SpectrumButton.Rect();
  const IRECT r(b.MW() - 0.4f * b.W(), b.MH() - 0.4f * b.H(), b.MW() + 0.4f * b.W(), b.MH() + 0.4f * b.H());
  if (!(r.W() > 1.f) || !(r.H() > 1.f))
    return;
  const float radius = 0.2f * std::min(r.W(), r.H());
  g.FillRoundRect(Style.SpectrumButton.GetColor(), r, radius);
  const IColor state = SpectrumButton.GetState() == 1 ? Style.Spectrum.GetColor() : Style.SpectrumOff.GetColor();
  // The small spectrum goes into a layer of its own so that PaintRoundedClip can cut it to the
  // button's rounded corners; the outline follows on top.
  g.BeginLayer(nullptr, r, false);
  DrawSpectrum(g, r, r, state);
  ikit::igfx::ILayerPtr content = g.EndLayer();
  PaintRoundedClip(g, content, r, radius);
  g.DrawRoundRect(state, r, radius, nullptr, 1.f);
}

void EQGUI::DrawFitViewButton(IGfx& g)
{
  const IRECT r = FitViewPlane.Rect();
  IColor fill = Style.SpectrumButton.GetColor();
  const int mean = (fill.R + fill.G + fill.B) / 3;
  // Moves each channel halfway to the mean, which mutes the colour: (200, 100, 0) has mean 100 and
  // becomes (150, 100, 50).
  fill = IColor(255, (fill.R + mean) / 2, (fill.G + mean) / 2, (fill.B + mean) / 2);
  const IBlend blend(0, 0.9f);
  g.FillRoundRect(fill, r, 0.2f * std::min(r.W(), r.H()), &blend);
  if (FitViewIcon) {
    const IRECT inner(r.MW() - 0.4f * r.W(), r.MH() - 0.4f * r.H(), r.MW() + 0.4f * r.W(), r.MH() + 0.4f * r.H());
    FitViewIcon->Draw(g, inner);
  }
}

}  // namespace VELMOR
