// Steps of one frame and one resize of the Vulkan frame path: recovering the
// fence after a lost submission, checking an acquired image and moving it to
// the colour layout, flushing the drawing, the present barrier, the submit
// and present, and releasing or adopting a swapchain around a resize; and the
// OpenGL variant's wrap of its back buffer. Each failing step reports one
// Vulkan error record and leaves the window surface marked for rebuilding.
// Thread: ui, under the frame lock.
#include <algorithm>
#include <limits>
#include <vector>

#include "graphics/IGfxSkiaFrameState.h"
#include "graphics/Telemetry.h"
#include "graphics/VulkanQueue.h"
#include "platform/gl/Wgl.h"

namespace ikit::igfx {
namespace {

// In nanoseconds, as Vulkan timeouts are; the largest value means a wait that in practice has no
// time limit.
constexpr uint64_t kForever = std::numeric_limits<uint64_t>::max();
constexpr uint64_t kRecoveryTimeoutNs = 1000000000ull;
constexpr VkAccessFlags kColorAccess = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
constexpr int32_t kLayoutUndefined = VK_IMAGE_LAYOUT_UNDEFINED;
constexpr int32_t kLayoutColor = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
constexpr int32_t kLayoutPresent = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;

TelemetryField ResultField(VkResult r) { return TelemetryField::FromInt("vkResult", r); }

// The one-time flag fits because the callers reset and record the buffer again for each
// submission. The buffer must not be pending on the GPU when this runs.
void BeginOneTimeCommands(VkCommandBuffer buffer) {
  VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO, nullptr,
                                 VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT, nullptr};
  vkBeginCommandBuffer(buffer, &begin);
}

}  // namespace

// Either value alone makes EndFrame return before it copies or presents. BeginFrame clears
// needsRebuild once it has a window surface for an acquired image.
void SkiaFrameState::MarkForRebuild() {
  needsRebuild = true;
  currentImageIndex = -1;
}

// Sizes the wrap to the smaller of the wanted and the real buffer: w = 800 on a 640 wide
// framebuffer gives 640. Without pixels the surface is null and EndFrame copies nothing.
void SkiaFrameState::WrapBackBuffer(int w, int h) {
  const standin::gl::Framebuffer fb = standin::gl::CurrentFramebuffer();
  windowSurface = fb.pixels
                      ? kit::Surface::WrapPixels(std::min(w, fb.width), std::min(h, fb.height), fb.pixels, fb.rowBytes)
                      : nullptr;
  // Another buffer (or size) holds none of the drawing yet.
  if (fb.pixels != backBufferPixels || fb.width != backBufferWidth || fb.height != backBufferHeight)
    backBufferStale.SetWhole();
  // Kept for the comparison in the next frame. EndFrame also needs the height to flip hint
  // rectangles to GL's bottom-left origin: with height 100, a rectangle whose bottom edge is 30
  // starts at y = 70.
  backBufferPixels = fb.pixels;
  backBufferWidth = fb.width;
  backBufferHeight = fb.height;
  // Needs a current GL context. The lookup is repeated each frame while it yields null, and
  // teardown clears the pointer because it belongs to the context.
  if (!addSwapHintRect)
    addSwapHintRect = reinterpret_cast<decltype(addSwapHintRect)>(wglGetProcAddress("glAddSwapHintRectWIN"));
}

// Returns true if the earlier submission has finished; the fence then stays signalled until
// ResetFenceForFrame resets it. Otherwise the frame is skipped even when the recovery submission
// succeeds, and the window surface is dropped.
bool SkiaFrameState::RecoverFence() {
  VkResult r = WaitFence(kRecoveryTimeoutNs);
  if (r == VK_SUCCESS) {
    fenceRecoveryPending = false;
    return true;
  }
  if (r == VK_TIMEOUT) ReportVulkanError("BeginFrame", "waitForFenceTimeout");
  vkResetFences(device, 1, &fence);
  // Wait on the image-available semaphore only when an acquisition
  // signalled it: a wait on a semaphore nothing signals never ends.
  VkPipelineStageFlags stage = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
  // A batch without command buffers: its one effect besides the fence is to consume the
  // semaphore's signal, since an acquisition needs an unsignalled semaphore.
  VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO, nullptr, 1, &imageAvailable, &stage, 0, nullptr, 0, nullptr};
  const bool waitOnSemaphore = imageAvailableSignalled && imageAvailable;
  VkResult s = waitOnSemaphore ? Submit(1, &submit, fence) : EmptySubmit();
  if (s == VK_SUCCESS) {
    if (waitOnSemaphore) imageAvailableSignalled = false;
    fenceRecoveryPending = false;
  } else {
    // The pending flag stays set here, so the next BeginFrame tries the recovery again.
    ReportVulkanError("BeginFrame", "fenceRecoverySubmitFailed", {ResultField(s)});
  }
  needsRebuild = true;
  windowSurface.reset();
  currentImageIndex = -1;
  return false;
}

// BeginFrame has already handled suboptimal and out-of-date results, so any other non-success code
// ends the frame here. The image index is checked against the list before it is used.
bool SkiaFrameState::AcquiredImageUsable(VkResult acquired, uint32_t i) {
  if (acquired != VK_SUCCESS) {
    ReportVulkanError("BeginFrame", "acquireFailed", {ResultField(acquired)});
    MarkForRebuild();
    return false;
  }
  // An entry still marked as colour is taken as presented, so that MoveToColorLayout records its
  // transition from the present layout.
  if (i < imageLayouts.size() && imageLayouts[i] != kLayoutUndefined && imageLayouts[i] != kLayoutPresent)
    imageLayouts[i] = kLayoutPresent;
  if (i >= images.size() || !images[i]) {
    ReportVulkanError("BeginFrame", "acquireInvalidImage", {TelemetryField::FromUnsigned("imageIndex", i)});
    MarkForRebuild();
    return false;
  }
  if (!AssertValidSwapchainImage(images[i], "BeginFrame")) {
    MarkForRebuild();
    return false;
  }
  return true;
}

// A fence must be unsignalled when it is handed to a submission, and MoveToColorLayout submits
// with it next. This runs after the acquisition, so a failed acquisition leaves the fence
// untouched. Failures are reported but do not stop the frame.
void SkiaFrameState::ResetFenceForFrame() {
  VkResult r = vkGetFenceStatus(device, fence);
  if (r == VK_SUCCESS) {
    vkResetFences(device, 1, &fence);
  } else if (r == VK_NOT_READY) {
    VkResult waited = WaitFence(kForever);
    if (waited == VK_SUCCESS)
      vkResetFences(device, 1, &fence);
    else
      ReportVulkanError("BeginFrame", "fenceWaitFailed", {ResultField(waited)});
  } else {
    ReportVulkanError("BeginFrame", "getFenceStatusFailed", {ResultField(r)});
  }
}

// Submits a barrier that waits for the acquired image, then blocks until the GPU has run it. That
// wait lets RecordPresentBarrier reuse the same command buffer later in the frame.
bool SkiaFrameState::MoveToColorLayout(uint32_t i) {
  if (!EnsureVulkanCommandBuffer()) {
    ReportVulkanError("BeginFrame", "ensureCommandBufferFailed");
    needsRebuild = true;
    return false;
  }
  const int32_t L = i < imageLayouts.size() ? imageLayouts[i] : kLayoutUndefined;
  vkResetCommandBuffer(commandBuffer, 0);
  BeginOneTimeCommands(commandBuffer);
  // The source side depends on the old layout. A new image (undefined) has nothing to wait for:
  // access 0, top of pipe. A presented one also has access 0 but waits at the colour output stage.
  RecordBarrier(
      images[i], L, kLayoutColor, (L == kLayoutUndefined || L == kLayoutPresent) ? 0 : kColorAccess, kColorAccess,
      L == kLayoutUndefined ? VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT : VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
  vkEndCommandBuffer(commandBuffer);
  VkPipelineStageFlags stage = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
  VkSubmitInfo submit{
      VK_STRUCTURE_TYPE_SUBMIT_INFO, nullptr, 1, &imageAvailable, &stage, 1, &commandBuffer, 0, nullptr};
  // A null handle is not allowed in the wait list, so the count drops to 0.
  if (!imageAvailable) submit.waitSemaphoreCount = 0;
  VkResult r = Submit(1, &submit, fence);
  if (r != VK_SUCCESS) {
    ReportVulkanError("BeginFrame", "barrierSubmitFailed", {ResultField(r)});
    MarkForRebuild();
    return false;
  }
  // The submission's wait uses up the signal; were the flag left set, RecoverFence could wait on a
  // semaphore nothing signals.
  imageAvailableSignalled = false;
  r = WaitFence(kForever);
  if (r != VK_SUCCESS) {
    ReportVulkanError("BeginFrame", "waitForFencesFailed", {ResultField(r)});
    MarkForRebuild();
    return false;
  }
  // SubmitAndPresent uses the same fence in this frame and needs it unsignalled.
  vkResetFences(device, 1, &fence);
  if (i < imageLayouts.size()) imageLayouts[i] = kLayoutColor;
  return true;
}

// Signals renderFinished, which SubmitAndPresent waits on, so this must come first. No fence is
// passed, as the frame's fence belongs to that later submission. Without the semaphore it counts
// as failed and EndFrame skips the present.
bool SkiaFrameState::FlushDrawing() {
  bool flushed = false;
  if (renderFinished) {
    VkSubmitInfo flush{VK_STRUCTURE_TYPE_SUBMIT_INFO, nullptr, 0, nullptr, nullptr, 0, nullptr, 1, &renderFinished};
    flushed = Submit(1, &flush, VK_NULL_HANDLE) == VK_SUCCESS;
  }
  if (!flushed) {
    EmptySubmit();
    fenceRecoveryPending = true;
  }
  return flushed;
}

// Records the move from colour to present layout but submits nothing; SubmitAndPresent does that.
// It relies on MoveToColorLayout having waited for the buffer's previous use.
bool SkiaFrameState::RecordPresentBarrier(uint32_t index) {
  if (!EnsureVulkanCommandBuffer()) return false;
  vkResetCommandBuffer(commandBuffer, 0);
  VkImage image = index < images.size() ? images[index] : VK_NULL_HANDLE;
  // A resize during the frame raises swapchainVersion: a frame begun at version 4 is refused once
  // it is 5, because its index refers to the old images.
  if (frameVersion != swapchainVersion || !swapchain || !image) {
    ReportVulkanError("EndFrame", "nullSwapImage",
                      {TelemetryField::FromUnsigned("imageIndex", uint32_t(currentImageIndex))});
    return false;
  }
  if (!AssertValidSwapchainImage(image, "EndFrame pre-barrier")) return false;
  if (gpuContext && windowSurface && !EnsureSwapchainImageView(index, image)) {
    ReportVulkanError("EndFrame", "ensureImageViewFailed",
                      {TelemetryField::FromUnsigned("imageIndex", index),
                       TelemetryField::Text("image", TelemetryHex(reinterpret_cast<uintptr_t>(image)))});
    return false;
  }
  BeginOneTimeCommands(commandBuffer);
  if (frameVersion != swapchainVersion || !swapchain || !AssertValidSwapchainImage(image, "EndFrame barrier")) {
    // Ends the recording before leaving, so the buffer is not left in the recording state.
    vkEndCommandBuffer(commandBuffer);
    return false;
  }
  // The destination access is 0 because presentation needs no access mask; the semaphore orders it
  // after the barrier.
  RecordBarrier(image, kLayoutColor, kLayoutPresent, kColorAccess, 0, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT);
  vkEndCommandBuffer(commandBuffer);
  return AssertValidSwapchainImage(image, "EndFrame present");
}

// Returns the submit's result and passes the present's result separately, as EndFrame recovers
// differently from each. Both start as failures, so a null function pointer reads as one.
VkResult SkiaFrameState::SubmitAndPresent(uint32_t index, VkResult& presented) {
  VkResult submitted = VK_ERROR_INITIALIZATION_FAILED;
  presented = VK_ERROR_INITIALIZATION_FAILED;
  // Vulkan requires callers to synchronise queue access; one hold covers both the submit and the
  // present.
  std::lock_guard<std::mutex> queueLock(VulkanQueueMutex());
  VkPipelineStageFlags stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO,
                      nullptr,
                      1,
                      &renderFinished,
                      &stage,
                      1,
                      &commandBuffer,
                      presentReady ? 1u : 0u,
                      presentReady ? &presentReady : nullptr};
  submitted = queueSubmit ? queueSubmit(queue, 1, &submit, fence) : VK_ERROR_INITIALIZATION_FAILED;
  if (submitted != VK_SUCCESS || !queuePresent) return submitted;
  VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR,
                           nullptr,
                           presentReady ? 1u : 0u,
                           presentReady ? &presentReady : nullptr,
                           1,
                           &swapchain,
                           &index,
                           nullptr};
  std::vector<VkRectLayerKHR> rects;
  // Edges become offset and extent: l = 10, r = 50 gives x = 10, width 40.
  for (const DeviceRect& r : damage.Rects())
    rects.push_back(VkRectLayerKHR{{r.l, r.t}, {uint32_t(r.r - r.l), uint32_t(r.b - r.t)}, 0});
  const VkPresentRegionKHR region{uint32_t(rects.size()), rects.data()};
  const VkPresentRegionsKHR regions{VK_STRUCTURE_TYPE_PRESENT_REGIONS_KHR, nullptr, 1, &region};
  // Without the region list the whole image counts as changed. The list consists of locals, which
  // outlive the present call.
  if (!damage.Whole()) present.pNext = &regions;
  presented = queuePresent(queue, &present);
  // A suboptimal present still shows the image. After other results the damage is kept and joins
  // the next frame's.
  if (presented == VK_SUCCESS || presented == VK_SUBOPTIMAL_KHR) damage.Clear();
  return submitted;
}

// Waits for outstanding GPU work before freeing the command buffer and pool it may use. The
// swapchain handle is kept; AdoptSwapchain or DropSwapchain replaces it afterwards.
void SkiaFrameState::ReleaseSwapchainForResize() {
  if (device) {
    if (fenceRecoveryPending) {
      // With no fence to wait on, the failure value leads to the wait for the whole device.
      VkResult r = fence ? WaitFence(kForever) : VK_ERROR_INITIALIZATION_FAILED;
      if (r == VK_SUCCESS) {
        vkResetFences(device, 1, &fence);
      } else {
        if (fence) ReportVulkanError("DrawResize", "vkWaitForFences", {ResultField(r)});
        VkResult idle = vkDeviceWaitIdle(device);
        if (idle != VK_SUCCESS) ReportVulkanError("DrawResize", "vkDeviceWaitIdle", {ResultField(idle)});
        if (fence) vkResetFences(device, 1, &fence);
      }
    }
    fenceRecoveryPending = false;
    if (gpuContext) PrepareCurrentSwapchainImageForFlush();
    if (commandBuffer) vkFreeCommandBuffers(device, commandPool, 1, &commandBuffer);
    if (commandPool) vkDestroyCommandPool(device, commandPool, nullptr);
    commandBuffer = VK_NULL_HANDLE;
    commandPool = VK_NULL_HANDLE;
    imageLayouts.clear();
  }
  currentImageIndex = -1;
  images.clear();
  activeImages.clear();
}

// On an early return width and height keep the caller's values. A zero extent is passed on, and
// DrawResize then makes no drawing surface.
void SkiaFrameState::SurfaceExtent(int w, int h, uint32_t& width, uint32_t& height) const {
  VkSurfaceCapabilitiesKHR caps{};
  if (!physicalDevice || !surface ||
      vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physicalDevice, surface, &caps) != VK_SUCCESS)
    return;
  width = caps.currentExtent.width;
  height = caps.currentExtent.height;
  // This value means the swapchain decides the size, so the wanted one is clamped: w = 5000 with a
  // maximum of 4096 gives 4096, and a negative w counts as 0 before the minimum applies.
  if (caps.currentExtent.width == 0xFFFFFFFFu) {
    width = std::clamp(uint32_t(std::max(w, 0)), caps.minImageExtent.width, caps.maxImageExtent.width);
    height = std::clamp(uint32_t(std::max(h, 0)), caps.minImageExtent.height, caps.maxImageExtent.height);
  }
}

// Used when creation failed. With a null swapchain BeginFrame skips its frames until a resize
// succeeds.
void SkiaFrameState::DropSwapchain() {
  if (fence) {
    WaitFence(kForever);
    vkResetFences(device, 1, &fence);
  }
  EmptySubmit();
  swapchain = VK_NULL_HANDLE;
  images.clear();
  currentImageIndex = -1;
  ReleaseSwapchainImageResources();
  needsRebuild = true;
}

// Keeps the per-image lists parallel, one entry per swapchain image, and starts each layout as
// undefined, as new images are. Success with no images is treated as failure, and DrawResize then
// drops the drawing surface.
bool SkiaFrameState::AdoptSwapchain(const SkiaSwapchainInfo& info) {
  fenceRecoveryPending = info.fencePending;
  swapchain = info.swapchain;
  images = info.images;
  imageViews.assign(images.size(), VK_NULL_HANDLE);
  imageSurfaces.assign(images.size(), nullptr);
  imageLayouts.assign(images.size(), kLayoutUndefined);
  imageFormat = info.format;
  currentImageIndex = -1;
  // Stays set until BeginFrame gets a window surface, so an EndFrame before that presents nothing.
  needsRebuild = true;
  activeImages.insert(images.begin(), images.end());
  if (!images.empty()) return true;
  ReportVulkanError("DrawResize", "createOrResizeEmpty");
  swapchain = VK_NULL_HANDLE;
  ReleaseSwapchainImageResources();
  return false;
}

}  // namespace ikit::igfx
