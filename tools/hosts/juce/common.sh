# Sourced by the JUCE host scripts beside it: pieces their hosts share.

# Writes LoadBundle.h into folder $1: Load(path, rate, block) makes an
# instance of the bundle's first class through JUCE's VST 3 hosting, or
# answers nullptr after printing why.
write_load_bundle() {
  cat > "$1/LoadBundle.h" <<'CPP'
#pragma once
#include <JuceHeader.h>

inline std::unique_ptr<juce::AudioPluginInstance> Load(const juce::String& path, double rate, int block) {
  juce::VST3PluginFormat format;
  juce::OwnedArray<juce::PluginDescription> found;
  format.findAllTypesForFile(found, path);
  if (found.isEmpty()) {
    std::fprintf(stderr, "no plug-in in %s\n", path.toRawUTF8());
    return nullptr;
  }
  juce::String error;
  auto plugin = format.createInstanceFromDescription(*found[0], rate, block, error);
  if (plugin == nullptr) std::fprintf(stderr, "cannot load: %s\n", error.toRawUTF8());
  return plugin;
}
CPP
}

# Builds the CMake project in $1/src into $1/build unless its binary $2 is
# newer than the scripts that write it.
build_host() {
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  if [ ! -x "$2" ] || [ "$0" -nt "$2" ] || [ "$here/common.sh" -nt "$2" ]; then
    cmake -S "$1/src" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$1/build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-3}" >/dev/null
    touch "$2"
  fi
}
