// Vector drawing of the graphics context: path building, the drawing
// primitives, the transform stack and clipping. Everything ends in the
// renderer's path interface.
// Thread: ui (inside a paint). Owns the transform stack.
#include <algorithm>
#include <cmath>

#include "graphics/IGfx.h"

namespace ikit::igfx {

// Adds a closed outline, clockwise from the top left as y grows downwards. It does not clear the
// path, so several shapes can be gathered before one stroke or fill.
void IGfx::AddRectToPath(const IRECT& r)
{
  PathMoveTo(r.L, r.T);
  PathLineTo(r.R, r.T);
  PathLineTo(r.R, r.B);
  PathLineTo(r.L, r.B);
  PathClose();
}

void IGfx::AddRoundRectToPath(const IRECT& r, float tl, float tr, float bl, float br)
{
  // Plain corners are used only when all four radii are zero or less. One positive radius is
  // enough to take the arc route below.
  if (tl <= 0.f && tr <= 0.f && bl <= 0.f && br <= 0.f)
  {
    AddRectToPath(r);
    return;
  }
  const float y = r.B - (r.B - r.T);
  const float w = r.R - r.L, h = r.B - r.T;
  // Runs clockwise from the end of the left edge. With L 10, T 20, width 100 and all radii 5, it
  // starts at (10, 25), and the first arc turns about (15, 25) to reach (15, 20). The next begins
  // at (105, 20). No edge is drawn explicitly: the code relies on PathArc joining its start to the
  // current point.
  PathMoveTo(r.L, y + tl);
  PathArc(r.L + tl, y + tl, tl, 270.f, 360.f);
  PathArc(r.L + w - tr, y + tr, tr, 0.f, 90.f);
  PathArc(r.L + w - br, y + h - br, br, 90.f, 180.f);
  PathArc(r.L + bl, y + h - bl, bl, 180.f, 270.f);
  PathClose();
}

void IGfx::AddCircleToPath(float cx, float cy, float r)
{
  // Starts at 12 o'clock, where the arc's 0 degrees lies, so no extra line runs from an older
  // point to the circle.
  PathMoveTo(cx, cy - r);
  PathArc(cx, cy, r, 0.f, 360.f);
  PathClose();
}

// Builds the ellipse as a unit circle under a temporary transform. That transform is undone before
// the caller strokes, so the line keeps an even thickness instead of being stretched by r1 and r2.
void IGfx::AddEllipseToPath(float x, float y, float r1, float r2, float angle)
{
  if (r1 <= 0.f || r2 <= 0.f) return;
  SaveTransform();
  // The step added last applies first, so a point is scaled, then turned, then moved. With r1 30,
  // centre (100, 50) and angle 0, the unit point (1, 0) lands on (130, 50). Another order would
  // skew the shape or swing it round the origin.
  mTransform.Transform(ITransform(1, 0, 0, 1, x, y));
  mTransform.Rotate(angle);
  mTransform.Transform(ITransform(r1, 0, 0, r2, 0, 0));
  PathSetTransform(mTransform);
  AddCircleToPath(0.f, 0.f, 1.f);
  RestoreTransform();
}

void IGfx::AddEllipseToPath(const IRECT& r) { AddEllipseToPath(r.MW(), r.MH(), r.W() / 2.f, r.H() / 2.f, 0.f); }

void IGfx::AddPolygonToPath(const float* x, const float* y, int n)
{
  if (!x || !y || n <= 0) return;
  PathMoveTo(x[0], y[0]);
  for (int i = 1; i < n; ++i) PathLineTo(x[i], y[i]);
  PathClose();
}

// ---- primitives ----

namespace {
IStrokeStyle DashStyle(float dashLen)
{
  IStrokeStyle s;
  s.mDash.Set(&dashLen, 1, 0.f);
  return s;
}
} // namespace

void IGfx::DrawPoint(const IColor& color, float x, float y, const IBlend* blend)
{
  // A square of one editor unit with its top left at x, y, not one device pixel: at a total scale
  // of 2 it covers two by two pixels.
  FillRect(color, IRECT(x, y, x + 1.f, y + 1.f), blend);
}

void IGfx::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend, float thickness)
{
  // The primitives clear the path first because it is shared state: points left from an earlier
  // shape would otherwise be stroked again in this colour.
  PathClear();
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  PathStroke(IPattern(color), thickness, IStrokeStyle(), blend);
}

void IGfx::DrawDottedLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                          float thickness, float dashLen)
{
  PathClear();
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  PathStroke(IPattern(color), thickness, DashStyle(dashLen), blend);
}

void IGfx::DrawTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                        const IBlend* blend, float thickness)
{
  PathClear();
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  PathLineTo(x3, y3);
  PathClose();
  PathStroke(IPattern(color), thickness, IStrokeStyle(), blend);
}

void IGfx::DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness)
{
  PathClear();
  AddRectToPath(bounds);
  PathStroke(IPattern(color), thickness, IStrokeStyle(), blend);
}

void IGfx::DrawRoundRect(const IColor& color, const IRECT& bounds, float cRTL, float cRTR, float cRBL, float cRBR,
                         const IBlend* blend, float thickness)
{
  PathClear();
  AddRoundRectToPath(bounds, cRTL, cRTR, cRBL, cRBR);
  PathStroke(IPattern(color), thickness, IStrokeStyle(), blend);
}

void IGfx::DrawRoundRect(const IColor& color, const IRECT& bounds, float r, const IBlend* blend, float thickness)
{
  // Forwards to the virtual overload with four radii, so a renderer that overrides that one
  // changes this one as well.
  DrawRoundRect(color, bounds, r, r, r, r, blend, thickness);
}

void IGfx::DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2, const IBlend* blend,
                   float thickness)
{
  PathClear();
  // No PathMoveTo to the centre and no PathClose, so only the curve is stroked, without the two
  // radii.
  PathArc(cx, cy, r, a1, a2);
  PathStroke(IPattern(color), thickness, IStrokeStyle(), blend);
}

void IGfx::DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend, float thickness)
{
  PathClear();
  AddCircleToPath(cx, cy, r);
  PathStroke(IPattern(color), thickness, IStrokeStyle(), blend);
}

void IGfx::DrawEllipse(const IColor& color, float x, float y, float r1, float r2, float angle, const IBlend* blend,
                       float thickness)
{
  PathClear();
  AddEllipseToPath(x, y, r1, r2, angle);
  PathStroke(IPattern(color), thickness, IStrokeStyle(), blend);
}

void IGfx::DrawEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness)
{
  PathClear();
  AddEllipseToPath(bounds);
  PathStroke(IPattern(color), thickness, IStrokeStyle(), blend);
}

void IGfx::DrawConvexPolygon(const IColor& color, const float* x, const float* y, int n, const IBlend* blend,
                             float thickness)
{
  PathClear();
  AddPolygonToPath(x, y, n);
  PathStroke(IPattern(color), thickness, IStrokeStyle(), blend);
}

void IGfx::DrawDottedRect(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness,
                          float dashLen)
{
  PathClear();
  AddRectToPath(bounds);
  PathStroke(IPattern(color), thickness, DashStyle(dashLen), blend);
}

void IGfx::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                        const IBlend* blend)
{
  PathClear();
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  PathLineTo(x3, y3);
  PathClose();
  PathFill(IPattern(color), IFillStyle(), blend);
}

void IGfx::FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend)
{
  PathClear();
  AddRectToPath(bounds);
  PathFill(IPattern(color), IFillStyle(), blend);
}

void IGfx::FillRoundRect(const IColor& color, const IRECT& bounds, float cRTL, float cRTR, float cRBL, float cRBR,
                         const IBlend* blend)
{
  PathClear();
  AddRoundRectToPath(bounds, cRTL, cRTR, cRBL, cRBR);
  PathFill(IPattern(color), IFillStyle(), blend);
}

void IGfx::FillRoundRect(const IColor& color, const IRECT& bounds, float r, const IBlend* blend)
{
  FillRoundRect(color, bounds, r, r, r, r, blend);
}

void IGfx::FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend)
{
  PathClear();
  AddCircleToPath(cx, cy, r);
  PathFill(IPattern(color), IFillStyle(), blend);
}

void IGfx::FillEllipse(const IColor& color, float x, float y, float r1, float r2, float angle, const IBlend* blend)
{
  PathClear();
  AddEllipseToPath(x, y, r1, r2, angle);
  PathFill(IPattern(color), IFillStyle(), blend);
}

void IGfx::FillEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend)
{
  PathClear();
  AddEllipseToPath(bounds);
  PathFill(IPattern(color), IFillStyle(), blend);
}

void IGfx::FillArc(const IColor& color, float cx, float cy, float r, float a1, float a2, const IBlend* blend)
{
  PathClear();
  // Starting at the centre and closing back to it turns the arc into a pie slice. Without this
  // point the fill would cover only the part between the arc and its chord.
  PathMoveTo(cx, cy);
  PathArc(cx, cy, r, a1, a2);
  PathClose();
  PathFill(IPattern(color), IFillStyle(), blend);
}

void IGfx::FillConvexPolygon(const IColor& color, const float* x, const float* y, int n, const IBlend* blend)
{
  PathClear();
  AddPolygonToPath(x, y, n);
  PathFill(IPattern(color), IFillStyle(), blend);
}

void IGfx::DrawGrid(const IColor& color, const IRECT& bounds, float gridSizeH, float gridSizeV, const IBlend* blend,
                    float thickness)
{
  PathClear();
  // Steps of 1 or less draw no lines in this direction. This also keeps the loop finite, since a
  // zero step would never reach bounds.R. Lines begin one step inside and stop before the far
  // edge: from 0 to 100 with step 25 they stand at 25, 50 and 75.
  if (gridSizeH > 1.f)
    for (float x = bounds.L + gridSizeH; x < bounds.R; x += gridSizeH)
    {
      PathMoveTo(x, bounds.T);
      PathLineTo(x, bounds.B);
    }
  if (gridSizeV > 1.f)
    for (float y = bounds.T + gridSizeV; y < bounds.B; y += gridSizeV)
    {
      PathMoveTo(bounds.L, y);
      PathLineTo(bounds.R, y);
    }
  PathStroke(IPattern(color), thickness, IStrokeStyle(), blend);
}

void IGfx::DrawData(const IColor& color, const IRECT& bounds, float* normYPoints, int nPoints, float* normXPoints,
                    const IBlend* blend, float thickness, const IColor* fillColor)
{
  if (nPoints <= 0 || !normYPoints) return;
  PathClear();
  const float w = bounds.W(), h = bounds.H();
  // The y value is flipped because y grows downwards: with B 100 and height 100, a value of 0.25
  // lies at 75.
  PathMoveTo(normXPoints ? bounds.L + w * normXPoints[0] : bounds.L, bounds.B - h * normYPoints[0]);
  for (int i = 1; i < nPoints; ++i)
  {
    // Even spacing puts the last point on the right edge: 5 points over a width of 200 stand 50
    // apart. The division by nPoints - 1 cannot be by zero, as the loop body runs only from two
    // points up.
    const float x = normXPoints ? bounds.L + w * normXPoints[i] : bounds.L + w / float(nPoints - 1) * float(i);
    PathLineTo(x, bounds.B - h * normYPoints[i]);
  }
  if (fillColor)
  {
    IFillStyle keep;
    // Keeps the path alive after the fill; otherwise the stroke below would have nothing left to
    // draw.
    keep.mPreserve = true;
    PathFill(IPattern(*fillColor), keep, blend);
  }
  PathStroke(IPattern(color), thickness, IStrokeStyle(), blend);
}

// ---- bitmaps in rectangles ----

void IGfx::DrawFittedBitmap(const IBitmap& bitmap, const IRECT& bounds, const IBlend* blend)
{
  const APIBitmap* api = bitmap.GetAPIBitmap();
  // The scale and both sizes are divisors in the lines below, so a missing bitmap or a zero among
  // them ends the call before the transform is touched.
  if (!api || api->GetScale() <= 0.f || api->GetWidth() <= 0 || api->GetHeight() <= 0) return;
  const float w = float(api->GetWidth()) / api->GetScale(), h = float(api->GetHeight()) / api->GetScale();
  SaveTransform();
  mTransform.Transform(ITransform(1, 0, 0, 1, bounds.L, bounds.T));
  // Stretches width and height separately, so proportions may change. A bitmap 200 pixels wide at
  // scale 2 is 100 units; for bounds 50 wide the factor is 0.5.
  mTransform.Transform(ITransform(bounds.W() / w, 0, 0, bounds.H() / h, 0, 0));
  PathSetTransform(mTransform);
  DrawBitmap(bitmap, IRECT(0.f, 0.f, w, h), 0, 0, blend);
  RestoreTransform();
}

void IGfx::DrawRotatedBitmap(const IBitmap& bitmap, float cx, float cy, double angle, const IBlend* blend)
{
  const APIBitmap* api = bitmap.GetAPIBitmap();
  if (!api || api->GetDrawScale() <= 0.f) return;
  const float w = float(api->GetWidth()) / api->GetDrawScale(), h = float(api->GetHeight()) / api->GetDrawScale();
  SaveTransform();
  mTransform.Transform(ITransform(1, 0, 0, 1, cx, cy));
  mTransform.Rotate(float(angle));
  PathSetTransform(mTransform);
  // Centred on the origin, so the rotation turns the bitmap about its middle and the translation
  // puts that middle at cx, cy. A 40 by 20 bitmap spans -20 to 20 and -10 to 10.
  DrawBitmap(bitmap, IRECT(-w / 2.f, -h / 2.f, w / 2.f, h / 2.f), 0, 0, blend);
  RestoreTransform();
}

// ---- transforms and clip ----

void IGfx::SaveTransform() { mTransformStates.push(mTransform); }

void IGfx::RestoreTransform()
{
  // A surplus restore changes nothing and keeps the current transform.
  if (mTransformStates.empty()) return;
  mTransform = mTransformStates.top();
  mTransformStates.pop();
  PathSetTransform(mTransform);
}

void IGfx::ResetTransform(bool clearStack)
{
  // With the stack emptied, restores still outstanding do nothing. With clearStack false they
  // bring back the saved transforms as usual.
  if (clearStack)
    while (!mTransformStates.empty()) mTransformStates.pop();
  mTransform = ITransform();
  PathSetTransform(mTransform);
}

void IGfx::TranslateTransform(float x, float y)
{
  // Works inside the current transform: after a scale of 2, a move of 10 shifts drawing by 20.
  mTransform.Transform(ITransform(1, 0, 0, 1, x, y));
  PathSetTransform(mTransform);
}

void IGfx::ScaleTransform(float x, float y)
{
  mTransform.Transform(ITransform(x, 0, 0, y, 0, 0));
  PathSetTransform(mTransform);
}

void IGfx::RotateTransform(float degrees)
{
  mTransform.Rotate(degrees);
  PathSetTransform(mTransform);
}

void IGfx::Transform(const ITransform& t)
{
  mTransform.Transform(t);
  PathSetTransform(mTransform);
}

void IGfx::SetClipRect(const IRECT& r)
{
  // Inside a layer its bounds are the limit, otherwise the area being painted.
  const IRECT area = mLayers.empty() ? mClipRECT : mLayers.top()->GetBounds();
  IRECT clip;
  if (r.Empty())
    clip = area;
  else if (area.Intersects(r))
    clip = area.Intersect(r);
  // The clip is given in untransformed coordinates, so the identity must be in force while it is
  // set. The real transform goes back afterwards for the drawing that follows.
  PathSetTransform(ITransform());
  SetClipRegion(clip);
  PathSetTransform(mTransform);
}

void IGfx::CalculateTextRotation(const IText& text, const IRECT& bounds, IRECT& rect, double& tx, double& ty) const
{
  // Leaves rect, tx and ty untouched for unrotated text, so the caller must set tx and ty to zero
  // beforehand.
  if (text.mAngle == 0.f) return;
  ITransform t;
  t.Rotate(text.mAngle);
  // Corners in the order left top, left bottom, right top, right bottom; the first two and last
  // two are boxed separately and then joined. A 100 by 20 box turned by 90 degrees becomes 20 wide
  // and 100 high.
  double x[4] = {rect.L, rect.L, rect.R, rect.R};
  double y[4] = {rect.T, rect.B, rect.T, rect.B};
  for (int i = 0; i < 4; ++i) t.TransformPoint(x[i], y[i]);
  const IRECT left(float(std::min(x[0], x[1])), float(std::min(y[0], y[1])), float(std::max(x[0], x[1])),
                   float(std::max(y[0], y[1])));
  const IRECT right(float(std::min(x[2], x[3])), float(std::min(y[2], y[3])), float(std::max(x[2], x[3])),
                    float(std::max(y[2], y[3])));
  rect = IRECT(std::min(left.L, right.L), std::min(left.T, right.T), std::max(left.R, right.R),
               std::max(left.B, right.B));
  // Finds the shift that lines the rotated box up with bounds: with bounds.L 10 and rect.L -20,
  // near alignment gives 30. The shift is only returned; rect itself is not moved by it.
  switch (text.mAlign)
  {
    case kAlignNear: tx = bounds.L - rect.L; break;
    case kAlignFar: tx = bounds.R - rect.R; break;
    default: tx = bounds.MW() - rect.MW(); break;
  }
  switch (text.mVAlign)
  {
    case kVAlignTop: ty = bounds.T - rect.T; break;
    case kVAlignBottom: ty = bounds.B - rect.B; break;
    default: ty = bounds.MH() - rect.MH(); break;
  }
}

} // namespace ikit::igfx

#include "graphics/ISVG.h"

namespace ikit::igfx {

void IGfx::DrawSVG(const ISVG& svg, const IRECT& bounds, const IBlend* blend, const IColor* strokeColor,
                   const IColor* fillColor)
{
  if (!svg.IsValid() || svg.W() <= 0.f || svg.H() <= 0.f) return;
  // The smaller ratio keeps the proportions and fits the whole drawing: 100 by 50 in a 200 by 200
  // box gives min(2, 4) = 2, so 200 by 100. It sits at the top left, not centred.
  const float s = std::min(bounds.W() / svg.W(), bounds.H() / svg.H());
  SaveTransform();
  mTransform.Transform(ITransform(1, 0, 0, 1, bounds.L, bounds.T));
  mTransform.Transform(ITransform(s, 0, 0, s, 0, 0));
  PathSetTransform(mTransform);
  // Draws straight to the canvas rather than through the path calls, so the transform has to reach
  // the renderer first. Without a canvas nothing is drawn, but the restore still runs.
  if (kit::Canvas* canvas = GetCanvas()) svg.mSVGDom->Render(canvas);
  RestoreTransform();
}

void IGfx::DrawRotatedSVG(const ISVG& svg, float cx, float cy, float width, float height, double angle,
                          const IBlend* blend)
{
  SaveTransform();
  mTransform.Transform(ITransform(1, 0, 0, 1, cx, cy));
  mTransform.Rotate(float(angle));
  PathSetTransform(mTransform);
  // DrawSVG saves and restores on top of this level, and when it returns early it has pushed
  // nothing, so the restore below still meets its own entry.
  DrawSVG(svg, IRECT(-width / 2.f, -height / 2.f, width / 2.f, height / 2.f), blend);
  RestoreTransform();
}

} // namespace ikit::igfx
