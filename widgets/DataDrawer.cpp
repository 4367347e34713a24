// DataDrawer: binding, change watching, rendering into a layer and the
// pyramid; the drawing passes live in DataDrawerPaths.cpp.
// Thread: ui. Owns its pyramid and buffers.
#include "widgets/DataDrawer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/SyncEngine.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "widgets/DebugDraw.h"

namespace VELMOR {

DataDrawer::DataDrawer() {
  // The callback captures this, so it stays tied to the drawer that built it; the deleted copy
  // operations keep it from reaching a second one.
  DrawCallback = [this](IGfx* g, IRECT& rect, const IBlend&, ikit::igfx::IColor*) {
    if (g == nullptr) return;
    IRECT drawRect = rect;
    // Horizontally the layer is cut down to the master plane, but vertically the plane's full
    // extent replaces it. The heights are therefore clamped to the plane, while their scale still
    // comes from Rect.
    if (Hub != nullptr && Hub->Master != nullptr) {
      const IRECT& master = Hub->Master->Plane.Rect();
      drawRect.L = std::max(drawRect.L, master.L);
      drawRect.R = std::min(drawRect.R, master.R);
      drawRect.T = master.T;
      drawRect.B = master.B;
    }
    DrawWaveform(*g, drawRect, !OutlineMode);
  };
}

void DataDrawer::Bind(VELMOR::Hub* hub, const IRECT& rect) {
  Hub = hub;
  Rect = rect;
  WatchedRect = &Rect;
  RectCopy = Rect;
  // Point also stores the current value, so binding by itself does not count as a change and
  // leaves Redraw as it was.
  OutlineWatch.Point(&OutlineMode);
  DebugWatch.Point(&DebugDrawSwitch);
  GainWatch.Point(&Gain);
  FirstBlend = IBlend(ikit::igfx::kBlendDefault, 1.f);
  SecondBlend = IBlend(ikit::igfx::kBlendDefault, 0.3f);
  LayerBlend = IBlend(ikit::igfx::kBlendDefault, 1.f);
  Kept.Modes = {2, 1};
  Kept.Bound = false;
}

void DataDrawer::CheckChanged() {
  // Every watch takes its new value, so all are checked, not just the first.
  const bool outline = OutlineWatch.Check();
  const bool debug = DebugWatch.Check();
  const bool gain = GainWatch.Check();
  const bool owner = OwnerFlag.Check();
  if (outline || debug || gain || owner) Redraw = true;

  if (WatchedRect != nullptr) {
    const IRECT seen = *WatchedRect;
    const bool moved = seen.L != RectCopy.L || seen.T != RectCopy.T || seen.R != RectCopy.R || seen.B != RectCopy.B;
    RectCopy = seen;
    // A move also ends the watching of an outside rectangle: from here on the drawer compares its
    // own Rect.
    if (moved) {
      Redraw = true;
      WatchedRect = &Rect;
      RectCopy = Rect;
    }
  }

  const double samples = Data != nullptr ? static_cast<double>(Data->size()) : 0.0;
  // Samples divided by samples per millisecond: 48000 samples at 48000 Hz last 1000 ms, which is
  // short under the default threshold of 2000. Missing data counts as 0 ms.
  const double lengthMs = samples / (SyncEngine::SampleRate.load() / 1000.0);
  if (ShortDataWatch && ShortDataThresholdMs >= lengthMs) {
    ShortDataMode = true;
    const int32_t value = ShortDataSource != nullptr ? *ShortDataSource : 0;
    if (value != ShortDataValue) Redraw = true;
    ShortDataValue = value;
  } else {
    ShortDataMode = false;
  }
}

void DataDrawer::Render(IGfx& g) {
  if (!Redraw) return;
  // The request is used up before the checks below, so a call that finds no bridge or no visible
  // span needs a new one to draw later.
  Redraw = false;
  if (Bridge == nullptr) return;
  // std::clamp requires ordered bounds, so a Rect with L and R swapped is sorted first.
  const double lo = std::min(Rect.L, Rect.R);
  const double hi = std::max(Rect.L, Rect.R);
  const double start = std::trunc(std::clamp(Bridge->GetClampedStartPixel(), lo, hi));
  const double end = std::trunc(std::clamp(Bridge->GetClampedEndPixel(), lo, hi));
  IRECT layerRect(static_cast<float>(start), Rect.T, static_cast<float>(end), Rect.B);
  // The negated comparisons also turn away NaN edges.
  if (!(layerRect.R > layerRect.L) || !(layerRect.B > layerRect.T)) return;
  g.BeginLayer(nullptr, layerRect, false, 4);
  if (DrawCallback) DrawCallback(&g, layerRect, LayerBlend, nullptr);
  ikit::igfx::ILayerPtr layer = g.EndLayer();
  if (layer) g.PaintLayer(layer, &LayerBlend);
}

void DataDrawer::SetData(const std::vector<double>& samples) {
  // Compared by address, not by content. The drawer's own Data can wait for ComputeColumns; any
  // other vector is read at once, because no pointer to it is kept, and the pending flag is
  // cleared so that a later draw does not replace its pyramid.
  if (&samples == Data) {
    Pyramid = MinMaxPyramid();
    mPyramidPending = true;
    return;
  }
  mPyramidPending = false;
  BuildPyramid(samples);
}

void DataDrawer::BuildPyramid(const std::vector<double>& samples) {
  // The pyramid counts in int, so samples beyond that range are left out.
  const int n =
      static_cast<int>(std::min<size_t>(samples.size(), static_cast<size_t>(std::numeric_limits<int>::max())));
  Pyramid.Init(n);
  Pyramid.WriteRounded(samples.data(), n);
}

}  // namespace VELMOR
