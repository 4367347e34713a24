// Damaged host states through the bundle: a state that reads in part keeps
// every device that reads and plays (a bad number keeps its field's
// default, a device that does not read is left out); a state that cannot be
// read at all is refused with kResultFalse and the instance keeps the sound
// it had (a fresh one its start sound).
// Thread: ui (the test's main thread plays the host's threads in turn).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/PresetDocument.h"
#include "presets/FactoryPresets.h"
#include "tests/vst3/Vst3TestSupport.h"
#include "tools/vst3host/HostObjects.h"
#include "tools/vst3host/Playing.h"

namespace {

using namespace vst3test;

// `text` with the `nth` (1-based) occurrence of `from` replaced; empty when
// there is no such occurrence.
std::string ReplacedNth(const std::string& text, const std::string& from, const std::string& to, int nth = 1) {
  size_t at = std::string::npos;
  for (int i = 0; i < nth; ++i) {
    at = text.find(from, at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) return {};
  }
  std::string out = text;
  out.replace(at, from.size(), to);
  return out;
}

// The peak of note 36 rendered offline at once (the render of the loaded
// sound is waited for).
float OfflinePeak(vst3host::PluginInstance& plugin) {
  vst3host::HostTransport transport;
  if (plugin.Prepare(transport.sampleRate, transport.block, kSample32, kOffline) != kResultOk) return -1.f;
  const auto out = vst3host::PlayNotes(plugin, transport, 24000, {{0, 36, 1.f}, {12000, 36, 0.f}});
  plugin.Unprepare();
  float peak = 0.f;
  for (const auto& channel : out)
    for (float s : channel) peak = std::max(peak, std::abs(s));
  return peak;
}

bool Holds(const std::string& text, const char* device) { return text.find(device) != std::string::npos; }

TEST(Vst3DamagedState, AStateThatReadsInPartKeepsEveryDeviceThatReadsAndPlays) {
  auto fresh = MakeInstance();
  ASSERT_TRUE(fresh);
  const std::vector<uint8> chunk = fresh->GetState();
  const std::string text = StateText(chunk);
  ASSERT_TRUE(Holds(text, "<TH-OSC>") && Holds(text, "<TH-EQ>") && Holds(text, "<TH-ENV>"));
  // A sample whose data was cut short, named by slot B so that it is read.
  const std::string cutSample =
      "<SampleLibrary><Sample><UniqueID>cut</UniqueID><FileName>kick</FileName><SampleRate>48000</SampleRate>"
      "<ms>1000</ms><ChannelData><C0>AAAAAAAAAAC2IqCBvn</C0></ChannelData></Sample></SampleLibrary>";
  const struct {
    const char* name;
    std::string text;
    bool envelope;  // the envelope device (the second of the three in the text) is kept
  } rows[] = {
      {"a point's number that is not finite", ReplacedNth(text, "<byp>0.9748282628207627</byp>", "<byp>nan</byp>"),
       true},
      {"a point's position that is infinite",
       ReplacedNth(text, "<xperc>0.0975829281369059</xperc>", "<xperc>Infinity</xperc>"), true},
      {"an automation value beyond a double", ReplacedNth(text, "<Value>1</Value>", "<Value>1e309</Value>"), true},
      {"a device setting that is no number",
       ReplacedNth(text, "<KBStartNote>5</KBStartNote>", "<KBStartNote>nan</KBStartNote>"), true},
      // A mistyped tag is mended like any damaged element: the device stays.
      {"a broken tag in the second of three devices",
       ReplacedNth(text, "<DeviceIsSolo>0</DeviceIsSolo>", "<DeviceIsSolo>0</DeviceIsSol>", 2), true},
      {"a sample cut short",
       ReplacedNth(ReplacedNth(text, "<SampleLibrary></SampleLibrary>", cutSample), "<StateB></StateB>",
                   "<StateB>cut</StateB>"),
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_FALSE(row.text.empty()) << "the damage found no place in the start sound's text";
    auto plugin = MakeInstance();
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin->SetState(WithText(chunk, row.text)), kResultOk);
    const std::string saved = StateText(plugin->GetState());
    EXPECT_TRUE(Holds(saved, "<TH-OSC>"));
    EXPECT_TRUE(Holds(saved, "<TH-EQ>"));
    EXPECT_EQ(Holds(saved, "<TH-ENV>"), row.envelope);
    EXPECT_GT(OfflinePeak(*plugin), 0.05f) << "the kept devices play";
  }
}

TEST(Vst3DamagedState, AStateThatCannotBeReadIsRefusedAndTheSoundStays) {
  auto fresh = MakeInstance();
  ASSERT_TRUE(fresh);
  const std::vector<uint8> chunk = fresh->GetState();
  const std::string text = StateText(chunk);
  const size_t from = text.find("<StateA>") + 8;
  const std::string barePlugState = text.substr(from, text.find("</StateA>") - from);
  // Another sound than the start sound, loaded first.
  std::string other;
  for (const VELMOR::HardcodePreset& preset : VELMOR::FactoryPresets())
    if (preset.Name.find("808") != std::string::npos) other = VELMOR::PresetDocument::Read(preset.Text).State;
  ASSERT_FALSE(other.empty());
  const std::vector<uint8> otherChunk = WithText(chunk, "<CompareSlot>0</CompareSlot><StateA>" + other + "</StateA>");

  const struct {
    const char* name;
    std::string text;
  } rows[] = {
      {"words, no element", "not a state at all"},
      {"no element of a host state", "<Unknown><Thing>1</Thing></Unknown>"},
      {"a bare plug-in state", barePlugState},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (bool loadedFirst : {false, true}) {
      SCOPED_TRACE(loadedFirst ? "after another sound" : "a fresh instance");
      auto plugin = MakeInstance();
      ASSERT_TRUE(plugin);
      if (loadedFirst) {
        ASSERT_EQ(plugin->SetState(otherChunk), kResultOk);
      }
      const std::vector<uint8> before = plugin->GetState();
      EXPECT_EQ(plugin->SetState(WithText(chunk, row.text)), kResultFalse);
      EXPECT_EQ(plugin->GetState(), before) << "nothing of the refused state is applied";
      EXPECT_TRUE(Holds(StateText(before), "<TH-OSC>"));
      EXPECT_GT(OfflinePeak(*plugin), 0.05f) << "the sound it had plays";
    }
  }
}

}  // namespace
