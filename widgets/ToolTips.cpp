// Tooltips: the per-frame resting rule and the drawing of the tip (see the
// header).
// Thread: ui. Owns nothing beyond the tooltip's members.
#include "widgets/ToolTips.h"

#include <algorithm>
#include <vector>

#include "foundation/StringUtils.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/OverlayPlane.h"
#include "widgets/WidgetGeometry.h"
#include "widgets/PlaneNoOps.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;
using ikit::igfx::IText;

namespace {

// Far enough inside the editor that its control keeps being drawn, too small
// to show anything.
constexpr IRECT kHiddenRect(-1.f, -1.f, 1.f, 1.f);
constexpr double kRestSpread = 5.0;
const std::string kLineBreak = "<br>";

}  // namespace

ToolTips::ToolTips(VELMOR::Hub* hub, const std::string& name)
    : Hub(hub), Style(0.1f, ikit::igfx::IColor(255, 50, 50, 50)), Region(NoRect()) {
  ConstructOverlayPlane(Plane, hub, name);
  // Frames while the rule is still deciding, or once the pointer or the tip
  // changed since it settled.
  Plane.AlwaysRedraw = false;
  Plane.RedrawWhile = [this](IGfx& g) { return !mSettled || !SettledOn(g); };
  RemoteFunctions();
  Plane.SetIgnoreMouse(true);
  Style.BorderOn = true;
  // Idle from the start: the tiny rectangle keeps the plane on screen, so
  // that its frame update runs, without repainting the editor every frame.
  HidePlane();
}

void ToolTips::RemoteFunctions() {
  Plane::Append(Plane.RemoteDrawFuncs, [this](IGfx* g, IControl*, VELMOR::Plane*, const IRECT&) {
    if (g != nullptr) UpdateFrame(*g);
  });
  AppendNoOps(Plane, {PlaneEvent::MouseDown, PlaneEvent::MouseDrag, PlaneEvent::MouseUp, PlaneEvent::MouseDouble,
                      PlaneEvent::MouseOver, PlaneEvent::MouseOverOnce, PlaneEvent::OnResize, PlaneEvent::MouseOut});
}

void ToolTips::HidePlane() {
  mShowing = false;
  mTipRect = IRECT();
  Plane.Layout->SetRect(kHiddenRect, true);
}

bool ToolTips::SettledOn(IGfx& g) const {
  float x = 0.f, y = 0.f;
  g.GetMouseLocation(x, y);
  const FrameInputs& s = mSettledOn;
  return x == s.x && y == s.y && Enabled == s.enabled && Delay == s.delay && Region == s.region &&
         TextScale == s.textScale && Text == s.text;
}

void ToolTips::UpdateFrame(IGfx& g) {
  Decide(g);
  // Settled: the trail holds only the pointer's place and the decision is
  // made, so further frames with the same inputs would change nothing.
  const size_t limit = TrailLimit();
  const bool still = Trail.size() == limit && std::all_of(Trail.begin(), Trail.end(), [&](const auto& p) {
                       return p.first == MouseX && p.second == MouseY;
                     });
  mSettled = still && (!Enabled || limit == 0 || (Armed && Timer.IsExpired()));
  mSettledOn = {MouseX, MouseY, Enabled, Delay, Region, Text, TextScale};
}

size_t ToolTips::TrailLimit() const { return static_cast<size_t>(std::max(0, static_cast<int>(Delay) * 60 / 1000)); }

void ToolTips::Decide(IGfx& g) {
  g.GetMouseLocation(MouseX, MouseY);
  Trail.emplace_back(MouseX, MouseY);
  const size_t limit = TrailLimit();
  while (Trail.size() > limit) Trail.pop_front();

  bool resting = false;
  if (!Trail.empty()) {
    auto [minX, maxX] = std::minmax_element(Trail.begin(), Trail.end(),
                                            [](const auto& a, const auto& b) { return a.first < b.first; });
    auto [minY, maxY] = std::minmax_element(Trail.begin(), Trail.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    const double spread = std::max(maxX->first - minX->first, maxY->second - minY->second);
    resting = spread < kRestSpread;
  }
  if (!resting || !Enabled) {
    Armed = false;
    Timer.Stop();
    HidePlane();
    return;
  }
  if (!Armed) {
    Armed = true;
    Timer.Restart(static_cast<double>(static_cast<int>(Delay)));
  }
  if (!Timer.IsExpired()) {
    HidePlane();
    return;
  }
  // Outside the region the plane stays small: growing it and shrinking it
  // again would mark it dirty in every frame.
  if (!InsideInclusive(Region, MouseX, MouseY)) {
    HidePlane();
    return;
  }
  Plane.Layout->SetRect(ContentRectOf(Hub), true);
  mShowing = true;
  DrawTip(g);
}

void ToolTips::DrawTip(IGfx& g) {
  const float unit = SizeUnitOf(Hub, 1.f);
  IText style = DefaultTextStyle();
  style.mFGColor = Style.TextColor.GetColor();
  style.mAlign = ikit::igfx::kAlignNear;
  style.mSize = TextScale * 0.5f * unit;

  std::vector<std::string> lines = Split(Text, kLineBreak);
  if (lines.empty()) lines.push_back(Text);
  const std::string* longest = &lines.front();
  for (const std::string& line : lines)
    if (line.size() > longest->size()) longest = &line;
  IRECT measured;
  MeasureTextWithStyle(g, style, *longest, measured);
  const float w = measured.W();
  const float h = measured.H();
  const float n = static_cast<float>(lines.size());

  const IRECT box(0.f, 0.f, 1.1f * w, 1.1f * n * h);
  const IRECT pointer(MouseX - unit / 2.f, MouseY - unit / 2.f, MouseX + unit / 2.f, MouseY + unit / 2.f);
  const std::vector<IRECT> placed =
      PlaceLabelRects(ContentRectOf(Hub), box, {pointer}, 2.0 * unit, unit, 0.5, 0.5, 0.5, 0.5, {});
  mTipRect = IRECT();
  if (placed.empty()) return;  // no room for the tip anywhere
  const IRECT& p = placed.front();
  mTipRect = SubRectBySize(p, unit, unit, 0.5, 0.5);
  Style.Draw(g, mTipRect);
  const IRECT textBlock(p.MW() - w / 2.f, p.MH() - n * h / 2.f, p.MW() + w / 2.f, p.MH() + n * h / 2.f);
  DrawTextInRect(g, textBlock, Text, style, nullptr, 0.8f, false, kLineBreak);
}

}  // namespace VELMOR
