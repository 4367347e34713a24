// Call log, scripted faults and the test clock of the stand-in layers.
// Thread: any (see StandIn.h).
#include "platform/common/StandIn.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>

namespace standin {
namespace {

// Holds three independent pieces of process-wide state: a bounded list of call lines, queues of
// scripted results keyed by call name, and a clock that reads either steady time or a counter. The
// first two are function-local statics, each with its own mutex, and callers get copies rather
// than references. The clock uses two atomics instead of a lock. ResetAll puts the three back one
// after another, not as one atomic step.
struct LogState {
  std::mutex lock;
  std::deque<std::string> lines;
};
LogState& Log() {
  static LogState state;
  return state;
}

struct ScriptedResult {
  int64_t result;
  int times;  // < 0: for ever
};
struct FaultState {
  std::mutex lock;
  // std::less<> lets find take a string_view as it is; a std::string is built only when a new name
  // is inserted.
  std::map<std::string, std::deque<ScriptedResult>, std::less<>> scripts;
};
FaultState& FaultTable() {
  static FaultState state;
  return state;
}

std::atomic<bool> gManual{false};
std::atomic<uint64_t> gManualNs{0};

}  // namespace

void CallLog::Record(std::string_view layer, std::string_view entry) {
  LogState& s = Log();
  // The line is put together before the lock is taken, so other threads wait only for the update
  // of the deque.
  std::string line;
  line.reserve(layer.size() + entry.size() + 2);
  line.append(layer).append(": ").append(entry);
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.lines.size() >= MaxEntries) s.lines.pop_front();
  s.lines.push_back(std::move(line));
}

std::vector<std::string> CallLog::Entries() {
  LogState& s = Log();
  std::lock_guard<std::mutex> guard(s.lock);
  return {s.lines.begin(), s.lines.end()};
}

std::vector<std::string> CallLog::Matching(std::string_view fragment) {
  std::vector<std::string> out;
  // Entries returns a copy, so the search runs without the lock held.
  for (auto& line : Entries())
    if (line.find(fragment) != std::string::npos) out.push_back(line);
  return out;
}

size_t CallLog::Count(std::string_view fragment) { return Matching(fragment).size(); }

void CallLog::Clear() {
  LogState& s = Log();
  std::lock_guard<std::mutex> guard(s.lock);
  s.lines.clear();
}

void Faults::Script(std::string_view call, int64_t result, int times) {
  if (times == 0) return;
  FaultState& s = FaultTable();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.scripts.find(call);
  if (it == s.scripts.end()) it = s.scripts.emplace(std::string(call), std::deque<ScriptedResult>{}).first;
  it->second.push_back({result, times});
}

std::optional<int64_t> Faults::Take(std::string_view call) {
  FaultState& s = FaultTable();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.scripts.find(call);
  if (it == s.scripts.end() || it->second.empty()) return std::nullopt;
  ScriptedResult& front = it->second.front();
  int64_t result = front.result;
  // A result with times 2 is returned twice: the count goes from 2 to 1, then to 0 and the entry
  // is dropped, so the next one queued answers. A negative count is never lowered, so results
  // queued behind it are not reached until the name is cleared.
  if (front.times > 0 && --front.times == 0) it->second.pop_front();
  return result;
}

bool Faults::Pending(std::string_view call) {
  FaultState& s = FaultTable();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.scripts.find(call);
  return it != s.scripts.end() && !it->second.empty();
}

void Faults::Clear(std::string_view call) {
  FaultState& s = FaultTable();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.scripts.find(call);
  if (it != s.scripts.end()) s.scripts.erase(it);
}

void Faults::ClearAll() {
  FaultState& s = FaultTable();
  std::lock_guard<std::mutex> guard(s.lock);
  s.scripts.clear();
}

uint64_t Clock::NowNs() {
  if (gManual.load(std::memory_order_acquire)) return gManualNs.load(std::memory_order_acquire);
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

void Clock::UseManual(bool manual, uint64_t startNs) {
  // The start value is stored before the switch, so a thread that sees this switch to manual does
  // not read an older counter.
  gManualNs.store(startNs, std::memory_order_release);
  gManual.store(manual, std::memory_order_release);
}

bool Clock::IsManual() { return gManual.load(std::memory_order_acquire); }

// The counter moves even while real time is in use, but UseManual then overwrites it with its
// start value.
void Clock::AdvanceNs(uint64_t ns) { gManualNs.fetch_add(ns, std::memory_order_acq_rel); }

void ResetAll() {
  CallLog::Clear();
  Faults::ClearAll();
  Clock::UseManual(false);
}

}  // namespace standin
