// The sync engine's per-sample transport tracking.
// Thread: audio (Update), setup (constructor), ui or setup (PublishRate).
#include "core/SyncEngine.h"

#include <cmath>

#include "core/HostProcessor.h"

namespace VELMOR {
namespace {

// At 48000 Hz and tempo 120 this gives 24000 samples per beat.
double SamplesPerBeatOf(double rate, double tempo) noexcept { return tempo > 0.0 ? rate * 60.0 / tempo : 0.0; }

}  // namespace

bool SyncEngine::Watch::Update(double value) noexcept {
  changedThisBlock = false;
  const bool changed = value != previous;
  if (changed) changedThisBlock = changedEver = true;
  previous = value;
  return changed;
}

void SyncEngine::Call(Callback* callback) noexcept {
  if (callback != nullptr && *callback) (*callback)();
}

SyncEngine::SyncEngine(const HostProcessor* processor) : mProcessor(processor) {
  if (processor != nullptr) {
    const ikit::ITimeInfo& info = processor->HostTimeInfo();
    mSampleRate = processor->HostSampleRate();
    mTempo = info.mTempo;
    mSamplesPerBeat = SamplesPerBeatOf(mSampleRate, mTempo);
    mSamplePos = info.mSamplePos;
  }
  // Seeding the watches with the starting values keeps the first block from reporting a change
  // unless something differs from what the constructor read.
  mSpbWatch.previous = mSamplesPerBeat;
  mRateWatch.previous = mSampleRate;
  mTempoWatch.previous = mTempo;
  mBeatsPerSample = mSamplesPerBeat > 0.0 ? 1.0 / mSamplesPerBeat : 0.0;
  SamplesPerBeat.store(mSamplesPerBeat, std::memory_order_relaxed);
  SampleRate.store(mSampleRate, std::memory_order_relaxed);
}

void SyncEngine::PublishRate(double rate) noexcept {
  // Written as a negated comparison so that NaN is refused too.
  if (!(rate > 0.0)) return;
  const double old = SampleRate.exchange(rate, std::memory_order_relaxed);
  const double beat = SamplesPerBeat.load(std::memory_order_relaxed);
  // Scaling by the rate ratio keeps the tempo: 22050 samples per beat at 44100 Hz become 44100 at
  // 88200 Hz.
  if (old > 0.0 && beat > 0.0) SamplesPerBeat.store(beat * rate / old, std::memory_order_relaxed);
}

double SyncEngine::Update(const ikit::ITimeInfo& info, int sampleIndex) noexcept {
  // These are cleared on every call, so they last one sample; the watch and loop flags change only
  // at sample 0 and hold for the block.
  mJumpPos = kNone;
  mStarted = mStopped = mJumped = false;

  if (sampleIndex == 0) {
    mTimeInfo.Publish(info);
    if (mProcessor != nullptr) mSampleRate = mProcessor->HostSampleRate();
    mSamplesPerBeat = SamplesPerBeatOf(mSampleRate, info.mTempo);
    SamplesPerBeat.store(mSamplesPerBeat, std::memory_order_relaxed);
    SampleRate.store(mSampleRate, std::memory_order_relaxed);

    mRunning = info.mTransportIsRunning;
    // While stopped, the block start keeps its last running value.
    if (mRunning) mBlockStartPPQ = info.mPPQPos;
    // A tempo of 0 gives no samples per beat; the position then stands still
    // instead of running to infinity.
    mBeatsPerSample = mSamplesPerBeat > 0.0 ? 1.0 / mSamplesPerBeat : 0.0;
    mTempo = info.mTempo;
    mLoop = info.mTransportLoopEnabled;
    mCycleStart = info.mCycleStart;
    mCycleEnd = info.mCycleEnd;

    mTempoWatch.Update(mTempo);
    // A tempo change reaches the callback through samples per beat. A rate change at a steady
    // positive tempo alters both watched values, so the callback then runs twice.
    if (mSpbWatch.Update(mSamplesPerBeat)) Call(mOnTimingChange);
    if (mRateWatch.Update(mSampleRate)) Call(mOnTimingChange);

    if (mRunning != mPrevRunning) {
      if (mRunning) {
        mStarted = true;
        Call(mOnStart);
      } else {
        mStopped = true;
        Call(mOnStop);
      }
    }
    mPrevRunning = mRunning;

    mLoopOn = mLoopOff = false;
    if (mLoop != mPrevLoop) (mLoop ? mLoopOn : mLoopOff) = true;
    mPrevLoop = mLoop;

    mInsideCycle = mBlockStartPPQ >= mCycleStart && mBlockStartPPQ <= mCycleEnd;
    // mPredictedPPQ still holds the previous sample's position here, so steady playback differs by
    // about one sample; more than ten samples counts as a jump.
    if (mRunning && std::fabs(mBlockStartPPQ - mPredictedPPQ) > 10.0 * mBeatsPerSample) mJumpPos = mBlockStartPPQ;
  }

  if (mRunning) {
    // Computed from the block start instead of summed up, so rounding errors do not build up
    // across the block.
    mPredictedPPQ = sampleIndex * mBeatsPerSample + mBlockStartPPQ;
    if (mLoop && mInsideCycle && mPredictedPPQ > mCycleEnd) {
      // mCycleCounter counts the samples since the wrap: the first one past the end lands on
      // mCycleStart and reports the jump, later ones continue from there.
      mPredictedPPQ = mCycleCounter * mBeatsPerSample + mCycleStart;
      if (mCycleCounter == 0) mJumpPos = mCycleStart;
      ++mCycleCounter;
    } else {
      mCycleCounter = 0;
    }
  } else {
    // The position runs on from its last value while the transport is stopped, one sample per
    // call.
    mPredictedPPQ += mBeatsPerSample;
    mCycleCounter = 0;
  }
  mSamplePos = std::round(mPredictedPPQ * mSamplesPerBeat);
  if (mJumpPos != kNone) mJumped = true;
  return mSamplePos;
}

double SyncEngine::SamplesToNextGrid(double gridLength, double time, double offset) const noexcept {
  double t = time == kNone ? mSamplePos : time;
  if (offset != kNone) t -= offset;
  const double n = std::floor(t / gridLength);
  const double line = std::floor(n * gridLength);
  return line - t >= 0.0 ? line - t : std::floor((n + 1.0) * gridLength) - t;
}

}  // namespace VELMOR
