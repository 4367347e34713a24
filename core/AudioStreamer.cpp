// The range selector's preview player.
// Thread: ui (Publish), audio (Process).
#include "core/AudioStreamer.h"

namespace VELMOR::AudioStreamer {

void Player::Publish(const std::vector<double>& left, const std::vector<double>& right) {
  const auto target = static_cast<size_t>(mSlots.Index(SlotRotation::kTarget));
  mLeft[target] = left;
  mRight[target] = right.empty() ? left : right;
  mSlots.Publish();
  StartRequest.store(true, std::memory_order_release);
}

void Player::Start(int64_t nowNs) noexcept {
  Pause.store(false, std::memory_order_relaxed);
  mLastStartNs = nowNs;
  const bool leftDone = !mLeftPlayer.IsPlaying() && !mLeftPlayer.IsFading();
  for (BufferPlayer* player : {&mLeftPlayer, &mRightPlayer}) {
    if (!leftDone && (player->IsPlaying() || player->IsFading())) {
      // Out over 100 values, then from the start.
      player->SetSource(nullptr, 1.0, kRestartFade);
      player->RestartRequest = true;
    } else {
      player->Restart();
    }
  }
  StartRequest.store(false, std::memory_order_relaxed);
}

void Player::Process(double& left, double& right, int64_t nowNs) noexcept {
  if (!Active.load(std::memory_order_relaxed)) return;
  // 2. A new cut: both players switch to it (a crossfade while one sounds).
  const int slot = mSlots.ClaimReady();
  if (slot >= 0) {
    mLeftPlayer.SetSource(&mLeft[static_cast<size_t>(slot)], 1.0, 0);
    mRightPlayer.SetSource(&mRight[static_cast<size_t>(slot)], 1.0, 0);
    mSlots.FinishTakeOver();
    mHasCut = true;
  }
  if (!mHasCut) return;
  // 3. Looping: a finished preview starts again 500 ms after its last start.
  if (!StartRequest.load(std::memory_order_acquire)) {
    const bool finished = !mLeftPlayer.IsPlaying() && !mLeftPlayer.IsFading();
    const bool waited = mLastStartNs == 0 || static_cast<double>(nowNs - mLastStartNs) >= kRestartPeriodMs * 1e6;
    if (finished && Loop.load(std::memory_order_relaxed) && !Pause.load(std::memory_order_relaxed) && waited)
      StartRequest.store(true, std::memory_order_relaxed);
  }
  // 4. Start.
  if (StartRequest.load(std::memory_order_relaxed)) Start(nowNs);
  // 5. Output.
  const double gain = static_cast<double>(Gain.load(std::memory_order_relaxed));
  left = mLeftPlayer.Next() * gain;
  right = mRightPlayer.Next() * gain;
}

}  // namespace VELMOR::AudioStreamer
