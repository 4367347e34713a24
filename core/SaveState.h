// The host state holder: the current host state text, the queue of texts the
// host handed over that wait for the idle step, and the owner's callbacks.
// Thread: any host thread may run Unserialize (project loading); the idle
// step takes texts on the ui thread. Only LoadQueue is shared; it is guarded by
// a lock held just while one text goes in or comes out. Owns its texts.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/HeapBuffer.h"

namespace VELMOR {

class SaveState {
 public:
  SaveState();
  ~SaveState();
  SaveState(const SaveState&) = delete;
  SaveState& operator=(const SaveState&) = delete;

  // Reads one state record (signed 32-bit little-endian length, then that many
  // bytes of text) from the chunk at `position`. Positions are computed in 64
  // bits. A negative position, fewer than 4 bytes left, a negative length or a
  // record running past the end of the chunk is malformed: `position` becomes
  // -1 and nothing is queued. A length of 0 gives an empty text and the
  // position behind the length field. A NUL byte inside the text ends it early.
  // A non-empty text becomes `Text` and is appended to LoadQueue, unless
  // Accepts refuses it: then the record counts as malformed (position -1,
  // Text empty, nothing queued).
  // Returns the new position (also written back). Without `keepText` the
  // text is only queued (`Text` stays empty): a large text is held once.
  int Unserialize(const uint8_t* chunk, int64_t chunkSize, int& position, bool keepText = true);
  int Unserialize(const HeapBuffer& chunk, int& position, bool keepText = true) {
    return Unserialize(chunk.Bytes(), chunk.Size(), position, keepText);
  }

  // The framing of the record at `position` as Unserialize reads it: its
  // text (up to a NUL byte) and the position behind it; nothing when it is
  // malformed. Reads nothing into the holder.
  struct Record {
    std::string_view text;
    int64_t end = -1;
  };
  static std::optional<Record> ReadRecord(const uint8_t* chunk, int64_t chunkSize, int64_t position);

  // Appends a text to LoadQueue (any thread).
  void QueueText(std::string text);
  // Moves the oldest queued text into `Text`; false when the queue is empty
  // (ui thread, once per idle tick).
  bool TakeQueued();
  size_t QueuedCount() const;
  // The newest queued text into `out`; false (out unchanged) when none waits.
  bool NewestQueued(std::string& out) const;
  // A copy of the queued texts, oldest first (tests and diagnostics).
  std::deque<std::string> QueuedTexts() const;

  std::string Text;
  std::function<void()> SaveFunc;
  std::function<void()> LoadFunc;
  std::function<bool()> TryLoadFunc;
  // Whether a received text can be read at all (default: every text).
  std::function<bool(std::string_view)> Accepts = [](std::string_view) { return true; };

 private:
  mutable std::mutex mQueueLock;
  std::deque<std::string> LoadQueue;
};

}  // namespace VELMOR
