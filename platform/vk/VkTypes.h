// Vulkan types, constants and structures of the simulated loader and driver,
// under their Vulkan names (our own declarations of the subset the system
// uses). Handles are opaque pointers; VK_NULL_HANDLE is nullptr.
// Thread: any (types only).
#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"

// Declares the Vulkan vocabulary shared by the simulated driver and the code that calls it:
// handles, result codes, enums, flag bits and parameter structures. A caller fills a structure,
// tags it with the matching sType and passes its address; arrays travel as a count plus a pointer.
// Handles are pointers to per-name structs that are only declared here, so the driver can define
// their contents while callers treat them as opaque. Several structures are cut down, so these
// declarations must not be mixed with the real Vulkan headers or passed to a real driver.
#define VK_DEFINE_HANDLE_STANDIN(name) \
  struct name##_T;                     \
  using name = name##_T*
// Each handle is a pointer to its own struct type, so passing a fence where a semaphore is
// expected fails to compile.
VK_DEFINE_HANDLE_STANDIN(VkInstance);
VK_DEFINE_HANDLE_STANDIN(VkPhysicalDevice);
VK_DEFINE_HANDLE_STANDIN(VkDevice);
VK_DEFINE_HANDLE_STANDIN(VkQueue);
VK_DEFINE_HANDLE_STANDIN(VkCommandBuffer);
VK_DEFINE_HANDLE_STANDIN(VkSurfaceKHR);
VK_DEFINE_HANDLE_STANDIN(VkSwapchainKHR);
VK_DEFINE_HANDLE_STANDIN(VkImage);
VK_DEFINE_HANDLE_STANDIN(VkImageView);
VK_DEFINE_HANDLE_STANDIN(VkSemaphore);
VK_DEFINE_HANDLE_STANDIN(VkFence);
VK_DEFINE_HANDLE_STANDIN(VkCommandPool);
VK_DEFINE_HANDLE_STANDIN(VkDeviceMemory);
#undef VK_DEFINE_HANDLE_STANDIN
// Being nullptr rather than 0, it converts to any of the handle types above but not to an integer.
#define VK_NULL_HANDLE nullptr

using VkBool32 = uint32_t;
using VkFlags = uint32_t;
using VkDeviceSize = uint64_t;
using VkImageUsageFlags = VkFlags;
using VkAccessFlags = VkFlags;
using VkPipelineStageFlags = VkFlags;
using VkQueueFlags = VkFlags;
using VkImageAspectFlags = VkFlags;
using VkCompositeAlphaFlagsKHR = VkFlags;
using VkSurfaceTransformFlagsKHR = VkFlags;
using VkCommandPoolCreateFlags = VkFlags;
using VkFenceCreateFlags = VkFlags;
using VkDependencyFlags = VkFlags;
// VkBool32 is a plain 32-bit integer, so compare with these constants or test for nonzero; it is
// not a C++ bool.
constexpr VkBool32 VK_TRUE = 1;
constexpr VkBool32 VK_FALSE = 0;

// The sign carries meaning: errors are negative, while positive codes such as VK_TIMEOUT or
// VK_SUBOPTIMAL_KHR are statuses of calls that did not fail. Testing for anything other than
// VK_SUCCESS therefore also catches statuses.
enum VkResult : int32_t {
  VK_SUCCESS = 0,
  VK_NOT_READY = 1,
  VK_TIMEOUT = 2,
  VK_INCOMPLETE = 5,
  VK_ERROR_OUT_OF_HOST_MEMORY = -1,
  VK_ERROR_OUT_OF_DEVICE_MEMORY = -2,
  VK_ERROR_INITIALIZATION_FAILED = -3,
  VK_ERROR_DEVICE_LOST = -4,
  VK_ERROR_LAYER_NOT_PRESENT = -6,
  VK_ERROR_EXTENSION_NOT_PRESENT = -7,
  VK_ERROR_INCOMPATIBLE_DRIVER = -9,
  // Extension codes are built as 1000000000 + (extension number - 1) * 1000 + offset, negated for
  // errors. For VK_KHR_swapchain, extension 2, offset 3 gives 1000001003 and offset 4 gives
  // -1000001004.
  VK_ERROR_SURFACE_LOST_KHR = -1000000000,
  VK_SUBOPTIMAL_KHR = 1000001003,
  VK_ERROR_OUT_OF_DATE_KHR = -1000001004,
};

// Goes in the first member of the structures that carry an sType and must match the structure's
// real type, since a callee that gets an untyped pointer has nothing else to identify it by.
enum VkStructureType : int32_t {
  VK_STRUCTURE_TYPE_APPLICATION_INFO = 0,
  VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO = 1,
  VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO = 2,
  VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO = 3,
  VK_STRUCTURE_TYPE_SUBMIT_INFO = 4,
  VK_STRUCTURE_TYPE_FENCE_CREATE_INFO = 8,
  VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO = 9,
  VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO = 15,
  VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO = 39,
  VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO = 40,
  VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO = 42,
  VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER = 45,
  VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR = 1000001000,
  VK_STRUCTURE_TYPE_PRESENT_INFO_KHR = 1000001001,
  // Extension 10 with offset 0: 1000000000 + 9 * 1000.
  VK_STRUCTURE_TYPE_WIN32_SURFACE_CREATE_INFO_KHR = 1000009000,
};

// Apart from UNDEFINED, these formats take 4 bytes per pixel, which the width * 4 row size of
// ImagePixels relies on. Adding a format of another size would break that calculation.
enum VkFormat : int32_t {
  VK_FORMAT_UNDEFINED = 0,
  VK_FORMAT_R8G8B8A8_UNORM = 37,
  VK_FORMAT_R8G8B8A8_SRGB = 43,
  VK_FORMAT_B8G8R8A8_UNORM = 44,
  VK_FORMAT_B8G8R8A8_SRGB = 50,
};
enum VkColorSpaceKHR : int32_t { VK_COLOR_SPACE_SRGB_NONLINEAR_KHR = 0 };
// FIFO is the mode Vulkan requires of every surface that can present, so it is the fallback when a
// wanted mode is not reported.
enum VkPresentModeKHR : int32_t {
  VK_PRESENT_MODE_IMMEDIATE_KHR = 0,
  VK_PRESENT_MODE_MAILBOX_KHR = 1,
  VK_PRESENT_MODE_FIFO_KHR = 2,
};
enum VkImageLayout : int32_t {
  // As the old layout of a barrier, UNDEFINED allows the previous pixels to be discarded; use the
  // real layout when the contents must survive.
  VK_IMAGE_LAYOUT_UNDEFINED = 0,
  VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL = 2,
  VK_IMAGE_LAYOUT_PRESENT_SRC_KHR = 1000001002,
};
enum VkPhysicalDeviceType : int32_t {
  VK_PHYSICAL_DEVICE_TYPE_OTHER = 0,
  VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU = 1,
  VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU = 2,
  VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU = 3,
  VK_PHYSICAL_DEVICE_TYPE_CPU = 4,
};
enum VkSharingMode : int32_t { VK_SHARING_MODE_EXCLUSIVE = 0, VK_SHARING_MODE_CONCURRENT = 1 };
enum VkImageViewType : int32_t { VK_IMAGE_VIEW_TYPE_2D = 1 };
enum VkComponentSwizzle : int32_t { VK_COMPONENT_SWIZZLE_IDENTITY = 0 };
enum VkCommandBufferLevel : int32_t { VK_COMMAND_BUFFER_LEVEL_PRIMARY = 0 };
enum VkImageTiling : int32_t { VK_IMAGE_TILING_OPTIMAL = 0 };

// Flag constants are single bits to be combined with |. The default simulated queue family has 0x1
// | 0x2 | 0x4 = 0x7, so test for one capability with & and not with ==.
constexpr VkQueueFlags VK_QUEUE_GRAPHICS_BIT = 0x1;
constexpr VkQueueFlags VK_QUEUE_COMPUTE_BIT = 0x2;
constexpr VkQueueFlags VK_QUEUE_TRANSFER_BIT = 0x4;
constexpr VkImageUsageFlags VK_IMAGE_USAGE_TRANSFER_SRC_BIT = 0x1;
constexpr VkImageUsageFlags VK_IMAGE_USAGE_TRANSFER_DST_BIT = 0x2;
// The default surface reports 0x10 | 0x1 | 0x2 = 0x13 as supported usage; a swapchain's imageUsage
// has to stay within the reported bits.
constexpr VkImageUsageFlags VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT = 0x10;
constexpr VkAccessFlags VK_ACCESS_COLOR_ATTACHMENT_READ_BIT = 0x80;
constexpr VkAccessFlags VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT = 0x100;
constexpr VkPipelineStageFlags VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT = 0x1;
constexpr VkPipelineStageFlags VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT = 0x400;
constexpr VkPipelineStageFlags VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT = 0x2000;
constexpr VkImageAspectFlags VK_IMAGE_ASPECT_COLOR_BIT = 0x1;
constexpr VkCompositeAlphaFlagsKHR VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR = 0x1;
constexpr VkSurfaceTransformFlagsKHR VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR = 0x1;
constexpr VkCommandPoolCreateFlags VK_COMMAND_POOL_CREATE_TRANSIENT_BIT = 0x1;
constexpr VkCommandPoolCreateFlags VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT = 0x2;
// Creates the fence already signalled, so a frame loop that waits before its first submission does
// not block on work that was never sent.
constexpr VkFenceCreateFlags VK_FENCE_CREATE_SIGNALED_BIT = 0x1;
constexpr VkFlags VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT = 0x1;
// Set both queue family indices of a barrier to this when no ownership transfer between families
// is wanted.
constexpr uint32_t VK_QUEUE_FAMILY_IGNORED = 0xFFFFFFFFu;
// The size includes the terminating NUL, leaving 255 characters for the name.
constexpr uint32_t VK_MAX_EXTENSION_NAME_SIZE = 256;
constexpr uint32_t VK_MAX_PHYSICAL_DEVICE_NAME_SIZE = 256;
constexpr uint32_t VK_API_VERSION_1_1 = 4198400;  // (1 << 22) | (1 << 12)

struct VkAllocationCallbacks;  // never used: every call passes null

struct VkExtent2D {
  uint32_t width;
  uint32_t height;
};
struct VkApplicationInfo {
  VkStructureType sType;
  const void* pNext;
  const char* pApplicationName;
  uint32_t applicationVersion;
  const char* pEngineName;
  uint32_t engineVersion;
  uint32_t apiVersion;
};
// Each count gives the length of the pointer array after it; with a count of zero the pointer is
// not read.
struct VkInstanceCreateInfo {
  VkStructureType sType;
  const void* pNext;
  VkFlags flags;
  const VkApplicationInfo* pApplicationInfo;
  uint32_t enabledLayerCount;
  const char* const* ppEnabledLayerNames;
  uint32_t enabledExtensionCount;
  const char* const* ppEnabledExtensionNames;
};
struct VkExtensionProperties {
  char extensionName[VK_MAX_EXTENSION_NAME_SIZE];
  uint32_t specVersion;
};
// Holds three of the many limits of the real structure, which also shortens
// VkPhysicalDeviceProperties that embeds it.
struct VkPhysicalDeviceLimits {
  uint32_t maxImageDimension1D;
  uint32_t maxImageDimension2D;
  uint32_t maxImageDimension3D;
};
struct VkPhysicalDeviceProperties {
  uint32_t apiVersion;
  uint32_t driverVersion;
  uint32_t vendorID;
  uint32_t deviceID;
  VkPhysicalDeviceType deviceType;
  char deviceName[VK_MAX_PHYSICAL_DEVICE_NAME_SIZE];
  VkPhysicalDeviceLimits limits;
};
// The feature subset the system reads or enables.
struct VkPhysicalDeviceFeatures {
  VkBool32 samplerAnisotropy;
  VkBool32 textureCompressionBC;
};
struct VkQueueFamilyProperties {
  VkQueueFlags queueFlags;
  uint32_t queueCount;
};
struct VkDeviceQueueCreateInfo {
  VkStructureType sType;
  const void* pNext;
  VkFlags flags;
  uint32_t queueFamilyIndex;
  uint32_t queueCount;
  // Points to queueCount floats from 0.0 to 1.0, one for each requested queue.
  const float* pQueuePriorities;
};
struct VkDeviceCreateInfo {
  VkStructureType sType;
  const void* pNext;
  VkFlags flags;
  uint32_t queueCreateInfoCount;
  const VkDeviceQueueCreateInfo* pQueueCreateInfos;
  uint32_t enabledLayerCount;
  const char* const* ppEnabledLayerNames;
  uint32_t enabledExtensionCount;
  const char* const* ppEnabledExtensionNames;
  const VkPhysicalDeviceFeatures* pEnabledFeatures;
};
struct VkWin32SurfaceCreateInfoKHR {
  VkStructureType sType;
  const void* pNext;
  VkFlags flags;
  HINSTANCE hinstance;
  HWND hwnd;
};
// Member order is part of the contract: SimSurfaceConfig fills this structure by position, so 2
// and 8 land in the image counts and {1200, 500} in currentExtent. Reordering the uint32_t members
// would still compile but shift the values.
struct VkSurfaceCapabilitiesKHR {
  uint32_t minImageCount;
  // Zero means no upper limit, so clamp a wanted image count against it only when it is nonzero.
  uint32_t maxImageCount;
  VkExtent2D currentExtent;
  VkExtent2D minImageExtent;
  VkExtent2D maxImageExtent;
  uint32_t maxImageArrayLayers;
  VkSurfaceTransformFlagsKHR supportedTransforms;
  VkSurfaceTransformFlagsKHR currentTransform;
  VkCompositeAlphaFlagsKHR supportedCompositeAlpha;
  VkImageUsageFlags supportedUsageFlags;
};
// Filled by position in the default format list, with the format first and the color space second.
struct VkSurfaceFormatKHR {
  VkFormat format;
  VkColorSpaceKHR colorSpace;
};
struct VkSwapchainCreateInfoKHR {
  VkStructureType sType;
  const void* pNext;
  VkFlags flags;
  VkSurfaceKHR surface;
  // A lower bound: the driver may create more images, so callers take the real count from the
  // swapchain.
  uint32_t minImageCount;
  VkFormat imageFormat;
  VkColorSpaceKHR imageColorSpace;
  VkExtent2D imageExtent;
  uint32_t imageArrayLayers;
  VkImageUsageFlags imageUsage;
  VkSharingMode imageSharingMode;
  // This count and the index array matter only with VK_SHARING_MODE_CONCURRENT.
  uint32_t queueFamilyIndexCount;
  const uint32_t* pQueueFamilyIndices;
  VkSurfaceTransformFlagsKHR preTransform;
  VkCompositeAlphaFlagsKHR compositeAlpha;
  VkPresentModeKHR presentMode;
  VkBool32 clipped;
  // The swapchain being replaced on the same surface, or null for the first one. Passing it
  // retires it, but the caller still has to destroy it.
  VkSwapchainKHR oldSwapchain;
};
struct VkCommandPoolCreateInfo {
  VkStructureType sType;
  const void* pNext;
  VkCommandPoolCreateFlags flags;
  uint32_t queueFamilyIndex;
};
struct VkCommandBufferAllocateInfo {
  VkStructureType sType;
  const void* pNext;
  VkCommandPool commandPool;
  VkCommandBufferLevel level;
  uint32_t commandBufferCount;
};
struct VkCommandBufferBeginInfo {
  VkStructureType sType;
  const void* pNext;
  VkFlags flags;
  const void* pInheritanceInfo;
};
struct VkFenceCreateInfo {
  VkStructureType sType;
  const void* pNext;
  VkFenceCreateFlags flags;
};
struct VkSemaphoreCreateInfo {
  VkStructureType sType;
  const void* pNext;
  VkFlags flags;
};
// Describes one batch: wait for the semaphores, run the command buffers, then signal. The fence is
// not part of it but a separate argument of the submit call.
struct VkSubmitInfo {
  VkStructureType sType;
  const void* pNext;
  uint32_t waitSemaphoreCount;
  const VkSemaphore* pWaitSemaphores;
  // Runs parallel to pWaitSemaphores, with one stage mask for each waited semaphore.
  const VkPipelineStageFlags* pWaitDstStageMask;
  uint32_t commandBufferCount;
  const VkCommandBuffer* pCommandBuffers;
  uint32_t signalSemaphoreCount;
  const VkSemaphore* pSignalSemaphores;
};
struct VkPresentInfoKHR {
  VkStructureType sType;
  const void* pNext;
  uint32_t waitSemaphoreCount;
  const VkSemaphore* pWaitSemaphores;
  uint32_t swapchainCount;
  const VkSwapchainKHR* pSwapchains;
  // Entry i is the image to present from pSwapchains[i], so both arrays hold swapchainCount
  // entries.
  const uint32_t* pImageIndices;
  // Optional: null when the caller needs just the combined result, else room for swapchainCount
  // results.
  VkResult* pResults;
};
struct VkImageSubresourceRange {
  VkImageAspectFlags aspectMask;
  uint32_t baseMipLevel;
  uint32_t levelCount;
  uint32_t baseArrayLayer;
  uint32_t layerCount;
};
// Identity is 0, so a zero-initialized mapping leaves the channels unswapped.
struct VkComponentMapping {
  VkComponentSwizzle r, g, b, a;
};
struct VkImageViewCreateInfo {
  VkStructureType sType;
  const void* pNext;
  VkFlags flags;
  VkImage image;
  VkImageViewType viewType;
  VkFormat format;
  VkComponentMapping components;
  VkImageSubresourceRange subresourceRange;
};
// Orders access to one image and changes its layout in the same step: writes named by
// srcAccessMask become visible to accesses named by dstAccessMask.
struct VkImageMemoryBarrier {
  VkStructureType sType;
  const void* pNext;
  VkAccessFlags srcAccessMask;
  VkAccessFlags dstAccessMask;
  VkImageLayout oldLayout;
  VkImageLayout newLayout;
  uint32_t srcQueueFamilyIndex;
  uint32_t dstQueueFamilyIndex;
  VkImage image;
  VkImageSubresourceRange subresourceRange;
};
// Declared without members, so signatures can take pointers to these two, while no code can create
// one from this header.
struct VkMemoryBarrier;
struct VkBufferMemoryBarrier;

using PFN_vkVoidFunction = void (*)();
using PFN_vkQueueSubmit = VkResult (*)(VkQueue, uint32_t, const VkSubmitInfo*, VkFence);
using PFN_vkQueuePresentKHR = VkResult (*)(VkQueue, const VkPresentInfoKHR*);
