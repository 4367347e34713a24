// ikit::igfx::IGfxSkia: the drawing back end of the graphics context on the
// 2D kit: paints from patterns and blends, the path interface, transform and
// clip, bitmaps and offscreen layers, layer shadows and small queries. Text
// (IGfxSkiaText.cpp) and the frame path (IGfxSkiaFrame.cpp) live beside it.
// Thread: ui (drawing inside a frame). Owns the drawing surface, the main
// path and the three matrices; bitmaps it makes are owned by the caller.
#pragma once

#include <memory>
#include <vector>

#include "graphics/IGfx.h"
#include "graphics/IGfxSkiaFrameState.h"
#include "graphics/IGfxSkiaTextState.h"
#include "platform/kit/Kit.h"

namespace ikit::igfx {

class IGfxSkia : public IGfx
{
public:
  // Backend bitmap: a decoded image or an offscreen surface.
  class Bitmap : public APIBitmap
  {
  public:
    struct Holder
    {
      bool isSurface = false;
      kit::ImagePtr image;
      kit::SurfacePtr surface;
    };
    Bitmap(kit::ImagePtr image, float scale);
    Bitmap(kit::SurfacePtr surface, int width, int height, float scale, float drawScale);
    const Holder& GetHolder() const { return mHolder; }
    kit::Surface* GetSurface() const { return mHolder.surface.get(); }
    kit::Image* GetImage() const { return mHolder.image.get(); }

  private:
    Holder mHolder;
  };

  IGfxSkia(IGfxEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f);
  ~IGfxSkia() override;

  // Frame path (IGfxSkiaFrame.cpp).
  void BeginFrame() override;
  void OnViewInitialized(void* platformContext) override;
  void OnViewTornDown() override;
  void EndFrame() override;
  void DrawResize() override;
  // Window hooks of the frame path; the window class overrides them.
  virtual int32_t CreateOrResizeVulkanSwapchain(uint32_t w, uint32_t h, SkiaSwapchainInfo& info);
  virtual bool RecreateVulkanContext();

  void DrawBitmap(const IBitmap& bitmap, const IRECT& dest, int srcX, int srcY, const IBlend* blend = nullptr) override;
  void DrawMultiLineText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend = nullptr) override;
  IColor GetPixelColor(int x, int y) override;
  kit::Canvas* GetCanvas() const override { return mCanvas; }
  const char* GetRendererName() const override;
  bool IsBitmapExtensionSupported(const char* ext) override;
  void DrawBoxShadow(const IRECT& innerBounds, const IRECT& outerBounds, float xyDrop = 5.f, float roundness = 0.f,
                     float blur = 10.f, const IBlend* blend = nullptr) override;
  void ApplyLayerShadow(ILayerPtr& layer, const IDropShadow& shadow) override;
  void ReadLayerPixels(ILayerPtr& layer, HeapBuffer& data) override;
  void CompositeShadow(ILayerPtr& layer, const uint8_t* mask, const IDropShadow& shadow) override;
  kit::Canvas* SelectDrawTarget() override;

  void PathClear() override;
  void PathClose() override;
  void PathArc(float cx, float cy, float r, float a1, float a2, int winding = 0) override;
  void PathMoveTo(float x, float y) override;
  void PathLineTo(float x, float y) override;
  void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) override;
  void PathQuadraticBezierTo(float cx, float cy, float x2, float y2) override;
  void PathStroke(const IPattern& pattern, float thickness, const IStrokeStyle& options = IStrokeStyle(),
                  const IBlend* blend = nullptr) override;
  void PathFill(const IPattern& pattern, const IFillStyle& options = IFillStyle(),
                const IBlend* blend = nullptr) override;
  void PathSetTransform(const ITransform& transform) override;
  void SetClipRegion(const IRECT& r) override;

  APIBitmap* DecodeBitmap(const void* data, int dataSize, int scale) override;
  APIBitmap* DecodeBitmap(const char* nameOrPath, int scale, int location, const char* ext) override;
  APIBitmap* CreateOffscreenBitmap(int width, int height, float scale, float drawScale, bool cacheable = false,
                                   int msaaSampleCount = 0) override;
  bool RegisterFont(const char* fontID, void* platformFont) override;
  int AlphaByteIndex() const override { return 3; }
  float BackendMeasureText(const IText& text, const char* str, IRECT& bounds) override;
  void BackendDrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend = nullptr) override;

  // An offscreen raster drawing surface of the editor's size in device
  // pixels (total scale), made current; used without a window and by the
  // frame path's first version.
  void MakeRasterDrawingSurface();
  kit::Surface* GetDrawingSurface() const { return mDrawingSurface.get(); }
  // The paint every fill and stroke uses for a pattern and a blend.
  static kit::Paint MakePaint(const IPattern& pattern, const IBlend* blend);
  // Dash intervals of a stroke style: the first count values, repeated once
  // more when the count is odd.
  static std::vector<float> DashIntervals(const IStrokeStyle& style);
  const kit::Path& GetMainPath() const { return mMainPath; }
  const kit::Matrix& GetPathMatrix() const { return mMatrix; }
  const kit::Matrix& GetBaseMatrix() const { return mBaseMatrix; }

protected:
  void DrawCurrentPath(const kit::Paint& paint);
  // Font set-up and release (IGfxSkiaText.cpp), frame resources (IGfxSkiaFrame.cpp).
  void InitFonts();
  void ReleaseFonts();
  void ReleaseFrameResources();

  kit::SurfacePtr mDrawingSurface;
  kit::Canvas* mCanvas = nullptr;
  kit::Path mMainPath;
  kit::Matrix mMatrix;
  kit::Matrix mBaseMatrix;
  kit::Matrix mFullMatrix;
  SkiaTextState mText;
  SkiaFrameState mFrame;
};

} // namespace ikit::igfx
