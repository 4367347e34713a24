// Frame-path data the renderer keeps per context (Vulkan handles, swapchain
// images, window surface, frame lock). First version: only the mode flag.
// Thread: ui/render. Owns what its members own.
#pragma once

#include <cstdint>

namespace ikit::igfx {

// What the window reports when it makes or resizes its swapchain.
struct SkiaSwapchainInfo
{
};

struct SkiaFrameState
{
  // The window draws through Vulkan (cleared when it falls back to OpenGL).
  bool mVulkanMode = true;
};

} // namespace ikit::igfx
