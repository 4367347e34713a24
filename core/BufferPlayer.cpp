// BufferPlayer: switching sources with crossfades and reading one value per
// call. Nothing here allocates, locks or logs once constructed and prepared.
// Thread: audio (or the one playing thread) for SetSource and Next; setup for
// the constructor and Prepare. Owns its crossfade and played storage.
#include "core/BufferPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VELMOR {

BufferPlayer::BufferPlayer()
    : mCrossfade(static_cast<size_t>(kDefaultCrossfadeLength), 0.0),
      mPrevious(static_cast<size_t>(kDefaultCrossfadeLength), 0.0) {}

void BufferPlayer::Prepare(int64_t maxSourceLength, int32_t maxCrossfadeLength) {
  if (maxSourceLength > static_cast<int64_t>(mPlayed.size())) mPlayed.resize(static_cast<size_t>(maxSourceLength));
  if (maxCrossfadeLength > static_cast<int32_t>(mCrossfade.size())) {
    mCrossfade.resize(static_cast<size_t>(maxCrossfadeLength));
    mPrevious.resize(static_cast<size_t>(maxCrossfadeLength));
  }
}

void BufferPlayer::SetDefaultCrossfadeLength(int32_t length) {
  mDefaultCrossfadeLength = std::max<int32_t>(1, length);
  Prepare(0, mDefaultCrossfadeLength);
}

double BufferPlayer::ValueAt(const Buffer* buffer, int64_t position, int64_t offset) noexcept {
  return Inside(buffer, position, offset) ? (*buffer)[static_cast<size_t>(position + offset)] : 0.0;
}

int64_t BufferPlayer::SteadyRun() const noexcept {
  constexpr int64_t kLong = std::numeric_limits<int32_t>::max();
  if (mFading || RewindRequest || RestartRequest || Loop) return 0;
  if (mSource == nullptr) return kLong;  // 0, and nothing changes
  // The played copy's size follows the source; an earlier Next set it.
  if (!mSource->empty() &&
      mPlayedSize != std::min<int64_t>(static_cast<int64_t>(mSource->size()), static_cast<int64_t>(mPlayed.size())))
    return 0;
  if (!Inside(mSource, mPosition, 0)) return kLong;  // idle: 0, and the position moves on
  return static_cast<int64_t>(mSource->size()) - mPosition;
}

void BufferPlayer::SetSource(const Buffer* source, double scale, int32_t length) noexcept {
  if (scale == 0.0) scale = 1.0;
  if (source != nullptr && !mFading && !Inside(mSource, mPosition, 0)) {
    mScale = scale;
    mGain = 1.0 / scale;
    mSource = source;
    // Idle stays idle: a longer source must not start where the old one ended.
    mPosition = kIdle;
    return;
  }

  const double oldScale = mScale;
  const bool wasFading = mFading;
  int32_t previousLength = 0;
  if (wasFading) {
    previousLength = mCrossfadeLength;
    std::copy_n(mCrossfade.begin(), previousLength, mPrevious.begin());
  }
  int32_t n = length > 0 ? length : mDefaultCrossfadeLength;
  const int32_t capacity = static_cast<int32_t>(mCrossfade.size());
  if (n > capacity) {
    mShortened += n - capacity;
    n = capacity;
  }
  for (int32_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    const int64_t previousIndex = static_cast<int64_t>(mCrossfadePosition) + i;
    const double oldValue = (wasFading && previousIndex < previousLength)
                                ? mPrevious[static_cast<size_t>(previousIndex)]
                                : ValueAt(mSource, mPosition, i) / oldScale;
    const double newValue = ValueAt(source, mPosition, i) / scale;
    mCrossfade[static_cast<size_t>(i)] = (1.0 - t) * oldValue + t * newValue;
  }
  mCrossfadeLength = n;
  if (source != nullptr) {
    mScale = scale;
    mGain = 1.0 / scale;
    mSource = source;
  }
  mCrossfadePosition = 0;
  mFading = true;
}

void BufferPlayer::Restart() noexcept {
  mFading = false;
  mCrossfadeLength = 0;
  mCrossfadePosition = 0;
  RestartRequest = false;
  RewindRequest = false;
  mPosition = mSource != nullptr ? 0 : kIdle;
}

double BufferPlayer::Next() noexcept {
  if (mSource == nullptr) return 0.0;
  if (!mSource->empty()) {
    mPlayedSize = std::min<int64_t>(static_cast<int64_t>(mSource->size()), static_cast<int64_t>(mPlayed.size()));
  }
  if (Loop && !Inside(mSource, mPosition, 0)) mPosition = 0;
  if (RewindRequest && !RestartRequest) {
    mPosition = 0;
    RewindRequest = false;
  }

  // A crossfade that the position ran out of is over: the player is idle.
  if (mFading && !Inside(mSource, mPosition, 0) && !RestartRequest) mFading = false;
  if (Inside(mSource, mPosition, 0) || RestartRequest) {
    if (mFading) {
      if (mCrossfadePosition < mCrossfadeLength) {
        const double value = mCrossfade[static_cast<size_t>(mCrossfadePosition)];
        ++mCrossfadePosition;
        // Played out: the player is idle or playing from the next call on.
        if (mCrossfadePosition >= mCrossfadeLength) mFading = false;
        Advance();
        mLastValue = value;
        return value;
      }
      mFading = false;
    }
    if (RestartRequest) {
      RestartRequest = false;
      mPosition = 0;
    }
  }
  // From here on a step like any of a steady run: the source's value while
  // inside it, 0 while idle.
  return NextSteady();
}

namespace {

// Two values at once (one SSE2 register); each lane gets exactly the scalar
// operations, so the numbers equal a value-by-value loop.
using Pair = double __attribute__((vector_size(16)));

// Values source[i] x gain of pair `at` into played (with Copy) and, times
// their levels and held like std::clamp, into out.
template <bool Copy>
[[gnu::always_inline]] inline void ScalePair(const double* source, double* played, double* out, int64_t at, Pair g,
                                             Pair l, Pair lo, Pair hi) noexcept {
  Pair value;
  std::memcpy(&value, source + at, sizeof value);
  value *= g;
  if constexpr (Copy) std::memcpy(played + at, &value, sizeof value);
  Pair v = value * l;
  v = v < lo ? lo : v;
  v = hi < v ? hi : v;
  std::memcpy(out + at, &v, sizeof v);
}

// The level of value i: one for all, or one per value.
struct OneLevel {
  double level;
  friend OneLevel Shifted(OneLevel l, int64_t) noexcept { return l; }
  Pair At(int64_t) const noexcept { return Pair{level, level}; }
  double operator[](int64_t) const noexcept { return level; }
};
struct EachLevel {
  const double* levels;
  friend EachLevel Shifted(EachLevel l, int64_t by) noexcept { return {l.levels + by}; }
  Pair At(int64_t i) const noexcept {
    Pair l;
    std::memcpy(&l, levels + i, sizeof l);
    return l;
  }
  double operator[](int64_t i) const noexcept { return levels[i]; }
};

// `count` values source[i] x gain into played (with Copy) and, times their
// levels and held like std::clamp, into out.
template <bool Copy, class Levels>
void ScaleInto(const double* source, double gain, double* played, double* out, int64_t count, Levels levels,
               double limit) noexcept {
  const Pair g = {gain, gain}, hi = {limit, limit}, lo = -hi;
  int64_t i = 0;
  for (; i + 4 <= count; i += 4) {
    ScalePair<Copy>(source, played, out, i, g, levels.At(i), lo, hi);
    ScalePair<Copy>(source, played, out, i + 2, g, levels.At(i + 2), lo, hi);
  }
  for (; i < count; ++i) {
    const double value = source[i] * gain;
    if constexpr (Copy) played[i] = value;
    out[i] = std::clamp(value * levels[i], -limit, limit);
  }
}

}  // namespace

template <class Levels>
void BufferPlayer::PlayLeveled(int64_t count, double* out, Levels levels, double limit) noexcept {
  if (count <= 0) return;
  if (mSource == nullptr || !Inside(mSource, mPosition, 0)) {
    // Idle: every value is the silence PlaySteady hands on.
    PlaySteady(count, [](int64_t, double) noexcept {});
    for (int64_t i = 0; i < count; ++i) out[i] = std::clamp(0.0 * levels[i], -limit, limit);
    return;
  }
  const double* source = mSource->data() + mPosition;
  const int64_t copied = std::clamp<int64_t>(mPlayedSize - mPosition, 0, count);
  if (copied > 0) ScaleInto<true>(source, mGain, mPlayed.data() + mPosition, out, copied, levels, limit);
  ScaleInto<false>(source + copied, mGain, nullptr, out + copied, count - copied, Shifted(levels, copied), limit);
  mLastValue = source[count - 1] * mGain;
  mPosition += count;
}

void BufferPlayer::PlaySteadyScaled(int64_t count, double* out, double level, double limit) noexcept {
  if (count > 0 && (mSource == nullptr || !Inside(mSource, mPosition, 0))) {
    // Idle: one value of silence for all.
    PlaySteady(count, [](int64_t, double) noexcept {});
    const double value = std::clamp(0.0 * level, -limit, limit);
    if (value == 0.0 && !std::signbit(value)) {
      std::memset(out, 0, static_cast<size_t>(count) * sizeof(double));  // all bits zero: +0.0
    } else {
      std::fill(out, out + count, value);
    }
    return;
  }
  PlayLeveled(count, out, OneLevel{level}, limit);
}

void BufferPlayer::PlaySteadyLevels(int64_t count, double* out, const double* levels, double limit) noexcept {
  PlayLeveled(count, out, EachLevel{levels}, limit);
}

}  // namespace VELMOR
