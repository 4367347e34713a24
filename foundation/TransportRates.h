// VELMOR::TransportRates: the process-wide sample rate and samples per beat of
// the host transport, written by the sync engine (which publishes them under
// its own names, SyncEngine::SampleRate and SyncEngine::SamplesPerBeat) and
// read wherever samples and time are converted.
// Thread: any (written on audio, read anywhere). Owns the two values.
#pragma once

#include <atomic>

namespace VELMOR {

struct TransportRates
{
  // Last sample rate (Hz) and samples per beat seen by any sync engine; 0 until the first
  // engine is constructed. Samples per beat is 0 while the host tempo is not positive, so
  // readers must not divide by it unguarded. Relaxed atomics: readers accept a value that is
  // one block old.
  static inline std::atomic<double> SampleRate{0.0};
  static inline std::atomic<double> SamplesPerBeat{0.0};
};

} // namespace VELMOR
