// APIBitmap: the renderer's own bitmap behind an IBitmap handle: backend
// pointer, pixel size, the scale the pixels were made for and the draw scale.
// Thread: ui/render. Owns nothing itself; renderer subclasses own their pixels.
#pragma once

namespace ikit::igfx {

class APIBitmap
{
public:
  APIBitmap() = default;
  APIBitmap(void* backend, int width, int height, float scale, float drawScale)
  : mBitmap(backend), mWidth(width), mHeight(height), mScale(scale), mDrawScale(drawScale) {}
  virtual ~APIBitmap() = default;
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;

  void* GetBitmap() const { return mBitmap; }
  // Device pixels.
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  // Screen scale the pixels were made for.
  float GetScale() const { return mScale; }
  float GetDrawScale() const { return mDrawScale; }

protected:
  void SetBitmap(void* backend, int width, int height, float scale, float drawScale)
  {
    mBitmap = backend;
    mWidth = width;
    mHeight = height;
    mScale = scale;
    mDrawScale = drawScale;
  }

private:
  void* mBitmap = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  float mScale = 1.f;
  float mDrawScale = 1.f;
};

} // namespace ikit::igfx
