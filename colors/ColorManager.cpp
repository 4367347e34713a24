// The colour manager's example graph: two named
// gradients and eight random ones with ten outputs and no links, which the
// skin key registry replaces while the main object is built.
// Thread: ui (setup while the main object is built). Owns what it builds.
#include "colors/ColorManager.h"

#include <cmath>
#include <string>

#include "foundation/ColorFunctions.h"
#include "foundation/RandomNumbers.h"
#include "planes/Hub.h"

namespace VELMOR {

void ColorManager::AddExampleGraph() {
  using ikit::igfx::IColor;
  auto addStops = [this](std::initializer_list<std::pair<IColor, float>> stops) {
    for (const auto& [color, offset] : stops) BaseColors.back().Color->Pattern.AddStop(color, offset);
  };
  AddBaseColor("Deep Ocean", 135.f);
  addStops({{WebColor("#0f2027"), 0.f}, {WebColor("#203a43"), 0.5f}, {WebColor("#2c5364"), 1.f}});
  AddBaseColor("Neon Life", 90.f);
  addStops({{WebColor("#fc466b"), 0.f}, {WebColor("#3f5efb"), 1.f}});
  auto randomStop = [] {
    const int r = static_cast<int>(std::lround(RandomDouble(0.0, 255.0)));
    const int g = static_cast<int>(std::lround(RandomDouble(0.0, 255.0)));
    const int b = static_cast<int>(std::lround(RandomDouble(0.0, 255.0)));
    return IColor(255, r, g, b);
  };
  for (int n = 3; n <= 10; ++n) {
    AddBaseColor("Base " + std::to_string(n), static_cast<float>((90 + 45 * (n - 3)) % 360));
    const IColor first = randomStop();
    const IColor second = randomStop();
    addStops({{first, 0.f}, {second, 1.f}});
  }
  AddOutput("Main Background");
  AddOutput("Accent Button");
  for (int n = 3; n <= 10; ++n) AddOutput("Output " + std::to_string(n));
}

}  // namespace VELMOR
