// The plug-in base and the API base: parameter bytes in the state chunk,
// presets, identity, host identification, editor queues and the idle tick.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "host/IKitAPIBase.h"
#include "platform/common/StandIn.h"

namespace {

// Six parameters at 8 bytes each give the 48-byte chunks the tests count on, and the single preset
// makes 0 the only valid preset index.
ikit::PluginConfig TestConfig() {
  ikit::PluginConfig c;
  c.paramCount = 6;
  c.presetCount = 1;
  c.channelIoSpec = "1-1 2-2";
  c.plugName = "Thumpkin Demo";
  c.productName = "Thumpkin Demo";
  c.makerName = "Velmor";
  // The upper 16 bits are the major version, followed by one byte each for minor and patch:
  // 0x0002, 0x08 and 0x02 read as "2.8.2".
  c.versionCode = 0x00020802;
  c.plugCode = ikit::FourCharCode("TMPK");
  c.makerCode = ikit::FourCharCode("Vlmr");
  c.showsEditor = true;
  c.editorWidth = 1200;
  c.editorHeight = 500;
  c.minEditorWidth = 3600;  // given in reverse: sorted by the base
  c.maxEditorWidth = 400;
  c.minEditorHeight = 166;
  c.maxEditorHeight = 1500;
  return c;
}

// OnTimer wants a timer, but the tests call it by hand, so this one has nothing to stop.
struct IdleTimer : ikit::Timer {
  void Stop() override {}
};
IdleTimer gTimer;

// Overrides the hooks of the base to record what it calls and in which order, so the tests can
// drive the base through its public calls and compare the lists.
class Plugin : public ikit::IKitAPIBase {
 public:
  Plugin() : IKitAPIBase(TestConfig()) {
    ParamAt(0)->InitAsDouble("Gain", 0, -20, 10, 0.01, "dB");
    ParamAt(1)->InitAsPercent();
    const char* names[] = {"Attack", "Decay", "Sustain", "Release"};
    // Together with Gain and the percent parameter, which both start at 0, these are the values 0,
    // 0, 10, 10, 75, 10 that the first test expects in the chunk.
    const double defaults[] = {10, 10, 75, 10};
    for (int i = 0; i < 4; ++i) ParamAt(2 + i)->InitAsDouble(names[i], defaults[i], 0, 100, 0.001, "%");
  }
  void InformHostOfParamChange(int idx, double normalized) override { informed.push_back(idx); }
  void OnParamChange(int idx, ikit::ParamChangeSource src, int) override { changes.push_back({idx, src}); }
  void OnParamChangeUI(int idx, ikit::ParamChangeSource src) override { uiChanges.push_back({idx, src}); }
  // Counts and then passes the call on, so the base's own work on a restore still happens.
  void OnRestoreState() override {
    ++restored;
    IKitAPIBase::OnRestoreState();
  }
  void OnIdle() override {
    ++idles;
    // Calls the tick again from inside a tick. Without a guard in the base this would recurse
    // without end.
    if (reenter) OnTimer(gTimer);
  }
  void SendMidiMsgFromDelegate(const ikit::IMidiMsg& msg) override { toEditor.push_back(msg); }
  void SendSysexMsgFromDelegate(const ikit::ISysEx& msg) override { sysexSizes.push_back(msg.mSize); }
  void Tick() { OnTimer(gTimer); }

  struct Change {
    int idx, src;
  };
  std::vector<int> informed;
  std::vector<Change> changes, uiChanges;
  std::vector<ikit::IMidiMsg> toEditor;
  std::vector<int> sysexSizes;
  int restored = 0, idles = 0;
  bool reenter = false;
};

class IKitPluginBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::ResetAll(); }
  void TearDown() override { standin::ResetAll(); }
};

TEST_F(IKitPluginBaseTest, SixParametersSerialiseToFortyEightBytes) {
  Plugin p;
  HeapBuffer chunk;
  ASSERT_TRUE(p.SerializeParams(chunk));
  ASSERT_EQ(chunk.Size(), 48);
  const double expected[] = {0, 0, 10, 10, 75, 10};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    double v;
    // Copied out bytewise because the chunk is a plain byte buffer, with no promise that it is
    // aligned for a double.
    std::memcpy(&v, chunk.Bytes() + 8 * i, 8);
    EXPECT_EQ(v, expected[i]);
  }
}

TEST_F(IKitPluginBaseTest, UnserializeParamsTable) {
  struct Case {
    const char* what;
    int bytes, startPos, result;
    double gainAfter;
  } cases[] = {
      {"whole chunk", 48, 0, 48, -3.0},
      {"start at the end", 48, 48, -1, 0.0},
      {"too short: the first values still land", 20, 0, -1, -3.0},
      {"behind a prefix", 56, 8, 56, 5.0},
  };
  // With 20 bytes only two whole doubles fit: Gain gets -3 before the data runs out, and the call
  // still answers -1. With a start of 8 the -3 is the skipped prefix, Gain reads the 5, and the
  // returned position is 8 + 48 = 56.
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    Plugin p;
    HeapBuffer chunk;
    chunk.Resize(c.bytes);
    std::memset(chunk.Bytes(), 0, static_cast<size_t>(c.bytes));
    const double values[] = {-3.0, 5.0, 1.0, 2.0, 3.0, 4.0, 6.0};
    for (int i = 0; i * 8 + 8 <= c.bytes; ++i) std::memcpy(chunk.Bytes() + 8 * i, &values[i], 8);
    // Drops whatever was recorded before, so the six entries checked below come from this call
    // alone.
    p.changes.clear();
    EXPECT_EQ(p.UnserializeParams(chunk, c.startPos), c.result);
    EXPECT_EQ(p.ParamAt(0)->Value(), c.gainAfter);
    EXPECT_EQ(p.changes.size(), 6u) << "the reset notification runs in every case";
    EXPECT_EQ(p.changes.front().src, ikit::kPresetRecall);
  }
}

TEST_F(IKitPluginBaseTest, StoredValuesOutsideTheRangeAreClamped) {
  Plugin p;
  HeapBuffer chunk;
  p.SerializeParams(chunk);
  // Far above Gain's maximum of 10, which is the value that must remain.
  const double huge = 1000.0;
  std::memcpy(chunk.Bytes(), &huge, 8);
  p.UnserializeParams(chunk, 0);
  EXPECT_EQ(p.ParamAt(0)->Value(), 10.0);
}

TEST_F(IKitPluginBaseTest, NonFiniteStoredValuesKeepTheCurrentValue) {
  const struct {
    const char* what;
    double stored;
  } cases[] = {
      {"quiet NaN", std::numeric_limits<double>::quiet_NaN()},
      {"negative NaN", -std::numeric_limits<double>::quiet_NaN()},
      {"plus infinity", std::numeric_limits<double>::infinity()},
      {"minus infinity", -std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Plugin p;
    // Not the default of 0, so keeping the current value can be told apart from a reset.
    p.ParamAt(0)->SetValue(-4.0);
    HeapBuffer chunk;
    ASSERT_TRUE(p.SerializeParams(chunk));
    std::memcpy(chunk.Bytes(), &c.stored, 8);
    const double sustain = 33.0;
    // Parameter 4 is Sustain, stored at byte 32. Its 33 differs from the default 75, so it shows
    // that reading goes on behind the bad value.
    std::memcpy(chunk.Bytes() + 8 * 4, &sustain, 8);
    // The full 48 bytes count as read: a non-finite value is skipped and does not make the chunk
    // fail.
    EXPECT_EQ(p.UnserializeParams(chunk, 0), 48);
    EXPECT_EQ(p.ParamAt(0)->Value(), -4.0);
    EXPECT_EQ(p.ParamAt(4)->Value(), 33.0) << "the other values still land";

    HeapBuffer saved;
    ASSERT_TRUE(p.SerializeParams(saved));
    double gain = 0.0;
    std::memcpy(&gain, saved.Bytes(), 8);
    EXPECT_EQ(gain, -4.0) << "a non-finite value is never saved back";
  }
}

TEST_F(IKitPluginBaseTest, RestorePresetCapturesThenRestores) {
  Plugin p;
  EXPECT_FALSE(p.RestorePreset(1));
  EXPECT_FALSE(p.RestorePreset(-1));
  EXPECT_STREQ(p.GetPreset(0)->mName, "empty");
  p.ParamAt(0)->SetValue(4.0);
  // The preset is still empty, so this first call stores the current state in it, with Gain at 4,
  // and names it. It counts as a restore all the same.
  EXPECT_TRUE(p.RestorePreset(0));
  EXPECT_STREQ(p.GetPreset(0)->mName, "user preset 1");
  EXPECT_EQ(p.GetPreset(0)->mChunk.Size(), 48);
  EXPECT_EQ(p.restored, 1);
  p.ParamAt(0)->SetValue(-7.0);
  // Now the preset has content, so the stored 4 replaces the -7 set just before.
  EXPECT_TRUE(p.RestorePreset(0));
  EXPECT_EQ(p.ParamAt(0)->Value(), 4.0);
  EXPECT_EQ(p.restored, 2);
  EXPECT_EQ(p.GetCurrentPresetIdx(), 0);
}

TEST_F(IKitPluginBaseTest, IdentityComesFromTheConfiguration) {
  Plugin p;
  EXPECT_STREQ(p.GetPluginName(), "Thumpkin Demo");
  EXPECT_STREQ(p.GetMakerName(), "Velmor");
  // The four characters, first one highest: T is 54, M is 4D, P is 50 and K is 4B.
  EXPECT_EQ(p.GetUniqueID(), 0x544D504B);
  // -1 means that no host has been set yet, unlike the 0 that an unknown host name gives.
  EXPECT_EQ(p.GetHost(), -1);
  EXPECT_STREQ(p.GetApiName(), "VST3");
  HeapString version;
  p.GetPluginVersionStr(version);
  EXPECT_STREQ(version.Get(), "2.8.2");
  // The configuration had 3600 as the minimum and 400 as the maximum; the base has put them in
  // order.
  EXPECT_EQ(p.GetMinWidth(), 400);
  EXPECT_EQ(p.GetMaxWidth(), 3600);
  EXPECT_EQ(p.GetEditorWidth(), 1200);
  EXPECT_FALSE(p.IsViewConfigurationSupported(1200, 500));
  EXPECT_TRUE(p.IsViewConfigurationSupported(0, 0));
}

TEST_F(IKitPluginBaseTest, ApiNamesTable) {
  const char* names[] = {"VST2", "VST3", "AU", "AUv3", "AAX", "APP", "WAM", "WEB", "CLAP"};
  for (int i = 0; i < 9; ++i) EXPECT_STREQ(ikit::IKitPluginBase::GetApiName(i), names[i]);
  EXPECT_STREQ(ikit::IKitPluginBase::GetApiName(9), "");
  EXPECT_STREQ(ikit::IKitPluginBase::GetApiName(-1), "");
}

TEST_F(IKitPluginBaseTest, HostCodeTable) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"REAPER", 1},           {"Cubase 13", 3},           {"WaveLab Elements 12", 32}, {"WaveLab Pro 12", 31},
      {"Ableton Live 12", 9},  {"Bitwig Studio", 34},      {"", 0},                     {"Unknown DAW", 0},
      {"Oliver's Reason", 9},  {"Reason", 36},             {"www host", 35},            {"Standalone", 24},
      {"Mixbus", 45},          {"VST3PluginTestHost", 27}, {"Ardour 8", 28},            {"Digital Performer", 23},
  };
  // A known name may stand anywhere in the text and in either case. "Oliver's Reason" contains
  // "live" and so gets 9, the code of Ableton Live, although "Reason" alone gives 36.
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ikit::IKitAPIBase::LookupHostCode(c.name), c.code);
  }
  EXPECT_EQ(ikit::IKitAPIBase::LookupHostCode(nullptr), 0);
  std::string longName(1000, 'x');
  longName += "reaper";  // beyond the 255 bytes looked at
  EXPECT_EQ(ikit::IKitAPIBase::LookupHostCode(longName.c_str()), 0);
  Plugin p;
  p.SetHost("REAPER", 7);
  EXPECT_EQ(p.GetHost(), 1);
  EXPECT_EQ(p.GetHostVersion(), 7);
  EXPECT_STREQ(p.GetHostName(), "REAPER");
}

TEST_F(IKitPluginBaseTest, ParameterEditsFromTheEditorReachHostAndProcessing) {
  Plugin p;
  p.SendParameterValueFromUI(0, 0.5);
  // Half of the way from -20 to 10: -20 + 0.5 * 30 = -5.
  EXPECT_DOUBLE_EQ(p.ParamAt(0)->Value(), -5.0);
  ASSERT_EQ(p.informed.size(), 1u);
  ASSERT_EQ(p.changes.size(), 1u);
  EXPECT_EQ(p.changes[0].src, ikit::kUI);
  ASSERT_EQ(p.uiChanges.size(), 1u);
  EXPECT_EQ(p.uiChanges[0].src, ikit::kUI);
  // Cleared so that the six entries below come only from informing the host of all parameters.
  p.informed.clear();
  p.InformHostOfAllParams();
  EXPECT_EQ(p.informed.size(), 6u);
  EXPECT_TRUE(p.EditorResizeFromUI(10, 10, false));
  EXPECT_FALSE(p.EditorResizeFromUI(10, 10, true));
}

TEST_F(IKitPluginBaseTest, EditorMidiGoesThroughTheToAudioQueue) {
  Plugin p;
  for (int i = 0; i < 40; ++i) p.SendMidiMsgFromUI(ikit::IMidiMsg(i, 0x90, 60, 100));
  // The queue has room for 32 messages; of the 40 sent, the other 8 add nothing to it.
  EXPECT_EQ(p.MidiToAudio().ElementsAvailable(), 32u);
  std::vector<uint8_t> big(600, 1);
  p.SendSysexMsgFromUI(ikit::ISysEx(0, big.data(), 600));
  ikit::SysExData record;
  ASSERT_TRUE(p.SysExToAudio().Pop(record));
  // A record holds at most 512 bytes, so the 600-byte message arrives cut short and is not
  // refused.
  EXPECT_EQ(record.mSize, 512);
}

TEST_F(IKitPluginBaseTest, IdleTickDeliversAudioMessagesThenIdles) {
  Plugin p;
  p.MidiToEditor().Push(ikit::IMidiMsg(0, 0x90, 36, 90));
  p.MidiToEditor().Push(ikit::IMidiMsg(1, 0x80, 36, 0));
  uint8_t bytes[3] = {0xF0, 1, 0xF7};
  p.SysExToEditor().Push(ikit::SysExData(0, 3, bytes));
  // One tick empties both queues, two MIDI messages and one SysEx, before it runs the idle step.
  p.Tick();
  EXPECT_EQ(p.toEditor.size(), 2u);
  ASSERT_EQ(p.sysexSizes.size(), 1u);
  EXPECT_EQ(p.sysexSizes[0], 3);
  EXPECT_EQ(p.idles, 1);
}

TEST_F(IKitPluginBaseTest, IdleTicksNeverNest) {
  Plugin p;
  p.reenter = true;
  p.Tick();
  EXPECT_EQ(p.idles, 1);  // the nested tick did nothing
  p.reenter = false;
  p.Tick();
  EXPECT_EQ(p.idles, 2);  // the busy byte was cleared
}

TEST_F(IKitPluginBaseTest, TheIdleTimerTicksOnThePumpedQueue) {
  standin::Clock::UseManual(true, 9'000'000'000ull);
  // Empties the queue before the plug-in exists, so no older message can be counted as a tick.
  standin::win::PumpMessages();
  Plugin p;
  p.CreateTimer();
  for (int ms = 0; ms < 60; ++ms) {
    standin::Clock::AdvanceMs(1);
    // Two steps are needed: a due timer only queues its tick, and the pump then delivers it on
    // this thread.
    standin::win::RunDueTimerQueueTimers();
    standin::win::PumpMessages();
  }
  // One tick for each 20 ms, so three in the 60 steps of 1 ms.
  EXPECT_EQ(p.idles, 3);
  standin::Clock::AdvanceMs(20);
  // Queues a fourth tick but does not pump yet, so the timer is stopped while its message is still
  // waiting.
  standin::win::RunDueTimerQueueTimers();
  p.StopTimer();  // the tick already queued is ignored
  standin::win::PumpMessages();
  EXPECT_EQ(p.idles, 3);
}

}  // namespace

namespace {

TEST_F(IKitPluginBaseTest, TheEditorsTickRunsTheSameIdleStep) {
  Plugin p;
  // Goes through the interface the editor knows, whose OnTimer takes no timer, unlike the one the
  // Tick helper calls.
  ikit::IEditorDelegate& delegate = p;
  delegate.OnTimer();
  EXPECT_EQ(p.idles, 1);
}

}  // namespace
