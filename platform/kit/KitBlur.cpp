// Separable Gaussian blur with the sampled kernel of radius ceil(3 sigma),
// normalised in floats. Rows are blurred first and rounded back to bytes,
// then columns. Each output sums its taps in ascending order and rounds as
// int(sum + 0.5), so every byte is what a plain per-line loop over the same
// kernel gives; the speed comes from layout, not from a different filter.
// Rows are worked a bundle of neighbouring rows' channels at a time, columns
// a strip of up to 64 neighbouring bytes at a time so each row of the strip
// is one cache line, both vectorised across the bundle (AVX2 where the
// processor has it). Only runs of nonzero pixels, widened by the kernel's
// radius, are worked: a row bundle's runs of ink, a column strip's inked
// rows. Outputs beyond them sum zeros only and stay 0.
// Thread: any. Owns per-thread scratch lines, kept between calls.
#include "platform/kit/KitBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/common/ThreadObjects.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kit {
namespace {

constexpr int kMaxSignals = 64;  // bytes of a column strip: one cache line per row
constexpr int kRowSignals = 16;  // row channels worked together

// How one axis is blurred: the sampled kernel of radius r.
struct Plan {
  bool active = false;
  int r = 0;
  std::vector<float> kernel;
};

Plan MakePlan(double sigma) {
  Plan p;
  if (!(sigma > 0) || !std::isfinite(sigma)) return p;
  p.active = true;
  p.r = int(std::ceil(3.0 * sigma));
  p.kernel.resize(size_t(2 * p.r + 1));
  double sum = 0;
  for (int i = -p.r; i <= p.r; ++i) sum += p.kernel[size_t(i + p.r)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
  for (float& v : p.kernel) v = float(v / sum);
  return p;
}

struct Scratch {
  std::vector<float> a, b;
  std::vector<uint8_t> ink;  // per pixel of a row bundle: any byte nonzero
};

// Per thread (a module's per-thread object: see ThreadObjects.h).
constinit standin::ThreadObject<Scratch> gScratch;
Scratch& ThreadScratch() { return gScratch.Get(); }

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

// Rounds as int(v + 0.5f), clamped to 0..255.
inline uint8_t ToByte(float v) { return uint8_t(std::clamp(int(v + 0.5f), 0, 255)); }

// Bytes to floats and back (rounded as ToByte), sixteen at a time where SSE2
// is there.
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
  // Adding a half and truncating as ToByte does; the two saturating packs
  // clamp.
  const __m128 half = _mm_set1_ps(0.5f);
  const auto round = [half](const float* at) { return _mm_cvttps_epi32(_mm_add_ps(_mm_loadu_ps(at), half)); };
  for (; k + 16 <= K; k += 16) {
    const __m128i a = round(src + k), b = round(src + k + 4), c = round(src + k + 8), d = round(src + k + 12);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k),
                     _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
  }
#endif
  for (; k < K; ++k) dst[k] = ToByte(src[k]);
}

// The passes below are written for a compile-time signal count KC (0: the
// count is Lines::K at run time), so the work across signals vectorises.

// One pass of the sampled kernel over n outputs; `in` and `out` hold
// n + 2r samples of K signals, the r at each end being zeros. The taps are
// summed in ascending order from 0, so the zeros beyond the line's ends add
// nothing and each sum is the one a loop over the line's own samples makes.
template <int KC>
inline __attribute__((always_inline)) void KernelPassBody(const float* __restrict in, float* __restrict out, int n,
                                                          int K, const Plan& p) {
  if constexpr (KC > 0) K = KC;
  const int g = p.r, taps = 2 * p.r + 1;
  const float* kernel = p.kernel.data();
  for (int i = g; i < g + n; ++i) {
    float acc[kMaxSignals];
    for (int k = 0; k < K; ++k) acc[k] = 0.f;
    for (int t = 0; t < taps; ++t) {
      const float w = kernel[t];
      const float* x = in + (i - g + t) * K;
      for (int k = 0; k < K; ++k) acc[k] += w * x[k];
    }
    float* o = out + i * K;
    for (int k = 0; k < K; ++k) o[k] = acc[k];
  }
}

// The same pass built for wider vectors where the processor has them. Each
// lane still multiplies and adds in single precision, one rounding each (no
// fused multiply-add), so every sum is the same to the bit.
#if defined(__x86_64__) && defined(__GNUC__)
template <int KC>
__attribute__((target("avx2"))) void KernelPassWide(const float* __restrict in, float* __restrict out, int n, int K,
                                                     const Plan& p) {
  KernelPassBody<KC>(in, out, n, K, p);
}

bool HasWideVectors() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

template <int KC>
void KernelPass(const float* __restrict in, float* __restrict out, int n, int K, const Plan& p) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasWideVectors()) return KernelPassWide<KC>(in, out, n, K, p);
#endif
  KernelPassBody<KC>(in, out, n, K, p);
}

// Blurs the bundle along lines of `len` samples. Only samples first..last may
// be nonzero; every output they reach is written.
template <int KC>
void BlurLines(const Lines& L, int first, int last, int len, const Plan& p) {
  const int K = KC > 0 ? KC : L.K;
  Scratch& s = ThreadScratch();
  const int g = p.r;
  const int start = first - p.r;  // line position of the first worked sample
  const int n = last - first + 1 + 2 * p.r;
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
  KernelPass<KC>(A, B, n, K, p);
  const int outFirst = std::max(0, start), outLast = std::min(len - 1, last + p.r);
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

// Whether any of `count` bytes is nonzero, eight at a time.
bool AnyInk(const uint8_t* bytes, int count) {
  uint64_t any = 0;
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t v;
    std::memcpy(&v, bytes + i, sizeof v);
    any |= v;
  }
  for (; i < count; ++i) any |= bytes[i];
  return any != 0;
}

// ink[x - first] for x in first..last: whether any byte of pixel x is
// nonzero in any of `rows` rows.
void MarkInk(const uint8_t* base, int rows, long stride, int bpp, int first, int last, std::vector<uint8_t>& ink) {
  const int count = last - first + 1;
  const size_t bytes = size_t(count) * size_t(bpp);
  if (ink.size() < bytes) ink.resize(bytes);
  std::fill(ink.begin(), ink.begin() + long(bytes), uint8_t(0));
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = base + long(y) * stride + long(first) * bpp;
    for (size_t i = 0; i < bytes; ++i) ink[i] |= row[i];
  }
  for (int x = 0; x < count; ++x) {
    uint8_t any = 0;
    for (int c = 0; c < bpp; ++c) any |= ink[size_t(x) * size_t(bpp) + size_t(c)];
    ink[size_t(x)] = any;
  }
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

int BlurMargin(double sigma) { return sigma > 0 && std::isfinite(sigma) ? int(std::ceil(3.0 * sigma)) : 0; }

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
      // Runs of inked pixels more than 2r apart are blurred apart: the
      // outputs of one never reach the inputs or outputs of the next, and
      // the blank pixels between them get no work.
      std::vector<uint8_t>& ink = ThreadScratch().ink;
      MarkInk(L.base, rows, stride, bpp, first, last, ink);
      int run = first;
      while (run <= last) {
        int end = run, x = run + 1;
        for (; x <= last; ++x) {
          if (!ink[size_t(x - first)]) continue;
          if (x - end - 1 > 2 * px.r) break;
          end = x;
        }
        BlurLinesFor<kRowSignals>(L, run, end, w, px);
        run = x;
      }
      first = std::max(0, first - px.r);
      last = std::min(w - 1, last + px.r);
    }
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (bottom < 0 || !py.active) return;
  // Columns, a strip of neighbouring bytes at a time, each only over the rows
  // where that strip has ink (a thin curve crosses a strip in a few rows).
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
    int first = top, last = bottom;
    while (first <= last && !AnyInk(L.base + long(first) * stride, L.K)) ++first;
    while (last > first && !AnyInk(L.base + long(last) * stride, L.K)) --last;
    if (first <= last) BlurLinesFor<kMaxSignals>(L, first, last, h, py);
  }
}

}  // namespace kit
