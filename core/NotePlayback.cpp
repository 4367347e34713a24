// The per-sample playback of the main chain's result.
// Thread: audio (Process), ui (ResultPublished), setup (constructor).
#include "core/NotePlayback.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/AudioStreamer.h"
#include "core/MidiEngine.h"
#include "core/NoteEnvelopeDsp.h"

namespace VELMOR {

NotePlayback::NotePlayback() {
  mFade.SetRange(0.0, 1.0);
  mFade.SetValue(0.0);
  mFade.SetTarget(1.0);
  mFade.SetTime(kFadeInMs);
  mFade.threshold = 1e-9;
}

void NotePlayback::ResultPublished(bool audition) noexcept {
  FadeActive.store(true, std::memory_order_relaxed);
  if (audition) RestartPlayback.store(true, std::memory_order_release);
}

void NotePlayback::TakeOver() noexcept {
  if (Source == nullptr) return;
  const int slot = Source->ClaimResult();
  if (slot < 0) return;
  double scale = 1.0;
  if (Limiter.load(std::memory_order_relaxed)) scale = PublishedPeak.load(std::memory_order_acquire);
  if (!(scale > 0.0) || !std::isfinite(scale)) scale = 1.0;  // silence (or a broken peak) plays unchanged
  // The players read the old playing buffers here for the last time: each
  // crossfade is copied before the take-over finishes.
  mLeft.SetSource(Source->Left(slot), scale, 0);
  mRight.SetSource(Source->Right(slot), scale, 0);
  Source->FinishTakeOver();
}

void NotePlayback::Trigger(bool noteOn) noexcept {
  if (Envelope != nullptr) Envelope->Trigger();
  if (noteOn) {
    // A note restarts the kick at once, dropping any crossfade.
    mLeft.Restart();
    mRight.Restart();
  } else if (Idle(mLeft)) {
    // From the start with the next value (after a crossfade that still runs).
    mLeft.RestartRequest = true;
    mRight.RestartRequest = true;
  } else {
    // An audition while the kick sounds: out over 100 values, then from the start.
    for (BufferPlayer* player : {&mLeft, &mRight}) {
      if (!Idle(*player)) player->SetSource(nullptr, 1.0, kAuditionFade);
      player->RestartRequest = true;
    }
  }
  // A note starts the kick at its first sample: nothing sounding is cut, so
  // the start-up fade has nothing left to soften. The first note after the
  // first result plays at the level every later one does (a host that plays
  // at once hears what one that waited hears). A note with no result yet
  // keeps the fade for the result that arrives in the middle of it.
  if (noteOn && mLeft.Source() != nullptr) mFade.value = mFade.target;
  mVelocity = kFullVelocity;
  if (noteOn && Midi != nullptr) mVelocity = std::clamp(static_cast<double>(Midi->LastStartedVelocity()), 0.0, 127.0);
  mVelocityFactor = mVelocity / kFullVelocity;
}

void NotePlayback::FadeOutAtEnd(BufferPlayer& player) noexcept {
  const std::vector<double>* source = player.Source();
  if (source == nullptr || player.IsFading() || player.RestartRequest) return;
  const int64_t size = static_cast<int64_t>(source->size());
  if (size > kEndFade && player.Position() == size - kEndFade) player.SetSource(nullptr, 1.0, kEndFade);
}

void NotePlayback::FindSteadyRun(double sampleRate) noexcept {
  mSteady = 0;
  const bool fadeActive = FadeActive.load(std::memory_order_relaxed);
  if (!(sampleRate > 0.0) || (fadeActive && mFade.value != mFade.target) || mGain.value != mGain.target) return;
  if (const AudioStreamer::Player* preview = Preview.load(std::memory_order_acquire);
      preview != nullptr && preview->Active.load(std::memory_order_relaxed))
    return;
  int64_t run = std::min(mLeft.SteadyRun(), mRight.SteadyRun());
  // A note envelope whose glides have settled: the run takes its values one
  // by one from it, as the full step would.
  mSteadyEnvelope = Envelope != nullptr && Envelope->IsActive();
  if (mSteadyEnvelope) run = std::min(run, Envelope->SteadyRun(sampleRate));
  // The end-of-buffer fade starts at size - kEndFade: a full step runs there.
  for (const BufferPlayer* player : {&mLeft, &mRight}) {
    if (!player->IsPlaying()) continue;
    const int64_t fadeAt = static_cast<int64_t>(player->Source()->size()) - kEndFade;
    if (player->Position() <= fadeAt) run = std::min(run, fadeAt - player->Position());
  }
  mSteady = run;
  // As the full step forms it, with an envelope value of 1.
  mSteadyLevel = mGainFactor * mVelocityFactor * 1.0 * mFade.value;
  mSteadyRate = sampleRate;
  const std::vector<double>* playing = mLeft.Source();
  mSteadyPerValue = playing != nullptr && !playing->empty() ? 1.0 / static_cast<double>(playing->size()) : 0.0;
  mSteadyFadeActive = fadeActive;
}

int NotePlayback::SteadySpan(double sampleRate, int count) const noexcept {
  const AudioStreamer::Player* preview = Preview.load(std::memory_order_acquire);
  if (mSteady <= 0 || count <= 0 || sampleRate != mSteadyRate ||
      FadeActive.load(std::memory_order_relaxed) != mSteadyFadeActive ||
      RestartPlayback.load(std::memory_order_relaxed) || GainDb.load(std::memory_order_relaxed) != mGain.value ||
      (Source != nullptr && Source->ResultWaiting()) ||
      (preview != nullptr && preview->Active.load(std::memory_order_relaxed)) ||
      (mSteadyEnvelope && (Envelope == nullptr || Envelope->SteadyRun(sampleRate) <= 0)))
    return 0;
  int64_t span = std::min<int64_t>(mSteady, count);
  if (Midi != nullptr) span = std::min<int64_t>(span, Midi->QuietRun());
  return static_cast<int>(span);
}

void NotePlayback::PlaySteadyRun(int count, double* left, double* right, double level) noexcept {
  const auto drop = [](int64_t, double) noexcept {};
  if (left != nullptr) {
    mLeft.PlaySteadyScaled(count, left, level, kClamp);
  } else {
    mLeft.PlaySteady(count, drop);
  }
  if (right != nullptr) {
    mRight.PlaySteadyScaled(count, right, level, kClamp);
  } else {
    mRight.PlaySteady(count, drop);
  }
}

void NotePlayback::PlaySteadyEnvelope(int count, double* left, double* right) noexcept {
  // The levels as the full step forms them, with the envelope's values.
  const auto levelOf = [this](double envelope) { return mGainFactor * mVelocityFactor * envelope * mFade.value; };
  const auto play = [&](int at, int n, const double* levels, double level) {
    for (auto [player, out] : {std::pair{&mLeft, left}, std::pair{&mRight, right}}) {
      if (out == nullptr) {
        player->PlaySteady(n, [](int64_t, double) noexcept {});
      } else if (levels != nullptr) {
        player->PlaySteadyLevels(n, out + at, levels, kClamp);
      } else {
        player->PlaySteadyScaled(n, out + at, level, kClamp);
      }
    }
  };
  constexpr int kChunk = 256;
  double levels[kChunk];
  for (int done = 0; done < count;) {
    const int n = std::min(kChunk, count - done);
    const int varying = Envelope->SteadyValues(n, mSteadyRate, levels);
    for (int i = 0; i < varying; ++i) levels[i] = levelOf(levels[i]);
    play(done, varying, levels, 0.0);
    if (varying < n) {
      // One value from here to the end of the run.
      const double level = levelOf(levels[varying]);
      Envelope->SteadyValues(count - done - n, mSteadyRate, nullptr);
      play(done + varying, count - done - varying, nullptr, level);
      return;
    }
    done += n;
  }
}

void NotePlayback::PlaySteady(int sampleIndex, int count, double** outputs, int nOutputs) noexcept {
  // The same values as count full steps: only the players (and an
  // envelope's falling-edge smoothing) move.
  mSteady -= count;
  if (Midi != nullptr) Midi->SkipQuiet(count);
  double* left = outputs != nullptr && nOutputs >= 1 && outputs[0] != nullptr ? outputs[0] + sampleIndex : nullptr;
  double* right = outputs != nullptr && nOutputs >= 2 && outputs[1] != nullptr ? outputs[1] + sampleIndex : nullptr;
  const double level = mSteadyLevel;
  if (mSteadyEnvelope) {
    PlaySteadyEnvelope(count, left, right);
  } else if (count == 1) {
    // One sample (a call per sample): the players' inline step.
    const double l = mLeft.NextSteady() * level;
    const double r = mRight.NextSteady() * level;
    if (left != nullptr) *left = std::clamp(l, -kClamp, kClamp);
    if (right != nullptr) *right = std::clamp(r, -kClamp, kClamp);
  } else {
    PlaySteadyRun(count, left, right, level);
  }
  double position = 0.0;
  if (mSteadyPerValue > 0.0 && mLeft.Position() != BufferPlayer::kIdle) {
    position = std::min(static_cast<double>(mLeft.Position()) * mSteadyPerValue, 1.0);
  }
  PlayPosition.store(position, std::memory_order_relaxed);
}

int NotePlayback::ProcessSpan(int sampleIndex, int count, double** outputs, int nOutputs, double sampleRate) noexcept {
  if (count <= 0) return 0;
  const int steady = SteadySpan(sampleRate, count);
  if (steady > 0) {
    PlaySteady(sampleIndex, steady, outputs, nOutputs);
    return steady;
  }
  FullStep(sampleIndex, outputs, nOutputs, sampleRate);
  return 1;
}

void NotePlayback::FullStep(int sampleIndex, double** outputs, int nOutputs, double sampleRate) noexcept {
  mSteady = 0;

  // 1. The start-up fade, once the first result is out.
  if (FadeActive.load(std::memory_order_relaxed)) mFade.Process(sampleRate);

  // 2. Notes due at this sample.
  bool noteOn = false;
  bool noteOff = false;
  if (Midi != nullptr) {
    Midi->ProcessQueuedNotes(sampleIndex);
    noteOn = !Midi->Started().empty();
    noteOff = !Midi->Ended().empty();
  }

  // 3, 4. A new result.
  TakeOver();

  // 5. Note-off.
  if (noteOff && Envelope != nullptr) Envelope->NoteOff();

  // 6. Note-on or audition.
  bool restart = false;
  if (RestartPlayback.load(std::memory_order_relaxed))
    restart = RestartPlayback.exchange(false, std::memory_order_acquire);
  if (noteOn || restart) Trigger(noteOn);

  // 7. Note envelope.
  const double envelope = Envelope != nullptr ? Envelope->GetValue(sampleRate) : 1.0;

  // 8. The kick, faded out where it runs out of its buffer.
  FadeOutAtEnd(mLeft);
  FadeOutAtEnd(mRight);
  double left = mLeft.Next();
  double right = mRight.Next();

  // 9. Play position.
  double position = 0.0;
  const std::vector<double>* playing = mLeft.Source();
  if (playing != nullptr && !playing->empty() && mLeft.Position() != BufferPlayer::kIdle) {
    position = std::clamp(static_cast<double>(mLeft.Position()) / static_cast<double>(playing->size()), 0.0, 1.0);
  }
  PlayPosition.store(position, std::memory_order_relaxed);

  // 10. Gain, by fixed steps of 0.01 dB.
  mGain.SetTarget(GainDb.load(std::memory_order_relaxed));
  mGain.Step(kGainStep);
  if (mGain.value != mGainFactorDb) {
    mGainFactorDb = mGain.value;
    mGainFactor = std::pow(10.0, mGainFactorDb / 20.0);
  }

  // 11. Level.
  const double k = mGainFactor * mVelocityFactor * envelope * mFade.value;
  left *= k;
  right *= k;

  // 12. The sample preview, while it plays, in place of the kick.
  if (AudioStreamer::Player* preview = Preview.load(std::memory_order_acquire);
      preview != nullptr && preview->Active.load(std::memory_order_relaxed)) {
    preview->Gain.store(static_cast<float>(mGainFactor), std::memory_order_relaxed);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    preview->Process(left, right, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  }

  FindSteadyRun(sampleRate);

  // 13. Output.
  if (outputs == nullptr) return;
  if (nOutputs >= 1 && outputs[0] != nullptr) outputs[0][sampleIndex] = std::clamp(left, -kClamp, kClamp);
  if (nOutputs >= 2 && outputs[1] != nullptr) outputs[1][sampleIndex] = std::clamp(right, -kClamp, kClamp);
}

}  // namespace VELMOR
