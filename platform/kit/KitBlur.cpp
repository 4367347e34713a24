// Separable Gaussian blur. Below kBoxSigma each axis is one pass of the
// sampled kernel (radius ceil(3 sigma), at most 13 taps). From kBoxSigma up
// each axis is three passes of one box filter kept as a running sum, so a
// pixel costs the same whatever the sigma. The box is 2r + 1 taps of weight 1
// plus one tap of weight a < 1 at each end, r and a chosen so that three
// passes have exactly the Gaussian's variance sigma^2 (a box of whole taps
// only could not meet it between odd widths). Three such passes make a
// piecewise quadratic bell a little flatter-shouldered than the Gaussian: a
// blurred edge is off by under 1% of full scale, a blurred corner or a shape
// much smaller than sigma by up to about 2.5%. The weights sum to 1 and the
// box is symmetric, so the blur keeps total energy and stays centred.
// Lines are worked in floats: rows first (rounded back to bytes), then
// columns, a strip of up to 64 neighbouring bytes at a time so each row of
// the strip is one cache line. Only the bounding box of nonzero pixels,
// widened by the blur's reach, is touched.
// Thread: any. Owns per-thread scratch lines, kept between calls.
#include "platform/kit/KitBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kit {
namespace {

constexpr double kBoxSigma = 2.0;
constexpr int kMaxTaps = 13;     // 2 * ceil(3 * kBoxSigma) + 1
constexpr int kMaxSignals = 64;  // bytes of a column strip: one cache line per row
constexpr int kRowSignals = 16;  // row channels worked together

// How one axis is blurred.
struct Plan {
  bool active = false;
  bool box = false;
  int reach = 0;  // an output depends on inputs at most this far away
  // Box passes.
  int r = 0;
  float a = 0.f, norm = 1.f;
  // Sampled kernel.
  int kr = 0;
  std::array<float, kMaxTaps> kernel{};
};

Plan MakePlan(double sigma) {
  Plan p;
  if (!(sigma > 0) || !std::isfinite(sigma)) return p;
  p.active = true;
  if (sigma < kBoxSigma) {
    p.kr = int(std::ceil(3.0 * sigma));
    double sum = 0;
    for (int i = -p.kr; i <= p.kr; ++i) sum += p.kernel[size_t(i + p.kr)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (int i = 0; i < 2 * p.kr + 1; ++i) p.kernel[size_t(i)] = float(p.kernel[size_t(i)] / sum);
    p.reach = p.kr;
    return p;
  }
  // One pass carries a third of the variance. A box of 2r + 1 whole taps has
  // variance r(r + 1) / 3: take the widest one not above v, then the end taps'
  // weight a that makes up the rest.
  const double v = sigma * sigma / 3.0;
  int r = int(std::floor((std::sqrt(1.0 + 12.0 * v) - 1.0) / 2.0));
  while (r > 0 && r * (r + 1) / 3.0 > v) --r;
  while ((r + 1) * (r + 2) / 3.0 <= v) ++r;
  const double a = (2 * r + 1) * (v - r * (r + 1) / 3.0) / (2.0 * ((r + 1) * (r + 1) - v));
  p.box = true;
  p.r = r;
  p.a = float(a);
  p.norm = float(1.0 / (2 * r + 1 + 2 * a));
  p.reach = 3 * (r + 1);
  return p;
}

struct Scratch {
  std::vector<float> a, b;
};

Scratch& ThreadScratch() {
  thread_local Scratch s;
  return s;
}

// A bundle of K signals worked side by side: sample i of signal k is the byte
// at base + i * step + offset[k]. Rows bundle several rows' channels,
// columns a strip of neighbouring bytes.
struct Lines {
  uint8_t* base = nullptr;
  long step = 0;
  int K = 0;
  bool adjacent = false;  // offset[k] == k
  std::array<long, kMaxSignals> offset{};
};

inline uint8_t ToByte(float v) { return uint8_t(int(std::min(std::max(v + 0.5f, 0.f), 255.f))); }

// Bytes to floats and back (rounded, clamped to 0..255), sixteen at a time
// where SSE2 is there.
template <int KC>
void LoadAdjacent(const uint8_t* __restrict src, float* __restrict dst, int K) {
  if constexpr (KC > 0) K = KC;
  int k = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  for (; k + 16 <= K; k += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
    const __m128i lo = _mm_unpacklo_epi8(b, zero), hi = _mm_unpackhi_epi8(b, zero);
    _mm_storeu_ps(dst + k, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)));
    _mm_storeu_ps(dst + k + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)));
    _mm_storeu_ps(dst + k + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)));
    _mm_storeu_ps(dst + k + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)));
  }
#endif
  for (; k < K; ++k) dst[k] = src[k];
}

template <int KC>
void StoreAdjacent(const float* __restrict src, uint8_t* __restrict dst, int K) {
  if constexpr (KC > 0) K = KC;
  int k = 0;
#ifdef __SSE2__
  // Converting rounds to nearest; the two saturating packs clamp.
  for (; k + 16 <= K; k += 16) {
    const __m128i a = _mm_cvtps_epi32(_mm_loadu_ps(src + k)), b = _mm_cvtps_epi32(_mm_loadu_ps(src + k + 4));
    const __m128i c = _mm_cvtps_epi32(_mm_loadu_ps(src + k + 8)), d = _mm_cvtps_epi32(_mm_loadu_ps(src + k + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k),
                     _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
  }
#endif
  for (; k < K; ++k) dst[k] = ToByte(src[k]);
}

// The passes below are written for a compile-time signal count KC (0: the
// count is Lines::K at run time), so the work across signals vectorises.

// One box pass over n outputs; `in` and `out` hold n + 2(r + 1) samples of
// K signals, the r + 1 at each end being zeros.
template <int KC>
void BoxPass(const float* __restrict in, float* __restrict out, int n, int K, const Plan& p) {
  if constexpr (KC > 0) K = KC;
  const int r = p.r, g = r + 1;
  const float a = p.a, norm = p.norm;
  float sum[kMaxSignals];
  for (int k = 0; k < K; ++k) sum[k] = 0.f;
  for (int j = g - r; j <= g + r; ++j)
    for (int k = 0; k < K; ++k) sum[k] += in[j * K + k];
  for (int i = g; i < g + n; ++i) {
    const float* lo = in + (i - r - 1) * K;
    const float* drop = lo + K;
    const float* hi = in + (i + r + 1) * K;
    float* o = out + i * K;
    for (int k = 0; k < K; ++k) {
      o[k] = (sum[k] + a * (lo[k] + hi[k])) * norm;
      sum[k] += hi[k] - drop[k];
    }
  }
}

// One pass of the sampled kernel, laid out as BoxPass with kr zeros at each end.
template <int KC>
void KernelPass(const float* __restrict in, float* __restrict out, int n, int K, const Plan& p) {
  if constexpr (KC > 0) K = KC;
  const int g = p.kr, taps = 2 * p.kr + 1;
  for (int i = g; i < g + n; ++i) {
    float acc[kMaxSignals];
    for (int k = 0; k < K; ++k) acc[k] = 0.f;
    for (int t = 0; t < taps; ++t) {
      const float w = p.kernel[size_t(t)];
      const float* x = in + (i - g + t) * K;
      for (int k = 0; k < K; ++k) acc[k] += w * x[k];
    }
    float* o = out + i * K;
    for (int k = 0; k < K; ++k) o[k] = acc[k];
  }
}

// Blurs the bundle along lines of `len` samples. Only samples first..last may
// be nonzero; every output they reach is written.
template <int KC>
void BlurLines(const Lines& L, int first, int last, int len, const Plan& p) {
  const int K = KC > 0 ? KC : L.K;
  Scratch& s = ThreadScratch();
  const int g = p.box ? p.r + 1 : p.kr;
  const int start = first - p.reach;  // line position of the first worked sample
  const int n = last - first + 1 + 2 * p.reach;
  const size_t size = size_t(n + 2 * g) * size_t(K);
  if (s.a.size() < size) {
    s.a.resize(size);
    s.b.resize(size);
  }
  float* A = s.a.data();
  float* B = s.b.data();
  std::fill(A, A + size, 0.f);
  std::fill(B, B + size_t(g) * size_t(K), 0.f);
  std::fill(B + size_t(g + n) * size_t(K), B + size, 0.f);
  for (int i = first; i <= last; ++i) {
    const uint8_t* src = L.base + long(i) * L.step;
    float* dst = A + (i - start + g) * K;
    if (L.adjacent) {
      LoadAdjacent<KC>(src, dst, K);
    } else {
      uint8_t gathered[kMaxSignals];
      for (int k = 0; k < K; ++k) gathered[k] = src[L.offset[size_t(k)]];
      LoadAdjacent<KC>(gathered, dst, K);
    }
  }
  if (p.box) {
    BoxPass<KC>(A, B, n, K, p);
    BoxPass<KC>(B, A, n, K, p);
    BoxPass<KC>(A, B, n, K, p);
  } else {
    KernelPass<KC>(A, B, n, K, p);
  }
  const int outFirst = std::max(0, start), outLast = std::min(len - 1, last + p.reach);
  for (int i = outFirst; i <= outLast; ++i) {
    uint8_t* dst = L.base + long(i) * L.step;
    const float* src = B + (i - start + g) * K;
    if (L.adjacent) {
      StoreAdjacent<KC>(src, dst, K);
    } else {
      uint8_t bytes[kMaxSignals];
      StoreAdjacent<KC>(src, bytes, K);
      for (int k = 0; k < K; ++k) dst[L.offset[size_t(k)]] = bytes[k];
    }
  }
}

template <int KC>
void BlurLinesFor(const Lines& L, int first, int last, int len, const Plan& p) {
  if (L.K == KC)
    BlurLines<KC>(L, first, last, len, p);
  else
    BlurLines<0>(L, first, last, len, p);
}

// First and last nonzero sample of a row of `count` samples of bpp bytes;
// false when all are zero. Blank stretches are skipped eight bytes at a time.
bool RowSpan(const uint8_t* row, int count, int bpp, int& first, int& last) {
  const int bytes = count * bpp;
  auto word = [row](int at) {
    uint64_t v;
    std::memcpy(&v, row + at, sizeof v);
    return v;
  };
  int lo = 0;
  while (lo + 8 <= bytes && word(lo) == 0) lo += 8;
  while (lo < bytes && row[lo] == 0) ++lo;
  if (lo == bytes) return false;
  int hi = bytes;  // one past the last byte still to look at
  while (hi - 8 > lo && word(hi - 8) == 0) hi -= 8;
  while (row[hi - 1] == 0) --hi;
  first = lo / bpp;
  last = (hi - 1) / bpp;
  return true;
}

}  // namespace

int BlurMargin(double sigma) {
  const Plan p = MakePlan(sigma);
  return p.active ? std::max(p.reach, int(std::ceil(3.0 * sigma))) : 0;
}

void GaussianBlur(uint8_t* data, int w, int h, int stride, int bpp, double sigmaX, double sigmaY) {
  if (!data || w <= 0 || h <= 0 || bpp <= 0 || bpp > kRowSignals) return;
  const Plan px = MakePlan(sigmaX), py = MakePlan(sigmaY);
  if (!px.active && !py.active) return;
  // Rows, a bundle of kRowSignals / bpp at a time, keeping the bounding box
  // of what is nonzero after them.
  int top = h, bottom = -1, left = w, right = -1;
  const int rowsPerBundle = kRowSignals / bpp;
  for (int y0 = 0; y0 < h; y0 += rowsPerBundle) {
    const int rows = std::min(rowsPerBundle, h - y0);
    int first = w, last = -1, rowFirst = 0, rowLast = 0;
    for (int y = y0; y < y0 + rows; ++y) {
      if (!RowSpan(data + long(y) * stride, w, bpp, rowFirst, rowLast)) continue;
      first = std::min(first, rowFirst);
      last = std::max(last, rowLast);
      top = std::min(top, y);
      bottom = y;
    }
    if (last < 0) continue;
    if (px.active) {
      Lines L;
      L.base = data + long(y0) * stride;
      L.step = bpp;
      L.K = rows * bpp;
      for (int k = 0; k < L.K; ++k) L.offset[size_t(k)] = long(k / bpp) * stride + k % bpp;
      BlurLinesFor<kRowSignals>(L, first, last, w, px);
      first = std::max(0, first - px.reach);
      last = std::min(w - 1, last + px.reach);
    }
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (bottom < 0 || !py.active) return;
  // Columns, a strip of neighbouring bytes at a time.
  const int endByte = (right + 1) * bpp;
  const int rowBytes = w * bpp;
  for (int byte = left * bpp; byte < endByte; byte += kMaxSignals) {
    Lines L;
    L.base = data + byte;
    L.step = stride;
    // A narrow last strip takes in the blank bytes beyond it where the row
    // has them: blurring zeros leaves zeros, and a full strip is faster.
    L.K = std::min(kMaxSignals, rowBytes - byte);
    L.adjacent = true;
    BlurLinesFor<kMaxSignals>(L, top, bottom, h, py);
  }
}

}  // namespace kit
