// Last error, thread ids, tick count and the process module handle of the
// Win32 stand-in.
// Thread: any; the last error is per thread.
#include "platform/win/WinKernel.h"

#include <atomic>
#include <unistd.h>

#include "platform/common/StandIn.h"

namespace {
thread_local DWORD tLastError = ERROR_SUCCESS;
std::atomic<DWORD> gNextThreadId{0x1000};
thread_local DWORD tThreadId = 0;
// The host process's module handle: a fixed, never-dereferenced value.
HMODULE const kProcessModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x00400000));
}  // namespace

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD error) { tLastError = error; }

DWORD GetCurrentThreadId() {
  if (tThreadId == 0) tThreadId = gNextThreadId.fetch_add(4, std::memory_order_relaxed);
  return tThreadId;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

ULONGLONG GetTickCount64() { return standin::Clock::NowMs(); }
DWORD GetTickCount() { return static_cast<DWORD>(standin::Clock::NowMs()); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) return FALSE;
  count->QuadPart = static_cast<LONGLONG>(standin::Clock::NowNs() / 100u);
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return FALSE;
  frequency->QuadPart = 10000000;
  return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  if (moduleName == nullptr) return kProcessModule;
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}
