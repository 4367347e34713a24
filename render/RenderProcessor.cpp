// Request, start, poll, publish and stop of the offline render.
// Thread: ui, with the worker body on render (see RenderProcessor.h).
#include "render/RenderProcessor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/RenderClient.h"
#include "foundation/Logger.h"

namespace VELMOR {

RenderProcessor::RenderProcessor() {
  LeftSlots.SetChannelCount(kSlotCount, false);
  RightSlots.SetChannelCount(kSlotCount, false);
}

RenderProcessor::RenderProcessor(RenderPool& pool) : RenderProcessor() { mPool = &pool; }

RenderProcessor::~RenderProcessor() { StopWorker(); }

void RenderProcessor::RequestRender() {
  RenderRequested = true;
  ++EditGeneration;
  PublishedIsCurrent.store(false);
}

void RenderProcessor::Process() {
  if (Manager == nullptr) return;
  if (HeldBackBy != nullptr && HeldBackBy->WorkerRunning) return;  // the request stays pending
  if (LentTo != nullptr && LentTo->WorkerRunning) return;          // its worker may render our tree
  if (RenderRequested) {
    RenderRequested = false;
    ResultWanted.exchange(true);
    if (!WorkerRunning) {
      Manager->RequestTaken();
      if (StartBlocked) return;  // dropped, not deferred
      Start();
    }
  }
  if (WorkerRunning) Poll();
}

RenderProcessor::Launch RenderProcessor::BeginRender() {
  WorkerRunning = true;
  mWorkerFailed = false;
  Manager->SaveDeviceStates();
  Engine.Prepare(*Manager);
  mStartedGeneration = EditGeneration;
  mStartedSampleRate = Manager->GetSampleRate();
  ++RenderCount;
  return {Manager->GetSignalLength(), Manager->GetTailLength(), mSlots.Index(SlotRotation::kTarget)};
}

void RenderProcessor::Start() {
  const Launch l = BeginRender();
  RenderPool& pool = mPool != nullptr ? *mPool : RenderPool::Shared();
  Worker = pool.Submit([this, l] { RunWorker(l.signalLength, l.tailLength, l.target); },
                       WakeWhenDone ? WakeWhenDone() : std::function<void()>());
}

bool RenderProcessor::PublishNow() {
  if (Manager == nullptr || StartBlocked) return false;
  if (LentTo != nullptr && LentTo->WorkerRunning) return false;  // that worker may be rendering our tree
  StopWorker();
  RenderRequested = false;
  ResultWanted.exchange(true);
  Manager->RequestTaken();
  const Launch l = BeginRender();
  // The worker's body, here: no stop can be asked for while the caller
  // holds the user-interface side.
  SynchronousRender.exchange(true);
  RunWorker(l.signalLength, l.tailLength, l.target);
  SynchronousRender.exchange(false);
  return Finish();
}

void RenderProcessor::RunWorker(int signalLength, int tailLength, int targetSlot) {
  if (AbortRender.load() && !SynchronousRender.load()) {
    ResultWanted.exchange(false);
    return;
  }
  try {
    Engine.RenderPrepared(signalLength, tailLength);
  } catch (...) {
    mWorkerFailed = true;  // out of memory in a device, say: nothing of it is published
    return;
  }
  AudioData& left = *LeftSlots.Raw[static_cast<size_t>(targetSlot)];
  AudioData& right = *RightSlots.Raw[static_cast<size_t>(targetSlot)];
  left.Samples.swap(Engine.RenderLeft);
  right.Samples.swap(Engine.RenderRight);
  left.PeakIndex = Engine.PeakIndexLeft;
  right.PeakIndex = Engine.PeakIndexRight;
  const auto magnitudeAt = [](const AudioData& channel) {
    return channel.Samples.empty() ? 0.0 : std::fabs(channel.Samples[static_cast<size_t>(channel.PeakIndex)]);
  };
  Peak = std::max(magnitudeAt(right), magnitudeAt(left));
  if (AbortRender.load() && !SynchronousRender.load()) ResultWanted.exchange(false);
}

void RenderProcessor::Poll() {
  if (!Worker.Valid() || !Worker.IsReady()) return;  // polled again on the next tick
  Finish();
}

bool RenderProcessor::Finish() {
  if (mWorkerFailed || !ResultWanted.load()) {
    WorkerRunning = false;
    if (mWorkerFailed) Logger::Log("[Thumpkin:DeviceManager]Render failed; nothing published");
    return false;
  }
  Publish();
  return true;
}

void RenderProcessor::Publish() {
  WorkerRunning = false;
  const size_t target = static_cast<size_t>(mSlots.Index(SlotRotation::kTarget));
  std::vector<double>& left = LeftSlots.Raw[target]->Samples;
  std::vector<double>& right = RightSlots.Raw[target]->Samples;
  FadeQuietTail(left, right, Manager->GetSignalLength(), Manager->GetSampleRate());
  Manager->ResultFinished(left, right, Peak);
  mSlots.Publish();
  ++PublishCount;
  PublishedSampleRate.store(mStartedSampleRate);
  Manager->ResultPublished();
  OnRenderPublished();
  // An edit during the render -- a request, or a live state that no longer
  // equals the copy the render started from -- renders once more.
  if (EditGeneration != mStartedGeneration || !Manager->DevicesStatesAreEqual()) {
    PublishedIsCurrent.store(false);
    if (!StartBlocked) Start();
    return;
  }
  PublishedIsCurrent.store(true);
  Manager->RenderSettled();
}

void RenderProcessor::StopWorker() {
  AbortRender.exchange(true);
  if (Worker.Valid()) {
    Worker.CancelOrWait();
    if (Worker.WasCancelled()) ResultWanted.exchange(false);
  }
  AbortRender.exchange(false);
  WorkerRunning = false;
}

void RenderProcessor::RenderNow() {
  if (LentTo != nullptr && LentTo->WorkerRunning) return;  // that worker may be rendering our tree
  PrepareSynchronous();
  RenderPreparedNow();
}

void RenderProcessor::PrepareSynchronous() {
  if (Manager == nullptr) return;
  StopWorker();
  Manager->SaveDeviceStates();
  Engine.Prepare(*Manager);
  mPreparedSignalLength = Manager->GetSignalLength();
  mPreparedTailLength = Manager->GetTailLength();
  mPrepared = true;
}

bool RenderProcessor::RenderPreparedNow() {
  if (!mPrepared) return false;
  SynchronousRender.exchange(true);
  Engine.RenderPrepared(mPreparedSignalLength, mPreparedTailLength);
  SynchronousRender.exchange(false);
  return true;
}

bool RenderProcessor::AbortTest() {
  if (SynchronousRender.load() || !AbortRender.load()) return false;
  ResultWanted.exchange(false);
  return true;
}

void RenderProcessor::FadeQuietTail(std::vector<double>& left, std::vector<double>& right, int signalLength,
                                    double sampleRate) {
  // The length is compared as unsigned: a negative one never limits.
  const size_t count = std::min({left.size(), right.size(), static_cast<size_t>(static_cast<unsigned>(signalLength))});
  if (count == 0 || !(sampleRate > 0.0) || !std::isfinite(sampleRate)) return;
  const double fadeSamples = std::ceil(sampleRate * kTailFadeMs / 1000.0);
  const size_t m = static_cast<size_t>(std::min(fadeSamples, static_cast<double>(count)));
  const size_t first = count - m;
  double peak = 0.0;
  for (size_t i = first; i < count; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  if (!(peak < kQuietTailPeak)) return;
  const double span = static_cast<double>(std::max<size_t>(m - 1, 1));
  for (size_t i = first; i < count; ++i) {
    const double gain = 0.5 * (1.0 + std::cos(std::numbers::pi * static_cast<double>(i - first) / span));
    left[i] *= gain;
    right[i] *= gain;
  }
  // The fade ends at zero; the tail rendered behind it stays there.
  std::fill(left.begin() + static_cast<std::ptrdiff_t>(count), left.end(), 0.0);
  std::fill(right.begin() + static_cast<std::ptrdiff_t>(count), right.end(), 0.0);
}

}  // namespace VELMOR
