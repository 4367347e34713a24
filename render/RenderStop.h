// RenderStop: the test a render asks (often after every sample) to learn
// whether it must end now. It wraps the chain's test, which a device cannot
// answer cheaply (it reaches the render processor through the chain), and
// may carry a flag that is raised whenever that test could answer true:
// while the flag is down the test is not called at all, so that a question
// per sample costs one load. A test made from a plain callable (the tests',
// a core's own) has no flag and is called every time. An empty test never
// stops.
// Thread: any (a value; the render worker asks it, ui raises the flag).
// Owns its test; the flag is observed (its owner outlives the render).
#pragma once

#include <atomic>
#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace VELMOR {

class RenderStop {
 public:
  RenderStop() = default;
  template <class F>
  requires(!std::same_as<std::decay_t<F>, RenderStop> && std::is_invocable_r_v<bool, F&>) RenderStop(F test)
      : mTest(std::move(test)) {}  // NOLINT: a plain callable is a stop test
  // `test`, asked only while `raised` is up (or always, for a null flag).
  RenderStop(const std::atomic<bool>* raised, std::function<bool()> test) : mRaised(raised), mTest(std::move(test)) {}

  bool operator()() const {
    if (mRaised != nullptr && !mRaised->load()) return false;
    return mTest && mTest();
  }
  explicit operator bool() const { return static_cast<bool>(mTest); }

 private:
  const std::atomic<bool>* mRaised = nullptr;
  std::function<bool()> mTest;
};

}  // namespace VELMOR
