// DeviceHost: what a device asks of the plug-in instance it belongs to,
// beside the chain it sits in: the instance's sample library, the global
// phase and concert pitch its oscillators read, the length adaption a new
// sampler starts with, and the report of a file that did not load. What
// its frame on screen asks is the frame host's (engine/FrameHost.h).
// Every device is handed its instance's host when it is built, so that two
// instances in one process never reach each other's. This class itself
// answers as an instance without any of these does (no library, the
// oscillator's own phase and 440 Hz); the plug-in instance's core derives
// the one its chains hand to their devices.
// Thread: ui. Owns nothing; None() holds no state.
#pragma once

#include <filesystem>
#include <string>

namespace VELMOR {

class SampleLibrary;

class DeviceHost {
 public:
  // The instance's settings an oscillator reads (each may be null): the
  // global phase ("UseGlobalPhase", "GPhaseStartPerc", "GPhaseStartInverted")
  // and the concert pitch A4 of the instance's tuning. Null fields: the
  // oscillator's own phase start and 440 Hz.
  struct OscillatorSettings {
    const bool* useGlobalPhase = nullptr;
    double* globalPhaseStart = nullptr;  // scaled with the oscillator's own in ScaleInTime
    const bool* globalPhaseInverted = nullptr;
    const double* referenceA4 = nullptr;
  };

  DeviceHost() = default;
  virtual ~DeviceHost() = default;
  DeviceHost(const DeviceHost&) = delete;
  DeviceHost& operator=(const DeviceHost&) = delete;

  // The host of devices built without one.
  static DeviceHost& None();

  // The instance's sample library (samplers find their samples by id in
  // it, wave tables store designed waves in it); null: none.
  virtual SampleLibrary* Library() { return nullptr; }
  virtual OscillatorSettings Oscillators() { return {}; }

  // The length adaption a new sampler's browser starts with (0 Keep, 1 Extend, 2 Fit).
  virtual int DefaultSampleBrowserMode() const { return 0; }
  // An audio file the user chose (a sampler's browser or clipboard button)
  // did not load: the instance tells the user the reader's reason.
  virtual void FileRefused(const std::filesystem::path& file, const std::string& reason) {}
};

}  // namespace VELMOR
