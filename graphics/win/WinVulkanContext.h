// One editor window's Vulkan context: its lease on the shared device (with
// the window's surface), swapchain, three semaphores, fence, swapchain image
// list and the device's submit/present entry points. The window's graphics
// context owns one; when CreateVulkanContext fails the window draws with
// OpenGL instead.
// Thread: ui (creation, destruction, swapchain rebuilds).
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/VulkanViewContext.h"
#include "graphics/win/WinVulkanDeviceCoordinator.h"
#include "platform/vk/Vulkan.h"
#include "platform/win/Windows.h"

namespace ikit::igfx {

// A Vulkan object together with the device that destroys it; destroying
// happens only when both are set, and then both are forgotten.
template <typename Handle, void (*Destroy)(VkDevice, Handle, const VkAllocationCallbacks*)>
struct OwnedVkHandle {
  VkDevice device = VK_NULL_HANDLE;
  Handle handle = VK_NULL_HANDLE;
  OwnedVkHandle() = default;
  OwnedVkHandle(const OwnedVkHandle&) = delete;
  OwnedVkHandle& operator=(const OwnedVkHandle&) = delete;
  ~OwnedVkHandle() { Reset(); }
  void Reset() {
    if (device && handle) Destroy(device, handle, nullptr);
    device = VK_NULL_HANDLE;
    handle = VK_NULL_HANDLE;
  }
};

class WinVulkanContext {
 public:
  WinVulkanContext() = default;
  ~WinVulkanContext() = default;  // owned handles destroy themselves, the lease releases itself
  WinVulkanContext(const WinVulkanContext&) = delete;
  WinVulkanContext& operator=(const WinVulkanContext&) = delete;

  // True when the window has a Vulkan context (also when it already had one);
  // false: the window draws with OpenGL. Environment: IGFX_FORCE_GL_FALLBACK
  // starting with '1' forces the fallback; IGFX_VK_GPU "integrated" or
  // "discrete" chooses a device kind.
  bool CreateVulkanContext(HINSTANCE module, HWND window);
  // Frees everything and gives the lease back.
  void DestroyVulkanContext();
  // Makes a new swapchain of the given pixel size (the old one is destroyed
  // first). Results go to the out values; 0 on success.
  VkResult CreateOrResizeVulkanSwapchain(uint32_t width, uint32_t height, VkSwapchainKHR& swapchain,
                                         std::vector<VkImage>& images, int32_t& format, uint32_t& usage,
                                         bool& fencePending);

  // The block handed to the renderer's OnViewInitialized.
  VulkanViewContext ViewContext() const;
  bool HasContext() const { return mInstance != VK_NULL_HANDLE; }
  bool HasDeviceAndSwapchain() const { return mDevice && mSwapchain.handle; }

  VkDevice Device() const { return mDevice; }
  VkSwapchainKHR Swapchain() const { return mSwapchain.handle; }
  VkFence Fence() const { return mFence.handle; }
  const std::vector<VkImage>& Images() const { return mImages; }
  int32_t ImageFormat() const { return mImageFormat; }
  uint32_t ImageUsage() const { return mImageUsage; }
  uint64_t LeaseGeneration() const { return mLeaseGeneration; }
  const WinVulkanDeviceCoordinator& Lease() const { return mLease; }

 private:
  // Steps of the context's creation and of a swapchain's (re)creation; each
  // reports its own failure.
  bool CreateSyncObjects();
  // The queue is idle and the fence signalled by an empty submission.
  VkResult SettleFence(bool& fencePending);
  // B8G8R8A8 sRGB when the surface offers it, else its first format.
  VkResult ChooseSurfaceFormat(VkSurfaceFormatKHR& chosen);
  // The surface has present modes (FIFO, which every one has, is used).
  VkResult CheckPresentModes();
  VkResult FetchSwapchainImages();

  WinVulkanDeviceCoordinator mLease;
  uint64_t mLeaseGeneration = 0;
  VkInstance mInstance = VK_NULL_HANDLE;
  VkPhysicalDevice mPhysicalDevice = VK_NULL_HANDLE;
  VkDevice mDevice = VK_NULL_HANDLE;
  VkSurfaceKHR mSurface = VK_NULL_HANDLE;
  OwnedVkHandle<VkSwapchainKHR, &vkDestroySwapchainKHR> mSwapchain;
  VkQueue mQueue = VK_NULL_HANDLE;
  uint32_t mQueueFamily = 0;
  OwnedVkHandle<VkSemaphore, &vkDestroySemaphore> mImageAvailable;
  OwnedVkHandle<VkSemaphore, &vkDestroySemaphore> mRenderFinished;
  OwnedVkHandle<VkSemaphore, &vkDestroySemaphore> mPresentReady;
  OwnedVkHandle<VkFence, &vkDestroyFence> mFence;
  std::vector<VkImage> mImages;
  int32_t mImageFormat = VK_FORMAT_B8G8R8A8_UNORM;
  uint32_t mImageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  PFN_vkQueueSubmit mQueueSubmit = nullptr;
  PFN_vkQueuePresentKHR mQueuePresent = nullptr;
};

}  // namespace ikit::igfx
