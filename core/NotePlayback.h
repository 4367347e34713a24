// VELMOR::NotePlayback: the main object's per-sample playback of the main
// chain's finished render. Once per sample it steps the MIDI engine, takes a
// newly published result over (a crossfade of 1000 values while the kick
// sounds, a plain switch while it is idle), restarts the kick on a note-on or
// an audition request, and writes the kick times velocity, note envelope,
// ramped gain and start-up fade (which a note-on that finds a result ends at
// once), clamped to +-1.2, to one or two outputs.
//
// The results arrive through a Feed: three buffers per channel whose roles
// (render target, ready, playing) rotate lock-free (render/SlotRotation); the
// audio thread claims the ready result (acquire), hands it to its players and
// finishes the take-over, after which it reads only the playing buffers. The
// old playing buffers go back to the user-interface side, which frees or
// reuses them; nothing here allocates, frees, locks or logs.
//
// Where the kick runs out of its buffer it never steps to zero from a loud
// value: the last kEndFade values of a buffer are faded to silence as they
// are played.
//
// Thread: audio for Process; the atomics are written from any thread (gain
// by the host-parameter path, the rest by the ui thread); setup for the
// constructor. Owns its two players; the feed, the MIDI engine and the note
// envelope belong to the main object.
#pragma once

#include <atomic>
#include <vector>

#include "core/BufferPlayer.h"
#include "foundation/Smoothing.h"

namespace VELMOR {

class MidiEngine;
class NoteEnvelopeDsp;
namespace AudioStreamer {
class Player;
}

class NotePlayback {
 public:
  // The main chain's results as the audio thread sees them.
  class Feed {
   public:
    virtual ~Feed() = default;
    // The slot of a newly published result, pinned until FinishTakeOver; -1
    // when nothing new is ready.
    virtual int ClaimResult() noexcept = 0;
    virtual const std::vector<double>* Left(int slot) const noexcept = 0;
    virtual const std::vector<double>* Right(int slot) const noexcept = 0;
    virtual void FinishTakeOver() noexcept = 0;
    // Whether a result may wait (a cheap look before ClaimResult; a feed
    // that cannot tell answers true).
    virtual bool ResultWaiting() const noexcept { return true; }
  };

  static constexpr double kClamp = 1.2;
  static constexpr float kGainStep = 0.01f;  // dB per sample
  static constexpr double kFadeInMs = 100.0;
  static constexpr int kAuditionFade = 100;  // values
  static constexpr int kEndFade = 100;       // values
  static constexpr double kFullVelocity = 127.0;

  NotePlayback();
  NotePlayback(const NotePlayback&) = delete;
  NotePlayback& operator=(const NotePlayback&) = delete;

  // One sample: output channel 0 when nOutputs >= 1, channel 1 when >= 2.
  void Process(int sampleIndex, double** outputs, int nOutputs, double sampleRate) noexcept {
    ProcessSpan(sampleIndex, 1, outputs, nOutputs, sampleRate);
  }
  // Sample sampleIndex as Process plays it, and with it as many of the next
  // (count in all at most) as play alike: no MIDI step due, no result
  // waiting, nothing moving but the players. Returns how many samples it
  // wrote (1 or more when count is). The checks of other threads' values
  // run once per call, the span itself as one loop.
  int ProcessSpan(int sampleIndex, int count, double** outputs, int nOutputs, double sampleRate) noexcept;
  // Samples sampleIndex .. sampleIndex + count - 1, span by span.
  void ProcessBlock(int sampleIndex, int count, double** outputs, int nOutputs, double sampleRate) noexcept {
    while (count > 0) {
      const int n = ProcessSpan(sampleIndex, count, outputs, nOutputs, sampleRate);
      sampleIndex += n;
      count -= n;
    }
  }

  // ui: a result was published; the fade-in runs from now on and, with an
  // audition waiting, the kick plays from its start.
  void ResultPublished(bool audition) noexcept;

  Feed* Source = nullptr;
  MidiEngine* Midi = nullptr;
  NoteEnvelopeDsp* Envelope = nullptr;       // none: level 1
  // The range selector's preview, replacing the kick while it plays; set
  // when the editor side is built, which may be while the audio thread runs.
  std::atomic<AudioStreamer::Player*> Preview{nullptr};

  std::atomic<double> GainDb{0.0};           // target of the gain ramp (-20..10)
  std::atomic<bool> Limiter{true};           // a taken-over result plays divided by its peak
  std::atomic<double> PublishedPeak{0.0};    // of the last published result
  std::atomic<bool> FadeActive{false};       // raised by the first publication
  std::atomic<bool> RestartPlayback{false};  // an audition: play from the start without a note
  std::atomic<double> PlayPosition{0.0};     // 0..1 of the buffer, for the user interface

  // Audio-side state, for tests and the benchmark (read on the audio thread
  // or while it is not playing).
  const BufferPlayer& LeftPlayer() const noexcept { return mLeft; }
  const BufferPlayer& RightPlayer() const noexcept { return mRight; }
  double Velocity() const noexcept { return mVelocity; }
  double GainRampDb() const noexcept { return mGain.value; }
  double FadeValue() const noexcept { return mFade.value; }

 private:
  static bool Idle(const BufferPlayer& player) noexcept { return !player.IsPlaying() && !player.IsFading(); }
  void TakeOver() noexcept;
  // After a full step: how many of the next samples change nothing but the
  // players' positions (no fade, ramp or envelope moving, no crossfade or
  // end of buffer coming), and their level.
  void FindSteadyRun(double sampleRate) noexcept;
  // How many of at most `count` samples from here the steady run covers (0:
  // the next sample takes the full step).
  int SteadySpan(double sampleRate, int count) const noexcept;
  void PlaySteady(int sampleIndex, int count, double** outputs, int nOutputs) noexcept;
  void PlaySteadyRun(int count, double* left, double* right, double level) noexcept;
  void PlaySteadyEnvelope(int count, double* left, double* right) noexcept;
  void FullStep(int sampleIndex, double** outputs, int nOutputs, double sampleRate) noexcept;
  void Trigger(bool noteOn) noexcept;
  void FadeOutAtEnd(BufferPlayer& player) noexcept;

  BufferPlayer mLeft;
  BufferPlayer mRight;
  SmoothedValue mFade;
  LinearRamp mGain;
  double mGainFactorDb = 0.0;  // the ramp value mGainFactor belongs to
  double mGainFactor = 1.0;
  double mVelocity = kFullVelocity;
  double mVelocityFactor = 1.0;  // mVelocity / kFullVelocity
  // The steady run: samples left, their level factor, the rate and fade
  // switch it was found with.
  int64_t mSteady = 0;
  double mSteadyLevel = 0.0;
  double mSteadyRate = 0.0;
  double mSteadyPerValue = 0.0;  // 1 / the left buffer's length, for the play position
  bool mSteadyFadeActive = false;
  bool mSteadyEnvelope = false;  // the run follows an active note envelope's values
};

}  // namespace VELMOR
