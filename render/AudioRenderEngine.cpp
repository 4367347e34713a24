// Rendering a prepared device tree and finding its peaks.
// Thread: render (Prepare on ui; see AudioRenderEngine.h).
#include "render/AudioRenderEngine.h"

#include <algorithm>
#include <cmath>

#include "render/RenderClient.h"

namespace VELMOR {

AudioRenderEngine::AudioRenderEngine() { Chain.Engine = this; }

void AudioRenderEngine::Prepare(RenderClient& manager) {
  Chain.Manager = &manager;
  Chain.Engine = this;
  Chain.BuildProcessingChain();
}

void AudioRenderEngine::RenderPrepared(int signalLength, int tailLength) {
  const size_t n = static_cast<size_t>(std::max(0, signalLength) + std::max(0, tailLength));
  RenderLeft.resize(n);
  RenderRight.resize(n);
  Chain.ProcessChain();  // an aborted walk leaves a partial result that nobody publishes
  PeakIndexLeft = PeakIndex(RenderLeft);
  PeakIndexRight = PeakIndex(RenderRight);
}

void AudioRenderEngine::Render(RenderClient& manager, int signalLength) {
  Prepare(manager);
  RenderPrepared(signalLength, manager.GetTailLength());
}

int AudioRenderEngine::PeakIndex(const std::vector<double>& samples) {
  int index = 0;
  double largest = 0.0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double magnitude = std::fabs(samples[i]);
    if (magnitude > largest) {
      largest = magnitude;
      index = static_cast<int>(i);
    }
  }
  return index;
}

}  // namespace VELMOR
