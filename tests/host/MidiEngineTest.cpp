// The MIDI engine: note timing, velocity scaling, held/empty/ending rules,
// the retrigger window, the monophonic cut, the stop flush and the mended
// input faults (notes outside 0..127, negative offsets), and a host's
// note-on velocities as they reach the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/MidiEngine.h"
#include "host/IKitVST3Tables.h"
#include "tests/host/EngineTestRig.h"

namespace {

using VELMOR::MidiEngine;

// The engine on top of the sync rig, with quantisation off so that notes start at their own
// offsets. The engine is given pointers to the processor and sync of the base, which is built
// before it and destroyed after it.
struct MidiRig : enginetest::SyncRig {
  MidiRig() {
    midi = std::make_unique<MidiEngine>(&processor, sync.get());
    midi->QuantizeOff = true;
  }
  // One sample: sync update, then the engine's step.
  void Step(int j) {
    // The engine works with this sync object, so its clock has to reach sample j first.
    sync->Update(info, j);
    midi->ProcessQueuedNotes(j);
  }
  // Started() covers the latest step and no more, so a test has to collect the notes after each
  // Step.
  std::vector<int> StartedNotes() {
    std::vector<int> out;
    for (int i = 0; i < midi->Started().size(); ++i) out.push_back(midi->Started().at(i).note);
    return out;
  }
  std::vector<int> EndedNotes() {
    std::vector<int> out;
    for (int i = 0; i < midi->Ended().size(); ++i) out.push_back(midi->Ended().at(i).note);
    return out;
  }
  ikit::ITimeInfo info;
  std::unique_ptr<MidiEngine> midi;
};

// The casts wrap values outside 0 to 255, so out-of-range pitches have to be tested through
// QueueNote instead.
ikit::IMidiMsg On(int note, int vel, int offset = 0) {
  return ikit::IMidiMsg(offset, 0x90, static_cast<uint8_t>(note), static_cast<uint8_t>(vel));
}
ikit::IMidiMsg Off(int note, int offset = 0) { return ikit::IMidiMsg(offset, 0x80, static_cast<uint8_t>(note), 0); }

TEST(MidiEngineTest, ANoteOnAtOffsetFiveStartsAtSampleFive) {
  MidiRig rig;
  ASSERT_TRUE(rig.midi->QueueMidiMsg(On(36, 100, 5)));
  for (int j = 0; j < 8; ++j) {
    SCOPED_TRACE(j);
    rig.Step(j);
    EXPECT_EQ(rig.StartedNotes(), j == 5 ? std::vector<int>{36} : std::vector<int>{});
  }
  // One message after eight steps: the note-on goes out once, stamped with the sample at which it
  // started.
  ASSERT_EQ(rig.processor.sent.size(), 1u);
  EXPECT_EQ(rig.processor.sent[0].mOffset, 5);
}

TEST(MidiEngineTest, VelocityScalingTable) {
  struct Case {
    float scale;
    // The rows follow 127 - scale * (127 - in): scale 0.5 and velocity 27 give 127 - 50 = 77.
    // Scale 0 plays at 127 throughout and scale 1 leaves the velocity alone. The row with velocity
    // 0 still starts a note, so it is not taken as a note-off.
    int in, out;
  } cases[] = {{0.5f, 27, 77}, {0.0f, 27, 127}, {0.0f, 1, 127}, {1.0f, 27, 27}, {1.0f, 0, 0}, {0.5f, 127, 127}};
  for (auto c : cases) {
    SCOPED_TRACE(c.in);
    MidiRig rig;
    rig.midi->VelocityScale = c.scale;
    rig.midi->QueueMidiMsg(On(40, c.in));
    rig.Step(0);
    ASSERT_EQ(rig.midi->Started().size(), 1);
    EXPECT_EQ(rig.midi->LastStartedVelocity(), c.out);
  }
}

// The note-off meets a note that has not started yet and cancels it, so neither list reports it
// and no message goes out.
TEST(MidiEngineTest, NoteOnAndOffAtTheSameOffsetNeverSound) {
  MidiRig rig;
  rig.midi->QueueMidiMsg(On(36, 100, 3));
  rig.midi->QueueMidiMsg(Off(36, 3));
  for (int j = 0; j < 8; ++j) {
    rig.Step(j);
    EXPECT_TRUE(rig.midi->Started().empty());
    EXPECT_TRUE(rig.midi->Ended().empty());
  }
  EXPECT_TRUE(rig.processor.sent.empty());
  EXPECT_EQ(rig.midi->ActiveCount(), 0);
}

TEST(MidiEngineTest, ANoteEndsAtItsNoteOffSample) {
  MidiRig rig;
  rig.midi->QueueMidiMsg(On(36, 100, 0));
  rig.midi->QueueMidiMsg(Off(36, 10));
  int endedAt = -1;
  for (int j = 0; j < 16; ++j) {
    rig.Step(j);
    // Overwritten at each step that reports an end, so a final value of 10 also shows that none
    // came later.
    if (!rig.midi->Ended().empty()) endedAt = j;
  }
  EXPECT_EQ(endedAt, 10);
  ASSERT_EQ(rig.processor.sent.size(), 2u);
  EXPECT_EQ(rig.processor.sent[1].mStatus, 0x80);
  EXPECT_EQ(rig.processor.sent[1].mOffset, 10);
}

TEST(MidiEngineTest, ASecondNoteOnWhileHeldIsIgnored) {
  MidiRig rig;
  rig.midi->QueueMidiMsg(On(36, 100));
  rig.Step(0);
  rig.midi->QueueMidiMsg(On(36, 50));
  rig.Step(1);
  EXPECT_TRUE(rig.midi->Started().empty());
  // The second note-on leaves no trace: note 36 still has its single event.
  EXPECT_EQ(rig.midi->Horizontal(36).events.size(), 1);
}

TEST(MidiEngineTest, NoteOffForAnEmptyNoteIsSentAtOnce) {
  MidiRig rig;
  rig.midi->QueueMidiMsg(Off(50));
  rig.Step(0);
  ASSERT_EQ(rig.processor.sent.size(), 1u);
  EXPECT_EQ(rig.processor.sent[0].mData1, 50);
  // The message goes straight to the output. The ended list stays empty because no note was
  // sounding.
  EXPECT_TRUE(rig.midi->Ended().empty());
}

TEST(MidiEngineTest, MonophonicModeCutsTheSoundingNote) {
  MidiRig rig;
  rig.midi->QueueMidiMsg(On(36, 100));
  rig.Step(0);
  rig.Step(1);
  rig.midi->QueueMidiMsg(On(38, 100));
  rig.Step(2);
  EXPECT_EQ(rig.StartedNotes(), std::vector<int>{38});
  EXPECT_EQ(rig.EndedNotes(), std::vector<int>{36});
  // The order is on 36, on 38, off 36: the new note's message goes out before the cut's note-off,
  // and both carry offset 2.
  ASSERT_EQ(rig.processor.sent.size(), 3u);
  EXPECT_EQ(rig.processor.sent[2].mStatus, 0x80);
  EXPECT_EQ(rig.processor.sent[2].mData1, 36);
  EXPECT_EQ(rig.processor.sent[2].mOffset, 2);
  EXPECT_EQ(rig.midi->ActiveCount(), 1);
  // Once 36 has left the active list, 38 is its only entry and has index 0.
  EXPECT_EQ(rig.midi->Horizontal(38).position, 0);
}

TEST(MidiEngineTest, PolyphonicModeKeepsBothNotes) {
  MidiRig rig;
  rig.midi->Monophonic = false;
  rig.midi->QueueMidiMsg(On(36, 100));
  rig.midi->QueueMidiMsg(On(38, 100));
  // Both messages are due at sample 0, so a single step has to take more than one from the input.
  rig.Step(0);
  EXPECT_EQ(rig.midi->Started().size(), 2);
  EXPECT_TRUE(rig.midi->Ended().empty());
  EXPECT_EQ(rig.midi->ActiveCount(), 2);
}

// With quantisation on, starts wait for the grid: the retrigger rules apply.
TEST(MidiEngineTest, RetriggerWithinFourSamplesContinuesTheSoundingNote) {
  MidiRig rig;
  rig.midi->QuantizeOff = false;
  rig.midi->StartGrid = VELMOR::Break(16.0, 4.0 * 24000.0);  // a 16-sample grid
  rig.sync->Update(rig.info, 0);
  // Queue-level check of the three ending cases.
  struct Case {
    const char* what;
    // A negative countdown lies in the past: -100 means started 100 samples ago. In the last row
    // the end is 1 sample away, so the new note-on cancels it and the same event sounds on. In the
    // middle row it is 50 away, so a second event waits behind the first.
    int startCountdown, endCountdown;
    int eventsAfter, stateAfter;
  } cases[] = {
      {"not started yet: replaced", 20, 30, 1, MidiEngine::kWaiting},
      {"ends far after start: queued behind", -100, 50, 2, MidiEngine::kWaiting},
      {"ends within the window: continues", -2, 1, 1, MidiEngine::kSounding},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    MidiRig r;
    r.midi->QuantizeOff = false;
    r.midi->StartGrid = rig.midi->StartGrid;
    r.sync->Update(r.info, 0);
    MidiEngine::NoteEvent last;
    last.note = 40;
    // Planted as sounding in each row, so finding kWaiting with one event in the first row proves
    // the event was replaced and not kept.
    last.state = MidiEngine::kSounding;
    last.noteOn = On(40, 100);
    last.startCountdown = c.startCountdown;
    last.endCountdown = c.endCountdown;
    // Horizontal gives read access only; the cast lets the test plant an event with exact
    // countdowns. The reference stays bound to the engine's queue, so the checks below see what
    // the engine changed.
    auto& events = const_cast<VELMOR::Queue<MidiEngine::NoteEvent>&>(r.midi->Horizontal(40).events);
    events.push(last);
    // Called directly instead of through the input queue, so no step runs and the planted
    // countdowns are still exact.
    r.midi->HandleMidiMsg(On(40, 90));
    EXPECT_EQ(events.size(), c.eventsAfter);
    EXPECT_EQ(events.back().state, c.stateAfter);
  }
}

TEST(MidiEngineTest, StoppingTheTransportFlushesEveryNote) {
  MidiRig rig;
  rig.info.mTransportIsRunning = true;
  rig.info.mPPQPos = 0;
  rig.midi->QueueMidiMsg(On(36, 100));
  // Still waiting in the input when the transport stops. The flush has to discard it, and as it
  // was not yet listed it gets no note-off of its own.
  rig.midi->QueueMidiMsg(On(60, 100, 50));
  rig.Step(0);
  // Drops the note-on of 36, so that the count below covers the flush alone.
  rig.processor.sent.clear();
  // The flush is set off by the change from running to stopped, which the next step notices.
  rig.info.mTransportIsRunning = false;
  rig.Step(0);
  // One note-off for the listed note, then one for every note number.
  ASSERT_EQ(rig.processor.sent.size(), 129u);
  EXPECT_EQ(rig.processor.sent[0].mData1, 36);
  for (int n = 0; n < 128; ++n) EXPECT_EQ(rig.processor.sent[1 + n].mData1, n);
  EXPECT_EQ(rig.midi->ActiveCount(), 0);
  EXPECT_TRUE(rig.midi->Input().empty());
  EXPECT_TRUE(rig.midi->Horizontal(36).events.empty());
  // -1 marks a note that is not in the active list.
  EXPECT_EQ(rig.midi->Horizontal(36).position, -1);
}

TEST(MidiEngineTest, NoteNumbersOutsideTheRangeAreDropped) {
  MidiRig rig;
  struct Case {
    int pitch;
    bool accepted;
  } cases[] = {{-1, false}, {-60, false}, {0, true}, {127, true}, {128, false}, {300, false}};
  for (auto c : cases) {
    SCOPED_TRACE(c.pitch);
    EXPECT_EQ(rig.midi->QueueNote(c.pitch, 100, true, 0, 0), c.accepted);
  }
  // 200 fits into the message's byte but not into the 128 notes, so messages need the range check
  // as well.
  EXPECT_FALSE(rig.midi->QueueMidiMsg(ikit::IMidiMsg(0, 0x90, 200, 100)));
  EXPECT_FALSE(rig.midi->QueueMidiMsg(ikit::IMidiMsg(0, 0xB0, 1, 100)));  // not a note
  rig.midi->HandleMidiMsg(ikit::IMidiMsg(0, 0x90, 200, 100));               // ignored, no crash
  // The rig is shared by the cases, so the queue holds exactly the two accepted notes, 0 and 127.
  EXPECT_EQ(rig.midi->Input().size(), 2);
}

TEST(MidiEngineTest, ANegativeOffsetIsDueAtOnceAndDoesNotStallTheQueue) {
  MidiRig rig;
  // Sample -3 is not stepped through. If the engine waited for an exact match, this message would
  // stay at the front and block note 40 behind it.
  rig.midi->QueueMidiMsg(On(36, 100, -3));
  rig.midi->QueueMidiMsg(On(40, 100, 2));
  // Without this, the start of 40 would cut 36.
  rig.midi->Monophonic = false;
  std::vector<std::vector<int>> started;
  for (int j = 0; j < 4; ++j) {
    rig.Step(j);
    started.push_back(rig.StartedNotes());
  }
  EXPECT_EQ(started[0], std::vector<int>{36});
  EXPECT_EQ(started[1], std::vector<int>{});
  EXPECT_EQ(started[2], std::vector<int>{40});
}

TEST(MidiEngineTest, MidiOutputOffSendsNothing) {
  MidiRig rig;
  rig.midi->MidiOutputOff = true;
  rig.midi->QueueMidiMsg(On(36, 100));
  rig.Step(0);
  // The switch silences the output messages alone; the note itself still starts and is reported.
  EXPECT_EQ(rig.midi->Started().size(), 1);
  EXPECT_TRUE(rig.processor.sent.empty());
}

TEST(MidiEngineTest, SlotQueueErasesReuseSlotsAndReportPositions) {
  VELMOR::Queue<int> q;
  q.reset(4);
  std::vector<std::pair<int, int>> told;
  // Called for elements whose position changed, with the new position, so that an owner can update
  // a stored index. Pushes do not trigger it: after three pushes and one erase it has been told of
  // the two that moved up.
  q.elementCallback = [&](int position, int& value) { told.push_back({position, value}); };
  for (int v : {10, 20, 30}) q.push(v);
  q.erase(0);
  EXPECT_EQ(q.size(), 2);
  EXPECT_EQ(q.front(), 20);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0], (std::pair<int, int>{0, 20}));
  EXPECT_EQ(told[1], (std::pair<int, int>{1, 30}));
  q.erase(5);  // outside: nothing
  EXPECT_EQ(q.size(), 2);
  // push returns the position of the new element, or -1 when it is refused. Two elements are left,
  // so 40 and 50 take positions 2 and 3 and fill the four slots.
  EXPECT_EQ(q.push(40), 2);
  EXPECT_EQ(q.push(50), 3);
  EXPECT_EQ(q.push(60), -1) << "a full queue drops instead of growing";
  EXPECT_EQ(q.size(), 4);
  EXPECT_EQ(q.back(), 50);
  EXPECT_EQ(q.slotCount(), 4);
  EXPECT_EQ(q.dropped, 1);
  q.clear();
  EXPECT_TRUE(q.empty());
  // reset empties the queue but leaves the dropped count alone.
  q.reset(4);
  EXPECT_EQ(q.dropped, 1) << "the count covers the queue's whole life";
}

TEST(MidiEngineTest, AFullInputQueueDropsAndCountsTheRest) {
  MidiRig rig;
  // Offset 1000 and no Step: nothing becomes due, so nothing leaves the queue while it fills.
  for (int i = 0; i < MidiEngine::kInputCapacity; ++i) ASSERT_TRUE(rig.midi->QueueMidiMsg(On(36, 100, 1000)));
  EXPECT_FALSE(rig.midi->QueueMidiMsg(On(37, 100)));
  EXPECT_FALSE(rig.midi->QueueMidiMsg(Off(37)));
  EXPECT_EQ(rig.midi->Input().size(), MidiEngine::kInputCapacity);
  // A refused note-off counts just like a refused note-on.
  EXPECT_EQ(rig.midi->DroppedCount(), 2);
}

}  // namespace

namespace {

TEST(MidiEngineTest, QuantisedNoteEndsFollowTheEndMode) {
  // 1/16 bar at 120 bpm and 48 kHz is 6000 samples. The note-on at sample 10
  // waits 5990 samples for the grid line at 6000; its note-off comes at 7000.
  struct Case {
    int endMode;
    // Mode 0 ends at 7000 + 5990 = 12990. Mode 2 starts from that delayed end and goes on to the
    // next multiple of 6000, which is 18000.
    int endSample;
    const char* why;
  } cases[] = {
      {0, 7000 + 5990, "delayed as much as the start was"},
      {1, 7000, "at once"},
      {2, 18000, "on the end grid line after the delayed end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    MidiRig rig;
    rig.midi->QuantizeOff = false;
    rig.midi->EndMode = c.endMode;
    rig.info.mTransportIsRunning = true;
    rig.info.mPPQPos = 0;
    rig.midi->QueueMidiMsg(On(36, 100, 10));
    rig.midi->QueueMidiMsg(Off(36, 7000));
    int startedAt = -1, endedAt = -1;
    // The limit lies beyond the latest expected end, 18000, so a missing end shows up as -1
    // instead of looping on.
    for (int j = 0; j < 20000 && endedAt < 0; ++j) {
      rig.Step(j);
      if (!rig.midi->Started().empty()) startedAt = j;
      if (!rig.midi->Ended().empty()) endedAt = j;
    }
    EXPECT_EQ(startedAt, 6000);
    EXPECT_EQ(endedAt, c.endSample);
    ASSERT_EQ(rig.processor.sent.size(), 2u);
    EXPECT_TRUE(rig.processor.sent[1].IsNoteOff());
    EXPECT_EQ(rig.processor.sent[1].mOffset, c.endSample) << "sent at the sample it ends";
  }
}

TEST(MidiEngineTest, QuantisedStartsLandOnTheNextGridLine) {
  struct Case {
    // Offset 5996 waits 4 samples for the line. 6002 is 2 samples past it, inside the window, and
    // starts at once; 6005 is 5 past and has to wait for the line at 12000. Offset 0 is already on
    // a line.
    int offset, startSample;
  } cases[] = {{10, 6000}, {5996, 6000}, {6002, 6002} /* late by less than the window: at once */, {6005, 12000}, {0, 0}};
  for (auto c : cases) {
    SCOPED_TRACE(c.offset);
    MidiRig rig;
    rig.midi->QuantizeOff = false;  // 1/16 bar at 120 bpm and 48 kHz: 6000 samples
    rig.info.mTransportIsRunning = true;
    rig.info.mPPQPos = 0;
    rig.midi->QueueMidiMsg(On(36, 100, c.offset));
    int startedAt = -1;
    for (int j = 0; j < 12100 && startedAt < 0; ++j) {
      rig.Step(j);
      if (!rig.midi->Started().empty()) startedAt = j;
    }
    EXPECT_EQ(startedAt, c.startSample);
  }
}

// The playback skips the steps that only count: stepping through the runs
// QuietRun reports with SkipQuiet starts, ends and sends exactly what
// stepping every sample does.
TEST(MidiEngineTest, SkippingQuietRunsMatchesEveryStep) {
  struct Case {
    const char* name;
    bool quantize, monophonic;
    std::vector<ikit::IMidiMsg> messages;
  } cases[] = {
      {"drum hits", false, true, {On(36, 100, 3), Off(36, 4), On(36, 90, 700), Off(36, 701)}},
      {"held and cut", false, true, {On(36, 100, 0), On(40, 80, 300), Off(40, 900), Off(36, 1200)}},
      {"chords", false, false, {On(36, 100, 5), On(40, 100, 5), Off(36, 400), On(38, 60, 401), Off(40, 2000)}},
      {"retrigger", false, true, {On(36, 100, 10), Off(36, 12), On(36, 100, 13), Off(36, 1500)}},
      {"negative offsets", false, false, {On(36, 100, -5), On(40, 100, 2), Off(36, -2), Off(40, 50)}},
      {"quantised", true, true, {On(36, 100, 10), Off(36, 7000), On(38, 50, 7100), Off(38, 7200)}},
  };
  struct Record {
    int sample, note;
    bool started;
    // Lets the two record vectors be compared as a whole with ==.
    bool operator==(const Record&) const = default;
  };
  constexpr int kSamples = 20000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Record> records[2];
    std::vector<ikit::IMidiMsg> sent[2];
    int skipped = 0;
    // Pass 0 steps through every sample and is the reference; pass 1 skips whatever QuietRun
    // allows.
    for (int skipping = 0; skipping < 2; ++skipping) {
      MidiRig rig;
      rig.midi->QuantizeOff = !c.quantize;
      rig.midi->Monophonic = c.monophonic;
      rig.info.mTransportIsRunning = true;
      rig.info.mPPQPos = 0;
      for (const ikit::IMidiMsg& m : c.messages) ASSERT_TRUE(rig.midi->QueueMidiMsg(m));
      int covered = 0;  // samples of the last skip still to pass
      for (int j = 0; j < kSamples; ++j) {
        // Runs for each sample, skipped or not: SkipQuiet replaces the engine's steps, not the
        // clock's.
        rig.sync->Update(rig.info, j);
        if (covered > 0) {
          --covered;
          continue;
        }
        // 0 means the engine has work at sample j and must be stepped. The run is cut at the end
        // of the test so that it doesn't skip past it.
        const int run = skipping != 0 ? std::min(rig.midi->QuietRun(), kSamples - j) : 0;
        if (run > 0) {
          rig.midi->SkipQuiet(run);
          // SkipQuiet accounts for the whole run at once, and sample j is its first. A run of 5 at
          // sample 10 covers 10 to 14: four samples are still to pass and the next decision falls
          // at 15.
          covered = run - 1;
          skipped += run;
          continue;
        }
        rig.midi->ProcessQueuedNotes(j);
        for (int n : rig.StartedNotes()) records[skipping].push_back({j, n, true});
        for (int n : rig.EndedNotes()) records[skipping].push_back({j, n, false});
      }
      sent[skipping] = rig.processor.sent;
    }
    // Without this, a QuietRun that returned 0 each time would pass, as both passes would then be
    // the same.
    EXPECT_GT(skipped, kSamples / 2);
    // Two empty records would compare equal as well.
    EXPECT_FALSE(records[0].empty());
    EXPECT_TRUE(records[0] == records[1]);
    // Stops here on a mismatch, since the loop indexes both vectors by the size of the first.
    ASSERT_EQ(sent[0].size(), sent[1].size());
    for (size_t i = 0; i < sent[0].size(); ++i) {
      EXPECT_EQ(sent[0][i].mOffset, sent[1][i].mOffset) << i;
      EXPECT_EQ(sent[0][i].mStatus, sent[1][i].mStatus) << i;
      EXPECT_EQ(sent[0][i].mData1, sent[1][i].mData1) << i;
      EXPECT_EQ(sent[0][i].mData2, sent[1][i].mData2) << i;
    }
  }
}

}  // namespace

namespace {

// A host's note-on velocity (a float n/127) through the event conversion and
// the engine at 100 % sensitivity: velocity n plays at n, and any velocity
// above 0 stays audible.
TEST(MidiEngineTest, HostVelocitiesPlayAtTheirOwnStepAtFullSensitivity) {
  struct Case {
    const char* name;
    float velocity;
    // The velocity is rounded, since a float n/127 may lie slightly below the exact value and
    // truncation could then give n - 1. A result that would round to 0 from a velocity above 0 is
    // raised to 1, and values above 1 are held at 127.
    int expected;
  } cases[] = {
      {"0 is silent", 0.f, 0},
      {"1/127", 1.f / 127.f, 1},
      {"64/127", static_cast<float>(64.0 / 127.0), 64},
      {"127/127", 1.f, 127},
      {"a whisper above 0 stays audible", 1e-6f, 1},
      {"above 1 is 127", 1.5f, 127},
  };
  const auto played = [](float velocity) {
    Steinberg::Vst::Event on{};
    on.type = Steinberg::Vst::Event::kNoteOnEvent;
    on.noteOn = {0, 36, 0.f, velocity, 0, -1};
    ikit::IMidiMsg m;
    EXPECT_TRUE(ikit::vst3::MidiFromEvent(on, m));
    // A new rig for each call: on a shared one note 36 would still be held and the next note-on
    // would be ignored.
    MidiRig rig;
    // Scale 1 passes the velocity on unchanged, so what is measured is the event conversion.
    rig.midi->VelocityScale = 1.0f;
    rig.midi->QueueMidiMsg(m);
    rig.Step(0);
    // -1 tells a note that did not start from one that started with velocity 0, which is a valid
    // result here.
    return rig.midi->Started().size() == 1 ? rig.midi->LastStartedVelocity() : -1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(played(c.velocity), c.expected);
  }
  for (int n = 1; n <= 127; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(played(static_cast<float>(n / 127.0)), n) << "every n/127 plays at n";
  }
}

}  // namespace
