// Resource operations of the graphics context: bitmaps found per screen
// scale, decoded once and shared through the process-wide bitmap cache;
// SVG documents parsed once into the SVG cache; raw resources; fonts loaded
// by the platform and registered with the renderer.
// Thread: ui. LoadBitmap holds the bitmap cache's lock for the whole load
// (decoding and rescaling included), the SVG loads the SVG cache's.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "graphics/BitmapLookup.h"
#include "graphics/IGfx.h"
#include "graphics/ISVG.h"
#include "graphics/ImageNames.h"
#include "graphics/PlatformFont.h"
#include "graphics/ResourceCaches.h"

namespace ikit::igfx {
namespace {

IBitmap MakeHandle(APIBitmap* bitmap, int frames, bool horizontal, const char* name)
{
  if (!bitmap) return IBitmap();
  const float scale = bitmap->GetScale() > 0.f ? bitmap->GetScale() : 1.f;
  return IBitmap(bitmap, static_cast<int>(bitmap->GetWidth() / scale), static_cast<int>(bitmap->GetHeight() / scale),
                 frames, horizontal, name);
}

} // namespace

void IGfx::RetainSharedCaches() { RetainBitmapAndSvgCaches(); }
void IGfx::ReleaseSharedCaches() { ReleaseBitmapAndSvgCaches(); }

// Steps shared by both LoadBitmap forms once a backend bitmap is at hand:
// the right scale is cached and returned; another scale is rescaled (the
// rescaled copy is cached) and a newly decoded wrong-scale original dropped.
static IBitmap FinishLoad(IGfx& gfx, APIBitmap* bitmap, bool newlyDecoded, const char* name, int nStates,
                          bool framesAreHorizontal, int target)
{
  if (!bitmap) return IBitmap();
  const IBitmap handle = MakeHandle(bitmap, nStates, framesAreHorizontal, name);
  if (bitmap->GetScale() == static_cast<float>(target))
  {
    if (newlyDecoded) gfx.RetainBitmap(handle, name);
    return handle;
  }
  IBitmap scaled = gfx.ScaleBitmap(handle, name, target);
  if (newlyDecoded) delete bitmap;
  return scaled;
}

IBitmap IGfx::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale)
{
  const int target = targetScale == 0 ? static_cast<int>(std::ceil(GetScreenScale())) : targetScale;
  auto lock = BitmapCache().Lock();
  if (APIBitmap* cached = BitmapCache().Find(name, target))
    return MakeHandle(cached, nStates, framesAreHorizontal, name);
  const std::string ext = TextAfterLastDot(name);
  if (!IsBitmapExtensionSupported(ext.c_str())) return IBitmap();

  HeapString path;
  int source = target;
  const EResourceLocation location = FindImageResource(GetModuleInstance(), name, ext.c_str(), path, target, source);
  APIBitmap* bitmap = nullptr;
  bool newlyDecoded = false;
  if (location != kNotFound)
  {
    if (source != target) bitmap = BitmapCache().Find(name, source);
    if (!bitmap)
    {
      bitmap = DecodeBitmap(path.Get(), source, static_cast<int>(location), ext.c_str());
      newlyDecoded = bitmap != nullptr;
    }
  }
  else
  {
    bitmap = FindBitmapInCache(name, target, source);
  }
  // Undecodable data gives the empty handle rather than an empty cached bitmap.
  if (newlyDecoded && bitmap->GetWidth() <= 0)
  {
    delete bitmap;
    return IBitmap();
  }
  return FinishLoad(*this, bitmap, newlyDecoded, name, nStates, framesAreHorizontal, target);
}

IBitmap IGfx::LoadBitmap(const char* name, const void* data, int dataSize, int nStates, bool framesAreHorizontal,
                         int targetScale)
{
  const int target = targetScale == 0 ? static_cast<int>(std::ceil(GetScreenScale())) : targetScale;
  auto lock = BitmapCache().Lock();
  if (APIBitmap* cached = BitmapCache().Find(name, target))
    return MakeHandle(cached, nStates, framesAreHorizontal, name);
  const std::string ext = TextAfterLastDot(name);
  if (!IsBitmapExtensionSupported(ext.c_str())) return IBitmap();
  int source = target;
  APIBitmap* bitmap = FindBitmapInCache(name, target, source);
  bool newlyDecoded = false;
  if (!bitmap)
  {
    if (!data || dataSize <= 0) return IBitmap();
    bitmap = DecodeBitmap(data, dataSize, 1);
    newlyDecoded = bitmap != nullptr;
    if (newlyDecoded && bitmap->GetWidth() <= 0)
    {
      delete bitmap;
      return IBitmap();
    }
  }
  return FinishLoad(*this, bitmap, newlyDecoded, name, nStates, framesAreHorizontal, target);
}

IBitmap IGfx::ScaleBitmap(const IBitmap& in, const char* name, int targetScale)
{
  APIBitmap* source = in.GetAPIBitmap();
  if (!source) return IBitmap();
  auto lock = BitmapCache().Lock();
  const float screenScale = mScreenScale;
  const float drawScale = mDrawScale;
  mScreenScale = static_cast<float>(targetScale);
  mDrawScale = source->GetDrawScale();
  const IRECT bounds(0.f, 0.f, in.W() / mDrawScale, in.H() / mDrawScale);
  BeginLayer(nullptr, bounds, true, 0);
  DrawBitmap(in, bounds, 0, 0, nullptr);
  ILayerPtr layer = EndLayer();
  IBitmap result;
  if (layer)
  {
    std::unique_ptr<APIBitmap> taken = layer->TakeAPIBitmap();
    if (taken)
    {
      result = MakeHandle(taken.release(), in.N(), in.GetFramesAreHorizontal(), name);
      RetainBitmap(result, name);
    }
  }
  mScreenScale = screenScale;
  mDrawScale = drawScale;
  return result;
}

void IGfx::RetainBitmap(const IBitmap& bitmap, const char* cacheName)
{
  APIBitmap* backend = bitmap.GetAPIBitmap();
  if (!backend) return;
  auto lock = BitmapCache().Lock();
  BitmapCache().Add(std::unique_ptr<APIBitmap>(backend), cacheName, backend->GetScale());
}

void IGfx::ReleaseBitmap(const IBitmap& bitmap)
{
  auto lock = BitmapCache().Lock();
  BitmapCache().Remove(bitmap.GetAPIBitmap());
}

ISVG IGfx::LoadSVG(const char* fileNameOrResID, const char* units, float dpi)
{
  auto lock = SvgCache().Lock();
  if (SVGHolder* cached = SvgCache().Find(fileNameOrResID, 1.0)) return ISVG(cached->mSVGDom);
  HeapBuffer data;
  LoadResource(fileNameOrResID, "svg", data);
  if (data.Size() <= 0) return ISVG();
  return LoadSVG(fileNameOrResID, data.Get(), data.Size(), units, dpi);
}

ISVG IGfx::LoadSVG(const char* name, const void* data, int dataSize, const char* units, float dpi)
{
  auto lock = SvgCache().Lock();
  if (SVGHolder* cached = SvgCache().Find(name, 1.0)) return ISVG(cached->mSVGDom);
  if (!data || dataSize <= 0) return ISVG();
  kit::SVGDOMPtr dom = kit::SVGDOM::MakeFromData(data, static_cast<size_t>(dataSize));
  if (!dom) return ISVG();
  if (dom->ContainerSize().width == 0.f)
  {
    // A document without width and viewBox takes the extent of its drawing
    // (lengths are read at 96 units per inch whatever `units` and `dpi` say).
    float right = 0.f, bottom = 0.f;
    for (const kit::SvgShape& shape : dom->Shapes())
    {
      const kit::Rect b = shape.path.Bounds();
      right = std::max(right, b.right);
      bottom = std::max(bottom, b.bottom);
    }
    dom->SetContainerSize({right, bottom});
  }
  auto holder = std::make_unique<SVGHolder>();
  holder->mSVGDom = dom;
  SvgCache().Add(std::move(holder), name, 1.0);
  return ISVG(dom);
}

bool IGfx::LoadResource(const char* name, const char* type, HeapBuffer& out)
{
  out.Resize(0);
  HeapString path;
  auto module = static_cast<HINSTANCE>(GetModuleInstance());
  switch (FindWinResource(name, type, path, module))
  {
    case kWinBinary:
    {
      int size = 0;
      const void* bytes = LoadWinResource(path.Get(), type, size, module);
      if (size > 0)
      {
        void* dst = out.Resize(size);
        if (dst && bytes)
          std::memcpy(dst, bytes, static_cast<size_t>(size));
        else if (dst)
          std::memset(dst, 0, static_cast<size_t>(size));
      }
      break;
    }
    case kAbsolutePath:
    {
      FILE* file = std::fopen(path.Get(), "rb");
      if (!file) break;
      if (std::fseek(file, 0, SEEK_END) == 0)
      {
        const long size = std::ftell(file);
        if (size > 0 && size < 0x7FFFFFFFL && std::fseek(file, 0, SEEK_SET) == 0)
        {
          void* dst = out.Resize(static_cast<int>(size));
          if (!dst || std::fread(dst, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) out.Resize(0);
        }
      }
      std::fclose(file);
      break;
    }
    default: break;
  }
  return out.Size() > 0;
}

// The platform font is owned here until registered: the renderer keeps a
// copy of its bytes and the platform a copy of its handle.
static bool RegisterLoadedFont(IGfx& gfx, const char* fontID, void* loaded)
{
  std::unique_ptr<PlatformFont> font(static_cast<PlatformFont*>(loaded));
  if (!font) return false;
  if (!gfx.RegisterFont(fontID, font.get())) return false;
  gfx.CachePlatformFont(fontID, font.get());
  return true;
}

bool IGfx::LoadFont(const char* fontID, void* data, int dataSize)
{
  return RegisterLoadedFont(*this, fontID, LoadPlatformFont(fontID, data, dataSize));
}

bool IGfx::LoadFont(const char* fontID, const char* fileNameOrResID)
{
  return RegisterLoadedFont(*this, fontID, LoadPlatformFont(fontID, fileNameOrResID));
}

} // namespace ikit::igfx
