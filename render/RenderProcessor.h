// RenderProcessor: a chain's offline renderer (ChainModel::processor). On request it copies the device states, builds the item tree and
// renders it on a worker of the shared render pool; a later idle tick (woken
// by the worker's end where the owner asks for it) finds the worker
// finished, fades a quiet tail, and hands the result to the audio thread
// through three slots per channel (render target, ready, playing).
// An edit made while a render runs (a request, or a device whose live state
// differs from the copy) is followed by exactly one more render.
// Thread: ui for Process, RequestRender, StopWorker, PrepareSynchronous,
// RenderNow and PublishNow (which runs the worker body on ui); render for
// the worker body, AbortTest and RenderPreparedNow (the worker of the
// processor it is lent to); audio for ResultReady, ClaimResult,
// FinishTakeOver and the slot reads (SlotRotation.h says who may touch which
// slot).
// Owns the slots, the render engine and the handle of its worker task; the
// client (its chain) only observed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "render/AudioRenderEngine.h"
#include "render/RenderPool.h"
#include "render/SlotRotation.h"
#include "render/AudioData.h"

namespace VELMOR {

class RenderClient;

class RenderProcessor {
 public:
  using AudioRenderEngine = VELMOR::AudioRenderEngine;
  static constexpr int kSlotCount = 3;
  // Below this peak (-30 dB) the last 10 ms of the signal are faded out and
  // the tail behind them is silenced.
  static constexpr double kQuietTailPeak = 0.031622776601683791;  // 10^-1.5
  static constexpr int kTailFadeMs = 10;

  // Renders on the module's shared pool, looked up at each start: the pool
  // is a module object, made again after the module's objects were freed.
  RenderProcessor();
  // Renders on `pool`, which outlives this processor.
  explicit RenderProcessor(RenderPool& pool);
  // Stops a running worker (waits for it, or cancels it before it starts).
  ~RenderProcessor();
  RenderProcessor(const RenderProcessor&) = delete;
  RenderProcessor& operator=(const RenderProcessor&) = delete;

  // ui, once per idle tick: takes a pending request (starting a worker
  // unless one runs or StartBlocked drops it), polls a running worker and
  // publishes its result. Never waits for the worker.
  void Process();
  // ui: asks for a render on the next Process; counts as an edit, so a
  // request made while a worker runs is followed by one more render.
  void RequestRender();
  // ui: raises AbortRender, waits until the worker can no longer touch
  // anything, lowers the flag. Nothing of an aborted render is published.
  void StopWorker();
  // ui: renders the client's tree at once on the calling thread into
  // Engine.RenderLeft/RenderRight (PrepareSynchronous, then
  // RenderPreparedNow). Nothing is rotated or published.
  void RenderNow();
  // ui: renders the client's tree at once on the calling thread and
  // publishes it as a worker's result is published (the quiet tail faded,
  // the client told, the slots rotated), so that the audio thread's next
  // claim finds it. A worker under way is stopped first (nothing of it is
  // published) and a pending request is taken by this render. Nothing
  // happens while StartBlocked is raised or while the worker this
  // processor's tree is lent to runs. True when a result was published.
  bool PublishNow();
  // ui: stops the worker, copies the device states and builds the item tree
  // for a synchronous render on another thread (the designer chain, when
  // the main chain's render starts: the wave an oscillator or a distortion
  // asks of it is rendered on the main chain's worker from this copy).
  void PrepareSynchronous();
  // render (the worker of LentTo) or ui: renders the tree PrepareSynchronous
  // prepared into Engine.RenderLeft/RenderRight; reads no device. False when
  // nothing was prepared.
  bool RenderPreparedNow();

  // ui: whether a worker may be writing the processing parts' outputs now
  // (this processor's, or the one a prepared synchronous render is lent to).
  bool OutputsInUse() const { return WorkerRunning || (LentTo != nullptr && LentTo->WorkerRunning); }

  // render: the abort test every processing part asks; true while a stop is
  // under way (except during RenderNow), and then no result is wanted.
  bool AbortTest();

  // audio side.
  bool ResultReady() const noexcept { return mSlots.ResultReady(); }
  // The slot of a newly published result, pinned until FinishTakeOver; -1
  // when nothing new is ready.
  int ClaimResult() noexcept { return mSlots.ClaimReady(); }
  // The claimed slot becomes the playing one.
  void FinishTakeOver() noexcept { mSlots.FinishTakeOver(); }
  int PlayingSlot() const noexcept { return mSlots.Index(SlotRotation::kPlaying); }
  AudioData* LeftSlot(int slot) const noexcept { return LeftSlots.Raw[static_cast<size_t>(slot)]; }
  AudioData* RightSlot(int slot) const noexcept { return RightSlots.Raw[static_cast<size_t>(slot)]; }

  // ui, between renders: the slot the next render writes (read by tests and
  // by the client's ResultFinished through its arguments).
  int TargetSlot() const noexcept { return mSlots.Index(SlotRotation::kTarget); }

  // Fades samples [count - m, count) of both channels with a half cosine
  // from 1 to 0 when their peak stays below -30 dB, and then silences every
  // sample from count on (the render tail), so that a reader playing past the
  // signal never steps back up; count = the shortest of the two channels and
  // `signalLength`, m = 10 ms at `sampleRate`. A loud end leaves signal and
  // tail alone. Nothing happens for an empty result or a rate of 0 or less.
  static void FadeQuietTail(std::vector<double>& left, std::vector<double>& right, int signalLength,
                            double sampleRate);

  AudioChannels LeftSlots;   // three channels; roles in the slot rotation
  AudioChannels RightSlots;
  AudioRenderEngine Engine;
  RenderClient* Manager = nullptr;
  std::function<void()> OnRenderPublished = [] {};  // once per published result
  // ui, at each worker launch: what it returns (when not empty) runs on the
  // render thread once the worker is done, so that the idle step can
  // publish the result at once instead of on its next tick. It must own
  // what it touches: the processor may be gone by then.
  std::function<std::function<void()>()> WakeWhenDone;
  // Main chain: the designer chain's processor. While its worker runs this
  // processor takes no request and polls nothing.
  const RenderProcessor* HeldBackBy = nullptr;
  // Designer chain: the main chain's processor, whose worker may run this
  // processor's prepared synchronous render. While that worker runs this
  // processor starts no worker of its own (the request stays pending).
  RenderProcessor* LentTo = nullptr;

  bool RenderRequested = false;
  uint64_t EditGeneration = 0;  // counts RequestRender calls
  double Peak = std::numeric_limits<double>::lowest();  // written by the worker
  bool WorkerRunning = false;
  RenderTask Worker;
  std::atomic<bool> AbortRender{false};
  std::atomic<bool> SynchronousRender{false};
  std::atomic<bool> ResultWanted{true};
  std::atomic<bool> StartBlocked{false};
  int RenderCount = 0;   // worker launches since construction
  int PublishCount = 0;  // results published since construction
  // The client's sample rate (Hz) when the last published result's render
  // started; 0 before the first. Written on ui when it is published, read
  // on any thread (a host asks whether the sound it will play is at its rate).
  std::atomic<double> PublishedSampleRate{0.0};
  // Raised when a result is published with nothing asked for since its
  // render started (the render of the current state), lowered by every
  // request. Written on ui, read on any thread.
  std::atomic<bool> PublishedIsCurrent{false};
  // Any thread: PublishedSampleRate while the published result is current;
  // 0 otherwise.
  double CurrentResultSampleRate() const { return PublishedIsCurrent.load() ? PublishedSampleRate.load() : 0.0; }

 private:
  void Start();
  // Start's bookkeeping before a render: the device states copied, the tree
  // built, the lengths and the target slot taken.
  struct Launch {
    int signalLength;
    int tailLength;
    int target;
  };
  Launch BeginRender();
  void Poll();
  // A finished render: published unless it failed or is no longer wanted.
  bool Finish();
  void Publish();
  void RunWorker(int signalLength, int tailLength, int targetSlot);

  SlotRotation mSlots;
  RenderPool* mPool = nullptr;  // null: the shared pool
  uint64_t mStartedGeneration = 0;
  double mStartedSampleRate = 0.0;
  bool mWorkerFailed = false;  // written by the worker before its task is done
  // The lengths of the tree PrepareSynchronous prepared; set on ui before
  // the worker that renders it starts.
  bool mPrepared = false;
  int mPreparedSignalLength = 0;
  int mPreparedTailLength = 0;
};

}  // namespace VELMOR
