// Simulated display for the vertical-blank thunks: a blank counter advanced by
// a 16 ms real-time period or by test pulses, adapter handles, fault hooks.
// Thread: any (one lock and condition variable).
#include "platform/win/WinVBlank.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "platform/common/StandIn.h"

namespace {

// Simulates a display adapter whose vertical blanks threads can wait for. Opening hands out a
// numbered handle that the wait and close calls check against the open set, so a closed or unknown
// handle is refused. One process-wide Display holds the mode, the pulse count and the counters,
// and its mutex guards all of them. PulseVBlank drives waiters in manual mode; otherwise a wait is
// a plain 16 ms sleep.
struct Display {
  std::mutex lock;
  std::condition_variable blank;
  bool manual = false;
  uint64_t pulses = 0;
  std::set<D3DKMT_HANDLE> open;
  D3DKMT_HANDLE nextHandle = 1;
  uint64_t openCalls = 0;
  uint64_t waitsCompleted = 0;
};

Display& TheDisplay() {
  static Display display;
  return display;
}

}  // namespace

NTSTATUS D3DKMTOpenAdapterFromHdc(D3DKMT_OPENADAPTERFROMHDC* request) {
  standin::CallLog::Record("win", "D3DKMTOpenAdapterFromHdc");
  Display& d = TheDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  ++d.openCalls;
  // Taken after the count, so VBlankOpenCalls includes opens that fail by script or by bad
  // argument.
  if (auto scripted = standin::Faults::Take("D3DKMTOpenAdapterFromHdc")) return static_cast<NTSTATUS>(*scripted);
  if (!request || !request->hDc) return STATUS_INVALID_PARAMETER;
  request->hAdapter = d.nextHandle++;
  request->AdapterLuid = {0x1000u + request->hAdapter, 0};
  request->VidPnSourceId = 0;
  d.open.insert(request->hAdapter);
  return STATUS_SUCCESS;
}

NTSTATUS D3DKMTWaitForVerticalBlankEvent(const D3DKMT_WAITFORVERTICALBLANKEVENT* request) {
  Display& d = TheDisplay();
  std::unique_lock<std::mutex> guard(d.lock);
  if (auto scripted = standin::Faults::Take("D3DKMTWaitForVerticalBlankEvent")) {
    // Sleeping with the lock held would stall every other call on the display.
    guard.unlock();
    // A failing driver call still takes a little time; never spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return static_cast<NTSTATUS>(*scripted);
  }
  if (!request || !d.open.count(request->hAdapter)) return STATUS_INVALID_PARAMETER;
  if (d.manual) {
    // Comparing with the count seen at entry makes a spurious wake-up keep waiting, and a pulse
    // sent before this wait began does not end it.
    uint64_t seen = d.pulses;
    d.blank.wait_for(guard, std::chrono::milliseconds(50), [&] { return d.pulses != seen; });
  } else {
    guard.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    guard.lock();
  }
  // A manual wait that timed out without a pulse counts as completed too.
  ++d.waitsCompleted;
  return STATUS_SUCCESS;
}

NTSTATUS D3DKMTCloseAdapter(const D3DKMT_CLOSEADAPTER* request) {
  standin::CallLog::Record("win", "D3DKMTCloseAdapter");
  Display& d = TheDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  // erase answers 0 for a handle that is not open, so closing twice gives
  // STATUS_INVALID_PARAMETER.
  if (!request || !d.open.erase(request->hAdapter)) return STATUS_INVALID_PARAMETER;
  return STATUS_SUCCESS;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

namespace standin::win {

void SetVBlankManual(bool manual) {
  std::lock_guard<std::mutex> guard(TheDisplay().lock);
  TheDisplay().manual = manual;
}

void PulseVBlank() {
  Display& d = TheDisplay();
  {
    std::lock_guard<std::mutex> guard(d.lock);
    ++d.pulses;
  }
  d.blank.notify_all();
}

int OpenAdapterCount() {
  std::lock_guard<std::mutex> guard(TheDisplay().lock);
  return static_cast<int>(TheDisplay().open.size());
}

uint64_t VBlankOpenCalls() {
  std::lock_guard<std::mutex> guard(TheDisplay().lock);
  return TheDisplay().openCalls;
}

uint64_t VBlankWaitsCompleted() {
  std::lock_guard<std::mutex> guard(TheDisplay().lock);
  return TheDisplay().waitsCompleted;
}

// Open handles, the next handle number and the pulse count survive a reset.
void ResetVBlank() {
  std::lock_guard<std::mutex> guard(TheDisplay().lock);
  Display& d = TheDisplay();
  d.manual = false;
  d.openCalls = 0;
  d.waitsCompleted = 0;
}

}  // namespace standin::win
