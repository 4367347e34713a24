// The lane text: written and read as one whole.
// Thread: ui.
#include <exception>

#include "engine/DeviceAutomation.h"
#include "engine/DeviceTextNumbers.h"
#include "foundation/Logger.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

DrawAdjuster DeviceAutomation::DefaultAdjuster() {
  DrawAdjuster adjuster;
  adjuster.OffWeight = 0.3f;
  return adjuster;
}

std::string DeviceAutomation::AutomationToString() const {
  return LaneText(Value, UseValue, adjuster, curve.ChainToString());
}

std::string DeviceAutomation::LaneText(double value, bool useValue, const DrawAdjuster& adjuster,
                                       const std::string& curveText) {
  return Tag("Value", ToStringFixed(value)) + Tag("UseValue", BoolToString(useValue)) +
         Tag("DrawAdjuster", adjuster.WriteState()) + Tag("BezierChain", curveText);
}

bool DeviceAutomation::StringToAutomation(const std::string& text) {
  using namespace DeviceTextNumbers;
  // The numbers are read first and the curve, which reads all or nothing
  // itself, next; the adjuster, which cannot fail, and the numbers are
  // applied only then, so a text that fails anywhere changes nothing.
  try {
    const StorageItem root = StorageProcessor::Process(text);
    const std::optional<double> value = Finite(root.Find("Value"), text);
    const std::optional<bool> useValue = Flag(root.Find("UseValue"), text);
    if (const StorageItem* item = root.Find("BezierChain")) {
      if (!curve.StringToChain(item->GetContent(text, false), false, true))
        throw DeviceTextError("its curve cannot be read");
    }
    // Values the adjuster cannot read keep their fields.
    if (const StorageItem* item = root.Find("DrawAdjuster")) (void)adjuster.ReadState(*item, text);
    if (value) Value = *value;
    if (useValue) UseValue = *useValue;
  } catch (const std::exception& e) {
    Logger::LogWith([&] { return "[Thumpkin:DeviceAutomation] lane " + Key + " not read: " + e.what(); });
    return false;
  }
  return true;
}

}  // namespace VELMOR
