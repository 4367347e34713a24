// Fixed tables of the VST 3 binding: the MIDI controller parameter names, the
// speaker arrangement of an audio bus by channel count, the host key code to
// Windows virtual-key translation, and the conversions between VST 3 events or
// controller parameter points and MIDI messages.
// Thread: any; the conversions are called on the audio thread (noexcept, no
// allocation). Owns nothing.
#pragma once

#include <cstdint>

#include "foundation/IMidiMsg.h"
#include "platform/vst3/VstProcessing.h"

namespace ikit::vst3 {

// Parameter tags of the binding.
constexpr uint32_t kBypassParamTag = 65536;
constexpr uint32_t kPresetListId = 65537;
constexpr uint32_t kMidiCCParamStartTag = 65538;
constexpr int kMidiControllerCount = 130;  // 128 control changes, channel pressure, pitch bend
constexpr uint32_t kChannelPressureTag = kMidiCCParamStartTag + 128;
constexpr uint32_t kPitchBendTag = kMidiCCParamStartTag + 129;

// Name of controller 0..129 as published; null outside.
const char* MidiControllerName(int controller) noexcept;

// Speaker arrangement of an audio bus with that many channels (0 when none fits).
Steinberg::Vst::SpeakerArrangement SpeakerArrangementForChannels(int channels) noexcept;

// A controller parameter point (tag from kMidiCCParamStartTag) as a MIDI
// message: channel pressure, pitch bend or control change.
IMidiMsg MidiFromControllerPoint(uint32_t tag, int32_t sampleOffset, double value) noexcept;

// A host input event as a MIDI message; false for kinds that carry none.
bool MidiFromEvent(const Steinberg::Vst::Event& e, IMidiMsg& out) noexcept;

// A queued MIDI output message as a host event on event bus 0; false for
// system messages.
bool EventFromMidi(const IMidiMsg& msg, Steinberg::Vst::Event& out) noexcept;

// A translated key: Windows virtual-key code, the typed character as UTF-8
// (empty when none), modifier states.
struct TranslatedKey {
  int32_t vk = 0;
  char utf8[5] = {};
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Translates (character, VST 3 key code, modifier bits). Key codes 0 and 57
// ask the keyboard layout through `vkKeyScan` for the first character (null:
// code 0).
TranslatedKey TranslateKey(char16_t key, int16_t keyCode, int16_t modifiers, int16_t (*vkKeyScan)(char) = nullptr);

}  // namespace ikit::vst3
