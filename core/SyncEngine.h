// VELMOR::SyncEngine: follows the host transport sample by sample on the audio
// thread: samples per beat from tempo and sample rate, the musical position of
// every sample (loop cycles, playhead jumps) and one-sample or one-block event
// flags (start, stop, loop on/off, tempo and rate changes). Publishes the
// process-wide sample rate and samples per beat.
// Thread: audio for Update and the event getters; the two statics and the
// copy of the time information are written there (and by PublishRate before
// the first block) and read from any thread.
// Owns that copy; the callbacks belong to their owners.
#pragma once

#include <atomic>
#include <functional>
#include <limits>

#include "core/HostProcessor.h"
#include "foundation/SequencedCopy.h"
#include "foundation/TransportRates.h"

namespace VELMOR {

class SyncEngine {
 public:
  // The process-wide transport rates this engine publishes (see TransportRates: 0 until the
  // first engine is constructed; samples per beat is 0 while the tempo is not positive).
  static inline std::atomic<double>& SampleRate = TransportRates::SampleRate;
  static inline std::atomic<double>& SamplesPerBeat = TransportRates::SamplesPerBeat;

  // "No time given" / "no offset" / "no jump".
  static constexpr double kNone = std::numeric_limits<double>::max();

  using Callback = std::function<void()>;

  // Reads rate, tempo and sample position from `processor` (null: all 0), which
  // must outlive the engine.
  explicit SyncEngine(const HostProcessor* processor);

  // ui or setup, before the host's first block at `rate` (its processing
  // set-up is known, no block has run yet): the process-wide rate becomes
  // `rate` and samples per beat follow it at the tempo they stand for, as
  // the first block's update will publish them. Nothing for a rate of 0 or
  // less.
  static void PublishRate(double rate) noexcept;

  // One step for sample `sampleIndex` of the block described by `info`; block
  // values are taken at sample 0. Returns the rounded sample position.
  double Update(const ikit::ITimeInfo& info, int sampleIndex) noexcept;

  // Non-owning: the callback must outlive the engine or be reset first. Runs on the audio thread.
  void SetOnStopCallback(Callback* callback) noexcept { mOnStop = callback; }
  void SetOnStartCallback(Callback* callback) noexcept { mOnStart = callback; }
  void SetOnTimingChangeCallback(Callback* callback) noexcept { mOnTimingChange = callback; }

  // Samples from `time` (kNone: the current sample position), less `offset`
  // unless kNone, to the next multiple of gridLength (0 on a multiple).
  double SamplesToNextGrid(double gridLength, double time = kNone, double offset = kNone) const noexcept;

  // Results of the last update.
  double GetSamplePosition() const noexcept { return mSamplePos; }
  double GetSamplesPerBeat() const noexcept { return mSamplesPerBeat; }
  double GetSampleRate() const noexcept { return mSampleRate; }
  double GetTempo() const noexcept { return mTempo; }
  double GetPredictedPosition() const noexcept { return mPredictedPPQ; }
  double GetBlockStartPosition() const noexcept { return mBlockStartPPQ; }
  double GetJumpPosition() const noexcept { return mJumpPos; }
  // The host's time information of the last block, copied for any thread;
  // false (and `out` untouched) until the first update.
  bool GetTimeInfo(ikit::ITimeInfo& out) const noexcept { return mTimeInfo.Read(out); }
  bool HasTimeInfo() const noexcept { return mTimeInfo.Published(); }
  bool IsRunning() const noexcept { return mRunning; }
  bool Started() const noexcept { return mStarted; }
  bool Stopped() const noexcept { return mStopped; }
  bool Jumped() const noexcept { return mJumped; }
  bool LoopOn() const noexcept { return mLoopOn; }
  bool LoopOff() const noexcept { return mLoopOff; }
  bool InsideCycle() const noexcept { return mInsideCycle; }
  int GetCycleCounter() const noexcept { return mCycleCounter; }
  bool TempoChanged() const noexcept { return mTempoWatch.changedThisBlock; }
  bool SamplesPerBeatChanged() const noexcept { return mSpbWatch.changedThisBlock; }
  bool SampleRateChanged() const noexcept { return mRateWatch.changedThisBlock; }
  bool TempoEverChanged() const noexcept { return mTempoWatch.changedEver; }

 private:
  struct Watch {
    double previous = 0.0;
    bool changedThisBlock = false;
    bool changedEver = false;
    // True when the value differs from the last one seen.
    bool Update(double value) noexcept;
  };
  static void Call(Callback* callback) noexcept;

  const HostProcessor* mProcessor = nullptr;
  Callback* mOnStart = nullptr;
  Callback* mOnStop = nullptr;
  Callback* mOnTimingChange = nullptr;
  SequencedCopy<ikit::ITimeInfo> mTimeInfo;  // written by the audio thread at sample 0
  double mSamplesPerBeat = 0.0;
  Watch mSpbWatch;
  double mSampleRate = 0.0;
  Watch mRateWatch;
  double mBlockStartPPQ = 0.0;
  double mBeatsPerSample = 0.0;
  double mPredictedPPQ = 0.0;
  double mSamplePos = 0.0;
  double mTempo = 0.0;
  Watch mTempoWatch;
  bool mRunning = false;
  bool mPrevRunning = false;
  bool mStarted = false;
  bool mStopped = false;
  bool mLoop = false;
  bool mPrevLoop = false;
  bool mLoopOn = false;
  bool mLoopOff = false;
  bool mInsideCycle = false;
  double mCycleStart = 0.0;
  double mCycleEnd = 0.0;
  int mCycleCounter = 0;
  bool mJumped = false;
  double mJumpPos = kNone;
};

}  // namespace VELMOR
