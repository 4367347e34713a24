// VELMOR::Tuning: the reference pitch (A4) and the deferred tasks run by the idle step.
// The plug-in instance's core holds the tuning its sound is tuned by; a hub
// built on its own (a test's) has one of its own, which knows that hub.
// Thread: ui (written by the options panel and the state loader, read by pitch users).
// Owns nothing: the task pointers belong to whoever added them.
#pragma once

#include <functional>
#include <vector>

namespace VELMOR {

class Hub;

class Tuning {
 public:
  explicit Tuning(Hub* hub = nullptr) : mHub(hub) {}

  Hub* mHub = nullptr;  // the hub whose own tuning this is; null for the core's
  // Reference frequency of A4 in Hz; MIDI note n sounds at (A4 / 32) * 2^((n - 9) / 12).
  double A4 = 440.0;
  // Non-owning; each entry must outlive its presence here. An entry returning true is done
  // and is removed by the idle step, keeping the order of the others.
  std::vector<std::function<bool()>*> Tasks;
};

}  // namespace VELMOR
