// A stand-in for the main chain's results as the playback reads them: three
// buffers per channel in the same lock-free slot rotation the render
// processor uses. Publish plays the user-interface side (it fills the render
// target, which may allocate, and rotates it into the ready role).
// Thread: any (Publish plays ui on one thread, the Feed calls play audio on another).
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "core/NotePlayback.h"
#include "render/SlotRotation.h"

namespace apptest {

class FakeFeed : public VELMOR::NotePlayback::Feed {
 public:
  void Publish(std::vector<double> left, std::vector<double> right) {
    const int target = mRotation.Index(VELMOR::SlotRotation::kTarget);
    mLeft[static_cast<size_t>(target)] = std::move(left);
    mRight[static_cast<size_t>(target)] = std::move(right);
    mRotation.Publish();
  }
  void Publish(const std::vector<double>& both) { Publish(both, both); }

  int ClaimResult() noexcept override { return mRotation.ClaimReady(); }
  const std::vector<double>* Left(int slot) const noexcept override { return &mLeft[static_cast<size_t>(slot)]; }
  const std::vector<double>* Right(int slot) const noexcept override { return &mRight[static_cast<size_t>(slot)]; }
  void FinishTakeOver() noexcept override { mRotation.FinishTakeOver(); }
  // With alwaysWaiting the playback never takes its steady step.
  bool ResultWaiting() const noexcept override { return alwaysWaiting || mRotation.ResultReady(); }
  bool alwaysWaiting = false;

  bool Ready() const noexcept { return mRotation.ResultReady(); }

 private:
  VELMOR::SlotRotation mRotation;
  std::array<std::vector<double>, 3> mLeft;
  std::array<std::vector<double>, 3> mRight;
};

}  // namespace apptest
