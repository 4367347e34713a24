// The lane text: written and read as one whole.
// Thread: ui.
#include <exception>

#include "engine/DeviceAutomation.h"
#include "engine/DeviceTextNumbers.h"
#include "foundation/Logger.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

std::string DeviceAutomation::AutomationToString() const {
  return LaneText(Value, UseValue, adjuster, curve.ChainToString());
}

std::string DeviceAutomation::LaneText(double value, bool useValue, const AdjusterSettings& adjuster,
                                       const std::string& curveText) {
  return Tag("Value", ToStringFixed(value)) + Tag("UseValue", BoolToString(useValue)) +
         Tag("DrawAdjuster", adjuster.WriteState()) + Tag("BezierChain", curveText);
}

bool DeviceAutomation::StringToAutomation(const std::string& text) {
  using namespace DeviceTextNumbers;
  // Everything is read into copies first; the curve, which reads all or
  // nothing itself, goes last, so a text that fails anywhere changes nothing.
  try {
    const StorageItem root = StorageProcessor::Process(text);
    const std::optional<double> value = Finite(root.Find("Value"), text);
    const std::optional<bool> useValue = Flag(root.Find("UseValue"), text);
    AdjusterSettings readAdjuster = adjuster;
    if (const StorageItem* item = root.Find("DrawAdjuster")) readAdjuster.ReadState(*item, text);
    if (const StorageItem* item = root.Find("BezierChain")) {
      if (!curve.StringToChain(item->GetContent(text, false), false, true))
        throw DeviceTextError("its curve cannot be read");
    }
    if (value) Value = *value;
    if (useValue) UseValue = *useValue;
    adjuster = readAdjuster;
  } catch (const std::exception& e) {
    Logger::LogWith([&] { return "[Thumpkin:DeviceAutomation] lane " + Key + " not read: " + e.what(); });
    return false;
  }
  return true;
}

}  // namespace VELMOR
