// VELMOR::DataDrawer: paints a buffer of samples as a waveform through the
// horizontal view of a DataPixelBridge (the devices' oscillograms, the work
// area's view port, the range selector's sample view). It redraws only when
// something it watches changed, draws into an offscreen layer limited to the
// visible span, and looks each column up in a MinMaxPyramid so that a
// zoomed-out view of a long buffer costs about its width in pixels.
// DrawData draws any vector of samples straight into a rectangle (the
// sampler's device-list preview).
//
// Owner's order of calls: construct; set Bridge, Data, the rectangle (Bind,
// or the fields), the watched owner flag and WaveColor; whenever the samples
// change, SetData and set Redraw; on every paint, CheckChanged, then Render.
// Both drawings put +1 at the top.
//
// Thread: ui. Owns its pyramid and column buffers; the hub, bridge, data and
// watched values belong to the owner and must outlive the drawer's use.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/IRECT.h"
#include "foundation/VelmorColor.h"
#include "graphics/IBlend.h"
#include "widgets/MinMaxPyramid.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

class Hub;
class DataPixelBridge;

class DataDrawer {
 public:
  using IRECT = ikit::igfx::IRECT;
  using IBlend = ikit::igfx::IBlend;
  using IGfx = ikit::igfx::IGfx;
  // (graphics, layer rectangle, layer blend, colour or null)
  using DrawFunction = std::function<void(IGfx*, IRECT&, const IBlend&, ikit::igfx::IColor*)>;

  // One column of a drawing: its x and the extremes of its samples.
  struct Column {
    float x = 0.f;
    float min = 0.f;
    float max = 0.f;
  };

  // Remembers a watched value and tells whether it changed since the last
  // look (bit for bit, so a NaN that stays NaN is no change).
  template <class T>
  struct Watch {
    const T* Watched = nullptr;
    T Last{};
    void Point(const T* value) {
      Watched = value;
      Last = value != nullptr ? *value : T{};
    }
    bool Check() {
      if (Watched == nullptr) return false;
      const T now = *Watched;
      const bool changed = !SameBits(now, Last);
      Last = now;
      return changed;
    }
    static bool SameBits(const T& a, const T& b) {
      if constexpr (std::is_same_v<T, float>) return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
      else return a == b;
    }
  };

  DataDrawer();
  DataDrawer(const DataDrawer&) = delete;
  DataDrawer& operator=(const DataDrawer&) = delete;

  // Stores the hub and the rectangle, aims the watches at the drawer's own
  // outline mode, gain and the debug switch, and sets the blends.
  void Bind(VELMOR::Hub* hub, const IRECT& rect);
  // Sets Redraw when a watched value, the watched rectangle or (for short
  // data) the owner's short-data value changed. Call before every Render.
  void CheckChanged();
  // Draws once after a change: a layer over the visible span of the view
  // within Rect, filled by DrawCallback and painted with LayerBlend.
  void Render(IGfx& g);
  // Rebuilds the pyramid from the samples. From the drawer's own Data it is
  // built when the drawer next draws (a drawer that never draws, as without
  // an editor, holds none); the old one is freed at once.
  void SetData(const std::vector<double>& samples);
  // The samples as vertical strokes of their column extremes, 4 columns per
  // pixel, into an offscreen layer over `rect`, filled to the centre line.
  void DrawData(IGfx& g, const IRECT& rect, const std::vector<double>& samples, const ikit::igfx::IPattern& pattern,
                const IBlend& blend);
  // The waveform pass: columns over drawRect (see ComputeColumns), then
  // vertical segments (zoomed far in or far out) or an envelope. centreY of
  // -1 means the rect's centre fraction.
  void DrawWaveform(IGfx& g, const IRECT& drawRect, bool filled, float centreY = -1.f);

  // Fills WavePoints for drawRect: 2 columns per pixel (4 from 200 samples
  // per pixel on), each the extremes of its samples, from the pyramid when
  // it holds the data, else folded directly. False when there is nothing
  // to draw.
  bool ComputeColumns(const IRECT& drawRect);
  // Samples per pixel of the bridge's current view; 0 without a view.
  double SamplesPerPixel() const;
  // The height of a value: centre line, gain, top and bottom value; clamped
  // to the rectangle's top and bottom.
  float ValueToY(double value, float centreY, const IRECT& clampTo) const;

  VELMOR::Hub* Hub = nullptr;
  DataPixelBridge* Bridge = nullptr;
  const int32_t* ShortDataSource = nullptr;  // read only while short-data mode is on
  IRECT Rect;
  const IRECT* WatchedRect = &Rect;
  IRECT RectCopy;
  const std::vector<double>* Data = nullptr;
  int32_t ShortDataThresholdMs = 2000;
  bool ShortDataWatch = false;
  float CenterFraction = 0.5f;  // centre line, from the rect's top, as a fraction of its height
  double TopValue = 1.0;        // drawn half the height above the centre line
  double BottomValue = -1.0;    // drawn half the height below it
  float ZoomedInSpan = 0.33f;   // share of a column folded when zoomed in without a pyramid
  bool OutlineMode = false;     // false: columns reach the centre line (filled look)
  float Gain = 1.f;
  VelmorColor WaveColor{ikit::igfx::IColor(255, 255, 127, 0)};
  IBlend FirstBlend{ikit::igfx::kBlendDefault, 1.f};   // owners' setting; not read here
  IBlend SecondBlend{ikit::igfx::kBlendDefault, 0.3f};  // owners' setting; not read here
  IBlend LayerBlend{ikit::igfx::kBlendDefault, 1.f};  // paints the finished layer (owners fade with its weight)
  bool Redraw = false;
  Watch<bool> OwnerFlag;  // the owner's own change flag
  bool ShortDataMode = false;
  Watch<bool> DebugWatch;
  Watch<bool> OutlineWatch;
  Watch<float> GainWatch;
  int32_t ShortDataValue = 0;
  std::vector<Column> DataPoints;  // the columns of the last DrawData
  std::vector<Column> WavePoints;  // the columns of the last waveform pass
  MinMaxPyramid Pyramid;
  DrawFunction DrawCallback;

  // Settings of the drawer's owners (the device frames and the view ports)
  // that the drawer itself never reads; they live here so that every owner
  // finds them with its drawer. Bind gives the first three their bound values.
  struct OwnerSettings {
    bool Bound = false;                 // cleared by Bind
    std::array<int32_t, 2> Modes{0, 0};  // 2 and 1 after Bind
    float LineWidth = 1.f;        // the owners copy the global oscillogram line
    float SecondLineWidth = 1.f;  // widths into these two
    bool OwnerDrawn = false;      // the view ports and the devices set it
    const bool* OwnerFlagSource = nullptr;  // the owners point it at the flag OwnerFlag watches
  } Kept;

 private:
  void DrawSegments(IGfx& g, const IRECT& drawRect, float cy, bool filled, float strokeWidth);
  void DrawEnvelope(IGfx& g, const IRECT& drawRect, float cy, bool filled, float strokeWidth);
  void BuildPyramid(const std::vector<double>& samples);
  bool mPyramidPending = false;  // Data's pyramid is built at the next draw
};

}  // namespace VELMOR
