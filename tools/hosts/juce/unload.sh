#!/usr/bin/env bash
# The bundle's unload in a JUCE-based host: a small console host over Debian's
# juce-modules-source (JUCE 7, its VST 3 hosting), written and built here in
# a build folder (no JUCE code is kept in the repository). It makes ROUNDS
# instances one after the other on its main thread, as such a host does when
# a plug-in is added and removed again: each is prepared (activated), plays a
# block with note 36 and is released and deleted. After each round, and once
# more after JUCE's own shutdown, it prints whether the bundle's library is
# still mapped (/proc/self/maps), how many threads the process runs and its
# heap in use (mallinfo2). It exits non-zero when the library is still mapped
# after the shutdown or a thread of the rounds still runs. Whether the host
# unloads the library between rounds is the host's choice (JUCE may keep it
# for the next instance); this only shows that the bundle lets it go.
# Needs what harness.sh beside it needs.
# Usage: tools/hosts/juce/unload.sh [BUNDLE] [ROUNDS] [BUILD_FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
bundle=$(realpath "${1:-$here/../../../build/Thumpkin.vst3}")
rounds=${2:-10}
work=${3:-/tmp/thumpkin-juce-unload}
mkdir -p "$work/src"

cat > "$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.22)
project(thumpkin_juce_unload VERSION 1.0 LANGUAGES C CXX)
find_package(JUCE CONFIG REQUIRED)
juce_add_console_app(thumpkin_juce_unload)
target_sources(thumpkin_juce_unload PRIVATE main.cpp)
target_compile_definitions(thumpkin_juce_unload PRIVATE JUCE_PLUGINHOST_VST3=1 JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0
  JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)
juce_generate_juce_header(thumpkin_juce_unload)
target_link_libraries(thumpkin_juce_unload PRIVATE juce::juce_audio_processors)
CMAKE

cat > "$work/src/main.cpp" <<'CPP'
// A console host: instances of one VST 3 bundle made, played and deleted in
// rounds; the library's mapping, the threads and the heap after each.
#include <JuceHeader.h>
#include <dirent.h>
#include <malloc.h>

#include <fstream>
#include <memory>

#include "LoadBundle.h"

namespace {

bool Mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(library) != std::string::npos) return true;
  return false;
}

int Threads() {
  int n = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') ++n;
    closedir(tasks);
  }
  return n;
}

long long Heap() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
}

void Report(const char* when, const std::string& library) {
  std::printf("%-16s library %s, %d threads, heap %lld bytes\n", when, Mapped(library) ? "MAPPED" : "unmapped",
              Threads(), Heap());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const juce::String path(argv[1]);
  const int rounds = std::atoi(argv[2]);
  const std::string library = argv[3];
  const int threadsBefore = Threads();
  Report("before", library);
  {
    juce::ScopedJuceInitialiser_GUI gui;
    const int threadsWithJuce = Threads();
    for (int round = 1; round <= rounds; ++round) {
      {
        auto plugin = Load(path, 48000.0, 512);
        if (plugin == nullptr) return 1;
        plugin->prepareToPlay(48000.0, 512);
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 36, static_cast<juce::uint8>(127)), 0);
        buffer.clear();
        plugin->processBlock(buffer, midi);
        plugin->releaseResources();
      }
      const std::string when = "round " + std::to_string(round);
      Report(when.c_str(), library);
    }
    std::printf("(JUCE itself runs %d threads)\n", threadsWithJuce - threadsBefore);
  }
  Report("after shutdown", library);
  const bool mapped = Mapped(library);
  const bool threadsLeft = Threads() > threadsBefore;
  if (mapped) std::printf("the library stays mapped after the host's shutdown\n");
  if (threadsLeft) std::printf("%d more threads run than before the rounds\n", Threads() - threadsBefore);
  return mapped || threadsLeft ? 1 : 0;
}
CPP

write_load_bundle "$work/src"
binary="$work/build/thumpkin_juce_unload_artefacts/Release/thumpkin_juce_unload"
build_host "$work" "$binary"
"$binary" "$bundle" "$rounds" "$bundle/Contents/x86_64-linux/Thumpkin.so"
