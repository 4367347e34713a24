// Offscreen layers of the graphics context: begin/end, validity, painting
// and the blurred drop shadow of a layer.
// Thread: ui (inside a paint). Owns the layers on its stack; finished layers
// belong to the caller.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/IGfx.h"

namespace ikit::igfx {

void IGfx::BeginLayer(IControl* control, const IRECT& r, bool cacheable, int msaaSampleCount)
{
  const float s = GetTotalScale();
  if (s <= 0.f) return;
  const double inv = 1.0 / double(s);
  const double l = std::floor(r.L * s), t = std::floor(r.T * s), rr = std::ceil(r.R * s), b = std::ceil(r.B * s);
  const int w = int(std::ceil(std::ceil(rr * inv - l * inv) * s));
  const int h = int(std::ceil(std::ceil(b * inv - t * inv) * s));
  APIBitmap* bitmap = CreateOffscreenBitmap(w, h, mScreenScale, mDrawScale, cacheable, msaaSampleCount);
  const IRECT bounds(float(l * inv), float(t * inv), float(rr * inv), float(b * inv));
  PushLayer(new IDrawLayer(std::unique_ptr<APIBitmap>(bitmap), bounds, control,
                           control ? control->GetRECT() : IRECT()));
}

void IGfx::PushLayer(IDrawLayer* layer)
{
  mLayers.push(ILayerPtr(layer));
  SelectDrawTarget();
  mTransform = ITransform();
  PathSetTransform(mTransform);
  SetClipRect(layer->GetBounds());
  PathClear();
}

IDrawLayer* IGfx::PopLayer()
{
  IDrawLayer* layer = nullptr;
  if (!mLayers.empty())
  {
    layer = mLayers.top().release();
    mLayers.pop();
  }
  SelectDrawTarget();
  mTransform = ITransform();
  PathSetTransform(mTransform);
  SetClipRect(IRECT());
  PathClear();
  return layer;
}

ILayerPtr IGfx::EndLayer() { return ILayerPtr(PopLayer()); }

bool IGfx::CheckLayer(const ILayerPtr& layer)
{
  if (!layer || !layer->GetAPIBitmap()) return false;
  IControl* control = layer->GetControl();
  if (control && control->GetRECT() != layer->GetControlRECT())
  {
    layer->SetControlRECT(control->GetRECT());
    layer->Invalidate();
  }
  if (layer->IsInvalid()) return false;
  const APIBitmap* bitmap = layer->GetAPIBitmap();
  return bitmap->GetDrawScale() == mDrawScale && bitmap->GetScale() == mScreenScale;
}

namespace {
IBitmap LayerBitmap(const IDrawLayer& layer)
{
  APIBitmap* api = layer.GetAPIBitmap();
  return IBitmap(api, api ? api->GetWidth() : 0, api ? api->GetHeight() : 0, 1, false, nullptr);
}
} // namespace

void IGfx::PaintLayer(ILayerPtr& layer, const IBlend* blend)
{
  if (!layer) return;
  SaveTransform();
  mTransform = ITransform();
  PathSetTransform(mTransform);
  DrawBitmap(LayerBitmap(*layer), layer->GetBounds(), 0, 0, blend);
  RestoreTransform();
}

void IGfx::PaintLayerFitted(ILayerPtr& layer, const IRECT& r, const IBlend* blend)
{
  if (!layer) return;
  const IRECT lb = layer->GetBounds();
  if (lb.W() <= 0.f || lb.H() <= 0.f) return;
  SaveTransform();
  mTransform.Transform(ITransform(1, 0, 0, 1, r.L, r.T));
  mTransform.Transform(ITransform(r.W() / lb.W(), 0, 0, r.H() / lb.H(), 0, 0));
  PathSetTransform(mTransform);
  DrawBitmap(LayerBitmap(*layer), IRECT(0.f, 0.f, lb.W(), lb.H()), 0, 0, blend);
  RestoreTransform();
}

namespace {

// One pass of the separable blur over the alpha bytes: `rows` input rows of
// `len` pixels (4 bytes apart, rows `inStride` apart); input pixel j of row i
// is written transposed at column i, row j of the output (rows `outStride`
// apart). Colour bytes of the output are cleared.
void BlurTransposed(const uint8_t* in, int inStride, int rows, int len, uint8_t* out, int outStride,
                    const std::vector<uint8_t>& k, int norm, int alphaIdx, bool flipped)
{
  const int n = int(k.size());
  for (int i = 0; i < rows; ++i)
  {
    const int srcRow = flipped ? rows - 1 - i : i;
    const uint8_t* row = in + size_t(srcRow) * size_t(inStride);
    auto at = [row, alphaIdx](int x) { return row[size_t(x) * 4 + size_t(alphaIdx)]; };
    // Run of equal values ending at the newest tap (j + n - 1), capped at
    // 2n + 1: inside a flat stretch the sum equals the value itself.
    int run = 0;
    for (int j = 0; j < len; ++j)
    {
      const int newest = j + n - 1;
      if (newest < len) run = (newest > 0 && at(newest) == at(newest - 1)) ? std::min(run + 1, 2 * n + 1) : 1;
      if (run >= 2 * n + 1 && j - (n - 1) >= 0 && newest < len)
      {
        uint8_t* px = out + size_t(j) * size_t(outStride) + size_t(i) * 4;
        px[0] = px[1] = px[2] = px[3] = 0;
        px[alphaIdx] = at(j);
        continue;
      }
      long sum = long(k[0]) * row[size_t(j) * 4 + size_t(alphaIdx)];
      for (int t = 1; t < n; ++t)
      {
        if (j - t >= 0) sum += long(k[size_t(t)]) * row[size_t(j - t) * 4 + size_t(alphaIdx)];
        if (j + t < len) sum += long(k[size_t(t)]) * row[size_t(j + t) * 4 + size_t(alphaIdx)];
      }
      uint8_t* px = out + size_t(j) * size_t(outStride) + size_t(i) * 4;
      px[0] = px[1] = px[2] = px[3] = 0;
      px[alphaIdx] = uint8_t(std::min<long>(255, norm > 0 ? sum / norm : 0));
    }
  }
}

int RoundUp8(int n) { return (n + 7) / 8 * 8; }

} // namespace

std::vector<uint8_t> ShadowKernel(float blurSize, float scale, int* norm)
{
  const double blur = std::max(1.0, double(blurSize) * double(scale) + 1.0);
  const double c = 4.5 / (blur * blur);
  const int n = int(std::ceil(blur));
  std::vector<uint8_t> k(size_t(std::max(1, n)));
  for (int i = 0; i < int(k.size()); ++i) k[size_t(i)] = uint8_t(std::lround(255.0 * std::exp(-double(i) * i * c)));
  int sum = k[0];
  for (size_t i = 1; i < k.size(); ++i) sum += 2 * k[i];
  if (norm) *norm = sum;
  return k;
}

void IGfx::ApplyLayerShadow(ILayerPtr& layer, const IDropShadow& shadow)
{
  if (!layer || !layer->GetAPIBitmap()) return;
  HeapBuffer first(HeapBuffer::PageGranularity);
  ReadLayerPixels(layer, first);
  if (first.Size() <= 0 || !first.Get()) return;
  const APIBitmap* bitmap = layer->GetAPIBitmap();
  const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
  if (w <= 0 || h <= 0) return;
  const int rowBytes = first.Size() / h;
  if (rowBytes < w * 4) return;
  int norm = 0;
  const std::vector<uint8_t> k = ShadowKernel(shadow.mBlurSize, bitmap->GetScale() * bitmap->GetDrawScale(), &norm);
  // The transposed image is h pixels wide: its rows get their own padded
  // stride so no write lands outside the second buffer.
  const int tStride = 4 * RoundUp8(h);
  std::vector<uint8_t> second(size_t(tStride) * size_t(w), 0);
  const int alphaIdx = AlphaByteIndex();
  BlurTransposed(first.Bytes(), rowBytes, h, w, second.data(), tStride, k, norm, alphaIdx, BitmapsAreFlipped());
  BlurTransposed(second.data(), tStride, w, h, first.Bytes(), rowBytes, k, norm, alphaIdx, false);
  if (BitmapsAreFlipped())
  {
    // The first pass read from the bottom; put rows back in the bitmap's order.
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int y = 0; y < h / 2; ++y)
    {
      uint8_t* a = first.Bytes() + size_t(y) * rowBytes;
      uint8_t* b = first.Bytes() + size_t(h - 1 - y) * rowBytes;
      std::copy(a, a + rowBytes, row.begin());
      std::copy(b, b + rowBytes, a);
      std::copy(row.begin(), row.end(), b);
    }
  }
  CompositeShadow(layer, first.Bytes(), shadow);
}

} // namespace ikit::igfx
