#!/usr/bin/env bash
# The kick in a JUCE-based host: a small console host over Debian's
# juce-modules-source (JUCE 7, its VST 3 hosting), written and built here in
# a build folder (no JUCE code is kept in the repository). It loads the
# bundle as such hosts do and plays note 36 at full velocity:
#   fresh       a fresh instance, the note in the first block
#   fresh-40ms  the same after 40 ms
#   state       setStateInformation with a saved state, the note at once
#   offline     the same with non-realtime processing
#   first       a fresh instance given a note every 5 ms until one sounds
#               (the first note after the render is out), then the kick
#   settled     a fresh instance after 3 s (every start-up step is over)
# and prints each run's peak and how long the instance took to sound, plus
# whether a state saved right after loading holds the start sound's devices.
# (editor.sh beside it opens the editor in such a host's window.)
# Needs: juce-modules-source, cmake, a C++ compiler, the libraries JUCE's
# GUI modules link (freetype, fontconfig, X11 headers; apt-get install
# libfreetype-dev libfontconfig-dev libx11-dev libxrandr-dev libxinerama-dev
# libxcursor-dev libasound2-dev libcurl4-openssl-dev if missing).
# Usage: tools/hosts/juce/harness.sh [BUNDLE] [BUILD_FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
bundle=$(realpath "${1:-$here/../../../build/Thumpkin.vst3}")
work=${2:-/tmp/thumpkin-juce-host}
mkdir -p "$work/src"

cat > "$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.22)
project(thumpkin_juce_host VERSION 1.0 LANGUAGES C CXX)
find_package(JUCE CONFIG REQUIRED)
juce_add_console_app(thumpkin_juce_host)
target_sources(thumpkin_juce_host PRIVATE main.cpp)
target_compile_definitions(thumpkin_juce_host PRIVATE JUCE_PLUGINHOST_VST3=1 JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0
  JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)
juce_generate_juce_header(thumpkin_juce_host)
target_link_libraries(thumpkin_juce_host PRIVATE juce::juce_audio_processors)
CMAKE

cat > "$work/src/main.cpp" <<'CPP'
// A console host: loads one VST 3 bundle and plays note 36 in the ways the
// harness script lists; prints the peaks.
#include <JuceHeader.h>

#include "LoadBundle.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// One block, a note-on at its start when asked; its peak.
float Block(juce::AudioPluginInstance& plugin, bool noteOn, bool noteOff) {
  juce::AudioBuffer<float> buffer(std::max(2, plugin.getTotalNumOutputChannels()), kBlock);
  juce::MidiBuffer midi;
  if (noteOn) midi.addEvent(juce::MidiMessage::noteOn(1, 36, static_cast<juce::uint8>(127)), 0);
  if (noteOff) midi.addEvent(juce::MidiMessage::noteOff(1, 36), kBlock / 2);
  buffer.clear();
  plugin.processBlock(buffer, midi);
  float peak = 0.f;
  for (int c = 0; c < buffer.getNumChannels(); ++c) peak = std::max(peak, buffer.getMagnitude(c, 0, kBlock));
  return peak;
}

// One second from the note on, the note in the first block; the peak.
float PlayNote(juce::AudioPluginInstance& plugin) {
  float peak = 0.f;
  for (int done = 0; done < static_cast<int>(kRate); done += kBlock)
    peak = std::max(peak, Block(plugin, done == 0, done == kBlock * 20));
  return peak;
}

// A note every 5 ms until one sounds (at most 5 s), then the rest of that
// kick; its peak, and the milliseconds waited in `waited`.
float PlayFirstSoundingNote(juce::AudioPluginInstance& plugin, int& waited) {
  const auto start = juce::Time::getMillisecondCounterHiRes();
  float peak = 0.f;
  for (int i = 0; i < 1000 && peak == 0.f; ++i) {
    peak = Block(plugin, true, true);
    if (peak == 0.f) juce::Thread::sleep(5);
  }
  waited = static_cast<int>(juce::Time::getMillisecondCounterHiRes() - start);
  for (int done = kBlock; done < static_cast<int>(kRate); done += kBlock) peak = std::max(peak, Block(plugin, false, false));
  return peak;
}

void Wait(int ms) {
  // The plug-in's own message thread runs its idle loop meanwhile (a host
  // hands no run loop without an editor).
  juce::Thread::sleep(ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  juce::ScopedJuceInitialiser_GUI gui;
  const juce::String path(argv[1]);

  // A state saved at once, and a sound to load: the fresh instance's state.
  juce::MemoryBlock saved;
  {
    auto plugin = Load(path, kRate, kBlock);
    if (plugin == nullptr) return 1;
    plugin->getStateInformation(saved);
    // The host keeps the component's state as Base64 inside its own XML.
    juce::String text;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()))) {
      if (auto* component = xml->getChildByName("IComponent")) {
        juce::MemoryBlock bytes;
        bytes.fromBase64Encoding(component->getAllSubText());
        // Our chunk: a 32-bit length, then the state text.
        if (bytes.getSize() > 4)
          text = juce::String::createStringFromData(static_cast<const char*>(bytes.getData()) + 4,
                                                    static_cast<int>(bytes.getSize() - 4));
      }
    }
    std::printf("state saved at once: %zu bytes, start sound's oscillator %s\n", saved.getSize(),
                text.contains("<TH-OSC>") ? "present" : "MISSING");
  }
  struct Run {
    const char* name;
    bool loadState;
    bool offline;
    int waitMs;  // -1: a note every 5 ms until one sounds
  } runs[] = {{"fresh", false, false, 0},   {"fresh-40ms", false, false, 40}, {"state", true, false, 0},
              {"offline", true, true, 0},   {"first", false, false, -1},      {"settled", false, false, 3000}};
  for (const Run& run : runs) {
    auto plugin = Load(path, kRate, kBlock);
    if (plugin == nullptr) return 1;
    plugin->setNonRealtime(run.offline);
    plugin->prepareToPlay(kRate, kBlock);
    if (run.loadState) plugin->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    if (run.waitMs > 0) Wait(run.waitMs);
    int waited = run.waitMs;
    const float peak = run.waitMs < 0 ? PlayFirstSoundingNote(*plugin, waited) : PlayNote(*plugin);
    std::printf("%-10s peak %.4f (note after %d ms)\n", run.name, peak, std::max(waited, 0));
    plugin->releaseResources();
  }
  return 0;
}
CPP

write_load_bundle "$work/src"
binary="$work/build/thumpkin_juce_host_artefacts/Release/thumpkin_juce_host"
build_host "$work" "$binary"
"$binary" "$bundle"
