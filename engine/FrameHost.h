// FrameHost: what the frames on screen ask of the plug-in instance whose
// editor shows them, beside what their devices ask (DeviceHost): what the
// main window shows (the range selector serving a sampler, the preset
// browser, the sample-to-devices panel), the folder a sample browser starts
// in, playing the kick once it is rendered, and the wave-table switch.
// Every device manager is handed its instance's frame host when it is built
// and gives it to the frames it builds (DeviceManager::Instance), so that
// two instances in one process never reach each other's. This class itself
// answers as an instance without any of these does (nothing shown, no
// folder, no switch); the main object derives the one its managers take.
// Thread: ui. Owns nothing; None() holds no state.
#pragma once

#include <filesystem>

namespace VELMOR {

class SamplerDevice;
class WaveTableSwitch;

class FrameHost {
 public:
  FrameHost() = default;
  virtual ~FrameHost() = default;
  FrameHost(const FrameHost&) = delete;
  FrameHost& operator=(const FrameHost&) = delete;

  // The host of managers built without one.
  static FrameHost& None();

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
  // The switch between the main and designer chains that oscillators and
  // distortions edit their waves through; null: no edit target, so finished
  // designer renders change no wave.
  virtual WaveTableSwitch* TableSwitch() { return nullptr; }
};

}  // namespace VELMOR
