// The host transport at the current block, as the plug-in base's processor
// keeps it and the transport engine reads it.
// Thread: any (a value).
#pragma once

#include <cstdint>

namespace ikit {

// The host transport at the current block.
struct ITimeInfo {
  double mTempo = 120.0;  // beats per minute
  double mSamplePos = -1.0;
  double mPPQPos = -1.0;  // musical position, quarter notes
  double mLastBar = -1.0;
  double mCycleStart = -1.0;
  double mCycleEnd = -1.0;
  int32_t mNumerator = 4;
  int32_t mDenominator = 4;
  bool mTransportIsRunning = false;
  bool mTransportLoopEnabled = false;
};

}  // namespace ikit
