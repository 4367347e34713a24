// DecibelScale: labels the level of the work area's waveform along the
// right edge of its view in decibels, on a logarithmic axis. One-sided, the
// centre line is minus infinity (drawn "-" and an infinity sign) and labels
// grow in 2 dB steps towards the edges, where amplitude 1 (0 dB) lies
// RangeFactor times half the height from the centre; two-sided, the centre
// is 0 dB. The owner sets Rect before each draw and draws labels and lines
// in separate passes (from different layers).
// Thread: ui. Owns its tick lists; the hub and the icon are observed.
#pragma once

#include "foundation/IColor.h"
#include "foundation/IRECT.h"
#include "foundation/IText.h"
#include "graphics/IBlend.h"
#include "planes/ImageManager.h"
#include "widgets/ScaleTicks.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

class Hub;

class DecibelScale {
 public:
  // Stores the hub and asks its image manager for the infinity icon.
  void Init(VELMOR::Hub* hub);
  // Nothing for a rect at most 1 pixel wide or high.
  void Draw(ikit::igfx::IGfx& g, bool labels, bool lines);
  float PixelToDecibel(float y) const;
  float DecibelToPixel(float dB, bool upper) const;
  // Rebuilds both lists for the current rect (Draw does it first).
  void UpdateTicks();

  VELMOR::Hub* Hub = nullptr;
  ikit::igfx::IColor TickColor{255, 127, 127, 127};
  ikit::igfx::IColor ZeroColor{255, 255, 255, 255};
  float TickThicknessFactor = 0.5f;  // times 0.05 size units
  float ZeroThicknessFactor = 1.f;
  ikit::igfx::IText Text{20.f, ikit::igfx::IColor(255, 255, 255, 255), "Roboto-Regular", ikit::igfx::kAlignNear,
                         ikit::igfx::kVAlignMiddle};
  float LabelWidth = 200.f;  // W
  ikit::igfx::IBlend TickBlend{ikit::igfx::kBlendDefault, 1.f};
  ikit::igfx::IBlend ZeroBlend{ikit::igfx::kBlendDefault, 1.f};
  ikit::igfx::IBlend LabelBlend{ikit::igfx::kBlendDefault, 1.f};
  bool DrawInfinityIcon = true;
  bool TwoSided = false;
  float CenterFraction = 0.5f;
  float RangeFactor = 2.f;  // f
  ikit::igfx::IRECT Rect;
  ImageManager::Image* Icon = nullptr;  // "lemniskate.svg"
  ScaleTickList Upper;
  ScaleTickList Lower;

 private:
  float CentreY() const { return Rect.T + Rect.H() * CenterFraction; }
  float LabelHeight() const { return ScaleLabelHeight(LabelWidth); }
  ikit::igfx::IRECT LabelRect(float y) const;
  static ikit::igfx::IRECT TextRect(const ikit::igfx::IRECT& label, float width);
  ScaleTick FirstTick(bool upper) const;
  float Range() const;
  ScaleTickStyle TickStyle(bool labels, bool lines) const;
};

}  // namespace VELMOR
