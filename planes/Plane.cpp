// Planes: construction, the layout tree, attaching, visibility and the input
// handlers. Drawing is in PlaneDraw.cpp.
// Thread: ui. Owns its callbacks, style and texts.
#include "planes/Plane.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/SteadyClock.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

// Name, Rect and Construct dereference Layout without a null check, so it has to exist from here
// on. The hooks get do-nothing bodies, and LayerFunctionOn stays false until SetLayerFunction.
Plane::Plane() {
  Layout = std::make_shared<LayoutManager::LayoutRect>("init");
  LayerFunction = [](IGfx&, const IRECT&) {};
  RedrawHook = [] {};
  HideCallback = [](bool) {};
  WatchOwnFlags();
}

Plane::~Plane() {
  LogEvent("[Plane] Destructor: ", nullptr);
  // Emptied before the control goes, so a handler reached during its removal finds no callbacks to
  // run.
  ClearRemoteFunctions();
  // A rectangle still shared (a copy of this plane, a widget) stays in the tree.
  if (Layout && Layout.use_count() == 1) Layout->RemoveFromParent();
  if (Control != nullptr) {
    // The hub's context is preferred; a plane without a hub, or whose hub has none, falls back to
    // the context the control itself knows.
    IGfx* g = Hub != nullptr ? Hub->Graphics() : nullptr;
    if (g == nullptr) g = Control->GetUI();
    if (g != nullptr) Remove(g);
    // Not in any list: the control must not reach this plane any more.
    if (Control != nullptr) {
      Control->Owner = nullptr;
      if (Layout && Layout->Control == Control) Layout->Control = nullptr;
      Control = nullptr;
    }
  }
}

Plane::Plane(const Plane& other) : PlaneMembers(other) {
  // The control belongs to the source plane: a copy attaches its own.
  Control = nullptr;
  // The copied watches still point at the source's flags; without this the copy would react to the
  // other plane's hovering and wheel bursts.
  WatchOwnFlags();
}

Plane& Plane::operator=(const Plane& other) {
  if (this == &other) return *this;
  // The member-wise assignment overwrites Control with the source's pointer, so this plane's own
  // control is kept aside and put back afterwards.
  PlaneGraphics* own = Control;
  PlaneMembers::operator=(other);
  Control = own;
  WatchOwnFlags();
  return *this;
}

// Only the addresses change. Each watch keeps its Last, which was copied together with the flag it
// describes, so re-aiming does not by itself report a change.
void Plane::WatchOwnFlags() {
  HoverWatch.Watched = &Hovered;
  WheelWatch.Watched = &WheelActive;
}

// A null tag gives prefix and name alone. With the prefix "[Plane:" and the tag
// "CallRemoteMouseUpFuncs", a plane named "init" logs "[Plane:CallRemoteMouseUpFuncs] init".
void Plane::LogEvent(const char* prefix, const char* tag) const {
  if (!Logger::IsEnabled()) return;
  std::string line = prefix;
  if (tag != nullptr) {
    line += tag;
    line += "] ";
  }
  line += Layout ? Layout->Name : std::string();
  Logger::Log(line);
}

void Plane::Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx, const IRECT* rect,
                      const PlaneStyle* style, LayoutManager::LayoutRect* parent, bool useLayoutManager) {
  Logger::LogWith([&] { return "Plane Construct: " + name; });
  Hub = hub;
  Layout->Name = name;
  // The rectangle stores the address of this plane's member, so a HideCallback assigned after
  // Construct is the one the layout tree reaches.
  Layout->HideCallback = &HideCallback;
  ParamIdx = paramIdx;
  // An explicit rectangle wins even when a parent is given; the parent then only matters for
  // joining the tree further down.
  if (rect != nullptr) {
    Layout->Rect = *rect;
  } else if (parent != nullptr) {
    Layout->Rect = parent->Rect;
    Layout->SetParent(parent);  // throws std::bad_weak_ptr for a parent not owned by a shared pointer
  } else {
    // These sizes stand when there is no hub to ask for the editor's size.
    int w = 1200, h = 500;
    if (hub != nullptr) hub->EditorSize(w, h);
    Layout->Rect = IRECT(0.f, 0.f, static_cast<float>(w), static_cast<float>(h));
  }
  if (style != nullptr) Style = *style;
  // Starts both watches from the current flag values, so the first Check reports only a change
  // made after this point.
  HoverWatch = {&Hovered, Hovered};
  WheelWatch = {&WheelActive, WheelActive};
  // A request for the layout manager falls back to the plain parent link when the hub or its
  // manager is missing. With no parent either, the rectangle stays outside the tree.
  if (useLayoutManager && hub != nullptr && hub->Layout != nullptr) {
    hub->Layout->Attach(Layout.get(), parent);
  } else if (parent != nullptr) {
    parent->AddChild(Layout.get());
  }
  Constructed = true;
}

void Plane::ConstructIn(VELMOR::Hub* hub, const std::string& name, LayoutManager::LayoutRect* parent) {
  Construct(hub, name, -1, nullptr, nullptr, parent, false);
}

PlaneGraphics* Plane::Attach(IGfx* g, int zIndex) {
  if (g == nullptr) return nullptr;
  Logger::LogWith([&] {
    return "Plane Attach: " + Name() + "N=======================> NCONTROLS: " + std::to_string(g->NControls());
  });
  if (zIndex < -1) zIndex = -1;
  // The old control must go before the new one is stored: its destructor clears Control, which
  // would otherwise wipe the new pointer.
  Remove(g);
  auto* control = new PlaneGraphics(this, Layout->Rect, ParamIdx);
  Control = control;
  // The layout outline drawing skips rectangles whose Control is null, so this link is what makes
  // the plane appear there.
  Layout->Control = control;
  g->AddControl(control, "", zIndex);
  return Control;
}

// With a null context nothing is removed and Control keeps its value.
void Plane::Remove(IGfx* g) {
  LogEvent("Plane Remove: ", nullptr);
  // The context deletes the control; its destructor clears Control.
  if (Control != nullptr && g != nullptr) g->ForgetControl(Control);
}

int Plane::GetControlIndex() const {
  IGfx* g = Hub != nullptr ? Hub->Graphics() : nullptr;
  if (g == nullptr || Control == nullptr) return -1;
  return g->GetControlIdx(Control);
}

void Plane::SetActive(bool active, float inactiveOpacity, bool alsoIgnoreMouse) {
  // Showing first brings back a plane that an earlier call hid through zero opacity. With an
  // inactive opacity of 0 the HideCallback therefore runs twice, with false and then true; with
  // 0.3 the plane stays shown, drawn fainter.
  Hide(false);
  if (active) {
    Opacity = 1.f;
  } else {
    Opacity = inactiveOpacity;
    if (inactiveOpacity <= 0.f) Hide(true);
  }
  // Without the flag, IgnoreMouse keeps whatever an earlier call set, even when the plane becomes
  // active again.
  if (alsoIgnoreMouse) SetIgnoreMouse(!active);
}

void Plane::SetLayerFunction(PlaneLayerFunc function) {
  LayerFunction = std::move(function);
  LayerFunctionOn = true;
}

void Plane::Hide(bool hidden) {
  // Set before the tree and the callback run, so both already see the new state.
  Hidden = hidden;
  Layout->Hide(hidden);
  if (HideCallback) HideCallback(hidden);
  RequestRedraw();
}

void Plane::SetIgnoreMouse(bool ignore) {
  // The field is set even when no control is attached; a control that exists is told at once.
  IgnoreMouse = ignore;
  if (Control != nullptr) Control->SetIgnoreMouse(ignore);
}

void Plane::SetDblAsSingleClick(bool single) {
  DblAsSingleClick = single;
  if (Control == nullptr) return;
  Control->SetDblAsSingleClick(single);
  Control->MarkDirtyIfAttached();
}

void Plane::Redraw(IGfx* g) { RequestRedraw(g); }

void Plane::RequestRedraw(IGfx* g) {
  // Runs even for a plane without a control, so an owner that draws by other means still hears of
  // the request.
  if (RedrawHook) RedrawHook();
  if (Control == nullptr) return;
  Control->Cache.Invalidate(g);
  Control->MarkDirtyIfAttached();
}

void Plane::ClearRemoteFunctions() {
  // The lists have different element types, so a generic lambda with a fold over the comma
  // operator clears them one by one. The stop flags keep their values. A callback may call this:
  // RunList holds the running callable and rechecks the list size, so that run ends after it.
  auto clear = [](auto&... lists) { (lists.clear(), ...); };
  clear(RemotePreDrawFuncs, RemoteDrawFuncs, RemotePreMouseDownFuncs, RemoteMouseDownFuncs, RemotePreMouseUpFuncs,
        RemoteMouseUpFuncs, RemotePreMouseDoubleFuncs, RemoteMouseDoubleFuncs, RemotePreMouseOverFuncs,
        RemoteMouseOverFuncs, RemotePreMouseOverOnceFuncs, RemoteMouseOverOnceFuncs, RemotePreMouseDragFuncs,
        RemoteMouseDragFuncs, RemotePreMouseWheelStartFuncs, RemoteMouseWheelStartFuncs, RemotePreMouseWheelFuncs,
        RemoteMouseWheelFuncs, RemotePreMouseWheelEndFuncs, RemoteMouseWheelEndFuncs, RemotePreOnResizeFuncs,
        RemoteOnResizeFuncs, RemotePreOnRescaleFuncs, RemoteOnRescaleFuncs, RemotePreMouseOutFuncs,
        RemoteMouseOutFuncs, RemotePreOnKeyDownFuncs, RemoteOnKeyDownFuncs);
}

void Plane::UpdatePosition(float x, float y) {
  // The old position must be saved before X and Y change. Moving from x = 100 to 104 gives DX = 4;
  // a second call with the same point gives 0, which MouseWheel relies on.
  PrevX = X;
  PrevY = Y;
  X = x;
  Y = y;
  DX = x - PrevX;
  DY = y - PrevY;
}

void Plane::UpdateHubPointer(float x, float y, const IMouseMod& mod) {
  if (Hub == nullptr) return;
  Hub->MouseMod = mod;
  Hub->MouseX = x;
  Hub->MouseY = y;
}

void Plane::TrackReversal(float x, float y, float dx, float dy) {
  // A reversal is a step against the sign of the current run. With TurnY = 100 and y = 110, RunY
  // is 10; a step of -3 to y = 107 moves TurnY to 107 and RunY to 0, and the next step to 104
  // gives -3. The turning point is thus the first position after the reversal, not the extreme.
  if ((RunY > 0.f && dy < 0.f) || (RunY < 0.f && dy > 0.f)) TurnY = y;
  if ((RunX > 0.f && dx < 0.f) || (RunX < 0.f && dx > 0.f)) TurnX = x;
  RunY = y - TurnY;
  RunX = x - TurnX;
}

void Plane::UpdateVelocity(float dx, float dy) {
  const int64_t now = SteadyNowNs();
  // Nanoseconds to milliseconds. MouseDown stamps LastMoveTime, so the first drag step is timed
  // from the press.
  double t = LastMoveTime == 0 ? 0.0 : static_cast<double>(now - LastMoveTime) / 1e6;
  ++MoveCount;
  // Keeps the divisions below away from zero when two events share a timestamp or no earlier time
  // exists.
  t = std::max(t, 1.0);
  // The longer the gap, the more the new sample counts: 30 ms gives 30 / 150 = 0.2, 120 ms gives
  // 0.5. A 6 unit step in 30 ms is 0.2 per ms, so from rest VelocityX becomes 0.04.
  const double w = std::clamp(t / (t + 120.0), 0.0, 1.0);
  VelocityX = dx / t * w + (1.0 - w) * VelocityX;
  VelocityY = dy / t * w + (1.0 - w) * VelocityY;
  TotalDX += dx;
  TotalDY += dy;
  LastMoveTime = now;
}

// ---- input handlers ----

void Plane::MouseDown(IControl* c, const IRECT& r, float x, float y, const IMouseMod& mod) {
  LogEvent("[Plane] MouseDown: ", nullptr);
  UpdateHubPointer(x, y, mod);
  Dragging = false;
  MouseIsDown = true;
  MovedBeyondClick = false;
  Mod = mod;
  TurnY = Y;
  TurnX = X;
  DownX = x;
  DownY = y;
  // An inverted box, so the first drag position replaces both ends: x = 40 makes MinX and MaxX 40.
  // The press point itself is not included.
  MinX = MinY = kHighest;
  MaxX = MaxY = kLowest;
  RunY = RunX = TotalDY = TotalDX = 0.f;
  MoveCount = 0;
  VelocityX = VelocityY = 0.0;
  LastMoveTime = SteadyNowNs();
  UpdatePosition(x, y);
  RunPreAndMain(RemotePreMouseDownFuncs, StopRemotePreMouseDownFuncs, "CallRemotePreMouseDownFuncs",
                RemoteMouseDownFuncs, StopRemoteMouseDownFuncs, "CallRemoteMouseDownFuncs", c, this, r, x, y, mod);
  RequestRedraw();
}

void Plane::MouseDrag(IControl* c, const IRECT& r, float x, float y, float dx, float dy, const IMouseMod& mod) {
  LogEvent("[Plane] MouseDrag: ", nullptr);
  UpdateHubPointer(x, y, mod);
  // Set again because a drag can be forwarded to this plane without its press.
  MouseIsDown = true;
  Mod = mod;
  UpdatePosition(x, y);
  Dragging = true;
  TrackReversal(x, y, dx, dy);
  UpdateVelocity(dx, dy);
  // Straight distance from the press point, not the length of the path, so it shrinks when the
  // pointer comes back.
  DragDistance = static_cast<float>(std::hypot(static_cast<double>(x) - DownX, static_cast<double>(y) - DownY));
  MinX = std::min(MinX, x);
  MaxX = std::max(MaxX, x);
  MinY = std::min(MinY, y);
  MaxY = std::max(MaxY, y);
  // Latched until the next press, so returning to the start does not turn a drag back into a
  // click. With radius 5, a press at (10, 10) dragged to (13, 14) is exactly 5 away and still a
  // click.
  if (!MovedBeyondClick) MovedBeyondClick = DragDistance > static_cast<float>(ClickRadius);
  RunPreAndMain(RemotePreMouseDragFuncs, StopRemotePreMouseDragFuncs, "CallRemotePreMouseDragFuncs",
                RemoteMouseDragFuncs, StopRemoteMouseDragFuncs, "CallRemoteMouseDragFuncs", c, this, r, x, y, dx, dy,
                mod);
  RequestRedraw();
}

void Plane::MouseUp(IControl* c, const IRECT& r, float x, float y, const IMouseMod& mod) {
  LogEvent("[Plane] MouseUp: ", nullptr);
  UpdateHubPointer(x, y, mod);
  Mod = mod;
  UpdatePosition(x, y);
  // The box is emptied before the callbacks, so release callbacks cannot read the drag's extent;
  // DragDistance, MovedBeyondClick and the velocity are still those of the gesture.
  MinX = MinY = kHighest;
  MaxX = MaxY = kLowest;
  Dragging = false;
  RunPreAndMain(RemotePreMouseUpFuncs, StopRemotePreMouseUpFuncs, "CallRemotePreMouseUpFuncs", RemoteMouseUpFuncs,
                StopRemoteMouseUpFuncs, "CallRemoteMouseUpFuncs", c, this, r, x, y, mod);
  RequestRedraw();
  MouseIsDown = false;
}

void Plane::MouseDouble(IControl* c, const IRECT& r, float x, float y, const IMouseMod& mod) {
  LogEvent("[Plane] MouseDouble: ", nullptr);
  Dragging = false;
  // True only while the callbacks run. DownX, DownY and MovedBeyondClick keep the values of the
  // preceding press.
  MouseIsDown = true;
  Mod = mod;
  UpdateHubPointer(x, y, mod);
  UpdatePosition(x, y);
  RunPreAndMain(RemotePreMouseDoubleFuncs, StopRemotePreMouseDoubleFuncs, "CallRemotePreMouseDoubleFuncs",
                RemoteMouseDoubleFuncs, StopRemoteMouseDoubleFuncs, "CallRemoteMouseDoubleFuncs", c, this, r, x, y,
                mod);
  RequestRedraw();
  MouseIsDown = false;
}

void Plane::MouseOver(IControl* c, const IRECT& r, float x, float y, const IMouseMod& mod) {
  UpdateHubPointer(x, y, mod);
  Mod = mod;
  Dragging = false;
  UpdatePosition(x, y);
  if (!ToolTip.empty() && Hub != nullptr && Hub->ToolTipCallback) Hub->ToolTipCallback(r, std::string(ToolTip));
  Hovered = true;
  if (Hub != nullptr) Hub->HoveredPlane = this;
  // On entry the watch still holds false, so Check reports a change; on later moves both are true
  // and only the MouseOver lists run.
  if (HoverWatch.Check() && Hovered) MouseOverOnce(c, r, x, y, mod);
  // Takes the flag's value afresh, in case a MouseOverOnce callback changed Hovered.
  HoverWatch = {&Hovered, Hovered};
  // No redraw request follows, so a callback that changes the look while hovering has to call
  // Redraw unless the plane is already kept dirty.
  RunPreAndMain(RemotePreMouseOverFuncs, StopRemotePreMouseOverFuncs, "CallRemotePreMouseOverFuncs",
                RemoteMouseOverFuncs, StopRemoteMouseOverFuncs, "CallRemoteMouseOverFuncs", c, this, r, x, y, mod);
}

void Plane::MouseOverOnce(IControl* c, const IRECT& r, float x, float y, const IMouseMod& mod) {
  LogEvent("[Plane] MouseOverOnce: ", nullptr);
  // The position is not updated here: MouseOver has just done so, and a second update would zero
  // DX and DY.
  Mod = mod;
  UpdateHubPointer(x, y, mod);
  Hovered = true;
  RunPreAndMain(RemotePreMouseOverOnceFuncs, StopRemotePreMouseOverOnceFuncs, "CallRemotePreMouseOverOnceFuncs",
                RemoteMouseOverOnceFuncs, StopRemoteMouseOverOnceFuncs, "CallRemoteMouseOverOnceFuncs", c, this, r, x,
                y, mod);
}

void Plane::OnMouseOut(IGfx* g, IControl* c, const IRECT& r) {
  LogEvent("[Plane] OnMouseOut: ", nullptr);
  Hovered = false;
  // Reset before the callbacks, so the next MouseOver counts as a new entry.
  HoverWatch = {&Hovered, false};
  RunPreAndMain(RemotePreMouseOutFuncs, StopRemotePreMouseOutFuncs, "CallRemotePreMouseOutFuncs",
                RemoteMouseOutFuncs, StopRemoteMouseOutFuncs, "CallRemoteMouseOutFuncs", g, c, this, r);
  RequestRedraw();
}

void Plane::MouseWheel(IControl* c, const IRECT& r, float x, float y, float d, const IMouseMod& mod) {
  LogEvent("[Plane] MouseWheel: ", nullptr);
  Mod = mod;
  if (Hub != nullptr) Hub->MouseMod = mod;
  // Each wheel event pushes the end of the burst back to 500 ms from now.
  WheelTimeout.Restart(500);
  UpdatePosition(x, y);
  WheelActive = true;
  // True for the first event of a burst only, because WheelActive stays set until EndWheelBurst.
  if (WheelWatch.Check() && WheelActive) {
    Mod = mod;
    if (Hub != nullptr) Hub->MouseMod = mod;
    UpdatePosition(x, y);  // the burst starts without movement
    RunPreAndMain(RemotePreMouseWheelStartFuncs, StopRemotePreMouseWheelStartFuncs,
                  "CallRemotePreMouseWheelStartFuncs", RemoteMouseWheelStartFuncs, StopRemoteMouseWheelStartFuncs,
                  "CallRemoteMouseWheelStartFuncs", c, this, r, x, y, d, d, mod);
  }
  RunPreAndMain(RemotePreMouseWheelFuncs, StopRemotePreMouseWheelFuncs, "CallRemotePreMouseWheelFuncs",
                RemoteMouseWheelFuncs, StopRemoteMouseWheelFuncs, "CallRemoteMouseWheelFuncs", c, this, r, x, y, d, d,
                mod);
  RequestRedraw();
}

void Plane::EndWheelBurst(IControl* c, const IRECT& r) {
  // Stopped first, so the same expiry cannot end the burst twice.
  WheelTimeout.Stop();
  // No event arrives with the end of a burst, so the modifiers, position and deltas stored from
  // the last one are used.
  if (Hub != nullptr) Hub->MouseMod = Mod;
  WheelActive = false;
  WheelWatch = {&WheelActive, false};
  RunPreAndMain(RemotePreMouseWheelEndFuncs, StopRemotePreMouseWheelEndFuncs, "CallRemotePreMouseWheelEndFuncs",
                RemoteMouseWheelEndFuncs, StopRemoteMouseWheelEndFuncs, "CallRemoteMouseWheelEndFuncs", c, this, r, X,
                Y, DX, DY, Mod);
}

void Plane::OnResize(IGfx* g, IControl* c, const IRECT& r) {
  LogEvent("[Plane] OnResize: ", nullptr);
  // Runs before ResizeRect is replaced, so callbacks can compare the new rectangle with the
  // previous one.
  RunPreAndMain(RemotePreOnResizeFuncs, StopRemotePreOnResizeFuncs, "CallRemotePreOnResizeFuncs",
                RemoteOnResizeFuncs, StopRemoteOnResizeFuncs, "CallRemoteOnResizeFuncs", g, c, this, r);
  ResizeRect = r;
  RequestRedraw();
}

void Plane::OnRescale(IGfx* g, IControl* c, const IRECT& r) {
  LogEvent("[Plane] OnRescale: ", nullptr);
  RunPreAndMain(RemotePreOnRescaleFuncs, StopRemotePreOnRescaleFuncs, "CallRemotePreOnRescaleFuncs",
                RemoteOnRescaleFuncs, StopRemoteOnRescaleFuncs, "CallRemoteOnRescaleFuncs", g, c, this, r);
  RequestRedraw();
}

void Plane::OnKeyDown(IGfx* g, IControl* c, float x, float y, const ikit::igfx::IKeyPress& key) {
  LogEvent("[Plane] OnKeyDown: ", nullptr);
  // Neither the stored position nor Mod changes for a key, KeyHandled is left to the callbacks,
  // and a redraw is theirs to request.
  RunPreAndMain(RemotePreOnKeyDownFuncs, StopRemotePreOnKeyDownFuncs, "CallRemotePreOnKeyDownFuncs",
                RemoteOnKeyDownFuncs, StopRemoteOnKeyDownFuncs, "CallRemoteOnKeyDownFuncs", g, c, this, x, y, key);
}

}  // namespace VELMOR
