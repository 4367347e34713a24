// Gradient rasterising: the sweep's angle per pixel; the linear gradient's
// parameter t, an affine function of the device point, stepped along each
// row and looked up in a table of premultiplied colours. The table holds at
// enough entries that none differs from the next by more than one level in
// any channel, so rounding t to an entry costs at most half a level; Cairo
// interpolates unpremultiplied colours too.
// Thread: any. Tables are shared with a per-thread cache of the last ones built.
#include "platform/kit/KitGradientRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/common/ThreadObjects.h"

namespace kit {
namespace {

constexpr int kMaxTable = 4096;

void Clear(int w, int h, uint8_t* pixels, int stride) {
  for (int y = 0; y < h; ++y) std::memset(pixels + size_t(y) * size_t(stride), 0, size_t(w) * 4);
}

int Channel(Color c, int shift) { return int((c >> shift) & 255u); }

}  // namespace

uint32_t PremulColor(Color c, float alpha) {
  const unsigned a = unsigned(std::lround(ColorA(c) * alpha));
  auto p = [a](unsigned v) { return (v * a + 127) / 255; };
  return (a << 24) | (p(ColorR(c)) << 16) | (p(ColorG(c)) << 8) | p(ColorB(c));
}

void RasterSweep(const Shader& s, float alpha, const Matrix* toShader, int x0, int y0, int w, int h,
                 uint8_t* pixels, int stride) {
  if (!toShader) return Clear(w, h, pixels, stride);
  const Point c = s.P0();
  const double span = double(s.EndDeg()) - double(s.StartDeg());
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(stride));
    for (int x = 0; x < w; ++x) {
      const Point p = toShader->Map(float(x0 + x + 0.5), float(y0 + y + 0.5));
      double deg = std::atan2(double(p.y) - c.y, double(p.x) - c.x) * 180.0 / M_PI;
      if (deg < 0) deg += 360.0;
      const double t = span != 0 ? (deg - s.StartDeg()) / span : 0.0;
      row[x] = PremulColor(s.ColorAt(t), alpha);
    }
  }
}

namespace {

// The tables this thread built, by stops and alpha: controls draw the same
// gradients frame after frame. Emptied when it grows past its bound.
struct CachedTable {
  std::vector<Color> colors;
  std::vector<float> positions;
  float alpha;
  std::shared_ptr<const std::vector<uint32_t>> table;
};
constexpr size_t kCachedTables = 512;

// Per thread (a module's per-thread object: see ThreadObjects.h).
constinit standin::ThreadObject<std::unordered_map<uint64_t, CachedTable>> gTables;
std::unordered_map<uint64_t, CachedTable>& TableCache() { return gTables.Get(); }

uint64_t StopsKey(const std::vector<Color>& colors, const std::vector<float>& positions, float alpha) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint32_t v) { h = (h ^ v) * 1099511628211ull; };
  for (Color c : colors) mix(uint32_t(c));
  for (float f : positions) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    mix(bits);
  }
  uint32_t bits;
  std::memcpy(&bits, &alpha, sizeof bits);
  mix(bits);
  return h;
}

}  // namespace

LinearRaster::LinearRaster(const Shader& s, float alpha) : mShader(s) {
  if (s.GetKind() != Shader::Kind::Linear) return;
  if (s.GetTileMode() != TileMode::Clamp && s.GetTileMode() != TileMode::Mirror) return;
  const float dx = s.P1().x - s.P0().x, dy = s.P1().y - s.P0().y;
  if (!(dx * dx + dy * dy > 0.f)) return;
  const std::vector<Color>& colors = s.Colors();
  const std::vector<float>& positions = s.Positions();
  auto& cache = TableCache();
  const uint64_t key = StopsKey(colors, positions, alpha);
  if (auto it = cache.find(key); it != cache.end() && it->second.alpha == alpha && it->second.colors == colors &&
                                 it->second.positions == positions) {
    mTable = it->second.table;
    return;
  }
  auto table = std::make_shared<std::vector<uint32_t>>();
  Build(colors, positions, alpha, *table);
  if (table->empty()) return;
  mTable = table;
  if (cache.size() >= kCachedTables) cache.clear();
  cache[key] = CachedTable{colors, positions, alpha, mTable};
}

void LinearRaster::Build(const std::vector<Color>& colors, const std::vector<float>& positions, float alpha,
                         std::vector<uint32_t>& out) {
  // Entries needed so that neighbours differ by one level at most.
  double steepest = 0;
  for (size_t i = 1; i < colors.size(); ++i) {
    int change = 0;
    for (int shift : {0, 8, 16}) change = std::max(change, std::abs(Channel(colors[i], shift) - Channel(colors[i - 1], shift)));
    change += std::abs(Channel(colors[i], 24) - Channel(colors[i - 1], 24));
    if (change == 0) continue;
    const double width = double(positions[i]) - double(positions[i - 1]);
    if (width <= 0) return;  // a jump
    steepest = std::max(steepest, change / width);
  }
  if (steepest > kMaxTable - 1) return;
  const int size = std::max(2, int(std::ceil(steepest)) + 1);
  out.resize(size_t(size));
  // The shader's colour at each entry (as ColorAt gives it: channels mixed
  // unpremultiplied and rounded), premultiplied, walking the stops once.
  size_t stop = 1;
  const size_t n = colors.size();
  for (int i = 0; i < size; ++i) {
    const double t = double(i) / (size - 1);
    Color c;
    if (t <= positions[0]) {
      c = colors[0];
    } else if (t >= positions[n - 1]) {
      c = colors[n - 1];
    } else {
      while (stop < n - 1 && t > positions[stop]) ++stop;
      const double span = double(positions[stop]) - double(positions[stop - 1]);
      const double f = span > 0 ? (t - positions[stop - 1]) / span : 1.0;
      const Color a = colors[stop - 1], b = colors[stop];
      auto mix = [f](unsigned x, unsigned y) { return unsigned(x + (double(y) - double(x)) * f + 0.5); };
      c = ColorARGB(mix(ColorA(a), ColorA(b)), mix(ColorR(a), ColorR(b)), mix(ColorG(a), ColorG(b)),
                    mix(ColorB(a), ColorB(b)));
    }
    const unsigned a = unsigned(float(ColorA(c)) * alpha + 0.5f);
    auto p = [a](unsigned v) { return (v * a + 127) / 255; };
    out[size_t(i)] = (a << 24) | (p(ColorR(c)) << 16) | (p(ColorG(c)) << 8) | p(ColorB(c));
  }
}

bool LinearRaster::ConstantRows(const Matrix& m) const {
  const double dx = double(mShader.P1().x) - mShader.P0().x, dy = double(mShader.P1().y) - mShader.P0().y;
  return std::fabs(m.sx * dx + m.ky * dy) < 1e-9 * (dx * dx + dy * dy);
}

void LinearRaster::Raster(const Matrix* toShader, int x0, int y0, int w, int h, uint8_t* pixels, int stride) const {
  if (!toShader) return Clear(w, h, pixels, stride);
  // t = ((p - p0) . d) / |d|^2 with p the device point mapped to shader space.
  const Matrix& m = *toShader;
  const double dx = double(mShader.P1().x) - mShader.P0().x, dy = double(mShader.P1().y) - mShader.P0().y;
  const double d2 = dx * dx + dy * dy;
  const double tx = (m.sx * dx + m.ky * dy) / d2;  // change of t per device pixel right
  const double ty = (m.kx * dx + m.sy * dy) / d2;  // and down
  const double t0 = ((m.tx - mShader.P0().x) * dx + (m.ty - mShader.P0().y) * dy) / d2;
  const bool mirror = mShader.GetTileMode() == TileMode::Mirror;
  // Table positions in 16.16 fixed point (plus half an entry, to round),
  // stepped along each row.
  const std::vector<uint32_t>& table = *mTable;
  const int64_t last = int64_t(table.size() - 1);
  const int64_t period = 2 * last;
  const double unit = double(last) * 65536.0;
  auto entry = [&](int64_t f) {
    int64_t i = f >> 16;
    if (mirror) {
      i %= period;
      if (i < 0) i += period;
      if (i > last) i = period - i;
    } else {
      i = std::clamp<int64_t>(i, 0, last);
    }
    return table[size_t(i)];
  };
  // A mirrored gradient repeats every 2 in t: t and its step are taken
  // modulo 2. A clamped one is only stepped where t is within 0..1.
  auto wrap = [mirror](double t) { return mirror ? t - 2.0 * std::floor(t * 0.5) : std::clamp(t, -1.0, 2.0); };
  auto fixed = [&](double t) { return int64_t(std::floor(wrap(t) * unit)) + 32768; };
  const int64_t step = int64_t((mirror ? tx - 2.0 * std::nearbyint(tx * 0.5) : tx) * unit);
  // When t hardly changes down the raster (less than a 65536th of an
  // entry), every row is the first one.
  const bool rowsAlike = std::fabs(ty) * (h - 1) * unit < 1.0;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(stride));
    if (rowsAlike && y > 0) {
      std::memcpy(row, pixels, size_t(w) * 4);
      continue;
    }
    const double start = t0 + tx * (x0 + 0.5) + ty * (y0 + y + 0.5), end = start + tx * (w - 1);
    if (std::fabs(end - start) * double(last) < 1.0 && entry(fixed(start)) == entry(fixed(end))) {
      std::fill(row, row + w, entry(fixed(start)));  // the row stays on one entry
      continue;
    }
    int a = 0, b = w;  // pixels a..b-1 step along the table
    if (!mirror) {
      double xa = -start / tx, xb = (1.0 - start) / tx;  // where t is 0 and 1
      if (xa > xb) std::swap(xa, xb);
      a = int(std::clamp(std::ceil(xa), 0.0, double(w)));
      b = int(std::clamp(std::floor(xb) + 1.0, double(a), double(w)));
      std::fill(row, row + a, entry(fixed(start)));
      std::fill(row + b, row + w, entry(fixed(end)));
    }
    int64_t f = fixed(start + tx * a);
    for (int x = a; x < b; ++x, f += step) row[x] = entry(f);
  }
}

}  // namespace kit
