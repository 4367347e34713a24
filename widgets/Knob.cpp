// The knob: construction, range, programmatic setting, the change function
// and the gestures it forwards to its value editor (see the header). The
// drawing is in KnobDraw.cpp.
// Thread: ui. Owns nothing beyond the knob's members.
#include "widgets/Knob.h"

#include <algorithm>
#include <cmath>

#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/TextEntryHelper.h"
#include "widgets/WidgetGeometry.h"
#include "widgets/PlaneNoOps.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

Knob::Knob() : TextRect(NoRect()) {}

void Knob::Construct(VELMOR::Hub* hub, const std::string& name, int, const struct Knob::Settings*, const PlaneStyle*,
                     LayoutManager::LayoutRect*, bool) {
  Hub = hub;
  Plane.Construct(hub, name, -1, nullptr, nullptr, nullptr, true);
  Name = name;
  Settings.Text.mAlign = ikit::igfx::kAlignCenter;
  Settings.Text.mVAlign = ikit::igfx::kVAlignMiddle;
  Changer.Kind = VarChanger::Double;
  Changer.BoundDouble = &Value;
  Changer.NotifyWhileDragging = true;
  ChangeTarget = [this] { OnChange(); };
  Changer.SetClickTarget(&ChangeTarget, true);
  Plane.DrawStyle = false;
  RemoteFunctions();
}

void Knob::RemoteFunctions() {
  auto redraw = [this](IGfx*, IControl*, VELMOR::Plane*, const IRECT&) { Plane.Redraw(); };
  Plane::Append(Plane.RemoteDrawFuncs, [this](IGfx* g, IControl* c, VELMOR::Plane*, const IRECT& r) {
    if (g != nullptr) Draw(*g, c, r);
  });
  Plane::Append(Plane.RemoteMouseDownFuncs,
                [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
                  OnPress(x, y, mod);
                });
  Plane::Append(Plane.RemoteMouseUpFuncs,
                [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y, const IMouseMod&) {
                  OnRelease(x, y);
                });
  Plane::Append(Plane.RemoteMouseDoubleFuncs,
                [this](IControl*, VELMOR::Plane*, const IRECT&, float, float, const IMouseMod&) { OnDouble(); });
  AppendNoOps(Plane, {PlaneEvent::MouseOver, PlaneEvent::MouseOverOnce});
  Plane::Append(Plane.RemoteMouseDragFuncs, [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y, float,
                                                   float, const IMouseMod& mod) {
    if (!IsTextEntryOpen()) Changer.OnMouseDrag(x, y, mod);
  });
  AppendNoOps(Plane, {PlaneEvent::MouseWheel});
  Plane::Append(Plane.RemoteOnResizeFuncs, redraw);
  Plane::Append(Plane.RemoteOnRescaleFuncs, redraw);
  AppendNoOps(Plane, {PlaneEvent::MouseOut, PlaneEvent::OnKeyDown});
}

void Knob::SetRange(double minimum, double maximum, double defaultValue) {
  Changer.SetRange(minimum, maximum, defaultValue, Settings.Precision, 300, Changer.ToValue, Changer.ToDisplay);
  Changer.SnapDecimals = Settings.Precision;
  Value = Changer.Default;
}

double Knob::SnapToStep(double v) const {
  // A step of 0 (or less, or not a number) cannot be snapped to.
  if (!Settings.Stepped || !(Settings.Step > 0.0) || !std::isfinite(Settings.Step)) return v;
  return std::round(v / Settings.Step) * Settings.Step;
}

void Knob::OnChange() {
  if (Settings.Stepped) {
    Value = std::clamp(SnapToStep(Value), std::min(Changer.Min, Changer.Max), std::max(Changer.Min, Changer.Max));
  }
  if (Settings.ChangeCallback) Settings.ChangeCallback(this);
  RedrawIfAttached();
}

void Knob::RedrawIfAttached() {
  if (Plane.Control != nullptr) Plane.Redraw();
}

void Knob::SetNormalized(double x) {
  double v = Changer.Min + (Changer.Max - Changer.Min) * x;
  v = std::clamp(SnapToStep(v), std::min(Changer.Min, Changer.Max), std::max(Changer.Min, Changer.Max));
  if (std::isnan(v) || v == Value) return;
  Value = v;
  Changer.SetValue(v, false);
  RedrawIfAttached();
}

double Knob::GetNormalized() const {
  const double span = Changer.Max - Changer.Min;
  if (span == 0.0 || !std::isfinite(span)) return 0.0;
  const double n = (Value - Changer.Min) / span;
  return std::isnan(n) ? 0.0 : std::clamp(n, 0.0, 1.0);
}

bool Knob::IsTextEntryOpen() {
  if (mEntryControl == nullptr) return false;
  const TextEntryHelper* entry = Hub != nullptr ? Hub->TextEntry : nullptr;
  if (entry == nullptr || entry->Owner != mEntryControl) mEntryControl = nullptr;
  return mEntryControl != nullptr;
}

void Knob::OnPress(float x, float y, const IMouseMod& mod) {
  if (IsTextEntryOpen()) return;
  Changer.OnMouseDown(Hub != nullptr ? Hub->Graphics() : nullptr, x, y, mod);
}

void Knob::OnRelease(float x, float y) {
  Changer.OnMouseUp(nullptr, nullptr, nullptr, std::string());
  if (Changer.CanEnterText() && InsideInclusive(TextRect, x, y)) {
    if (TextRect.W() > 0.f && TextRect.H() > 0.f) {
      Settings.Text.mTextEntryBGColor = Settings.EntryBackColor.GetColor();
      Settings.Text.mTextEntryFGColor = Settings.EntryTextColor.GetColor();
      Changer.AttachTextEntry(Hub, Plane.Control, TextRect, Changer.GetValueText(), &Settings.Text);
      if (Hub != nullptr && Hub->TextEntry != nullptr && Plane.Control != nullptr &&
          Hub->TextEntry->Owner == Plane.Control)
        mEntryControl = Plane.Control;
    }
    return;
  }
  Changer.NotifyEdited();
}

void Knob::OnDouble() {
  if (Changer.Kind == VarChanger::Text) return;
  Changer.SetValue(Changer.ToDisplay(Changer.Default), true);
  Changer.NotifyEdited();
}

}  // namespace VELMOR
