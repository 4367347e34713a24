// IBlend: a blend method code (0 = normal source-over; the renderer maps the others) and an
// opacity weight kept within 0 ... 1. Thread: any (plain value type). Owns nothing.
#pragma once

namespace ikit::igfx {

// Method codes as the renderer maps them; these are the ones drawing code names.
constexpr int kBlendDefault = 0;         // source over
constexpr int kBlendDestinationIn = 5;   // keeps what lies under the source's ink (masks)
constexpr int kBlendDestinationOut = 6;  // clears what lies under the source's ink
constexpr int kBlendAdditive = 8;        // adds source and destination

struct IBlend
{
  int mMethod = kBlendDefault;
  float mWeight = 1.f;

  constexpr IBlend() = default;
  // Out-of-range weights are clamped; a NaN weight stays NaN (no comparison holds for it).
  constexpr IBlend(int method, float weight)
    : mMethod(method), mWeight(weight < 0.f ? 0.f : (weight > 1.f ? 1.f : weight)) {}
};

} // namespace ikit::igfx
