// A device manager with the real device creators, at 48 kHz and a 500 ms
// signal, and helpers that read its rendered kick.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "frames/DeviceTypes.h"
#include "tests/devices/generators/SignalMeasures.h"
#include "tests/engine/ManagerFixture.h"

namespace modelstest {

using VELMOR::ThumpkinDevice;

constexpr int kKickLength = 24000;  // 500 ms at 48 kHz

class ModelsFixture : public enginetest::ManagerFixture {
 protected:
  ModelsFixture() {
    VELMOR::UseThumpkinDevices(manager);
    manager.Chain.SignalLength = kKickLength;
  }
  ThumpkinDevice* Add(ThumpkinDevice::Type type, ThumpkinDevice* parent = nullptr) {
    return manager.AddDeviceOfType(type, -1, parent, false);
  }
  // Renders and returns the published left channel.
  std::vector<double> Kick() {
    Render();
    return Published();
  }
};

// The frequency around sample i from the spacing of the up-crossings near it.
inline double FrequencyNear(const std::vector<double>& x, size_t i, size_t window, double rate) {
  const size_t from = i > window ? i - window : 0;
  const double period = signal_measures::MeanPeriod(x, from, std::min(x.size(), i + window));
  return period > 0.0 ? rate / period : 0.0;
}

inline double NoteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

}  // namespace modelstest
