// VELMOR::Plane: the node of every screen. A plane has a name and rectangle
// (its node of the layout tree), a style, an optional host parameter, and for
// each of 14 events a "Pre" and a main list of shared callbacks with a stop
// flag each. Other classes give a plane its behaviour by appending callbacks
// (by convention in their RemoteFunctions); planes have no virtual
// operations and no child list. A plane reaches the screen through one
// framework control, Plane::Graphics, which exists while the plane is
// attached to an open editor and keeps the plane's drawing in a cached layer.
//
// Handlers (all but Draw): head log line, the event's state updates, the Pre
// list, then the main list unless a Pre callback set the main list's stop
// flag (which is cleared), then a redraw request for the events that change
// what is shown. A callback ends the rest of its own list by setting that
// list's stop flag; a flag set by the last callback of a run ends the next run
// of that list before its first callback.
//
// Pointer state per event:
//   MouseDown   press: MouseIsDown, DownX/Y, empty drag box, velocity reset
//   MouseDrag   Dragging; MovedBeyondClick once farther than ClickRadius
//               from the press; drag box, reversal points, velocity
//   MouseUp     Dragging off; callbacks see the press/drag modifiers (the
//               control passes the stored Mod); then MouseIsDown off
//   MouseOver   every move while hovering; MouseOverOnce on entry only
//   MouseWheel  MouseWheelStart on the first event of a burst (DX = DY = 0);
//               MouseWheelEnd at the first draw 500 ms after the last one
//
// Thread: ui only (input, paint, idle tick). Owns its callbacks, style and
// texts; shares its layout rectangle with the tree; the hub, control and
// user data are observed.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "graphics/IControl.h"
#include "graphics/IGraphicsTypes.h"
#include "planes/LayoutManager.h"
#include "planes/PlaneLayers.h"
#include "planes/PlaneStyle.h"
#include "planes/Timeout.h"

namespace VELMOR {

class Hub;
class Plane;
class PlaneGraphics;

// The 14 events, in list order.
enum class PlaneEvent : int {
  Draw, MouseDown, MouseUp, MouseDouble, MouseOver, MouseOverOnce, MouseDrag,
  MouseWheelStart, MouseWheel, MouseWheelEnd, OnResize, OnRescale, MouseOut, OnKeyDown
};

// Watches a flag for changes: Check compares it with the last value seen.
struct FlagWatch {
  const bool* Watched = nullptr;
  bool Last = false;
  bool Check() {
    const bool now = Watched != nullptr && *Watched;
    const bool changed = now != Last;
    Last = now;
    return changed;
  }
};

// Callback signatures: (graphics context or null, control or null, plane, the
// control's rectangle) for Draw, OnResize, OnRescale and MouseOut; (control,
// plane, rectangle, x, y, modifiers) for presses, releases, double clicks and
// hovering; (control, plane, rectangle, x, y, dx, dy, modifiers) for drags and
// wheel events (the wheel passes its delta as both dx and dy; MouseWheelEnd
// the plane's last DX, DY); (graphics context, control, plane, x, y, key) for
// keys. x, y are in design units.
using PlaneGfxFunc = std::function<void(ikit::igfx::IGfx*, ikit::igfx::IControl*, Plane*, const IRECT&)>;
using PlaneMouseFunc =
    std::function<void(ikit::igfx::IControl*, Plane*, const IRECT&, float, float, const ikit::igfx::IMouseMod&)>;
using PlaneDragFunc = std::function<void(ikit::igfx::IControl*, Plane*, const IRECT&, float, float, float, float,
                                         const ikit::igfx::IMouseMod&)>;
using PlaneKeyFunc = std::function<void(ikit::igfx::IGfx*, ikit::igfx::IControl*, Plane*, float, float,
                                        const ikit::igfx::IKeyPress&)>;
template <class F>
using PlaneFuncList = std::vector<std::shared_ptr<F>>;
// Mask painters: (graphics context, the control's rectangle).
using PlaneLayerFunc = std::function<void(ikit::igfx::IGfx&, const IRECT&)>;

// The plane's members, kept in one base so that copies are member-wise (the
// plane re-aims its flag watches at its own flags after a copy).
struct PlaneMembers {
  static constexpr float kLowest = std::numeric_limits<float>::lowest();
  static constexpr float kHighest = std::numeric_limits<float>::max();

  PlaneGraphics* Control = nullptr;  // while attached; cleared by the control's destructor
  VELMOR::Hub* Hub = nullptr;
  std::shared_ptr<LayoutManager::LayoutRect> Layout;  // its name is the plane's name
  float Opacity = 1.f;  // multiplies the style's blend weight when the cached drawing is painted
  int32_t ParamIdx = -1;
  double Value = 0.0;   // exchanged with the control's value at attach
  bool LayerFunctionOn = false;
  PlaneLayerFunc LayerFunction;
  std::vector<PlaneLayerFunc> LayerFunctions;
  bool IgnoreMouse = false;
  bool SkipOnLeftButton = false, SkipOnRightButton = false, SkipOnWheel = false, SkipOnHover = false;
  bool Hovered = false;
  bool WheelActive = false;
  Timeout WheelTimeout;
  bool Dragging = false;
  bool MouseIsDown = false;
  bool MovedBeyondClick = false;
  float DragDistance = 0.f;
  int32_t ClickRadius = 5;  // design units: a press that stays within it is a click
  ikit::igfx::IMouseMod Mod;
  float X = kLowest, Y = kLowest, PrevX = kLowest, PrevY = kLowest;
  float DX = kLowest, DY = kLowest;
  float DownX = kLowest, DownY = kLowest;
  float MinX = kHighest, MaxX = kLowest, MinY = kHighest, MaxY = kLowest;  // drag box
  int64_t LastMoveTime = 0;  // steady clock, ns; 0: none
  float TotalDY = 0.f, TotalDX = 0.f;
  int32_t MoveCount = 0;
  float RunY = 0.f, RunX = 0.f;    // travel since the last reversal
  float TurnY = 0.f, TurnX = 0.f;  // position at the last reversal
  double VelocityX = 0.0, VelocityY = 0.0;  // smoothed, pixels per millisecond
  IRECT ResizeRect;
  bool Resizing = false, ResizeStarted = false, ResizeEnded = false;
  Timeout ResizeTimer;
  std::string ToolTip;
  bool Disabled = false;  // the control drops mouse and key events
  FlagWatch HoverWatch;
  FlagWatch WheelWatch;
  bool DblAsSingleClick = false;
  bool DrawStyle = true;
  float StyleScale = 1.f;
  bool DrawEnabled = true;
  bool Hidden = false;
  bool Cached = true;
  bool AlwaysRedraw = false;  // dirty every frame, layer rebuilt every frame
  // Asked at each frame check while the plane is shown: while it answers
  // true the plane is dirty (and its layer rebuilt) as with AlwaysRedraw, so
  // an animation asks for frames only while it runs.
  std::function<bool(ikit::igfx::IGfx&)> RedrawWhile;
  bool Constructed = false;
  PlaneStyle Style;
  std::function<void()> RedrawHook;

  PlaneFuncList<PlaneGfxFunc> RemotePreDrawFuncs, RemoteDrawFuncs;
  PlaneFuncList<PlaneMouseFunc> RemotePreMouseDownFuncs, RemoteMouseDownFuncs;
  PlaneFuncList<PlaneMouseFunc> RemotePreMouseUpFuncs, RemoteMouseUpFuncs;
  PlaneFuncList<PlaneMouseFunc> RemotePreMouseDoubleFuncs, RemoteMouseDoubleFuncs;
  PlaneFuncList<PlaneMouseFunc> RemotePreMouseOverFuncs, RemoteMouseOverFuncs;
  PlaneFuncList<PlaneMouseFunc> RemotePreMouseOverOnceFuncs, RemoteMouseOverOnceFuncs;
  PlaneFuncList<PlaneDragFunc> RemotePreMouseDragFuncs, RemoteMouseDragFuncs;
  PlaneFuncList<PlaneDragFunc> RemotePreMouseWheelStartFuncs, RemoteMouseWheelStartFuncs;
  PlaneFuncList<PlaneDragFunc> RemotePreMouseWheelFuncs, RemoteMouseWheelFuncs;
  PlaneFuncList<PlaneDragFunc> RemotePreMouseWheelEndFuncs, RemoteMouseWheelEndFuncs;
  PlaneFuncList<PlaneGfxFunc> RemotePreOnResizeFuncs, RemoteOnResizeFuncs;
  PlaneFuncList<PlaneGfxFunc> RemotePreOnRescaleFuncs, RemoteOnRescaleFuncs;
  PlaneFuncList<PlaneGfxFunc> RemotePreMouseOutFuncs, RemoteMouseOutFuncs;
  PlaneFuncList<PlaneKeyFunc> RemotePreOnKeyDownFuncs, RemoteOnKeyDownFuncs;

  bool StopRemotePreDrawFuncs = false, StopRemoteDrawFuncs = false;
  bool StopRemotePreMouseDownFuncs = false, StopRemoteMouseDownFuncs = false;
  bool StopRemotePreMouseUpFuncs = false, StopRemoteMouseUpFuncs = false;
  bool StopRemotePreMouseDoubleFuncs = false, StopRemoteMouseDoubleFuncs = false;
  bool StopRemotePreMouseOverFuncs = false, StopRemoteMouseOverFuncs = false;
  bool StopRemotePreMouseOverOnceFuncs = false, StopRemoteMouseOverOnceFuncs = false;
  bool StopRemotePreMouseDragFuncs = false, StopRemoteMouseDragFuncs = false;
  bool StopRemotePreMouseWheelStartFuncs = false, StopRemoteMouseWheelStartFuncs = false;
  bool StopRemotePreMouseWheelFuncs = false, StopRemoteMouseWheelFuncs = false;
  bool StopRemotePreMouseWheelEndFuncs = false, StopRemoteMouseWheelEndFuncs = false;
  bool StopRemotePreOnResizeFuncs = false, StopRemoteOnResizeFuncs = false;
  bool StopRemotePreOnRescaleFuncs = false, StopRemoteOnRescaleFuncs = false;
  bool StopRemotePreMouseOutFuncs = false, StopRemoteMouseOutFuncs = false;
  bool StopRemotePreOnKeyDownFuncs = false, StopRemoteOnKeyDownFuncs = false;

  void* UserData = nullptr;  // free for the owning class; never read by the plane
  std::function<void(bool)> HideCallback;
  bool KeyHandled = false;  // set by an OnKeyDown callback that consumed the key
};

class Plane : public PlaneMembers {
 public:
  // The framework control behind an attached plane.
  using Graphics = PlaneGraphics;

  // Defaults, a layout rectangle named "init" and the default style; the
  // plane is unusable until Construct.
  Plane();
  // Logs, empties every list, leaves the layout tree and removes its control
  // from the open editor.
  ~Plane();
  // Member by member: lists share their callables, the layout rectangle,
  // control, hub and user data are the same objects; the watches watch the
  // copy's own flags.
  Plane(const Plane& other);
  Plane& operator=(const Plane& other);

  // Names the plane, places its rectangle (the given one, else the parent's,
  // else the whole editor), copies the style, and joins the layout tree:
  // through the layout manager (under the parent or the root, placed by the
  // default table) when `useLayoutManager`, else as the parent's child. A
  // parent must be owned by a shared pointer (else std::bad_weak_ptr).
  void Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx = -1, const IRECT* rect = nullptr,
                 const PlaneStyle* style = nullptr, LayoutManager::LayoutRect* parent = nullptr,
                 bool useLayoutManager = false);
  // Construct with no parameter, rectangle or style, under the parent,
  // without the layout manager.
  void ConstructIn(VELMOR::Hub* hub, const std::string& name, LayoutManager::LayoutRect* parent);

  // Removes an old control first, then adds a new control for the plane's
  // rectangle at the z-index (below -1 counts as -1: on top). Returns it.
  Graphics* Attach(ikit::igfx::IGfx* g, int zIndex = -1);
  // The graphics context removes (and deletes) the control, if any.
  void Remove(ikit::igfx::IGfx* g);
  // The control's index in the open editor's control list; -1 without one.
  int GetControlIndex() const;

  const std::string& Name() const { return Layout->Name; }
  const IRECT& Rect() const { return Layout->Rect; }

  // Shown; full opacity when active, else the inactive opacity (hidden when
  // it is 0 or less). With `alsoIgnoreMouse` the mouse is ignored while inactive.
  void SetActive(bool active, float inactiveOpacity, bool alsoIgnoreMouse = false);
  void SetLayerFunction(PlaneLayerFunc function);
  void SetToolTip(const std::string& text) { ToolTip = text; }
  // Hides or shows the plane and its following layout children; runs
  // HideCallback (once more through the layout tree when attached).
  void Hide(bool hidden);
  void SetIgnoreMouse(bool ignore);
  void SetDblAsSingleClick(bool single);
  // A redraw request; with a graphics context the cached layer is
  // invalidated at once.
  void Redraw(ikit::igfx::IGfx* g = nullptr);

  // The 14 handlers, called by the control; other classes may call them to
  // forward an event to another plane.
  void Draw(ikit::igfx::IGfx* g, ikit::igfx::IControl* control, const IRECT& rect);
  void MouseDown(ikit::igfx::IControl* c, const IRECT& r, float x, float y, const ikit::igfx::IMouseMod& mod);
  void MouseUp(ikit::igfx::IControl* c, const IRECT& r, float x, float y, const ikit::igfx::IMouseMod& mod);
  void MouseDouble(ikit::igfx::IControl* c, const IRECT& r, float x, float y, const ikit::igfx::IMouseMod& mod);
  void MouseOver(ikit::igfx::IControl* c, const IRECT& r, float x, float y, const ikit::igfx::IMouseMod& mod);
  void MouseOverOnce(ikit::igfx::IControl* c, const IRECT& r, float x, float y, const ikit::igfx::IMouseMod& mod);
  void MouseDrag(ikit::igfx::IControl* c, const IRECT& r, float x, float y, float dx, float dy,
                 const ikit::igfx::IMouseMod& mod);
  void MouseWheel(ikit::igfx::IControl* c, const IRECT& r, float x, float y, float d,
                  const ikit::igfx::IMouseMod& mod);
  void OnResize(ikit::igfx::IGfx* g, ikit::igfx::IControl* c, const IRECT& r);
  void OnRescale(ikit::igfx::IGfx* g, ikit::igfx::IControl* c, const IRECT& r);
  void OnMouseOut(ikit::igfx::IGfx* g, ikit::igfx::IControl* c, const IRECT& r);
  void OnKeyDown(ikit::igfx::IGfx* g, ikit::igfx::IControl* c, float x, float y, const ikit::igfx::IKeyPress& key);

  // Appends a callable to a list (the order of installation is the order of calls).
  template <class F, class Callable>
  static void Append(PlaneFuncList<F>& list, Callable&& callable) {
    list.push_back(std::make_shared<F>(std::forward<Callable>(callable)));
  }
  // Runs one list: entries counted once at the start; before each call a set
  // stop flag is cleared and ends the run. Each call logs "[Plane:" + tag +
  // "] " + name (tags such as "CallRemotePreDrawFuncs").
  template <class F, class... Args>
  void RunList(const PlaneFuncList<F>& list, bool& stop, const char* tag, Args&&... args) {
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
      if (stop) {
        stop = false;
        return;
      }
      LogEvent("[Plane:", tag);
      // Held for the call: a callback may empty the list it runs from.
      const std::shared_ptr<F> callback = list[i];
      if (callback && *callback) (*callback)(args...);
    }
  }
  // Empties all 28 lists.
  void ClearRemoteFunctions();

 private:
  void RequestRedraw(ikit::igfx::IGfx* g = nullptr);
  void UpdatePosition(float x, float y);
  void UpdateHubPointer(float x, float y, const ikit::igfx::IMouseMod& mod);
  void TrackReversal(float x, float y, float dx, float dy);
  void UpdateVelocity(float dx, float dy);
  void UpdateResizePulse(ikit::igfx::IGfx& g);
  void EndWheelBurst(ikit::igfx::IControl* c, const IRECT& r);
  void PaintCached(ikit::igfx::IGfx& g, const IRECT& visible);
  void WatchOwnFlags();
  // Writes prefix + tag + "] " + name when logging is on (nothing is built otherwise).
  void LogEvent(const char* prefix, const char* tag) const;
  // Runs the Pre list, then the main list unless its stop flag is set (then cleared).
  template <class F, class... Args>
  void RunPreAndMain(const PlaneFuncList<F>& pre, bool& stopPre, const char* preTag, const PlaneFuncList<F>& main,
                     bool& stopMain, const char* mainTag, Args&&... args) {
    RunList(pre, stopPre, preTag, args...);
    if (stopMain) {
      stopMain = false;
      return;
    }
    RunList(main, stopMain, mainTag, args...);
  }
};

}  // namespace VELMOR

#include "planes/PlaneGraphics.h"
