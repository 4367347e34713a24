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

// One pass over `count` lines of `len` samples; samples `step` bytes apart,
// lines `lineStep` bytes apart.
void Pass(uint8_t* data, int count, int len, long step, long lineStep, int bpp, double sigma) {
  if (sigma <= 0 || len <= 0) return;
  const std::vector<float> k = Kernel(sigma);
  const int r = int(k.size() / 2);
  std::vector<float> line(static_cast<size_t>(len));
  for (int l = 0; l < count; ++l) {
    uint8_t* base = data + l * lineStep;
    for (int c = 0; c < bpp; ++c) {
      bool any = false;
      for (int i = 0; i < len; ++i) {
        line[size_t(i)] = base[i * step + c];
        any = any || line[size_t(i)] != 0;
      }
      if (!any) continue;
      for (int i = 0; i < len; ++i) {
        float acc = 0;
        const int lo = std::max(0, i - r), hi = std::min(len - 1, i + r);
        for (int j = lo; j <= hi; ++j) acc += line[size_t(j)] * k[size_t(j - i + r)];
        base[i * step + c] = uint8_t(std::clamp(int(acc + 0.5f), 0, 255));
      }
    }
  }
}

}  // namespace

int BlurMargin(double sigma) { return sigma > 0 ? int(std::ceil(3.0 * sigma)) : 0; }

void GaussianBlur(uint8_t* data, int w, int h, int stride, int bpp, double sigmaX, double sigmaY) {
  if (!data || w <= 0 || h <= 0) return;
  Pass(data, h, w, bpp, stride, bpp, sigmaX);
  Pass(data, w, h, stride, bpp, bpp, sigmaY);
}

}  // namespace kit
