// Fuzz target: the host state chunk through the real plug-in object. Each
// input goes to the component's and then the controller's setState of a new
// plug-in; idle steps load the queued state text as the timer would; then the
// state is saved again. Whatever the bytes, every parameter keeps a finite
// value inside its range, and saving succeeds.
// Thread: ui (the fuzzer's one thread plays the host's).
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/vst3/MemoryStream.h"
#include "plugin/ThumpkinDemo.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto* plugin = new ThumpkinDemo(ikit::InstanceInfo{});
  auto* stream = new Steinberg::MemoryStream(data, static_cast<Steinberg::int64>(size));
  (void)static_cast<Steinberg::Vst::IComponent*>(plugin)->setState(stream);
  stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
  (void)static_cast<Steinberg::Vst::IEditController*>(plugin)->setState(stream);
  for (int tick = 0; tick < 3; ++tick) plugin->OnIdle();

  for (int i = 0; i < plugin->NParams(); ++i) {
    const ikit::IParam* param = plugin->ParamAt(i);
    const double value = param->Value();
    Require(std::isfinite(value) && value >= param->GetMin() && value <= param->GetMax());
  }
  auto* saved = new Steinberg::MemoryStream();
  Require(static_cast<Steinberg::Vst::IComponent*>(plugin)->getState(saved) == Steinberg::kResultOk);
  saved->release();
  stream->release();
  plugin->release();
  return 0;
}
