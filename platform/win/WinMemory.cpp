// Handle table of the stand-in's global memory blocks.
// Thread: any; guarded by the table's mutex.
#include "platform/win/WinMemory.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/common/StandIn.h"

namespace {

// Keeps each memory block as a byte vector in a map keyed by a made-up number, which is the
// handle. That number is not an address, so callers reach the bytes through GlobalLock. The
// functions that take a handle look it up under one mutex, and an unknown handle gives a failure
// answer instead of a memory access.
struct Block {
  std::vector<uint8_t> bytes;
  int locks = 0;
};

struct Table {
  std::mutex lock;
  std::map<uintptr_t, Block> blocks;
  uintptr_t next = 0x6100;
};

Table& Blocks() {
  static Table table;
  return table;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  standin::CallLog::Record("win", "GlobalAlloc " + std::to_string(bytes));
  if (standin::Faults::Take("GlobalAlloc").has_value() || bytes == 0) return nullptr;
  Table& t = Blocks();
  std::lock_guard<std::mutex> guard(t.lock);
  // Ids step by 0x10 and do not return after a free: the first is 0x6110, the next 0x6120.
  const uintptr_t id = (t.next += 0x10);
  Block& b = t.blocks[id];
  b.bytes.assign(bytes, (flags & GMEM_ZEROINIT) ? 0 : 0xCD);  // not zeroed unless asked
  return reinterpret_cast<HGLOBAL>(id);
}

LPVOID GlobalLock(HGLOBAL block) {
  if (standin::Faults::Take("GlobalLock").has_value()) return nullptr;
  Table& t = Blocks();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.blocks.find(reinterpret_cast<uintptr_t>(block));
  if (it == t.blocks.end()) return nullptr;
  ++it->second.locks;
  // The vector is not resized after allocation, so this pointer stays valid once the mutex is
  // released, until GlobalFree erases the block.
  return it->second.bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
  Table& t = Blocks();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.blocks.find(reinterpret_cast<uintptr_t>(block));
  if (it == t.blocks.end() || it->second.locks == 0) return FALSE;
  // After two locks the first unlock gives TRUE and the second FALSE; a third stops at the check
  // above, so the count never drops below zero.
  return --it->second.locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL block) {
  Table& t = Blocks();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.blocks.find(reinterpret_cast<uintptr_t>(block));
  return it == t.blocks.end() ? 0 : it->second.bytes.size();
}

HGLOBAL GlobalFree(HGLOBAL block) {
  if (block == nullptr) return nullptr;
  Table& t = Blocks();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.blocks.find(reinterpret_cast<uintptr_t>(block));
  if (it == t.blocks.end()) return block;
  t.blocks.erase(it);
  return nullptr;
}

namespace standin::win {

size_t LiveGlobalBlocks() {
  Table& t = Blocks();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.blocks.size();
}

bool IsGlobalBlock(HGLOBAL block) {
  Table& t = Blocks();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.blocks.count(reinterpret_cast<uintptr_t>(block)) != 0;
}

}  // namespace standin::win
