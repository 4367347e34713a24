// Fuzz target: the whole host state chunk (length, text, parameter values,
// bypass flag) given to the component's setState of an initialised plug-in
// that plays its start sound, then the main chain's kick rendered. It checks
// the two promises a host relies on: a chunk that setState refuses leaves
// getState byte for byte as it was, and the render holds no sample that is
// not a finite number (no device gave one either: each is clamped on
// reading, so the render's guard never has to silence a device).
// Thread: ui (the fuzzer's one thread plays the host's).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/TransportRates.h"
#include "platform/vst3/MemoryStream.h"
#include "plugin/ThumpkinDemo.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

std::vector<uint8_t> GetState(ThumpkinDemo& plugin) {
  auto* stream = new Steinberg::MemoryStream();
  Require(static_cast<Steinberg::Vst::IComponent&>(plugin).getState(stream) == Steinberg::kResultOk);
  std::vector<uint8_t> bytes(stream->bytes().begin(), stream->bytes().end());
  stream->release();
  return bytes;
}

bool AllFinite(const std::vector<double>& samples) {
  for (double x : samples)
    if (!std::isfinite(x)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A host at 48 kHz and 120 beats per minute: a kick is at most 8 bars.
  VELMOR::TransportRates::SampleRate.store(48000.0);
  VELMOR::TransportRates::SamplesPerBeat.store(24000.0);
  auto* plugin = new ThumpkinDemo(ikit::InstanceInfo{});
  Require(static_cast<Steinberg::Vst::IComponent*>(plugin)->initialize(nullptr) == Steinberg::kResultOk);
  const std::vector<uint8_t> before = GetState(*plugin);

  auto* stream = new Steinberg::MemoryStream(data, static_cast<Steinberg::int64>(size));
  const Steinberg::tresult answer = static_cast<Steinberg::Vst::IComponent*>(plugin)->setState(stream);
  stream->release();
  const std::vector<uint8_t> after = GetState(*plugin);
  if (answer != Steinberg::kResultOk) Require(after == before);

  VELMOR::RenderProcessor& render = plugin->Core()->MainModel.processor;
  render.RenderNow();
  Require(AllFinite(render.Engine.RenderLeft) && AllFinite(render.Engine.RenderRight));
  Require(render.Engine.Chain.Silenced.empty());

  static_cast<Steinberg::Vst::IComponent*>(plugin)->terminate();
  plugin->release();
  return 0;
}
