// VELMOR::SyncEngine: follows the host transport on the audio thread and publishes the
// process-wide sample rate and samples per beat. Thread: the two statics are written on the
// audio thread (any sync engine) and read from any thread. Owns nothing else yet.
#pragma once

#include <atomic>

namespace VELMOR {

class SyncEngine
{
public:
  // Last sample rate (Hz) and samples per beat seen by any sync engine; 0 until the first
  // engine is constructed. Samples per beat is 0 while the host tempo is not positive, so
  // readers must not divide by it unguarded. Relaxed atomics: readers accept a value that is
  // one block old, and the foundation's unit helpers read them without linking the engine.
  static inline std::atomic<double> SampleRate{0.0};
  static inline std::atomic<double> SamplesPerBeat{0.0};
};

} // namespace VELMOR
