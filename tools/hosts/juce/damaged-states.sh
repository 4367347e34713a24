#!/usr/bin/env bash
# Damaged host states in a JUCE-based host: a small console host over
# Debian's juce-modules-source (JUCE 7, its VST 3 hosting), written and
# built here in a build folder (no JUCE code is kept in the repository).
# For each state chunk file given (the bytes of the plug-in's component
# state, as `thumpkin-host render --save-state` writes them), a fresh
# instance first plays the start sound, then gets the chunk through
# setStateInformation (inside JUCE's own state record, as the host keeps it
# in a project), plays note 36 for a second and is asked for its state
# again. Printed per file: the peak before and after, the samples that were
# not finite, and what the saved state's slot A holds: the devices in it,
# and whether it is the slot as sent.
# Needs what harness.sh beside it needs.
# Usage: tools/hosts/juce/damaged-states.sh BUNDLE BUILD_FOLDER STATE...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
bundle=$(realpath "$1")
work=$2
shift 2
mkdir -p "$work/src"

cat > "$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.22)
project(thumpkin_juce_damaged VERSION 1.0 LANGUAGES C CXX)
find_package(JUCE CONFIG REQUIRED)
juce_add_console_app(thumpkin_juce_damaged)
target_sources(thumpkin_juce_damaged PRIVATE main.cpp)
target_compile_definitions(thumpkin_juce_damaged PRIVATE JUCE_PLUGINHOST_VST3=1 JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0
  JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)
juce_generate_juce_header(thumpkin_juce_damaged)
target_link_libraries(thumpkin_juce_damaged PRIVATE juce::juce_audio_processors)
CMAKE

cat > "$work/src/main.cpp" <<'CPP'
// A console host: per chunk file, a fresh instance of the bundle plays, gets
// the chunk as its state, plays again and saves; prints what it heard and
// what it saved.
#include <JuceHeader.h>

#include <cmath>
#include <regex>

#include "LoadBundle.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct Heard {
  float peak = 0.f;
  long nonFinite = 0;
};

// One second from a note on at the start; the note off after 20 blocks.
Heard PlayNote(juce::AudioPluginInstance& plugin) {
  Heard heard;
  juce::AudioBuffer<float> buffer(std::max(2, plugin.getTotalNumOutputChannels()), kBlock);
  for (int done = 0; done < static_cast<int>(kRate); done += kBlock) {
    juce::MidiBuffer midi;
    if (done == 0) midi.addEvent(juce::MidiMessage::noteOn(1, 36, static_cast<juce::uint8>(127)), 0);
    if (done == kBlock * 20) midi.addEvent(juce::MidiMessage::noteOff(1, 36), 0);
    buffer.clear();
    plugin.processBlock(buffer, midi);
    for (int c = 0; c < buffer.getNumChannels(); ++c) {
      for (int i = 0; i < kBlock; ++i) {
        const float s = buffer.getSample(c, i);
        if (!std::isfinite(s)) {
          ++heard.nonFinite;
        } else {
          heard.peak = std::max(heard.peak, std::abs(s));
        }
      }
    }
  }
  return heard;
}

// The plug-in's own idle loop loads a state and renders it; a host without
// an editor only waits.
void LetItRender() { juce::Thread::sleep(300); }

// The component chunk inside JUCE's state record, and back.
juce::MemoryBlock Wrapped(const juce::MemoryBlock& chunk) {
  juce::XmlElement state("VST3PluginState");
  state.createNewChildElement("IComponent")->addTextElement(chunk.toBase64Encoding());
  juce::MemoryBlock out;
  juce::AudioProcessor::copyXmlToBinary(state, out);
  return out;
}

juce::MemoryBlock Unwrapped(const juce::MemoryBlock& saved) {
  juce::MemoryBlock bytes;
  if (auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize())))
    if (auto* component = xml->getChildByName("IComponent")) bytes.fromBase64Encoding(component->getAllSubText());
  return bytes;
}

std::string TextOf(const juce::MemoryBlock& chunk) {
  if (chunk.getSize() < 4) return {};
  int32_t length = 0;
  std::memcpy(&length, chunk.getData(), 4);
  if (length <= 0 || chunk.getSize() < 4 + static_cast<size_t>(length)) return {};
  return std::string(static_cast<const char*>(chunk.getData()) + 4, static_cast<size_t>(length));
}

// Slot A's content (to the end of the text when it was cut there).
std::string SlotA(const std::string& text) {
  const size_t from = text.find("<StateA>");
  if (from == std::string::npos) return {};
  const size_t end = text.find("</StateA>", from);
  return text.substr(from + 8, end == std::string::npos ? std::string::npos : end - from - 8);
}

int Devices(const std::string& text) {
  static const std::regex tag("<TH-(OSC|WD|WS|ENV|EQ|SMPLR|PTCH|SAT|CLIP|DIST|TOOL|ROOM|DSPR|MB|FILT)>");
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), tag), std::sregex_iterator()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  juce::ScopedJuceInitialiser_GUI gui;
  const juce::String path(argv[1]);
  for (int i = 2; i < argc; ++i) {
    juce::MemoryBlock chunk;
    if (!juce::File(juce::String(argv[i])).loadFileAsData(chunk)) {
      std::printf("%s: cannot read\n", argv[i]);
      continue;
    }
    auto plugin = Load(path, kRate, kBlock);
    if (plugin == nullptr) return 1;
    plugin->prepareToPlay(kRate, kBlock);
    LetItRender();
    const Heard before = PlayNote(*plugin);
    juce::MemoryBlock first;
    plugin->getStateInformation(first);
    plugin->setStateInformation(Wrapped(chunk).getData(), static_cast<int>(Wrapped(chunk).getSize()));
    LetItRender();
    const Heard after = PlayNote(*plugin);
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    const std::string sent = TextOf(chunk);
    const std::string kept = TextOf(Unwrapped(saved));
    const bool unchanged = Unwrapped(saved) == Unwrapped(first);
    std::printf("%s: peak %.4f then %.4f, %ld samples not finite; saved: %s, slot A holds %d devices%s\n",
                juce::File(juce::String(argv[i])).getFileName().toRawUTF8(), before.peak, after.peak,
                before.nonFinite + after.nonFinite, unchanged ? "as before" : "the new state", Devices(SlotA(kept)),
                SlotA(kept) == SlotA(sent) ? " (the slot as sent)" : "");
    plugin->releaseResources();
  }
  return 0;
}
CPP

write_load_bundle "$work/src"
binary="$work/build/thumpkin_juce_damaged_artefacts/Release/thumpkin_juce_damaged"
build_host "$work" "$binary"
"$binary" "$bundle" "$@"
