// Canvas drawing on Cairo: blend modes, strokes and dashes, gradients (sweep
// and most linear ones rasterised by the kit), blur masks and drop shadows.
// Thread: any (the drawing thread of the surface). Owns its Cairo context.
#include "platform/kit/KitCanvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/kit/KitBlur.h"
#include "platform/kit/KitGradientRaster.h"
#include "platform/kit/KitPixelPool.h"
#include "platform/kit/KitRasterCache.h"
#include "platform/kit/KitSurface.h"

namespace kit {
namespace {

// Draws shapes and images through one Cairo context on the target image. The kit's matrix lives in
// mMatrix, apart from Cairo's own, and is loaded when a draw, a clip or Native needs it; the clip
// lives in Cairo, so Save and Restore move both stacks together. Paths pass through DrawPathAs to
// DrawShape or DrawBlurredShape, which take their colour or gradient from SetSource and their
// coverage from Cover. Images and surfaces pass through DrawSource, which lays down any drop
// shadow first. Each draw works between cairo_save and cairo_restore, so its operator, source and
// matrix do not leak into the next.
cairo_matrix_t ToCairo(const Matrix& m) {
  cairo_matrix_t c;
  // Cairo takes the order xx, yx, xy, yy, so ky (what x adds to y) comes before kx.
  cairo_matrix_init(&c, m.sx, m.ky, m.kx, m.sy, m.tx, m.ty);
  return c;
}

cairo_operator_t ToCairo(BlendMode b) {
  switch (b) {
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Src: return CAIRO_OPERATOR_SOURCE;
    case BlendMode::Dst: return CAIRO_OPERATOR_DEST;
    case BlendMode::SrcOver: return CAIRO_OPERATOR_OVER;
    case BlendMode::DstOver: return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::SrcIn: return CAIRO_OPERATOR_IN;
    case BlendMode::DstIn: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::SrcOut: return CAIRO_OPERATOR_OUT;
    case BlendMode::DstOut: return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::SrcATop: return CAIRO_OPERATOR_ATOP;
    case BlendMode::DstATop: return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::Xor: return CAIRO_OPERATOR_XOR;
    case BlendMode::Plus: return CAIRO_OPERATOR_ADD;
  }
  // Reached only by a value outside the cases above.
  return CAIRO_OPERATOR_OVER;
}

// Cairo lets these modes act outside the drawn shape (inside the clip); the
// kit's modes act only where the shape covers, so they are composed apart.
bool Unbounded(BlendMode b) {
  // These four results all scale with the source's alpha or colour, so where the shape covers
  // nothing they come to 0: drawn directly, SrcIn would wipe the rest of the clip. Clear and Src
  // are absent because Cairo keeps those two within the shape.
  return b == BlendMode::SrcIn || b == BlendMode::DstIn || b == BlendMode::SrcOut || b == BlendMode::DstATop;
}

// Replaces the context's path. The index i runs through the points apart from the verbs: Move and
// Line use one, Quad two, Cubic three, Close none, so a new verb must advance it by its own count.
// Cairo maps the points by the matrix in force here, which is why SetStroke can change the matrix
// afterwards without moving the path.
void EmitPath(cairo_t* cr, const Path& p) {
  cairo_new_path(cr);
  const auto& pts = p.Points();
  size_t i = 0;
  for (PathVerb v : p.Verbs()) {
    switch (v) {
      case PathVerb::Move: cairo_move_to(cr, pts[i].x, pts[i].y); ++i; break;
      case PathVerb::Line: cairo_line_to(cr, pts[i].x, pts[i].y); ++i; break;
      case PathVerb::Quad: {
        double x0 = 0, y0 = 0;
        // Cairo has only cubics, so the quad is raised to one: each control point lies two thirds
        // of the way from an end to the quad's control point. From (0,0) through (3,3) to (6,0)
        // the controls become (2,2) and (4,2).
        cairo_get_current_point(cr, &x0, &y0);
        const Point c = pts[i], e = pts[i + 1];
        i += 2;
        cairo_curve_to(cr, x0 + 2.0 / 3.0 * (c.x - x0), y0 + 2.0 / 3.0 * (c.y - y0), e.x + 2.0 / 3.0 * (c.x - e.x),
                       e.y + 2.0 / 3.0 * (c.y - e.y), e.x, e.y);
        break;
      }
      case PathVerb::Cubic:
        cairo_curve_to(cr, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y);
        i += 3;
        break;
      case PathVerb::Close: cairo_close_path(cr); break;
    }
  }
}

// Sets the stroke for the current matrix. A width of 0 is a hairline: the
// pen becomes one device pixel whatever the matrix, so the path (already in
// device space) is stroked with the identity matrix and the dashes are scaled
// by the matrix's mean scale. The caller restores the matrix afterwards.
void SetStroke(cairo_t* cr, const Paint& paint) {
  double dashScale = 1.0;
  if (paint.strokeWidth == 0.f) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The square root of the determinant's size: a matrix scaling by 2 across and 8 down gives 4,
    // so a dash of 5 units becomes 20 device pixels.
    dashScale = std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, 1.0);
  } else {
    cairo_set_line_width(cr, paint.strokeWidth);
  }
  cairo_set_line_cap(cr, paint.cap == StrokeCap::Round    ? CAIRO_LINE_CAP_ROUND
                         : paint.cap == StrokeCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                          : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, paint.join == StrokeJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                          : paint.join == StrokeJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                            : CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, paint.miterLimit);
  if (paint.hasDash && !paint.dash.intervals.empty()) {
    std::vector<double> d(paint.dash.intervals.begin(), paint.dash.intervals.end());
    for (double& v : d) v *= dashScale;
    cairo_set_dash(cr, d.data(), int(d.size()), paint.dash.phase * dashScale);
  } else {
    // The context keeps its last dash pattern, so a solid line has to switch it off.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

// Fills or strokes the path under the context's matrix (fill rule and stroke
// set here). A negative stroke width draws nothing.
void Cover(cairo_t* cr, const Path& path, const Paint& paint) {
  cairo_set_antialias(cr, paint.antiAlias ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_NONE);
  EmitPath(cr, path);
  if (paint.style == PaintStyle::Stroke) {
    if (paint.strokeWidth < 0.f) {
      // The path is not part of what cairo_restore puts back, so it is dropped by hand.
      cairo_new_path(cr);
      return;
    }
    // Kept because SetStroke loads the identity for a hairline; callers of Cover rely on finding
    // their matrix unchanged.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    SetStroke(cr, paint);
    cairo_stroke(cr);
    cairo_set_matrix(cr, &m);
  } else {
    cairo_set_fill_rule(cr, path.GetFillType() == FillType::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                    : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
  }
}

// Used for gradients: Pad carries the end colours on, None leaves everything beyond the ends
// transparent.
cairo_extend_t ToCairo(TileMode m) {
  switch (m) {
    case TileMode::Clamp: return CAIRO_EXTEND_PAD;
    case TileMode::Repeat: return CAIRO_EXTEND_REPEAT;
    case TileMode::Mirror: return CAIRO_EXTEND_REFLECT;
    case TileMode::Decal: return CAIRO_EXTEND_NONE;
  }
  return CAIRO_EXTEND_PAD;
}

}  // namespace

// The size is read once, since an image surface keeps its size for life; later bounds checks and
// raster limits all rest on these two fields.
Canvas::Canvas(cairo_surface_t* target) : mTarget(target) {
  mCr = cairo_create(target);
  // Curves are flattened to a quarter of a device pixel.
  cairo_set_tolerance(mCr, 0.25);
  mWidth = cairo_image_surface_get_width(target);
  mHeight = cairo_image_surface_get_height(target);
}

Canvas::~Canvas() { cairo_destroy(mCr); }

// The count returned is the one to hand to RestoreToCount: the first Save returns 1 and raises the
// count to 2, and RestoreToCount(1) undoes it and whatever was saved after it.
int Canvas::Save() {
  const int count = GetSaveCount();
  cairo_save(mCr);
  mMatrixStack.push_back(mMatrix);
  return count;
}

void Canvas::Restore() {
  // A cairo_restore without its cairo_save would put the context into an error state, after which
  // it draws nothing more.
  if (mMatrixStack.empty()) return;
  cairo_restore(mCr);
  mMatrix = mMatrixStack.back();
  mMatrixStack.pop_back();
}

// Counts below 1 are treated as 1, and a count at or above the present one changes nothing.
void Canvas::RestoreToCount(int count) {
  while (GetSaveCount() > std::max(1, count)) Restore();
}

// Replaces Cairo's matrix rather than adding to it. Between draws Cairo's matrix may be out of
// date, so code that relies on mMatrix must call this first.
void Canvas::ApplyMatrix(const Matrix& m) {
  const cairo_matrix_t c = ToCairo(m);
  cairo_set_matrix(mCr, &c);
}

void Canvas::ClipRect(const Rect& r, bool antiAlias) {
  Path p;
  p.AddRect(r);
  ClipPath(p, antiAlias);
}

void Canvas::ClipPath(const Path& p, bool antiAlias) {
  // A singular matrix maps everything onto nothing.
  Matrix inv;
  // Cairo refuses a singular matrix and the context stays in error, so this branch empties the
  // clip without loading it. The clip stays empty until a Restore brings back an earlier one.
  if (!mMatrix.Invert(&inv)) {
    cairo_reset_clip(mCr);
    cairo_new_path(mCr);
    cairo_rectangle(mCr, 0, 0, 0, 0);
    cairo_clip(mCr);
    return;
  }
  ApplyMatrix(mMatrix);
  cairo_set_antialias(mCr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  EmitPath(mCr, p);
  cairo_set_fill_rule(mCr, p.GetFillType() == FillType::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  // Intersects with the clip already there and uses up the path. There is no save and restore
  // around this method, because the clip must last until the canvas's own Restore.
  cairo_clip(mCr);
}

Rect Canvas::DeviceClipBounds() const {
  cairo_save(mCr);
  // Clip extents come back in user units; under the identity those are device pixels.
  cairo_identity_matrix(mCr);
  double x1, y1, x2, y2;
  cairo_clip_extents(mCr, &x1, &y1, &x2, &y2);
  cairo_restore(mCr);
  return Rect::MakeLTRB(float(std::max(0.0, x1)), float(std::max(0.0, y1)), float(std::min<double>(mWidth, x2)),
                        float(std::min<double>(mHeight, y2)));
}

void Canvas::Clear(Color c) {
  cairo_save(mCr);
  cairo_identity_matrix(mCr);
  // Source replaces alpha as well as colour, so clearing with a transparent colour erases instead
  // of leaving the pixels as they were.
  cairo_set_operator(mCr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(mCr, ColorR(c) / 255.0, ColorG(c) / 255.0, ColorB(c) / 255.0, ColorA(c) / 255.0);
  cairo_paint(mCr);
  cairo_restore(mCr);
}

// Needs mMatrix already applied to the context: Cairo ties a pattern to the matrix in force when
// it is set. Ends with one of a plain colour, a raster made for the shape's device area, a Cairo
// gradient, or a transparent source where the gradient cannot be placed or its raster cannot be
// had.
void Canvas::SetSource(const Paint& paint, const Rect& deviceBounds, bool deviceBox) {
  const Shader* s = paint.shader.get();
  if (!s) {
    const Color c = paint.color;
    cairo_set_source_rgba(mCr, ColorR(c) / 255.0, ColorG(c) / 255.0, ColorB(c) / 255.0,
                          ColorA(c) / 255.0 * paint.alpha);
    return;
  }
  Matrix local = s->LocalMatrix(), localInv;
  if (!local.Invert(&localInv)) {
    // A source is set even here, because the caller goes on to draw and would otherwise use
    // whatever source was left in the context.
    cairo_set_source_rgba(mCr, 0, 0, 0, 0);
    return;
  }
  Matrix toShader;
  // Inverts the whole way from gradient space to the device. With a canvas scale of 2 and a local
  // shift of 10, device x 40 is local 20 and gradient 10.
  const bool invertible = Matrix::Concat(mMatrix, local).Invert(&toShader);
  const bool sweep = s->GetKind() == Shader::Kind::Sweep;
  const LinearRaster linear(*s, paint.alpha);
  // Cairo fills a box with a gradient that only changes down the rows about
  // as fast as from a raster, without making one.
  const bool rasterLinear = linear.Ok() && !(deviceBox && invertible && linear.ConstantRows(toShader));
  if (sweep || rasterLinear) {
    // Rasterised here over the shape's device area: Cairo has no sweep
    // gradient and is slow with linear ones.
    const Rect clip = DeviceClipBounds();
    // The raster covers the overlap of shape, clip and canvas, rounded outwards: a shape from 10.3
    // to 20.2 under a clip from 0 to 15 needs columns 10 to 15.
    const int x0 = std::max(int(std::floor(std::max(deviceBounds.left, clip.left))), 0);
    const int y0 = std::max(int(std::floor(std::max(deviceBounds.top, clip.top))), 0);
    const int x1 = std::min(int(std::ceil(std::min(deviceBounds.right, clip.right))), mWidth);
    const int y1 = std::min(int(std::ceil(std::min(deviceBounds.bottom, clip.bottom))), mHeight);
    // An empty overlap still yields a surface of one pixel, so width and height are never zero or
    // negative.
    const int w = std::max(1, x1 - x0), h = std::max(1, y1 - y0);
    cairo_surface_t* img = nullptr;
    if (!sweep && invertible) {
      // Kept for the next frame when the clip leaves the shape whole.
      const bool whole = clip.left <= std::max(deviceBounds.left, 0.f) && clip.top <= std::max(deviceBounds.top, 0.f) &&
                         clip.right >= std::min(deviceBounds.right, float(mWidth)) &&
                         clip.bottom >= std::min(deviceBounds.bottom, float(mHeight));
      // The test for whole trims the shape to the canvas first, so a shape from -20 to 50 still
      // counts as whole when the clip starts at 0.
      img = LinearRasterImage(linear, toShader, x0, y0, w, h, whole);
    } else if ((img = MakePooledSurface(CAIRO_FORMAT_ARGB32, w, h, false))) {
      // Cairo asks for a flush before its pixels are written directly and for mark_dirty
      // afterwards, so that it does not draw from an outdated copy.
      cairo_surface_flush(img);
      uint8_t* px = cairo_image_surface_get_data(img);
      const int stride = cairo_image_surface_get_stride(img);
      if (sweep)
        RasterSweep(*s, paint.alpha, invertible ? &toShader : nullptr, x0, y0, w, h, px, stride);
      else
        linear.Raster(nullptr, x0, y0, w, h, px, stride);
      cairo_surface_mark_dirty(img);
    }
    if (!img) {
      cairo_set_source_rgba(mCr, 0, 0, 0, 0);
      return;
    }
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(img);
    // The pattern holds its own reference to the surface, as the context does to the pattern
    // below, so both can be released at once.
    cairo_surface_destroy(img);
    // Pattern space = device space shifted to the raster's origin.
    const cairo_matrix_t pm = ToCairo(Matrix::Concat(Matrix::Translate(-x0, -y0), mMatrix));
    // Cairo undoes the canvas matrix and this one applies it again, so each device pixel reads its
    // own raster pixel: with an origin of (100, 30), device (105, 40) reads (5, 10). That exact
    // match is why nearest filtering is enough.
    cairo_pattern_set_matrix(pat, &pm);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
    cairo_set_source(mCr, pat);
    cairo_pattern_destroy(pat);
    return;
  }
  cairo_pattern_t* pat = nullptr;
  if (s->GetKind() == Shader::Kind::Linear)
    pat = cairo_pattern_create_linear(s->P0().x, s->P0().y, s->P1().x, s->P1().y);
  else
    pat = cairo_pattern_create_radial(s->P0().x, s->P0().y, 0, s->P0().x, s->P0().y, s->Radius());
  // Positions must hold an entry for each colour. The paint's alpha goes into every stop, because
  // the later fill or mask applies none of its own.
  for (size_t i = 0; i < s->Colors().size(); ++i) {
    const Color c = s->Colors()[i];
    cairo_pattern_add_color_stop_rgba(pat, s->Positions()[i], ColorR(c) / 255.0, ColorG(c) / 255.0,
                                      ColorB(c) / 255.0, ColorA(c) / 255.0 * paint.alpha);
  }
  cairo_pattern_set_extend(pat, ToCairo(s->GetTileMode()));
  // Only the step from local units to gradient space is needed, not toShader, since Cairo already
  // accounts for the canvas matrix.
  const cairo_matrix_t pm = ToCairo(localInv);
  cairo_pattern_set_matrix(pat, &pm);
  cairo_set_source(mCr, pat);
  cairo_pattern_destroy(pat);
}

// Covers the entire clip, so the modes that act outside a shape need no separate composing here.
void Canvas::DrawPaint(const Paint& paint) {
  cairo_save(mCr);
  ApplyMatrix(mMatrix);
  SetSource(paint, Rect::MakeLTRB(0, 0, float(mWidth), float(mHeight)), true);
  cairo_set_operator(mCr, ToCairo(paint.blend));
  cairo_paint(mCr);
  cairo_restore(mCr);
}

void Canvas::DrawPath(const Path& path, const Paint& paint) { DrawPathAs(path, paint, false); }

void Canvas::DrawPathAs(const Path& path, const Paint& paint, bool deviceBox) {
  // Dst leaves the destination as it is, so no mask or raster is made. A blur of sigma 0 falls
  // through to the sharp path below.
  if (paint.blend == BlendMode::Dst) return;
  if (paint.hasBlurMask && paint.blurMask.sigma > 0) {
    DrawBlurredShape(path, paint);
    return;
  }
  DrawShape(path, paint, deviceBox);
}

void Canvas::DrawShape(const Path& path, const Paint& paint, bool deviceBox) {
  cairo_save(mCr);
  ApplyMatrix(mMatrix);
  // These bounds size a gradient raster in SetSource. They must take in everything Cover touches,
  // because the raster's pattern is transparent beyond its edge.
  Rect dev = mMatrix.MapRect(path.Bounds());
  // How far the stroke may reach past the path: half its width times the
  // miter limit at a sharp miter join, or about 1.5 at a square cap.
  const float reach = 0.5f * std::max(paint.join == StrokeJoin::Miter ? paint.miterLimit : 0.f, 1.5f);
  // A stroke of width 4 with a miter limit of 10 at scale 2 grows by 4 * 5 * 2 + 2 = 42 pixels.
  // The spare pixels leave room for hairlines and antialiased edges.
  const float grow = paint.style == PaintStyle::Stroke ? paint.strokeWidth * reach * float(std::max(
                                                             std::hypot(mMatrix.sx, mMatrix.ky), std::hypot(mMatrix.kx, mMatrix.sy))) + 2.f
                                                       : 1.f;
  dev = Rect::MakeLTRB(dev.left - grow, dev.top - grow, dev.right + grow, dev.bottom + grow);
  if (!Unbounded(paint.blend)) {
    SetSource(paint, dev, deviceBox);
    cairo_set_operator(mCr, ToCairo(paint.blend));
    Cover(mCr, path, paint);
    cairo_restore(mCr);
    return;
  }
  // Coverage mask of the shape, then the mode's result over the whole clip,
  // laid onto the destination only through that mask.
  cairo_push_group_with_content(mCr, CAIRO_CONTENT_ALPHA);
  cairo_set_source_rgba(mCr, 0, 0, 0, 1);
  Cover(mCr, path, paint);
  cairo_pattern_t* mask = cairo_pop_group(mCr);
  cairo_push_group_with_content(mCr, CAIRO_CONTENT_COLOR_ALPHA);
  cairo_identity_matrix(mCr);
  // The group starts as a copy of the destination, so the blend mode meets the real pixels beneath
  // it and not an empty layer.
  cairo_set_source_surface(mCr, mTarget, 0, 0);
  cairo_set_operator(mCr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(mCr);
  ApplyMatrix(mMatrix);
  // The paint below fills the clip, not just the shape, so the gradient has to cover the full
  // canvas and not dev.
  SetSource(paint, Rect::MakeLTRB(0, 0, float(mWidth), float(mHeight)), true);
  cairo_set_operator(mCr, ToCairo(paint.blend));
  cairo_paint(mCr);
  cairo_pattern_t* result = cairo_pop_group(mCr);
  cairo_identity_matrix(mCr);
  cairo_set_source(mCr, result);
  // Through a mask, Cairo's Source mixes by coverage instead of replacing outright: at coverage
  // 0.5 the pixel is half result and half old destination, and at 0 it keeps its old value.
  cairo_set_operator(mCr, CAIRO_OPERATOR_SOURCE);
  cairo_mask(mCr, mask);
  cairo_pattern_destroy(result);
  cairo_pattern_destroy(mask);
  cairo_restore(mCr);
}

void Canvas::DrawBlurredShape(const Path& path, const Paint& paint) {
  // With respectMatrix, sigma is in local units: 3 under a scale of 2 blurs by 6 device pixels.
  // Without it, sigma is in device pixels already.
  const double scale = paint.blurMask.respectMatrix ? std::sqrt(std::fabs(mMatrix.sx * mMatrix.sy - mMatrix.kx * mMatrix.ky)) : 1.0;
  const double sigma = paint.blurMask.sigma * scale;
  const int margin = BlurMargin(sigma) + 2;
  Rect dev = mMatrix.MapRect(path.Bounds());
  if (paint.style == PaintStyle::Stroke) {
    const float g = float(paint.strokeWidth * scale * 2);
    dev = Rect::MakeLTRB(dev.left - g, dev.top - g, dev.right + g, dev.bottom + g);
  }
  const Rect clip = DeviceClipBounds();
  // The mask reaches a margin past the clip as well as past the shape, since coverage just outside
  // the clip still blurs into it. With a margin of 12, a shape starting at 0 and a clip starting
  // at 100, the mask starts at 88.
  const int x0 = std::max(int(std::floor(dev.left)) - margin, int(clip.left) - margin);
  const int y0 = std::max(int(std::floor(dev.top)) - margin, int(clip.top) - margin);
  const int x1 = std::min(int(std::ceil(dev.right)) + margin, int(std::ceil(clip.right)) + margin);
  const int y1 = std::min(int(std::ceil(dev.bottom)) + margin, int(std::ceil(clip.bottom)) + margin);
  if (x1 <= x0 || y1 <= y0) return;
  cairo_surface_t* m = MakePooledSurface(CAIRO_FORMAT_A8, x1 - x0, y1 - y0, true);
  if (!m) return;
  cairo_t* mc = cairo_create(m);
  // Shifts device space so that pixel (0, 0) of the mask is device pixel (x0, y0); the mask is
  // placed back at that point below.
  const cairo_matrix_t cm = ToCairo(Matrix::Concat(Matrix::Translate(-x0, -y0), mMatrix));
  cairo_set_matrix(mc, &cm);
  cairo_set_source_rgba(mc, 0, 0, 0, 1);
  Cover(mc, path, paint);
  cairo_destroy(mc);
  cairo_surface_flush(m);
  GaussianBlur(cairo_image_surface_get_data(m), x1 - x0, y1 - y0, cairo_image_surface_get_stride(m), 1, sigma, sigma);
  cairo_surface_mark_dirty(m);
  cairo_save(mCr);
  ApplyMatrix(mMatrix);
  SetSource(paint, Rect::MakeLTRB(float(x0), float(y0), float(x1), float(y1)));
  // The mask is in device pixels, so it is placed under the identity. The source keeps the matrix
  // it was set under, which is why SetSource has to come first.
  cairo_identity_matrix(mCr);
  cairo_set_operator(mCr, ToCairo(paint.blend));
  cairo_mask_surface(mCr, m, x0, y0);
  cairo_restore(mCr);
  cairo_surface_destroy(m);
}

void Canvas::DrawRect(const Rect& r, const Paint& paint) {
  Path p;
  p.AddRect(r);
  // Only a filled rectangle under a matrix without skew terms is reported as a device box; a
  // stroke is a ring, and a quarter turn takes the general route.
  DrawPathAs(p, paint, paint.style == PaintStyle::Fill && mMatrix.kx == 0 && mMatrix.ky == 0);
}

void Canvas::DrawRRect(const Rect& r, float rx, float ry, const Paint& paint) {
  // Each radius is limited to half its own side, separately: radii of 30 on a rectangle 100 by 20
  // become 30 and 10. The rectangle must not be inverted, since std::clamp needs its upper bound
  // at or above 0.
  rx = std::clamp(rx, 0.f, r.Width() / 2);
  ry = std::clamp(ry, 0.f, r.Height() / 2);
  if (rx <= 0 || ry <= 0) return DrawRect(r, paint);
  Path p;
  // The corners run clockwise from the top right, each arc starting at the angle where the one
  // before ended. The joins between them form the sides, and Close adds the top edge.
  p.ArcTo(Rect::MakeLTRB(r.right - 2 * rx, r.top, r.right, r.top + 2 * ry), 270, 90, true);
  p.ArcTo(Rect::MakeLTRB(r.right - 2 * rx, r.bottom - 2 * ry, r.right, r.bottom), 0, 90, false);
  p.ArcTo(Rect::MakeLTRB(r.left, r.bottom - 2 * ry, r.left + 2 * rx, r.bottom), 90, 90, false);
  p.ArcTo(Rect::MakeLTRB(r.left, r.top, r.left + 2 * rx, r.top + 2 * ry), 180, 90, false);
  p.Close();
  DrawPath(p, paint);
}

void Canvas::DrawImage(const Image& image, float x, float y, const SamplingOptions& sampling, const Paint* paint) {
  DrawSource(image.CairoSurface(), image.Width(), image.Height(), x, y, sampling, paint);
}

void Canvas::DrawSurface(Surface& surface, float x, float y, const SamplingOptions& sampling, const Paint* paint) {
  if (surface.CairoSurface() == mTarget) {
    // Drawing a surface into itself reads a copy.
    ImagePtr snap = surface.MakeImageSnapshot();
    if (snap) DrawImage(*snap, x, y, sampling, paint);
    return;
  }
  // Drawing still pending on the other surface must reach its pixels before they are read.
  cairo_surface_flush(surface.CairoSurface());
  DrawSource(surface.CairoSurface(), surface.Width(), surface.Height(), x, y, sampling, paint);
}

// Of the paint, only blend mode, alpha and drop shadow matter here; its colour and shader are not
// read. A null paint means the default one.
void Canvas::DrawSource(cairo_surface_t* src, int w, int h, float x, float y, const SamplingOptions& sampling,
                        const Paint* paint) {
  if (!src || w <= 0 || h <= 0) return;
  Paint plain;
  const Paint& p = paint ? *paint : plain;
  if (p.blend == BlendMode::Dst) return;
  if (p.hasDropShadow) {
    DrawDropShadow(src, w, h, x, y, sampling, p);
    if (p.dropShadow.shadowOnly) return;
    // The shadow lies beneath, so it is drawn first; the copy without the flag makes the second
    // call draw just the image and end the recursion.
    Paint rest = p;
    rest.hasDropShadow = false;
    DrawSource(src, w, h, x, y, sampling, &rest);
    return;
  }
  cairo_save(mCr);
  ApplyMatrix(mMatrix);
  cairo_set_source_surface(mCr, src, x, y);
  cairo_pattern_set_filter(cairo_get_source(mCr), cairo_filter_t(FilterFor(sampling)));
  cairo_set_operator(mCr, ToCairo(p.blend));
  // Only the image's own rectangle takes part, whatever the mode.
  cairo_new_path(mCr);
  cairo_rectangle(mCr, x, y, w, h);
  cairo_clip(mCr);
  cairo_paint_with_alpha(mCr, p.alpha);
  cairo_restore(mCr);
}

// Returns an int because the header does not include Cairo's enums. Bilinear sampling reads two
// pixels each way, so below half size it would skip source pixels; at a scale of 0.25 with mipmaps
// the filter is Good, at exactly 0.5 still bilinear.
int Canvas::FilterFor(const SamplingOptions& sampling) const {
  if (!sampling.linear) return CAIRO_FILTER_NEAREST;
  const double scale = std::sqrt(std::fabs(mMatrix.sx * mMatrix.sy - mMatrix.kx * mMatrix.ky));
  return sampling.mipmaps && scale < 0.5 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR;
}

void Canvas::DrawDropShadow(cairo_surface_t* src, int w, int h, float x, float y, const SamplingOptions& sampling,
                            const Paint& p) {
  // The image's alpha, blurred. The colour is uniform, so blurring the alpha
  // alone is the same as blurring the tinted image, at a quarter of the work.
  const DropShadow& ds = p.dropShadow;
  // The larger sigma sets the margin on all sides. An image 40 wide with a margin of 10 gets a
  // mask 60 wide and sits at 10 within it.
  const int margin = BlurMargin(std::max(ds.sigmaX, ds.sigmaY)) + 1;
  const int mw = w + 2 * margin, mh = h + 2 * margin;
  cairo_surface_t* mask = MakePooledSurface(CAIRO_FORMAT_A8, mw, mh, true);
  if (!mask) return;
  cairo_t* mc = cairo_create(mask);
  // Painting onto an A8 surface keeps the image's alpha and drops its colours.
  cairo_set_source_surface(mc, src, margin, margin);
  cairo_paint(mc);
  cairo_destroy(mc);
  cairo_surface_flush(mask);
  GaussianBlur(cairo_image_surface_get_data(mask), mw, mh, cairo_image_surface_get_stride(mask), 1, ds.sigmaX,
               ds.sigmaY);
  cairo_surface_mark_dirty(mask);
  // Moves back by the margin so the image inside the mask lands on the offset: with x 5, dx 2 and
  // a margin of 10 the mask starts at -3, and the image's part at 7.
  const float sx = x + ds.dx - float(margin), sy = y + ds.dy - float(margin);
  const Color c = ds.color;
  if (p.blend == BlendMode::SrcOver) {
    // Over the destination, the colour through the mask is the tinted image.
    cairo_save(mCr);
    ApplyMatrix(mMatrix);
    cairo_new_path(mCr);
    cairo_rectangle(mCr, sx, sy, mw, mh);
    cairo_clip(mCr);
    cairo_set_source_rgba(mCr, ColorR(c) / 255.0, ColorG(c) / 255.0, ColorB(c) / 255.0, ColorA(c) / 255.0 * p.alpha);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(mask);
    cairo_matrix_t pm;
    // A pattern matrix runs from local units to the mask, hence the negative shift: local (sx, sy)
    // reads mask pixel (0, 0).
    cairo_matrix_init_translate(&pm, -sx, -sy);
    cairo_pattern_set_matrix(pat, &pm);
    cairo_pattern_set_filter(pat, cairo_filter_t(FilterFor(sampling)));
    cairo_set_operator(mCr, CAIRO_OPERATOR_OVER);
    cairo_mask(mCr, pat);
    cairo_pattern_destroy(pat);
    cairo_restore(mCr);
  } else {
    // Other modes take the shadow as an image of its own.
    if (cairo_surface_t* tinted = MakePooledSurface(CAIRO_FORMAT_ARGB32, mw, mh, true)) {
      cairo_t* tc = cairo_create(tinted);
      // The paint's alpha is left out here because DrawSource applies it below; using it in both
      // places would fade the shadow twice.
      cairo_set_source_rgba(tc, ColorR(c) / 255.0, ColorG(c) / 255.0, ColorB(c) / 255.0, ColorA(c) / 255.0);
      cairo_mask_surface(tc, mask, 0, 0);
      cairo_destroy(tc);
      Paint rest = p;
      // With the flag still set, DrawSource would come back here for a shadow of the shadow,
      // without end.
      rest.hasDropShadow = false;
      DrawSource(tinted, mw, mh, sx, sy, sampling, &rest);
      cairo_surface_destroy(tinted);
    }
  }
  cairo_surface_destroy(mask);
}

bool Canvas::ReadPixels(void* dst, size_t rowBytes, int x, int y, int w, int h) {
  // A rectangle partly outside is refused whole, not trimmed, and dst is left untouched.
  if (!dst || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > mWidth || y + h > mHeight || rowBytes < size_t(w) * 4)
    return false;
  cairo_surface_flush(mTarget);
  const uint8_t* src = cairo_image_surface_get_data(mTarget);
  const int stride = cairo_image_surface_get_stride(mTarget);
  for (int r = 0; r < h; ++r)
    std::memcpy(static_cast<uint8_t*>(dst) + size_t(r) * rowBytes, src + size_t(y + r) * stride + size_t(x) * 4,
                size_t(w) * 4);
  return true;
}

// Later changes to the canvas matrix do not reach the returned context, so it must be fetched
// again after one.
cairo_t* Canvas::Native() {
  ApplyMatrix(mMatrix);
  return mCr;
}

}  // namespace kit
