// RenderClient: what a render processor needs of the chain whose tree it
// renders. The chain model implements it; tests drive the processor with
// small fakes.
// Thread: ui for every member (the processor's Process, StopWorker and
// synchronous renders), never the render worker.
// Owns nothing.
#pragma once

#include <vector>

#include "render/ChainProcessor.h"

namespace VELMOR {

class RenderClient {
 public:
  virtual ~RenderClient() = default;

  virtual int GetSignalLength() const = 0;  // samples of the kick
  virtual int GetTailLength() const = 0;    // samples rendered after it
  virtual double GetSampleRate() const = 0; // host rate in Hz; 0 or less when unknown

  // Copies every device's state into its processing part (before a start).
  virtual void SaveDeviceStates() = 0;
  // Appends the devices of the tree to `root` (before a start, after
  // SaveDeviceStates).
  virtual void BuildProcessingChain(ChainProcessor::ProcItem& root) = 0;
  // Whether every device still equals the copy SaveDeviceStates took.
  virtual bool DevicesStatesAreEqual() = 0;

  // A request was taken (before the start-blocking test).
  virtual void RequestTaken() {}
  // A finished result, tail already faded, before it is handed over:
  // devices read their outputs, the owner its overview and peak.
  virtual void ResultFinished(const std::vector<double>& left, const std::vector<double>& right, double peak) {}
  // The result was handed over to the audio side.
  virtual void ResultPublished() {}
  // The published result is current: no edit arrived during its render.
  virtual void RenderSettled() {}
};

}  // namespace VELMOR
