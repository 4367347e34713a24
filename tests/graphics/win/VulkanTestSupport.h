// Shared fixture pieces for the window layer's Vulkan tests: resets the
// stand-ins and captures the Vulkan error records.
#pragma once

#include <string>
#include <vector>

#include "graphics/Telemetry.h"
#include "platform/common/StandIn.h"
#include "platform/vk/Vulkan.h"

namespace vktest {

inline std::vector<std::string>& Records() {
  static std::vector<std::string> records;
  return records;
}
inline void Capture(const char* record) { Records().emplace_back(record); }

inline size_t CountRecords(const std::string& fragment) {
  size_t n = 0;
  for (const auto& r : Records()) n += r.find(fragment) != std::string::npos;
  return n;
}

// Install in SetUp, remove in TearDown.
struct RecordCapture {
  RecordCapture() {
    standin::ResetAll();
    standin::vk::Reset();
    Records().clear();
    saved = ikit::igfx::VulkanErrorSink;
    ikit::igfx::VulkanErrorSink = &Capture;
  }
  ~RecordCapture() {
    ikit::igfx::VulkanErrorSink = saved;
    standin::vk::Reset();
    standin::Faults::ClearAll();
  }
  ikit::igfx::TelemetrySinkFn saved;
};

inline HWND FakeWindow(uintptr_t n) { return reinterpret_cast<HWND>(0x1000 + n * 0x10); }

}  // namespace vktest
