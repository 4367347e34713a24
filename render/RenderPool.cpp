// The shared render threads and task handles.
// Thread: render for the pool threads; ui for submitters (see RenderPool.h).
#include "render/RenderPool.h"

#include <algorithm>

#include "platform/common/ModuleObjects.h"

namespace VELMOR {

bool RenderTask::IsReady() const {
  if (!mState) return false;
  const int phase = mState->phase.load(std::memory_order_acquire);
  return phase == kDone || phase == kCancelled;
}

bool RenderTask::WasCancelled() const {
  return mState && mState->phase.load(std::memory_order_acquire) == kCancelled;
}

void RenderTask::CancelOrWait() {
  if (!mState) return;
  int expected = kQueued;
  if (mState->phase.compare_exchange_strong(expected, kCancelled, std::memory_order_acq_rel)) return;
  if (expected == kCancelled) return;
  std::unique_lock<std::mutex> lock(mState->mutex);
  mState->done.wait(lock, [this] { return mState->phase.load(std::memory_order_acquire) == kDone; });
}

namespace {
// A module object: stopped and joined when the host is done with the module
// (a function static would only go with the library's static destruction,
// which never comes while anything keeps the library loaded, and would leave
// its threads running until then).
constinit standin::ModuleObject<RenderPool> gShared;
}  // namespace

RenderPool& RenderPool::Shared() {
  return gShared.Get(
      [] { return new RenderPool(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 4u))); });
}

RenderPool::RenderPool(int threads) : mThreadCount(std::max(1, threads)) {}

int RenderPool::StartedThreads() {
  std::lock_guard<std::mutex> lock(mMutex);
  return static_cast<int>(mThreads.size());
}

RenderPool::~RenderPool() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStopping = true;
  }
  mWake.notify_all();
  for (auto& thread : mThreads) thread.join();
}

RenderTask RenderPool::Submit(std::function<void()> job, std::function<void()> whenDone) {
  auto state = std::make_shared<RenderTask::State>();
  state->job = std::move(job);
  state->whenDone = std::move(whenDone);
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.push_back(state);
    if (mThreads.empty()) {
      mThreads.reserve(static_cast<size_t>(mThreadCount));
      for (int i = 0; i < mThreadCount; ++i) mThreads.emplace_back([this] { Run(); });
    }
  }
  mWake.notify_one();
  return RenderTask(std::move(state));
}

void RenderPool::Run() {
  for (;;) {
    std::shared_ptr<RenderTask::State> state;
    {
      std::unique_lock<std::mutex> lock(mMutex);
      mWake.wait(lock, [this] { return mStopping || !mQueue.empty(); });
      if (mQueue.empty()) return;  // stopping, nothing left
      state = std::move(mQueue.front());
      mQueue.pop_front();
    }
    int expected = RenderTask::kQueued;
    if (!state->phase.compare_exchange_strong(expected, RenderTask::kRunning, std::memory_order_acq_rel)) continue;
    try {
      state->job();
    } catch (...) {
      // A job reports its own failures; nothing may end the pool's thread.
    }
    state->job = nullptr;
    std::function<void()> whenDone = std::move(state->whenDone);
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->phase.store(RenderTask::kDone, std::memory_order_release);
    }
    state->done.notify_all();
    if (whenDone) {
      try {
        whenDone();
      } catch (...) {
      }
    }
  }
}

}  // namespace VELMOR
