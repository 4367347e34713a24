// RenderBufferPool: the sample buffers a chain's render lends to its devices
// while each one renders (their dry and wet signals), so that a device keeps
// only its output between renders and a tree of many devices needs buffers
// for its depth, not for its size. The pool keeps what comes back, sized to
// the longest signal it lent, from render to render and across loads, so a
// render after the first neither allocates nor touches fresh memory.
// Buffers change hands by swapping vectors: whatever a device returns (its
// old output, a vector its core replaced) serves the next loan alike.
// Thread: render (the worker that owns the chain's render, or the caller of
// a synchronous render); one render at a time.
// Owns the buffers it holds; a lent buffer belongs to its borrower until it
// comes back.
#pragma once

#include <cstddef>
#include <vector>

namespace VELMOR {

class RenderBufferPool {
 public:
  // Makes `buffer` a lent buffer of n samples: a held one is swapped in
  // (whatever `buffer` held goes into the pool), else `buffer` itself is
  // sized. The values are unspecified.
  void Lend(std::vector<double>& buffer, size_t n);
  // Takes `buffer` back (it is left empty); an empty one is ignored.
  void Return(std::vector<double>& buffer);
  // Buffers held, and the samples they hold room for.
  size_t Held() const { return mFree.size(); }
  size_t HeldSamples() const;

 private:
  std::vector<std::vector<double>> mFree;
};

// A buffer of n samples borrowed for a scope: from `pool` when there is
// one (a device's turn in the chain's walk), else a vector of its own.
class LentBuffer {
 public:
  LentBuffer(RenderBufferPool* pool, size_t n) : mPool(pool) {
    if (mPool != nullptr)
      mPool->Lend(mBuffer, n);
    else
      mBuffer.resize(n);
  }
  ~LentBuffer() {
    if (mPool != nullptr) mPool->Return(mBuffer);
  }
  LentBuffer(const LentBuffer&) = delete;
  LentBuffer& operator=(const LentBuffer&) = delete;
  std::vector<double>& operator*() { return mBuffer; }

 private:
  RenderBufferPool* mPool;
  std::vector<double> mBuffer;
};

}  // namespace VELMOR
