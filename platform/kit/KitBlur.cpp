// Separable Gaussian blur with a kernel of radius ceil(3 sigma).
// Thread: any. Owns its scratch buffers for the duration of a call.
#include "platform/kit/KitBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit {
namespace {

std::vector<float> Kernel(double sigma) {
  const int r = BlurMargin(sigma);
  std::vector<float> k(size_t(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[size_t(i + r)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
  for (float& v : k) v = float(v / sum);
  return k;
}

// The horizontal pass: each row's `len` samples are `bpp` bytes apart.
// Samples whose whole window is zero stay zero (their sum is exactly 0), so
// sparse drawings such as lines and outlines skip most of the work.
void RowPass(uint8_t* data, int rows, int len, long stride, int bpp, double sigma) {
  if (sigma <= 0 || len <= 0) return;
  const std::vector<float> k = Kernel(sigma);
  const int r = int(k.size() / 2);
  std::vector<float> line(static_cast<size_t>(len));
  std::vector<uint8_t> inked(static_cast<size_t>(len));
  for (int l = 0; l < rows; ++l) {
    uint8_t* base = data + l * stride;
    for (int c = 0; c < bpp; ++c) {
      bool any = false;
      for (int i = 0; i < len; ++i) {
        const uint8_t v = base[i * bpp + c];
        line[size_t(i)] = v;
        inked[size_t(i)] = v != 0;
        any = any || v != 0;
      }
      if (!any) continue;
      int nonZero = 0;  // in the window [i - r, i + r]
      for (int j = 0; j < std::min(len, r); ++j) nonZero += inked[size_t(j)];
      for (int i = 0; i < len; ++i) {
        if (i + r < len) nonZero += inked[size_t(i + r)];
        if (i - r - 1 >= 0) nonZero -= inked[size_t(i - r - 1)];
        if (nonZero == 0) continue;
        float acc = 0;
        const int lo = std::max(0, i - r), hi = std::min(len - 1, i + r);
        for (int j = lo; j <= hi; ++j) acc += line[size_t(j)] * k[size_t(j - i + r)];
        base[i * bpp + c] = uint8_t(std::clamp(int(acc + 0.5f), 0, 255));
      }
    }
  }
}

// The vertical pass, row by row so that memory is read in order: output row
// i sums input rows lo..hi in ascending order, each byte exactly as a
// column-by-column pass would (same products, same order of additions).
// Rows above i are already overwritten, so a ring of the last 2r + 1 input
// rows keeps them. Rows are cut into blocks of kBlock pixels; a block of an
// output row whose window holds no ink in that block is and stays 0.
void ColumnPass(uint8_t* data, int width, int rows, long stride, int bpp, double sigma) {
  if (sigma <= 0 || rows <= 0 || width <= 0) return;
  constexpr int kBlock = 16;
  const std::vector<float> k = Kernel(sigma);
  const int r = int(k.size() / 2);
  const size_t rowBytes = size_t(width) * size_t(bpp);
  const size_t blockBytes = size_t(kBlock) * size_t(bpp);
  const size_t blocks = (rowBytes + blockBytes - 1) / blockBytes;
  std::vector<char> ink(blocks * size_t(rows), 0);
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = data + y * stride;
    for (size_t b = 0; b < blocks; ++b) {
      const uint8_t* from = row + b * blockBytes;
      const uint8_t* to = row + std::min(rowBytes, (b + 1) * blockBytes);
      ink[size_t(y) * blocks + b] = std::any_of(from, to, [](uint8_t v) { return v != 0; });
    }
  }
  const size_t ringRows = size_t(2 * r + 1);
  std::vector<uint8_t> ring(ringRows * rowBytes);
  const auto input = [&](int j, int i) -> const uint8_t* {
    return j < i ? ring.data() + size_t(j) % ringRows * rowBytes : data + j * stride;
  };
  std::vector<float> acc(blockBytes);
  for (int i = 0; i < rows; ++i) {
    const int lo = std::max(0, i - r), hi = std::min(rows - 1, i + r);
    uint8_t* out = data + i * stride;
    std::copy(out, out + rowBytes, ring.begin() + long(size_t(i) % ringRows * rowBytes));
    for (size_t b = 0; b < blocks; ++b) {
      bool inked = false;
      for (int j = lo; j <= hi && !inked; ++j) inked = ink[size_t(j) * blocks + b] != 0;
      if (!inked) continue;
      const size_t begin = b * blockBytes, count = std::min(rowBytes, begin + blockBytes) - begin;
      std::fill(acc.begin(), acc.end(), 0.f);
      for (int j = lo; j <= hi; ++j) {
        const float w = k[size_t(j - i + r)];
        const uint8_t* in = (j == i ? ring.data() + size_t(i) % ringRows * rowBytes : input(j, i)) + begin;
        for (size_t x = 0; x < count; ++x) acc[x] += float(in[x]) * w;
      }
      for (size_t x = 0; x < count; ++x) out[begin + x] = uint8_t(std::clamp(int(acc[x] + 0.5f), 0, 255));
    }
  }
}

}  // namespace

int BlurMargin(double sigma) { return sigma > 0 ? int(std::ceil(3.0 * sigma)) : 0; }

void GaussianBlur(uint8_t* data, int w, int h, int stride, int bpp, double sigmaX, double sigmaY) {
  if (!data || w <= 0 || h <= 0) return;
  RowPass(data, h, w, stride, bpp, sigmaX);
  ColumnPass(data, w, h, stride, bpp, sigmaY);
}

}  // namespace kit
