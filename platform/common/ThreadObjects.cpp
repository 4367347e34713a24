// The table of the threads' records (ThreadObjects.h).
// Thread: any (see ThreadObjects.h).
#include "platform/common/ThreadObjects.h"

#include <pthread.h>

#include <mutex>
#include <new>
#include <stdexcept>

#include "platform/common/ModuleObjects.h"

namespace standin {
namespace {

// Kinds of per-thread objects in the whole library: a build with more is a
// fault of the build (ThreadObjectOf says so by throwing).
constexpr int kMaxKinds = 16;

struct Record {
  void* objects[kMaxKinds] = {};
  void (*destroy[kMaxKinds])(void*) = {};
  Record* next = nullptr;
  Record* previous = nullptr;
};

// Constant-initialised and never destroyed: the table outlives every use,
// static destruction included.
std::mutex& TableLock() {
  alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
  static std::mutex* const lock = new (storage) std::mutex();
  return *lock;
}
pthread_key_t gKey;
std::atomic<bool> gKeyMade{false};  // written under the table's lock
Record* gRecords = nullptr;         // the records listed, under the table's lock
size_t gRecordCount = 0;
std::atomic<int> gKinds{0};
// The table's place among the module objects (its destroy frees it).
char gTableSlot;

// Unlinks a record that is listed; false when it is not (any more). Table
// lock held.
bool Unlist(Record* record) {
  Record* at = gRecords;
  while (at != nullptr && at != record) at = at->next;
  if (at == nullptr) return false;
  if (record->previous != nullptr) record->previous->next = record->next;
  if (record->next != nullptr) record->next->previous = record->previous;
  if (gRecords == record) gRecords = record->next;
  --gRecordCount;
  return true;
}

// Frees a record taken out of the table, its objects the last kind first.
void Free(Record* record) {
  for (int kind = kMaxKinds - 1; kind >= 0; --kind) {
    void* object = record->objects[kind];
    record->objects[kind] = nullptr;
    if (object != nullptr) record->destroy[kind](object);
  }
  delete record;
}

// The key's destructor, on a thread that ends with a record. A record that
// the module's end already took is left alone.
void ThreadEnded(void* value) {
  auto* record = static_cast<Record*>(value);
  {
    std::lock_guard<std::mutex> lock(TableLock());
    if (!Unlist(record)) return;
  }
  Free(record);
}

// The key goes first, so that no thread's end calls into the module after
// this; then every record still listed.
void FreeTable(void*) {
  Record* records = nullptr;
  {
    std::lock_guard<std::mutex> lock(TableLock());
    if (gKeyMade.load()) pthread_key_delete(gKey);
    gKeyMade.store(false);
    records = gRecords;
    gRecords = nullptr;
    gRecordCount = 0;
  }
  while (records != nullptr) {
    Record* next = records->next;
    Free(records);
    records = next;
  }
}

// A library unloaded without the module's exit (or the process's end) may
// still see threads end: with the key deleted they leave the code alone.
// Their records stay (their objects may still be in use while the process
// ends).
__attribute__((destructor)) void ForgetKey() {
  std::lock_guard<std::mutex> lock(TableLock());
  if (gKeyMade.load()) pthread_key_delete(gKey);
  gKeyMade.store(false);
}

Record* NewRecord() {
  std::lock_guard<std::recursive_mutex> module(detail::ModuleObjectsLock());
  std::lock_guard<std::mutex> lock(TableLock());
  if (!gKeyMade.load()) {
    if (pthread_key_create(&gKey, &ThreadEnded) != 0) throw std::bad_alloc();
    gKeyMade.store(true);
    detail::RegisterModuleObject(&gTableSlot, &FreeTable);
  }
  auto* record = new Record();
  if (pthread_setspecific(gKey, record) != 0) {
    delete record;
    throw std::bad_alloc();
  }
  record->next = gRecords;
  if (gRecords != nullptr) gRecords->previous = record;
  gRecords = record;
  ++gRecordCount;
  return record;
}

}  // namespace

size_t LiveThreadRecords() {
  std::lock_guard<std::mutex> lock(TableLock());
  return gRecordCount;
}

namespace detail {

void* ThreadObjectOf(std::atomic<int>& kind, void* (*make)(), void (*destroy)(void*)) {
  int index = kind.load(std::memory_order_acquire);
  if (index < 0) {
    std::lock_guard<std::mutex> lock(TableLock());
    index = kind.load(std::memory_order_relaxed);
    if (index < 0) {
      index = gKinds.load();
      if (index >= kMaxKinds) throw std::length_error("more kinds of per-thread objects than ThreadObjects.cpp holds");
      gKinds.store(index + 1);
      kind.store(index, std::memory_order_release);
    }
  }
  Record* record = gKeyMade.load(std::memory_order_acquire) ? static_cast<Record*>(pthread_getspecific(gKey)) : nullptr;
  if (record == nullptr) record = NewRecord();
  if (record->objects[index] == nullptr) {
    void* object = make();
    record->objects[index] = object;
    record->destroy[index] = destroy;
  }
  return record->objects[index];
}

}  // namespace detail
}  // namespace standin
