// The colour manager's registry and evaluation.
// Thread: ui. Owns its outputs.
#include "colors/ColorManager.h"

namespace VELMOR {

ColorManager::ColorManager(Hub* hub) : mHub(hub) {}

void ColorManager::RegisterColor(const std::string& key, VelmorColor* target) {
  Output output;
  output.Key = key;
  if (target != nullptr) {
    target->Registered = true;
    output.Color = *target;
  }
  output.Target = target;
  Outputs.push_back(std::move(output));
}

ColorManager::Output* ColorManager::FindOutput(const std::string& key) {
  for (Output& output : Outputs)
    if (output.Key == key) return &output;
  return nullptr;
}

void ColorManager::EvaluateOutputs() {
  for (Output& output : Outputs)
    if (output.Target != nullptr) *output.Target = output.Color;
}

}  // namespace VELMOR
