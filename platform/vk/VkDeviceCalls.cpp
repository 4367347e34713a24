// Simulated Vulkan entry points of the device level: device and queue,
// swapchain with memory-backed images, image views, command pools and
// buffers, fences and semaphores, submission and presentation. Work submitted
// completes at once (fences signal at submission) unless a test hung the GPU.
// Thread: any, under the driver lock.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/StandIn.h"
#include "platform/win/WinPaint.h"
#include "platform/vk/VkCalls.h"
#include "platform/vk/VkDriverState.h"
#include "platform/vk/VkPresentRegions.h"
#include "platform/win/WinPresent.h"

using standin::vk::detail::Hex;
using standin::vk::detail::Log;
using standin::vk::detail::State;
using Guard = std::lock_guard<std::recursive_mutex>;

namespace {

// Looks the address up among the live objects without reading through it, so a handle that is null
// or already destroyed can be tested before its fields are touched. Entry points that create an
// object insert it, and Forget takes it out again. Swapchain images and queues are not in this
// set: images have State().images, and a queue is judged by its device.
bool HasLive(const void* p) { return p && State().live.count(p); }

// Frees an object that is still registered and ignores other pointers, so destroying null or the
// same handle twice does nothing. The template keeps the concrete type, which `delete` needs to
// run the right destructor.
template <typename T>
void Forget(T* object) {
  if (!HasLive(object)) return;
  State().live.erase(object);
  delete object;
}

// The swapchain owns its images, while State().images holds only their addresses. Those go first,
// because after Forget the list to walk is gone and the set would keep addresses of freed images,
// which vkCreateImageView would then accept.
void DropSwapchain(VkSwapchainKHR swapchain) {
  if (!HasLive(swapchain)) return;
  for (auto& image : swapchain->images) State().images.erase(image.get());
  Forget(swapchain);
}

// Consumes a wait on a semaphore; a wait on one that nothing signalled would
// block the queue for ever on a real device: counted for tests.
void ConsumeWait(VkSemaphore semaphore, const char* where) {
  if (!HasLive(semaphore)) return;
  if (!semaphore->signalled) {
    ++State().unsignalledWaits;
    Log(std::string(where) + " waitUnsignalled semaphore=" + Hex(semaphore));
  }
  // A wait uses the signal up, as with Vulkan's binary semaphores. One signal followed by two
  // waits therefore counts one unsignalled wait, at the second.
  semaphore->signalled = false;
}

}  // namespace

// Checks the requested extensions and queue families against the physical device's simulated
// description, then builds the device with its queues.
VkResult vkCreateDevice(VkPhysicalDevice physical, const VkDeviceCreateInfo* info, const VkAllocationCallbacks*,
                        VkDevice* out) {
  Guard guard(State().lock);
  std::string entry = "vkCreateDevice";
  if (info) {
    entry += " queues=" + std::to_string(info->queueCreateInfoCount);
    if (info->queueCreateInfoCount && info->pQueueCreateInfos)
      entry += " family=" + std::to_string(info->pQueueCreateInfos[0].queueFamilyIndex);
    entry += " extensions=";
    for (uint32_t i = 0; i < info->enabledExtensionCount; ++i)
      entry += std::string(i ? "," : "") + info->ppEnabledExtensionNames[i];
    if (info->pEnabledFeatures)
      entry += " anisotropy=" + std::to_string(info->pEnabledFeatures->samplerAnisotropy) +
               " bc=" + std::to_string(info->pEnabledFeatures->textureCompressionBC);
  }
  // Logged ahead of the scripted result and the argument checks, so the log also shows calls that
  // fail.
  Log(entry);
  VK_SCRIPTED("vkCreateDevice");
  if (!physical || !info || !out) return VK_ERROR_INITIALIZATION_FAILED;
  // One unknown extension fails the whole call, as in Vulkan. This runs before the allocation, so
  // there is nothing to undo.
  for (uint32_t i = 0; i < info->enabledExtensionCount; ++i) {
    bool found = false;
    for (const auto& e : physical->sim.extensions) found = found || e == info->ppEnabledExtensionNames[i];
    if (!found) return VK_ERROR_EXTENSION_NOT_PRESENT;
  }
  auto* device = new VkDevice_T;
  device->physical = physical;
  for (uint32_t i = 0; i < info->queueCreateInfoCount; ++i) {
    const VkDeviceQueueCreateInfo& q = info->pQueueCreateInfos[i];
    // The device is not registered yet, so a plain delete is enough here; the queues made so far
    // go with it through their unique_ptrs.
    if (q.queueFamilyIndex >= physical->sim.families.size()) {
      delete device;
      return VK_ERROR_INITIALIZATION_FAILED;
    }
    for (uint32_t k = 0; k < q.queueCount; ++k) {
      // Queues are stored flat, in request order, and carry their family. The back pointer to the
      // device is what submit, present and wait calls use to check that the queue is usable.
      auto queue = std::make_unique<VkQueue_T>();
      queue->device = device;
      queue->family = q.queueFamilyIndex;
      device->queues.push_back(std::move(queue));
    }
  }
  // Registered only once the queues are complete, so a device that failed halfway never passes
  // HasLive.
  State().live.insert(device);
  *out = device;
  return VK_SUCCESS;
}

void vkDestroyDevice(VkDevice device, const VkAllocationCallbacks*) {
  Guard guard(State().lock);
  Log("vkDestroyDevice " + Hex(device));
  Forget(device);
}

void vkGetDeviceQueue(VkDevice device, uint32_t family, uint32_t index, VkQueue* out) {
  Guard guard(State().lock);
  if (!out) return;
  *out = nullptr;
  if (!HasLive(device)) return;
  // `seen` advances only on queues of the wanted family, because && skips the increment for the
  // others. With queues of families 0, 0, 1, family 0 index 1 gives the second queue and family 1
  // index 0 the third. Without a match the result stays null.
  uint32_t seen = 0;
  for (auto& q : device->queues)
    if (q->family == family && seen++ == index) *out = q.get();
}

VkResult vkDeviceWaitIdle(VkDevice device) {
  Guard guard(State().lock);
  Log("vkDeviceWaitIdle");
  VK_SCRIPTED("vkDeviceWaitIdle");
  // Submitted work has already completed, so there is nothing to wait for and only the device's
  // liveness decides. A hung GPU does not show here but through fences that stay unsignalled.
  return HasLive(device) ? VK_SUCCESS : VK_ERROR_DEVICE_LOST;
}

VkResult vkQueueWaitIdle(VkQueue queue) {
  Guard guard(State().lock);
  Log("vkQueueWaitIdle");
  VK_SCRIPTED("vkQueueWaitIdle");
  return queue && HasLive(queue->device) ? VK_SUCCESS : VK_ERROR_DEVICE_LOST;
}

// Plays the batches in order by moving semaphore and fence flags; no commands are executed. A
// scripted failure returns before the flags change, so the semaphores keep their state and the
// fence stays as it was.
VkResult vkQueueSubmit(VkQueue queue, uint32_t count, const VkSubmitInfo* submits, VkFence fence) {
  Guard guard(State().lock);
  std::string entry = "vkQueueSubmit batches=" + std::to_string(count);
  // Each batch adds one bracket, for example " [wait=1 stage=1024 cb=1 signal=1]". Of the wait
  // stages only the first is written.
  for (uint32_t b = 0; b < count && submits; ++b) {
    const VkSubmitInfo& s = submits[b];
    entry += " [wait=" + std::to_string(s.waitSemaphoreCount);
    if (s.waitSemaphoreCount && s.pWaitDstStageMask) entry += " stage=" + std::to_string(s.pWaitDstStageMask[0]);
    entry += " cb=" + std::to_string(s.commandBufferCount) + " signal=" + std::to_string(s.signalSemaphoreCount) + "]";
  }
  entry += fence ? " fence" : " nofence";
  Log(entry);
  VK_SCRIPTED("vkQueueSubmit");
  if (!queue || !HasLive(queue->device)) return VK_ERROR_DEVICE_LOST;
  for (uint32_t b = 0; b < count && submits; ++b) {
    const VkSubmitInfo& s = submits[b];
    // Waits are consumed before the batch's own signals are set, so a batch cannot satisfy its own
    // wait, while a later batch can wait on what an earlier one signalled.
    for (uint32_t i = 0; i < s.waitSemaphoreCount; ++i) ConsumeWait(s.pWaitSemaphores[i], "vkQueueSubmit");
    for (uint32_t i = 0; i < s.signalSemaphoreCount; ++i)
      if (HasLive(s.pSignalSemaphores[i])) s.pSignalSemaphores[i]->signalled = true;
    // A command buffer must have gone through vkEndCommandBuffer first. One still recording ends
    // the call before the fence is signalled, though semaphores handled up to then keep their new
    // state.
    for (uint32_t i = 0; i < s.commandBufferCount; ++i)
      if (s.pCommandBuffers[i] && s.pCommandBuffers[i]->recording) return VK_ERROR_DEVICE_LOST;
  }
  // With a hung GPU the submit still succeeds and only the fence stays unsignalled, so the caller
  // learns of the hang from VK_TIMEOUT or VK_NOT_READY later.
  if (HasLive(fence) && !State().gpuHung) fence->signalled = true;
  return VK_SUCCESS;
}

namespace {

// The present regions of the (single) swapchain, when the present carries them.
const VkPresentRegionKHR* PresentRegionOf(const VkPresentInfoKHR* info) {
  // Vulkan's extension structures all begin with sType and pNext, so each link is read through
  // this one type for those two fields alone, until sType shows that it really is the regions
  // structure.
  for (auto* next = static_cast<const VkPresentRegionsKHR*>(info->pNext); next;
       next = static_cast<const VkPresentRegionsKHR*>(next->pNext))
    if (next->sType == VK_STRUCTURE_TYPE_PRESENT_REGIONS_KHR)
      return next->swapchainCount >= 1 && next->pRegions ? &next->pRegions[0] : nullptr;
  return nullptr;
}

}  // namespace

// Checks the call, consumes the semaphore waits, then passes the image either to the test hook or
// to the window layer. Only one swapchain per call is supported.
VkResult vkQueuePresentKHR(VkQueue queue, const VkPresentInfoKHR* info) {
  Guard guard(State().lock);
  // Without an index array this becomes the largest 32-bit value, which the range check below
  // turns into VK_ERROR_OUT_OF_DATE_KHR.
  uint32_t index = info && info->pImageIndices ? info->pImageIndices[0] : 0xFFFFFFFFu;
  const VkPresentRegionKHR* region = info ? PresentRegionOf(info) : nullptr;
  Log("vkQueuePresentKHR wait=" + std::to_string(info ? info->waitSemaphoreCount : 0) +
      " image=" + std::to_string(index) + (region ? " regions=" + std::to_string(region->rectangleCount) : ""));
  VK_SCRIPTED("vkQueuePresentKHR");
  if (!queue || !HasLive(queue->device)) return VK_ERROR_DEVICE_LOST;
  if (!info || info->swapchainCount != 1 || !HasLive(info->pSwapchains[0])) return VK_ERROR_OUT_OF_DATE_KHR;
  // Comes after the swapchain check, so a present refused there leaves its semaphores signalled.
  for (uint32_t i = 0; i < info->waitSemaphoreCount; ++i) ConsumeWait(info->pWaitSemaphores[i], "vkQueuePresentKHR");
  VkSwapchainKHR swapchain = info->pSwapchains[0];
  if (index >= swapchain->images.size()) return VK_ERROR_OUT_OF_DATE_KHR;
  // Counts presents that passed the checks, including those whose swapchain has no window.
  ++State().presents;
  VkImage_T* image = swapchain->images[index].get();
  // A view onto the image's own pixels, not a copy, with rows of width * 4 bytes and no padding.
  standin::vk::ImageMemory m{image->pixels.data(), image->width, image->height, image->width * 4, image->format};
  HWND window = swapchain->surface ? swapchain->surface->hwnd : nullptr;
  // A hook replaces the window output altogether and gets the full image even when regions were
  // given. It runs with the driver lock held; the lock is recursive, so the hook may call entry
  // points on the same thread.
  if (State().hook) {
    State().hook(window, m);
  } else if (window) {
    // The window layer shows 0xAARRGGBB words: B8G8R8A8 bytes as they are,
    // R8G8B8A8 images swapped into that order first. With present regions
    // only those are converted and handed on; the rest is as last shown.
    std::vector<uint32_t>& words = swapchain->shown;
    // Regions only make sense over an earlier full picture. On a swapchain's first present `shown`
    // is empty, so everything is converted. The test must precede the resize below, which would
    // make the sizes equal.
    const bool whole = !region || words.size() != size_t(m.width) * m.height;
    words.resize(size_t(m.width) * m.height);
    const bool rgba = m.format == VK_FORMAT_R8G8B8A8_UNORM || m.format == VK_FORMAT_R8G8B8A8_SRGB;
    std::vector<RECT> rects;
    if (whole) {
      rects.push_back(RECT{0, 0, LONG(m.width), LONG(m.height)});
    } else {
      for (uint32_t i = 0; i < region->rectangleCount && region->pRectangles; ++i) {
        const VkRectLayerKHR& r = region->pRectangles[i];
        // Left and top are clamped into the image, while the far edges below are computed from the
        // unclamped offset, so the part outside is cut off instead of shifted. In an image 100
        // wide, x=-10 with width 30 covers 0 to 20, and x=90 with width 30 covers 90 to 100.
        const LONG l = std::clamp<LONG>(r.offset.x, 0, LONG(m.width)), t = std::clamp<LONG>(r.offset.y, 0, LONG(m.height));
        const LONG rr = std::clamp<LONG>(LONG(r.offset.x) + LONG(r.extent.width), l, LONG(m.width));
        const LONG b = std::clamp<LONG>(LONG(r.offset.y) + LONG(r.extent.height), t, LONG(m.height));
        // Drops what lies wholly outside: x=120 with width 30 in an image 100 wide gives both
        // edges 100.
        if (rr > l && b > t) rects.push_back(RECT{l, t, rr, b});
      }
    }
    for (const RECT& r : rects)
      for (LONG y = r.top; y < r.bottom; ++y) {
        // Counted in pixels, since `words` holds one word per pixel; byte offsets into the image
        // multiply by 4.
        const size_t row = size_t(y) * m.width;
        if (!rgba) {
          // B, G, R, A bytes are the little-endian 0xAARRGGBB word already.
          std::memcpy(words.data() + row + size_t(r.left), m.data + (row + size_t(r.left)) * 4,
                      size_t(r.right - r.left) * 4);
          continue;
        }
        for (LONG x = r.left; x < r.right; ++x) {
          // The bytes are R, G, B, A in memory, so red moves up to bits 16 to 23 and blue down to
          // the lowest byte: 11 22 33 FF becomes 0xFF112233.
          const uint8_t* p = m.data + (row + size_t(x)) * 4;
          words[row + size_t(x)] =
              (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
        }
      }
    // Both calls pass the complete buffer. For a partial present the rectangles name what changed,
    // and the words around them still hold the earlier presents.
    if (whole)
      standin::win::PresentWindowPixels(window, int(m.width), int(m.height), words.data(), size_t(m.width) * 4);
    else if (!rects.empty())
      standin::win::PresentWindowPixels(window, int(m.width), int(m.height), words.data(), size_t(m.width) * 4,
                                        rects.data(), int(rects.size()));
  }
  return VK_SUCCESS;
}

// Builds a swapchain whose images are plain memory. The old swapchain is only logged and stays
// live until the caller destroys it.
VkResult vkCreateSwapchainKHR(VkDevice device, const VkSwapchainCreateInfoKHR* info, const VkAllocationCallbacks*,
                              VkSwapchainKHR* out) {
  Guard guard(State().lock);
  if (info)
    Log("vkCreateSwapchainKHR minImageCount=" + std::to_string(info->minImageCount) +
        " format=" + std::to_string(info->imageFormat) + " colorSpace=" + std::to_string(info->imageColorSpace) +
        " extent=" + std::to_string(info->imageExtent.width) + "x" + std::to_string(info->imageExtent.height) +
        " usage=" + std::to_string(info->imageUsage) + " presentMode=" + std::to_string(info->presentMode) +
        " oldSwapchain=" + Hex(info->oldSwapchain));
  VK_SCRIPTED("vkCreateSwapchainKHR");
  // A zero extent, as a minimized window reports, is refused. The zero image count must be refused
  // too, because vkAcquireNextImageKHR divides by the number of images.
  if (!HasLive(device) || !info || !out || !HasLive(info->surface) || info->minImageCount == 0 ||
      info->imageExtent.width == 0 || info->imageExtent.height == 0)
    return VK_ERROR_INITIALIZATION_FAILED;
  auto* swapchain = new VkSwapchainKHR_T;
  swapchain->surface = info->surface;
  // Makes exactly minImageCount images; Vulkan allows a driver to make more, so callers should ask
  // for the count.
  for (uint32_t i = 0; i < info->minImageCount; ++i) {
    auto image = std::make_unique<VkImage_T>();
    image->width = info->imageExtent.width;
    image->height = info->imageExtent.height;
    image->format = info->imageFormat;
    // Four bytes per pixel whatever the format, all zero: 64 x 32 takes 8192 bytes. The size_t
    // cast keeps the product from being computed in 32 bits.
    image->pixels.assign(size_t(image->width) * image->height * 4, 0);
    State().images.insert(image.get());
    swapchain->images.push_back(std::move(image));
  }
  State().live.insert(swapchain);
  *out = swapchain;
  return VK_SUCCESS;
}

void vkDestroySwapchainKHR(VkDevice, VkSwapchainKHR swapchain, const VkAllocationCallbacks*) {
  Guard guard(State().lock);
  // Null returns before the log entry, so only calls with a handle are recorded.
  if (!swapchain) return;
  Log("vkDestroySwapchainKHR " + Hex(swapchain));
  DropSwapchain(swapchain);
}

VkResult vkGetSwapchainImagesKHR(VkDevice device, VkSwapchainKHR swapchain, uint32_t* count, VkImage* images) {
  Guard guard(State().lock);
  // The two halves of the call have script names of their own, so a test can fail the listing
  // after the count succeeded.
  VK_SCRIPTED(images ? "vkGetSwapchainImagesKHR:list" : "vkGetSwapchainImagesKHR:count");
  if (!HasLive(device) || !HasLive(swapchain) || !count) return VK_ERROR_INITIALIZATION_FAILED;
  uint32_t n = static_cast<uint32_t>(swapchain->images.size());
  if (!images) {
    *count = n;
    return VK_SUCCESS;
  }
  // Never writes past the caller's array. With 3 images and *count 2, two handles are written,
  // *count stays 2 and VK_INCOMPLETE reports the rest.
  uint32_t copied = *count < n ? *count : n;
  for (uint32_t i = 0; i < copied; ++i) images[i] = swapchain->images[i].get();
  *count = copied;
  return copied < n ? VK_INCOMPLETE : VK_SUCCESS;
}

// Hands out images in turn without waiting; the timeout is ignored. Three images give the indices
// 0, 1, 2, 0.
VkResult vkAcquireNextImageKHR(VkDevice device, VkSwapchainKHR swapchain, uint64_t, VkSemaphore semaphore,
                               VkFence fence, uint32_t* index) {
  Guard guard(State().lock);
  Log("vkAcquireNextImageKHR");
  // A scripted suboptimal result still acquires an image, as the platform does.
  int64_t scripted = standin::Faults::Take("vkAcquireNextImageKHR").value_or(standin::vk::kPassThrough);
  // Other scripted results leave before any state changes: the turn does not advance, and the
  // semaphore and fence keep their state.
  if (scripted != standin::vk::kPassThrough && scripted != VK_SUBOPTIMAL_KHR) {
    Log("vkAcquireNextImageKHR scripted=" + std::to_string(scripted));
    return static_cast<VkResult>(scripted);
  }
  if (!HasLive(device) || !HasLive(swapchain) || !index) return VK_ERROR_OUT_OF_DATE_KHR;
  *index = swapchain->next;
  swapchain->next = (swapchain->next + 1) % static_cast<uint32_t>(swapchain->images.size());
  // The image is ready at once, so both signals are set here. Either handle may be null, which
  // HasLive filters out.
  if (HasLive(semaphore)) semaphore->signalled = true;
  if (HasLive(fence)) fence->signalled = true;
  if (scripted == VK_SUBOPTIMAL_KHR) {
    Log("vkAcquireNextImageKHR scripted=" + std::to_string(scripted));
    return VK_SUBOPTIMAL_KHR;
  }
  return VK_SUCCESS;
}

VkResult vkCreateImageView(VkDevice device, const VkImageViewCreateInfo* info, const VkAllocationCallbacks*,
                           VkImageView* out) {
  Guard guard(State().lock);
  VK_SCRIPTED("vkCreateImageView");
  // The image is looked up in the set of swapchain images, so a view can only be made while its
  // swapchain exists.
  if (!HasLive(device) || !info || !out || !State().images.count(info->image)) return VK_ERROR_INITIALIZATION_FAILED;
  auto* view = new VkImageView_T;
  view->image = info->image;
  State().live.insert(view);
  *out = view;
  return VK_SUCCESS;
}

void vkDestroyImageView(VkDevice, VkImageView view, const VkAllocationCallbacks*) {
  Guard guard(State().lock);
  Forget(view);
}

VkResult vkCreateCommandPool(VkDevice device, const VkCommandPoolCreateInfo* info, const VkAllocationCallbacks*,
                             VkCommandPool* out) {
  Guard guard(State().lock);
  VK_SCRIPTED("vkCreateCommandPool");
  if (!HasLive(device) || !info || !out) return VK_ERROR_INITIALIZATION_FAILED;
  auto* pool = new VkCommandPool_T;
  pool->family = info->queueFamilyIndex;
  State().live.insert(pool);
  *out = pool;
  return VK_SUCCESS;
}

void vkDestroyCommandPool(VkDevice, VkCommandPool pool, const VkAllocationCallbacks*) {
  Guard guard(State().lock);
  Forget(pool);
}

VkResult vkAllocateCommandBuffers(VkDevice device, const VkCommandBufferAllocateInfo* info, VkCommandBuffer* out) {
  Guard guard(State().lock);
  VK_SCRIPTED("vkAllocateCommandBuffers");
  // All checks come before the loop, so either no buffer is made or all of them are.
  if (!HasLive(device) || !info || !out || !HasLive(info->commandPool)) return VK_ERROR_INITIALIZATION_FAILED;
  for (uint32_t i = 0; i < info->commandBufferCount; ++i) {
    auto* buffer = new VkCommandBuffer_T;
    buffer->pool = info->commandPool;
    // Each buffer is registered on its own, so vkFreeCommandBuffers can release any subset in any
    // order.
    State().live.insert(buffer);
    out[i] = buffer;
  }
  return VK_SUCCESS;
}

void vkFreeCommandBuffers(VkDevice, VkCommandPool, uint32_t count, const VkCommandBuffer* buffers) {
  Guard guard(State().lock);
  for (uint32_t i = 0; i < count && buffers; ++i) Forget(buffers[i]);
}

VkResult vkResetCommandBuffer(VkCommandBuffer buffer, VkFlags) {
  Guard guard(State().lock);
  VK_SCRIPTED("vkResetCommandBuffer");
  if (!HasLive(buffer)) return VK_ERROR_DEVICE_LOST;
  buffer->recording = false;
  return VK_SUCCESS;
}

VkResult vkBeginCommandBuffer(VkCommandBuffer buffer, const VkCommandBufferBeginInfo*) {
  Guard guard(State().lock);
  VK_SCRIPTED("vkBeginCommandBuffer");
  if (!HasLive(buffer)) return VK_ERROR_DEVICE_LOST;
  // Set until vkEndCommandBuffer or vkResetCommandBuffer clears it; vkQueueSubmit refuses the
  // buffer meanwhile. Beginning again without a reset is accepted.
  buffer->recording = true;
  return VK_SUCCESS;
}

VkResult vkEndCommandBuffer(VkCommandBuffer buffer) {
  Guard guard(State().lock);
  VK_SCRIPTED("vkEndCommandBuffer");
  if (!HasLive(buffer)) return VK_ERROR_DEVICE_LOST;
  buffer->recording = false;
  return VK_SUCCESS;
}

// Only logs, one line per image barrier, so tests can compare the transitions; no layout is stored
// or checked. Layouts are written in decimal and masks in hexadecimal, so a change from layout 0
// to 7 reads "layout=0->7".
void vkCmdPipelineBarrier(VkCommandBuffer, VkPipelineStageFlags srcStage, VkPipelineStageFlags dstStage,
                          VkDependencyFlags, uint32_t, const VkMemoryBarrier*, uint32_t, const VkBufferMemoryBarrier*,
                          uint32_t imageCount, const VkImageMemoryBarrier* images) {
  Guard guard(State().lock);
  for (uint32_t i = 0; i < imageCount && images; ++i) {
    const VkImageMemoryBarrier& b = images[i];
    char buf[200];
    std::snprintf(buf, sizeof buf, "vkCmdPipelineBarrier layout=%d->%d access=0x%X->0x%X stage=0x%X->0x%X", b.oldLayout,
                  b.newLayout, b.srcAccessMask, b.dstAccessMask, srcStage, dstStage);
    Log(buf);
  }
}

VkResult vkCreateFence(VkDevice device, const VkFenceCreateInfo* info, const VkAllocationCallbacks*, VkFence* out) {
  Guard guard(State().lock);
  VK_SCRIPTED("vkCreateFence");
  if (!HasLive(device) || !info || !out) return VK_ERROR_INITIALIZATION_FAILED;
  auto* fence = new VkFence_T;
  // A fence created signalled lets a frame loop wait on it before its first submit; otherwise that
  // wait would answer VK_TIMEOUT.
  fence->signalled = (info->flags & VK_FENCE_CREATE_SIGNALED_BIT) != 0;
  State().live.insert(fence);
  *out = fence;
  return VK_SUCCESS;
}

void vkDestroyFence(VkDevice, VkFence fence, const VkAllocationCallbacks*) {
  Guard guard(State().lock);
  Forget(fence);
}

// Never sleeps, because a fence can only change through another call that needs the same lock. The
// timeout goes to the log and does not alter the result. Fences are checked in list order, and the
// first dead or unsignalled one decides the answer.
VkResult vkWaitForFences(VkDevice device, uint32_t count, const VkFence* fences, VkBool32, uint64_t timeout) {
  Guard guard(State().lock);
  Log("vkWaitForFences timeout=" + std::to_string(timeout));
  VK_SCRIPTED("vkWaitForFences");
  if (!HasLive(device)) return VK_ERROR_DEVICE_LOST;
  for (uint32_t i = 0; i < count && fences; ++i) {
    if (!HasLive(fences[i])) return VK_ERROR_DEVICE_LOST;
    // Nothing will signal it any more: a real wait without timeout would block
    // for ever; the simulation answers a timeout and says so in the log.
    if (!fences[i]->signalled) {
      Log("vkWaitForFences unsignalled");
      return VK_TIMEOUT;
    }
  }
  return VK_SUCCESS;
}

VkResult vkResetFences(VkDevice device, uint32_t count, const VkFence* fences) {
  Guard guard(State().lock);
  Log("vkResetFences");
  VK_SCRIPTED("vkResetFences");
  if (!HasLive(device)) return VK_ERROR_DEVICE_LOST;
  for (uint32_t i = 0; i < count && fences; ++i)
    if (HasLive(fences[i])) fences[i]->signalled = false;
  return VK_SUCCESS;
}

VkResult vkGetFenceStatus(VkDevice device, VkFence fence) {
  Guard guard(State().lock);
  VK_SCRIPTED("vkGetFenceStatus");
  if (!HasLive(device) || !HasLive(fence)) return VK_ERROR_DEVICE_LOST;
  // The polling counterpart of vkWaitForFences: an unsignalled fence gives VK_NOT_READY instead of
  // VK_TIMEOUT and adds no "unsignalled" entry to the log.
  return fence->signalled ? VK_SUCCESS : VK_NOT_READY;
}

VkResult vkCreateSemaphore(VkDevice device, const VkSemaphoreCreateInfo* info, const VkAllocationCallbacks*,
                           VkSemaphore* out) {
  Guard guard(State().lock);
  VK_SCRIPTED("vkCreateSemaphore");
  if (!HasLive(device) || !info || !out) return VK_ERROR_INITIALIZATION_FAILED;
  auto* semaphore = new VkSemaphore_T;
  // Registration is what makes the semaphore count: acquire and submit signal only live ones, and
  // ConsumeWait clears only live ones.
  State().live.insert(semaphore);
  *out = semaphore;
  return VK_SUCCESS;
}

void vkDestroySemaphore(VkDevice, VkSemaphore semaphore, const VkAllocationCallbacks*) {
  Guard guard(State().lock);
  // A later wait on this handle is skipped by ConsumeWait and does not add to the unsignalled
  // waits.
  Forget(semaphore);
}
