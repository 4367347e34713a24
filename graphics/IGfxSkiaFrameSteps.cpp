// Private steps of the Vulkan frame path: image checks, image views, kit
// surfaces over swapchain images, the command buffer, layout preparation for
// a flush, and releasing images. Thread: ui, under the frame lock.
#include <algorithm>
#include <limits>
#include <string>

#include "graphics/IGfxSkiaFrameState.h"
#include "graphics/Telemetry.h"
#include "graphics/VulkanQueue.h"

namespace ikit::igfx {
namespace {

// Passed as a fence timeout this means no time limit, so a wait using it ends only when the fence
// signals or the call fails.
constexpr uint64_t kWaitForever = std::numeric_limits<uint64_t>::max();
constexpr VkAccessFlags kAttachmentReadWrite = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;

TelemetryField Hex(const char* key, const void* handle) {
  return TelemetryField::Text(key, TelemetryHex(reinterpret_cast<uintptr_t>(handle)));
}
TelemetryField VkResultField(VkResult r) { return TelemetryField::FromInt("vkResult", r); }

// Kit colour type of a swapchain format: 1 BGRA 8888, 2 RGBA 8888, 0 none.
int ColorType(int32_t format) {
  if (format == VK_FORMAT_B8G8R8A8_UNORM || format == VK_FORMAT_B8G8R8A8_SRGB) return 1;
  if (format == VK_FORMAT_R8G8B8A8_UNORM || format == VK_FORMAT_R8G8B8A8_SRGB) return 2;
  return 0;
}

// The backend render target of a swapchain image: valid when the image's
// memory exists and covers the requested size.
bool RenderTargetValid(VkImage image, int w, int h) {
  standin::vk::ImageMemory m = standin::vk::ImagePixels(image);
  // The sign tests come before the unsigned casts: a width of -1 would otherwise turn into
  // 4294967295.
  return m.data && w > 0 && h > 0 && uint32_t(w) <= m.width && uint32_t(h) <= m.height;
}

}  // namespace

VkResult SkiaFrameState::Submit(uint32_t count, const VkSubmitInfo* submits, VkFence withFence) {
  if (!queueSubmit || !queue) return VK_ERROR_INITIALIZATION_FAILED;
  // Vulkan requires access to a queue to be externally synchronised, so the lock is held for the
  // whole call. The handle check above returns before taking it.
  std::lock_guard<std::mutex> guard(VulkanQueueMutex());
  return queueSubmit(queue, count, submits, withFence);
}

// Leaves the fence signalled on success; resetting it is up to the caller. A timeout comes back as
// VK_TIMEOUT, which is not an error code, so callers must compare with VK_SUCCESS.
VkResult SkiaFrameState::WaitFence(uint64_t timeoutNs) {
  if (!device || !fence) return VK_ERROR_INITIALIZATION_FAILED;
  return vkWaitForFences(device, 1, &fence, VK_TRUE, timeoutNs);
}

// Membership in activeImages decides, not the images list. A null or unknown handle is reported
// with the frame and swapchain versions, and the caller gets false.
bool SkiaFrameState::AssertValidSwapchainImage(VkImage image, const char* label) {
  if (image && activeImages.count(image)) return true;
  const char* stage = label ? label : "unknown";
  if (image)
    ReportVulkanError("AssertValidSwapchainImage", stage,
                      {Hex("image", image), TelemetryField::Text("issue", "not_in_active_set"),
                       TelemetryField("frameVersion", std::to_string(frameVersion), false),
                       TelemetryField("swapchainVersion", std::to_string(swapchainVersion), false)});
  else
    ReportVulkanError("AssertValidSwapchainImage", stage,
                      {TelemetryField::Text("issue", "null_handle"),
                       TelemetryField("frameVersion", std::to_string(frameVersion), false),
                       TelemetryField("swapchainVersion", std::to_string(swapchainVersion), false)});
  return false;
}

// Views are made on first use and cached by index. A cached view is returned without comparing
// `image`, so the views must be released whenever the swapchain's images change.
VkImageView SkiaFrameState::EnsureSwapchainImageView(uint32_t index, VkImage image) {
  if (index >= images.size()) {
    ReportVulkanError("EnsureSwapchainImageView", "invalidIndex",
                      {TelemetryField::FromUnsigned("imageIndex", index),
                       TelemetryField::FromUnsigned("imageCount", uint32_t(images.size()))});
    return VK_NULL_HANDLE;
  }
  // Grows to the full image count at once; new slots are null, which marks them as not yet made.
  if (index >= imageViews.size()) imageViews.resize(images.size(), VK_NULL_HANDLE);
  if (imageViews[index]) return imageViews[index];
  if (!device) return VK_NULL_HANDLE;
  VkImageViewCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
  info.image = image;
  info.viewType = VK_IMAGE_VIEW_TYPE_2D;
  info.format = static_cast<VkFormat>(imageFormat);
  info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  VkImageView view = VK_NULL_HANDLE;
  VkResult r = vkCreateImageView(device, &info, nullptr, &view);
  if (r != VK_SUCCESS) {
    ReportVulkanError("EnsureSwapchainImageView", "vkCreateImageView",
                      {VkResultField(r), TelemetryField::FromUnsigned("imageIndex", index), Hex("image", image)});
    return VK_NULL_HANDLE;
  }
  // Stored only on success, so after a failure the slot stays null and the next call tries again.
  imageViews[index] = view;
  return view;
}

// Returns the cached surface while its size still matches and the image memory still covers it;
// otherwise wraps the image's pixels anew. The view is obtained first, and failing to get one
// fails the surface too.
kit::SurfacePtr SkiaFrameState::EnsureSwapchainSurface(uint32_t index, int w, int h) {
  if (index >= imageSurfaces.size()) imageSurfaces.resize(images.size());
  if (index >= images.size()) return nullptr;
  VkImage image = images[index];
  VkImageView view = EnsureSwapchainImageView(index, image);
  if (!view) return nullptr;
  const int colorType = ColorType(imageFormat);
  // A reference, so resetting or assigning it below updates the cache itself.
  kit::SurfacePtr& slot = imageSurfaces[index];
  if (slot && slot->Width() == w && slot->Height() == h && RenderTargetValid(image, w, h)) return slot;
  slot.reset();
  if (imageStale.size() < images.size()) imageStale.resize(images.size());
  // A new surface has no known relation to what was drawn before, so the whole image counts as
  // stale. This is set before the wrap is tried and therefore also holds when wrapping fails.
  imageStale[index].SetWhole();
  if (RenderTargetValid(image, w, h) && colorType != 0 && kit::Surface::MaxSampleCount() >= 1) {
    standin::vk::ImageMemory m = standin::vk::ImagePixels(image);
    slot = kit::Surface::WrapPixels(w, h, m.data, m.rowBytes);
    if (!slot)
      ReportVulkanError("EnsureSwapchainSurface", "WrapBackendRenderTarget",
                        {TelemetryField::FromUnsigned("imageIndex", index), Hex("image", image), Hex("imageView", view)});
    return slot;
  }
  ReportVulkanError("EnsureSwapchainSurface", "validation",
                    {TelemetryField::FromUnsigned("imageIndex", index), Hex("image", image), Hex("imageView", view),
                     TelemetryField::FromInt("width", w), TelemetryField::FromInt("height", h)});
  return nullptr;
}

// Pool and buffer are made on demand and then reused. If only the allocation fails, the pool stays
// and the next call retries just the buffer.
VkCommandBuffer SkiaFrameState::EnsureVulkanCommandBuffer() {
  if (!commandPool) {
    // The reset flag is what permits vkResetCommandBuffer on a single buffer of this pool; without
    // it only the whole pool could be reset.
    VkCommandPoolCreateInfo info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO, nullptr,
                                 VK_COMMAND_POOL_CREATE_TRANSIENT_BIT | VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT,
                                 queueFamily};
    VkResult r = device ? vkCreateCommandPool(device, &info, nullptr, &commandPool) : VK_ERROR_INITIALIZATION_FAILED;
    if (r != VK_SUCCESS) {
      commandPool = VK_NULL_HANDLE;
      ReportVulkanError("EnsureVulkanCommandBuffer", "vkCreateCommandPool",
                        {VkResultField(r), TelemetryField::FromUnsigned("queueFamily", queueFamily)});
      return VK_NULL_HANDLE;
    }
  }
  if (!commandBuffer) {
    VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO, nullptr, commandPool,
                                     VK_COMMAND_BUFFER_LEVEL_PRIMARY, 1};
    VkResult r = vkAllocateCommandBuffers(device, &info, &commandBuffer);
    if (r != VK_SUCCESS) {
      commandBuffer = VK_NULL_HANDLE;
      ReportVulkanError("EnsureVulkanCommandBuffer", "vkAllocateCommandBuffers", {VkResultField(r)});
      return VK_NULL_HANDLE;
    }
  }
  return commandBuffer;
}

// The command buffer must be in the recording state. Only the command is recorded: imageLayouts is
// untouched, so the caller updates it once the move has taken effect.
void SkiaFrameState::RecordBarrier(VkImage image, int32_t oldLayout, int32_t newLayout, VkAccessFlags srcAccess,
                                   VkAccessFlags dstAccess, VkPipelineStageFlags srcStage,
                                   VkPipelineStageFlags dstStage) {
  VkImageMemoryBarrier b{};
  b.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
  b.srcAccessMask = srcAccess;
  b.dstAccessMask = dstAccess;
  b.oldLayout = static_cast<VkImageLayout>(oldLayout);
  b.newLayout = static_cast<VkImageLayout>(newLayout);
  // Both indices ignored means the image stays with its queue family and no ownership transfer
  // happens.
  b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  b.image = image;
  b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  vkCmdPipelineBarrier(commandBuffer, srcStage, dstStage, 0, 0, nullptr, 0, nullptr, 1, &b);
}

// Moves the current image from the present layout to the colour layout and blocks until the GPU
// has done it. An image already in the colour layout succeeds without a submission; one in any
// other layout, such as undefined, fails.
bool SkiaFrameState::PrepareCurrentSwapchainImageForFlush() {
  // The negative test must precede the cast, since -1 as size_t would be a huge index.
  if (!device || !queue || currentImageIndex < 0 || size_t(currentImageIndex) >= images.size() ||
      size_t(currentImageIndex) >= imageLayouts.size())
    return false;
  const uint32_t index = uint32_t(currentImageIndex);
  VkImage image = images[index];
  if (imageLayouts[index] != VK_IMAGE_LAYOUT_PRESENT_SRC_KHR)
    return imageLayouts[index] == VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  if (!fence) return false;
  const char* kEvent = "PrepareCurrentSwapchainImageForFlush";
  // A submission that will signal this fence may still be in flight, and a fence in use by the
  // queue must not be reset.
  if (fenceRecoveryPending) {
    VkResult r = WaitFence(kWaitForever);
    if (r != VK_SUCCESS) {
      ReportVulkanError(kEvent, "waitForFencesFailed", {VkResultField(r)});
      return false;
    }
  }
  VkResult r = vkResetFences(device, 1, &fence);
  if (r != VK_SUCCESS) {
    ReportVulkanError(kEvent, "resetFenceFailed", {VkResultField(r)});
    return false;
  }
  fenceRecoveryPending = false;
  if (!EnsureVulkanCommandBuffer()) {
    ReportVulkanError(kEvent, "ensureCommandBufferFailed");
    return false;
  }
  // The buffer is reused, so its earlier commands are discarded before recording again.
  vkResetCommandBuffer(commandBuffer, 0);
  VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO, nullptr,
                                 VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT, nullptr};
  vkBeginCommandBuffer(commandBuffer, &begin);
  // Naming the real old layout keeps the pixels; an undefined old layout would allow them to be
  // discarded. The source access is 0 because there are no earlier writes to make visible here.
  RecordBarrier(image, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, 0, kAttachmentReadWrite,
                VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
  vkEndCommandBuffer(commandBuffer);
  // No semaphores: the fence wait below is what orders this move before later work.
  VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO, nullptr, 0, nullptr, nullptr, 1, &commandBuffer, 0, nullptr};
  r = Submit(1, &submit, fence);
  if (r != VK_SUCCESS) {
    ReportVulkanError(kEvent, "queueSubmitFailed", {VkResultField(r)});
    return false;
  }
  r = WaitFence(kWaitForever);
  if (r != VK_SUCCESS) {
    ReportVulkanError(kEvent, "waitForFencesPostSubmitFailed", {VkResultField(r)});
    return false;
  }
  // A fence must be unsignalled when handed to a submission, so it is reset for the next one.
  vkResetFences(device, 1, &fence);
  // Updated only after the wait succeeded, so every earlier failure leaves the tracked layout at
  // present.
  imageLayouts[index] = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  if (!gpuContext || !windowSurface) return true;
  if (!EnsureSwapchainImageView(index, image)) {
    ReportVulkanError(kEvent, "ensureImageViewFailed",
                      {TelemetryField::FromUnsigned("imageIndex", index), Hex("image", image)});
    return false;
  }
  return true;  // the kit keeps no layout state of its own here
}

// Gives up an acquired image without drawing: an empty submission signals the fence, the swapchain
// is flagged for rebuilding, and no image is current afterwards.
void SkiaFrameState::ReleaseAcquiredImage(uint32_t index) {
  currentImageIndex = int32_t(index);
  VkResult r = EmptySubmit();
  if (r == VK_SUCCESS) {
    // Tells the next user of the fence to wait for this signal before resetting it.
    fenceRecoveryPending = true;
  } else {
    ReportVulkanError("BeginFrame", "releaseImageSubmitFailed",
                      {VkResultField(r), TelemetryField::FromUnsigned("imageIndex", index),
                       Hex("image", index < images.size() ? images[index] : nullptr)});
    // Nothing was submitted, so no signal is coming; leaving the flag set would make
    // PrepareCurrentSwapchainImageForFlush wait without limit.
    fenceRecoveryPending = false;
  }
  needsRebuild = true;
  windowSurface.reset();
  currentImageIndex = -1;
}

// The GPU must have finished with the views before this runs. Images, layouts and stale records
// stay as they are; without a device the views are merely forgotten.
void SkiaFrameState::ReleaseSwapchainImageResources() {
  if (device)
    for (VkImageView& view : imageViews) {
      if (view) vkDestroyImageView(device, view, nullptr);
      view = VK_NULL_HANDLE;
    }
  imageViews.clear();
  imageSurfaces.clear();
  windowSurface.reset();
}

// Swapping twice restores the original bytes, which is why overlapping rectangles would leave
// their shared pixels wrong.
void SkiaFrameState::ConvertToImageFormat(uint32_t index, const std::vector<DeviceRect>& rects) {
  if (ColorType(imageFormat) != 2 || index >= images.size()) return;
  standin::vk::ImageMemory m = standin::vk::ImagePixels(images[index]);
  if (!m.data) return;
  for (const DeviceRect& r : rects) {
    // Clamps to the image: l = -5 and r = 10 on a width of 8 give columns 0 to 7. Negative edges
    // become 0 before the unsigned cast, so a rectangle wholly to the left yields an empty loop.
    const uint32_t l = uint32_t(std::max(r.l, 0)), right = std::min(uint32_t(std::max(r.r, 0)), m.width);
    const uint32_t b = std::min(uint32_t(std::max(r.b, 0)), m.height);
    for (uint32_t y = uint32_t(std::max(r.t, 0)); y < b; ++y) {
      uint8_t* row = m.data + size_t(y) * m.rowBytes;
      // Four bytes per pixel: for x = 3, bytes 12 and 14 trade places, while green and alpha stay.
      for (uint32_t x = l; x < right; ++x) std::swap(row[size_t(x) * 4], row[size_t(x) * 4 + 2]);
    }
  }
}

void SkiaFrameState::AllStale() {
  damage.SetWhole();
  // Covers only the records that exist now; EnsureSwapchainSurface marks later ones whole when it
  // makes their surface.
  for (DeviceDamage& d : imageStale) d.SetWhole();
  backBufferStale.SetWhole();
}

}  // namespace ikit::igfx
