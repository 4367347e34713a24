// The kit's Gaussian blur gives, byte for byte, what a plain column-by-column
// separable blur gives (the reference below), on dense and sparse planes of
// one and four bytes per pixel, with and without row padding.
#include "platform/kit/KitBlur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<float> Kernel(double sigma)
{
  const int r = kit::BlurMargin(sigma);
  std::vector<float> k(size_t(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[size_t(i + r)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
  for (float& v : k) v = float(v / sum);
  return k;
}

// One pass over `count` lines of `len` samples, `step` bytes apart.
void ReferencePass(uint8_t* data, int count, int len, long step, long lineStep, int bpp, double sigma)
{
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

TEST(KitBlur, MatchesAPlainSeparableBlur)
{
  std::mt19937 random(5);
  const struct
  {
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

} // namespace
