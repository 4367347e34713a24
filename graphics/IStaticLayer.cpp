// Static layers and their keys.
// Thread: ui (inside a paint). Owns nothing beyond its members.
#include "graphics/IStaticLayer.h"

#include <algorithm>

#include "graphics/IBlend.h"
#include "graphics/IGfx.h"

namespace ikit::igfx {

// Flattens whatever a static drawing reads into one byte string and redraws a kept layer only when
// that string, the rectangle or the layer's validity changes. The Add overloads break composites
// down to scalars and text bytes, so padding never reaches the key, and StaticLayer::Paint
// compares the result with the bytes kept from the last drawing.
LayerKey& LayerKey::Add(std::string_view text)
{
  // The length goes in first to keep neighbouring texts apart: "ab" then "c" would otherwise give
  // the same bytes as "a" then "bc".
  Add(text.size());
  Append(text.data(), text.size());
  return *this;
}

LayerKey& LayerKey::Add(const IColor& color) { return Add(color.A).Add(color.R).Add(color.G).Add(color.B); }

LayerKey& LayerKey::Add(const IPattern& pattern)
{
  Add(pattern.mType).Add(pattern.mExtend).Add(pattern.mNStops);
  for (int i = 0; i < pattern.mNStops && i < kMaxPatternStops; ++i)
    Add(pattern.mStops[i].mColor).Add(pattern.mStops[i].mOffset);
  const ITransform& t = pattern.mTransform;
  return Add(t.xx).Add(t.yx).Add(t.xy).Add(t.yy).Add(t.tx).Add(t.ty);
}

LayerKey& LayerKey::Add(const IRECT& r) { return Add(r.L).Add(r.T).Add(r.R).Add(r.B); }

LayerKey& LayerKey::Add(const IBlend& blend) { return Add(blend.mMethod).Add(blend.mWeight); }

LayerKey& LayerKey::Add(const IText& text)
{
  Add(std::string_view(text.mFont)).Add(text.mSize).Add(text.mFGColor).Add(text.mTextEntryBGColor);
  return Add(text.mTextEntryFGColor).Add(text.mAngle).Add(text.mAlign).Add(text.mVAlign);
}

LayerKey& LayerKey::Add(const IStrokeStyle& stroke)
{
  Add(stroke.mMiterLimit).Add(stroke.mPreserve).Add(stroke.mCapOption).Add(stroke.mJoinOption);
  Add(stroke.mDash.mCount).Add(stroke.mDash.mOffset);
  for (int i = 0; i < stroke.mDash.mCount && i < 8; ++i) Add(stroke.mDash.mArray[i]);
  return *this;
}

size_t StaticLayer::PixelBytes() const
{
  const APIBitmap* bitmap = mLayer ? mLayer->GetAPIBitmap() : nullptr;
  // Negative sizes are clamped before the cast, which would turn them into huge values; 100 by 50
  // pixels gives 20000.
  return bitmap ? size_t(std::max(bitmap->GetWidth(), 0)) * size_t(std::max(bitmap->GetHeight(), 0)) * 4u : 0u;
}

void StaticLayer::Paint(IGfx& g, const IRECT& r, const LayerKey& key, const std::function<void(IGfx&)>& draw,
                        const IBlend* blend, float margin)
{
  mRedrawn = false;
  const IRECT area(r.L - margin, r.T - margin, r.R + margin, r.B + margin);
  // The stored rectangle includes the margin, so a different margin also draws the layer again.
  if (!g.IsLayerValid(mLayer) || !(area == mRect) || key.Bytes() != mKey)
  {
    g.BeginLayer(nullptr, area, false);
    draw(g);
    mLayer = g.EndLayer();
    mRect = area;
    mKey = key.Bytes();
    mRedrawn = true;
  }
  if (mLayer) g.PaintLayer(mLayer, blend);
}

} // namespace ikit::igfx
