// Critical sections (re-entrant) and one-time initialisation of the Win32
// stand-in.
// Thread: any. A CRITICAL_SECTION owns its lock after InitializeCriticalSection
// until DeleteCriticalSection; INIT_ONCE needs no clean-up.
#pragma once

#include <atomic>

#include "platform/win/WinTypes.h"

struct CRITICAL_SECTION {
  void* LockImpl = nullptr;     // the re-entrant lock, created by InitializeCriticalSection
  LONG RecursionCount = 0;      // how often the owner entered; 0 when free
  DWORD OwningThread = 0;       // GetCurrentThreadId of the owner, 0 when free
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION cs);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);

// One-time initialisation: the first caller runs the function; concurrent
// callers wait for it. A function that returns FALSE leaves the record
// uninitialised so that a later call tries again.
struct INIT_ONCE {
  std::atomic<int> State{0};  // 0 not run, 1 running, 2 done
  void* Context = nullptr;
};
using PINIT_ONCE = INIT_ONCE*;
using PINIT_ONCE_FN = BOOL (*)(PINIT_ONCE initOnce, void* parameter, void** context);
#define INIT_ONCE_STATIC_INIT \
  {}

BOOL InitOnceExecuteOnce(PINIT_ONCE initOnce, PINIT_ONCE_FN fn, void* parameter, void** context);
void InitOnceInitialize(PINIT_ONCE initOnce);
