// Kernel basics of the Win32 stand-in: last-error value, thread and process
// ids, the millisecond tick count (read from the stand-in clock so tests can
// drive it), and the process's module handle.
// Thread: any.
#pragma once

#include "platform/win/WinTypes.h"

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_TIMEOUT = 1460;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_IO_PENDING = 997;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

DWORD GetLastError();
void SetLastError(DWORD error);

// Small unique ids (never reused while the process runs), not the kernel's.
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

// Milliseconds of the stand-in clock (standin::Clock): real steady time, or
// the test's manual clock.
ULONGLONG GetTickCount64();
DWORD GetTickCount();

// The performance counter: the stand-in clock in ticks of 100 ns (frequency
// 10 MHz), steady like GetTickCount64. Both answer FALSE for a null pointer.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// GetModuleHandleW(nullptr) gives the handle of the host process; any named
// module gives null (ERROR_INVALID_PARAMETER): the layer knows no others.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
