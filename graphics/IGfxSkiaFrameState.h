// Frame-path data of the renderer: copies of the window's Vulkan handles, its
// own command pool and buffer, per-image views, layouts and kit surfaces, the
// recovery flags and the re-entrant frame lock; and the private steps that
// work on them. The window owns every handle copied here except the command
// pool and buffer and the image views.
// Thread: ui (the frame lock serialises frames, resizes and teardown).
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "graphics/DeviceDamage.h"
#include "platform/kit/Kit.h"
#include "platform/vk/VkPresentRegions.h"
#include "platform/vk/Vulkan.h"

namespace ikit::igfx {

// What the window reports when it makes or resizes its swapchain.
struct SkiaSwapchainInfo
{
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  std::vector<VkImage> images;
  int32_t format = VK_FORMAT_B8G8R8A8_UNORM;
  uint32_t usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  bool fencePending = false;  // in/out: a submission signalling the fence is in flight
};

struct SkiaFrameState
{
  // The window draws through Vulkan (cleared when it falls back to OpenGL).
  bool mVulkanMode = true;

  VkInstance instance = VK_NULL_HANDLE;
  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  VkCommandPool commandPool = VK_NULL_HANDLE;
  VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
  uint32_t queueFamily = 0;
  std::vector<VkImage> images;
  std::vector<VkImageView> imageViews;
  std::vector<int32_t> imageLayouts;
  std::vector<kit::SurfacePtr> imageSurfaces;
  int32_t currentImageIndex = -1;
  VkSemaphore imageAvailable = VK_NULL_HANDLE;
  VkSemaphore renderFinished = VK_NULL_HANDLE;
  VkSemaphore presentReady = VK_NULL_HANDLE;
  VkFence fence = VK_NULL_HANDLE;
  PFN_vkQueueSubmit queueSubmit = nullptr;
  PFN_vkQueuePresentKHR queuePresent = nullptr;
  int32_t imageFormat = VK_FORMAT_B8G8R8A8_UNORM;
  uint32_t imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  bool needsRebuild = false;
  // Device rectangles drawn since the last present that reached the window;
  // handed to the present as its regions (to SwapBuffers as swap hints).
  DeviceDamage damage;
  // Per swapchain image, what the drawing changed since the image was last
  // written; the OpenGL back buffer's the same (it keeps its pixels).
  std::vector<DeviceDamage> imageStale;
  DeviceDamage backBufferStale;
  const void* backBufferPixels = nullptr;
  int backBufferWidth = 0, backBufferHeight = 0;
  // The context's GL_WIN_swap_hint entry (null when it has none).
  void (*addSwapHintRect)(int32_t x, int32_t y, int32_t w, int32_t h) = nullptr;
  bool fenceRecoveryPending = false;
  uint64_t swapchainVersion = 0;
  uint64_t frameVersion = 0;
  std::recursive_mutex frameMutex;
  std::unordered_set<VkImage> activeImages;

  // The kit's GPU context (the stand-in kit draws into memory: this records
  // that a Vulkan or GL context was made for it) and the window surface:
  // the acquired image's surface (Vulkan) or the GL back buffer's wrap.
  bool gpuContext = false;
  kit::SurfacePtr windowSurface;
  // Set by the window around a rebuild of its Vulkan context: the teardown
  // then keeps the editor's controls.
  bool rebuildingContext = false;
  // The last acquisition signalled the image-available semaphore and no
  // submission has waited on it yet.
  bool imageAvailableSignalled = false;

  // Private steps of the frame path (IGfxSkiaFrameSteps.cpp).
  bool AssertValidSwapchainImage(VkImage image, const char* label);
  VkImageView EnsureSwapchainImageView(uint32_t index, VkImage image);
  kit::SurfacePtr EnsureSwapchainSurface(uint32_t index, int w, int h);
  VkCommandBuffer EnsureVulkanCommandBuffer();
  bool PrepareCurrentSwapchainImageForFlush();
  void ReleaseAcquiredImage(uint32_t index);
  void ReleaseSwapchainImageResources();

  // One image barrier on the command buffer (colour aspect, one level and layer).
  void RecordBarrier(VkImage image, int32_t oldLayout, int32_t newLayout, VkAccessFlags srcAccess,
                     VkAccessFlags dstAccess, VkPipelineStageFlags srcStage, VkPipelineStageFlags dstStage);
  // Submission through the window's entry point under the queue lock.
  VkResult Submit(uint32_t count, const VkSubmitInfo* submits, VkFence withFence);
  // A submission of no batches with the fence: only signals the fence.
  VkResult EmptySubmit() { return Submit(0, nullptr, fence); }
  VkResult WaitFence(uint64_t timeoutNs);
  // Swaps red and blue inside the rectangles of the current image when its
  // format is R8G8B8A8 (the kit draws B, G, R, A bytes). The rectangles must
  // not overlap.
  void ConvertToImageFormat(uint32_t index, const std::vector<DeviceRect>& rects);
  // Everything the drawing holds is to be written again (a new drawing
  // surface or unknown damage).
  void AllStale();

  // Steps of one frame and one resize (IGfxSkiaFrameCycle.cpp).
  // The window surface is to be rebuilt and no image is current.
  void MarkForRebuild();
  // OpenGL: the window surface wraps the current back buffer (at most w x h).
  void WrapBackBuffer(int w, int h);
  // Waits up to a second for the last submission; when it does not finish,
  // resets the fence, signals it again and skips the frame (false).
  bool RecoverFence();
  // Whether acquisition result `acquired` gave a usable image `index`.
  bool AcquiredImageUsable(VkResult acquired, uint32_t index);
  // Waits for the submission before this frame's and resets the fence.
  void ResetFenceForFrame();
  // Moves image `index` into the colour layout and waits until it is there.
  bool MoveToColorLayout(uint32_t index);
  // Has the kit's flush signal the render-finished semaphore; false (and the
  // fence to recover) when it cannot.
  bool FlushDrawing();
  // Records the move of image `index` into the present layout.
  bool RecordPresentBarrier(uint32_t index);
  // Submits the recorded commands and presents image `index` with the
  // frame's damage as its regions; the submission's result, the present's in
  // `presented`.
  VkResult SubmitAndPresent(uint32_t index, VkResult& presented);
  // Before a resize: waits out a pending submission, returns the current
  // image, frees the command buffer and forgets the images.
  void ReleaseSwapchainForResize();
  // The surface's current extent into width and height; a surface that
  // leaves the size to the swapchain gets w x h held within its limits.
  // Unchanged when the surface cannot be asked.
  void SurfaceExtent(int w, int h, uint32_t& width, uint32_t& height) const;
  // After a failed resize: no swapchain, images or image resources.
  void DropSwapchain();
  // Takes the swapchain a resize made; false when it has no images.
  bool AdoptSwapchain(const SkiaSwapchainInfo& info);
};

} // namespace ikit::igfx
