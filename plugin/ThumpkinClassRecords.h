// The factory record and the one class record that the plug-in publishes:
// what the factory answers a host and what the bundle's moduleinfo.json
// repeats for hosts that scan without loading the library.
// Thread: any (built once per process, thread-safely). Owns nothing.
#pragma once

#include <cstdint>

#include "foundation/PluginConfig.h"
#include "platform/vst3/VstBase.h"

namespace ikit {

// The four-character codes that make the last eight bytes of the class id.
inline constexpr int32_t kThumpkinPlugCode = FourCharCode("TMPK");
inline constexpr int32_t kThumpkinMakerCode = FourCharCode("Vlmr");

const Steinberg::PClassInfo2& ThumpkinClassInfo();
const Steinberg::PFactoryInfo& ThumpkinFactoryInfo();

}  // namespace ikit
