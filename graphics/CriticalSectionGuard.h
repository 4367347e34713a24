// Scope guard over a window-layer critical section: enters on construction,
// leaves on destruction. The shared caches and the idle timer lock with it.
// Thread: any (never the audio thread: it may wait). Owns nothing; the
// critical section belongs to the caller and must outlive the guard.
#pragma once

#include "platform/win/WinSync.h"

class CriticalSectionGuard {
 public:
  // A null section makes a guard that holds nothing.
  explicit CriticalSectionGuard(CRITICAL_SECTION* section) : mSection(section) {
    if (mSection) EnterCriticalSection(mSection);
  }
  explicit CriticalSectionGuard(CRITICAL_SECTION& section) : CriticalSectionGuard(&section) {}
  ~CriticalSectionGuard() {
    if (mSection) LeaveCriticalSection(mSection);
  }
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

  bool Holds() const { return mSection != nullptr; }

 private:
  CRITICAL_SECTION* mSection;
};
