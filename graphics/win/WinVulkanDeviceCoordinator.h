// The process-wide Vulkan instance, physical device, logical device and queue
// shared by every editor window, and each window's lease on it (which also
// owns the window's surface). The first lease creates the device, the last
// one to leave destroys it.
// Thread: ui (leases are taken and released on the thread that opens and
// closes editor windows; the shared record has no lock of its own).
#pragma once

#include <cstdint>

#include "platform/vk/Vulkan.h"
#include "platform/win/Windows.h"

namespace ikit::igfx {

enum class GpuPreference : int32_t { None = 0, Integrated = 1, Discrete = 2 };

struct SharedVulkanDevice {
  bool initialized = false;
  VkInstance instance = VK_NULL_HANDLE;
  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  uint32_t queueFamily = 0;
  uint64_t generationCounter = 0;  // never reset: a generation is never reused
  uint64_t currentGeneration = 0;  // 0 while not initialised
  uint32_t referenceCount = 0;
};

struct VulkanWindowTarget {
  HINSTANCE instance = nullptr;
  HWND window = nullptr;
  GpuPreference preference = GpuPreference::None;
};

struct VulkanDeviceInfo {
  VkInstance instance = VK_NULL_HANDLE;
  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  uint32_t queueFamily = 0;
};

class WinVulkanDeviceCoordinator {
 public:
  WinVulkanDeviceCoordinator();
  ~WinVulkanDeviceCoordinator();
  WinVulkanDeviceCoordinator(const WinVulkanDeviceCoordinator&) = delete;
  WinVulkanDeviceCoordinator& operator=(const WinVulkanDeviceCoordinator&) = delete;

  // 0 on success; otherwise the failing call's result or -3. Every failure
  // emits one Vulkan error record and leaves no surface behind.
  VkResult Initialize(const VulkanWindowTarget& target, VulkanDeviceInfo& info, uint64_t& generation);
  // Gives the lease back. A generation other than the held one is ignored
  // while a reference is held; 0 means whatever this lease holds.
  void Release(uint64_t generation);

  bool HoldsReference() const { return mHoldsReference; }
  uint64_t Generation() const { return mGeneration; }
  VkSurfaceKHR Surface() const { return mSurface; }

  // The process-wide record (read-only view for the window layer and tests).
  static const SharedVulkanDevice& Shared();

 private:
  VkResult InitializeFirst(const VulkanWindowTarget& target, VulkanDeviceInfo& info, uint64_t& generation);
  VkResult JoinExisting(const VulkanWindowTarget& target, VulkanDeviceInfo& info, uint64_t& generation);
  VkResult CreateSurface(const VulkanWindowTarget& target, VkSurfaceKHR& surface);
  VkResult selectPhysicalDevice(const VulkanWindowTarget& target, VkSurfaceKHR surface);
  void DestroySurface();

  SharedVulkanDevice* mShared;
  bool mHoldsReference = false;
  uint64_t mGeneration = 0;
  VkSurfaceKHR mSurface = VK_NULL_HANDLE;
};

}  // namespace ikit::igfx
