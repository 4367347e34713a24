// Frame path of the renderer. First version: an offscreen raster drawing
// surface the size of the editor in device pixels; frames need no presenting.
// Thread: ui. Owns nothing beyond the renderer's drawing surface.
#include "graphics/IGfxSkia.h"

namespace ikit::igfx {

void IGfxSkia::BeginFrame() { IGfx::BeginFrame(); }
void IGfxSkia::EndFrame() {}
void IGfxSkia::OnViewInitialized(void* platformContext) { MakeRasterDrawingSurface(); }
void IGfxSkia::OnViewTornDown() {}
void IGfxSkia::DrawResize() { MakeRasterDrawingSurface(); }
void IGfxSkia::ReleaseFrameResources() {}
int32_t IGfxSkia::CreateOrResizeVulkanSwapchain(uint32_t w, uint32_t h, SkiaSwapchainInfo& info) { return -1; }
bool IGfxSkia::RecreateVulkanContext() { return false; }

} // namespace ikit::igfx
