// Frame path of the renderer: takes over the window's Vulkan handles, makes
// the drawing surface and swapchain on resize, acquires an image per frame,
// moves it between layouts with its own command buffer, copies the drawing
// surface into it and presents it; the OpenGL variant draws into the GL back
// buffer. Every failure emits one Vulkan error record, marks the window
// surface for rebuilding and skips the frame; the next frame or resize
// recovers. Thread: ui. Lock order: frame lock, then the Vulkan queue lock.
#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/FrameDamage.h"
#include "graphics/IGfxSkia.h"
#include "graphics/Telemetry.h"
#include "graphics/VulkanQueue.h"
#include "graphics/VulkanViewContext.h"
#include "platform/gl/Wgl.h"
#include "platform/vk/VkPresentRegions.h"

namespace ikit::igfx {
namespace {

constexpr uint64_t kNoTimeout = std::numeric_limits<uint64_t>::max();
constexpr uint64_t kFenceRecoveryTimeoutNs = 1000000000ull;
constexpr VkAccessFlags kColorReadWrite = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
constexpr int32_t kUndefined = VK_IMAGE_LAYOUT_UNDEFINED;
constexpr int32_t kColorOptimal = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
constexpr int32_t kPresentSrc = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;

TelemetryField Result(VkResult r) { return TelemetryField::FromInt("vkResult", r); }

// Adds the frame's damage (device pixels at scale s) to what the next
// present hands on and to what each image and the back buffer lack; a frame
// of unknown damage makes it all of the picture.
void AddFrameDamage(SkiaFrameState& f, float s)
{
  const IRECTList* damage = CurrentFrameDamage();
  if (!damage) return f.AllStale();
  const IRECTList& rects = *damage;
  for (int i = 0; i < rects.Size(); ++i)
  {
    const IRECT& r = rects.Get(i);
    const DeviceRect d{std::max(0, int32_t(std::floor(r.L * s))), std::max(0, int32_t(std::floor(r.T * s))),
                       int32_t(std::ceil(r.R * s)), int32_t(std::ceil(r.B * s))};
    f.damage.Add(d);
    for (DeviceDamage& stale : f.imageStale) stale.Add(d);
    f.backBufferStale.Add(d);
  }
}

// Copies the drawing into the window surface inside the rectangles only
// (they do not overlap, so none is blended twice).
void CopyRects(kit::Surface& from, kit::Surface& to, const std::vector<DeviceRect>& rects)
{
  kit::Canvas& canvas = *to.GetCanvas();
  for (const DeviceRect& r : rects)
  {
    canvas.Save();
    canvas.ClipRect(kit::Rect::MakeLTRB(float(r.l), float(r.t), float(r.r), float(r.b)));
    canvas.DrawSurface(from, 0, 0);
    canvas.Restore();
  }
}

}  // namespace

void IGfxSkia::OnViewInitialized(void* platformContext)
{
  SkiaFrameState& f = mFrame;
  if (f.mVulkanMode)
  {
    const auto* ctx = static_cast<const VulkanViewContext*>(platformContext);
    if (ctx)
    {
      f.instance = ctx->instance;
      f.physicalDevice = ctx->physicalDevice;
      f.device = ctx->device;
      f.surface = ctx->surface;
      f.swapchain = ctx->swapchain;
      f.queue = ctx->queue;
      f.queueFamily = uint32_t(ctx->queueFamily);
      f.imageFormat = ctx->imageFormat;
      f.imageUsage = ctx->imageUsage;
      std::lock_guard<std::recursive_mutex> lock(f.frameMutex);
      f.images = ctx->images ? *ctx->images : std::vector<VkImage>{};
      f.imageViews.assign(f.images.size(), VK_NULL_HANDLE);
      f.currentImageIndex = -1;
      f.imageAvailable = ctx->imageAvailable;
      f.renderFinished = ctx->renderFinished;
      f.presentReady = ctx->presentReady;
      f.fence = ctx->fence;
      f.queueSubmit = ctx->queueSubmit;
      f.queuePresent = ctx->queuePresent;
      f.imageAvailableSignalled = false;
    }
    // The kit's context for Vulkan needs the instance, device and queue.
    f.gpuContext = f.instance && f.physicalDevice && f.device && f.queue;
  }
  else
  {
    f.gpuContext = true;  // made from the current GL context's native interface
  }
  DrawResize();
}

void IGfxSkia::OnViewTornDown()
{
  SkiaFrameState& f = mFrame;
  // A context rebuild of the same window keeps its controls.
  if (!f.rebuildingContext) RemoveAllControls();
  if (f.mVulkanMode)
  {
    std::lock_guard<std::recursive_mutex> lock(f.frameMutex);
    if (f.gpuContext) f.PrepareCurrentSwapchainImageForFlush();
    f.ReleaseSwapchainImageResources();
    mDrawingSurface.reset();
    mCanvas = nullptr;
    f.windowSurface.reset();
    if (f.device)
    {
      vkDeviceWaitIdle(f.device);
      if (f.commandBuffer) vkFreeCommandBuffers(f.device, f.commandPool, 1, &f.commandBuffer);
      if (f.commandPool) vkDestroyCommandPool(f.device, f.commandPool, nullptr);
    }
    f.commandBuffer = VK_NULL_HANDLE;
    f.commandPool = VK_NULL_HANDLE;
    f.instance = VK_NULL_HANDLE;
    f.physicalDevice = VK_NULL_HANDLE;
    f.device = VK_NULL_HANDLE;
    f.surface = VK_NULL_HANDLE;
    f.swapchain = VK_NULL_HANDLE;
    f.queue = VK_NULL_HANDLE;
    f.queueFamily = 0;
    f.imageAvailable = f.renderFinished = f.presentReady = VK_NULL_HANDLE;
    f.fence = VK_NULL_HANDLE;
    f.queueSubmit = nullptr;
    f.queuePresent = nullptr;
    f.images.clear();
    f.imageLayouts.clear();
    f.activeImages.clear();
    f.currentImageIndex = -1;
    f.imageFormat = VK_FORMAT_B8G8R8A8_UNORM;
    f.needsRebuild = true;
    f.fenceRecoveryPending = false;
    f.imageAvailableSignalled = false;
    f.gpuContext = false;
  }
  else
  {
    mDrawingSurface.reset();
    mCanvas = nullptr;
    f.windowSurface.reset();
    f.gpuContext = false;
    f.addSwapHintRect = nullptr;
    f.backBufferPixels = nullptr;
  }
}

void IGfxSkia::ReleaseFrameResources()
{
  SkiaFrameState& f = mFrame;
  std::lock_guard<std::recursive_mutex> lock(f.frameMutex);
  f.ReleaseSwapchainImageResources();
  if (f.device && f.commandBuffer) vkFreeCommandBuffers(f.device, f.commandPool, 1, &f.commandBuffer);
  if (f.device && f.commandPool) vkDestroyCommandPool(f.device, f.commandPool, nullptr);
  f.commandBuffer = VK_NULL_HANDLE;
  f.commandPool = VK_NULL_HANDLE;
}

int32_t IGfxSkia::CreateOrResizeVulkanSwapchain(uint32_t, uint32_t, SkiaSwapchainInfo&)
{
  return VK_ERROR_INITIALIZATION_FAILED;  // only a window can make a swapchain
}

bool IGfxSkia::RecreateVulkanContext() { return false; }

void IGfxSkia::DrawResize()
{
  SkiaFrameState& f = mFrame;
  ActivateGLContext();
  {
    std::lock_guard<std::recursive_mutex> lock(f.frameMutex);
    f.AllStale();  // a new drawing surface
  }
  const int W = int(std::ceil(float(int(float(Width()) * GetDrawScale())) * GetScreenScale()));
  const int H = int(std::ceil(float(int(float(Height()) * GetDrawScale())) * GetScreenScale()));
  uint32_t targetW = uint32_t(std::max(W, 0)), targetH = uint32_t(std::max(H, 0));

  if (f.mVulkanMode)
  {
    std::lock_guard<std::recursive_mutex> lock(f.frameMutex);
    f.needsRebuild = true;
    f.ReleaseSwapchainImageResources();
    mDrawingSurface.reset();
    mCanvas = nullptr;
    ++f.swapchainVersion;
    if (f.device)
    {
      if (f.fenceRecoveryPending)
      {
        VkResult r = f.fence ? f.WaitFence(kNoTimeout) : VK_ERROR_INITIALIZATION_FAILED;
        if (r == VK_SUCCESS)
        {
          vkResetFences(f.device, 1, &f.fence);
        }
        else
        {
          if (f.fence) ReportVulkanError("DrawResize", "vkWaitForFences", {Result(r)});
          VkResult idle = vkDeviceWaitIdle(f.device);
          if (idle != VK_SUCCESS) ReportVulkanError("DrawResize", "vkDeviceWaitIdle", {Result(idle)});
          if (f.fence) vkResetFences(f.device, 1, &f.fence);
        }
      }
      f.fenceRecoveryPending = false;
      if (f.gpuContext) f.PrepareCurrentSwapchainImageForFlush();
      if (f.commandBuffer) vkFreeCommandBuffers(f.device, f.commandPool, 1, &f.commandBuffer);
      if (f.commandPool) vkDestroyCommandPool(f.device, f.commandPool, nullptr);
      f.commandBuffer = VK_NULL_HANDLE;
      f.commandPool = VK_NULL_HANDLE;
      f.imageLayouts.clear();
    }
    f.currentImageIndex = -1;
    f.images.clear();
    f.activeImages.clear();
    VkSurfaceCapabilitiesKHR caps{};
    if (f.physicalDevice && f.surface &&
        vkGetPhysicalDeviceSurfaceCapabilitiesKHR(f.physicalDevice, f.surface, &caps) == VK_SUCCESS)
    {
      targetW = caps.currentExtent.width;
      targetH = caps.currentExtent.height;
      if (caps.currentExtent.width == 0xFFFFFFFFu)
      {
        targetW = std::clamp(uint32_t(std::max(W, 0)), caps.minImageExtent.width, caps.maxImageExtent.width);
        targetH = std::clamp(uint32_t(std::max(H, 0)), caps.minImageExtent.height, caps.maxImageExtent.height);
      }
    }
  }

  if (!f.gpuContext)
  {
    // No view yet (or none any more): the renderer still draws offscreen.
    MakeRasterDrawingSurface();
    DeactivateGLContext();
    return;
  }

  if (targetW && targetH) mDrawingSurface = kit::Surface::MakeRenderTarget(int(targetW), int(targetH));
  bool ok = true;
  if (f.mVulkanMode && f.device && f.surface)
  {
    SkiaSwapchainInfo info;
    info.fencePending = f.fenceRecoveryPending;
    info.format = f.imageFormat;
    info.usage = f.imageUsage;
    const int32_t r = CreateOrResizeVulkanSwapchain(targetW, targetH, info);  // without the frame lock
    std::lock_guard<std::recursive_mutex> lock(f.frameMutex);
    if (r != VK_SUCCESS)
    {
      ReportVulkanError("DrawResize", "createOrResizeFailure", {Result(VkResult(r))});
      if (f.fence)
      {
        f.WaitFence(kNoTimeout);
        vkResetFences(f.device, 1, &f.fence);
      }
      f.EmptySubmit();
      f.swapchain = VK_NULL_HANDLE;
      f.images.clear();
      f.currentImageIndex = -1;
      mDrawingSurface.reset();
      f.ReleaseSwapchainImageResources();
      f.needsRebuild = true;
      mCanvas = nullptr;
      ok = false;
    }
    else
    {
      f.fenceRecoveryPending = info.fencePending;
      f.swapchain = info.swapchain;
      f.images = info.images;
      f.imageViews.assign(f.images.size(), VK_NULL_HANDLE);
      f.imageSurfaces.assign(f.images.size(), nullptr);
      f.imageLayouts.assign(f.images.size(), kUndefined);
      f.imageFormat = info.format;
      f.currentImageIndex = -1;
      f.needsRebuild = true;
      f.activeImages.insert(f.images.begin(), f.images.end());
      if (f.images.empty())
      {
        ReportVulkanError("DrawResize", "createOrResizeEmpty");
        f.swapchain = VK_NULL_HANDLE;
        f.ReleaseSwapchainImageResources();
        mDrawingSurface.reset();
        mCanvas = nullptr;
        ok = false;
      }
    }
  }
  if (ok && mDrawingSurface)
  {
    mDrawingSurface->GetCanvas()->Save();
    SelectDrawTarget();
  }
  DeactivateGLContext();
}

void IGfxSkia::BeginFrame()
{
  SkiaFrameState& f = mFrame;
  std::unique_lock<std::recursive_mutex> lock(f.frameMutex, std::defer_lock);
  // A stale swapchain is rebuilt and the frame begun once more; at most once.
  for (bool mayRetry = true;; mayRetry = false)
  {
    lock.lock();
    if (!f.mVulkanMode)
    {
      if (f.gpuContext)
      {
        const standin::gl::Framebuffer fb = standin::gl::CurrentFramebuffer();
        const int w = int(float(int(float(Width()) * GetDrawScale())) * GetScreenScale());
        const int h = int(float(int(float(Height()) * GetDrawScale())) * GetScreenScale());
        f.windowSurface = fb.pixels ? kit::Surface::WrapPixels(std::min(w, fb.width), std::min(h, fb.height), fb.pixels,
                                                               fb.rowBytes)
                                    : nullptr;
        // Another buffer (or size) holds none of the drawing yet.
        if (fb.pixels != f.backBufferPixels || fb.width != f.backBufferWidth || fb.height != f.backBufferHeight)
          f.backBufferStale.SetWhole();
        f.backBufferPixels = fb.pixels;
        f.backBufferWidth = fb.width;
        f.backBufferHeight = fb.height;
        if (!f.addSwapHintRect)
          f.addSwapHintRect = reinterpret_cast<decltype(f.addSwapHintRect)>(wglGetProcAddress("glAddSwapHintRectWIN"));
      }
      return;
    }
    f.frameVersion = f.swapchainVersion;
    if (!f.gpuContext) return;
    if (!f.swapchain || f.images.empty())
    {
      f.needsRebuild = true;
      f.currentImageIndex = -1;
      f.windowSurface.reset();
      return;
    }
    const int w = int(float(int(float(Width()) * GetDrawScale())) * GetScreenScale());
    const int h = int(float(int(float(Height()) * GetDrawScale())) * GetScreenScale());

    // Fence recovery: the last submission must have finished within a second.
    if (f.fenceRecoveryPending)
    {
      VkResult r = f.WaitFence(kFenceRecoveryTimeoutNs);
      if (r == VK_SUCCESS)
      {
        f.fenceRecoveryPending = false;
      }
      else
      {
        if (r == VK_TIMEOUT) ReportVulkanError("BeginFrame", "waitForFenceTimeout");
        vkResetFences(f.device, 1, &f.fence);
        // Wait on the image-available semaphore only when an acquisition
        // signalled it: a wait on a semaphore nothing signals never ends.
        VkPipelineStageFlags stage = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
        VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO, nullptr, 1, &f.imageAvailable, &stage, 0, nullptr, 0, nullptr};
        const bool waitOnSemaphore = f.imageAvailableSignalled && f.imageAvailable;
        VkResult s = waitOnSemaphore ? f.Submit(1, &submit, f.fence) : f.EmptySubmit();
        if (s == VK_SUCCESS)
        {
          if (waitOnSemaphore) f.imageAvailableSignalled = false;
          f.fenceRecoveryPending = false;
        }
        else
        {
          ReportVulkanError("BeginFrame", "fenceRecoverySubmitFailed", {Result(s)});
        }
        f.needsRebuild = true;
        f.windowSurface.reset();
        f.currentImageIndex = -1;
        return;
      }
    }

    uint32_t i = 0;
    VkResult r = vkAcquireNextImageKHR(f.device, f.swapchain, kNoTimeout, f.imageAvailable, VK_NULL_HANDLE, &i);
    if (r == VK_SUCCESS || r == VK_SUBOPTIMAL_KHR) f.imageAvailableSignalled = f.imageAvailable != VK_NULL_HANDLE;
    if (r == VK_SUBOPTIMAL_KHR || r == VK_ERROR_OUT_OF_DATE_KHR)
    {
      f.needsRebuild = true;
      f.currentImageIndex = -1;
      if (!mayRetry)
      {
        // Still stale right after a rebuild: skip this frame; the next frame
        // (or resize) rebuilds again instead of retrying without end.
        ReportVulkanError("BeginFrame", "acquireRetryExhausted", {Result(r)});
        return;
      }
      lock.unlock();
      DrawResize();
      continue;
    }
    if (r != VK_SUCCESS)
    {
      ReportVulkanError("BeginFrame", "acquireFailed", {Result(r)});
      f.needsRebuild = true;
      f.currentImageIndex = -1;
      return;
    }
    if (i < f.imageLayouts.size() && f.imageLayouts[i] != kUndefined && f.imageLayouts[i] != kPresentSrc)
      f.imageLayouts[i] = kPresentSrc;
    if (i >= f.images.size() || !f.images[i])
    {
      ReportVulkanError("BeginFrame", "acquireInvalidImage", {TelemetryField::FromUnsigned("imageIndex", i)});
      f.needsRebuild = true;
      f.currentImageIndex = -1;
      return;
    }
    VkImage image = f.images[i];
    if (!f.AssertValidSwapchainImage(image, "BeginFrame"))
    {
      f.needsRebuild = true;
      f.currentImageIndex = -1;
      return;
    }

    r = vkGetFenceStatus(f.device, f.fence);
    if (r == VK_SUCCESS)
    {
      vkResetFences(f.device, 1, &f.fence);
    }
    else if (r == VK_NOT_READY)
    {
      VkResult w2 = f.WaitFence(kNoTimeout);
      if (w2 == VK_SUCCESS)
        vkResetFences(f.device, 1, &f.fence);
      else
        ReportVulkanError("BeginFrame", "fenceWaitFailed", {Result(w2)});
    }
    else
    {
      ReportVulkanError("BeginFrame", "getFenceStatusFailed", {Result(r)});
    }

    f.currentImageIndex = int32_t(i);
    if (!f.EnsureVulkanCommandBuffer())
    {
      ReportVulkanError("BeginFrame", "ensureCommandBufferFailed");
      f.needsRebuild = true;
      return;
    }
    const int32_t L = i < f.imageLayouts.size() ? f.imageLayouts[i] : kUndefined;
    vkResetCommandBuffer(f.commandBuffer, 0);
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO, nullptr,
                                   VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT, nullptr};
    vkBeginCommandBuffer(f.commandBuffer, &begin);
    f.RecordBarrier(image, L, kColorOptimal, (L == kUndefined || L == kPresentSrc) ? 0 : kColorReadWrite,
                    kColorReadWrite,
                    L == kUndefined ? VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT : VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                    VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
    vkEndCommandBuffer(f.commandBuffer);
    VkPipelineStageFlags stage = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO, nullptr, 1, &f.imageAvailable, &stage, 1, &f.commandBuffer,
                        0, nullptr};
    if (!f.imageAvailable) submit.waitSemaphoreCount = 0;
    r = f.Submit(1, &submit, f.fence);
    if (r != VK_SUCCESS)
    {
      ReportVulkanError("BeginFrame", "barrierSubmitFailed", {Result(r)});
      f.needsRebuild = true;
      f.currentImageIndex = -1;
      return;
    }
    f.imageAvailableSignalled = false;
    r = f.WaitFence(kNoTimeout);
    if (r != VK_SUCCESS)
    {
      ReportVulkanError("BeginFrame", "waitForFencesFailed", {Result(r)});
      f.needsRebuild = true;
      f.currentImageIndex = -1;
      return;
    }
    vkResetFences(f.device, 1, &f.fence);
    if (i < f.imageLayouts.size()) f.imageLayouts[i] = kColorOptimal;
    f.windowSurface = f.EnsureSwapchainSurface(i, w, h);
    if (f.windowSurface)
      f.needsRebuild = false;
    else
      f.ReleaseAcquiredImage(i);
    return;
  }
}

void IGfxSkia::EndFrame()
{
  SkiaFrameState& f = mFrame;
  std::unique_lock<std::recursive_mutex> lock(f.frameMutex);
  AddFrameDamage(f, GetTotalScale());
  if (f.mVulkanMode)
  {
    if (f.needsRebuild || f.images.empty() || f.currentImageIndex < 0 || size_t(f.currentImageIndex) >= f.images.size())
      return;
    if (f.frameVersion != f.swapchainVersion)
    {
      f.needsRebuild = true;
      f.currentImageIndex = -1;
      return;
    }
  }
  if (!mDrawingSurface || !f.windowSurface) return;
  const int32_t w = f.windowSurface->Width(), h = f.windowSurface->Height();
  if (!f.mVulkanMode)
  {
    // The GL back buffer keeps its pixels; the window's SwapBuffers shows it,
    // only the swap hints' rectangles when the context takes them.
    CopyRects(*mDrawingSurface, *f.windowSurface, f.backBufferStale.Within(w, h));
    f.backBufferStale.Clear();
    if (f.addSwapHintRect)
      for (const DeviceRect& r : f.damage.Within(w, h))
        f.addSwapHintRect(r.l, f.backBufferHeight - r.b, r.r - r.l, r.b - r.t);
    f.damage.Clear();
    return;
  }

  const uint32_t index = uint32_t(f.currentImageIndex);
  if (f.imageStale.size() < f.images.size()) f.imageStale.resize(f.images.size());
  const std::vector<DeviceRect> stale = f.imageStale[index].Within(w, h);
  CopyRects(*mDrawingSurface, *f.windowSurface, stale);
  f.ConvertToImageFormat(index, stale);
  f.imageStale[index].Clear();
  // The kit's flush signals the render-finished semaphore.
  bool flushed = false;
  if (f.renderFinished)
  {
    VkSubmitInfo flush{VK_STRUCTURE_TYPE_SUBMIT_INFO, nullptr, 0, nullptr, nullptr, 0, nullptr, 1, &f.renderFinished};
    flushed = f.Submit(1, &flush, VK_NULL_HANDLE) == VK_SUCCESS;
  }
  if (!flushed)
  {
    f.EmptySubmit();
    f.fenceRecoveryPending = true;
    return;
  }

  auto fail = [&] {
    f.needsRebuild = true;
    f.currentImageIndex = -1;
  };
  if (!f.EnsureVulkanCommandBuffer()) return fail();
  vkResetCommandBuffer(f.commandBuffer, 0);
  VkImage image = index < f.images.size() ? f.images[index] : VK_NULL_HANDLE;
  if (f.frameVersion != f.swapchainVersion || !f.swapchain || !image)
  {
    ReportVulkanError("EndFrame", "nullSwapImage", {TelemetryField::FromUnsigned("imageIndex", uint32_t(f.currentImageIndex))});
    return fail();
  }
  if (!f.AssertValidSwapchainImage(image, "EndFrame pre-barrier")) return fail();
  if (f.gpuContext && f.windowSurface && !f.EnsureSwapchainImageView(index, image))
  {
    ReportVulkanError("EndFrame", "ensureImageViewFailed",
                      {TelemetryField::FromUnsigned("imageIndex", index),
                       TelemetryField::Text("image", TelemetryHex(reinterpret_cast<uintptr_t>(image)))});
    return fail();
  }
  VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO, nullptr,
                                 VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT, nullptr};
  vkBeginCommandBuffer(f.commandBuffer, &begin);
  if (f.frameVersion != f.swapchainVersion || !f.swapchain || !f.AssertValidSwapchainImage(image, "EndFrame barrier"))
  {
    vkEndCommandBuffer(f.commandBuffer);
    return fail();
  }
  f.RecordBarrier(image, kColorOptimal, kPresentSrc, kColorReadWrite, 0, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                  VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT);
  vkEndCommandBuffer(f.commandBuffer);
  if (!f.AssertValidSwapchainImage(image, "EndFrame present")) return fail();

  VkResult submitted = VK_ERROR_INITIALIZATION_FAILED;
  VkResult presented = VK_ERROR_INITIALIZATION_FAILED;
  {
    std::lock_guard<std::mutex> queueLock(VulkanQueueMutex());
    VkPipelineStageFlags stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO, nullptr, 1, &f.renderFinished, &stage, 1, &f.commandBuffer,
                        f.presentReady ? 1u : 0u, f.presentReady ? &f.presentReady : nullptr};
    submitted = f.queueSubmit ? f.queueSubmit(f.queue, 1, &submit, f.fence) : VK_ERROR_INITIALIZATION_FAILED;
    if (submitted == VK_SUCCESS && f.queuePresent)
    {
      VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR, nullptr, f.presentReady ? 1u : 0u,
                               f.presentReady ? &f.presentReady : nullptr, 1, &f.swapchain, &index, nullptr};
      std::vector<VkRectLayerKHR> rects;
      for (const DeviceRect& r : f.damage.Rects())
        rects.push_back(VkRectLayerKHR{{r.l, r.t}, {uint32_t(r.r - r.l), uint32_t(r.b - r.t)}, 0});
      const VkPresentRegionKHR region{uint32_t(rects.size()), rects.data()};
      const VkPresentRegionsKHR regions{VK_STRUCTURE_TYPE_PRESENT_REGIONS_KHR, nullptr, 1, &region};
      if (!f.damage.Whole()) present.pNext = &regions;
      presented = f.queuePresent(f.queue, &present);
      if (presented == VK_SUCCESS || presented == VK_SUBOPTIMAL_KHR) f.damage.Clear();
    }
  }
  if (submitted != VK_SUCCESS)
  {
    f.fenceRecoveryPending = false;
    f.EmptySubmit();
    f.needsRebuild = true;
    f.fenceRecoveryPending = true;
    f.currentImageIndex = -1;
    return;
  }
  if (index < f.imageLayouts.size()) f.imageLayouts[index] = kPresentSrc;
  f.fenceRecoveryPending = true;
  if (presented == VK_SUCCESS) return;
  if (presented == VK_SUBOPTIMAL_KHR || presented == VK_ERROR_OUT_OF_DATE_KHR)
  {
    f.WaitFence(kNoTimeout);
    lock.unlock();
    DrawResize();
    return;
  }
  // Anything else (device lost): rebuild the whole context while the frame
  // lock is held; the teardown re-enters it on this thread.
  RecreateVulkanContext();
  fail();
}

} // namespace ikit::igfx
