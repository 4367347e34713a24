// VELMOR::NoteEnvelopeDsp: the audio part of the note envelope. A private
// five-point curve (start, attack peak, decay end, sustain end, release end)
// is placed from eleven smoothed values on every sample; a note-on starts
// attack, decay and sustain along it, a note-off blends from the level the
// note had into the curve's release segment. Switched off it passes the
// signal unchanged (level 1).
//
// Hand-over: SetADSR, SetHandles and SetOn write atomics (any thread, relaxed:
// each value is independent and glides); Trigger, NoteOff and GetValue read
// them on the audio thread, which alone touches the curve and the note state.
// Thread: audio for Trigger, NoteOff and GetValue; any for the setters.
// Owns its curve points (built once, never resized).
#pragma once

#include <array>
#include <atomic>

#include "render/SplinePoint.h"
#include "foundation/Smoothing.h"

namespace VELMOR {

class NoteEnvelopeDsp {
 public:
  static constexpr double kSpan = 1.0 / 3.0;          // share of the x axis of attack, decay and release
  static constexpr double kLongestMs = 4000.0;         // longest attack, decay and release
  static constexpr double kTimeExponent = 2.66;
  static constexpr double kGap = 1e-6;                 // smallest gap between tagged points
  static constexpr double kSmoothingMs = 100.0;
  static constexpr double kFallMs = 0.5;               // falling-edge smoothing of the output

  NoteEnvelopeDsp();
  NoteEnvelopeDsp(const NoteEnvelopeDsp&) = delete;
  NoteEnvelopeDsp& operator=(const NoteEnvelopeDsp&) = delete;

  // Normalised stage positions 0..1 (a knob's value / 100 or a host
  // parameter's normalised value).
  void SetADSR(double attack, double decay, double sustain, double release) noexcept;
  // The handles of the attack, decay and release segments (x, y each).
  void SetHandles(const std::array<double, 6>& handles) noexcept;
  // Requested on flag; the active flag takes it at the next note-on.
  void SetOn(bool on) noexcept { mRequestedOn.store(on, std::memory_order_relaxed); }
  bool IsOnRequested() const noexcept { return mRequestedOn.load(std::memory_order_relaxed); }
  // Audio: the switch as the last trigger applied it (off: every value is 1).
  bool IsActive() const noexcept { return mActiveOn; }

  void Trigger() noexcept;
  void NoteOff() noexcept;
  // The level 0..1 for the current sample; advances one sample. 0 for a rate
  // that is not positive; 1 while the envelope is off.
  double GetValue(double sampleRate) noexcept;

  // Stage time in ms of a normalised position.
  static double StageMs(double position) noexcept;

 private:
  void Place(const double* m) noexcept;
  // The curve's value at x (cached for a repeated x while the curve stays placed).
  double CurveAt(double x) noexcept;

  SplinePointList mPoints;  // start, tags 0..3
  std::array<std::atomic<double>, 11> mTargets{};
  std::array<std::atomic<double>, 6> mHandles{};
  std::array<SmoothedValue, 11> mSmooth;
  std::atomic<bool> mRequestedOn{false};
  bool mActiveOn = false;
  bool mGate = true;
  int mSamples = 0;
  double mElapsedMs = 0.0;
  double mReleaseStartMs = 0.0;
  double mHeld = 0.0;
  double mPrevious = 0.0;
  double mFallRate = 0.0;  // the rate mFallQ was computed for
  double mFallQ = 0.0;
  // The smoothed values the curve was last placed from and what followed.
  std::array<double, 11> mPlacedFrom{};
  bool mPlaced = false;
  double mTa = 0.0, mTd = 0.0, mTr = 0.0;  // attack, decay and release in ms
  bool mCurveAtValid = false;
  double mCurveAtX = 0.0;
  double mCurveAtValue = 0.0;
};

}  // namespace VELMOR
