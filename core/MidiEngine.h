// VELMOR::MidiEngine: turns the host's note-on and note-off messages into note
// starts and ends at exact samples: per-note event queues, velocity scaling,
// the 4-sample retrigger window, the monophonic cut and the all-notes-off
// flush when the host transport stops. Echoes the notes it emits to the host's
// MIDI output.
// Thread: audio for everything after construction (noexcept, never
// allocates: the queues get their capacities at construction, and what does
// not fit is dropped and counted). Owns its queues.
#pragma once

#include <atomic>
#include <climits>

#include "core/SlotQueue.h"
#include "foundation/BarFraction.h"
#include "foundation/IMidiMsg.h"

namespace VELMOR {

class HostProcessor;
class SyncEngine;

class MidiEngine {
 public:
  static constexpr int kNotes = 128;
  static constexpr int kInputCapacity = 1024;
  static constexpr int kListCapacity = 32;
  static constexpr int kEventCapacity = 8;
  static constexpr int kNoEnd = INT_MAX;

  struct Note {
    int32_t note = -1;
    int32_t channel = -1;
    int32_t velocity = 0;  // 0 for an end, −1 when the message carried none
  };

  enum EState : int32_t { kWaiting = 1, kSounding = 2, kEnded = 3 };

  struct NoteEvent {
    int32_t note = 0;
    int32_t state = kWaiting;
    int32_t startDelayCopy = INT_MAX;
    ikit::IMidiMsg noteOn;
    int32_t startCountdown = 0;  // samples; counts down every sample, may go negative
    ikit::IMidiMsg noteOff;
    int32_t endCountdown = kNoEnd;  // kNoEnd: no end scheduled (never counts down)
  };

  struct HorizontalQueue {
    Queue<NoteEvent> events;
    int32_t position = -1;  // in the active list, −1 when not listed
    int32_t note = 0;
  };

  // Sends its echoes through `processor` and times notes by `sync`'s transport
  // (either may be null: no echo / no quantizing and no stop flush). Both are
  // the owner's and must outlive the engine.
  MidiEngine(HostProcessor* processor, const SyncEngine* sync);

  // Input from the host (and the editor): note-on and note-off messages with
  // their offset in the block. Anything else, and note numbers above 127, are
  // dropped (false).
  bool QueueMidiMsg(const ikit::IMidiMsg& msg) noexcept;
  // The same from a pitch that may be out of range (negative or above 127: dropped).
  bool QueueNote(int pitch, int velocity, bool on, int channel, int offset) noexcept;

  // The per-sample step, after the sync engine's update for that sample.
  void ProcessQueuedNotes(int sampleIndex) noexcept;
  // True when ProcessQueuedNotes would change nothing and find nothing due:
  // no message queued, no note waiting or sounding, nothing started or
  // ended at the last step, no transport stop to answer.
  bool Quiet() const noexcept;
  // How many of the next steps would only count: handle no message, start
  // or end no note and answer no transport stop (0: the next step must run).
  // The sync engine raises its stop only at a block's first sample, so a run
  // found after the update of sample j holds for the rest of that block.
  int QuietRun() const noexcept;
  // Whether a note-on (velocity above 0) waits in the input queue: a note
  // that the next steps of this block will start.
  bool NoteOnQueued() const noexcept;
  // `steps` (at most QuietRun()) steps at once: the same counting, and the
  // started and ended lists emptied as the first of them would.
  void SkipQuiet(int steps) noexcept;
  // One due message.
  void HandleMidiMsg(const ikit::IMidiMsg& msg) noexcept;

  // Valid from the end of one step to the start of the next.
  Queue<Note>& Started() noexcept { return mStarted; }
  Queue<Note>& Ended() noexcept { return mEnded; }
  int LastStartedVelocity() const noexcept { return mStarted.empty() ? 0 : mStarted.at(mStarted.size() - 1).velocity; }

  Queue<ikit::IMidiMsg>& Input() noexcept { return mInput; }
  const HorizontalQueue& Horizontal(int note) const noexcept { return mHorizontal[note]; }
  int ActiveCount() const noexcept { return mActive.size(); }
  // Messages and note events dropped because a queue was full (audio thread).
  int DroppedCount() const noexcept;

  // Settings (written by the main object).
  std::atomic<float> VelocityScale{1.0f};  // written by the main object from any thread
  bool QuantizeOff = false;
  bool Monophonic = true;
  int32_t EndMode = 0;
  int32_t MidiChannel = -1;  // −1: all channels
  bool MidiOutputOff = false;
  int32_t RetriggerWindow = 4;
  Break StartGrid{1.0, 16.0};  // fractions of a bar
  Break EndGrid{1.0, 16.0};

 private:
  void KeepActivePositions();
  void Send(const ikit::IMidiMsg& msg) noexcept;
  int StartDelay() const noexcept;
  int EndDelay(const NoteEvent& event) const noexcept;
  void Activate(HorizontalQueue& queue) noexcept;
  void Deactivate(HorizontalQueue& queue) noexcept;
  void Advance(int sampleIndex) noexcept;
  void StopReset() noexcept;

  HostProcessor* mProcessor = nullptr;
  const SyncEngine* mSync = nullptr;
  Queue<ikit::IMidiMsg> mInput;
  HorizontalQueue mHorizontal[kNotes];
  Queue<HorizontalQueue*> mActive;
  Queue<Note> mStarted;
  Queue<Note> mEnded;
};

}  // namespace VELMOR
