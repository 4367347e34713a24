// Thread: any. See ComplexFFT.h.
#include "devices/effects/ComplexFFT.h"

#include <fftw3.h>

#include <cassert>
#include <map>
#include <mutex>
#include <new>
#include <utility>

#include "platform/common/ModuleObjects.h"

namespace VELMOR {

namespace {

struct PlanPair
{
  fftw_plan forward = nullptr;
  fftw_plan inverse = nullptr;
};

// Plans stay until the host is done with the module (they are small next to
// the blocks, and sizes are few: powers of two from 4096 up to a few seconds
// of samples).
std::mutex& PlannerMutex()
{
  static std::mutex m;
  return m;
}

// The plans by size and kind (complex or real). A module object: never
// destroyed at exit (a map destroyed then would leave the plans behind
// unreferenced), freed with its plans when the host is done with the module.
struct PlanCache
{
  PlanCache() = default;
  PlanCache(const PlanCache&) = delete;
  PlanCache& operator=(const PlanCache&) = delete;
  ~PlanCache()
  {
    std::lock_guard<std::mutex> lock(PlannerMutex());
    for (auto& [key, plans] : byKind)
    {
      fftw_destroy_plan(plans.forward);
      fftw_destroy_plan(plans.inverse);
    }
  }
  std::map<std::pair<int, bool>, PlanPair> byKind;
};
constinit standin::ModuleObject<PlanCache> gPlans;

// The plans of one size and kind (complex or real), made by `make` under
// the planner lock the first time.
template <typename Make>
PlanPair PlansFor(int size, bool real, Make make)
{
  PlanCache& plans = gPlans.Get();
  std::lock_guard<std::mutex> lock(PlannerMutex());
  auto* const cache = &plans.byKind;
  auto it = cache->find({size, real});
  if (it != cache->end())
    return it->second;
  const PlanPair p = make();
  if (!p.forward || !p.inverse)
    throw std::bad_alloc();
  cache->emplace(std::pair{size, real}, p);
  return p;
}

// Planning with FFTW_ESTIMATE never touches the arrays' contents; the
// arrays only give the alignment that every block shares.
PlanPair ComplexPlansFor(int size)
{
  return PlansFor(size, false, [size] {
    auto* in = fftw_alloc_complex(static_cast<size_t>(size));
    auto* out = fftw_alloc_complex(static_cast<size_t>(size));
    PlanPair p;
    p.forward = fftw_plan_dft_1d(size, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    p.inverse = fftw_plan_dft_1d(size, in, out, FFTW_BACKWARD, FFTW_ESTIMATE);
    fftw_free(in);
    fftw_free(out);
    return p;
  });
}

PlanPair RealPlansFor(int size)
{
  return PlansFor(size, true, [size] {
    auto* real = fftw_alloc_real(static_cast<size_t>(size));
    auto* bins = fftw_alloc_complex(static_cast<size_t>(size / 2 + 1));
    PlanPair p;
    p.forward = fftw_plan_dft_r2c_1d(size, real, bins, FFTW_ESTIMATE);
    p.inverse = fftw_plan_dft_c2r_1d(size, bins, real, FFTW_ESTIMATE);
    fftw_free(real);
    fftw_free(bins);
    return p;
  });
}

}  // namespace

template <typename T>
void FftwBlock<T>::Free::operator()(T* p) const
{
  fftw_free(p);
}

template <typename T>
void FftwBlock<T>::Resize(int size)
{
  if (size == mSize)
    return;
  mData.reset();
  mSize = 0;
  if (size <= 0)
    return;
  auto* raw = static_cast<T*>(fftw_malloc(static_cast<size_t>(size) * sizeof(T)));
  if (!raw)
    throw std::bad_alloc();
  mData.reset(raw);
  mSize = size;
}

template class FftwBlock<Complex>;
template class FftwBlock<double>;

ComplexFFT::ComplexFFT(int size) : mSize(size)
{
  assert(size >= 2 && (size & (size - 1)) == 0 && "ComplexFFT sizes are powers of two of at least 2");
  const PlanPair p = ComplexPlansFor(size);
  mForward = p.forward;
  mInverse = p.inverse;
}

void ComplexFFT::Forward(const ComplexBlock& in, ComplexBlock& out) const
{
  assert(in.Size() >= mSize && out.Size() >= mSize && in.Data() != out.Data());
  fftw_execute_dft(static_cast<fftw_plan>(mForward), reinterpret_cast<fftw_complex*>(const_cast<Complex*>(in.Data())),
                   reinterpret_cast<fftw_complex*>(out.Data()));
}

void ComplexFFT::Inverse(const ComplexBlock& in, ComplexBlock& out) const
{
  assert(in.Size() >= mSize && out.Size() >= mSize && in.Data() != out.Data());
  fftw_execute_dft(static_cast<fftw_plan>(mInverse), reinterpret_cast<fftw_complex*>(const_cast<Complex*>(in.Data())),
                   reinterpret_cast<fftw_complex*>(out.Data()));
}

RealFFT::RealFFT(int size) : mSize(size)
{
  assert(size >= 2 && (size & (size - 1)) == 0 && "RealFFT sizes are powers of two of at least 2");
  const PlanPair p = RealPlansFor(size);
  mForward = p.forward;
  mInverse = p.inverse;
}

void RealFFT::Forward(const RealBlock& in, ComplexBlock& out) const
{
  assert(in.Size() >= mSize && out.Size() >= mSize / 2 + 1);
  fftw_execute_dft_r2c(static_cast<fftw_plan>(mForward), const_cast<double*>(in.Data()),
                       reinterpret_cast<fftw_complex*>(out.Data()));
}

void RealFFT::Inverse(ComplexBlock& in, RealBlock& out) const
{
  assert(in.Size() >= mSize / 2 + 1 && out.Size() >= mSize);
  fftw_execute_dft_c2r(static_cast<fftw_plan>(mInverse), reinterpret_cast<fftw_complex*>(in.Data()), out.Data());
}

}  // namespace VELMOR
