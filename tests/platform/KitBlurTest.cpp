// Tests of the kit's Gaussian blur, alone and behind the blur mask and drop
// shadow: byte for byte what a plain per-line separable blur gives, close to
// the exact Gaussian (worked in doubles) on a few shapes and sigmas, keeping
// its energy, staying centred, leaving blank space and row padding alone, and
// treating every channel alike.
// Thread: ui (the test's main thread).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/kit/Kit.h"
#include "tests/platform/KitTestSupport.h"

namespace {

using namespace kit;
using kittest::Keep;
using kittest::Px;

// A w x h plane of one byte per pixel.
struct Plane {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  Plane(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height), 0) {}
  uint8_t& At(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

using ShapeFn = std::function<bool(double x, double y)>;  // pixel centre inside?

Plane Draw(int w, int h, const ShapeFn& inside) {
  Plane p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.At(x, y) = inside(x + 0.5, y + 0.5) ? 255 : 0;
  return p;
}

// The blur done the slow, exact way: the sampled Gaussian out to 6 sigma,
// normalised, rows then columns, no rounding in between.
std::vector<double> ExactBlur(const Plane& in, double sigmaX, double sigmaY) {
  auto kernel = [](double sigma) {
    const int r = int(std::ceil(6 * sigma));
    std::vector<double> k(size_t(2 * r + 1));
    double sum = 0;
    for (int i = -r; i <= r; ++i) sum += k[size_t(i + r)] = std::exp(-(i * i) / (2 * sigma * sigma));
    for (double& v : k) v /= sum;
    return k;
  };
  const std::vector<double> kx = kernel(sigmaX), ky = kernel(sigmaY);
  const int rx = int(kx.size() / 2), ry = int(ky.size() / 2);
  std::vector<double> rows(in.px.size(), 0.0), out(in.px.size(), 0.0);
  for (int y = 0; y < in.h; ++y)
    for (int x = 0; x < in.w; ++x) {
      double acc = 0;
      for (int j = std::max(0, x - rx); j <= std::min(in.w - 1, x + rx); ++j)
        acc += kx[size_t(j - x + rx)] * in.px[size_t(y) * size_t(in.w) + size_t(j)];
      rows[size_t(y) * size_t(in.w) + size_t(x)] = acc;
    }
  for (int y = 0; y < in.h; ++y)
    for (int x = 0; x < in.w; ++x) {
      double acc = 0;
      for (int j = std::max(0, y - ry); j <= std::min(in.h - 1, y + ry); ++j)
        acc += ky[size_t(j - y + ry)] * rows[size_t(j) * size_t(in.w) + size_t(x)];
      out[size_t(y) * size_t(in.w) + size_t(x)] = acc;
    }
  return out;
}

double MaxError(const std::vector<uint8_t>& got, const std::vector<double>& exact) {
  double worst = 0;
  for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::fabs(got[i] - exact[i]));
  return worst;
}

struct Moments {
  double energy = 0, cx = 0, cy = 0;
};

Moments MomentsOf(const Plane& p) {
  Moments m;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const double v = p.px[size_t(y) * size_t(p.w) + size_t(x)];
      m.energy += v;
      m.cx += v * x;
      m.cy += v * y;
    }
  if (m.energy > 0) {
    m.cx /= m.energy;
    m.cy /= m.energy;
  }
  return m;
}

struct NamedShape {
  const char* name;
  ShapeFn inside;
};

// Shapes in a 160 x 120 plane, centred near (80, 60).
const NamedShape kShapes[] = {
    {"rectangle", [](double x, double y) { return x > 50 && x < 110 && y > 35 && y < 85; }},
    {"disc", [](double x, double y) { return std::hypot(x - 80, y - 60) < 25; }},
    {"thin line", [](double x, double y) { return x > 79 && x < 81 && y > 20 && y < 100; }},
    {"ring", [](double x, double y) { return std::fabs(std::hypot(x - 80, y - 60) - 30) < 4; }},
};

std::vector<float> Kernel(double sigma) {
  const int r = kit::BlurMargin(sigma);
  std::vector<float> k(size_t(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[size_t(i + r)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
  for (float& v : k) v = float(v / sum);
  return k;
}

// The plain blur: the sampled kernel out to ceil(3 sigma), one pass over
// `count` lines of `len` samples, `step` bytes apart, rounded to bytes.
void ReferencePass(uint8_t* data, int count, int len, long step, long lineStep, int bpp, double sigma) {
  if (sigma <= 0 || len <= 0) return;
  const std::vector<float> k = Kernel(sigma);
  const int r = int(k.size() / 2);
  std::vector<float> line(static_cast<size_t>(len));
  for (int l = 0; l < count; ++l) {
    uint8_t* base = data + l * lineStep;
    for (int c = 0; c < bpp; ++c) {
      for (int i = 0; i < len; ++i) line[size_t(i)] = base[i * step + c];
      for (int i = 0; i < len; ++i) {
        float acc = 0;
        const int lo = std::max(0, i - r), hi = std::min(len - 1, i + r);
        for (int j = lo; j <= hi; ++j) acc += line[size_t(j)] * k[size_t(j - i + r)];
        base[i * step + c] = uint8_t(std::clamp(int(acc + 0.5f), 0, 255));
      }
    }
  }
}

TEST(KitBlur, StaysCloseToTheExactGaussian) {
  // The kernel is sampled exactly out to 3 sigma: rounding and the cut tails
  // are all that is left.
  struct Case { double sigma; double tolerance; } cases[] = {
      {0.7, 1.0}, {1.5, 1.0}, {2.0, 2.0}, {3.3, 2.0}, {6.0, 2.0}, {12.5, 2.0}, {20.0, 2.0},
  };
  for (const Case& c : cases)
    for (const NamedShape& shape : kShapes) {
      SCOPED_TRACE(testing::Message() << shape.name << ", sigma " << c.sigma);
      Plane p = Draw(160, 120, shape.inside);
      const std::vector<double> exact = ExactBlur(p, c.sigma, c.sigma);
      GaussianBlur(p.px.data(), p.w, p.h, p.w, 1, c.sigma, c.sigma);
      EXPECT_LE(MaxError(p.px, exact), c.tolerance);
    }
}

TEST(KitBlur, UnequalSigmasBlurEachAxisByItsOwn) {
  Plane p = Draw(160, 120, kShapes[0].inside);
  const std::vector<double> exact = ExactBlur(p, 9.0, 2.5);
  GaussianBlur(p.px.data(), p.w, p.h, p.w, 1, 9.0, 2.5);
  EXPECT_LE(MaxError(p.px, exact), 2.0);
}

TEST(KitBlur, KeepsEnergyAndStaysCentred) {
  // An L shape, so a blur leaning one way would move its centroid, with room
  // all round for the widest blur.
  const ShapeFn ell = [](double x, double y) {
    return (x > 100 && x < 112 && y > 80 && y < 140) || (x > 100 && x < 155 && y > 128 && y < 140);
  };
  for (double sigma : {1.2, 2.0, 4.5, 9.0, 14.0}) {
    SCOPED_TRACE(testing::Message() << "sigma " << sigma);
    Plane p = Draw(260, 220, ell);
    const Moments before = MomentsOf(p);
    GaussianBlur(p.px.data(), p.w, p.h, p.w, 1, sigma, sigma);
    const Moments after = MomentsOf(p);
    EXPECT_NEAR(after.energy / before.energy, 1.0, 0.005);
    EXPECT_NEAR(after.cx, before.cx, 0.05);
    EXPECT_NEAR(after.cy, before.cy, 0.05);
  }
}

TEST(KitBlur, ReachesNoFurtherThanItsMargin) {
  for (double sigma : {0.8, 3.0, 10.0}) {
    SCOPED_TRACE(testing::Message() << "sigma " << sigma);
    const int margin = BlurMargin(sigma);
    Plane p(200, 200);
    for (int y = 90; y < 110; ++y)
      for (int x = 90; x < 110; ++x) p.At(x, y) = 255;
    GaussianBlur(p.px.data(), p.w, p.h, p.w, 1, sigma, sigma);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        if (x < 90 - margin || x >= 110 + margin || y < 90 - margin || y >= 110 + margin) {
          ASSERT_EQ(p.At(x, y), 0) << x << ", " << y;
        }
      }
    EXPECT_GT(p.At(90 - margin / 2, 100), 0);
  }
}

TEST(KitBlur, ZeroSigmaLeavesThatAxisAlone) {
  Plane p = Draw(160, 120, kShapes[0].inside);
  const Plane before = p;
  GaussianBlur(p.px.data(), p.w, p.h, p.w, 1, 5.0, 0.0);
  for (int x = 0; x < p.w; ++x) {
    EXPECT_EQ(p.At(x, 20), 0) << x;         // rows above the shape stay blank
    EXPECT_EQ(p.At(x, 36), p.At(x, 84)) << x;  // every row of the shape alike
  }
  EXPECT_LT(p.At(50, 60), 200);  // the edge softened along the row
  GaussianBlur(p.px.data(), p.w, p.h, p.w, 1, 0.0, 0.0);
  Plane again = Draw(160, 120, kShapes[0].inside);
  GaussianBlur(again.px.data(), again.w, again.h, again.w, 1, 5.0, 0.0);
  EXPECT_EQ(p.px, again.px);
  EXPECT_NE(before.px, p.px);
}

TEST(KitBlur, EveryChannelIsBlurredAloneAndPaddingIsKept) {
  // Four shapes in the four bytes of each pixel, rows padded with marker bytes.
  const int w = 160, h = 120, stride = w * 4 + 12;
  std::vector<uint8_t> pixels(size_t(stride) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int i = w * 4; i < stride; ++i) pixels[size_t(y) * stride + size_t(i)] = 0xAB;
  std::vector<Plane> planes;
  for (const NamedShape& shape : kShapes) planes.push_back(Draw(w, h, shape.inside));
  for (int c = 0; c < 4; ++c)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[size_t(y) * stride + size_t(x) * 4 + size_t(c)] = planes[size_t(c)].At(x, y);
  for (double sigma : {1.5, 7.0}) {
    SCOPED_TRACE(testing::Message() << "sigma " << sigma);
    std::vector<uint8_t> px = pixels;
    GaussianBlur(px.data(), w, h, stride, 4, sigma, sigma);
    for (int c = 0; c < 4; ++c) {
      SCOPED_TRACE(kShapes[c].name);
      Plane alone = planes[size_t(c)];
      GaussianBlur(alone.px.data(), w, h, w, 1, sigma, sigma);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(px[size_t(y) * stride + size_t(x) * 4 + size_t(c)], alone.At(x, y)) << x << ", " << y;
    }
    for (int y = 0; y < h; ++y)
      for (int i = w * 4; i < stride; ++i) ASSERT_EQ(px[size_t(y) * stride + size_t(i)], 0xAB);
  }
}

TEST(KitBlur, BlankOrEmptyInputIsLeftAsItIs) {
  Plane blank(64, 48);
  GaussianBlur(blank.px.data(), blank.w, blank.h, blank.w, 1, 6.0, 6.0);
  EXPECT_EQ(blank.px, std::vector<uint8_t>(blank.px.size(), 0));
  Plane dot(64, 48);
  dot.At(0, 0) = 255;
  GaussianBlur(dot.px.data(), 0, 48, 64, 1, 6.0, 6.0);
  GaussianBlur(dot.px.data(), 64, 48, 64, 1, -1.0, std::nan(""));
  EXPECT_EQ(dot.At(0, 0), 255);
  GaussianBlur(nullptr, 64, 48, 64, 1, 6.0, 6.0);
}

// Alpha of a surface as a plane.
Plane AlphaOf(Surface& s) {
  Plane p(s.Width(), s.Height());
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) p.At(x, y) = uint8_t(Px(s, x, y) >> 24);
  return p;
}

TEST(KitBlur, BlurMaskOfARectangleMatchesTheGaussian) {
  struct Case { float sigma; float scale; } cases[] = {{1.5f, 1.f}, {6.f, 1.f}, {4.f, 2.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sigma " << c.sigma << " at scale " << c.scale);
    auto s = Surface::MakeRaster(160, 120);
    s->GetCanvas()->Scale(c.scale, c.scale);
    Paint p;
    p.SetBlurMask(c.sigma);
    s->GetCanvas()->DrawRect(Rect::MakeLTRB(50 / c.scale, 35 / c.scale, 110 / c.scale, 85 / c.scale), p);
    Keep(*s, "blur-mask-" + std::to_string(int(c.sigma * 10)) + "-x" + std::to_string(int(c.scale)) + ".png");
    const Plane got = AlphaOf(*s);
    const std::vector<double> exact = ExactBlur(Draw(160, 120, kShapes[0].inside), c.sigma * c.scale, c.sigma * c.scale);
    EXPECT_LE(MaxError(got.px, exact), 8.0);
  }
}

TEST(KitBlur, DropShadowIsTheImagesAlphaBlurredAndTinted) {
  ImagePtr img = kittest::WhiteRectImage(40, 30, Rect::MakeLTRB(10, 5, 30, 25));
  // SrcOver and Plus take different paths; onto a blank canvas they must agree.
  for (BlendMode mode : {BlendMode::SrcOver, BlendMode::Plus}) {
    SCOPED_TRACE(int(mode));
    auto s = Surface::MakeRaster(120, 100);
    Paint p;
    p.blend = mode;
    p.SetDropShadow({12, 16, 5, 5, ColorARGB(200, 0, 0, 255), true});
    s->GetCanvas()->DrawImage(*img, 30, 20, {}, &p);
    Keep(*s, mode == BlendMode::SrcOver ? "drop-shadow.png" : "drop-shadow-plus.png");
    // The shadow of the rectangle (30 + 10 + 12 .. , 20 + 5 + 16 ..), blurred by sigma 5.
    const Plane got = AlphaOf(*s);
    const std::vector<double> exact = ExactBlur(
        Draw(120, 100, [](double x, double y) { return x > 52 && x < 72 && y > 41 && y < 61; }), 5, 5);
    double worst = 0;
    for (size_t i = 0; i < got.px.size(); ++i) worst = std::max(worst, std::fabs(got.px[i] - exact[i] * 200 / 255));
    EXPECT_LE(worst, 6.0);
    const uint32_t centre = Px(*s, 62, 51);
    EXPECT_EQ(centre & 0x00FFFF00u, 0u);  // blue only
    EXPECT_NEAR(kittest::Chan(centre, 0), int(centre >> 24), 1);
  }
}

TEST(KitBlur, MatchesAPlainSeparableBlur) {
  std::mt19937 random(5);
  const struct {
    const char* name;
    int w, h, bpp, padding;
    double sigmaX, sigmaY, ink;  // ink: share of non-zero bytes
  } rows[] = {
    {"dense rgba", 37, 23, 4, 0, 1.7, 1.7, 1.0},
    {"sparse rgba with padding", 120, 60, 4, 12, 1.68, 1.68, 0.01},
    {"sparse alpha", 90, 45, 1, 6, 2.5, 0.8, 0.02},
    {"vertical only", 30, 50, 4, 0, 0.0, 3.0, 0.1},
    {"horizontal only", 30, 50, 1, 0, 3.0, 0.0, 0.1},
    {"empty", 40, 40, 4, 0, 2.0, 2.0, 0.0},
    {"wide sigmas", 200, 90, 1, 3, 12.0, 9.0, 0.03},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int stride = row.w * row.bpp + row.padding;
    std::vector<uint8_t> plane(size_t(stride) * size_t(row.h), 0);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::uniform_int_distribution<int> value(1, 255);
    for (int y = 0; y < row.h; ++y)
      for (int x = 0; x < row.w * row.bpp; ++x)
        if (chance(random) < row.ink) plane[size_t(y * stride + x)] = uint8_t(value(random));
    std::vector<uint8_t> expected = plane;
    ReferencePass(expected.data(), row.h, row.w, row.bpp, stride, row.bpp, row.sigmaX);
    ReferencePass(expected.data(), row.w, row.h, stride, row.bpp, row.bpp, row.sigmaY);
    kit::GaussianBlur(plane.data(), row.w, row.h, stride, row.bpp, row.sigmaX, row.sigmaY);
    EXPECT_EQ(plane, expected);
  }
}

}  // namespace
