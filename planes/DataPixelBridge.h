// VELMOR::DataPixelBridge: maps a normalised data range (u = 0 at its start,
// u = 1 at its end) onto one axis of its plane's rectangle, and lets the user
// scroll and zoom that mapping. Waveforms, curves, scales, the variable table
// and the view ports place their content through one.
//
// Gestures on the plane (left and/or right button, see DragLeft/DragRight):
//   press      saves the view, anchors the data position under the pointer,
//              stops a glide.
//   drag       along the axis: the anchor stays under the pointer (scroll);
//              across it: one percent zoom per unit (down/right zooms in).
//   release    after a drag beyond the click radius the view glides on with
//              the pointer's velocity, slowing to rest within 4000 ms; with
//              SnapBack a view zoomed out below the fitted one resets.
//   double     resets the view.
//   wheel      scrolls (WheelScroll), or zooms about the pointer (WheelZoom
//              and WheelZoomAllowed; with Shift it scrolls).
// Owners drive the glide by calling StepInertia on every update.
//
// Views read from texts are taken only when they are finite, end after they
// start and keep the zoom within its limits; otherwise the view stays.
// Thread: ui. Owns its plane and its own step count (Resolution may be
// re-pointed by the owner at a count of its own, which must then outlive it).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "foundation/DataPixelBridgeView.h"
#include "planes/Plane.h"
#include "planes/Timeout.h"

namespace VELMOR {

class Hub;

class DataPixelBridge {
 public:
  using View = DataPixelBridgeView;

  DataPixelBridge();
  DataPixelBridge(const DataPixelBridge&) = delete;
  DataPixelBridge& operator=(const DataPixelBridge&) = delete;

  void Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx, const ikit::igfx::IRECT* rect,
                 const PlaneStyle* style, LayoutManager::LayoutRect* parent, bool useLayoutManager);
  void RemoteFunctions();

  std::string GetViewState() const;
  // Applies the view of a tag-text node (its text is `text`) without
  // notification; false, and the view unchanged, when it is not a sound view.
  // A zoom outside the gesture range (MinGestureZoom ... MaxGestureZoom, as
  // the resolution and plane size now give it) is brought to the nearer end
  // of it about the plane's middle.
  bool SetViewState(const StorageItem& node, std::string_view text);
  void SetMargins(float margin);

  void ResetView(bool notify, bool callReset);
  void CenterView();
  void Scroll(float a, float b, bool notify);
  void ZoomToRange(double a, double b);
  void SetViewFromPixels(double a, double b, double c, double d, bool notify, bool raw);
  void ZoomAt(float x, float y, float amount, float hAmount);
  void SetAnchor(float x, float y);
  void StartInertia(float x, float y, double vx, double vy, bool notify);
  void StepInertia();
  void CheckViewEdited();
  void ClampView(View& view);

  ikit::igfx::IRECT GetDataRect(bool unclamped) const;
  // The plane's length along the axis: its width when horizontal, else its height.
  double Extent() const;
  double PixelToData(double p) const;
  double DataToPixel(double u) const;
  double GetStartPixel() const;
  double GetEndPixel() const;
  double GetClampedStartPixel() const;
  double GetClampedEndPixel() const;
  bool IsScrollable() const;
  ikit::igfx::IRECT GetScrollThumbRect() const;
  bool IsDefaultView(float tolerance);

  // The gesture steps behind the plane's callbacks; the release takes the
  // plane's click and velocity state as it stands after the release.
  void HandleMouseDown(float x, float y, const ikit::igfx::IMouseMod& mod);
  void HandleMouseDrag(float x, float y, float dX, float dY, const ikit::igfx::IMouseMod& mod);
  void HandleMouseUp(const ikit::igfx::IMouseMod& mod, bool movedBeyondClick, float x, float y, double vx, double vy);
  void HandleMouseDouble(const ikit::igfx::IMouseMod& mod);
  void HandleMouseWheel(float x, float y, float d1, float d2, const ikit::igfx::IMouseMod& mod);
  void HandleMouseWheelEnd();
  void HandleResize();

  // The zoom range that gestures keep to: [smaller, larger] of MinZoom and the
  // zoom that gives each step 1 / ZoomInLimit pixels.
  double MinGestureZoom() const;
  double MaxGestureZoom() const;

  VELMOR::Hub* Hub = nullptr;
  VELMOR::Plane Plane;
  std::function<void()> OnViewChanged;
  std::function<void()> OnReset;
  std::function<void(View*)> AdjustView;
  std::function<void(View*)> OnRelease;
  std::function<void()> OnViewEdited;
  View Current;
  View Saved;
  bool WheelSaved = false;
  double AnchorX = std::numeric_limits<double>::lowest();
  double AnchorY = std::numeric_limits<double>::lowest();
  bool DragLeft = true;
  bool DragRight = true;
  bool WheelZoom = false;
  bool WheelZoomAllowed = false;
  bool WheelScroll = true;
  int32_t WheelStep = 50;
  double InitialZoom = -1.0;
  bool Locked = false;
  bool Horizontal = true;
  bool Inverted = true;
  bool InvertZoom = false;
  bool StickToMargin = false;
  float MarginStart = 0.1f;
  float MarginEnd = 0.1f;
  float ZoomInLimit = 0.01f;
  float MinZoom = 0.25f;
  float MinVisible = 0.25f;
  bool SnapBack = false;
  int32_t* Resolution = nullptr;
  bool InertiaActive = false;
  double VelocityX = 0.0;
  double VelocityY = 0.0;
  double InertiaX = 0.0;
  double InertiaY = 0.0;
  Timeout DecayClock;  // started with the glide (4000 ms)
  Timeout StepClock;   // started at the glide's start and at every step
  bool HoldGlide = false;

 private:
  bool GestureAllowed(const ikit::igfx::IMouseMod& mod) const;
  bool BelowFittedView() const;
  ikit::igfx::IRECT PlaneRect() const;
  View WithZoomAboutTheMiddle(const View& view, double zoom) const;
  void RequestRedraw();

  std::unique_ptr<int32_t> mOwnResolution;
  bool mGlideHeld = false;  // a step of this glide ran with HoldGlide set
};

}  // namespace VELMOR
