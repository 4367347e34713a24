// The published records. Thread: any (see ThumpkinClassRecords.h).
#include "plugin/ThumpkinClassRecords.h"

#include <cstring>

#include "platform/vst3/VstProcessing.h"
#include "platform/vst3/VstText.h"

namespace ikit {

// Builds the factory record and the single class record, each on the first call of its function,
// and returns references to function-local statics, so callers share one copy and need not free
// it. Both records start zeroed, and their text goes in through CopyFixed8 with the width of the
// field.
const Steinberg::PFactoryInfo& ThumpkinFactoryInfo() {
  static const Steinberg::PFactoryInfo info = [] {
    Steinberg::PFactoryInfo i{};
    Steinberg::CopyFixed8(i.vendor, sizeof i.vendor, "Velmor");
    Steinberg::CopyFixed8(i.url, sizeof i.url, "https://velmor.example/thumpkin");
    Steinberg::CopyFixed8(i.email, sizeof i.email, "thumpkin@velmor.example");
    i.flags = Steinberg::PFactoryInfo::kUnicode;
    return i;
  }();
  return info;
}

const Steinberg::PClassInfo2& ThumpkinClassInfo() {
  // Built once per process; C++ guarantees a thread-safe one-time initialisation.
  static const Steinberg::PClassInfo2 info = [] {
    Steinberg::PClassInfo2 c{};
    const uint8_t prefix[8] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F};
    std::memcpy(c.cid, prefix, 8);
    const uint32_t codes[2] = {static_cast<uint32_t>(kThumpkinMakerCode), static_cast<uint32_t>(kThumpkinPlugCode)};
    // Stores each code with its highest byte first, whatever the machine's byte order: 0x41424344
    // becomes 41 42 43 44. The maker code fills bytes 8 to 11 and the plug code 12 to 15. Hosts
    // recognise the class by these bytes, so changing them breaks saved projects.
    for (int k = 0; k < 2; ++k)
      for (int b = 0; b < 4; ++b) c.cid[8 + 4 * k + b] = static_cast<char>(codes[k] >> (24 - 8 * b));
    c.cardinality = Steinberg::PClassInfo::kManyInstances;
    Steinberg::CopyFixed8(c.category, sizeof c.category, "Audio Module Class");
    Steinberg::CopyFixed8(c.name, sizeof c.name, "Thumpkin Demo");
    c.classFlags = Steinberg::Vst::kSimpleModeSupported;
    Steinberg::CopyFixed8(c.subCategories, sizeof c.subCategories, "Instrument");
    Steinberg::CopyFixed8(c.vendor, sizeof c.vendor, "");
    Steinberg::CopyFixed8(c.version, sizeof c.version, "2.8.2");
    Steinberg::CopyFixed8(c.sdkVersion, sizeof c.sdkVersion, "VST 3.7.14");
    return c;
  }();
  return info;
}

}  // namespace ikit
