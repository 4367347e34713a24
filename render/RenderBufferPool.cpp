// The render's lent buffers. Thread: render (see RenderBufferPool.h).
#include "render/RenderBufferPool.h"

#include <algorithm>

namespace VELMOR {

void RenderBufferPool::Lend(std::vector<double>& buffer, size_t n) {
  if (buffer.capacity() < n && !mFree.empty()) {
    // The largest held buffer, so that a longer signal grows only one.
    auto largest = std::max_element(mFree.begin(), mFree.end(),
                                    [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    buffer.swap(*largest);
    if (largest->capacity() == 0) {
      largest->swap(mFree.back());
      mFree.pop_back();
    }
  }
  // Held buffers keep their sizes, so the usual loan changes nothing here.
  buffer.resize(n);
}

void RenderBufferPool::Return(std::vector<double>& buffer) {
  if (buffer.capacity() == 0) return;
  mFree.emplace_back();
  mFree.back().swap(buffer);
}

size_t RenderBufferPool::HeldSamples() const {
  size_t samples = 0;
  for (const auto& buffer : mFree) samples += buffer.capacity();
  return samples;
}

}  // namespace VELMOR
