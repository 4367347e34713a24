// VELMOR::CursorAnimation: playing, timing and drawing of the click
// acknowledgement. Thread: ui. Owns what the header says.
#include "widgets/CursorAnimation.h"

#include <algorithm>

#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"

namespace VELMOR {

using ikit::igfx::IRECT;

// Draws two triangles that move apart and fade out around the centre of a given rectangle. Play
// only notes the request and places the plane; the timer starts in DrawFrame, at the first frame
// that finds the request. RedrawWhile keeps frames coming while an animation runs or a request at
// a new centre waits, and DrawFrame ends the run once the timer has expired. Play reaches callers
// through the hub's PlayCursorAnimation, so Construct has to run first.
CursorAnimation::CursorAnimation(VELMOR::Hub* hub, const std::string& name) {
  Timer.Clear();
  Construct(hub, name);
}

void CursorAnimation::Construct(VELMOR::Hub* hub, const std::string& name) {
  Hub = hub;
  Plane.ConstructIn(hub, "PL:" + name, nullptr);
  Plane.Cached = false;
  Plane.DrawStyle = false;
  // Frames only while an animation runs or one waits to start.
  Plane.RedrawWhile = [this](ikit::igfx::IGfx&) { return Running || (Pending && (CenterX != LastX || CenterY != LastY)); };
  Plane.SetIgnoreMouse(true);
  Plane.Disabled = true;
  VELMOR::Plane::Append(Plane.RemoteDrawFuncs,
                        [this](ikit::igfx::IGfx* g, ikit::igfx::IControl*, VELMOR::Plane*, const IRECT&) {
                          if (g != nullptr) DrawFrame(*g);
                        });
  // The hub may outlive the animation, or be torn down around it: its
  // callback plays only while the animation lives, and the animation never
  // touches the hub's callback again.
  mSelf = std::make_shared<CursorAnimation*>(this);
  if (hub != nullptr) {
    // The hub gets only a weak reference, so lock fails once mSelf is gone and the call does
    // nothing. A second Construct replaces mSelf, which also silences a callback installed by the
    // first.
    hub->PlayCursorAnimation = [self = std::weak_ptr<CursorAnimation*>(mSelf)](const IRECT& r) {
      if (const std::shared_ptr<CursorAnimation*> alive = self.lock()) (*alive)->Play(r);
    };
  }
}

float CursorAnimation::SizeUnit() const {
  if (Hub != nullptr && Hub->Master != nullptr) return Hub->Master->GetSizeUnit(1.f);
  // These sizes apply only when there is no hub to ask; with a hub but no master, EditorSize is
  // asked to fill them in.
  int w = 1200;
  int h = 500;
  if (Hub != nullptr) Hub->EditorSize(w, h);
  const IRECT fitted = FitRectInRect(IRECT(0.f, 0.f, static_cast<float>(w), static_cast<float>(h)),
                                     IRECT(0.f, 0.f, 100.f, 618.034f), 0.5, 0.5);
  return static_cast<float>(0.25 * std::min(fitted.W(), fitted.H()));
}

void CursorAnimation::Play(const IRECT& rect) {
  ikit::igfx::IGfx* g = Hub != nullptr ? Hub->Graphics() : nullptr;
  if (g == nullptr) return;
  Pending = true;
  CenterX = static_cast<double>(rect.L) + (static_cast<double>(rect.R) - rect.L) / 2.0;
  CenterY = static_cast<double>(rect.T) + (static_cast<double>(rect.B) - rect.T) / 2.0;
  Plane.Attach(g, -1);
  const double unit = SizeUnit();
  const IRECT square(static_cast<float>(CenterX - unit), static_cast<float>(CenterY - unit),
                     static_cast<float>(CenterX + unit), static_cast<float>(CenterY + unit));
  int w = 0;
  int h = 0;
  Hub->EditorSize(w, h);
  const IRECT editor(0.f, 0.f, static_cast<float>(w), static_cast<float>(h));
  // Near an edge only the plane is moved inward; CenterX and CenterY keep the true centre, and
  // DrawFrame draws around them.
  Plane.Layout->SetRect(KeepRectInside(editor, square), true);
}

void CursorAnimation::DrawFrame(ikit::igfx::IGfx& g) {
  const double s = 0.7 * SizeUnit();
  // A request at the same centre as the last animation does not start a new one. A request made
  // during a run shifts the running triangles to its centre at once, and its own animation starts
  // only after that run has ended.
  if (Pending && !Running && (CenterX != LastX || CenterY != LastY)) {
    Finished = false;
    Timer.SetDuration(static_cast<double>(kDurationMs));
    Timer.Start();
    LastX = CenterX;
    LastY = CenterY;
    Pending = false;
    Running = true;
  }
  if (Running) {
    const double p = std::clamp(static_cast<double>(Timer.ElapsedMs()) / kDurationMs, 0.0, 1.0);
    const double h = 2.0 * s;
    const double top = CenterY - s;
    const double left = CenterX - s / 2.0;
    // With s = 100, d grows from 0 to 30, which carries the triangles' centres from 30 to 60 above
    // and below the middle. Each triangle is 50 wide and 10 high throughout.
    const double d = 0.3 * s * p;
    // Each band shrunk to half its width and height about its own centre.
    auto triangle = [&](double bandTop) {
      const double cy = bandTop + 0.05 * h;
      return IRECT(static_cast<float>(left + s / 4.0), static_cast<float>(cy - 0.025 * h),
                   static_cast<float>(left + 3.0 * s / 4.0), static_cast<float>(cy + 0.025 * h));
    };
    const IRECT upper = triangle(top + 0.3 * h - d);
    const IRECT lower = triangle(top + 0.6 * h + d);
    // The weight falls evenly from 0.5 to 0 and is 0.25 halfway through.
    const ikit::igfx::IBlend additive(8, static_cast<float>(std::clamp(0.5 - 0.5 * p, 0.0, 1.0)));
    const ikit::igfx::IPattern white(ikit::igfx::IColor(255, 255, 255, 255));
    DrawTriangleInRectV2(g, upper, white, &additive, 0.f, 0.f);
    DrawTriangleInRectV2(g, lower, white, &additive, 180.f, 0.f);
  }
  // Tested after drawing, so a frame that reaches the end is still drawn, at weight 0, before
  // Running goes false.
  if (Timer.IsExpired()) {
    Running = false;
    Finished = true;
  }
}

}  // namespace VELMOR
