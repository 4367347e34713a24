// Critical sections and one-time initialisation of the Win32 stand-in.
// Thread: any.
#include "platform/win/WinSync.h"

#include <condition_variable>
#include <mutex>

#include "platform/win/WinKernel.h"

namespace {
// Builds re-entrant locks and run-once records on the standard library's primitives. A critical
// section keeps a heap-allocated recursive mutex behind an untyped pointer, with owner and depth
// fields that are updated while the mutex is held. Run-once records move between three states
// under one shared lock, and waiting threads sleep on one shared condition variable.
std::recursive_mutex* LockOf(LPCRITICAL_SECTION cs) { return static_cast<std::recursive_mutex*>(cs->LockImpl); }

// One process-wide lock and wake-up for every INIT_ONCE: initialisations are rare.
std::mutex& OnceLock() {
  static std::mutex lock;
  return lock;
}
std::condition_variable& OnceWake() {
  static std::condition_variable wake;
  return wake;
}
}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs == nullptr) return;
  // The mutex is owned through this raw pointer until DeleteCriticalSection, so each
  // initialisation needs its own delete.
  cs->LockImpl = new std::recursive_mutex();
  cs->RecursionCount = 0;
  cs->OwningThread = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
  if (cs == nullptr) return FALSE;
  InitializeCriticalSection(cs);
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs == nullptr || cs->LockImpl == nullptr) return;
  LockOf(cs)->lock();
  // Written after the lock is taken, so the fields describe the thread that now holds it.
  cs->OwningThread = GetCurrentThreadId();
  ++cs->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs == nullptr || cs->LockImpl == nullptr) return FALSE;
  if (!LockOf(cs)->try_lock()) return FALSE;
  cs->OwningThread = GetCurrentThreadId();
  ++cs->RecursionCount;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs == nullptr || cs->LockImpl == nullptr) return;
  if (cs->RecursionCount <= 0 || cs->OwningThread != GetCurrentThreadId()) return;  // not ours: ignore
  // The fields change before the unlock, because another thread may enter and write them right
  // after it. After two enters, the first leave keeps the owner and the second clears it.
  if (--cs->RecursionCount == 0) cs->OwningThread = 0;
  LockOf(cs)->unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs == nullptr) return;
  delete LockOf(cs);
  cs->LockImpl = nullptr;
  cs->RecursionCount = 0;
  cs->OwningThread = 0;
}

void InitOnceInitialize(PINIT_ONCE initOnce) {
  if (initOnce == nullptr) return;
  initOnce->State.store(0);
  initOnce->Context = nullptr;
}

BOOL InitOnceExecuteOnce(PINIT_ONCE initOnce, PINIT_ONCE_FN fn, void* parameter, void** context) {
  if (initOnce == nullptr || fn == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    std::unique_lock<std::mutex> guard(OnceLock());
    // Woken threads look at their own record again, since the wake-up is shared by all records. A
    // failed run sets the state back to 0, and one waiter then takes over.
    OnceWake().wait(guard, [&] { return initOnce->State.load() != 1; });
    if (initOnce->State.load() == 2) {
      if (context != nullptr) *context = initOnce->Context;
      return TRUE;
    }
    initOnce->State.store(1);
  }
  // The function runs without the shared lock, so it may initialise other records. Calling back
  // for the same record would wait forever on state 1.
  void* produced = nullptr;
  BOOL ok = FALSE;
  try {
    ok = fn(initOnce, parameter, &produced);
  } catch (...) {
    // An exception counts as failure; otherwise the state would stay at 1 and block later callers.
    ok = FALSE;
  }
  {
    std::lock_guard<std::mutex> guard(OnceLock());
    // Context is stored before state 2 becomes visible, so a caller that sees "done" also sees the
    // value.
    if (ok) initOnce->Context = produced;
    initOnce->State.store(ok ? 2 : 0);
  }
  OnceWake().notify_all();
  if (ok && context != nullptr) *context = produced;
  return ok;
}
