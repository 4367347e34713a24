// Painting a plane style: fill, border, picture, text.
// Thread: ui (inside a paint). Owns nothing beyond its members and the layer
// each Draw begins and releases.
#include "planes/PlaneStyle.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "graphics/ISVG.h"
#include "planes/DrawHelpers.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IGfx;
using ikit::igfx::IPattern;

namespace {

// The resolved colour's pattern, re-aimed over r at the colour's angle.
IPattern Aimed(VelmorColor& color, const IRECT& r, bool fitted) {
  // Pattern and angle both come from the resolved colour, not from the one passed in. Unfitted,
  // the pattern keeps the placement it already has.
  VelmorColor* end = color.Drawn();
  return fitted ? OrientPattern(*end, r, end->Angle, false) : end->Pattern;
}

// The border width limited to the range between min(k, 1) and max(k, 1).
float LimitedBorder(float width, float k) { return std::clamp(width, std::min(k, 1.f), std::max(k, 1.f)); }

}  // namespace

PlaneStyle::PlaneStyle(float cornerRadius, const IColor& fill, const ikit::igfx::IBlend& fillBlend)
    : FillColor(fill), FillBlend(fillBlend), CornerRadius(cornerRadius) {
  UpdateShades();
}

void PlaneStyle::UpdateShades() {
  // A gradient fill gives shades of its first stop only. The default grey of 50 becomes 25, 75 and
  // 100 for the factors 0.5, 1.5 and 2.
  const IColor base = FillColor.Pattern.mStops[0].mColor;
  Shade50 = VelmorColor(ScaleColorBrightness(base, 0.5f));
  Shade75 = VelmorColor(ScaleColorBrightness(base, 0.75f));
  Shade150 = VelmorColor(ScaleColorBrightness(base, 1.5f));
  Shade200 = VelmorColor(ScaleColorBrightness(base, 2.0f));
}

// A relative radius of 0.1 on a rectangle of 200 by 40 gives 4.
float PlaneStyle::RadiusFor(const IRECT& r) const { return RadiusRelative ? CornerRadius * ShorterSide(r) : CornerRadius; }

void PlaneStyle::Draw(IGfx& g, const IRECT& r) {
  if (!Visible) return;
  // Rounded outward so that a fractional edge of the fill is not cut off by the layer.
  const IRECT paint = RoundRectOutward(ScaleRectAboutCentre(r, Scale));
  // An image may change its pixels under the same pointer: drawn every time.
  if (Image != nullptr) {
    g.BeginLayer(nullptr, paint, false);
    // Hands over r as well as paint: DrawFill and DrawBorder apply Scale themselves, and starting
    // from paint would apply it twice, turning 0.5 into 0.25.
    DrawContent(g, r, paint);
    ikit::igfx::ILayerPtr layer = g.EndLayer();
    if (layer) g.PaintLayer(layer, &LayerBlend);
    return;
  }
  ikit::igfx::LayerKey key;
  AddKey(key, g, r);
  Cache.Paint(g, paint, key, [&](IGfx& lg) { DrawContent(lg, r, paint); }, &LayerBlend, 0.f);
}

// Must cover what DrawContent reads: a new member that affects the drawing has to be added here,
// or the kept layer goes on showing the old look.
void PlaneStyle::AddKey(ikit::igfx::LayerKey& key, IGfx& g, const IRECT& r) {
  key.Add(r).Add(Scale).Add(FillOn).Add(BorderOn).Add(CornerRadius).Add(RadiusRelative);
  // The resolved colour goes into the key, so a change at the far end of a link also redraws the
  // layer.
  if (FillOn) key.Add(FillColor.Drawn()->Pattern).Add(FillColor.Drawn()->Angle).Add(FillFitted).Add(FillBlend);
  if (BorderOn) {
    key.Add(BorderColor.Drawn()->Pattern).Add(BorderColor.Drawn()->Angle).Add(BorderFitted).Add(BorderBlend);
    key.Add(BorderLimit).Add(BorderInset).Add(BorderWidth).Add(BorderRelative).Add(BorderStroke);
    // A relative border width depends on the editor's size, which can change while r stays the
    // same.
    key.Add(g.Width()).Add(g.Height());
  }
  key.Add(ContentScale).Add(ImageBlend);
  if (SvgSource != nullptr) {
    const IColor ink = SvgColor.GetColor();
    key.Add(ink).Add(SvgSource(&ink)).Add(SvgScale);
  }
  if (!Text.empty()) {
    key.Add(Text).Add(TextColor.GetColor()).Add(TextStyle).Add(TextBlend).Add(TextSizeFactor).Add(TextStackLines);
    key.Add(TextSeparator);
  }
}

void PlaneStyle::DrawContent(IGfx& g, const IRECT& r, const IRECT& paint) {
  if (FillOn) DrawFill(g, r);
  if (BorderOn) DrawBorder(g, r);
  if (Image != nullptr) {
    // An image takes precedence: with one set, the SVG source is not drawn.
    Image->Draw(g, paint, &ImageBlend, ImageScale * ContentScale, ImageAlignX, ImageAlignY, ImageStretch);
  } else if (SvgSource != nullptr) {
    const IColor ink = SvgColor.GetColor();
    if (const char* text = SvgSource(&ink)) {
      // The graphics context caches SVGs by name: the name carries the text's hash.
      const size_t length = std::strlen(text);
      // Text produced for another ink hashes differently, so a recoloured icon does not pick up
      // the SVG cached for the old colour.
      const std::string name = "svgsource:" + std::to_string(std::hash<std::string_view>()({text, length}));
      const ikit::igfx::ISVG svg = g.LoadSVG(name.c_str(), text, static_cast<int>(length), "px", 72.f);
      IRECT area = paint;
      DrawSVGFitted(g, area, &svg, &ImageBlend, SvgScale * ContentScale, 0.5f, 0.5f);
    }
  }
  if (!Text.empty()) {
    const IColor ink = TextColor.GetColor();
    // An all-zero colour counts as not set and leaves TextStyle's own colour. The assignment lasts
    // beyond this paint, so a colour set once stays in TextStyle after TextColor returns to zero.
    if (!(ink.A == 0 && ink.R == 0 && ink.G == 0 && ink.B == 0)) TextStyle.mFGColor = ink;
    DrawTextInRect(g, ScaleRectAboutCentre(paint, ContentScale), Text, TextStyle, &TextBlend, TextSizeFactor,
                   TextStackLines, TextSeparator);
  }
}

void PlaneStyle::DrawFill(IGfx& g, const IRECT& r) {
  const IRECT fill = ScaleRectAboutCentre(r, Scale);
  const float radius = RadiusFor(fill);
  g.PathClear();
  g.AddRoundRectToPath(fill, radius, radius, radius, radius);
  g.PathFill(Aimed(FillColor, fill, FillFitted), ikit::igfx::IFillStyle(), &FillBlend);
}

void PlaneStyle::DrawBorder(IGfx& g, const IRECT& r) {
  const IRECT border = ScaleRectAboutCentre(r, Scale);
  const float k = ShorterSide(border) * BorderLimit;
  // For a border rectangle of 100 by 40 and a limit of 0.1, k is 4; a width of 1 stays 1, and
  // BorderInset -1 gives an inset of -0.5. Half of it is applied at each edge, so the path lies
  // 0.25 inside. With k below 1 the bounds swap, which keeps the clamp's lower bound under its
  // upper one.
  const double inset = static_cast<double>(LimitedBorder(BorderWidth, k)) * 0.5 * BorderInset;
  const float radius = RadiusFor(border);
  const IRECT path(static_cast<float>(border.L - inset / 2), static_cast<float>(border.T - inset / 2),
                   static_cast<float>(border.R + inset / 2), static_cast<float>(border.B + inset / 2));
  g.PathClear();
  g.AddRoundRectToPath(path, radius, radius, radius, radius);
  // The gradient is aimed over the border rectangle, not over the inset path, so it lines up with
  // a fitted fill gradient.
  g.PathStroke(Aimed(BorderColor, border, BorderFitted), GetBorderWidth(g), BorderStroke, &BorderBlend);
}

float PlaneStyle::GetBorderWidth(IGfx& g) const {
  float width = BorderWidth;
  if (BorderRelative) {
    const IRECT editor(0.f, 0.f, static_cast<float>(g.Width()), static_cast<float>(g.Height()));
    // Only the fitted rectangle counts: editors of 1618.034 by 1000 and 3000 by 1000 both have a
    // shorter side of 1000, so a BorderWidth of 2 gives 2 in each.
    const IRECT golden = FitRectInRect(editor, IRECT(0.f, 0.f, 16.18034f, 10.f));
    width = ShorterSide(golden) * BorderWidth * 0.001f;
  }
  return std::max(width, 0.5f);
}

IRECT PlaneStyle::GetContentRect(const IRECT& r, bool insideBorder) const {
  // The total taken off both sides: a radius of 10 gives about 6.37, or 3.18 per edge. A square
  // corner touches the arc at 0.293 of the radius, so 0.318 keeps the content's corners just
  // inside the curve.
  double d = 2.0 * RadiusFor(r) / 3.14159265358979323846;
  // Uses the same limit as DrawBorder: with a shorter side of 40 and a limit of 0.1, a width of 6
  // counts as 4 and adds 8 to the total.
  if (insideBorder) d += 2.0 * LimitedBorder(BorderWidth, ShorterSide(r) * BorderLimit);
  return SubRectBySize(r, -d, -d, 0.5, 0.5);
}

}  // namespace VELMOR
