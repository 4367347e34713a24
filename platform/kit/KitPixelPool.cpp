// Pixel memory pool: idle buffers in a list, oldest first, matched by size
// within a quarter. Each pooled surface carries a Block as Cairo user data;
// its destroy hook, which Cairo calls once the surface no longer reads its
// pixels, gives the block back.
// Thread: any (the pool's lock guards the list and the counts). Owns the
// idle buffers; a live surface owns its block.
#include "platform/kit/KitPixelPool.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/common/ModuleObjects.h"

namespace kit {
namespace {

constexpr size_t kMinPooledBytes = size_t(64) << 10;  // smaller ones are cheap for malloc
constexpr size_t kMaxIdleBytes = size_t(48) << 20;
constexpr size_t kMaxIdleBuffers = 24;
constexpr size_t kAlignment = 64;

struct Block {
  void* pixels = nullptr;
  size_t bytes = 0;
};

void Free(Block* b) {
  std::free(b->pixels);
  delete b;
}

struct Pool {
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool() {
    for (Block* b : idle) Free(b);
  }
  std::mutex lock;
  std::vector<Block*> idle;  // oldest first
  size_t idleBytes = 0;
  size_t live = 0;  // pooled surfaces not yet destroyed
};

// A module object: never destroyed at exit (surfaces may outlive static
// destruction), freed with its idle buffers when the host is done with the
// module.
constinit standin::ModuleObject<Pool> gPool;
Pool& ThePool() { return gPool.Get(); }

Block* Take(size_t bytes) {
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> hold(pool.lock);
    ++pool.live;
    size_t best = pool.idle.size();
    for (size_t i = 0; i < pool.idle.size(); ++i) {
      const size_t have = pool.idle[i]->bytes;
      if (have >= bytes && have - bytes <= bytes / 4 && (best == pool.idle.size() || have < pool.idle[best]->bytes))
        best = i;
    }
    if (best < pool.idle.size()) {
      Block* b = pool.idle[best];
      pool.idle.erase(pool.idle.begin() + long(best));
      pool.idleBytes -= b->bytes;
      return b;
    }
  }
  const size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
  void* pixels = std::aligned_alloc(kAlignment, rounded);
  if (!pixels) {
    std::lock_guard<std::mutex> hold(ThePool().lock);
    --ThePool().live;
    return nullptr;
  }
  return new Block{pixels, rounded};
}

void GiveBack(void* data) {
  Block* b = static_cast<Block*>(data);
  std::vector<Block*> drop;
  {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    --pool.live;
    pool.idle.push_back(b);
    pool.idleBytes += b->bytes;
    while (!pool.idle.empty() &&
           (pool.live == 0 || pool.idleBytes > kMaxIdleBytes || pool.idle.size() > kMaxIdleBuffers)) {
      drop.push_back(pool.idle.front());
      pool.idleBytes -= pool.idle.front()->bytes;
      pool.idle.erase(pool.idle.begin());
    }
  }
  for (Block* d : drop) Free(d);
}

const cairo_user_data_key_t kBlockKey{};

}  // namespace

cairo_surface_t* MakePooledSurface(cairo_format_t format, int w, int h, bool cleared) {
  const int stride = w > 0 ? cairo_format_stride_for_width(format, w) : -1;
  if (stride <= 0 || h <= 0 || h > 32767) return nullptr;
  const size_t bytes = size_t(stride) * size_t(h);
  if (bytes < kMinPooledBytes) {
    cairo_surface_t* s = cairo_image_surface_create(format, w, h);
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) return s;
    cairo_surface_destroy(s);
    return nullptr;
  }
  Block* b = Take(bytes);
  if (!b) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(b->pixels), format, w, h, stride);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &kBlockKey, b, &GiveBack) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    GiveBack(b);
    return nullptr;
  }
  if (cleared) {
    // A clearing paint, unlike a memset, lets Cairo know the surface is clear.
    cairo_t* cr = cairo_create(s);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  return s;
}

size_t PooledIdleBytes() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> hold(pool.lock);
  return pool.idleBytes;
}

}  // namespace kit
