// The two mappings between curve coordinates (x and value, 0 to 1) and the
// pixels of the curve's editor: the x axis runs through a data bridge (the
// shared zoomable time axis of a work area) or across the view rectangle,
// optionally warped logarithmically; the value axis runs from the view's
// bottom up, through the visible value range.
// Thread: ui. Owns nothing: the bridge is the owner's and must outlive its
// binding (unbind it with SetDataBridge(nullptr, 0, 1)).
#pragma once

#include "foundation/IRECT.h"

namespace VELMOR {

// What a curve needs of the work area's data bridge. Positions are the
// bridge's normalised data positions (0 its data's start, 1 its end).
class CurveDataBridge
{
public:
  virtual ~CurveDataBridge() = default;
  virtual double DataToPixel(double position) const = 0;
  virtual double PixelToData(float pixelX) const = 0;
  // Length of the bridge's data in samples.
  virtual int DataSizeSamples() const = 0;
};

class CurveAxes
{
public:
  virtual ~CurveAxes() = default;

  // The x axis may be shown logarithmically (both flags on warps it).
  bool LogScaleSwitchable = false;
  bool LogScale = false;
  // The part of the bridge's data range that the curve occupies.
  double DataRangeStart = 0.0;
  double DataRangeEnd = 1.0;
  // The visible value range.
  double ViewMinY = 0.0;
  double ViewMaxY = 1.0;

  void SetDataBridge(const CurveDataBridge* bridge, float start, float end);
  const CurveDataBridge* DataBridge() const { return mBridge; }
  // The length a curve's text stores, and scales a stored curve by, while
  // no bridge is bound: the axis the curve spans in its model (its chain's
  // kick, the EQ's frequency steps), which an editor's bridge has the same
  // length as; null: none (the text stores none). It must outlive the curve.
  void SetLengthSource(const CurveDataBridge* source) { mLengthSource = source; }
  // The bound bridge, else the length source: whose length the text keeps.
  const CurveDataBridge* LengthBridge() const { return mBridge != nullptr ? mBridge : mLengthSource; }

  // The pixel rectangle the curve is drawn in. The model alone uses the
  // rectangle set here (the unit square until set); an editor returns its
  // plane's rectangle.
  virtual ikit::igfx::IRECT ViewRect() const { return mViewRect; }
  void SetViewRect(const ikit::igfx::IRECT& rect) { mViewRect = rect; }

  float XPercToPixel(double x) const;
  // Not clamped; with the warp the exact inverse of XPercToPixel's warp.
  double PixelToXPerc(float px) const;
  // Like PixelToXPerc without the warp and without the clamp to the data size.
  double PixelToChainX(float px) const;
  float YPercToPixel(double y) const;
  // Single-precision results: values set from the mouse carry them.
  double PixelToYPerc(float py) const;

  // The logarithmic warp of the x axis and its inverse; 0 and 1 stay.
  static double WarpX(double x);
  static double UnwarpX(double t);

private:
  bool Warped() const { return LogScale && LogScaleSwitchable; }
  double PixelToAxis(float px, bool clampToData) const;

  const CurveDataBridge* mBridge = nullptr;
  const CurveDataBridge* mLengthSource = nullptr;
  ikit::igfx::IRECT mViewRect{0.f, 0.f, 1.f, 1.f};
};

} // namespace VELMOR
