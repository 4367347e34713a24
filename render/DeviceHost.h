// DeviceHost: what a device (its model and its frame) asks of the plug-in
// instance it belongs to, beside the chain it sits in: the instance's
// sample library, the global phase and concert pitch its oscillators read,
// the sampler's browser settings and what the main window shows (range
// selector, preset browser, conversion panel), the report of a file that did
// not load, and the wave-table switch.
// Every device is handed its instance's host when it is built, so that two
// instances in one process never reach each other's. This class itself
// answers as an instance without any of these does (no library, the
// oscillator's own phase and 440 Hz, nothing shown); the main object
// derives the one its chains hand to their devices.
// Thread: ui. Owns nothing; None() holds no state.
#pragma once

#include <filesystem>
#include <string>

namespace VELMOR {

class SampleLibrary;
class SamplerDevice;
class WaveTableSwitch;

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
  // The folder the sample browser starts in; empty: the browser's own fallback.
  virtual std::filesystem::path SampleFolder() const { return {}; }
  // Plays the kick once the render under way (or the next) has finished.
  virtual void PlayWhenRendered() {}
  // The main window's range selector serves a sampler.
  virtual bool RangeSelectorOpen() const { return false; }
  // Opens the range selector again on the sampler's (new) sample.
  virtual void ReopenRangeSelector(SamplerDevice& sampler) {}
  // The main window shows its preset browser (a sampler's folder and
  // converter buttons do nothing then).
  virtual bool PresetBrowserShown() const { return false; }
  // The sample-to-devices panel is open (a sampler's folder button does
  // nothing then, its converter button shows the finish mark).
  virtual bool ConverterPanelOpen() const { return false; }
  // An audio file the user chose (a sampler's browser or clipboard button)
  // did not load: the instance tells the user the reader's reason.
  virtual void FileRefused(const std::filesystem::path& file, const std::string& reason) {}

  // The switch between the main and designer chains that oscillators and
  // distortions edit their waves through; null: no edit target, so finished
  // designer renders change no wave.
  virtual WaveTableSwitch* TableSwitch() { return nullptr; }
};

}  // namespace VELMOR
