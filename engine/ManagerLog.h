// One log line per device-manager operation ("[Thumpkin:DeviceManager]Name()").
// Thread: ui
#pragma once

#include <string>

#include "foundation/Logger.h"

namespace VELMOR {

inline void LogManagerCall(const char* operation) {
  Logger::LogWith([operation] { return std::string("[Thumpkin:DeviceManager]") + operation + "()"; });
}

}  // namespace VELMOR
