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
#include <cstdint>

#include "foundation/Smoothing.h"
#include "render/BezierEvaluation.h"
#include "render/SplinePoint.h"

namespace VELMOR {

class NoteEnvelopeDsp {
 public:
  static constexpr double kSpan = 1.0 / 3.0;    // share of the x axis of attack, decay and release
  static constexpr double kLongestMs = 4000.0;  // longest attack, decay and release
  static constexpr double kTimeExponent = 2.66;
  static constexpr double kGap = 1e-6;  // smallest gap between tagged points
  static constexpr double kSmoothingMs = 100.0;
  static constexpr double kFallMs = 0.5;  // falling-edge smoothing of the output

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

  // How many of the next GetValue calls place nothing anew: no glide under
  // way, no target moved since the last call, the same rate (0 when the next
  // call must take the full step, or the envelope is off).
  int64_t SteadyRun(double sampleRate) const noexcept;
  // `count` (at most SteadyRun) GetValue calls at once: the same values into
  // levels[0 .. count - 1] and the same state afterwards. Returns from which
  // value on they are all alike, and every call after them gives that value
  // too while SteadyRun allows (count: none known alike). Once they are, the
  // levels may be null: the calls are only counted.
  int SteadyValues(int count, double sampleRate, double* levels) noexcept;

  // Stage time in ms of a normalised position.
  static double StageMs(double position) noexcept;

 private:
  void Place(const double* m) noexcept;
  // The curve's value at x (cached for a repeated x while the curve stays
  // placed): GetValueAt's value, from the segments' shapes kept since the
  // curve was placed.
  double CurveAt(double x) noexcept;
  // The envelope's value at time t (ms) before its smoothing: along the
  // attack and decay while the gate is open, else along the release. With
  // `holds`, whether the value stays the same from t on (the sustain, the
  // silence after the release; left alone otherwise).
  double StageValue(double t, bool* holds = nullptr) noexcept;
  // The falling-edge smoothing of one value (0..1) at `rate`.
  double Smoothed(double y, double rate) noexcept;
  // SteadyValues along the release: the values of up to `count` samples
  // into levels, its times, blends and curve values formed for runs of
  // samples at once; returns how many (0 outside the release, fewer where
  // the release ends and the value holds).
  int ReleaseSpan(int count, double rate, double* levels) noexcept;
  // Whether a step leaves the eleven smoothed values and targets as they are.
  bool GlidesSettled() const noexcept;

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
  std::array<BezierEvaluation::SegmentShape, 4> mShapes{};  // of the placed curve
  size_t mSegment = 0;                                      // the segment CurveAt read last
};

}  // namespace VELMOR
