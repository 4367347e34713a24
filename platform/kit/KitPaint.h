// Paint of the 2D kit: how a draw covers pixels (fill or stroke, stroke
// geometry, dashes), which colour or shader it uses, the blend mode, and the
// optional blur mask filter and drop-shadow image filter.
// Thread: any (a value). Shares its shader.
#pragma once

#include <vector>

#include "platform/kit/KitGeometry.h"
#include "platform/kit/KitShader.h"

namespace kit {

enum class BlendMode {
  Clear, Src, Dst, SrcOver, DstOver, SrcIn, DstIn, SrcOut, DstOut, SrcATop, DstATop, Xor, Plus
};
enum class PaintStyle { Fill, Stroke };
enum class StrokeCap { Butt, Round, Square };
enum class StrokeJoin { Miter, Round, Bevel };

// Gaussian blur of a draw's coverage (the kit's "normal" blur style);
// sigma in local units when respectMatrix, else device pixels.
struct BlurMask {
  float sigma = 0.f;
  bool respectMatrix = true;
};

// Shadow of an image drawn with the filter: the image's alpha blurred by
// sigma, offset by (dx, dy), tinted by color; shadowOnly leaves the image out.
struct DropShadow {
  float dx = 0.f, dy = 0.f, sigmaX = 0.f, sigmaY = 0.f;
  Color color = kBlack;
  bool shadowOnly = false;
};

// Alternating on/off lengths (an even count) starting `phase` into the pattern.
struct Dash {
  std::vector<float> intervals;
  float phase = 0.f;
};

struct SamplingOptions {
  bool linear = true;   // bilinear filtering, else nearest
  bool mipmaps = true;  // better minification when shrinking
};

class Paint {
 public:
  bool antiAlias = true;
  Color color = kBlack;
  // Multiplies the colour's (or shader's) alpha; 0..1.
  float alpha = 1.f;
  BlendMode blend = BlendMode::SrcOver;
  PaintStyle style = PaintStyle::Fill;
  float strokeWidth = 1.f;
  StrokeCap cap = StrokeCap::Butt;
  StrokeJoin join = StrokeJoin::Miter;
  float miterLimit = 4.f;
  ShaderPtr shader;
  bool hasDash = false;
  Dash dash;
  bool hasBlurMask = false;
  BlurMask blurMask;
  bool hasDropShadow = false;
  DropShadow dropShadow;

  void SetColor(Color c) { color = c; }
  void SetAlphaF(float a) { alpha = a < 0.f ? 0.f : (a > 1.f ? 1.f : a); }
  void SetDash(std::vector<float> intervals, float phase) {
    hasDash = !intervals.empty();
    dash.intervals = std::move(intervals);
    dash.phase = phase;
  }
  void SetBlurMask(float sigma, bool respectMatrix = true) {
    hasBlurMask = sigma > 0.f;
    blurMask = {sigma, respectMatrix};
  }
  void SetDropShadow(const DropShadow& s) {
    hasDropShadow = true;
    dropShadow = s;
  }
};

}  // namespace kit
