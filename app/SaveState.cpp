// The host state holder: record reading and the pending-text queue.
// Thread: any host thread for Unserialize and QueueText; ui for TakeQueued.
// Owns its texts and callbacks.
#include "app/SaveState.h"

#include <cstring>

#include "foundation/Logger.h"

namespace VELMOR {

SaveState::SaveState()
    : SaveFunc([] {}), LoadFunc([] {}), TryLoadFunc([this] {
        if (LoadFunc) LoadFunc();
        return true;
      }) {}

SaveState::~SaveState() = default;

int SaveState::Unserialize(const uint8_t* chunk, int64_t chunkSize, int& position) {
  Logger::Log("[UNSERIALIZE]");
  Text.clear();
  const int64_t start = position;
  if (chunk == nullptr || chunkSize < 0 || start < 0 || start + 4 > chunkSize) {
    position = -1;
    return position;
  }
  uint32_t raw = 0;
  for (int i = 0; i < 4; ++i) raw |= static_cast<uint32_t>(chunk[start + i]) << (8 * i);
  const int64_t length = static_cast<int32_t>(raw);
  const int64_t end = start + 4 + length;
  // A negative length or one running past the end cannot be a record that the
  // writer produced; treating it as one would hand the parameter reader a
  // position inside (or before) the text.
  if (length < 0 || end > chunkSize || end > INT32_MAX) {
    position = -1;
    return position;
  }
  if (length > 0) {
    const char* text = reinterpret_cast<const char*>(chunk + start + 4);
    const void* nul = std::memchr(text, 0, static_cast<size_t>(length));
    const size_t used = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text)
                            : static_cast<size_t>(length);
    Text.assign(text, used);
  }
  if (!Text.empty() && Accepts && !Accepts(Text)) {
    Text.clear();
    position = -1;
    return position;
  }
  position = static_cast<int>(end);
  if (!Text.empty()) QueueText(Text);
  return position;
}

void SaveState::QueueText(const std::string& text) {
  std::lock_guard<std::mutex> lock(mQueueLock);
  LoadQueue.push_back(text);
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
