// Window Vulkan context: creation with fallback decisions, swapchain
// (re)creation with format, image count, extent and usage rules, teardown.
// Thread: ui.
#include "graphics/win/WinVulkanContext.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "graphics/Telemetry.h"
#include "graphics/VulkanQueue.h"

namespace ikit::igfx {
namespace {

// Builds, rebuilds and tears down the Vulkan objects one window draws with. CreateVulkanContext
// takes a lease on the shared device, looks up the submit and present functions, makes the
// swapchain through CreateOrResizeVulkanSwapchain and ends with the semaphores and the fence; a
// failure on the way undoes what was made and returns false. A later resize runs the same
// swapchain function, which then has a fence to settle first. Instance, device, surface and queue
// are copies of what the lease gave out, so DestroyVulkanContext destroys the window's own objects
// before it gives the lease back.
constexpr const char* kCreateEvent = "CreateVulkanContext";
constexpr const char* kSwapEvent = "CreateOrResizeVulkanSwapchain";

// The match is exact and case-sensitive; an unset variable or any other text means no preference.
GpuPreference PreferenceFromEnvironment() {
  const char* v = std::getenv("IGFX_VK_GPU");
  if (!v) return GpuPreference::None;
  if (std::strcmp(v, "integrated") == 0) return GpuPreference::Integrated;
  if (std::strcmp(v, "discrete") == 0) return GpuPreference::Discrete;
  return GpuPreference::None;
}

uint32_t Clamp(uint32_t v, uint32_t lo, uint32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The swapchain for `surface`: one image more than the surface's least, the
// chosen format, the surface's extent (width x height held within its limits
// when it leaves the size to the swapchain), and the transfer usages it has.
VkSwapchainCreateInfoKHR SwapchainCreateInfo(VkSurfaceKHR surface, const VkSurfaceCapabilitiesKHR& caps,
                                             const VkSurfaceFormatKHR& chosen, uint32_t width, uint32_t height) {
  VkSwapchainCreateInfoKHR info{};
  info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
  info.surface = surface;
  // One spare image lets the application work on one while the surface holds its least number. A
  // maxImageCount of 0 means no upper limit. With limits 2 to 3 this asks for 3; with 2 to 2 the 3
  // is cut back to 2.
  info.minImageCount = caps.minImageCount + 1;
  if (caps.maxImageCount != 0 && info.minImageCount > caps.maxImageCount) info.minImageCount = caps.maxImageCount;
  info.imageFormat = chosen.format;
  info.imageColorSpace = chosen.colorSpace;
  info.imageExtent = caps.currentExtent;
  // A width of 0xFFFFFFFF is Vulkan's mark for a surface that takes its size from the swapchain.
  // Only then do the caller's width and height count; otherwise the extent must be the surface's
  // own. A width of 5000 against limits 1 to 4096 becomes 4096.
  if (caps.currentExtent.width == 0xFFFFFFFFu) {
    info.imageExtent.width = Clamp(width, caps.minImageExtent.width, caps.maxImageExtent.width);
    info.imageExtent.height = Clamp(height, caps.minImageExtent.height, caps.maxImageExtent.height);
  }
  info.imageArrayLayers = 1;
  info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  // Colour attachment use is guaranteed by Vulkan, the transfer uses are not, so each is asked for
  // only when the surface lists it. The result reaches the renderer as imageUsage.
  if (caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) info.imageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
  if (caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT) info.imageUsage |= VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.preTransform = caps.currentTransform;
  info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  info.presentMode = VK_PRESENT_MODE_FIFO_KHR;  // always available; the list is not consulted
  info.clipped = VK_TRUE;
  info.oldSwapchain = VK_NULL_HANDLE;
  return info;
}

}  // namespace

bool WinVulkanContext::CreateVulkanContext(HINSTANCE module, HWND window) {
  if (!LoadLibraryA("vulkan-1.dll")) return false;  // stays loaded for the process
  if (const char* force = std::getenv("IGFX_FORCE_GL_FALLBACK"); force && force[0] == '1') return false;
  // A repeated call keeps the existing context; module and window are not looked at again.
  if (mInstance) return true;

  VulkanDeviceInfo info;
  uint64_t generation = 0;
  VkResult r = mLease.Initialize({module, window, PreferenceFromEnvironment()}, info, generation);
  if (r != VK_SUCCESS) {
    ReportVulkanError(kCreateEvent, "deviceCoordinator", {TelemetryField::FromInt("vkResult", r)});
    // The generation is still 0 when Initialize fails, and Release takes 0 as "whatever this lease
    // holds".
    mLease.Release(generation);
    return false;
  }
  mInstance = info.instance;
  mPhysicalDevice = info.physicalDevice;
  mDevice = info.device;
  mSurface = info.surface;
  mQueue = info.queue;
  mQueueFamily = info.queueFamily;
  mLeaseGeneration = generation;

  // Fetched from the device itself, so the calls go straight to its driver. SettleFence submits
  // through mQueueSubmit, and ViewContext passes both pointers on.
  mQueueSubmit = reinterpret_cast<PFN_vkQueueSubmit>(vkGetDeviceProcAddr(mDevice, "vkQueueSubmit"));
  mQueuePresent = reinterpret_cast<PFN_vkQueuePresentKHR>(vkGetDeviceProcAddr(mDevice, "vkQueuePresentKHR"));
  if (!mQueueSubmit || !mQueuePresent) {
    ReportVulkanError(kCreateEvent, "vkGetDeviceProcAddr",
                      {TelemetryField::FromBool("pfnQueueSubmit", mQueueSubmit != nullptr),
                       TelemetryField::FromBool("pfnQueuePresentKHR", mQueuePresent != nullptr)});
    // Can run on a half-built context: Reset skips handles that are still null, and the lease was
    // already recorded in mLeaseGeneration.
    DestroyVulkanContext();
    return false;
  }

  VkSurfaceCapabilitiesKHR caps{};
  r = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(mPhysicalDevice, mSurface, &caps);
  if (r != VK_SUCCESS) {
    ReportVulkanError(kCreateEvent, "vkGetPhysicalDeviceSurfaceCapabilitiesKHR",
                      {TelemetryField::FromInt("vkResult", r)});
    DestroyVulkanContext();
    return false;
  }

  mSwapchain.device = mDevice;
  bool fencePending = false;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  std::vector<VkImage> images;
  // No fence exists yet, so SettleFence returns at once and fencePending stays as it is. The local
  // swapchain and images are dropped because the members hold the same values; format and usage
  // are written straight into the members.
  r = CreateOrResizeVulkanSwapchain(caps.currentExtent.width, caps.currentExtent.height, swapchain, images,
                                    mImageFormat, mImageUsage, fencePending);
  if (r != VK_SUCCESS) {
    ReportVulkanError(kCreateEvent, "createOrResizeSwapchain", {TelemetryField::FromInt("vkResult", r)});
    DestroyVulkanContext();
    return false;
  }

  if (!CreateSyncObjects()) {
    DestroyVulkanContext();
    return false;
  }
  return true;
}

bool WinVulkanContext::CreateSyncObjects() {
  struct SemaphoreSlot {
    OwnedVkHandle<VkSemaphore, &vkDestroySemaphore>* slot;
    const char* name;
  } semaphores[] = {{&mImageAvailable, "imageAvailable"},
                    {&mRenderFinished, "renderFinished"},
                    {&mPresentReady, "presentReady"}};
  for (const SemaphoreSlot& s : semaphores) {
    VkSemaphoreCreateInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO, nullptr, 0};
    // The device is set before the create call so that Reset can destroy the semaphore later. If
    // creation fails the handle is put back to null, and Reset then leaves it alone. Semaphores
    // made in earlier rounds are freed by the caller's DestroyVulkanContext.
    s.slot->device = mDevice;
    VkResult r = vkCreateSemaphore(mDevice, &info, nullptr, &s.slot->handle);
    if (r != VK_SUCCESS) {
      s.slot->handle = VK_NULL_HANDLE;
      ReportVulkanError(kCreateEvent, "vkCreateSemaphore",
                        {TelemetryField::FromInt("vkResult", r), TelemetryField::Text("semaphore", s.name)});
      return false;
    }
  }

  // Created signalled, so a wait before the first submission returns at once instead of blocking
  // forever.
  VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO, nullptr, VK_FENCE_CREATE_SIGNALED_BIT};
  mFence.device = mDevice;
  VkResult r = vkCreateFence(mDevice, &fenceInfo, nullptr, &mFence.handle);
  if (r != VK_SUCCESS) {
    mFence.handle = VK_NULL_HANDLE;
    ReportVulkanError(kCreateEvent, "vkCreateFence", {TelemetryField::FromInt("vkResult", r)});
    return false;
  }
  return true;
}

// Brings the fence to a known state before a swapchain is replaced: wait for the queue, reset the
// fence, signal it again with a submission of no work. fencePending is cleared only when all steps
// succeed; without a fence nothing is done and the call succeeds.
VkResult WinVulkanContext::SettleFence(bool& fencePending) {
  if (!mFence.handle) return VK_SUCCESS;
  {
    // Vulkan wants calls on one queue serialised, and windows on the shared device use the same
    // queue, hence the mutex here and around the submit below. Waiting first also matters for the
    // reset: a fence may not be reset while a submission still uses it.
    std::lock_guard<std::mutex> guard(VulkanQueueMutex());
    vkQueueWaitIdle(mQueue);
  }
  VkResult r = vkResetFences(mDevice, 1, &mFence.handle);
  if (r != VK_SUCCESS) {
    ReportVulkanError(kSwapEvent, "vkResetFences", {TelemetryField::FromInt("vkResult", r)});
    return r;
  }
  {
    std::lock_guard<std::mutex> guard(VulkanQueueMutex());
    // Zero submissions with a fence is valid Vulkan: the fence signals once earlier work on the
    // queue is done, so a later wait on it does not hang after the reset.
    r = mQueueSubmit ? mQueueSubmit(mQueue, 0, nullptr, mFence.handle) : VK_ERROR_INITIALIZATION_FAILED;
  }
  if (r != VK_SUCCESS) {
    ReportVulkanError(kSwapEvent, "vkQueueSubmit", {TelemetryField::FromInt("vkResult", r)});
    return r;
  }
  fencePending = false;
  return VK_SUCCESS;
}

VkResult WinVulkanContext::ChooseSurfaceFormat(VkSurfaceFormatKHR& chosen) {
  uint32_t count = 0;
  VkResult r = vkGetPhysicalDeviceSurfaceFormatsKHR(mPhysicalDevice, mSurface, &count, nullptr);
  if (r != VK_SUCCESS || count == 0) {
    ReportVulkanError(kSwapEvent, "vkGetPhysicalDeviceSurfaceFormatsKHR",
                      {TelemetryField::FromInt("vkResult", r), TelemetryField::FromUnsigned("count", count)});
    // An empty list can come with VK_SUCCESS, so it is turned into an error; otherwise the caller
    // would go on with no format chosen.
    return r != VK_SUCCESS ? r : VK_ERROR_INITIALIZATION_FAILED;
  }
  std::vector<VkSurfaceFormatKHR> formats(count);
  r = vkGetPhysicalDeviceSurfaceFormatsKHR(mPhysicalDevice, mSurface, &count, formats.data());
  // VK_INCOMPLETE, given when the list grew between the two calls, also counts as a failure here.
  if (r != VK_SUCCESS) {
    ReportVulkanError(kSwapEvent, "fetchSurfaceFormats", {TelemetryField::FromInt("vkResult", r)});
    return r;
  }
  formats.resize(count);
  // The first format is the fallback. For a list of R8G8B8A8_UNORM, then B8G8R8A8_UNORM with the
  // sRGB colour space, the loop replaces it with the second.
  chosen = formats.front();
  for (const VkSurfaceFormatKHR& f : formats)
    if (f.format == VK_FORMAT_B8G8R8A8_UNORM && f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) {
      chosen = f;
      break;
    }
  return VK_SUCCESS;
}

VkResult WinVulkanContext::CheckPresentModes() {
  uint32_t count = 0;
  VkResult r = vkGetPhysicalDeviceSurfacePresentModesKHR(mPhysicalDevice, mSurface, &count, nullptr);
  if (r != VK_SUCCESS || count == 0) {
    ReportVulkanError(kSwapEvent, "vkGetPhysicalDeviceSurfacePresentModesKHR",
                      {TelemetryField::FromInt("vkResult", r), TelemetryField::FromUnsigned("count", count)});
    return r != VK_SUCCESS ? r : VK_ERROR_INITIALIZATION_FAILED;
  }
  std::vector<VkPresentModeKHR> modes(count);
  r = vkGetPhysicalDeviceSurfacePresentModesKHR(mPhysicalDevice, mSurface, &count, modes.data());
  if (r != VK_SUCCESS) ReportVulkanError(kSwapEvent, "fetchPresentModes", {TelemetryField::FromInt("vkResult", r)});
  // The fetched modes are not looked at; only whether the query works decides the result, as
  // SwapchainCreateInfo uses FIFO regardless.
  return r;
}

VkResult WinVulkanContext::FetchSwapchainImages() {
  uint32_t count = 0;
  VkResult r = vkGetSwapchainImagesKHR(mDevice, mSwapchain.handle, &count, nullptr);
  if (r != VK_SUCCESS) {
    ReportVulkanError(kSwapEvent, "vkGetSwapchainImagesKHR_count", {TelemetryField::FromInt("vkResult", r)});
    return r;
  }
  // The driver may create more images than minImageCount asked for, so the list is sized from its
  // answer, and trimmed again if the second call returns fewer.
  mImages.resize(count);
  r = vkGetSwapchainImagesKHR(mDevice, mSwapchain.handle, &count, mImages.data());
  if (r != VK_SUCCESS) {
    mImages.clear();
    ReportVulkanError(kSwapEvent, "vkGetSwapchainImagesKHR_data", {TelemetryField::FromInt("vkResult", r)});
    return r;
  }
  mImages.resize(count);
  return VK_SUCCESS;
}

VkResult WinVulkanContext::CreateOrResizeVulkanSwapchain(uint32_t width, uint32_t height, VkSwapchainKHR& swapchain,
                                                         std::vector<VkImage>& images, int32_t& format, uint32_t& usage,
                                                         bool& fencePending) {
  if (!mDevice || !mPhysicalDevice || !mSurface) return VK_ERROR_INITIALIZATION_FAILED;

  // Settle the fence: the queue is idle, then it is signalled by an empty
  // submission that no frame will wait for.
  if (VkResult r = SettleFence(fencePending); r != VK_SUCCESS) return r;

  // The old swapchain goes before the new one is made, because a surface can have only one in use
  // and oldSwapchain is passed as null. Reset forgets the device too, so it is set again. From
  // here on a failure leaves the window without its former swapchain.
  mSwapchain.Reset();
  mSwapchain.device = mDevice;
  mImages.clear();

  VkSurfaceCapabilitiesKHR caps{};
  VkResult r = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(mPhysicalDevice, mSurface, &caps);
  if (r != VK_SUCCESS) {
    ReportVulkanError(kSwapEvent, "vkGetPhysicalDeviceSurfaceCapabilitiesKHR",
                      {TelemetryField::FromInt("vkResult", r)});
    return r;
  }
  VkSurfaceFormatKHR chosen{};
  if (r = ChooseSurfaceFormat(chosen); r != VK_SUCCESS) return r;
  if (r = CheckPresentModes(); r != VK_SUCCESS) return r;

  const VkSwapchainCreateInfoKHR info = SwapchainCreateInfo(mSurface, caps, chosen, width, height);
  r = vkCreateSwapchainKHR(mDevice, &info, nullptr, &mSwapchain.handle);
  if (r != VK_SUCCESS) {
    mSwapchain.handle = VK_NULL_HANDLE;
    ReportVulkanError(kSwapEvent, "vkCreateSwapchainKHR", {TelemetryField::FromInt("vkResult", r)});
    return r;
  }
  if (r = FetchSwapchainImages(); r != VK_SUCCESS) return r;

  // Out values are written only after every step has succeeded, so a failed call leaves the
  // caller's unchanged. During creation format and usage refer to these same members, which makes
  // the double assignment harmless.
  mImageFormat = format = chosen.format;
  mImageUsage = usage = info.imageUsage;
  swapchain = mSwapchain.handle;
  images = mImages;
  return VK_SUCCESS;
}

void WinVulkanContext::DestroyVulkanContext() {
  // Objects may not be destroyed while the GPU still uses them. The device is shared, so this
  // waits for other windows' work as well.
  if (mDevice) vkDeviceWaitIdle(mDevice);
  mImageAvailable.Reset();
  mRenderFinished.Reset();
  mPresentReady.Reset();
  mFence.Reset();
  // Must precede the release of the lease, which destroys the surface under this swapchain and,
  // for the last window, the device too.
  mSwapchain.Reset();
  mImages.clear();
  mImageFormat = VK_FORMAT_B8G8R8A8_UNORM;
  mImageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  if (mLeaseGeneration != 0)
    mLease.Release(mLeaseGeneration);
  else if (mInstance || mDevice)
    mLease.Release(0);
  mInstance = VK_NULL_HANDLE;
  mPhysicalDevice = VK_NULL_HANDLE;
  mDevice = VK_NULL_HANDLE;
  mSurface = VK_NULL_HANDLE;
  mQueue = VK_NULL_HANDLE;
  mQueueFamily = 0;
  mSwapchain.device = VK_NULL_HANDLE;
  mLeaseGeneration = 0;
  // These addresses belong to the device just given up; a new context has to look them up again.
  mQueueSubmit = nullptr;
  mQueuePresent = nullptr;
}

VulkanViewContext WinVulkanContext::ViewContext() const {
  VulkanViewContext v;
  v.instance = mInstance;
  v.physicalDevice = mPhysicalDevice;
  v.device = mDevice;
  v.surface = mSurface;
  v.swapchain = mSwapchain.handle;
  v.queue = mQueue;
  v.queueFamily = mQueueFamily;
  v.imageAvailable = mImageAvailable.handle;
  v.renderFinished = mRenderFinished.handle;
  v.presentReady = mPresentReady.handle;
  v.fence = mFence.handle;
  // Points at the member list instead of copying it, so it follows later swapchain rebuilds but is
  // valid only while this context lives. The other fields are snapshots: after a rebuild the
  // swapchain handle here is out of date.
  v.images = &mImages;
  v.imageFormat = mImageFormat;
  v.imageUsage = mImageUsage;
  v.queueSubmit = mQueueSubmit;
  v.queuePresent = mQueuePresent;
  return v;
}

}  // namespace ikit::igfx
