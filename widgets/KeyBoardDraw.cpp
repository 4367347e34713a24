// Drawing of the on-screen keyboard: the keys in two passes (white, then
// black) clipped to rounded corners, the pressed keys over the frequency
// grid, the grid lines with their labels, and the shading at both ends.
// Keys that lie wholly outside the drawing area are skipped in every pass.
// Thread: ui (inside a paint). Owns nothing; the layers it begins are
// released before it returns.
#include <algorithm>
#include <cmath>

#include "foundation/ColorFunctions.h"
#include "foundation/PitchText.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "planes/RectHelpers.h"
#include "widgets/KeyBoard.h"
#include "widgets/KeyBoardLayout.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IFillStyle;
using ikit::igfx::IGfx;
using ikit::igfx::ILayerPtr;
using ikit::igfx::IText;

namespace {

constexpr float kGolden = 1.618033988749895f;
constexpr int kBlendDestinationOut = 6;

struct GridMark {
  double Hz;
  const char* Label;
};
constexpr GridMark kGridMarks[] = {{16, "16"},     {32, "32"},   {64, "64"},   {128, "128"},
                                   {256, "256"},   {512, "512"}, {1024, "1k"}, {2048, "2k"},
                                   {4096, "4k"},   {8192, "8k"}, {16384, "16k"}};

bool IsSet(const IColor& c) { return !(c == KeyBoard::kUnsetColor); }

IRECT Normalised(const IRECT& r) {
  return IRECT(std::min(r.L, r.R), std::min(r.T, r.B), std::max(r.L, r.R), std::max(r.T, r.B));
}

bool Overlaps(const IRECT& a, const IRECT& b) { return a.L < b.R && a.R > b.L && a.T < b.B && a.B > b.T; }

float Shorter(const IRECT& r) { return std::min(r.W(), r.H()); }

IColor Opaque(IColor c) {
  c.A = 255;
  return c;
}

void FillKey(IGfx& g, const IColor& color, const IRECT& r, int orientation, float radius) {
  const KeyCorners k = FreeEndCorners(orientation, radius);
  g.FillRoundRect(color, r, k.TopLeft, k.TopRight, k.BottomLeft, k.BottomRight);
}

// A white key narrowed across the keyboard by min(0.1 x its shorter side, 1),
// leaving a gap between neighbours.
IRECT WithGap(const IRECT& r, int orientation) {
  const float d = std::min(0.1f * Shorter(r), 1.f);
  if (orientation == 0 || orientation == 180) return IRECT(r.L + d / 2.f, r.T, r.R - d / 2.f, r.B);
  return IRECT(r.L, r.T + d / 2.f, r.R, r.B - d / 2.f);
}

}  // namespace

void KeyBoard::DrawKeys(IGfx& g, const IRECT& r, int angle, bool uniform) {
  const IRECT clip = Normalised(r).Intersect(ContentRectOf(Hub));
  if (clip.W() <= 0.f || clip.H() <= 0.f) return;
  g.BeginLayer(nullptr, clip, false);
  g.SaveTransform();
  PlaneStyle& style = Settings.Active ? Settings.ActiveStyle : Settings.InactiveStyle;
  const IColor white = style.Shade50.GetColor(), black = style.Shade75.GetColor();
  const IColor pressed = style.Shade150.GetColor(), background = style.Shade200.GetColor();
  g.FillRect(Opaque(background), r);

  const int orientation = KeyOrientation(angle);
  auto colourOf = [&](const Key& key, const IColor& fallback) {
    if (Settings.ShowPressed && key.Pressed && Settings.Active) return IsSet(key.PressedColor) ? key.PressedColor : pressed;
    return IsSet(key.Color) ? key.Color : fallback;
  };
  float lastWhiteSide = 0.f;
  for (const Key& key : Keys) {
    if (IsBlackKey(key.Note)) continue;
    const IRECT k = KeyRect(key.Note, r, angle, uniform);
    if (!Overlaps(k, clip)) continue;
    const float m = Shorter(k);
    lastWhiteSide = m;
    FillKey(g, Opaque(colourOf(key, white)), WithGap(k, orientation), orientation, 0.1f * m * kGolden);
  }
  for (const Key& key : Keys) {
    if (!IsBlackKey(key.Note)) continue;
    const IRECT k = KeyRect(key.Note, r, angle, uniform);
    if (!Overlaps(k, clip)) continue;
    FillKey(g, Opaque(colourOf(key, black)), k, orientation, 0.1f * lastWhiteSide * kGolden);
  }
  g.RestoreTransform();
  ILayerPtr keys = g.EndLayer();
  PaintRoundedClip(g, keys, clip, Shorter(clip) * kGolden / 20.f);
}

void KeyBoard::DrawPressed(IGfx& g, const IRECT& r, int angle, bool uniform) {
  if (!Settings.ShowPressed || !Settings.Active) return;
  PlaneStyle& style = Settings.Active ? Settings.ActiveStyle : Settings.InactiveStyle;
  const IColor pressed = style.Shade150.GetColor();
  const IRECT area = Normalised(r).Intersect(ContentRectOf(Hub));
  auto colourOf = [&](const Key& key) { return IsSet(key.PressedColor) ? key.PressedColor : pressed; };
  const int orientation = KeyOrientation(angle);

  if (uniform) {
    for (const Key& key : Keys) {
      const IRECT k = KeyRect(key.Note, r, angle, true);
      if (key.Pressed && Overlaps(k, area)) g.FillRect(colourOf(key), k);
    }
    return;
  }
  // Without a view the highlight covers the keyboard's own rectangle.
  const IRECT data = View != nullptr ? View->GetDataRect(false) : Normalised(r);
  if (data.W() > 0.f && data.H() > 0.f) {
    g.BeginLayer(nullptr, data, false);
    for (const Key& key : Keys) {
      if (!key.Pressed || IsBlackKey(key.Note)) continue;
      const IRECT k = KeyRect(key.Note, r, angle, false);
      FillKey(g, colourOf(key), WithGap(k, orientation), orientation, 0.1f * Shorter(k) * kGolden);
    }
    ILayerPtr whites = g.EndLayer();
    g.BeginLayer(nullptr, data, false);
    for (size_t i = 0; i < Keys.size(); ++i) {
      if (!Keys[i].Pressed || IsBlackKey(Keys[i].Note)) continue;
      for (size_t j : {i - 1, i + 1}) {  // i - 1 wraps past the end for the first key
        if (j >= Keys.size() || !IsBlackKey(Keys[j].Note)) continue;
        const IRECT k = KeyRect(Keys[j].Note, r, angle, false);
        FillKey(g, IColor(255, 0, 0, 0), k, orientation, 0.1f * Shorter(k) * kGolden);
      }
    }
    ILayerPtr neighbours = g.EndLayer();
    g.BeginLayer(nullptr, data, false);
    if (whites) g.PaintLayer(whites, nullptr);
    const IBlend cut(kBlendDestinationOut, 1.f);
    if (neighbours) g.PaintLayer(neighbours, &cut);
    ILayerPtr composed = g.EndLayer();
    if (composed) g.PaintLayer(composed, nullptr);
  }
  for (const Key& key : Keys) {
    if (!key.Pressed || !IsBlackKey(key.Note)) continue;
    const IRECT k = KeyRect(key.Note, r, angle, false);
    if (Overlaps(k, area)) FillKey(g, colourOf(key), k, orientation, 0.1f * Shorter(k) * kGolden);
  }
}

void KeyBoard::DrawGrid(IGfx& g, const IRECT& r) {
  const float t = std::max(0.07f * Shorter(r), SizeUnitOf(Hub, 0.35f));
  const float d = 0.25f * t;
  const IColor lineColour = Settings.GridLineColor.GetColor();
  IText label(t, lineColour, "Roboto-Regular", ikit::igfx::kAlignNear, ikit::igfx::kVAlignBottom);
  const IBlend blend = (Settings.Active ? Settings.ActiveStyle : Settings.InactiveStyle).Blend;
  const float thickness = SizeUnitOf(Hub, 0.02f);
  const double lowest = A4() / 32.0 * std::pow(2.0, (First() - 0.5 - 9.0) / 12.0);
  const double highest = A4() / 32.0 * std::pow(2.0, (Last() + 0.5 - 9.0) / 12.0);
  const int a = Settings.Angle;
  const bool horizontalLines = (a > 45 && a < 135) || (a >= 226 && a <= 314);
  for (const GridMark& mark : kGridMarks) {
    if (mark.Hz < lowest || mark.Hz > highest) continue;
    const float f = static_cast<float>(FrequencyToPosition(mark.Hz));
    if (horizontalLines) {
      const float y = r.B - f * r.H();
      g.DrawLine(lineColour, r.L, y, r.R, y, &blend, thickness);
      g.BackendDrawText(label, mark.Label, IRECT(r.L + d, y - t - d, r.R - d, y - d), &blend);
    } else {
      const float x = r.L + f * r.W();
      g.DrawLine(lineColour, x, r.T, x, r.B, &blend, thickness);
      g.BackendDrawText(label, mark.Label, IRECT(x + d, r.T + d, x + d + 3.f * t, r.T + d + t), &blend);
    }
  }
}

void KeyBoard::Draw(IGfx& g, const IRECT& planeRect) {
  IRECT r = planeRect;
  if (View != nullptr) {
    const IRECT data = View->GetDataRect(true);
    if (View->Horizontal) {
      r.L = data.L;
      r.R = data.R;
    } else {
      r.T = data.T;
      r.B = data.B;
    }
  }
  DrawKeys(g, r, Settings.Angle, Settings.Uniform);
  if (Settings.FrequencyGrid) {
    g.PathClear();
    g.AddRectToPath(r);
    g.PathFill(OrientedColor(Settings.GridBackColor, r), IFillStyle());
    DrawPressed(g, r, Settings.Angle, Settings.Uniform);
    DrawGrid(g, r);
  }
  if (Settings.Shading) {
    const IColor shade(40, 0, 0, 0), clear(0, 0, 0, 0);
    g.PathClear();
    g.AddRectToPath(planeRect);
    g.PathFill(MultiColorGradient({shade, clear, clear, shade}, static_cast<float>(Settings.Angle) - 1.f, planeRect),
               IFillStyle());
  }
}

}  // namespace VELMOR
