// Gradient shader construction and colour lookup of the 2D kit.
// Thread: any. Owns nothing beyond the shader values.
#include "platform/kit/KitShader.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// Builds gradient values and looks up their colour at a gradient parameter. The radial and sweep
// makers go through MakeLinear, passing the centre as both end points, and then set their kind and
// their own fields, so the stops are prepared in one place. ColorAt depends on that preparation:
// at least two colours, one position for each, held to 0..1 and never decreasing.
std::vector<float> EvenPositions(size_t n) {
  std::vector<float> p(n);
  for (size_t i = 0; i < n; ++i) p[i] = n > 1 ? float(i) / float(n - 1) : 0.f;
  return p;
}

// Changes both vectors in place and hands s back untouched, so it has to run before they are moved
// into the shader. A wrong count discards the given positions altogether. Positions 0.5, 0.2, 1
// become 0.5, 0.5, 1.
std::shared_ptr<Shader> Fill(std::shared_ptr<Shader> s, std::vector<Color>& colors, std::vector<float>& positions) {
  if (positions.size() != colors.size()) positions = EvenPositions(colors.size());
  // Positions never run backwards: a smaller one takes its predecessor's value.
  for (size_t i = 0; i < positions.size(); ++i) {
    positions[i] = std::clamp(positions[i], 0.f, 1.f);
    if (i > 0) positions[i] = std::max(positions[i], positions[i - 1]);
  }
  return s;
}

}  // namespace

std::shared_ptr<Shader> Shader::MakeLinear(Point p0, Point p1, std::vector<Color> colors, std::vector<float> positions,
                                           TileMode mode, const Matrix* localMatrix) {
  if (colors.size() < 2) return nullptr;
  auto s = std::make_shared<Shader>();
  Fill(s, colors, positions);
  s->mKind = Kind::Linear;
  s->mColors = std::move(colors);
  s->mPositions = std::move(positions);
  s->mTile = mode;
  s->mP0 = p0;
  s->mP1 = p1;
  if (localMatrix) s->mLocal = *localMatrix;
  return s;
}

std::shared_ptr<Shader> Shader::MakeRadial(Point center, float radius, std::vector<Color> colors,
                                           std::vector<float> positions, TileMode mode, const Matrix* localMatrix) {
  // Tested here too because MakeLinear returns null for too few colours and its result is
  // dereferenced below.
  if (colors.size() < 2) return nullptr;
  auto s = MakeLinear(center, center, std::move(colors), std::move(positions), mode, localMatrix);
  s->mKind = Kind::Radial;
  s->mRadius = radius;
  return s;
}

std::shared_ptr<Shader> Shader::MakeSweep(Point center, std::vector<Color> colors, std::vector<float> positions,
                                          TileMode mode, float startDeg, float endDeg, const Matrix* localMatrix) {
  if (colors.size() < 2) return nullptr;
  auto s = MakeLinear(center, center, std::move(colors), std::move(positions), mode, localMatrix);
  s->mKind = Kind::Sweep;
  s->mStartDeg = startDeg;
  s->mEndDeg = endDeg;
  return s;
}

Color Shader::ColorAt(double t) const {
  switch (mTile) {
    case TileMode::Clamp: t = std::clamp(t, 0.0, 1.0); break;
    case TileMode::Repeat: t = t - std::floor(t); break;
    case TileMode::Mirror: {
      // The pattern has a period of 2 and is even around 0: t = 1.25 gives 0.75, and t = -0.25
      // gives 0.25.
      double m = std::fmod(std::fabs(t), 2.0);
      t = m > 1.0 ? 2.0 - m : m;
      break;
    }
    case TileMode::Decal:
      if (t < 0.0 || t > 1.0) return kTransparent;
      break;
  }
  const size_t n = mColors.size();
  if (t <= mPositions[0]) return mColors[0];
  if (t >= mPositions[n - 1]) return mColors[n - 1];
  // Stops at the first position not below t, so exactly on a hard edge (two equal positions) the
  // earlier colour is returned.
  size_t i = 1;
  while (i < n - 1 && t > mPositions[i]) ++i;
  const double span = mPositions[i] - mPositions[i - 1];
  const double f = span > 0 ? (t - mPositions[i - 1]) / span : 1.0;
  const Color a = mColors[i - 1], b = mColors[i];
  // The subtraction is done in double because unsigned channels would wrap when y is smaller than
  // x.
  auto mix = [f](unsigned x, unsigned y) { return unsigned(std::lround(x + (double(y) - double(x)) * f)); };
  return ColorARGB(mix(ColorA(a), ColorA(b)), mix(ColorR(a), ColorR(b)), mix(ColorG(a), ColorG(b)),
                   mix(ColorB(a), ColorB(b)));
}

}  // namespace kit
