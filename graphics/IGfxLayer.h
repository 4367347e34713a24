// Offscreen layers, stroke/fill options and the drop shadow of the graphics
// context's vector interface.
// Thread: ui. A layer owns its backend bitmap; its control pointer only observes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/APIBitmap.h"
#include "graphics/IGraphicsTypes.h"

namespace ikit::igfx {

class IControl;

struct IStrokeStyle
{
  struct DashOptions
  {
    float mArray[8] = {};
    float mOffset = 0.f;
    int mCount = 0;
    void Set(const float* values, int count, float offset = 0.f)
    {
      mCount = count < 0 ? 0 : (count > 8 ? 8 : count);
      for (int i = 0; i < mCount; ++i) mArray[i] = values[i];
      mOffset = offset;
    }
  };
  float mMiterLimit = 10.f;
  bool mPreserve = false;
  int mCapOption = 0;   // 0 butt, 1 round, 2 square
  int mJoinOption = 0;  // 0 miter, 1 round, 2 bevel
  DashOptions mDash;
};

struct IFillStyle
{
  int mFillRule = 0;  // 0 winding, otherwise even-odd
  bool mPreserve = false;
};

struct IDropShadow
{
  IPattern mPattern{IColor(255, 0, 0, 0)};
  float mBlurSize = 10.f;  // design units
  float mXOffset = 5.f;
  float mYOffset = 5.f;
  float mOpacity = 0.5f;
  bool mDrawForeground = true;
};

class IDrawLayer
{
public:
  IDrawLayer(std::unique_ptr<APIBitmap> bitmap, const IRECT& bounds, IControl* control, const IRECT& controlRect)
  : mBitmap(std::move(bitmap)), mControl(control), mControlRECT(controlRect), mRECT(bounds) {}

  APIBitmap* GetAPIBitmap() const { return mBitmap.get(); }
  // Hands the backend bitmap to the caller; the layer is left without one.
  std::unique_ptr<APIBitmap> TakeAPIBitmap() { return std::move(mBitmap); }
  IControl* GetControl() const { return mControl; }
  const IRECT& GetBounds() const { return mRECT; }
  const IRECT& GetControlRECT() const { return mControlRECT; }
  void SetControlRECT(const IRECT& r) { mControlRECT = r; }
  bool IsInvalid() const { return mInvalid; }
  void Invalidate() { mInvalid = true; }

private:
  std::unique_ptr<APIBitmap> mBitmap;
  IControl* mControl = nullptr;
  IRECT mControlRECT;
  IRECT mRECT;
  bool mInvalid = false;
};

using ILayerPtr = std::unique_ptr<IDrawLayer>;

// Byte kernel of the layer drop-shadow blur for a blur size in design units
// at a bitmap scale: k[i] = round(255 e^(-i^2 c)), c = 4.5 / blur^2,
// blur = max(1, size * scale + 1), ceil(blur) taps; norm = k0 + 2 (k1 + ...).
std::vector<uint8_t> ShadowKernel(float blurSize, float scale, int* norm);

} // namespace ikit::igfx
