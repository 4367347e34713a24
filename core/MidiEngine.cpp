// The MIDI engine's note scheduling.
// Thread: audio (see MidiEngine.h); the constructor runs at setup.
#include "core/MidiEngine.h"

#include <algorithm>
#include <cstdint>

#include "core/HostProcessor.h"
#include "core/SyncEngine.h"

namespace VELMOR {
namespace {

// Turns queued note messages into starts and ends by counting samples down. Messages wait in
// mInput until ProcessQueuedNotes finds them due; HandleMidiMsg then edits that note's event
// queue, and Advance starts, ends and counts the events. mActive lists the note queues that hold
// events, and each queue's position must match its place there. SkipQuiet replaces a run of such
// steps and must not be given more than QuietRun allows.
ikit::IMidiMsg NoteOffMsg(int note) noexcept { return ikit::IMidiMsg(0, 0x80, static_cast<uint8_t>(note), 0); }

// INT_MAX means no end is scheduled and must not move; stopping at INT_MIN keeps a very long note
// from overflowing the count.
int32_t CountDown(int32_t v) noexcept { return (v == INT_MAX || v == INT_MIN) ? v : v - 1; }

// `steps` countdowns at once: INT_MAX never moves, and a count stops at INT_MIN.
int32_t CountDown(int32_t v, int steps) noexcept {
  if (v == INT_MAX) return v;
  // Subtracting in 64 bits avoids overflow before the floor applies: INT_MIN + 2 less 5 steps
  // gives INT_MIN, as five single countdowns would.
  return static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(v) - steps, INT_MIN));
}

}  // namespace

MidiEngine::MidiEngine(HostProcessor* processor, const SyncEngine* sync) : mProcessor(processor), mSync(sync) {
  mInput.reset(kInputCapacity);
  mActive.reset(kNotes);
  mStarted.reset(kListCapacity);
  mEnded.reset(kListCapacity);
  for (int n = 0; n < kNotes; ++n) {
    mHorizontal[n].events.reset(kEventCapacity);
    mHorizontal[n].note = n;
    mHorizontal[n].position = -1;
  }
  KeepActivePositions();
}

int MidiEngine::DroppedCount() const noexcept {
  int dropped = mInput.dropped + mActive.dropped + mStarted.dropped + mEnded.dropped;
  for (const HorizontalQueue& h : mHorizontal) dropped += h.events.dropped;
  return dropped;
}

void MidiEngine::KeepActivePositions() {
  // The list holds pointers, so a queue learns of a changed place only through this callback, and
  // Deactivate erases by that place.
  mActive.elementCallback = [](int position, HorizontalQueue*& queue) { queue->position = position; };
}

bool MidiEngine::QueueMidiMsg(const ikit::IMidiMsg& msg) noexcept {
  if (!msg.IsNoteOn() && !msg.IsNoteOff()) return false;
  if (msg.NoteNumber() >= kNotes) return false;
  return mInput.push(msg) >= 0;
}

bool MidiEngine::QueueNote(int pitch, int velocity, bool on, int channel, int offset) noexcept {
  if (pitch < 0 || pitch >= kNotes) return false;
  const uint8_t status = static_cast<uint8_t>((on ? 0x90 : 0x80) | (channel & 0x0F));
  return QueueMidiMsg(
      ikit::IMidiMsg(offset, status, static_cast<uint8_t>(pitch), static_cast<uint8_t>(std::clamp(velocity, 0, 127))));
}

void MidiEngine::Send(const ikit::IMidiMsg& msg) noexcept {
  if (MidiOutputOff || mProcessor == nullptr) return;
  mProcessor->SendMidiMsg(msg);
}

int MidiEngine::StartDelay() const noexcept {
  if (QuantizeOff || mSync == nullptr) return 0;
  const SyncEngine& sync = *mSync;
  const double grid = StartGrid.Value() * 4.0 * sync.GetSamplesPerBeat();
  if (grid <= 0.0) return 0;
  // Moving the position back by the window lets a slightly late note start at once. With a grid of
  // 6,000, a window of 4 and SamplesToNextGrid giving the distance to the next line, position
  // 6,003 gives 1 - 4 = -3, so 0; position 6,010 gives 5,994 - 4 = 5,990, which lands on 12,000.
  const double d = sync.SamplesToNextGrid(grid, sync.GetSamplePosition() - RetriggerWindow) - RetriggerWindow;
  return d < 0.0 ? 0 : static_cast<int>(d);
}

int MidiEngine::EndDelay(const NoteEvent& event) const noexcept {
  if (QuantizeOff || mSync == nullptr) return 0;
  const SyncEngine& sync = *mSync;
  const int copy = event.startDelayCopy == INT_MAX ? 0 : event.startDelayCopy;
  switch (EndMode) {
    case 0:
      // The end waits as long as the start did, so quantizing the start keeps the note's length.
      return copy;
    case 1:
      return 0;
    case 2: {
      const double grid = EndGrid.Value() * 4.0 * sync.GetSamplesPerBeat();
      if (grid <= 0.0) return 0;
      // The end is moved by the start's delay and then on to a grid line; the result counts from
      // now to that line.
      const double e =
          sync.SamplesToNextGrid(grid, sync.GetSamplePosition() - RetriggerWindow + copy) - RetriggerWindow + copy;
      return e < 0.0 ? 0 : static_cast<int>(e);
    }
    default:
      return 0;
  }
}

void MidiEngine::Activate(HorizontalQueue& queue) noexcept {
  // An empty queue must not be listed: Advance and QuietRun read the first event of a listed queue
  // without checking.
  if (queue.events.empty() || queue.position >= 0) return;
  queue.position = mActive.push(&queue);
}

void MidiEngine::Deactivate(HorizontalQueue& queue) noexcept {
  if (queue.position < 0) return;
  const int position = queue.position;
  queue.position = -1;
  mActive.erase(position);
}

void MidiEngine::HandleMidiMsg(const ikit::IMidiMsg& m) noexcept {
  const int n = m.NoteNumber();
  if (n < 0 || n >= kNotes) return;  // a note number outside 0..127 has no queue
  HorizontalQueue& h = mHorizontal[n];
  Queue<NoteEvent>& events = h.events;
  const bool empty = events.empty();
  // Held means the newest event has no end yet. A further note-on is then ignored, and only then
  // can a note-off schedule an end.
  const bool held = !empty && events.back().endCountdown == kNoEnd;

  if (m.IsNoteOn()) {
    if (held) return;
    ikit::IMidiMsg on = m;
    // Scaling pulls velocities towards 127: scale 1 changes nothing, and at 0.5 a velocity of 67
    // becomes 127 - 60 * 0.5 = 97.
    const int scaled = static_cast<int>(127.0f - (127.0f - static_cast<float>(m.Velocity())) * VelocityScale.load());
    on.mData2 = static_cast<uint8_t>(std::clamp(scaled, 0, 127));
    on.mStatus = static_cast<uint8_t>(0x90 | m.Channel());
    NoteEvent event;
    event.note = n;
    event.state = kWaiting;
    event.noteOn = on;
    event.endCountdown = kNoEnd;
    const int d = StartDelay();
    event.startCountdown = d;
    event.startDelayCopy = d;
    if (empty) {
      events.push(event);
    } else {
      NoteEvent& last = events.back();
      last.endCountdown = std::min(last.endCountdown, d);
      if (last.startCountdown >= d) {
        events.clear();
        // The difference is the earlier note's length after the cut above. With d = 0 and a window
        // of 4, a note started 10 samples ago gives 0 - (-10) = 10, so it ends and a new one
        // starts; one started 3 samples ago gives 3 and continues.
        events.push(event);
      } else if (static_cast<int64_t>(last.endCountdown) - last.startCountdown > RetriggerWindow) {
        events.push(event);
      } else {
        // A retrigger right after the start: the sounding note simply continues.
        events.clear();
        event.state = kSounding;
        events.push(event);
      }
    }
  } else if (m.IsNoteOff()) {
    if (!held) {
      Send(NoteOffMsg(n));
    } else {
      NoteEvent& last = events.back();
      const int e = EndDelay(last);
      // A note that Advance has started counts -1 or less, so even a delay of 0 passes. A new note
      // whose on and off arrive in the same step without quantizing compares 0 with 0 and is
      // removed.
      if (e > last.startCountdown) {
        last.endCountdown = e;
        last.noteOff = m;
      } else {
        // Ends before it starts: it never sounds.
        events.erase(events.size() - 1);
        if (events.empty()) Deactivate(h);
      }
    }
  }
  Activate(h);
}

void MidiEngine::StopReset() noexcept {
  while (!mActive.empty()) {
    HorizontalQueue* h = mActive.front();
    Send(NoteOffMsg(h->note));
    h->position = -1;
    mActive.pop_front();
  }
  // This covers all notes, listed or not, so those flushed above are sent a second note-off.
  for (int n = 0; n < kNotes; ++n) Send(NoteOffMsg(n));
  // Emptied in place: the queues keep the slots setup gave them, so nothing
  // here can allocate whatever their capacities are.
  mInput.clear();
  mActive.clear();
  for (auto& h : mHorizontal) {
    h.events.clear();
    h.position = -1;
  }
}

bool MidiEngine::Quiet() const noexcept {
  if (!mInput.empty() || !mActive.empty() || !mStarted.empty() || !mEnded.empty()) return false;
  return mSync == nullptr || !mSync->Stopped();
}

bool MidiEngine::NoteOnQueued() const noexcept {
  for (int i = 0; i < mInput.size(); ++i)
    if (mInput.at(i).IsNoteOn() && mInput.at(i).Velocity() > 0) return true;
  return false;
}

int MidiEngine::QuietRun() const noexcept {
  if (mSync != nullptr && mSync->Stopped()) return 0;
  // Only the queue's front is looked at: it is handled at the step its
  // offset reaches 0, and what follows it waits for it.
  int32_t run = INT_MAX;
  // An offset of 5 allows five steps that only count it down to 0; the sixth handles it. The
  // countdowns below work the same way.
  if (!mInput.empty()) run = std::max(mInput.at(0).mOffset, 0);
  for (int a = 0; a < mActive.size() && run > 0; ++a) {
    const NoteEvent& e = mActive.at(a)->events.at(0);
    if (e.state == kWaiting) {
      run = std::min(run, std::max(e.startCountdown, 0));
    } else if (e.state == kSounding && e.endCountdown != kNoEnd) {
      run = std::min(run, std::max(e.endCountdown, 0));
    }
  }
  return run;
}

void MidiEngine::SkipQuiet(int steps) noexcept {
  if (steps <= 0) return;
  mStarted.clear();
  mEnded.clear();
  for (int i = 0; i < mInput.size(); ++i) {
    int32_t& offset = mInput.at(i).mOffset;
    // Messages behind the front may fall below 0, just as in single steps, and are then due once
    // the front has gone.
    offset = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(offset) - steps, INT_MIN));
  }
  for (int a = 0; a < mActive.size(); ++a) {
    Queue<NoteEvent>& events = mActive.at(a)->events;
    for (int k = 0; k < events.size(); ++k) {
      NoteEvent& event = events.at(k);
      event.startCountdown = CountDown(event.startCountdown, steps);
      event.endCountdown = CountDown(event.endCountdown, steps);
    }
  }
}

void MidiEngine::ProcessQueuedNotes(int sampleIndex) noexcept {
  if (mSync != nullptr && mSync->Stopped()) StopReset();
  mStarted.clear();
  mEnded.clear();
  // Every message whose offset has come (or passed: a negative offset is due
  // at once) is handled; the rest move one sample closer.
  while (!mInput.empty() && mInput.front().mOffset <= 0) {
    const ikit::IMidiMsg msg = mInput.front();
    mInput.pop_front();
    HandleMidiMsg(msg);
  }
  for (int i = 0; i < mInput.size(); ++i) --mInput.at(i).mOffset;
  // Advancing after the messages lets a note-on without delay start at this very sample.
  Advance(sampleIndex);
}

void MidiEngine::Advance(int s) noexcept {
  int cut = -1;  // the note started first in this pass (monophonic mode)
  int i = mActive.size() - 1;
  while (i >= 0) {
    HorizontalQueue* h = mActive.at(i);
    NoteEvent* e = &h->events.front();
    bool moveOn = true;
    for (;;) {
      // After a start in monophonic mode, events of other notes reached later in this pass are
      // made due to end; a waiting one ends without having started.
      if (cut >= 0 && e->note != cut) {
        e->state = kSounding;
        e->endCountdown = 0;
        e->noteOff = NoteOffMsg(e->note);
      }
      if (e->state == kWaiting) {
        if (e->startCountdown <= 0) {
          e->noteOn.mOffset = s;
          Send(e->noteOn);
          mStarted.push(Note{e->note, e->noteOn.Channel(), e->noteOn.Velocity()});
          e->state = kSounding;
          if (Monophonic && cut < 0) cut = e->note;
        }
        break;
      }
      if (e->state == kSounding && e->endCountdown < 1) {
        e->noteOff.mOffset = s;
        mEnded.push(Note{e->note, e->noteOn.Channel(), 0});
        Send(e->noteOff);
        e->state = kEnded;
        h->events.pop_front();
        if (!h->events.empty()) {
          e = &h->events.front();
          // The same note's next event may be due now too: a retrigger can set the old end equal
          // to the new start, and the note-off then goes out before the note-on.
          continue;
        }
        Deactivate(*h);
        moveOn = false;
      }
      break;
    }
    if (!moveOn) {
      if (mActive.empty()) break;
      if (i >= mActive.size()) --i;  // otherwise an entry now occupies position i
      continue;
    }
    --i;
  }
  // Counting follows starting, so an event started at 0 leaves this step at -1, which
  // HandleMidiMsg relies on to tell it has begun.
  for (int a = 0; a < mActive.size(); ++a) {
    Queue<NoteEvent>& events = mActive.at(a)->events;
    for (int k = 0; k < events.size(); ++k) {
      NoteEvent& event = events.at(k);
      event.startCountdown = CountDown(event.startCountdown);
      event.endCountdown = CountDown(event.endCountdown);
    }
  }
}

}  // namespace VELMOR
