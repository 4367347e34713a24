// Control interface of the simulated Vulkan driver, for tests and for the
// window layer's presentation: which physical devices exist, what a surface
// reports, the pixels of swapchain images, and checks of fence and semaphore
// use. Thread: any (guarded by the driver's lock).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vk/VkTypes.h"

namespace standin::vk {

// Scripting this value for a call lets that call run normally, so a test can
// make, say, the second vkCreateSemaphore fail: Script(call, kPassThrough)
// then Script(call, failure).
constexpr int64_t kPassThrough = INT64_MIN;

struct SimQueueFamily {
  VkQueueFlags flags = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT;
  uint32_t count = 1;
  bool presentSupport = true;
};

struct SimPhysicalDevice {
  std::string name;
  VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
  uint32_t maxImageDimension2D = 16384;
  std::vector<std::string> extensions{"VK_KHR_swapchain"};
  std::vector<SimQueueFamily> families{SimQueueFamily{}};
  bool samplerAnisotropy = true;
  bool textureCompressionBC = true;
};

// What every surface reports (a test may change it before or after the
// surface is made; the change applies to all surfaces). As on Windows, the
// current extent is the window's client size when the window exists
// (extentFollowsWindow) and the configured one otherwise.
struct SimSurfaceConfig {
  VkSurfaceCapabilitiesKHR capabilities{
      2, 8, {1200, 500}, {1, 1}, {8192, 8192}, 1,
      VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR, VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR,
      VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR,
      VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT};
  std::vector<VkSurfaceFormatKHR> formats{{VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
                                          {VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}};
  std::vector<VkPresentModeKHR> presentModes{VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_MAILBOX_KHR,
                                             VK_PRESENT_MODE_IMMEDIATE_KHR};
  // false: no queue family can present to any surface (for example a window
  // on a display the device does not drive).
  bool presentSupported = true;
  bool extentFollowsWindow = true;
};

// The devices enumerated by every new instance, in order. Default: one
// integrated ("Simulated Integrated GPU") and one discrete device.
std::vector<SimPhysicalDevice> DefaultDevices();
void SetDevices(std::vector<SimPhysicalDevice> devices);
void SetSurfaceConfig(const SimSurfaceConfig& config);
SimSurfaceConfig GetSurfaceConfig();

// Pixels of a swapchain image: 4 bytes per pixel in the swapchain's format,
// rows of width * 4 bytes. data is null for an unknown image. The memory stays
// valid until the swapchain is destroyed.
struct ImageMemory {
  uint8_t* data = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t rowBytes = 0;
  VkFormat format = VK_FORMAT_UNDEFINED;
};
ImageMemory ImagePixels(VkImage image);

// Called for every successful present with the window of the surface and the
// presented image (B8G8R8A8 or R8G8B8A8 bytes). The window layer installs it.
using PresentHook = std::function<void(HWND, const ImageMemory&)>;
void SetPresentHook(PresentHook hook);

// Checks for tests.
uint32_t LiveObjectCount();           // instances, devices, surfaces, swapchains, views, pools, fences, semaphores
uint32_t UnsignalledWaitCount();      // submissions that waited on a semaphore nothing had signalled
uint32_t PresentCount();
std::string LastInstanceLayersDisable();  // VK_LOADER_LAYERS_DISABLE as vkCreateInstance saw it ("<unset>" if none)
bool FenceSignalled(VkFence fence);
// Makes later submissions leave their fence unsignalled (a hung GPU), or not.
void SetGpuHung(bool hung);

// Restores the default devices and surface config, forgets counters and the
// hook. Live objects stay (tests destroy what they made).
void Reset();

}  // namespace standin::vk
