// Shared helpers of the VST 3 bundle tests: the loaded bundle (once per test
// program), a fresh initialised instance per test, text conversions.
// Thread: ui (the test's main thread).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/vst3/VstText.h"
#include "platform/win/WinDisplay.h"
#include "tools/vst3host/PluginModule.h"

namespace vst3test {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The bundle built by this tree, loaded once for the whole program.
vst3host::PluginModule& Bundle();
// The class id of the published instrument.
const char* ThumpkinCid();

inline std::string Text8(const char* field, size_t width) {
  size_t n = 0;
  while (n < width && field[n] != 0) ++n;
  return std::string(field, n);
}

inline std::string Text16(const char16* text, size_t width = 128) {
  return Utf16ToUtf8(std::u16string_view(text, Utf16Length(text, width)));
}

// A created and initialised instance (fails the test when it cannot be made).
std::unique_ptr<vst3host::PluginInstance> MakeInstance(bool initialize = true,
                                                      std::u16string hostName = u"Thumpkin Test Host");

// The bundle's own window layer as hosts reach it (its exported C table).
const ThumpkinStandInDisplay* StandInDisplay();

// The state text of a host chunk (empty when the chunk holds none).
std::string StateText(const std::vector<uint8>& chunk);
// `chunk` with its state text replaced by `text`, the rest behind it kept
// (empty when the chunk's framing does not read).
std::vector<uint8> WithText(const std::vector<uint8>& chunk, const std::string& text);

// Lets the bundle's window layer run (its idle timer, its paints) until
// `done`, at most ten seconds: a loaded machine or an instrumented build
// takes many times longer than an idle one.
template <class Done>
bool IdleUntil(Done done) {
  for (int i = 0; i < 200 && !done(); ++i) StandInDisplay()->Pump(50);
  return done();
}

// Finds the parameter info by tag through the controller.
bool FindParameter(IEditController* controller, ParamID tag, ParameterInfo& out);

// A state chunk whose text holds the gain factor `factor` (a number text)
// instead of 1 while its parameter record still says 0 dB: loading it tells
// the host that one value (a load of an unchanged state tells the host
// nothing). Empty when the chunk's text holds no unity gain.
std::vector<uint8> WithGainFactor(const std::vector<uint8>& chunk, const std::string& factor);

}  // namespace vst3test
