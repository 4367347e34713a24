// Tests of the large gradient rasters the 2D kit keeps between frames: the
// same pixels as rastering again, bounded in count and bytes, and an opaque
// one composed as a copy gives what blending gives.
// Thread: ui (the test's main thread).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/kit/Kit.h"
#include "platform/kit/KitGradientRaster.h"
#include "platform/kit/KitRasterCache.h"
#include "tests/platform/KitTestSupport.h"

namespace {

using namespace kit;
using kittest::Keep;

std::vector<uint8_t> Bytes(Surface& s) {
  std::vector<uint8_t> out(size_t(s.Width()) * size_t(s.Height()) * 4);
  EXPECT_TRUE(s.ReadPixels(out.data(), size_t(s.Width()) * 4, 0, 0, s.Width(), s.Height()));
  return out;
}

// A destination that is neither clear nor opaque: a translucent gradient.
SurfacePtr Backdrop(int w, int h) {
  auto s = Surface::MakeRaster(w, h);
  Paint p;
  p.shader = Shader::MakeLinear({0, 0}, {float(w), float(h)}, {0x8020A0F0u, 0xE0F0A020u}, {}, TileMode::Clamp);
  s->GetCanvas()->DrawPaint(p);
  return s;
}

int CountDifferent(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

TEST(KitKeptRaster, ALargeGradientIsRasteredOnceAndDrawnTheSame) {
  ShaderPtr shader =
      Shader::MakeLinear({0, 0}, {420, 90}, {0xFF203040u, 0xFFE0C080u, 0xFF405060u}, {}, TileMode::Mirror);
  Path shape;  // a path, not a device box: the kit rasters the gradient itself
  shape.MoveTo(0, 0).LineTo(400, 0).LineTo(400, 300).LineTo(0, 290).Close();
  Paint p;
  p.shader = shader;
  auto first = Backdrop(400, 300);
  first->GetCanvas()->DrawPath(shape, p);
  const int kept = KeptRasterCount();
  EXPECT_GE(kept, 1);
  auto second = Backdrop(400, 300);
  second->GetCanvas()->DrawPath(shape, p);
  EXPECT_EQ(KeptRasterCount(), kept);  // drawn from the kept raster
  EXPECT_EQ(CountDifferent(Bytes(*first), Bytes(*second)), 0);
  // Other colours, or the same colours moved by a pixel, are another raster.
  Paint other = p;
  other.shader = Shader::MakeLinear({0, 0}, {420, 90}, {0xFF203040u, 0xFFE0C081u, 0xFF405060u}, {}, TileMode::Mirror);
  auto recoloured = Backdrop(400, 300);
  recoloured->GetCanvas()->DrawPath(shape, other);
  EXPECT_GT(CountDifferent(Bytes(*first), Bytes(*recoloured)), 0);
  auto moved = Backdrop(400, 300);
  moved->GetCanvas()->SetMatrix(Matrix::Translate(1, 0));
  moved->GetCanvas()->DrawPath(shape, p);
  EXPECT_GT(CountDifferent(Bytes(*first), Bytes(*moved)), 0);
  // A clip that cuts the shape: rastered for this draw only, same pixels there.
  const int before = KeptRasterCount();
  auto clipped = Backdrop(400, 300);
  clipped->GetCanvas()->ClipRect(Rect::MakeLTRB(0, 0, 200, 300));
  clipped->GetCanvas()->DrawPath(shape, p);
  EXPECT_EQ(KeptRasterCount(), before);
  std::vector<uint8_t> a = Bytes(*first), b = Bytes(*clipped);
  int differ = 0;
  for (int y = 0; y < 300; ++y) differ += std::memcmp(&a[size_t(y) * 1600], &b[size_t(y) * 1600], 800) != 0;
  EXPECT_EQ(differ, 0);
  Keep(*first, "kept-gradient.png");
}

TEST(KitKeptRaster, KeptRastersStayBoundedInCountAndBytes) {
  for (int i = 0; i < 40; ++i) {
    Paint p;
    p.shader = Shader::MakeLinear({0, 0}, {0, 700}, {0xFF000000u | uint32_t(i * 5), 0xFFFFFFFFu}, {},
                                  TileMode::Clamp);
    auto s = Surface::MakeRaster(1300, 700);
    Path shape;
    shape.MoveTo(0, 0).LineTo(1300, 0).LineTo(1300, 700).LineTo(0, 690).Close();
    s->GetCanvas()->DrawPath(shape, p);
  }
  EXPECT_LE(KeptRasterCount(), 8);
  EXPECT_LE(KeptRasterBytes(), size_t(24) << 20);
}

TEST(KitKeptRaster, AnOpaqueGradientCopiedGivesWhatBlendingGives) {
  // The kit composes an opaque gradient from a raster without alpha; the
  // reference fills the same antialiased shape from the same raster with
  // alpha, blended, over the same translucent backdrop: every pixel agrees,
  // the shape's edge included.
  ShaderPtr shader = Shader::MakeLinear({10, 0}, {380, 260}, {0xFF102030u, 0xFFF0E0D0u}, {}, TileMode::Clamp);
  Path shape;
  shape.MoveTo(60.3f, 15.6f).LineTo(350.2f, 15.6f).CubicTo(372.f, 15.6f, 390.2f, 33.f, 390.2f, 55.f);
  shape.LineTo(390.2f, 240.7f).CubicTo(390.2f, 262.f, 372.f, 280.7f, 350.2f, 280.7f).LineTo(20.3f, 250.1f);
  shape.CubicTo(20.3f, 120.f, 30.f, 15.6f, 60.3f, 15.6f).Close();
  Paint p;
  p.shader = shader;
  auto drawn = Backdrop(400, 300);
  drawn->GetCanvas()->DrawPath(shape, p);

  LinearRaster raster(*shader, 1.f);
  ASSERT_TRUE(raster.Ok());
  // Over the device box the kit rasters: the shape's bounds grown by a pixel.
  const int x0 = 19, y0 = 14, w = 392 - x0, h = 282 - y0;
  std::vector<uint32_t> gradient(size_t(w) * size_t(h));
  const Matrix identity;
  raster.Raster(&identity, x0, y0, w, h, reinterpret_cast<uint8_t*>(gradient.data()), w * 4);
  cairo_surface_t* src = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(gradient.data()),
                                                             CAIRO_FORMAT_ARGB32, w, h, w * 4);
  auto reference = Backdrop(400, 300);
  cairo_t* cr = reference->GetCanvas()->Native();
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
  cairo_new_path(cr);
  const std::vector<Point>& pts = shape.Points();
  size_t i = 0;
  for (PathVerb v : shape.Verbs()) {
    if (v == PathVerb::Move) cairo_move_to(cr, pts[i].x, pts[i].y), i += 1;
    if (v == PathVerb::Line) cairo_line_to(cr, pts[i].x, pts[i].y), i += 1;
    if (v == PathVerb::Cubic)
      cairo_curve_to(cr, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y), i += 3;
    if (v == PathVerb::Close) cairo_close_path(cr);
  }
  cairo_set_source_surface(cr, src, x0, y0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(src);
  EXPECT_EQ(CountDifferent(Bytes(*drawn), Bytes(*reference)), 0);
  Keep(*drawn, "kept-gradient-opaque.png");
}

}  // namespace
