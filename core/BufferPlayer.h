// BufferPlayer: plays one channel of a finished buffer of doubles, one value
// per call, and makes every change of buffer click-free with a short linear
// crossfade that it computes once and then plays out. The note playback uses
// one per output channel, the sample preview two.
//
// States:
//   idle      position outside the source (a fresh player sits at kIdle):
//             Next returns 0
//   playing   position inside the source: Next returns source / scale
//             (as source x (1 / scale), which may differ in the last bit)
//   fading    a crossfade runs; it always plays out before source values are
//             read again
// Requests set by the caller before the next Next():
//   RewindRequest   position 0 at once (ignored while RestartRequest is set)
//   RestartRequest  position 0 once no crossfade runs, also from idle (a
//                   note-on: SetSource(nullptr, 1, 100) fades the sound out,
//                   then the kick starts again without a fade-in)
//
// Positions are 64-bit; an index outside the source reads as silence.
// Storage for the played copy and the crossfades is made by the constructor
// and Prepare, never while playing: a source longer than the played capacity
// is played whole but copied only up to the capacity, and a crossfade longer
// than its capacity is shortened to it (and counted).
//
// Thread: audio for SetSource, Next and the requests (one thread plays a
// player: the note playback and the sample preview both play there); setup
// for the constructor, Prepare and SetDefaultCrossfadeLength, never while
// playing.
// Owns its played copy and crossfade buffers; the source belongs to the
// caller, who keeps it alive while it is set.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace VELMOR {

class BufferPlayer {
 public:
  using Buffer = std::vector<double>;
  static constexpr int64_t kIdle = std::numeric_limits<int64_t>::max();
  static constexpr int32_t kDefaultCrossfadeLength = 1000;

  // Default crossfade length kDefaultCrossfadeLength and storage for such a
  // crossfade; no played copy until Prepare asks for one.
  BufferPlayer();

  // Storage for a played copy of up to maxSourceLength values and crossfades
  // of up to maxCrossfadeLength values (neither ever shrinks).
  void Prepare(int64_t maxSourceLength, int32_t maxCrossfadeLength);
  // Used when a crossfade comes without a length; storage grows to hold it.
  void SetDefaultCrossfadeLength(int32_t length);

  // Switches to `source` (or, with null, fades out over `length` values,
  // keeping the old source). A scale of 0 counts as 1. An idle player with no
  // crossfade running switches at once; otherwise a crossfade of `length`
  // values (0 or less: the default length) blends from the current sound to
  // the new source at the same positions.
  void SetSource(const Buffer* source, double scale, int32_t length) noexcept;
  // At once: any crossfade is dropped and the next value is the source's
  // first (a note that restarts the kick). Without a source the player
  // stays idle, so a source set later does not start by itself.
  void Restart() noexcept;
  // The next value. With no source: 0, and nothing changes.
  double Next() noexcept;
  // How many of the next values Next would take plainly, the position being
  // all that changes (no crossfade, request or loop; values from the source
  // while inside it, 0 while idle); 0 when the next one needs Next.
  int64_t SteadyRun() const noexcept;
  // Next for a player within a steady run (the same value and changes).
  double NextSteady() noexcept {
    if (mSource == nullptr) return 0.0;
    double value = 0.0;
    if (Inside(mSource, mPosition, 0)) {
      value = (*mSource)[static_cast<size_t>(mPosition)] * mGain;
      if (mPosition < mPlayedSize) mPlayed[static_cast<size_t>(mPosition)] = value;
    }
    Advance();
    mLastValue = value;
    return value;
  }

  // `count` (at most SteadyRun()) NextSteady calls at once, each value
  // handed on as write(i, value), i = 0 .. count - 1 in order.
  template <class Write>
  void PlaySteady(int64_t count, Write&& write) noexcept {
    if (count <= 0) return;
    if (mSource == nullptr || !Inside(mSource, mPosition, 0)) {
      // Idle: silence, and a position past the end moves on.
      for (int64_t i = 0; i < count; ++i) write(i, 0.0);
      if (mSource == nullptr) return;
      if (mPosition != kIdle) mPosition += count;
      mLastValue = 0.0;
      return;
    }
    // Inside the source for the whole run (SteadyRun ends it at the end).
    const double* source = mSource->data() + mPosition;
    const double gain = mGain;
    const int64_t copied = std::clamp<int64_t>(mPlayedSize - mPosition, 0, count);
    int64_t i = 0;
    if (copied > 0) {
      double* played = mPlayed.data() + mPosition;
      for (; i < copied; ++i) {
        const double value = source[i] * gain;
        played[i] = value;
        write(i, value);
      }
    }
    for (; i < count; ++i) write(i, source[i] * gain);
    mLastValue = source[count - 1] * gain;
    mPosition += count;
  }

  // PlaySteady writing out[i] = std::clamp(value x level, -limit, limit) for
  // each value, two values at a time (the same numbers).
  void PlaySteadyScaled(int64_t count, double* out, double level, double limit) noexcept;
  // The same with a level per value, levels[i].
  void PlaySteadyLevels(int64_t count, double* out, const double* levels, double limit) noexcept;

  bool Loop = false;  // a position that ran outside the source returns to 0
  bool RewindRequest = false;
  bool RestartRequest = false;

  const Buffer* Source() const noexcept { return mSource; }
  double Scale() const noexcept { return mScale; }
  int64_t Position() const noexcept { return mPosition; }
  bool IsPlaying() const noexcept { return Inside(mSource, mPosition, 0); }
  bool IsFading() const noexcept { return mFading; }
  double LastValue() const noexcept { return mLastValue; }
  int32_t DefaultCrossfadeLength() const noexcept { return mDefaultCrossfadeLength; }
  // Every value read from the source so far, at its position (values past
  // the played capacity are not kept).
  std::span<const double> Played() const noexcept { return {mPlayed.data(), static_cast<size_t>(mPlayedSize)}; }
  // Crossfade values dropped because a crossfade was longer than its storage.
  int64_t ShortenedCrossfadeValues() const noexcept { return mShortened; }

 private:
  // Whether position + offset indexes the buffer (no overflow for any
  // position, kIdle included).
  template <class Levels>
  void PlayLeveled(int64_t count, double* out, Levels levels, double limit) noexcept;

  static bool Inside(const Buffer* buffer, int64_t position, int64_t offset) noexcept {
    if (buffer == nullptr || position < 0 || offset < 0) return false;
    const int64_t size = static_cast<int64_t>(buffer->size());
    return position < size && offset < size - position;
  }
  static double ValueAt(const Buffer* buffer, int64_t position, int64_t offset) noexcept;
  void Advance() noexcept {
    if (mPosition != kIdle) ++mPosition;
  }

  const Buffer* mSource = nullptr;
  int32_t mDefaultCrossfadeLength = kDefaultCrossfadeLength;
  Buffer mPlayed;  // storage; the used part is mPlayedSize values
  int64_t mPlayedSize = 0;
  double mLastValue = 0.0;
  Buffer mCrossfade;  // storage; the running crossfade is mCrossfadeLength values
  int32_t mCrossfadeLength = 0;
  Buffer mPrevious;  // the interrupted crossfade, copied when a new one starts
  int64_t mPosition = kIdle;
  int32_t mCrossfadePosition = 0;
  bool mFading = false;
  double mScale = 1.0;
  double mGain = 1.0;  // 1 / mScale: a source value is played times it
  int64_t mShortened = 0;
};

}  // namespace VELMOR
