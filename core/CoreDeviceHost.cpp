// The core as its devices see it.
// Thread: ui.
#include "core/CoreDeviceHost.h"

#include "foundation/Files.h"
#include "foundation/Logger.h"

namespace VELMOR {

// Binds the core's library, state and tuning by reference, so all three must outlive this object,
// and installs a logging handler at once because FileRefused calls OnFileRefused without checking
// for an empty function.
CoreDeviceHost::CoreDeviceHost(SampleLibrary& library, PlugState& state, const Tuning& tuning)
    : OnFileRefused([](const std::filesystem::path& file, const std::string& reason) {
        Logger::LogWith([&] { return "[Thumpkin] file not loaded: " + WideToUtf8Text(file) + ": " + reason; });
      }),
      mLibrary(library),
      mState(state),
      mTuning(tuning) {}

// Hands out addresses rather than values, so a reader holding the settings sees later changes to
// the phase or A4 without asking again; the pointers last only as long as the state and tuning.
DeviceHost::OscillatorSettings CoreDeviceHost::Oscillators() {
  OscillatorSettings settings;
  settings.useGlobalPhase = &mState.UseGlobalPhase;
  settings.globalPhaseStart = &mState.GPhaseStartPerc;
  settings.globalPhaseInverted = &mState.GPhaseStartInverted;
  settings.referenceA4 = &mTuning.A4;
  return settings;
}

}  // namespace VELMOR
