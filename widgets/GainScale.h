// GainScale: labels the gain axis of the EQ editor in decibels on a linear
// axis around a zero line at the centre fraction of its rect, in steps of 1,
// 3 or 6 dB chosen from the visible range. Range * Zoom decibels lie half the
// rect's height from the zero line. The owner sets the fields and calls Draw
// from its draw callback.
// Thread: ui. Owns its tick lists; the icon is observed (stored for the
// owner, not drawn here).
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

class GainScale {
 public:
  float GainToPixel(float dB) const;
  float PixelToGain(float y) const;
  // The tick step in dB: 1, 3 or 6.
  float Step() const;
  void UpdateTicks();
  void Draw(ikit::igfx::IGfx& g);

  ikit::igfx::IColor TickColor{255, 127, 127, 127};
  ikit::igfx::IColor ZeroColor{255, 255, 255, 255};
  float TickThickness = 0.5f;  // pixels
  float ZeroThickness = 1.f;
  ikit::igfx::IText Text{20.f, ikit::igfx::IColor(255, 255, 255, 255), "Roboto-Regular", ikit::igfx::kAlignNear,
                         ikit::igfx::kVAlignMiddle};
  float LabelWidth = 200.f;  // W
  ikit::igfx::IBlend TickBlend{ikit::igfx::kBlendDefault, 1.f};
  ikit::igfx::IBlend ZeroBlend{ikit::igfx::kBlendDefault, 1.f};
  bool ExtendToVisibleEdge = false;
  float CenterFraction = 0.5f;
  float Zoom = 1.f;
  float Range = 10.f;  // dB
  ikit::igfx::IRECT Rect{0.f, 0.f, 100.f, 100.f};
  ImageManager::Image* Icon = nullptr;
  ScaleTickList Upper;
  ScaleTickList Lower;

 private:
  float CentreY() const { return Rect.T + Rect.H() * CenterFraction; }
  float SafeZoom() const;
  ikit::igfx::IRECT LabelRect(float y) const;
};

}  // namespace VELMOR
