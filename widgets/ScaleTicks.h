// The tick lists of the decibel and gain scales and how both draw them: a
// tick is a height and a value in decibels; each list is drawn from its
// start tick outwards in both directions, skipping a label that would
// overlap the last one drawn.
// Thread: ui (inside the owners' draw callbacks). Owns nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/IColor.h"
#include "foundation/IRECT.h"
#include "foundation/IText.h"
#include "graphics/IBlend.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

struct ScaleTick {
  float y = 0.f;
  float dB = 0.f;
};

struct ScaleTickList {
  std::vector<ScaleTick> Ticks;
  int32_t Start = 0;
  void Clear() {
    Ticks.clear();
    Start = 0;
  }
};

// What one scale's ticks look like and where they go.
struct ScaleTickStyle {
  ikit::igfx::IColor TickColor;
  ikit::igfx::IColor ZeroColor;
  float TickThickness = 1.f;
  float ZeroThickness = 1.f;
  ikit::igfx::IBlend TickBlend;
  ikit::igfx::IBlend ZeroBlend;
  ikit::igfx::IBlend LabelBlend;      // for tick labels
  ikit::igfx::IBlend ZeroLabelBlend;  // for the "0" label
  ikit::igfx::IText Text;
  bool Lines = true;
  bool Labels = true;
  bool SkipOutside = false;       // skip a tick whose label is not inside Bounds
  bool VerticalOverlapOnly = false;
  ikit::igfx::IRECT Bounds;
  float LineEndX = 0.f;  // ticks run from Bounds.L to here
  std::function<ikit::igfx::IRECT(float y)> LabelRect;
  std::function<ikit::igfx::IRECT(const ikit::igfx::IRECT& label)> TextRect;
};

// The label height of a scale whose label width is W: W / (1.6 * golden ratio).
constexpr float ScaleLabelHeight(float width) { return width / 2.588854381999832f; }

// Draws a list: from its start tick down to the first, then from the one
// after the start up to the last.
void DrawScaleTicks(ikit::igfx::IGfx& g, const ScaleTickList& list, const ScaleTickStyle& style);

// A random opaque colour for the debug outlines.
ikit::igfx::IColor RandomOpaqueColour();

}  // namespace VELMOR
