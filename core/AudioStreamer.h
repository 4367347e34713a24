// VELMOR::AudioStreamer::Player: the range selector's preview of a cut
// selection through the plug-in's output. The user-interface thread hands
// over each cut (left and right) through one lock-free single-producer /
// single-consumer rotation of three buffers per channel (render/SlotRotation:
// it writes only the target slot and publishes with release; the audio
// thread claims the ready slot with acquire, hands it to its two buffer
// players and finishes the take-over), so the buffer the audio thread plays
// is never the one being written. Old buffers are reused or freed by the next
// Publish on the user-interface thread.
//
// Per output sample (Process): a new cut is taken over (crossfade while one
// sounds); a start request restarts the preview (a sounding player fades
// its old sound out over 100 values, a finished one rewinds); with looping
// on, a finished preview restarts once 500 ms have passed since its last
// start; while active and holding a cut the preview replaces the sample's
// left and right values by its own times the gain.
//
// Thread: ui for Publish; audio for Process; the atomics from any thread.
// Owns its buffers and players.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "core/BufferPlayer.h"
#include "render/SlotRotation.h"

namespace VELMOR::AudioStreamer {

class Player {
 public:
  static constexpr double kRestartPeriodMs = 500.0;
  static constexpr int32_t kRestartFade = 100;

  // ui: copies a cut into the target buffers (right empty: the left again),
  // publishes it and asks for a start.
  void Publish(const std::vector<double>& left, const std::vector<double>& right);

  // audio: one output sample at the steady clock's nowNs (nanoseconds; 0
  // never counts as a start time).
  void Process(double& left, double& right, int64_t nowNs) noexcept;

  std::atomic<bool> Active{false};
  std::atomic<bool> Loop{false};
  std::atomic<bool> StartRequest{false};
  std::atomic<bool> Pause{false};
  std::atomic<float> Gain{1.0f};

  // Audio-side state, for tests (read on the audio thread or while it is not playing).
  const BufferPlayer& LeftPlayer() const noexcept { return mLeftPlayer; }
  const BufferPlayer& RightPlayer() const noexcept { return mRightPlayer; }

 private:
  void Start(int64_t nowNs) noexcept;

  SlotRotation mSlots;
  std::array<std::vector<double>, 3> mLeft, mRight;
  bool mHasCut = false;  // a cut was taken over
  BufferPlayer mLeftPlayer, mRightPlayer;
  int64_t mLastStartNs = 0;
};

}  // namespace VELMOR::AudioStreamer
