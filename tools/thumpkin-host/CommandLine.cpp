// What the command-line host's commands share (see CommandLine.h).
// Thread: setup (the tool's one thread).
#include "tools/thumpkin-host/CommandLine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/common/FileBytes.h"
#include "platform/vst3/VstProcessing.h"
#include "tools/vst3host/PluginModule.h"

namespace thumpkinhost {

int Fail(const std::string& message) {
  std::fprintf(stderr, "thumpkin-host: %s\n", message.c_str());
  return 1;
}

bool ParseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == 0;
}

bool ParseWhole(const char* text, int min, int max, int& out) {
  double number = 0;
  // The range check comes before the conversion: a double outside int's range
  // (1e10, infinities, NaN) has no int value.
  if (!ParseNumber(text, number) || !(number >= min && number <= max) || number != std::floor(number)) return false;
  out = static_cast<int>(number);
  return true;
}

bool FindAudioClass(Steinberg::IPluginFactory* factory, Steinberg::PClassInfo& out) {
  for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i) {
    Steinberg::PClassInfo info{};
    if (factory->getClassInfo(i, &info) == Steinberg::kResultOk &&
        std::strncmp(info.category, Steinberg::Vst::kVstAudioEffectClass, sizeof info.category) == 0) {
      out = info;
      return true;
    }
  }
  return false;
}

std::string LoadStateFile(vst3host::PluginInstance& plugin, const std::string& path) {
  const auto bytes = standin::ReadFileBytes(path);
  if (!bytes) return "cannot read state file " + path;
  if (plugin.SetState(*bytes) != Steinberg::kResultOk) return "the plug-in refused the state in " + path;
  return {};
}

}  // namespace thumpkinhost
