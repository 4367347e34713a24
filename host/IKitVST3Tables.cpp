// Fixed tables and conversions of the VST 3 binding.
// Thread: any; conversions on the audio thread.
#include "host/IKitVST3Tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ikit::vst3 {

namespace {

// Indexed by controller number, so the order is fixed: the last two names belong to indices 128
// and 129, which are not control changes. The array length comes from kMidiControllerCount, so a
// dropped string still compiles, shifts every later name and leaves a null at the end.
constexpr const char* kControllerNames[kMidiControllerCount] = {
    "BankSel.MSB", "Modulation", "BreathCtrl", "Contr. 3", "Foot Ctrl", "Porta.Time", "DataEntMSB", "MainVolume",
    "Balance", "Contr. 9", "Pan", "Expression", "FXControl1", "FXControl2", "Contr. 14", "Contr. 15",
    "Gen.Purp.1", "Gen.Purp.2", "Gen.Purp.3", "Gen.Purp.4", "Contr. 20", "Contr. 21", "Contr. 22", "Contr. 23",
    "Contr. 24", "Contr. 25", "Contr. 26", "Contr. 27", "Contr. 28", "Contr. 29", "Contr. 30", "Contr. 31",
    "BankSel.LSB", "Modul. LSB", "BrthCt LSB", "Contr. 35", "FootCt LSB", "Port.T LSB", "DataEntLSB", "MainVolLSB",
    "BalanceLSB", "Contr. 41", "Pan LSB", "Expr. LSB", "Contr. 44", "Contr. 45", "Contr. 46", "Contr. 47",
    "Gen.P.1LSB", "Gen.P.2LSB", "Gen.P.3LSB", "Gen.P.4LSB", "Contr. 52", "Contr. 53", "Contr. 54", "Contr. 55",
    "Contr. 56", "Contr. 57", "Contr. 58", "Contr. 59", "Contr. 60", "Contr. 61", "Contr. 62", "Contr. 63",
    "Damper Ped", "Porta. Ped", "Sostenuto ", "Soft Pedal", "Legato Sw", "Hold 2", "SoundCont 1", "SoundCont 2",
    "SoundCont 3", "SoundCont 4", "SoundCont 5", "SoundCont 6", "SoundCont 7", "SoundCont 8", "SoundCont 9",
    "SoundCont 10", "Gen.Purp.5", "Gen.Purp.6", "Gen.Purp.7", "Gen.Purp.8", "Portamento", "Contr. 85", "Contr. 86",
    "Contr. 87", "Contr. 88", "Contr. 89", "Contr. 90", "FX 1 Depth", "FX 2 Depth", "FX 3 Depth", "FX 4 Depth",
    "FX 5 Depth", "Data Incr", "Data Decr", "Non-RegLSB", "Non-RegMSB", "Reg LSB", "Reg MSB", "Contr. 102",
    "Contr. 103", "Contr. 104", "Contr. 105", "Contr. 106", "Contr. 107", "Contr. 108", "Contr. 109", "Contr. 110",
    "Contr. 111", "Contr. 112", "Contr. 113", "Contr. 114", "Contr. 115", "Contr. 116", "Contr. 117", "Contr. 118",
    "Contr. 119", "Contr. 120", "Reset Ctrl", "Local Ctrl", "AllNoteOff", "OmniModOff", "OmniModeOn", "MonoModeOn",
    "PolyModeOn", "Channel Aftertouch", "Pitch Bend",
};

// value x 127 cut toward zero, kept inside the data-byte range (NaN: 0).
// In single precision: VST 3 sends velocities and pressures as floats, and a
// host's n/127 held in a float comes back as exactly n only at that
// precision (in double, 67 of the 128 values come back one step low).
uint8_t ToSevenBits(float value) noexcept {
  // Written as a negated test so that NaN, for which every comparison is false, also returns here;
  // with value <= 0 it would reach the integer cast, which is undefined for NaN.
  if (!(value > 0.f)) return 0;
  // The cast truncates: 0.5 gives 63.5 and so 63, while 1 and above give 127.
  return static_cast<uint8_t>(std::min(value, 1.f) * 127.f);
}

// A controller parameter's value (a double from the host's queue).
uint8_t ToSevenBits(double value) noexcept { return ToSevenBits(static_cast<float>(std::clamp(value, 0.0, 1.0))); }

// A note-on's velocity: any velocity above 0 sounds, at least at 1 (a 0
// would make the note-on a note-off).
uint8_t VelocityToSevenBits(float velocity) noexcept {
  // A velocity of 0.001 scales to 0.127, which truncates to 0 and is raised to 1.
  return velocity > 0.f ? std::max<uint8_t>(1, ToSevenBits(velocity)) : 0;
}

}  // namespace

const char* MidiControllerName(int controller) noexcept {
  // The bounds test must come before the lookup. The pointer returned below is to a string
  // literal, so callers must not free it.
  if (controller < 0 || controller >= kMidiControllerCount) return nullptr;
  return kControllerNames[controller];
}

Steinberg::Vst::SpeakerArrangement SpeakerArrangementForChannels(int channels) noexcept {
  // Each value is a bit mask with one bit per speaker, and the number of set bits equals the
  // channel count: 0x37 has five. A new case must keep that match. The masks for 9 and 16 channels
  // need more than 32 bits, so the result must not be narrowed.
  switch (channels) {
    case 1: return 0x80000;
    case 2: return 0x3;
    case 3: return 0x7;
    case 4: return 0xF00000;
    case 5: return 0x37;
    case 6: return 0x3F;
    case 7: return 0xF7;
    case 8: return 0x63F;
    case 9: return 0x7C000F00000ull;
    case 10: return 0x300063Full;
    case 16: return 0x3FFC000F00000ull;
    default: return 0;
  }
}

IMidiMsg MidiFromControllerPoint(uint32_t tag, int32_t sampleOffset, double value) noexcept {
  // Tags run channel by channel in blocks of 130. Tag 65805 gives k = 267, so channel 2 and
  // controller 7, sent with status 0xB2. The tag must not be below the start tag, as the unsigned
  // subtraction would wrap; channels past 15 fold back through the mask.
  const uint32_t k = tag - kMidiCCParamStartTag;
  const auto channel = static_cast<uint8_t>((k / kMidiControllerCount) & 0x0F);
  const auto controller = static_cast<int>(k % kMidiControllerCount);
  if (controller == 128) return IMidiMsg(sampleOffset, static_cast<uint8_t>(0xD0 + channel), ToSevenBits(value), 0);
  if (controller == 129) {
    const double v = std::clamp(value, 0.0, 1.0);
    // Maps 0..1 to 14 bits around the centre 8192: 0 gives 0, 0.25 gives 4096 and 0.5 gives
    // exactly 8192. Truncation acts on the distance from the centre, so tiny deviations stay
    // centred. A value of 1 gives 16384, one too many for 14 bits, hence the clamp that follows.
    int bend = 8192 - static_cast<int>(-8192.0 * (2.0 * v - 1.0));
    bend = std::clamp(bend, 0, 16383);
    // Low seven bits first, then the high seven: the centre 8192 goes out as 0 and 64.
    return IMidiMsg(sampleOffset, static_cast<uint8_t>(0xE0 + channel), static_cast<uint8_t>(bend % 128),
                    static_cast<uint8_t>(bend / 128));
  }
  return IMidiMsg(sampleOffset, static_cast<uint8_t>(0xB0 + channel), static_cast<uint8_t>(controller),
                  ToSevenBits(value));
}

bool MidiFromEvent(const Steinberg::Vst::Event& e, IMidiMsg& out) noexcept {
  using Steinberg::Vst::Event;
  // The type decides which member of the event is valid, so each case reads only its own. `out` is
  // written only when the answer is true.
  switch (e.type) {
    case Event::kNoteOnEvent:
      out = IMidiMsg(e.sampleOffset, static_cast<uint8_t>(0x90 | (e.noteOn.channel & 0x0F)),
                     static_cast<uint8_t>(e.noteOn.pitch & 0x7F), VelocityToSevenBits(e.noteOn.velocity));
      return true;
    case Event::kNoteOffEvent:
      // The release velocity is not carried over; the second data byte is always 0.
      out = IMidiMsg(e.sampleOffset, static_cast<uint8_t>(0x80 | (e.noteOff.channel & 0x0F)),
                     static_cast<uint8_t>(e.noteOff.pitch & 0x7F), 0);
      return true;
    case Event::kPolyPressureEvent:
      out = IMidiMsg(e.sampleOffset, static_cast<uint8_t>(0xA0 | (e.polyPressure.channel & 0x0F)),
                     static_cast<uint8_t>(e.polyPressure.pitch & 0x7F), ToSevenBits(e.polyPressure.pressure));
      return true;
    default:
      return false;
  }
}

bool EventFromMidi(const IMidiMsg& msg, Steinberg::Vst::Event& e) noexcept {
  using Steinberg::Vst::Event;
  // Clears the whole event first, so fields not set below read as 0. The event is overwritten even
  // when the answer is false.
  std::memset(&e, 0, sizeof e);
  e.busIndex = 0;
  e.sampleOffset = msg.mOffset;
  const auto channel = static_cast<int16_t>(msg.mStatus & 0x0F);
  switch (msg.mStatus & 0xF0) {
    case 0x90:
      e.type = Event::kNoteOnEvent;
      e.noteOn.channel = channel;
      e.noteOn.pitch = msg.mData1;
      // Inverse of ToSevenBits: 127 becomes 1.0. A note-on with velocity 0 stays a note-on event
      // here.
      e.noteOn.velocity = static_cast<float>(msg.mData2) / 127.f;
      e.noteOn.tuning = 0.f;
      e.noteOn.length = 0;
      e.noteOn.noteId = 0;
      return true;
    case 0x80:
      e.type = Event::kNoteOffEvent;
      e.noteOff.channel = channel;
      e.noteOff.pitch = msg.mData1;
      e.noteOff.velocity = static_cast<float>(msg.mData2) / 127.f;
      return true;
    default:
      break;
  }
  // Everything other than notes shares this event type, with controlNumber telling the kinds
  // apart: 0 to 127 are plain control changes, 128 and up the other messages. The type is already
  // set when a system message is refused, so only the return value shows whether the event is
  // usable.
  e.type = Event::kLegacyMIDICCOutEvent;
  e.midiCCOut.channel = static_cast<char>(channel);
  switch (msg.mStatus & 0xF0) {
    case 0xA0:
      // Two values are needed here: the note goes in value and its pressure in value2.
      e.midiCCOut.controlNumber = 131;
      e.midiCCOut.value = static_cast<char>(msg.mData1);
      e.midiCCOut.value2 = static_cast<char>(msg.mData2);
      return true;
    case 0xB0:
      e.midiCCOut.controlNumber = msg.mData1;
      e.midiCCOut.value = static_cast<char>(msg.mData2);
      e.midiCCOut.value2 = 0;
      return true;
    case 0xC0:
      e.midiCCOut.controlNumber = 130;
      e.midiCCOut.value = static_cast<char>(msg.mData1);
      e.midiCCOut.value2 = 0;
      return true;
    case 0xD0:
      e.midiCCOut.controlNumber = 128;
      e.midiCCOut.value = static_cast<char>(msg.mData1);
      e.midiCCOut.value2 = static_cast<char>(msg.mData2);
      return true;
    case 0xE0:
      e.midiCCOut.controlNumber = 129;
      // The data bytes pass unchanged, low seven bits in value and high seven in value2, the same
      // split MidiFromControllerPoint makes.
      e.midiCCOut.value = static_cast<char>(msg.mData1);
      e.midiCCOut.value2 = static_cast<char>(msg.mData2);
      return true;
    default:
      return false;
  }
}

TranslatedKey TranslateKey(char16_t key, int16_t keyCode, int16_t modifiers, int16_t (*vkKeyScan)(char)) {
  TranslatedKey out;
  // Without a character, one is derived from the key code: 145 - 80 = 65, 'A'. This has to precede
  // the text and key-code steps, which both depend on it.
  if (key == 0) {
    if (keyCode >= 128) key = static_cast<char16_t>(keyCode - 80);
    else if (keyCode == 7) key = u' ';
  }
  // Only characters that are one UTF-8 byte become the text.
  if (key != 0 && key < 0x80) out.utf8[0] = static_cast<char>(key);

  // Indexed by key code: 6 gives 27. Several codes share a result (4 and 19 both give 13), so the
  // mapping cannot be reversed. Entries 0 and 57 are placeholders, as the branch below handles
  // those codes first.
  static constexpr int16_t kTable[58] = {
      0,   8,   9,   12,  13,  19,  27,  32,  34,  35,  36,  37,  38,  39,  40,  33,  34,  41,  42,  13,
      44,  45,  46,  47,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
      112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 144, 145, 16,  17,  18,  0,
  };
  if (keyCode == 0 || keyCode == 57) {
    out.vk = (vkKeyScan && out.utf8[0] != 0) ? vkKeyScan(out.utf8[0]) : 0;
  } else if (keyCode > 0 && keyCode < 58) {
    out.vk = kTable[keyCode];
  } else if (keyCode >= 128) {
    // The same offset as for the derived character, so code 145 gives virtual key 65 whether or
    // not the host sent a character.
    out.vk = keyCode - 80;
  } else {
    // Reached by negative codes and by 58 to 127, which have no translation.
    out.vk = 0;
  }
  // Modifiers are independent bits: 5 sets shift and ctrl. Bits above these three are ignored.
  out.shift = (modifiers & 1) != 0;
  out.alt = (modifiers & 2) != 0;
  out.ctrl = (modifiers & 4) != 0;
  return out;
}

}  // namespace ikit::vst3
