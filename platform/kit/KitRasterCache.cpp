// The per-thread list of kept gradient rasters.
// Thread: any (each thread its own list). Owns one reference to each kept surface.
#include "platform/kit/KitRasterCache.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/common/ThreadObjects.h"
#include "platform/kit/KitPixelPool.h"

namespace kit {
namespace {

constexpr size_t kKeptRasters = 8;
constexpr size_t kKeptBytes = size_t(24) << 20;  // two whole windows at scale 2

struct Kept {
  std::shared_ptr<const std::vector<uint32_t>> table;  // held, so its address stays unique
  Point p0, p1;
  TileMode tile = TileMode::Clamp;
  Matrix toShader;
  int x0 = 0, y0 = 0, w = 0, h = 0;
  cairo_surface_t* surface = nullptr;
  uint64_t lastUse = 0;

  size_t Bytes() const { return size_t(w) * size_t(h) * 4u; }
};

bool SameMatrix(const Matrix& a, const Matrix& b) {
  return a.sx == b.sx && a.kx == b.kx && a.tx == b.tx && a.ky == b.ky && a.sy == b.sy && a.ty == b.ty;
}

struct KeptList {
  std::vector<Kept> items;
  uint64_t clock = 0;
  ~KeptList() {
    for (Kept& k : items) cairo_surface_destroy(k.surface);
  }
  size_t Bytes() const {
    size_t n = 0;
    for (const Kept& k : items) n += k.Bytes();
    return n;
  }
  // Drops the least recently used until `room` more bytes and one more item fit.
  void MakeRoom(size_t room) {
    while (!items.empty() && (items.size() >= kKeptRasters || Bytes() + room > kKeptBytes)) {
      size_t oldest = 0;
      for (size_t i = 1; i < items.size(); ++i)
        if (items[i].lastUse < items[oldest].lastUse) oldest = i;
      cairo_surface_destroy(items[oldest].surface);
      items.erase(items.begin() + long(oldest));
    }
  }
};

// Per thread, and never a thread_local: one with a destructor would keep
// the library loaded while a host's drawing thread lives.
constinit standin::ThreadObject<KeptList> gKept;
KeptList& List() { return gKept.Get(); }

// True when every colour of the table is opaque.
bool Opaque(const std::vector<uint32_t>& table) {
  for (uint32_t c : table)
    if ((c >> 24) != 255u) return false;
  return true;
}

cairo_surface_t* Rasterise(const LinearRaster& linear, const Matrix& toShader, int x0, int y0, int w, int h,
                           bool pooled) {
  // A kept opaque gradient is made a surface without alpha: Cairo then
  // copies it where it covers whole pixels instead of blending every pixel.
  // (Small ones stay as they were: under a clip, Cairo may round a shape's
  // edge pixels one level apart between the two.)
  const cairo_format_t format = !pooled && Opaque(*linear.Table()) ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
  cairo_surface_t* img = pooled ? MakePooledSurface(format, w, h, false) : cairo_image_surface_create(format, w, h);
  if (!img || cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
    if (img) cairo_surface_destroy(img);
    return nullptr;
  }
  cairo_surface_flush(img);
  linear.Raster(&toShader, x0, y0, w, h, cairo_image_surface_get_data(img), cairo_image_surface_get_stride(img));
  cairo_surface_mark_dirty(img);
  return img;
}

}  // namespace

cairo_surface_t* LinearRasterImage(const LinearRaster& linear, const Matrix& toShader, int x0, int y0, int w, int h,
                                   bool keep) {
  // Small rasters cost little to make again; they come from the pool.
  if (!keep || int64_t(w) * int64_t(h) < kKeptRasterPixels) return Rasterise(linear, toShader, x0, y0, w, h, true);
  KeptList& list = List();
  const Shader& s = linear.GetShader();
  for (Kept& k : list.items) {
    if (k.table == linear.Table() && k.p0.x == s.P0().x && k.p0.y == s.P0().y && k.p1.x == s.P1().x &&
        k.p1.y == s.P1().y && k.tile == s.GetTileMode() && SameMatrix(k.toShader, toShader) && k.x0 == x0 &&
        k.y0 == y0 && k.w == w && k.h == h) {
      k.lastUse = ++list.clock;
      return cairo_surface_reference(k.surface);
    }
  }
  // Kept ones are Cairo's own memory: the pool lets go of its buffers when
  // the last pooled surface goes, and these outlive frames.
  cairo_surface_t* img = Rasterise(linear, toShader, x0, y0, w, h, false);
  if (!img) return nullptr;
  Kept k{linear.Table(), s.P0(), s.P1(), s.GetTileMode(), toShader, x0, y0, w, h, img, ++list.clock};
  if (k.Bytes() > kKeptBytes) return img;
  list.MakeRoom(k.Bytes());
  list.items.push_back(k);
  return cairo_surface_reference(img);
}

int KeptRasterCount() { return int(List().items.size()); }

size_t KeptRasterBytes() { return List().Bytes(); }

}  // namespace kit
