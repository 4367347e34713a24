// AudioRenderEngine: renders a device tree into one stereo pair of double
// buffers for the kick's length plus the tail, and finds the peaks.
// Thread: render for RenderPrepared (the processor's worker, or the caller
// of a synchronous render); Prepare on ui; Render does both on the caller.
// Owns its output pair and its chain processor.
#pragma once

#include <vector>

#include "render/ChainProcessor.h"

namespace VELMOR {

class RenderClient;

class AudioRenderEngine {
 public:
  using ChainProcessor = VELMOR::ChainProcessor;

  AudioRenderEngine();
  AudioRenderEngine(const AudioRenderEngine&) = delete;
  AudioRenderEngine& operator=(const AudioRenderEngine&) = delete;

  // Rebuilds the item tree from the tree of `manager` (its chain) (ui).
  void Prepare(RenderClient& manager);
  // Renders the prepared tree into RenderLeft/RenderRight, sized to
  // signalLength + tailLength, and sets the peak indices (render).
  void RenderPrepared(int signalLength, int tailLength);
  // Prepare and RenderPrepared on the calling thread, with the manager's
  // tail length.
  void Render(RenderClient& manager, int signalLength);

  // Index of the first sample of largest magnitude; 0 when silent or empty.
  static int PeakIndex(const std::vector<double>& samples);

  std::vector<double> RenderLeft;
  std::vector<double> RenderRight;
  int PeakIndexLeft = 0;
  int PeakIndexRight = 0;
  ChainProcessor Chain;
};

}  // namespace VELMOR
