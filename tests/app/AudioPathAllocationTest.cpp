// The audio path allocates nothing: the sync engine's update, the MIDI
// engine's step (within its capacities), the ring queues, the main object's
// per-sample function and the buffer players' hand-overs, note-on fades and
// reads are run under an allocation counter.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "app/VelmorThumpkin.h"
#include "core/BufferPlayer.h"
#include "core/MidiEngine.h"
#include "core/SyncEngine.h"
#include "host/IKitAPIBase.h"
#include "host/IKitProcessor.h"
#include "host/IKitQueue.h"
#include "tests/core/FakeFeed.h"

// The replacements below pair malloc with free on purpose; GCC cannot see
// that they replace the global operators and warns at every inlined delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local bool tCounting = false;
thread_local int tAllocations = 0;
}  // namespace

// Counting replacements of the global allocation functions (this test
// program only); they count on the thread that switched counting on.
void* operator new(std::size_t size) {
  if (tCounting) ++tAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
#include "tests/support/MallocAllocationForms.h"

namespace {

class CountAllocations {
 public:
  CountAllocations() {
    tAllocations = 0;
    tCounting = true;
  }
  ~CountAllocations() { tCounting = false; }
  int Count() const { return tAllocations; }
};

ikit::PluginConfig Config() {
  ikit::PluginConfig c;
  c.paramCount = 6;
  c.channelIoSpec = "1-1 2-2";
  return c;
}

class AllocationPlugin : public ikit::IKitAPIBase, public ikit::IKitProcessor {
 public:
  AllocationPlugin() : IKitAPIBase(Config()), IKitProcessor(Config()) { main.Construct(nullptr, this, this, this, false); }
  bool SendMidiMsg(const ikit::IMidiMsg&) noexcept override { return true; }
  VELMOR::ThumpkinCore core;
  VELMOR::VelmorThumpkin main{core};
};

TEST(AudioPathAllocationTest, BlocksWithNotesAndATransportStopAllocateNothing) {
  AllocationPlugin p;
  p.SetBlockSize(64);
  ikit::ITimeInfo& info = p.GetTimeInfo();
  info.mTransportIsRunning = true;
  info.mPPQPos = 0;
  double left[64], right[64];
  double* outs[2] = {left, right};
  CountAllocations counter;
  for (int block = 0; block < 20; ++block) {
    info.mTransportIsRunning = block < 15;  // the transport stops at block 15: the flush runs
    for (int n = 0; n < 4; ++n) {
      p.main.mHub.Midi->QueueMidiMsg(ikit::IMidiMsg(n * 10, 0x90, static_cast<uint8_t>(36 + n), 100));
      p.main.mHub.Midi->QueueMidiMsg(ikit::IMidiMsg(n * 10 + 5, 0x80, static_cast<uint8_t>(36 + n), 0));
    }
    for (int j = 0; j < 64; ++j) {
      p.main.mHub.Sync->Update(info, j);
      p.main.Core.mRenderSample(j, p.GetInputs(), outs, 2);
    }
    info.mPPQPos += 64.0 / 24000.0;
    ikit::IMidiMsg msg(0, 0x90, 60, 1);
    p.MidiToAudio().Push(msg);
    p.MidiToAudio().Pop(msg);
    p.SysExToEditor().Push(ikit::SysExData(0, 3, "abc"));
    ikit::SysExData record;
    p.SysExToEditor().Pop(record);
    p.ProcessBlock(p.GetInputs(), outs, 64);
  }
  EXPECT_EQ(counter.Count(), 0);
}

TEST(AudioPathAllocationTest, ATransportStopEmptiesTheQueuesInPlace) {
  // Setup sized the input queue to fewer slots than the engine's default: the
  // stop reset keeps that capacity rather than sizing the queue anew.
  static_assert(noexcept(std::declval<VELMOR::Queue<ikit::IMidiMsg>&>().clear()));
  AllocationPlugin p;
  VELMOR::MidiEngine& midi = *p.main.mHub.Midi;
  midi.Input().reset(16);
  ikit::ITimeInfo& info = p.GetTimeInfo();
  double left[4], right[4];
  double* outs[2] = {left, right};
  info.mTransportIsRunning = true;
  for (int n = 0; n < 4; ++n) midi.QueueMidiMsg(ikit::IMidiMsg(0, 0x90, static_cast<uint8_t>(36 + n), 100));
  midi.QueueMidiMsg(ikit::IMidiMsg(100, 0x80, 36, 0));  // still waiting when the transport stops
  for (int j = 0; j < 4; ++j) {
    p.main.mHub.Sync->Update(info, j);
    p.main.Core.mRenderSample(j, p.GetInputs(), outs, 2);
  }
  ASSERT_GT(midi.ActiveCount(), 0);
  info.mTransportIsRunning = false;
  {
    CountAllocations counter;
    for (int j = 0; j < 4; ++j) {
      p.main.mHub.Sync->Update(info, j);
      p.main.Core.mRenderSample(j, p.GetInputs(), outs, 2);
    }
    EXPECT_EQ(counter.Count(), 0);
  }
  EXPECT_EQ(midi.ActiveCount(), 0);
  EXPECT_TRUE(midi.Input().empty());
  EXPECT_EQ(midi.Input().slotCount(), 16);
}

TEST(AudioPathAllocationTest, FullQueuesDropInsteadOfAllocating) {
  AllocationPlugin p;
  VELMOR::MidiEngine& midi = *p.main.mHub.Midi;
  midi.Monophonic = false;  // every note of the chord starts: more than the started list holds
  ikit::ITimeInfo& info = p.GetTimeInfo();
  double left[4], right[4];
  double* outs[2] = {left, right};
  CountAllocations counter;
  for (int n = 0; n < VELMOR::MidiEngine::kNotes; ++n)
    midi.QueueMidiMsg(ikit::IMidiMsg(0, 0x90, static_cast<uint8_t>(n), 100));
  constexpr int kTooMany = 8;
  for (int i = VELMOR::MidiEngine::kNotes; i < VELMOR::MidiEngine::kInputCapacity + kTooMany; ++i)
    midi.QueueMidiMsg(ikit::IMidiMsg(3, 0x80, 60, 0));
  for (int j = 0; j < 4; ++j) {
    p.main.mHub.Sync->Update(info, j);
    p.main.Core.mRenderSample(j, p.GetInputs(), outs, 2);
  }
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_EQ(midi.Input().dropped, kTooMany);
  EXPECT_GT(midi.Started().dropped, 0);
}

TEST(AudioPathAllocationTest, BufferPlayersSwitchFadeAndPlayWithoutAllocating) {
  // Storage is made on setup: a played copy of the longest buffer and room
  // for the longest crossfade.
  std::vector<double> rendered[3] = {std::vector<double>(48000, 0.5), std::vector<double>(48000, -0.25),
                                     std::vector<double>(24000, 0.75)};
  VELMOR::BufferPlayer players[2];
  for (VELMOR::BufferPlayer& p : players) p.Prepare(48000, 2000);
  double sum = 0.0;
  CountAllocations counter;
  for (int block = 0; block < 60; ++block) {
    for (VELMOR::BufferPlayer& p : players) {
      if (block % 10 == 0) p.SetSource(&rendered[(block / 10) % 3], 1.0 + block, -1);  // a new render
      if (block % 7 == 3) {  // a note-on while playing, else a rewind
        if (p.IsPlaying() || p.RestartRequest) {
          p.RestartRequest = true;
          p.SetSource(nullptr, 1.0, 100);
        } else {
          p.RewindRequest = true;
        }
      }
      if (block == 25) p.SetSource(&rendered[0], 0.0, 5000);  // longer than its storage
      for (int j = 0; j < 256; ++j) sum += p.Next();
    }
  }
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_GT(players[0].ShortenedCrossfadeValues(), 0);
  EXPECT_NE(sum, 0.0);
}

TEST(AudioPathAllocationTest, NotePlaybackTakesOverRestartsAndAuditionsWithoutAllocating) {
  apptest::FakeFeed feed;
  VELMOR::MidiEngine midi(nullptr, nullptr);
  VELMOR::NotePlayback playback;
  playback.Source = &feed;
  playback.Midi = &midi;
  playback.Limiter = true;
  double left[256], right[256];
  double* outputs[2] = {left, right};
  int allocations = 0;
  double sum = 0.0;
  for (int block = 0; block < 40; ++block) {
    // The user-interface side publishes (and allocates) between blocks.
    if (block % 5 == 0) {
      playback.PublishedPeak = 0.5 + block;
      feed.Publish(std::vector<double>(3000 + 100 * block, 0.25));
      playback.ResultPublished(block % 10 == 5);
    }
    CountAllocations counter;
    if (block % 3 == 0) midi.QueueNote(36 + block % 2, 100, true, 0, 17);
    if (block % 3 == 1) midi.QueueNote(36 + (block - 1) % 2, 0, false, 0, 5);
    playback.GainDb = block % 2 == 0 ? -6.0 : 3.0;
    for (int j = 0; j < 256; ++j) playback.Process(j, outputs, 2, 48000.0);
    allocations += counter.Count();
    sum += left[255] + right[0];
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_NE(sum, 0.0);
}

}  // namespace

namespace {

TEST(AudioPathAllocationTest, TheCounterSeesAllocations) {
  CountAllocations counter;
  std::vector<int>* v = new std::vector<int>(10, 1);
  const int seen = counter.Count();
  delete v;
  EXPECT_GE(seen, 1);
}

}  // namespace
