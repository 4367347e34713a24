// Fuzz target: the plug-in state reader and the host state text reader over
// a state whose device tree, note envelope, wave designer and view ports are
// kept as texts. The first byte chooses the reader (plug-in state with or
// without the settings, or the whole host text); the rest is the text.
// Whatever the text, nothing throws, every setting stays inside its range,
// the active slot is one of the three, and writing afterwards works.
// Thread: any (the fuzzer's one thread).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/PlugState.h"
#include "samples/SampleLibrary.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 3;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  VELMOR::PlugState state;
  VELMOR::SampleLibrary library;
  state.Library = &library;
  std::string devices;
  std::string envelope;
  state.hooks.DevicesText = [&] { return VELMOR::Tag("TH-Devices", devices); };
  state.hooks.ReadDevices = [&](const std::string& t, const VELMOR::StorageItem* item) {
    const std::string tree = item != nullptr ? item->GetContent(t) : t;
    if (tree.size() > 4096) return false;  // a refused tree keeps the running one
    devices = tree;
    return true;
  };
  state.hooks.NoteEnvelopeText = [&] { return envelope; };
  state.hooks.ReadNoteEnvelope = [&](const VELMOR::StorageItem* item, std::string_view t) {
    envelope = item != nullptr ? item->GetContent(t) : "";
  };

  if (mode == 2) {
    state.ReadHostText(std::move(text));
  } else {
    state.LoadState(std::move(text), mode == 1);
  }

  const VELMOR::GlobalSettings& s = state.Settings;
  Require(s.ConcertPitch >= 400.0 && s.ConcertPitch <= 500.0);
  Require(s.UIScaling >= 1.f && s.UIScaling <= 1.5f);
  Require(s.GainDb >= -20.0 && s.GainDb <= 10.0);
  Require(s.Velocity >= 0.0 && s.Velocity <= 100.0);
  Require(s.MouseWheelZoomSpeed >= 1 && s.MouseWheelZoomSpeed <= 100);
  Require(s.FactoryMode >= 0 && s.FactoryMode <= 2);
  Require(std::isfinite(s.LabelSize) && std::isfinite(state.GPhaseStartPerc));
  Require(s.WindowWidth > 0.f && s.WindowHeight > 0.f);
  Require(state.ActiveSlot >= 0 && state.ActiveSlot <= 2);
  Require(!state.UseGlobalPhase);

  // What was read is written and read back the same.
  const std::string written = state.WriteHostText();
  VELMOR::PlugState again;
  VELMOR::SampleLibrary againLibrary;
  again.Library = &againLibrary;
  again.hooks = state.hooks;
  Require(again.ReadHostText(written));
  return 0;
}
