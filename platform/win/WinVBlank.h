// The display driver's vertical-blank thunks of gdi32 (D3DKMT): open the
// adapter of a device context, wait for its next vertical blank, close it.
// The simulated display blanks every 16 ms of real time, or, in manual mode,
// when a test pulses it (a manual wait also ends after at most 50 ms of real
// time, as a slow display would, so that waiting threads can always stop).
// Opening and waiting can be made to fail with standin::Faults under their
// names. Thread: any.
#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"

using NTSTATUS = LONG;
using D3DKMT_HANDLE = UINT;
constexpr NTSTATUS STATUS_SUCCESS = 0;
constexpr NTSTATUS STATUS_UNSUCCESSFUL = static_cast<NTSTATUS>(0xC0000001u);
constexpr NTSTATUS STATUS_INVALID_PARAMETER = static_cast<NTSTATUS>(0xC000000Du);

struct LUID {
  DWORD LowPart;
  LONG HighPart;
};
struct D3DKMT_OPENADAPTERFROMHDC {
  HDC hDc;                  // in
  D3DKMT_HANDLE hAdapter;   // out
  LUID AdapterLuid;         // out
  UINT VidPnSourceId;       // out
};
struct D3DKMT_WAITFORVERTICALBLANKEVENT {
  D3DKMT_HANDLE hAdapter;
  D3DKMT_HANDLE hDevice;
  UINT VidPnSourceId;
};
struct D3DKMT_CLOSEADAPTER {
  D3DKMT_HANDLE hAdapter;
};

NTSTATUS D3DKMTOpenAdapterFromHdc(D3DKMT_OPENADAPTERFROMHDC* request);
NTSTATUS D3DKMTWaitForVerticalBlankEvent(const D3DKMT_WAITFORVERTICALBLANKEVENT* request);
NTSTATUS D3DKMTCloseAdapter(const D3DKMT_CLOSEADAPTER* request);

// Suspends the calling thread (milliseconds of real time).
void Sleep(DWORD milliseconds);

namespace standin::win {

// Manual mode: vertical blanks happen only when PulseVBlank is called.
void SetVBlankManual(bool manual);
// One vertical blank: wakes every waiter.
void PulseVBlank();
// Adapters opened and not closed; total opens; total completed waits.
int OpenAdapterCount();
uint64_t VBlankOpenCalls();
uint64_t VBlankWaitsCompleted();
void ResetVBlank();

}  // namespace standin::win
