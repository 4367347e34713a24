// Frame path of the renderer: takes over the window's Vulkan handles, makes
// the drawing surface and swapchain on resize, acquires an image per frame,
// moves it between layouts with its own command buffer, copies the drawing
// surface into it and presents it; the OpenGL variant draws into the GL back
// buffer. Every failure emits one Vulkan error record, marks the window
// surface for rebuilding and skips the frame; the next frame or resize
// recovers. The steps of a frame and a resize are SkiaFrameState's
// (IGfxSkiaFrameCycle.cpp). Thread: ui. Lock order: frame lock, then the
// Vulkan queue lock.
#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/FrameDamage.h"
#include "graphics/IGfxSkia.h"
#include "graphics/Telemetry.h"
#include "graphics/VulkanViewContext.h"

namespace ikit::igfx {
namespace {

constexpr uint64_t kNoTimeout = std::numeric_limits<uint64_t>::max();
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
    f.ReleaseSwapchainForResize();
    f.SurfaceExtent(W, H, targetW, targetH);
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
      f.DropSwapchain();
      ok = false;
    }
    else
    {
      ok = f.AdoptSwapchain(info);
    }
    if (!ok)
    {
      mDrawingSurface.reset();
      mCanvas = nullptr;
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
    const int w = int(float(int(float(Width()) * GetDrawScale())) * GetScreenScale());
    const int h = int(float(int(float(Height()) * GetDrawScale())) * GetScreenScale());
    if (!f.mVulkanMode)
    {
      if (f.gpuContext) f.WrapBackBuffer(w, h);
      return;
    }
    f.frameVersion = f.swapchainVersion;
    if (!f.gpuContext) return;
    if (!f.swapchain || f.images.empty())
    {
      f.MarkForRebuild();
      f.windowSurface.reset();
      return;
    }
    // Fence recovery: the last submission must have finished within a second.
    if (f.fenceRecoveryPending && !f.RecoverFence()) return;

    uint32_t i = 0;
    VkResult r = vkAcquireNextImageKHR(f.device, f.swapchain, kNoTimeout, f.imageAvailable, VK_NULL_HANDLE, &i);
    if (r == VK_SUCCESS || r == VK_SUBOPTIMAL_KHR) f.imageAvailableSignalled = f.imageAvailable != VK_NULL_HANDLE;
    if (r == VK_SUBOPTIMAL_KHR || r == VK_ERROR_OUT_OF_DATE_KHR)
    {
      f.MarkForRebuild();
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
    if (!f.AcquiredImageUsable(r, i)) return;
    f.ResetFenceForFrame();
    f.currentImageIndex = int32_t(i);
    if (!f.MoveToColorLayout(i)) return;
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
    if (f.frameVersion != f.swapchainVersion) return f.MarkForRebuild();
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
  if (!f.FlushDrawing()) return;
  if (!f.RecordPresentBarrier(index)) return f.MarkForRebuild();

  VkResult presented = VK_ERROR_INITIALIZATION_FAILED;
  if (f.SubmitAndPresent(index, presented) != VK_SUCCESS)
  {
    f.EmptySubmit();
    f.fenceRecoveryPending = true;
    f.MarkForRebuild();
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
  f.MarkForRebuild();
}

} // namespace ikit::igfx
