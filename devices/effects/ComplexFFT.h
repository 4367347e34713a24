// Double-precision FFTs of power-of-two sizes, over FFTW3: complex ones,
// X[k] = sum x[n] e^(-2 pi i k n / N) forward, the same with +i inverse,
// and the same pair for real blocks (the half spectrum), all unscaled. Plans
// are made once per size and kept until the host is done with the module (a
// module object of platform/common/ModuleObjects.h): FFTW's planner is not
// thread-safe, so every planner call (the user-interface thread, render
// workers and destructors all reach it) runs under one process-wide lock,
// while executing a plan on new arrays takes no lock.
// Thread: any. A ComplexBlock belongs to its owner; plans belong to the cache.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>

namespace VELMOR {

using Complex = std::complex<double>;

// N values from FFTW's allocator (complex or real), so that every block has
// the alignment the cached plans were made for. Contents undefined after
// Resize.
template <typename T>
class FftwBlock
{
public:
  FftwBlock() = default;
  explicit FftwBlock(int size) { Resize(size); }
  void Resize(int size);
  int Size() const { return mSize; }
  T* Data() { return mData.get(); }
  const T* Data() const { return mData.get(); }
  T& operator[](int i) { return mData.get()[i]; }
  const T& operator[](int i) const { return mData.get()[i]; }

private:
  struct Free
  {
    void operator()(T* p) const;
  };
  std::unique_ptr<T, Free> mData;
  int mSize = 0;
};

using ComplexBlock = FftwBlock<Complex>;
using RealBlock = FftwBlock<double>;

// The forward and inverse plans of one size, made on first use. `size` must
// be a power of two of at least 2; the blocks must be distinct ComplexBlocks
// of at least `size` values.
class ComplexFFT
{
public:
  explicit ComplexFFT(int size);
  int Size() const { return mSize; }
  void Forward(const ComplexBlock& in, ComplexBlock& out) const;
  void Inverse(const ComplexBlock& in, ComplexBlock& out) const;

private:
  int mSize = 0;
  void* mForward = nullptr;  // fftw_plan, owned by the process-wide cache
  void* mInverse = nullptr;
};

// The forward and inverse real transforms of one size, made on first use:
// Forward gives the bins X[0] ... X[size / 2] of a real block (the others are
// their conjugates); Inverse gives the real block of such bins, reading no
// imaginary part of X[0] and X[size / 2], and overwrites the bins. `size`
// must be a power of two of at least 2; the bins' block holds at least
// size / 2 + 1 values.
class RealFFT
{
public:
  explicit RealFFT(int size);
  int Size() const { return mSize; }
  void Forward(const RealBlock& in, ComplexBlock& out) const;
  void Inverse(ComplexBlock& in, RealBlock& out) const;

private:
  int mSize = 0;
  void* mForward = nullptr;  // fftw_plan, owned by the process-wide cache
  void* mInverse = nullptr;
};

}  // namespace VELMOR
