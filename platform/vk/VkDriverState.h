// Internal objects and process-wide state of the simulated Vulkan driver;
// included only by the platform/vk sources. Thread: any, under Driver::lock.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/vk/VkStandIn.h"

struct VkInstance_T {
  std::vector<std::unique_ptr<VkPhysicalDevice_T>> physical;
};
struct VkPhysicalDevice_T {
  standin::vk::SimPhysicalDevice sim;
  VkInstance_T* instance = nullptr;
};
struct VkQueue_T {
  VkDevice_T* device = nullptr;
  uint32_t family = 0;
};
struct VkDevice_T {
  VkPhysicalDevice_T* physical = nullptr;
  std::vector<std::unique_ptr<VkQueue_T>> queues;
};
struct VkSurfaceKHR_T {
  HWND hwnd = nullptr;
};
struct VkImage_T {
  std::vector<uint8_t> pixels;
  uint32_t width = 0;
  uint32_t height = 0;
  VkFormat format = VK_FORMAT_UNDEFINED;
};
struct VkSwapchainKHR_T {
  VkSurfaceKHR_T* surface = nullptr;
  std::vector<std::unique_ptr<VkImage_T>> images;
  uint32_t next = 0;
  std::vector<uint32_t> shown;  // the last presented picture as the window layer takes it
};
struct VkImageView_T {
  VkImage_T* image = nullptr;
};
struct VkSemaphore_T {
  bool signalled = false;
};
struct VkFence_T {
  bool signalled = false;
};
struct VkCommandPool_T {
  uint32_t family = 0;
};
struct VkCommandBuffer_T {
  VkCommandPool_T* pool = nullptr;
  bool recording = false;
};

namespace standin::vk::detail {

struct Driver {
  std::recursive_mutex lock;
  std::vector<SimPhysicalDevice> devices = DefaultDevices();
  SimSurfaceConfig surface;
  PresentHook hook;
  uint32_t unsignalledWaits = 0;
  uint32_t presents = 0;
  bool gpuHung = false;
  std::string lastLayersDisable = "<unset>";
  std::set<const void*> live;      // objects made by create calls and not yet destroyed
  std::set<const VkImage_T*> images;  // images of live swapchains
};

Driver& State();
void Log(const std::string& entry);
std::string Hex(const void* p);

}  // namespace standin::vk::detail

// Answers a result scripted with standin::Faults for the call name, logging
// it; otherwise the call goes on. Used inside the entry points only.
#define VK_SCRIPTED(call)                                                      \
  if (auto scripted = standin::Faults::Take(call); scripted && *scripted != standin::vk::kPassThrough) { \
    standin::vk::detail::Log(std::string(call) + " scripted=" + std::to_string(*scripted)); \
    return static_cast<VkResult>(*scripted);                                   \
  }
