// Vulkan entry points of the simulated loader and driver, under their Vulkan
// names. Each call is recorded in the stand-in call log (layer "vk") and
// answers a result scripted with standin::Faults under its own name first.
// Thread: any (one internal lock), as the real loader allows.
#pragma once

#include "platform/vk/VkTypes.h"

// Declares the C entry points a renderer needs, from instance and device queries through surface,
// logical device, swapchain and command buffers to fences and semaphores. A frame passes through
// them in a fixed order. vkAcquireNextImageKHR picks an image index and signals a semaphore, and
// vkQueueSubmit waits on that semaphore and signals a second one and a fence. vkQueuePresentKHR
// then waits on the second semaphore and shows the image. The fence tells the caller, through
// vkWaitForFences or vkGetFenceStatus, when that frame's command buffer may be recorded again.
VkResult vkCreateInstance(const VkInstanceCreateInfo* info, const VkAllocationCallbacks*, VkInstance* out);
void vkDestroyInstance(VkInstance instance, const VkAllocationCallbacks*);
VkResult vkEnumeratePhysicalDevices(VkInstance instance, uint32_t* count, VkPhysicalDevice* devices);
void vkGetPhysicalDeviceProperties(VkPhysicalDevice device, VkPhysicalDeviceProperties* out);
void vkGetPhysicalDeviceFeatures(VkPhysicalDevice device, VkPhysicalDeviceFeatures* out);
void vkGetPhysicalDeviceQueueFamilyProperties(VkPhysicalDevice device, uint32_t* count,
                                              VkQueueFamilyProperties* out);
VkResult vkEnumerateDeviceExtensionProperties(VkPhysicalDevice device, const char* layer, uint32_t* count,
                                              VkExtensionProperties* out);

VkResult vkCreateWin32SurfaceKHR(VkInstance instance, const VkWin32SurfaceCreateInfoKHR* info,
                                 const VkAllocationCallbacks*, VkSurfaceKHR* out);
void vkDestroySurfaceKHR(VkInstance instance, VkSurfaceKHR surface, const VkAllocationCallbacks*);
VkResult vkGetPhysicalDeviceSurfaceSupportKHR(VkPhysicalDevice device, uint32_t family, VkSurfaceKHR surface,
                                              VkBool32* supported);
VkResult vkGetPhysicalDeviceSurfaceCapabilitiesKHR(VkPhysicalDevice device, VkSurfaceKHR surface,
                                                   VkSurfaceCapabilitiesKHR* out);
VkResult vkGetPhysicalDeviceSurfaceFormatsKHR(VkPhysicalDevice device, VkSurfaceKHR surface, uint32_t* count,
                                              VkSurfaceFormatKHR* out);
VkResult vkGetPhysicalDeviceSurfacePresentModesKHR(VkPhysicalDevice device, VkSurfaceKHR surface, uint32_t* count,
                                                   VkPresentModeKHR* out);

VkResult vkCreateDevice(VkPhysicalDevice physical, const VkDeviceCreateInfo* info, const VkAllocationCallbacks*,
                        VkDevice* out);
void vkDestroyDevice(VkDevice device, const VkAllocationCallbacks*);
// The queue belongs to the device: it has no destroy call of its own and its handle ends with
// vkDestroyDevice. `index` counts within the family, not over all queues of the device.
void vkGetDeviceQueue(VkDevice device, uint32_t family, uint32_t index, VkQueue* out);
VkResult vkDeviceWaitIdle(VkDevice device);
VkResult vkQueueWaitIdle(VkQueue queue);
VkResult vkQueueSubmit(VkQueue queue, uint32_t count, const VkSubmitInfo* submits, VkFence fence);
// A dead swapchain and an image index out of range both answer VK_ERROR_OUT_OF_DATE_KHR, so a
// caller meets them on the path where it recreates its swapchain.
VkResult vkQueuePresentKHR(VkQueue queue, const VkPresentInfoKHR* info);

VkResult vkCreateSwapchainKHR(VkDevice device, const VkSwapchainCreateInfoKHR* info, const VkAllocationCallbacks*,
                              VkSwapchainKHR* out);
void vkDestroySwapchainKHR(VkDevice device, VkSwapchainKHR swapchain, const VkAllocationCallbacks*);
// Meant to be called twice: with null `images` it writes the number of images, then it fills an
// array of `*count` handles. The images belong to the swapchain and end with it.
VkResult vkGetSwapchainImagesKHR(VkDevice device, VkSwapchainKHR swapchain, uint32_t* count, VkImage* images);
// VK_SUBOPTIMAL_KHR counts as success: the index is written and the semaphore signalled, so the
// caller still has an image to present.
VkResult vkAcquireNextImageKHR(VkDevice device, VkSwapchainKHR swapchain, uint64_t timeout, VkSemaphore semaphore,
                               VkFence fence, uint32_t* index);

VkResult vkCreateImageView(VkDevice device, const VkImageViewCreateInfo* info, const VkAllocationCallbacks*,
                           VkImageView* out);
void vkDestroyImageView(VkDevice device, VkImageView view, const VkAllocationCallbacks*);

VkResult vkCreateCommandPool(VkDevice device, const VkCommandPoolCreateInfo* info, const VkAllocationCallbacks*,
                             VkCommandPool* out);
void vkDestroyCommandPool(VkDevice device, VkCommandPool pool, const VkAllocationCallbacks*);
// `out` needs room for info->commandBufferCount handles; on success each of them is written.
VkResult vkAllocateCommandBuffers(VkDevice device, const VkCommandBufferAllocateInfo* info, VkCommandBuffer* out);
void vkFreeCommandBuffers(VkDevice device, VkCommandPool pool, uint32_t count, const VkCommandBuffer* buffers);
VkResult vkResetCommandBuffer(VkCommandBuffer buffer, VkFlags flags);
VkResult vkBeginCommandBuffer(VkCommandBuffer buffer, const VkCommandBufferBeginInfo* info);
VkResult vkEndCommandBuffer(VkCommandBuffer buffer);
void vkCmdPipelineBarrier(VkCommandBuffer buffer, VkPipelineStageFlags srcStage, VkPipelineStageFlags dstStage,
                          VkDependencyFlags flags, uint32_t memoryCount, const VkMemoryBarrier*, uint32_t bufferCount,
                          const VkBufferMemoryBarrier*, uint32_t imageCount, const VkImageMemoryBarrier* images);

VkResult vkCreateFence(VkDevice device, const VkFenceCreateInfo* info, const VkAllocationCallbacks*, VkFence* out);
void vkDestroyFence(VkDevice device, VkFence fence, const VkAllocationCallbacks*);
// VK_TIMEOUT is a positive code in Vulkan, so a caller that tests only for negative results takes
// an unfinished fence for a finished one.
VkResult vkWaitForFences(VkDevice device, uint32_t count, const VkFence* fences, VkBool32 waitAll, uint64_t timeout);
// A fence stays signalled until it is reset here. If it is submitted again without a reset, the
// next wait returns at once and says nothing about the new work.
VkResult vkResetFences(VkDevice device, uint32_t count, const VkFence* fences);
VkResult vkGetFenceStatus(VkDevice device, VkFence fence);
VkResult vkCreateSemaphore(VkDevice device, const VkSemaphoreCreateInfo* info, const VkAllocationCallbacks*,
                           VkSemaphore* out);
void vkDestroySemaphore(VkDevice device, VkSemaphore semaphore, const VkAllocationCallbacks*);

PFN_vkVoidFunction vkGetInstanceProcAddr(VkInstance instance, const char* name);
PFN_vkVoidFunction vkGetDeviceProcAddr(VkDevice device, const char* name);
