// CoreDeviceHost: the plug-in instance's core as its devices see it
// (DeviceHost): its sample library, the global phase of its state and the
// concert pitch of its tuning that oscillators read, the length adaption a
// new sampler starts with, and the report of a file that did not load
// (logged; the editor side, when there is one, also shows it). The core
// builds its chains with it, so that every device of one instance asks that
// instance's core.
// Thread: ui. Owns nothing; the library, the state and the tuning are the
// core's.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "core/PlugState.h"
#include "core/Tuning.h"
#include "render/DeviceHost.h"

namespace VELMOR {

class CoreDeviceHost final : public DeviceHost {
 public:
  using RefusedFunction = std::function<void(const std::filesystem::path&, const std::string&)>;

  CoreDeviceHost(SampleLibrary& library, PlugState& state, const Tuning& tuning);

  SampleLibrary* Library() override { return &mLibrary; }
  OscillatorSettings Oscillators() override;
  int DefaultSampleBrowserMode() const override { return mState.Settings.DefaultSampleLengthAdaption; }
  void FileRefused(const std::filesystem::path& file, const std::string& reason) override {
    OnFileRefused(file, reason);
  }

  // What a refused file does: logs it (the editor side installs its report).
  RefusedFunction OnFileRefused;

 private:
  SampleLibrary& mLibrary;
  PlugState& mState;
  const Tuning& mTuning;
};

}  // namespace VELMOR
