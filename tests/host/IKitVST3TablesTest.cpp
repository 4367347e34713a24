// Tests of the VST 3 binding's fixed tables and conversions: controller names,
// speaker arrangements, controller points and events to MIDI, MIDI to output
// events, key translation. Thread: ui (the test's main thread).
#include "host/IKitVST3Tables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ikit::IMidiMsg;
using namespace ikit::vst3;
using Steinberg::Vst::Event;

TEST(VST3Tables, ControllerNamesInOrder) {
  const struct {
    int controller;
    // Controllers without a name of their own get "Contr. " and their number. 128 and 129 extend
    // the numbering beyond the MIDI controllers, so 130 is the first invalid number. The trailing
    // space in "Sostenuto " belongs to the expected text.
    const char* name;
  } cases[] = {{0, "BankSel.MSB"}, {3, "Contr. 3"},    {7, "MainVolume"},  {20, "Contr. 20"},  {31, "Contr. 31"},
               {32, "BankSel.LSB"}, {66, "Sostenuto "}, {70, "SoundCont 1"}, {79, "SoundCont 10"}, {91, "FX 1 Depth"},
               {95, "FX 5 Depth"},  {102, "Contr. 102"}, {120, "Contr. 120"}, {121, "Reset Ctrl"}, {127, "PolyModeOn"},
               {128, "Channel Aftertouch"}, {129, "Pitch Bend"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.controller);
    // Must stop the test on null, because building a std::string from a null pointer is undefined.
    ASSERT_NE(MidiControllerName(c.controller), nullptr);
    EXPECT_EQ(std::string(MidiControllerName(c.controller)), c.name);
  }
  EXPECT_EQ(MidiControllerName(-1), nullptr);
  EXPECT_EQ(MidiControllerName(130), nullptr);
}

TEST(VST3Tables, SpeakerArrangementByChannelCount) {
  const struct {
    int channels;
    // An arrangement has one bit per speaker, so each non-zero value has as many bits set as
    // channels: 0x63F has 8. An unsupported count, such as 11, gives 0.
    uint64_t arr;
  } cases[] = {{1, 0x80000},       {2, 0x3},          {3, 0x7},      {4, 0xF00000}, {5, 0x37},
               {6, 0x3F},          {7, 0xF7},         {8, 0x63F},    {9, 0x7C000F00000ull},
               {10, 0x300063Full}, {16, 0x3FFC000F00000ull}, {0, 0}, {11, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channels);
    EXPECT_EQ(SpeakerArrangementForChannels(c.channels), c.arr);
  }
}

TEST(VST3Tables, ControllerPointsBecomeMidiMessages) {
  const struct {
    uint32_t tag;
    double value;
    // Seven-bit values are truncated: 0.5 * 127 = 63.5 becomes 63. Pitch bend has 14 bits with the
    // low seven first, so the centre 8192 is sent as 0 and 64, and the top 16383 as 127 and 127.
    // Each channel takes 130 tags, which puts start + 130 + 7 at controller 7 of channel 1, status
    // 0xB1.
    uint8_t status, data1, data2;
  } cases[] = {
      {kMidiCCParamStartTag + 7, 0.5, 0xB0, 7, 63},    {kMidiCCParamStartTag + 1, 1.0, 0xB0, 1, 127},
      {kMidiCCParamStartTag + 0, 0.0, 0xB0, 0, 0},     {kPitchBendTag, 1.0, 0xE0, 127, 127},
      {kPitchBendTag, 0.5, 0xE0, 0, 64},               {kPitchBendTag, 0.0, 0xE0, 0, 0},
      {kChannelPressureTag, 1.0, 0xD0, 127, 0},        {kChannelPressureTag, 0.5, 0xD0, 63, 0},
      {kMidiCCParamStartTag + 130 + 7, 0.5, 0xB1, 7, 63},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const IMidiMsg m = MidiFromControllerPoint(c.tag, 12, c.value);
    EXPECT_EQ(m.mOffset, 12);
    EXPECT_EQ(m.mStatus, c.status);
    EXPECT_EQ(m.mData1, c.data1);
    EXPECT_EQ(m.mData2, c.data2);
  }
}

TEST(VST3Tables, EventsBecomeMidiMessages) {
  Event on{};
  on.type = Event::kNoteOnEvent;
  on.sampleOffset = 3;
  // The initialisers go by position, and the two note events differ: here tuning comes before
  // velocity, while in noteOff velocity is the third field and tuning the last.
  on.noteOn = {2, 36, 0.f, 1.0f, 0, -1};
  Event off{};
  off.type = Event::kNoteOffEvent;
  off.noteOff = {2, 36, 0.7f, -1, 0.f};
  Event pressure{};
  pressure.type = Event::kPolyPressureEvent;
  pressure.polyPressure = {0, 40, 0.5f, -1};
  Event chord{};
  chord.type = Event::kChordEvent;
  IMidiMsg m;
  ASSERT_TRUE(MidiFromEvent(on, m));
  // The event's channel goes into the low four bits of the status: 0x90 plus channel 2.
  EXPECT_EQ(m.mStatus, 0x92);
  EXPECT_EQ(m.mData1, 36);
  EXPECT_EQ(m.mData2, 127);
  EXPECT_EQ(m.mOffset, 3);
  ASSERT_TRUE(MidiFromEvent(off, m));
  EXPECT_EQ(m.mStatus, 0x82);
  EXPECT_EQ(m.mData2, 0);  // a note-off always carries 0
  ASSERT_TRUE(MidiFromEvent(pressure, m));
  EXPECT_EQ(m.mStatus, 0xA0);
  // 0.5 * 127 is truncated to 63, as for controller points.
  EXPECT_EQ(m.mData2, 63);
  // A chord event has no MIDI message here, so a caller must check the result before using m.
  EXPECT_FALSE(MidiFromEvent(chord, m));
}

TEST(VST3Tables, MidiMessagesBecomeOutputEvents) {
  const struct {
    uint8_t status, d1, d2;
    uint16_t type;
    // Messages without a controller number get one above 127: 128 for channel pressure, 129 for
    // pitch bend, 130 for program change, 131 for polyphonic pressure. For a controller message
    // data1 is the number and data2 the value; for the others data1 and data2 become value and
    // value2.
    int controller, value, value2;
  } cases[] = {
      {0xA1, 60, 100, Event::kLegacyMIDICCOutEvent, 131, 60, 100},
      {0xB0, 7, 99, Event::kLegacyMIDICCOutEvent, 7, 99, 0},
      {0xC0, 5, 0, Event::kLegacyMIDICCOutEvent, 130, 5, 0},
      {0xD0, 70, 1, Event::kLegacyMIDICCOutEvent, 128, 70, 1},
      {0xE0, 12, 64, Event::kLegacyMIDICCOutEvent, 129, 12, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.status));
    Event e{};
    ASSERT_TRUE(EventFromMidi(IMidiMsg(9, c.status, c.d1, c.d2), e));
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.sampleOffset, 9);
    EXPECT_EQ(e.midiCCOut.controlNumber, c.controller);
    EXPECT_EQ(e.midiCCOut.value, c.value);
    EXPECT_EQ(e.midiCCOut.value2, c.value2);
    EXPECT_EQ(e.midiCCOut.channel, c.status & 0x0F);
  }
  // Notes are checked apart from the table because they fill noteOn instead of midiCCOut, and the
  // type decides which member may be read.
  Event e{};
  ASSERT_TRUE(EventFromMidi(IMidiMsg(0, 0x93, 36, 127), e));
  EXPECT_EQ(e.type, Event::kNoteOnEvent);
  EXPECT_EQ(e.noteOn.channel, 3);
  EXPECT_FLOAT_EQ(e.noteOn.velocity, 1.0f);
  EXPECT_EQ(e.noteOn.noteId, 0);
  EXPECT_FALSE(EventFromMidi(IMidiMsg(0, 0xF0, 0, 0), e));
}

// Stands in for the system's keyboard lookup, so results don't depend on the installed layout. The
// added 0x100 marks a code that came through here: 'a' is 0x61 and gives 0x161.
int16_t FakeKeyScan(char c) { return static_cast<int16_t>(0x100 | static_cast<unsigned char>(c)); }

TEST(VST3Tables, KeysTranslateToWindowsCodes) {
  const struct {
    char16_t key;
    int16_t code;
    // The modifier bits are 1 for shift, 2 for alt and 4 for ctrl.
    int16_t mods;
    // Codes from 128 up carry a character: 130 - 128 = 2 gives the digit "2" with code 50. With
    // code 0 the character goes through the key scan function. The non-ASCII letter yields 0 and
    // no text; the fake scan would have returned at least 0x100.
    int vk;
    const char* text;
    bool shift, alt, ctrl;
  } cases[] = {
      {0, 1, 0, 8, "", false, false, false},       {0, 4, 0, 13, "", false, false, false},
      {0, 19, 0, 13, "", false, false, false},     {0, 7, 1, 32, " ", true, false, false},
      {0, 8, 0, 34, "", false, false, false},      {0, 16, 0, 34, "", false, false, false},
      {0, 11, 2, 37, "", false, true, false},      {0, 14, 4, 40, "", false, false, true},
      {0, 15, 0, 33, "", false, false, false},     {0, 24, 0, 96, "", false, false, false},
      {0, 39, 0, 111, "", false, false, false},    {0, 40, 0, 112, "", false, false, false},
      {0, 51, 0, 123, "", false, false, false},    {0, 52, 0, 144, "", false, false, false},
      {0, 56, 0, 18, "", false, false, false},     {0, 58, 0, 0, "", false, false, false},
      {0, 77, 0, 0, "", false, false, false},      {0, 130, 0, 50, "2", false, false, false},
      {0, 128, 0, 48, "0", false, false, false},   {u'a', 0, 0, 0x161, "a", false, false, false},
      {u'\u00e9', 0, 0, 0, "", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const TranslatedKey k = TranslateKey(c.key, c.code, c.mods, &FakeKeyScan);
    EXPECT_EQ(k.vk, c.vk);
    EXPECT_STREQ(k.utf8, c.text);
    EXPECT_EQ(k.shift, c.shift);
    EXPECT_EQ(k.alt, c.alt);
    EXPECT_EQ(k.ctrl, c.ctrl);
  }
}

}  // namespace
