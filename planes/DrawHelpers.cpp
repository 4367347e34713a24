// Rotated drawing, fitted bitmaps and SVGs, triangles and rounded paths.
// Thread: ui. Owns nothing beyond the layers it begins and releases.
#include "planes/DrawHelpers.h"

#include "graphics/IGfx.h"
#include "graphics/ISVG.h"
#include "planes/RectHelpers.h"

namespace VELMOR {

// Draws shapes, bitmaps and SVGs into rectangles on the context the caller passes in. DrawRotated
// moves the origin to the pivot, rotates and moves back between a saved and a restored transform,
// so the rotation ends with the call; an angle of -90 is applied as 270. The bitmap and SVG
// helpers use r as input and output, so callers that need the original rectangle pass a copy. The
// rounded path is only built; filling or stroking it is left to the caller.
void DrawRotated(IGfx& g, const IRECT& r, const RectDrawFunction& draw, float angle, float pivotX, float pivotY) {
  if (angle < 0.f) angle += 360.f;
  const float px = r.L + r.W() * pivotX;
  const float py = r.T + r.H() * pivotY;
  g.SaveTransform();
  g.TranslateTransform(px, py);
  g.RotateTransform(angle);
  g.TranslateTransform(-px, -py);
  if (draw) draw(g, r);
  g.RestoreTransform();
}

void DrawBitmapFitted(IGfx& g, IRECT& r, const IBitmap& bitmap, const IBlend* blend, float scale, float ax, float ay,
                      bool stretch) {
  if (!bitmap.IsValid() || bitmap.W() <= 0 || bitmap.H() <= 0) return;
  if (!stretch) {
    r = FitRectInRect(r, IRECT(0.f, 0.f, static_cast<float>(bitmap.W()), static_cast<float>(bitmap.H())), ax, ay);
    r = ScaleRectAboutCentre(r, scale);
  }
  g.DrawFittedBitmap(bitmap, r, blend);
}

// The whole fit happens in a space four times as wide and high that shares r's top left corner,
// and the result is mapped back. With r = (10, 10, 30, 30) and a 2:1 SVG centred at scale 1, big
// is (10, 10, 90, 90), fitted is (10, 30, 90, 70) and r becomes (10, 15, 30, 25).
void DrawSVGFitted(IGfx& g, IRECT& r, const ikit::igfx::ISVG* svg, const IBlend* blend, float scale, float ax,
                   float ay) {
  if (svg == nullptr || !svg->IsValid() || svg->W() <= 0.f || svg->H() <= 0.f) return;
  const IRECT target = r;
  const IRECT big(target.L, target.T, target.L + 4.f * target.W(), target.T + 4.f * target.H());
  g.BeginLayer(nullptr, big, false);
  IRECT fitted = FitRectInRect(big, IRECT(0.f, 0.f, svg->W(), svg->H()), ax, ay);
  fitted = ScaleRectAboutCentre(fitted, scale);
  g.DrawSVG(*svg, fitted);
  ikit::igfx::ILayerPtr layer = g.EndLayer();
  if (layer) g.PaintLayerFitted(layer, target, blend);
  // Where the SVG lands in r.
  r = MapRectBetween(big, target, fitted);
}

void DrawTriangleOutlineInRect(IGfx& g, const IRECT& r, const IBlend* blend, float thickness, float x1, float y1,
                               float x2, float y2, float x3, float y3) {
  auto x = [&](float f) { return r.L + r.W() * f; };
  auto y = [&](float f) { return r.T + r.H() * f; };
  g.DrawTriangle(ikit::igfx::IColor(255, 255, 255, 255), x(x1), y(y1), x(x2), y(y2), x(x3), y(y3), blend, thickness);
}

void DrawTriangleInRectV2(IGfx& g, const IRECT& r, const IPattern& pattern, const IBlend* blend, float angle,
                          float strokeWidth, float) {
  DrawRotated(
      g, r,
      [&](IGfx& gg, const IRECT& rr) {
        gg.PathClear();
        gg.PathMoveTo(rr.L + rr.W() * 0.5f, rr.T);
        gg.PathLineTo(rr.L, rr.B);
        gg.PathLineTo(rr.R, rr.B);
        gg.PathClose();
        if (strokeWidth > 0.f) {
          ikit::igfx::IStrokeStyle stroke;
          stroke.mMiterLimit = 10.f;
          gg.PathStroke(pattern, strokeWidth, stroke, blend);
        } else {
          gg.PathFill(pattern, ikit::igfx::IFillStyle(), blend);
        }
      },
      angle, 0.5f, 0.5f);
}

// Angles count clockwise from the top, so the path runs clockwise from the left edge and each arc
// ends where the next line starts. The path is not cleared first, and the radii are used as given:
// two on one side must not add up to more than its length.
void PathRoundedRect(IGfx& g, const IRECT& r, float rTL, float rTR, float rBL, float rBR) {
  g.PathMoveTo(r.L, r.T + rTL);
  g.PathArc(r.L + rTL, r.T + rTL, rTL, 270.f, 360.f);
  g.PathLineTo(r.R - rTR, r.T);
  g.PathArc(r.R - rTR, r.T + rTR, rTR, 0.f, 90.f);
  g.PathLineTo(r.R, r.B - rBR);
  g.PathArc(r.R - rBR, r.B - rBR, rBR, 90.f, 180.f);
  g.PathLineTo(r.L + rBL, r.B);
  g.PathArc(r.L + rBL, r.B - rBL, rBL, 180.f, 270.f);
  g.PathClose();
}

}  // namespace VELMOR
