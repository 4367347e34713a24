// Drawing of the knob: layout of the value text band and the dial, the dial
// drawn four times larger into a layer and painted back scaled (arc, body
// with shadow and ring, kept in a layer of its own, or a bitmap, and the
// pointer), and the value text.
// Angles are degrees, 0 pointing up, clockwise: the arc runs from -150 at
// the minimum to +150 at the maximum.
// Thread: ui (inside a paint). Owns nothing; the layers it begins are
// released before it returns, but for the body's, which the knob keeps.
#include <algorithm>

#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/Knob.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IControl;
using ikit::igfx::IDropShadow;
using ikit::igfx::IFillStyle;
using ikit::igfx::IGfx;
using ikit::igfx::ILayerPtr;
using ikit::igfx::IStrokeStyle;

namespace {

constexpr int kSupersample = 4;
constexpr float kSweepDegrees = 300.f;
constexpr float kStartDegrees = -150.f;

}  // namespace

void Knob::Draw(IGfx& g, IControl*, const IRECT& rect) {
  const IRECT s = SquareInRect(rect, 0.5, 0.5);
  const float h = s.H();
  IRECT dial = s;
  TextRect = NoRect();
  if (Settings.TextPosition == 1) {
    const float bandBottom = s.T + 0.3f * h;
    dial = IRECT(s.L, bandBottom, s.R, s.B);
    TextRect = IRECT(s.L, bandBottom - Settings.TextFill * 0.3f * h, s.R, bandBottom);
  } else if (Settings.TextPosition == 2) {
    const float bandTop = s.T + 0.7f * h;
    dial = IRECT(s.L, s.T, s.R, bandTop);
    TextRect = IRECT(s.L, bandTop, s.R, bandTop + Settings.TextFill * 0.3f * h);
  }

  const IRECT large(dial.L, dial.T, dial.L + kSupersample * dial.W(), dial.T + kSupersample * dial.H());
  g.BeginLayer(nullptr, large, false);
  DrawDial(g, large);
  ILayerPtr layer = g.EndLayer();
  if (layer) g.PaintLayerFitted(layer, dial, nullptr);

  if (Settings.TextPosition == 0 || IsNoRect(TextRect)) return;
  Settings.Text.mSize = std::max(0.8f * TextRect.H(), 6.f);
  Settings.Text.mFGColor = Settings.TextColor.GetColor();
  DrawTextInRect(g, TextRect, Changer.GetValueText() + Settings.Suffix, Settings.Text);
}

void Knob::DrawDial(IGfx& g, const IRECT& r) {
  const IRECT q = SquareInRect(r, 0.5, 0.5);
  const float w = q.W();
  const float cx = q.MW();
  const float cy = q.MH();
  const float diameter = static_cast<float>((1.0 - Settings.BodyInset) * w);
  const IRECT body(cx - diameter / 2.f, cy - diameter / 2.f, cx + diameter / 2.f, cy + diameter / 2.f);
  const float margin = (w - diameter) / 2.f;
  const float thickness = std::max(1.f, static_cast<float>(margin * (1.0 - Settings.ArcInset)));
  const float angle = static_cast<float>(GetNormalized()) * kSweepDegrees + kStartDegrees;

  IStrokeStyle arcStroke;
  arcStroke.mMiterLimit = 10.f;
  arcStroke.mCapOption = 2;   // square
  arcStroke.mJoinOption = 0;  // miter
  const IBlend full(0, 1.f);
  g.PathClear();
  g.PathArc(cx, cy, w / 2.f - thickness / 2.f, kStartDegrees, angle, 0);
  g.PathStroke(OrientedColor(Settings.ArcColor, q), thickness, arcStroke, &full);

  if (Settings.Image == "none") {
    DrawBody(g, body, cx, cy, diameter);
  } else {
    if (!ImageCache.IsValid()) ImageCache = g.LoadBitmap(Settings.Image.c_str(), 1);
    IRECT fitted = body;
    DrawBitmapFitted(g, fitted, ImageCache, nullptr, 1.f, 0.5f, 0.5f, false);
  }
  DrawPointer(g, body, diameter, angle);
}

void Knob::DrawBody(IGfx& g, const IRECT& body, float cx, float cy, float diameter) {
  // The body, its shadow and ring depend on no value: they are kept in a
  // layer (grown by the shadow's reach) and drawn again only when their look
  // or place in the dial changes.
  const float grow = Settings.Shadow ? 2.f * diameter * Settings.ShadowBlur : 0.f;
  const ikit::igfx::IPattern bodyInk = OrientedColor(Settings.BodyColor, body);
  const ikit::igfx::IPattern ringInk = OrientedColor(Settings.RingColor, body);
  const float unit = SizeUnitOf(Hub, 1.f);
  ikit::igfx::LayerKey key;
  key.Add(body).Add(cx).Add(cy).Add(diameter).Add(bodyInk).Add(ringInk).Add(unit).Add(Settings.RingWidth);
  key.Add(Settings.Shadow).Add(Settings.ShadowBlur).Add(Settings.ShadowOffsetX).Add(Settings.ShadowOffsetY);
  key.Add(Settings.ShadowOpacity);
  BodyLayer.Paint(g, body, key, [&](IGfx& lg) { DrawBodyParts(lg, body, cx, cy, diameter, bodyInk, ringInk, unit); },
                  nullptr, grow + 2.f);
}

void Knob::DrawBodyParts(IGfx& g, const IRECT& body, float cx, float cy, float diameter,
                         const ikit::igfx::IPattern& bodyInk, const ikit::igfx::IPattern& ringInk, float unit) {
  auto fill = [&] {
    g.PathClear();
    g.AddCircleToPath(cx, cy, diameter / 2.f);
    g.PathFill(bodyInk, IFillStyle());
  };
  if (Settings.Shadow) {
    const float grow = 2.f * diameter * Settings.ShadowBlur;
    g.BeginLayer(nullptr, IRECT(body.L - grow, body.T - grow, body.R + grow, body.B + grow), false);
    fill();
    ILayerPtr layer = g.EndLayer();
    if (layer) {
      IDropShadow shadow;
      shadow.mPattern = ikit::igfx::IPattern(ikit::igfx::IColor(255, 0, 0, 0));
      shadow.mBlurSize = diameter * Settings.ShadowBlur;
      shadow.mXOffset = diameter * Settings.ShadowOffsetX;
      shadow.mYOffset = diameter * Settings.ShadowOffsetY;
      shadow.mOpacity = Settings.ShadowOpacity;
      shadow.mDrawForeground = true;
      g.ApplyLayerShadow(layer, shadow);
      g.PaintLayer(layer, nullptr);
    }
  } else {
    fill();
  }
  if (Settings.RingWidth > 0.f) {
    // The size unit is in editor units while the body is drawn four times
    // larger, so the ring stays a fine line.
    const float ring = std::min(diameter / 2.f, unit) * Settings.RingWidth;
    IStrokeStyle ringStroke;
    ringStroke.mCapOption = 0;
    ringStroke.mJoinOption = 0;
    g.PathClear();
    g.AddCircleToPath(cx, cy, diameter / 2.f - ring / 2.f);
    g.PathStroke(ringInk, ring, ringStroke);
  }
}

void Knob::DrawPointer(IGfx& g, const IRECT& body, float diameter, float angle) {
  const float width = diameter / 12.f;
  const float height = diameter / 8.f;
  const float top = body.T + 0.05f * diameter;
  const IRECT pointer(body.MW() - width / 2.f, top, body.MW() + width / 2.f, top + height);
  const float radius = 0.2f * height;
  DrawRotated(
      g, body,
      [&](IGfx& gg, const IRECT&) {
        gg.PathClear();
        gg.AddRoundRectToPath(pointer, radius, radius, radius, radius);
        gg.PathFill(OrientedColor(Settings.PointerColor, pointer), IFillStyle());
      },
      angle, 0.5f, 0.5f);
}

}  // namespace VELMOR
