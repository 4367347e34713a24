// Renderer on the 2D kit: paints, the path interface, transform and clip,
// bitmaps, offscreen layers, shadows and small queries.
// Thread: ui (inside a frame). Owns the drawing surface and the main path; the
// gradients it makes are kept per thread and shared by their paints.
#include "graphics/IGfxSkia.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <unordered_map>

#include "graphics/IStaticLayer.h"
#include "graphics/WinResourceLookup.h"
#include "platform/common/ThreadObjects.h"

namespace ikit::igfx {

namespace {

// Draws paths, bitmaps and shadows through one current canvas, which SelectDrawTarget takes from
// the top layer or else from the drawing surface. PathSetTransform then derives the matrices for
// that canvas, and SetClipRegion relies on them, so the order is target, transform, clip. Path
// points are stored already transformed, and DrawCurrentPath undoes this before drawing. Patterns
// become paints in MakePaint, which keeps gradients for reuse. Layer shadows redraw the layer's
// own surface from a snapshot or from a blurred mask.
kit::BlendMode BlendModeFor(const IBlend* blend)
{
  if (!blend) return kit::BlendMode::SrcOver;
  switch (blend->mMethod)
  {
    case 0: return kit::BlendMode::SrcOver;
    case 1: return kit::BlendMode::SrcIn;
    case 2: return kit::BlendMode::SrcOut;
    case 3: return kit::BlendMode::SrcATop;
    case 4: return kit::BlendMode::DstOver;
    case 5: return kit::BlendMode::DstIn;
    case 6: return kit::BlendMode::DstOut;
    case 7: return kit::BlendMode::DstATop;
    case 8: return kit::BlendMode::Plus;
    case 9: return kit::BlendMode::Xor;
    // A method outside 0 to 9 erases what the paint covers; it does not fall back to normal
    // drawing.
    default: return kit::BlendMode::Clear;
  }
}

// The blend weight scales alpha alone and the result is truncated: alpha 255 at weight 0.5 gives
// 127. Clamping follows the multiplication, so a weight above 1 cannot spill into the other
// channels.
kit::Color ToKitColor(const IColor& c, const IBlend* blend)
{
  int a = c.A;
  if (blend) a = int(float(c.A) * blend->mWeight);
  a = std::clamp(a, 0, 255);
  return kit::ColorARGB(unsigned(a), unsigned(std::clamp(c.R, 0, 255)), unsigned(std::clamp(c.G, 0, 255)),
                        unsigned(std::clamp(c.B, 0, 255)));
}

kit::Matrix ToKitMatrix(const ITransform& t) { return kit::Matrix::MakeAll(t.xx, t.xy, t.tx, t.yx, t.yy, t.ty); }

int RoundUpTo8(int n) { return (n + 7) / 8 * 8; }

// Gradients kept per thread; all are dropped when this many are kept. A
// module's per-thread object (ThreadObjects.h), not a thread_local: the host's
// thread that draws an editor must not keep the library loaded.
constexpr size_t kMaxKeptShaders = 512;
constinit standin::ThreadObject<std::unordered_map<std::string, kit::ShaderPtr>> gShadersMade;

} // namespace

// A null image gives a bitmap of width 0, which is how LoadBitmap recognises data that could not
// be decoded. The holder is filled before its address goes to the base class.
IGfxSkia::Bitmap::Bitmap(kit::ImagePtr image, float scale)
{
  mHolder.image = std::move(image);
  const int w = mHolder.image ? mHolder.image->Width() : 0, h = mHolder.image ? mHolder.image->Height() : 0;
  SetBitmap(&mHolder, w, h, scale, 1.f);
}

// The requested size is reported even when the surface is null, so users of the bitmap must test
// GetSurface and not the width.
IGfxSkia::Bitmap::Bitmap(kit::SurfacePtr surface, int width, int height, float scale, float drawScale)
{
  mHolder.isSurface = true;
  mHolder.surface = std::move(surface);
  SetBitmap(&mHolder, width, height, scale, drawScale);
}

IGfxSkia::IGfxSkia(IGfxEditorDelegate& dlg, int w, int h, int fps, float scale) : IGfx(dlg, w, h, fps, scale)
{
  mMainPath.SetIsVolatile(true);
  InitFonts();
}

IGfxSkia::~IGfxSkia()
{
  ReleaseFonts();
  // The canvas pointer is borrowed from a surface, so it is cleared before the surface goes away.
  mCanvas = nullptr;
  mDrawingSurface.reset();
  ReleaseFrameResources();
}

void IGfxSkia::MakeRasterDrawingSurface()
{
  const float s = GetTotalScale();
  const int w = std::max(1, int(std::ceil(float(Width()) * s))), h = std::max(1, int(std::ceil(float(Height()) * s)));
  mDrawingSurface = kit::Surface::MakeRaster(w, h);
  // This saved level is what SetClipRegion discards and renews; the untouched state beneath it
  // stays free of clips.
  if (mDrawingSurface) mDrawingSurface->GetCanvas()->Save();
  SelectDrawTarget();
}

// Must run after the layer stack or the drawing surface changes and before PathSetTransform, which
// writes to the canvas chosen here. A top layer without a surface leaves the canvas null, so its
// drawing is dropped and does not land on the editor.
kit::Canvas* IGfxSkia::SelectDrawTarget()
{
  mCanvas = nullptr;
  if (const IDrawLayer* layer = TopLayer())
  {
    const auto* bitmap = static_cast<const Bitmap*>(layer->GetAPIBitmap());
    if (bitmap && bitmap->GetSurface()) mCanvas = bitmap->GetSurface()->GetCanvas();
  }
  else if (mDrawingSurface)
  {
    mCanvas = mDrawingSurface->GetCanvas();
  }
  return mCanvas;
}

kit::Paint IGfxSkia::MakePaint(const IPattern& pattern, const IBlend* blend)
{
  kit::Paint paint;
  paint.antiAlias = true;
  paint.blend = BlendModeFor(blend);
  const int n = pattern.NStops();
  if (pattern.mType != kPatternSolid && n > 1)
  {
    // A gradient is made once per pattern and weight on this thread and
    // shared by every paint of it (shaders are immutable).
    LayerKey key;
    // The weight belongs to the key because MakeShader multiplies it into the stop colours. The
    // blend method does not, since it is set on the paint. No blend counts as weight 1 and shares
    // that entry.
    key.Add(pattern).Add(blend ? blend->mWeight : 1.f);
    std::unordered_map<std::string, kit::ShaderPtr>& made = gShadersMade.Get();
    if (auto it = made.find(key.Bytes()); it != made.end())
    {
      paint.shader = it->second;
      return paint;
    }
    paint.shader = MakeShader(pattern, blend);
    if (made.size() >= kMaxKeptShaders) made.clear();
    made.emplace(key.Bytes(), paint.shader);
    return paint;
  }
  // Solid, or at most one stop: the colour in the first slot, which a pattern
  // without stops holds too (a transparent one for an unset skin colour).
  paint.color = ToKitColor(pattern.GetStop(0).mColor, blend);
  return paint;
}

// The pattern's transform leads from drawing space to gradient space, so its inverse places the
// gradient: p0 is the start or centre, p1 the point one unit along the y axis. With xx = yy =
// 0.01, ty = -0.5 and the rest 0, p0 is (0, 50) and p1 is (0, 150). A singular transform uses 0
// for the inverse determinant, which puts both points at the origin.
kit::ShaderPtr IGfxSkia::MakeShader(const IPattern& pattern, const IBlend* blend)
{
  const int n = pattern.NStops();
  kit::ShaderPtr shader;
  const ITransform& t = pattern.mTransform;
  const double det = t.xx * t.yy - t.yx * t.xy;
  const double d = det != 0.0 ? 1.0 / det : 0.0;
  // Inverse image of the origin, then of (0, 0) and (0, 1).
  const double l = -(d * t.yy * t.tx - d * t.xy * t.ty), u = -(-d * t.yx * t.tx + d * t.xx * t.ty);
  const kit::Point p0{float(l), float(u)};
  const kit::Point p1{float(-d * t.xy + l), float(d * t.xx + u)};
  std::vector<kit::Color> colors;
  std::vector<float> positions;
  for (int i = 0; i < n; ++i)
  {
    colors.push_back(ToKitColor(pattern.GetStop(i).mColor, blend));
    positions.push_back(pattern.GetStop(i).mOffset);
  }
  // Clamp serves extend value 1 and any value not tested below.
  kit::TileMode mode = kit::TileMode::Clamp;
  if (pattern.mExtend == 0) mode = kit::TileMode::Decal;
  else if (pattern.mExtend == 2) mode = kit::TileMode::Mirror;
  else if (pattern.mExtend == 3) mode = kit::TileMode::Repeat;
  switch (pattern.mType)
  {
    case kPatternLinear: shader = kit::Shader::MakeLinear(p0, p1, colors, positions, mode); break;
    case kPatternRadial:
      // The radius is the length of the transformed unit vector, 100 for a scale of 0.01.
      shader = kit::Shader::MakeRadial(p0, std::hypot(p1.x - p0.x, p1.y - p0.y), colors, positions, mode);
      break;
    case kPatternSweep:
    {
      const kit::Matrix local = kit::Matrix::MakeAll(d * t.yy, -d * t.yx, 0, -d * t.xy, d * t.xx, 0);
      // The last stop's offset sets the end angle: 0.75 stops the sweep at 270 degrees.
      shader = kit::Shader::MakeSweep(p0, colors, {}, kit::TileMode::Decal, 0.f,
                                      pattern.GetStop(n - 1).mOffset * 360.f, &local);
      break;
    }
    default: break;
  }
  return shader;
}

// Intervals work as on/off pairs, so an odd list is repeated to make it even: 4, 2, 1 becomes 4,
// 2, 1, 4, 2, 1. The count is clamped to 8 before the array is read.
std::vector<float> IGfxSkia::DashIntervals(const IStrokeStyle& style)
{
  const int c = std::clamp(style.mDash.mCount, 0, 8);
  std::vector<float> out(style.mDash.mArray, style.mDash.mArray + c);
  if (c % 2 == 1) out.insert(out.end(), style.mDash.mArray, style.mDash.mArray + c);
  return out;
}

// ---- path interface ----

void IGfxSkia::PathClear() { mMainPath.Reset(); }
void IGfxSkia::PathClose() { mMainPath.Close(); }

void IGfxSkia::PathMoveTo(float x, float y)
{
  // Mapping happens as each point is added, so a later transform change leaves points already in
  // the path where they are.
  const kit::Point p = mMatrix.Map(x, y);
  mMainPath.MoveTo(p.x, p.y);
}

void IGfxSkia::PathLineTo(float x, float y)
{
  const kit::Point p = mMatrix.Map(x, y);
  mMainPath.LineTo(p.x, p.y);
}

void IGfxSkia::PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2)
{
  const kit::Point a = mMatrix.Map(c1x, c1y), b = mMatrix.Map(c2x, c2y), e = mMatrix.Map(x2, y2);
  mMainPath.CubicTo(a.x, a.y, b.x, b.y, e.x, e.y);
}

void IGfxSkia::PathQuadraticBezierTo(float cx, float cy, float x2, float y2)
{
  const kit::Point c = mMatrix.Map(cx, cy), e = mMatrix.Map(x2, y2);
  mMainPath.QuadTo(c.x, c.y, e.x, e.y);
}

// Angles are in degrees with 0 at the top, hence the 90 subtracted for the kit. Winding 0 makes
// the sweep positive and any other value makes it negative: from 350 to 10 the difference is -340,
// which becomes 20 for winding 0 and stays -340 otherwise.
void IGfxSkia::PathArc(float cx, float cy, float r, float a1, float a2, int winding)
{
  float sweep = a2 - a1;
  kit::Path arc;
  if (sweep >= 360.f || sweep <= -360.f)
  {
    // A full turn is tested before the sweep is adjusted and goes in as a separate closed contour;
    // a partial arc extends the current one.
    arc.AddCircle(cx, cy, r);
    mMainPath.AddPath(arc, mMatrix, kit::AddPathMode::Append);
    return;
  }
  if (winding != 0)
    while (sweep > 0.f) sweep -= 360.f;
  else
    while (sweep < 0.f) sweep += 360.f;
  arc.ArcTo(kit::Rect::MakeLTRB(cx - r, cy - r, cx + r, cy + r), a1 - 90.f, sweep, true);
  mMainPath.AddPath(arc, mMatrix, kit::AddPathMode::Extend);
}

void IGfxSkia::DrawCurrentPath(const kit::Paint& paint)
{
  if (!mCanvas) return;
  kit::Matrix inv;
  // The canvas matrix already contains mMatrix, so the stored points are mapped back first or they
  // would be transformed twice. Drawing under the matrix, not with plain mapped points, lets it
  // scale stroke widths too.
  if (!mMatrix.IsIdentity() && mMatrix.Invert(&inv))
  {
    kit::Path p = mMainPath.Transformed(inv);
    mCanvas->DrawPath(p, paint);
  }
  else
  {
    mCanvas->DrawPath(mMainPath, paint);
  }
}

void IGfxSkia::PathStroke(const IPattern& pattern, float thickness, const IStrokeStyle& options, const IBlend* blend)
{
  kit::Paint paint = MakePaint(pattern, blend);
  paint.style = kit::PaintStyle::Stroke;
  paint.cap = options.mCapOption == 1 ? kit::StrokeCap::Round
              : options.mCapOption == 2 ? kit::StrokeCap::Square : kit::StrokeCap::Butt;
  paint.join = options.mJoinOption == 1 ? kit::StrokeJoin::Round
               : options.mJoinOption == 2 ? kit::StrokeJoin::Bevel : kit::StrokeJoin::Miter;
  if (options.mDash.mCount > 0) paint.SetDash(DashIntervals(options), options.mDash.mOffset);
  paint.strokeWidth = thickness;
  paint.miterLimit = options.mMiterLimit;
  DrawCurrentPath(paint);
  // Unless mPreserve is set the path is used up here, so filling and then stroking one shape needs
  // it set on the first call.
  if (!options.mPreserve) mMainPath.Reset();
}

void IGfxSkia::PathFill(const IPattern& pattern, const IFillStyle& options, const IBlend* blend)
{
  kit::Paint paint = MakePaint(pattern, blend);
  mMainPath.SetFillType(options.mFillRule != 0 ? kit::FillType::EvenOdd : kit::FillType::Winding);
  DrawCurrentPath(paint);
  if (!options.mPreserve) mMainPath.Reset();
}

void IGfxSkia::PathSetTransform(const ITransform& transform)
{
  // Without a canvas the matrices keep their former values.
  if (!mCanvas) return;
  mMatrix = ToKitMatrix(transform);
  float ox = 0.f, oy = 0.f;
  if (const IDrawLayer* layer = TopLayer())
  {
    ox = -layer->GetBounds().L;
    oy = -layer->GetBounds().T;
  }
  const double s = GetTotalScale();
  // The base matrix takes interface units to target pixels: in a layer whose left edge is 100, at
  // total scale 2, x = 110 lands on pixel 20. It is kept apart from the full matrix because clips
  // ignore the user's transform.
  mBaseMatrix = kit::Matrix::Scale(s, s);
  mBaseMatrix.PreTranslate(ox, oy);
  mFullMatrix = kit::Matrix::Concat(mBaseMatrix, mMatrix);
  mCanvas->SetMatrix(mFullMatrix);
}

void IGfxSkia::SetClipRegion(const IRECT& r)
{
  if (!mCanvas) return;
  // A canvas clip can only shrink, so the old one is dropped by restoring, and a fresh level is
  // saved for the next call. Restoring also resets the matrix, which is why the full matrix is set
  // again at the end.
  mCanvas->RestoreToCount(1);
  mCanvas->Save();
  mCanvas->SetMatrix(mBaseMatrix);
  mCanvas->ClipRect(kit::Rect::MakeLTRB(r.L, r.T, r.R, r.B), false);
  mCanvas->SetMatrix(mFullMatrix);
}

// ---- bitmaps ----

void IGfxSkia::DrawBitmap(const IBitmap& bitmap, const IRECT& dest, int srcX, int srcY, const IBlend* blend)
{
  auto* b = static_cast<Bitmap*>(bitmap.GetAPIBitmap());
  if (!b || !mCanvas) return;
  kit::Paint paint;
  paint.antiAlias = true;
  paint.blend = BlendModeFor(blend);
  if (blend) paint.SetAlphaF(float(std::clamp(int(blend->mWeight * 255.f), 0, 255)) / 255.f);
  // k is the number of bitmap pixels per interface unit: scale 2 with draw scale 1.5 gives 3, so
  // 300 pixels cover 100 units. The source offset is in units too, and srcX = 10 skips 30 pixels.
  // The clip to dest cuts off the rest of the bitmap, such as neighbouring frames.
  const double k = double(b->GetDrawScale()) * double(b->GetScale());
  if (k <= 0.0) return;
  mCanvas->Save();
  mCanvas->ClipRect(kit::Rect::MakeLTRB(dest.L, dest.T, dest.R, dest.B), false);
  mCanvas->Translate(dest.L, dest.T);
  mCanvas->Scale(1.0 / k, 1.0 / k);
  mCanvas->Translate(-srcX * k, -srcY * k);
  const kit::SamplingOptions sampling{true, true};
  if (b->GetHolder().isSurface)
  {
    if (b->GetSurface()) mCanvas->DrawSurface(*b->GetSurface(), 0.f, 0.f, sampling, &paint);
  }
  else if (b->GetImage())
  {
    mCanvas->DrawImage(*b->GetImage(), 0.f, 0.f, sampling, &paint);
  }
  mCanvas->Restore();
}

// Never returns null: missing or undecodable data yields a bitmap of width 0 that the caller must
// still delete.
APIBitmap* IGfxSkia::DecodeBitmap(const void* data, int dataSize, int scale)
{
  kit::ImagePtr image = (data && dataSize > 0) ? kit::Image::Decode(data, size_t(dataSize)) : nullptr;
  return new Bitmap(std::move(image), float(scale));
}

APIBitmap* IGfxSkia::DecodeBitmap(const char* nameOrPath, int scale, int location, const char* ext)
{
  if (!nameOrPath) return new Bitmap(nullptr, float(scale));
  if (location == kWinBinary)
  {
    // Embedded resources stay mapped for the module's life.
    int size = 0;
    const void* bytes = LoadWinResource(nameOrPath, ext ? ext : "", size, static_cast<HINSTANCE>(GetModuleInstance()));
    return DecodeBitmap(bytes, size, scale);
  }
  return new Bitmap(kit::Image::DecodeFile(nameOrPath), float(scale));
}

APIBitmap* IGfxSkia::CreateOffscreenBitmap(int width, int height, float scale, float drawScale, bool cacheable,
                                           int msaaSampleCount)
{
  // Render targets are raster surfaces here; the sample count is only a hint.
  kit::SurfacePtr surface = (width > 0 && height > 0)
                                ? (cacheable ? kit::Surface::MakeRaster(width, height)
                                             : kit::Surface::MakeRenderTarget(width, height, msaaSampleCount))
                                : nullptr;
  // The saved level lets SetClipRegion and the shadow code restore to count 1 on a layer just as
  // on the drawing surface.
  if (surface) surface->GetCanvas()->Save();
  return new Bitmap(std::move(surface), width, height, scale, drawScale);
}

// ---- layers and shadows ----

void IGfxSkia::ReadLayerPixels(ILayerPtr& layer, HeapBuffer& data)
{
  if (!layer) return;
  auto* b = static_cast<Bitmap*>(layer->GetAPIBitmap());
  if (!b || !b->GetSurface()) return;
  const int w = b->GetWidth(), h = b->GetHeight();
  // Rows are padded to a multiple of 8 pixels: width 10 takes 64 bytes. The base class recovers
  // this stride as buffer size divided by height, and CompositeShadow computes it again, so the
  // three must agree.
  const int rowBytes = 4 * RoundUpTo8(w);
  const int size = rowBytes * h;
  data.Resize(size, false);
  if (data.Size() >= size && data.Get()) b->GetSurface()->ReadPixels(data.Get(), size_t(rowBytes), 0, 0, w, h);
}

void IGfxSkia::ApplyLayerShadow(ILayerPtr& layer, const IDropShadow& shadow)
{
  // A gradient shadow needs the blurred mask of the base class, which comes back through
  // CompositeShadow. A single colour is left to the kit's own drop shadow.
  if (shadow.mPattern.NStops() > 1)
  {
    IGfx::ApplyLayerShadow(layer, shadow);
    return;
  }
  if (!layer) return;
  auto* b = static_cast<Bitmap*>(layer->GetAPIBitmap());
  if (!b || !b->GetSurface()) return;
  const float k = b->GetScale();
  const IColor c = shadow.mPattern.NStops() > 0 ? shadow.mPattern.GetStop(0).mColor : IColor();
  // Opacity multiplies the colour's alpha: 0.5 with alpha 200 gives 100.
  const int alpha = std::clamp(int(std::clamp(shadow.mOpacity, 0.f, 1.f) * float(c.A)), 0, 255);
  kit::DropShadow ds;
  ds.dx = k * shadow.mXOffset;
  ds.dy = k * shadow.mYOffset;
  // Blur size is taken as three sigmas: size 12 at scale 2 gives a sigma of 8.
  ds.sigmaX = ds.sigmaY = k * shadow.mBlurSize / 3.f;
  ds.color = kit::ColorARGB(unsigned(alpha), unsigned(std::clamp(c.R, 0, 255)), unsigned(std::clamp(c.G, 0, 255)),
                            unsigned(std::clamp(c.B, 0, 255)));
  ds.shadowOnly = !shadow.mDrawForeground;
  kit::Surface* surface = b->GetSurface();
  // Taken before the clear below, since the layer is drawn back onto its own surface through the
  // shadow filter. If it fails, the layer is left as it was.
  kit::ImagePtr snapshot = surface->MakeImageSnapshot();
  if (!snapshot) return;
  kit::Canvas* canvas = surface->GetCanvas();
  // The whole layer takes the shadow, whatever clip its last drawing left.
  canvas->RestoreToCount(1);
  canvas->Save();
  canvas->SetMatrix(kit::Matrix::Identity());
  canvas->Clear(kit::kTransparent);
  kit::Paint paint;
  paint.SetDropShadow(ds);
  canvas->DrawImage(*snapshot, 0.f, 0.f, {}, &paint);
}

// Replaces the layer's content in three steps: the offset mask is drawn, the pattern is painted
// only where the mask has alpha, and the old content goes back on top if the foreground is wanted.
void IGfxSkia::CompositeShadow(ILayerPtr& layer, const uint8_t* mask, const IDropShadow& shadow)
{
  if (!layer || !mask) return;
  auto* b = static_cast<Bitmap*>(layer->GetAPIBitmap());
  if (!b || !b->GetSurface()) return;
  const int w = b->GetWidth(), h = b->GetHeight();
  const double k = double(b->GetDrawScale()) * double(b->GetScale());
  kit::ImagePtr maskImage = kit::Image::MakeRasterCopy(w, h, mask, size_t(4 * RoundUpTo8(w)));
  if (!maskImage) return;
  kit::Surface* surface = b->GetSurface();
  // The foreground has to be captured before the surface is cleared.
  kit::ImagePtr foreground = shadow.mDrawForeground ? surface->MakeImageSnapshot() : nullptr;
  kit::Canvas* canvas = surface->GetCanvas();
  canvas->RestoreToCount(1);
  canvas->Save();
  canvas->Clear(kit::kTransparent);
  canvas->SetMatrix(kit::Matrix::Identity());
  canvas->DrawImage(*maskImage, float(k * shadow.mXOffset), float(k * shadow.mYOffset));
  // Maps interface units to layer pixels, so a gradient defined in editor coordinates lines up
  // with the layer.
  kit::Matrix m = kit::Matrix::Scale(k, k);
  m.PreTranslate(-layer->GetBounds().L, -layer->GetBounds().T);
  canvas->SetMatrix(m);
  const IBlend opacity(0, std::clamp(shadow.mOpacity, 0.f, 1.f));
  kit::Paint paint = MakePaint(shadow.mPattern, &opacity);
  // Overrides the SrcOver that method 0 gave the paint. SrcIn multiplies the pattern by the mask's
  // alpha, which turns the mask into the coloured shadow.
  paint.blend = kit::BlendMode::SrcIn;
  canvas->DrawPaint(paint);
  if (foreground)
  {
    canvas->SetMatrix(kit::Matrix::Identity());
    canvas->DrawImage(*foreground, 0.f, 0.f);
  }
}

void IGfxSkia::DrawBoxShadow(const IRECT& inner, const IRECT& outer, float xyDrop, float roundness, float blur,
                             const IBlend* blend)
{
  if (!mCanvas) return;
  const IRECT r(inner.L + xyDrop, inner.T + xyDrop, inner.R + xyDrop, inner.B + xyDrop);
  kit::Paint paint = MakePaint(IPattern(IColor(128, 0, 0, 0)), blend);
  paint.SetBlurMask(blur * 0.5f, true);
  mCanvas->DrawRRect(kit::Rect::MakeLTRB(r.L, r.T, r.R, r.B), roundness, roundness, paint);
}

// ---- small queries ----

IColor IGfxSkia::GetPixelColor(int x, int y)
{
  // The pixel is unpacked with alpha in the top byte: 0x80FF0000 becomes alpha 128 and red 255. A
  // failed read, for example without a canvas, gives transparent black.
  uint32_t px = 0;
  if (!mCanvas || !mCanvas->ReadPixels(&px, 4, x, y, 1, 1)) return IColor(0, 0, 0, 0);
  return IColor(int(px >> 24), int((px >> 16) & 255), int((px >> 8) & 255), int(px & 255));
}

const char* IGfxSkia::GetRendererName() const
{
  return mFrame.mVulkanMode ? "SKIA | Vulkan" : "SKIA | GL3 (VK Fallback)";
}

bool IGfxSkia::IsBitmapExtensionSupported(const char* ext)
{
  if (!ext) return false;
  std::string s(ext);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // Matching is by substring on the lower-cased text, so PNG is accepted and the extension may
  // carry other characters around the name.
  return s.find("png") != std::string::npos || s.find("jpg") != std::string::npos ||
         s.find("jpeg") != std::string::npos;
}

} // namespace ikit::igfx
