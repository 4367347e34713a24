// The audio processor base: channel-configuration parsing, lookups, bus
// names, block size, pass-through, the MIDI send list and the bypass switch
// shared by the audio and user-interface threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/IKitProcessor.h"

namespace {

using ikit::IKitProcessor;

// The one concrete processor used here. Tests vary nothing but the channel specification; messages
// the base sends end up in sent, where they can be counted.
class Processor : public IKitProcessor {
 public:
  explicit Processor(const char* io) : IKitProcessor(Config(io)) {}
  // Static because it runs as an argument of the base constructor, before the members of Processor
  // exist.
  static ikit::PluginConfig Config(const char* io) {
    ikit::PluginConfig c;
    c.channelIoSpec = io;
    c.plugKind = 1;
    c.receivesMidi = c.sendsMidi = true;
    return c;
  }
  bool SendMidiMsg(const ikit::IMidiMsg& msg) noexcept override {
    sent.push_back(msg);
    // The message is recorded before the verdict, so a refused one still counts in sent. The
    // send-list test relies on this.
    return msg.mData1 != 99;  // note 99 "fails"
  }
  std::vector<ikit::IMidiMsg> sent;
};

TEST(IKitProcessorTest, ParseChannelIOTextTable) {
  struct Case {
    const char* text;
    // The maxima are totals over the buses of one configuration: "2.2-2" has two input buses of 2
    // channels, hence maxIn 4 and maxInBuses 2. A "*" counts as a bus but adds no channels, while
    // the unreadable "x" adds neither, though its configuration still counts.
    int configs, maxIn, maxOut, maxInBuses, maxOutBuses;
  } cases[] = {
      {"1-1 2-2", 2, 2, 2, 1, 1}, {"2-2", 1, 2, 2, 1, 1},       {"0-2", 1, 0, 2, 0, 1},
      {"*-2", 1, 0, 2, 1, 1},     {"2.2-2", 1, 4, 2, 2, 1},     {"1--1  2-2", 2, 2, 2, 1, 1},
      {"", 0, 0, 0, 0, 0},        {"x-2", 1, 0, 2, 0, 1},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.text);
    PtrList<ikit::IOConfig> configs;
    int maxIn, maxOut, maxInB, maxOutB;
    EXPECT_EQ(IKitProcessor::ParseChannelIOText(c.text, configs, maxIn, maxOut, maxInB, maxOutB), c.configs);
    EXPECT_EQ(maxIn, c.maxIn);
    EXPECT_EQ(maxOut, c.maxOut);
    EXPECT_EQ(maxInB, c.maxInBuses);
    EXPECT_EQ(maxOutB, c.maxOutBuses);
    // The parser allocates the configurations and the test has to delete them, once per case
    // because each case fills a new list.
    for (int i = 0; i < configs.GetSize(); ++i) delete configs.Get(i);
  }
}

// A "*" bus has no fixed width and both lookups answer with a negative number, so a caller must
// check the sign before using either as a size or loop bound.
TEST(IKitProcessorTest, AnyChannelBusCountsMinusSixtyFour) {
  Processor p("*-2");
  EXPECT_EQ(p.GetIOConfig(0)->NChansOnBus(ikit::kInput, 0), -64);
  EXPECT_EQ(p.MaxInputChannelsOfFirstBus(), -1);
}

TEST(IKitProcessorTest, FindChannelIOConfigTable) {
  Processor p("1-1 2-2");
  struct Case {
    std::vector<int> in, out;
    // Input and output must match within one configuration. {1} to {2} fails although "1-1" offers
    // the input and "2-2" the output. A missing or an extra bus fails too.
    int index;
  } cases[] = {{{2}, {2}, 1}, {{1}, {1}, 0}, {{1}, {2}, -1}, {{}, {2}, -1}, {{2, 2}, {2}, -1}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(p.FindChannelIOConfig(c.in, c.out), c.index);
  }
  EXPECT_EQ(p.NInChannels(), 2);
  EXPECT_EQ(p.NOutChannels(), 2);
  // The start value -5 would show an index that was not written. Both configurations have one
  // output bus, so the maximum is a tie, and the reported index 1 is the later of the two.
  int idx = -5;
  EXPECT_EQ(p.MaxBusCount(ikit::kOutput, &idx), 1);
  EXPECT_EQ(idx, 1);
  EXPECT_EQ(p.MaxInputChannelsOfFirstBus(), 2);
}

TEST(IKitProcessorTest, BusNamesTable) {
  Processor p("2-2");
  struct Case {
    // The name depends on the total passed in buses, not on the processor's own layout: input bus
    // 0 is "Input" when alone but "Main" when there are two. Numbers in names count from 0, so bus
    // 2 becomes "Input 2".
    int dir, bus, buses;
    const char* name;
  } cases[] = {{0, 0, 1, "Input"}, {0, 0, 2, "Main"}, {0, 1, 2, "Aux"},    {0, 2, 3, "Input 2"},
               {1, 0, 1, "Output"}, {1, 0, 3, "Output 0"}, {1, 1, 2, "Output 1"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    HeapString name;
    p.GetBusName(c.dir, c.bus, c.buses, name);
    EXPECT_STREQ(name.Get(), c.name);
  }
}

TEST(IKitProcessorTest, DefaultsAtConstruction) {
  Processor p("1-1 2-2");
  EXPECT_EQ(p.GetSampleRate(), 48000.0);
  EXPECT_EQ(p.GetBlockSize(), 0);
  EXPECT_EQ(p.GetTimeInfo().mTempo, 120.0);
  EXPECT_EQ(p.GetTimeInfo().mPPQPos, -1.0);
  EXPECT_EQ(p.GetTimeInfo().mNumerator, 4);
  EXPECT_FALSE(p.GetTimeInfo().mTransportIsRunning);
  EXPECT_TRUE(p.IsInstrument());
}

TEST(IKitProcessorTest, SetBlockSizeSizesScratchAndUnconnectedChannelsUseIt) {
  Processor p("2-2");
  p.SetBlockSize(64);
  // One double per sample: 64 samples times 8 bytes gives 512.
  EXPECT_EQ(p.GetChannelData(ikit::kInput, 0)->mScratchBuf.Size(), 64 * 8);
  // Unconnected channels point into the scratch buffer, so a repeated call with the same size must
  // not move it.
  const void* before = p.GetChannelData(ikit::kInput, 0)->Scratch();
  p.SetBlockSize(64);  // same size: nothing changes
  EXPECT_EQ(p.GetChannelData(ikit::kInput, 0)->Scratch(), before);
  p.SetChannelConnections(ikit::kInput, 0, 5, true);  // cut at the channel count
  EXPECT_EQ(p.NChannelsConnected(ikit::kInput), 2);
  // A disconnected input is redirected to its own scratch buffer, so GetInputs() still holds a
  // usable pointer for channel 1.
  p.SetChannelConnections(ikit::kInput, 1, 1, false);
  EXPECT_FALSE(p.IsChannelConnected(ikit::kInput, 1));
  EXPECT_EQ(p.GetInputs()[1], p.GetChannelData(ikit::kInput, 1)->Scratch());
}

TEST(IKitProcessorTest, PassThroughCopiesOrDelaysByTheLatency) {
  Processor p("2-2");
  p.SetBlockSize(4);
  double in0[4] = {1, 2, 3, 4}, in1[4] = {5, 6, 7, 8}, out0[4], out1[4];
  double* ins[2] = {in0, in1};
  double* outs[2] = {out0, out1};
  p.AttachBuffers(ikit::kInput, 0, 2, ins, 4);
  p.AttachBuffers(ikit::kOutput, 0, 2, outs, 4);
  p.PassThroughBuffers(4);
  EXPECT_EQ(out0[3], 4.0);
  EXPECT_EQ(out1[0], 5.0);
  // The first pass ran without a delay and copied straight through. With latency 2 the next block
  // gives 0, 0, 1, 2 and the delay keeps 3 and 4. The block after that begins with those, so
  // channel 1 gives 7, 8, 5, 6.
  p.CreateLatencyDelay();
  p.SetLatency(2);
  p.PassThroughBuffers(4);
  const double expected0[4] = {0, 0, 1, 2};
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(out0[s], expected0[s]);
  }
  p.PassThroughBuffers(4);
  EXPECT_EQ(out0[0], 3.0);
  EXPECT_EQ(out1[1], 8.0);
}

TEST(IKitProcessorTest, SendMidiMsgsIsTrueOnlyWhenEveryMessageWasQueued) {
  Processor p("2-2");
  ikit::IMidiMsg good(0, 0x90, 36, 100), bad(0, 0x90, 99, 100);
  std::vector<ikit::IMidiMsg> all{good, good};
  EXPECT_TRUE(p.SendMidiMsgs(all));
  // The failing message comes first: a loop that stopped at the first failure would leave 3
  // messages in sent instead of 2 + 2 = 4.
  std::vector<ikit::IMidiMsg> mixed{bad, good};
  EXPECT_FALSE(p.SendMidiMsgs(mixed));
  EXPECT_EQ(p.sent.size(), 4u);  // every message is still offered
}

TEST(IKitProcessorTest, FloatBuffersRoundTripThroughScratch) {
  Processor p("2-2");
  p.SetBlockSize(3);
  // These values are exact in both float and double, so the result can be compared without a
  // tolerance. The 9s would show samples that were not written back.
  float fin[3] = {0.5f, -0.25f, 1.0f}, fout[3] = {9, 9, 9};
  float* ins[1] = {fin};
  float* outs[1] = {fout};
  p.AttachBuffers(ikit::kInput, 0, 1, ins, 3);
  p.AttachBuffers(ikit::kOutput, 0, 1, outs, 3);
  p.ProcessBlock(p.GetInputs(), p.GetOutputs(), 3);
  p.CopyOutputsToHost(0, 1, outs, 3);
  EXPECT_EQ(fout[1], -0.25f);
}

}  // namespace

namespace {

// The audio thread switches bypass (the host's parameter) while the
// user-interface thread reads it for the host's state: no data race (the
// thread sanitizer's run checks this).
TEST(IKitProcessorTest, TheBypassSwitchIsSharedByTheAudioAndUserInterfaceThreads) {
  Processor p("2-2");
  std::atomic<bool> done{false};
  std::thread audio([&] {
    // The last round has i = 19999, which is odd, so the switch ends up off.
    for (int i = 0; i < 20000; ++i) p.SetBypassed(i % 2 == 0);
    done.store(true);
  });
  // Not asserted, because the reader may happen to miss each "on" phase. GetBypassed() stands left
  // of the ||, so it is still called once seenOn is true.
  bool seenOn = false;
  while (!done.load()) seenOn = p.GetBypassed() || seenOn;
  audio.join();
  EXPECT_FALSE(p.GetBypassed()) << "the last switch counts";
  (void)seenOn;
}

}  // namespace
