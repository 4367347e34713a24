// Audio processing as a host drives it: 32- and 64-bit blocks, parameter
// queues, controller parameters, output events, bypass, block sizes.
// Thread: audio (the test's main thread plays the host's).
#include <cmath>
#include <cstring>

#include "tests/vst3/Vst3TestSupport.h"

namespace {

using namespace vst3test;

// Plain parameter values and the bypass flag, read from the state chunk.
struct ChunkView {
  int32_t textLength = 0;
  double values[6] = {};
  int32_t bypass = 0;
};

// The chunk is a 4-byte text length, the text, six 8-byte doubles and a 4-byte bypass flag, so 56
// bytes plus the text. A chunk of another size records a failure and returns before the values are
// copied, which leaves them at zero. EXPECT is used because ASSERT cannot return from a function
// that yields a value.
ChunkView Read(const std::vector<uint8>& chunk) {
  ChunkView v;
  EXPECT_GE(chunk.size(), 56u);
  if (chunk.size() < 56) return v;
  std::memcpy(&v.textLength, chunk.data(), 4);
  // The values start behind the text: with a length of 10 they begin at byte 14, and the chunk
  // must be exactly 66 bytes long.
  const size_t at = 4 + static_cast<size_t>(v.textLength);
  EXPECT_EQ(chunk.size(), at + 52);
  if (chunk.size() != at + 52) return v;
  std::memcpy(v.values, chunk.data() + at, 48);
  std::memcpy(&v.bypass, chunk.data() + at + 48, 4);
  return v;
}

// The parameter is the sample size, which each test passes both to Prepare and to the block; the
// two have to agree for audio to be written.
class Vst3Process : public ::testing::TestWithParam<int32> {};

TEST_P(Vst3Process, LastPointOfAQueueWins) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Prepare(48000, 256, GetParam()), kResultOk);
  vst3host::ParameterChanges changes;
  // Both points go to parameter 0 within one block, and the saved state must show the later one,
  // 0.5, rather than the 0.0 at the block's start.
  changes.Add(0, 0, 0.0);
  changes.Add(0, 100, 0.5);  // Gain -5 dB
  changes.Add(2, 10, 1.0);   // Attack 100 %
  vst3host::PluginInstance::Block b;
  b.numSamples = 256;
  b.sampleSize = GetParam();
  b.params = &changes;
  ASSERT_EQ(p->Process(b), kResultOk);
  const ChunkView v = Read(p->GetState());
  EXPECT_NEAR(v.values[0], -5.0, 1e-9);
  EXPECT_NEAR(v.values[2], 100.0, 1e-9);
  // Output is finite (silence until the sound is ready).
  for (int c = 0; c < 2; ++c)
    for (int s = 0; s < 256; ++s) {
      // Only the buffers of the sample size in use are looked at, as the block fills either the
      // 64-bit or the 32-bit set.
      const double x = GetParam() == kSample64 ? p->out64[c][s] : p->out32[c][s];
      ASSERT_TRUE(std::isfinite(x));
    }
}

TEST_P(Vst3Process, ControllerParametersBecomeSortedOutputEvents) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Prepare(48000, 128, GetParam()), kResultOk);
  vst3host::ParameterChanges changes;
  // Controller n has the parameter id 65538 + n. Channel pressure and pitch bend follow the 128
  // controllers as numbers 128 and 129, hence 65666 and 65667. The changes are added out of time
  // order on purpose of the check below: offset 10 comes before offset 5.
  changes.Add(65538 + 7, 10, 0.5);   // CC 7
  changes.Add(65538 + 1, 5, 1.0);    // CC 1
  changes.Add(65667, 5, 1.0);        // pitch bend
  changes.Add(65666, 20, 0.5);       // channel pressure
  vst3host::EventList out;
  vst3host::PluginInstance::Block b;
  b.numSamples = 128;
  b.sampleSize = GetParam();
  b.params = &changes;
  b.outputEvents = &out;
  ASSERT_EQ(p->Process(b), kResultOk);
  ASSERT_EQ(out.events.size(), 4u);
  // Events come out by sample offset, and the two at offset 5 stay in the order they were added.
  // Values scale to 7 bits and round down: 0.5 * 127 = 63.5 gives 63. Pitch bend carries two 7-bit
  // halves, both 127 at full deflection.
  const struct {
    int32 offset;
    int controller, value, value2;
  } expected[] = {{5, 1, 127, 0}, {5, 129, 127, 127}, {10, 7, 63, 0}, {20, 128, 63, 0}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Event& e = out.events[i];
    EXPECT_EQ(e.type, Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(e.busIndex, 0);
    EXPECT_EQ(e.sampleOffset, expected[i].offset);
    EXPECT_EQ(e.midiCCOut.controlNumber, expected[i].controller);
    EXPECT_EQ(e.midiCCOut.value, expected[i].value);
    EXPECT_EQ(e.midiCCOut.value2, expected[i].value2);
  }
  // The queue was flushed: a second block sends nothing.
  out.events.clear();
  // The block object is used again, so the changes have to be detached; otherwise they would be
  // sent a second time and the list could not be empty.
  b.params = nullptr;
  ASSERT_EQ(p->Process(b), kResultOk);
  EXPECT_TRUE(out.events.empty());
}

TEST_P(Vst3Process, BypassChangesOnlyOnItsOwnPoints) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Prepare(48000, 64, GetParam()), kResultOk);
  vst3host::PluginInstance::Block b;
  b.numSamples = 64;
  b.sampleSize = GetParam();
  vst3host::ParameterChanges on;
  on.Add(65536, 0, 1.0);
  b.params = &on;
  ASSERT_EQ(p->Process(b), kResultOk);
  EXPECT_EQ(Read(p->GetState()).bypass, 1);
  vst3host::ParameterChanges other;
  other.Add(0, 0, 0.25);
  b.params = &other;
  ASSERT_EQ(p->Process(b), kResultOk);
  EXPECT_EQ(Read(p->GetState()).bypass, 1);  // a gain change leaves bypass alone
  vst3host::ParameterChanges off;
  // The flag is a switch behind a normalized value: 0.2 is enough to turn it off, it need not be
  // exactly 0.
  off.Add(65536, 3, 0.2);
  b.params = &off;
  ASSERT_EQ(p->Process(b), kResultOk);
  EXPECT_EQ(Read(p->GetState()).bypass, 0);
}

TEST_P(Vst3Process, BlocksLongerThanPreparedAreProcessedInPieces) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Prepare(48000, 32, GetParam()), kResultOk);
  vst3host::EventList events;
  // In steps of the prepared 32 samples, 1000 samples are 31 full pieces and a rest of 8. The note
  // at 700 then lies 28 samples into the piece that starts at 672, so its offset has to be taken
  // relative to that piece.
  events.events.push_back(vst3host::EventList::NoteOn(700, 0, 36, 1.0f));
  vst3host::PluginInstance::Block b;
  b.numSamples = 1000;
  b.sampleSize = GetParam();
  b.inputEvents = &events;
  ASSERT_EQ(p->Process(b), kResultOk);
  for (int c = 0; c < 2; ++c)
    for (int s = 0; s < 1000; ++s) {
      const double x = GetParam() == kSample64 ? p->out64[c][s] : p->out32[c][s];
      ASSERT_TRUE(std::isfinite(x) && std::fabs(x) <= 1.2) << "sample " << s;
    }
}

// Runs every Vst3Process test once per sample size; the lambda makes the size readable in the
// test's name.
INSTANTIATE_TEST_SUITE_P(SampleSizes, Vst3Process, ::testing::Values(kSample32, kSample64),
                         [](const auto& info) { return info.param == kSample32 ? "32bit" : "64bit"; });

TEST(Vst3ProcessEdges, ProcessBeforeSetupWritesNothing) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  vst3host::PluginInstance::Block b;
  b.numSamples = 4096;
  // Prepare was never called, yet the call has to succeed; only the untouched fill value shows
  // that nothing was written.
  ASSERT_EQ(p->Process(b), kResultOk);
  for (int c = 0; c < 2; ++c)
    for (float x : p->out32[c]) ASSERT_EQ(x, 0.25f);  // the host's fill value survives
}

TEST(Vst3ProcessEdges, SampleSizeOtherThanPreparedIsNotTouched) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Prepare(48000, 64, kSample64), kResultOk);
  vst3host::PluginInstance::Block b;
  b.numSamples = 64;
  b.sampleSize = kSample32;
  // The mismatch is not reported as an error: the call succeeds and the 32-bit buffers keep their
  // fill.
  ASSERT_EQ(p->Process(b), kResultOk);
  for (int c = 0; c < 2; ++c)
    for (float x : p->out32[c]) ASSERT_EQ(x, 0.25f);
}

TEST(Vst3ProcessEdges, DisconnectedOutputIsNotWritten) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Prepare(48000, 64, kSample32), kResultOk);
  // The last argument switches the bus off (0) or on (1). This happens after Prepare, and the
  // instance is not prepared again before the next blocks.
  ASSERT_EQ(p->component->activateBus(kAudio, kOutput, 0, 0), kResultTrue);
  vst3host::PluginInstance::Block b;
  b.numSamples = 64;
  ASSERT_EQ(p->Process(b), kResultOk);
  for (int c = 0; c < 2; ++c)
    for (float x : p->out32[c]) ASSERT_EQ(x, 0.25f);
  ASSERT_EQ(p->component->activateBus(kAudio, kOutput, 0, 1), kResultTrue);
  ASSERT_EQ(p->Process(b), kResultOk);
  EXPECT_EQ(p->out32[0][0], 0.0f);  // connected again: silence written
}

TEST(Vst3ProcessEdges, MissingBusesNeverReuseEarlierHostMemory) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Prepare(48000, 64, kSample32), kResultOk);
  vst3host::ParameterChanges bypass;
  bypass.Add(65536, 0, 1.0);  // bypassed: the inputs are copied to the outputs
  vst3host::PluginInstance::Block b;
  b.numSamples = 64;
  b.params = &bypass;
  ASSERT_EQ(p->Process(b), kResultOk);  // host buffers of this block are freed afterwards
  b.params = nullptr;
  // Bypass is still on although no changes are passed, so this block would copy its input but has
  // no input bus. Pointers kept from the block before would be read here. The output only has to
  // be finite.
  b.numInputBuses = 0;
  ASSERT_EQ(p->Process(b), kResultOk);
  for (int c = 0; c < 2; ++c)
    for (float x : p->out32[c]) ASSERT_TRUE(std::isfinite(x));
  b.nullOutputPointers = true;
  ASSERT_EQ(p->Process(b), kResultOk);
}

TEST(Vst3ProcessEdges, FullOutputQueueDropsNewMessages) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Prepare(48000, 64, kSample32), kResultOk);
  vst3host::PluginInstance::Block b;
  b.numSamples = 64;
  // Without an output list the messages stay queued: 5 x 128 controller
  // changes overflow the 512 places.
  for (int block = 0; block < 5; ++block) {
    vst3host::ParameterChanges changes;
    // The ids stop at controller 127, short of channel pressure. Four blocks fill the queue
    // exactly, 4 x 128 = 512, so the 128 changes of the fifth find no place. The value differs in
    // each block, from 0 to 0.5 in steps of 0.125.
    for (int k = 0; k < 128; ++k) changes.Add(65538 + static_cast<ParamID>(k), 0, block / 8.0);
    b.params = &changes;
    ASSERT_EQ(p->Process(b), kResultOk);
  }
  vst3host::EventList out;
  b.params = nullptr;
  b.outputEvents = &out;
  // A block without changes of its own delivers the whole backlog at once, and the one after it
  // has nothing left to send.
  ASSERT_EQ(p->Process(b), kResultOk);
  EXPECT_EQ(out.events.size(), 512u);
  out.events.clear();
  ASSERT_EQ(p->Process(b), kResultOk);
  EXPECT_TRUE(out.events.empty());
}

TEST(Vst3ProcessEdges, ZeroSampleBlockFlushesParameters) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Prepare(48000, 64, kSample32), kResultOk);
  vst3host::ParameterChanges changes;
  changes.Add(4, 0, 1.0);
  vst3host::PluginInstance::Block b;
  // A block without audio still has to apply its parameter changes. Parameter 4 defaults to 80, so
  // the 100 read back can only come from this block.
  b.numSamples = 0;
  b.params = &changes;
  ASSERT_EQ(p->Process(b), kResultOk);
  std::vector<uint8> chunk = p->GetState();
  ChunkView v = Read(chunk);
  EXPECT_DOUBLE_EQ(v.values[4], 100.0);
}

TEST(Vst3ProcessEdges, UnreadablePointsAndEventsAreSkipped) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Prepare(48000, 64, kSample32), kResultOk);
  vst3host::ParameterChanges changes;
  // Add returns the queue, whose points are then made unreadable. Parameter 3 behind it must still
  // move from its default 50 to 100: one bad queue is skipped without ending the pass over the
  // others.
  changes.Add(0, 0, 0.0)->failReads = true;
  changes.Add(3, 0, 1.0);
  vst3host::EventList events;
  events.events.push_back(vst3host::EventList::NoteOn(0, 0, 36, 1.0f));
  // The only event in the list cannot be read either, and the block must still succeed.
  events.failingIndex = 0;
  vst3host::PluginInstance::Block b;
  b.numSamples = 64;
  b.params = &changes;
  b.inputEvents = &events;
  ASSERT_EQ(p->Process(b), kResultOk);
  const ChunkView v = Read(p->GetState());
  EXPECT_DOUBLE_EQ(v.values[0], 0.0);  // unchanged default
  EXPECT_DOUBLE_EQ(v.values[3], 100.0);
}

}  // namespace
