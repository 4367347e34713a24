// The sixteen Vulkan values a window hands to its renderer when its drawing
// context is made. The renderer copies them and never destroys any of them.
// Thread: ui (a plain value).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vk/Vulkan.h"

namespace ikit::igfx {

struct VulkanViewContext {
  VkInstance instance = VK_NULL_HANDLE;
  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  uint64_t queueFamily = 0;  // the 32-bit index in a 64-bit slot
  VkSemaphore imageAvailable = VK_NULL_HANDLE;
  VkSemaphore renderFinished = VK_NULL_HANDLE;
  VkSemaphore presentReady = VK_NULL_HANDLE;
  VkFence fence = VK_NULL_HANDLE;
  const std::vector<VkImage>* images = nullptr;  // the window's list, owned by the window
  int32_t imageFormat = VK_FORMAT_B8G8R8A8_UNORM;
  uint32_t imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  PFN_vkQueueSubmit queueSubmit = nullptr;
  PFN_vkQueuePresentKHR queuePresent = nullptr;
};

}  // namespace ikit::igfx
