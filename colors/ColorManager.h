// VELMOR::ColorManager: the theme engine of one plug-in instance. This is its
// least form: a registry of skin colour keys, each an output bound to the
// colour member it feeds, and the evaluation that writes every output's
// colour into its member. Widget colours link to those members, so a new
// colour shows at their next draw.
// Thread: ui (registration on setup, during the main object's Construct).
// Owns its outputs; the targets are the main object's colour members, only
// observed, and are marked as registry colours.
#pragma once

#include <string>
#include <vector>

#include "foundation/VelmorColor.h"

namespace VELMOR {

class Hub;

class ColorManager {
 public:
  struct Output {
    std::string Key;
    VelmorColor Color;               // the colour last computed for this key
    VelmorColor* Target = nullptr;   // the colour member it is written to, or none
  };

  explicit ColorManager(Hub* hub);
  ColorManager(const ColorManager&) = delete;
  ColorManager& operator=(const ColorManager&) = delete;

  // Appends an output for the key, starting from a copy of the target (the
  // default colour without one), and marks the target a registry colour that
  // copies may follow. Keys are not checked for duplicates.
  void RegisterColor(const std::string& key, VelmorColor* target);
  // The first output of that key, or null.
  Output* FindOutput(const std::string& key);
  // Writes every output's colour into its target, in registration order.
  void EvaluateOutputs();

  Hub* mHub = nullptr;
  std::vector<Output> Outputs;
};

}  // namespace VELMOR
