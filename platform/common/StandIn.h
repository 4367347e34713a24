// Shared machinery of the platform stand-in layers (win, kit, vst3, vk, gl).
// Every stand-in records its calls in one call log, lets a test script the
// result of any call by name, and reads time from a clock tests can drive.
// Thread: any. Everything here is guarded by its own mutex; never call it from
// the audio thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// The call log: one line per recorded call, "layer: call args".
// Keeps at most MaxEntries lines (the oldest go first).
class CallLog {
 public:
  static constexpr size_t MaxEntries = 20000;
  static void Record(std::string_view layer, std::string_view entry);
  static std::vector<std::string> Entries();
  // Entries whose text contains the fragment.
  static std::vector<std::string> Matching(std::string_view fragment);
  static size_t Count(std::string_view fragment);
  static void Clear();
};

// Scripted answers: a test queues results for a call name; the stand-in asks
// Take(name) before doing the real work and returns the scripted value if any.
class Faults {
 public:
  // Queue `result` for the next `times` calls of `call` (times < 0: for ever).
  static void Script(std::string_view call, int64_t result, int times = 1);
  static std::optional<int64_t> Take(std::string_view call);
  static bool Pending(std::string_view call);
  static void Clear(std::string_view call);
  static void ClearAll();
};

// The stand-ins' clock. Real steady time unless a test switched to the manual
// clock, which only moves when the test advances it.
class Clock {
 public:
  static uint64_t NowNs();
  static uint64_t NowMs() { return NowNs() / 1000000ull; }
  static void UseManual(bool manual, uint64_t startNs = 0);
  static bool IsManual();
  static void AdvanceNs(uint64_t ns);
  static void AdvanceMs(uint64_t ms) { AdvanceNs(ms * 1000000ull); }
};

// Resets log, faults and clock: call from test fixtures' SetUp.
void ResetAll();

}  // namespace standin
