// The host state holder: record reading and the pending-text queue.
// Thread: any host thread for Unserialize and QueueText; ui for TakeQueued.
// Owns its texts and callbacks.
#include "core/SaveState.h"

#include <cstring>

#include "foundation/Logger.h"

namespace VELMOR {

SaveState::SaveState()
    : SaveFunc([] {}), LoadFunc([] {}), TryLoadFunc([this] {
        if (LoadFunc) LoadFunc();
        return true;
      }) {}

SaveState::~SaveState() = default;

std::optional<SaveState::Record> SaveState::ReadRecord(const uint8_t* chunk, int64_t chunkSize, int64_t start) {
  if (chunk == nullptr || chunkSize < 0 || start < 0 || start + 4 > chunkSize) return std::nullopt;
  uint32_t raw = 0;
  for (int i = 0; i < 4; ++i) raw |= static_cast<uint32_t>(chunk[start + i]) << (8 * i);
  const int64_t length = static_cast<int32_t>(raw);
  const int64_t end = start + 4 + length;
  // A negative length or one running past the end cannot be a record that the
  // writer produced; treating it as one would hand the parameter reader a
  // position inside (or before) the text.
  if (length < 0 || end > chunkSize || end > INT32_MAX) return std::nullopt;
  Record record;
  record.end = end;
  if (length > 0) {
    const char* text = reinterpret_cast<const char*>(chunk + start + 4);
    const void* nul = std::memchr(text, 0, static_cast<size_t>(length));
    const size_t used = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : static_cast<size_t>(length);
    record.text = std::string_view(text, used);
  }
  return record;
}

int SaveState::Unserialize(const uint8_t* chunk, int64_t chunkSize, int& position, bool keepText) {
  Logger::Log("[UNSERIALIZE]");
  Text.clear();
  const std::optional<Record> record = ReadRecord(chunk, chunkSize, position);
  if (!record) {
    position = -1;
    return position;
  }
  if (!record->text.empty() && Accepts && !Accepts(record->text)) {
    position = -1;
    return position;
  }
  position = static_cast<int>(record->end);
  if (record->text.empty()) return position;
  if (keepText) Text.assign(record->text);
  QueueText(std::string(record->text));
  return position;
}

void SaveState::QueueText(std::string text) {
  std::lock_guard<std::mutex> lock(mQueueLock);
  LoadQueue.push_back(std::move(text));
}

bool SaveState::TakeQueued() {
  std::string front;
  {
    std::lock_guard<std::mutex> lock(mQueueLock);
    if (LoadQueue.empty()) return false;
    front = std::move(LoadQueue.front());
    LoadQueue.pop_front();
  }
  Text = std::move(front);
  return true;
}

size_t SaveState::QueuedCount() const {
  std::lock_guard<std::mutex> lock(mQueueLock);
  return LoadQueue.size();
}

bool SaveState::NewestQueued(std::string& out) const {
  std::lock_guard<std::mutex> lock(mQueueLock);
  if (LoadQueue.empty()) return false;
  out = LoadQueue.back();
  return true;
}

std::deque<std::string> SaveState::QueuedTexts() const {
  std::lock_guard<std::mutex> lock(mQueueLock);
  return LoadQueue;
}

}  // namespace VELMOR
