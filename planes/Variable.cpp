// VELMOR::Variable: callbacks, drawing and text entry of the variable plane.
// Thread: ui. Owns what the header says.
#include "planes/Variable.h"

#include <algorithm>
#include <cmath>

#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "planes/TextEntryHelper.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IGfx;
using ikit::igfx::IRECT;

namespace {

// The kinds whose edits are announced through NotifyEdited here; Function and Text are left out.
bool IsValueKind(int32_t kind) {
  return kind == VarChanger::Bool || kind == VarChanger::Int || kind == VarChanger::Float ||
         kind == VarChanger::Double;
}

// r at `fraction` of its height about its centre, full width.
IRECT ShrinkHeight(const IRECT& r, float fraction) {
  const float h = r.H() * fraction;
  return IRECT(r.L, r.MH() - h / 2.f, r.R, r.MH() + h / 2.f);
}

void FillRounded(IGfx& g, const IRECT& r, float radius, const ikit::igfx::IPattern& pattern) {
  PathRoundedRect(g, r, radius, radius, radius, radius);
  g.PathFill(pattern);
}

}  // namespace

Variable::Variable() {
  // The arguments are ignored because AttachTextEntry takes rect, text and style from the members.
  // The captured this stays valid since the class cannot be copied.
  mOpenText = [this](const IRECT&, std::string, ikit::igfx::IText*, std::function<void()>*) { AttachTextEntry(); };
}

Variable::Variable(double min, double max, double def, int precision, int resolution) : Variable() {
  Changer.SetRange(min, max, def, precision, resolution, nullptr, nullptr);
}

void Variable::RemoteFunctions() {
  using ikit::igfx::IControl;
  using ikit::igfx::IMouseMod;
  // Put at the front of the list and run at each draw, so DrawStyle is switched off again even if
  // something set it in between.
  RemotePreDrawFuncs.insert(RemotePreDrawFuncs.begin(),
                            std::make_shared<PlaneGfxFunc>([this](IGfx*, IControl*, Plane*, const IRECT&) {
                              DrawStyle = false;  // only the value shows
                            }));
  Append(RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g != nullptr) DrawValue(*g, r);
  });
  Append(RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
    Changer.OnMouseDown(Hub != nullptr ? Hub->Graphics() : nullptr, x, y, mod);
    Redraw();
  });
  Append(RemoteMouseDragFuncs,
         [this](IControl*, Plane*, const IRECT&, float x, float y, float, float, const IMouseMod& mod) {
           Changer.OnMouseDrag(x, y, mod);
           Redraw();
         });
  Append(RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    Release();
    Redraw();
  });
  Append(RemoteMouseDoubleFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    ResetToDefault();
    Redraw();
  });
  Append(RemoteMouseOverOnceFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    const int32_t kind = Changer.Kind;
    if (kind == VarChanger::Bool || kind == VarChanger::Function || kind == VarChanger::Text) return;
    PlayCursorAnimation();
  });
}

void Variable::DrawValue(IGfx& g, const IRECT& rect) {
  if (EntryOpen()) return;  // the entry covers the value
  const std::string text = Changer.GetValueText();
  // The fitted style is stored, not just used here: the text entry opened later starts from the
  // same Style.TextStyle.
  Style.TextStyle = FitTextToRect(g, rect, text, &Style.TextStyle, 1.f);
  const IRECT area = ShrinkHeight(rect, 0.9f);
  const double n = Changer.GetNormalized();
  // Not clamped: with L = 100 and a width of 200, 0.25 ends the bar at 150 and 1.2 at 340. The
  // mask further down cuts off what lies outside.
  const IRECT bar(area.L, area.T, static_cast<float>(area.L + n * area.W()), area.B);

  if (Changer.Kind == VarChanger::Bool) {
    // The track is fitted as a 2 to 1 shape, centred in the value area.
    IRECT track = FitRectInRect(ShrinkHeight(area, 0.8f), IRECT(0.f, 0.f, 200.f, 100.f), 0.5, 0.5);
    const float inset = 0.05f * ShorterSide(area);
    track = IRECT(track.L + inset, track.T + inset, track.R - inset, track.B - inset);
    const float radius = ShorterSide(track) / 2.f;
    const bool on = std::round(n) != 0.0;
    FillRounded(g, track, radius, n == 0.0 ? Style.FillColor.GetPattern() : Style.Shade200.GetPattern());
    const float half = track.W() / 2.f;
    // The knob covers one half of the track and stands out by one pixel on each side. On a track
    // 100 by 50 it is 52 by 52, and the radius of 25 + 1 makes it a circle.
    const IRECT knob = on ? IRECT(track.L + half - 1.f, track.T - 1.f, track.R + 1.f, track.B + 1.f)
                          : IRECT(track.L - 1.f, track.T - 1.f, track.L + half + 1.f, track.B + 1.f);
    FillRounded(g, knob, radius + 1.f, Style.Shade75.GetPattern());
    return;
  }
  const float radius = 0.2f * ShorterSide(area);
  FillRounded(g, area, radius, Style.FillColor.GetPattern());
  // An action shows only its face, so bar and label are skipped.
  if (Changer.Kind == VarChanger::Function) return;

  // The bar is drawn alone, then cut to the rounded value area through a
  // mask, so that it keeps to the area also below 0 and above 1.
  g.BeginLayer(nullptr, rect);
  VelmorColor* shade = Style.Shade150.Drawn();
  // The radius follows the bar's own shorter side, so a narrow bar is not rounded more than its
  // width allows: a bar 5 wide in an area 20 high gets 1, not 4.
  FillRounded(g, bar, 0.2f * ShorterSide(bar), OrientPattern(*shade, bar, shade->Angle, false));
  ikit::igfx::ILayerPtr barLayer = g.EndLayer();
  g.BeginLayer(nullptr, rect);
  g.FillRoundRect(IColor(255, 0, 0, 0), area, radius);
  ikit::igfx::ILayerPtr mask = g.EndLayer();
  // If a layer could not be made, the bar is left out and the label is still drawn.
  if (barLayer && mask) {
    g.BeginLayer(nullptr, mask->GetBounds());
    g.PaintLayer(barLayer);
    const ikit::igfx::IBlend destinationIn(5, 1.f);
    // The order matters: the bar is the destination and survives only where the mask is opaque.
    // Painted the other way round, the mask's black would remain in the shape of the bar.
    g.PaintLayer(mask, &destinationIn);
    ikit::igfx::ILayerPtr composite = g.EndLayer();
    if (composite) g.PaintLayer(composite);
  }

  if (ShowText) {
    // Works on a copy, so this colour and alignment do not stick in the stored style.
    ikit::igfx::IText style = Style.TextStyle;
    style.mFGColor = Style.TextColor.GetColor();
    style.mAlign = ikit::igfx::kAlignCenter;
    DrawTextInRect(g, area, LabelText(), style, &Style.TextBlend, 0.7f);
  }
}

// An attached Variable asks for its own entry; one drawn by a table row has no Control and uses
// the owner the table sets at each press. With neither, AttachTextEntry does nothing.
ikit::igfx::IControl* Variable::EntryRequester() const {
  return Control != nullptr ? static_cast<ikit::igfx::IControl*>(Control) : EntryOwner;
}

// Rows of one table share the same owner, so the owner alone cannot tell whose entry is open;
// mEntryOpen adds that. The flag alone is not enough either, since the helper may have closed or
// serve another control.
bool Variable::EntryOpen() const {
  if (!mEntryOpen || Hub == nullptr || Hub->TextEntry == nullptr) return false;
  const TextEntryHelper& helper = *Hub->TextEntry;
  return helper.IsOpen() && helper.Owner == EntryRequester();
}

void Variable::AttachTextEntry() {
  ikit::igfx::IControl* requester = EntryRequester();
  // An entry that is already open is left alone, whoever owns it.
  if (Hub == nullptr || Hub->TextEntry == nullptr || requester == nullptr || Hub->TextEntry->IsOpen()) return;
  ikit::igfx::IText style = Style.TextStyle;
  style.mTextEntryBGColor = Style.EntryFillColor().GetColor();
  style.mTextEntryFGColor = Style.EntryTextColor().GetColor();
  Hub->TextEntry->OpenTextEntry(requester, Layout->Rect, Changer.GetValueText(), style,
                                [this](const char* typed) {
                                  // Cleared before the value is set, so whoever reacts to the new
                                  // value already finds this Variable no longer busy with its
                                  // entry.
                                  mEntryOpen = false;
                                  Changer.SetValueFromText(typed != nullptr ? typed : "");
                                  Redraw();
                                },
                                0.2f, 0.05f, Style.EntryBorderColor().GetPattern());
  // Asks the helper instead of assuming success, so a failed opening does not leave DrawValue
  // hiding the value.
  mEntryOpen = Hub->TextEntry->IsOpen();
  Redraw();
}

void Variable::PlayCursorAnimation() {
  if (Hub != nullptr && Hub->PlayCursorAnimation) Hub->PlayCursorAnimation(Layout->Rect);
}

void Variable::Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx, const IRECT* rect,
                         const PlaneStyle* style, LayoutManager::LayoutRect* parent, bool useLayoutManager) {
  Plane::Construct(hub, name, -1, nullptr, style, parent, useLayoutManager);
  RemoteFunctions();
}

// With the value 12.5 and the unit dB this gives "12.5 dB", or "dB 12.5" when UnitAfterValue is
// false.
std::string Variable::LabelText() const {
  const std::string value = Changer.GetValueText();
  return UnitAfterValue ? value + " " + UnitText : UnitText + " " + value;
}

void Variable::ResetToDefault() {
  if (Changer.Kind == VarChanger::Text) return;
  // Default goes through ToDisplay first because SetValue works in display units.
  Changer.SetValue(Changer.ToDisplay(Changer.Default), true);
  if (IsValueKind(Changer.Kind)) Changer.NotifyEdited();
}

// Ends a gesture in one of three ways, and the order of the tests counts: a press that reset the
// value and then moved is still handled as a reset, so the owner is told once and no text entry
// opens.
void Variable::Release() {
  if (Changer.ResetDone) {
    // The press reset the value: the value editor only ends the gesture, the
    // owner still hears of the new value.
    Changer.OnMouseUp(nullptr, nullptr, nullptr, "");
    if (IsValueKind(Changer.Kind)) Changer.NotifyEdited();
  } else if (MovedBeyondClick) {
    // A drag that left the click radius: one notification at its end.
    const bool changed = Changer.Kind == VarChanger::Bool || (IsValueKind(Changer.Kind) && Changer.Editable);
    if (changed) Changer.NotifyEdited();
  } else {
    const IRECT rect = Layout->Rect;
    // A plain click: the editor gets mOpenText and so may open the text entry. The rect is a local
    // copy, so its pointer holds only during this call.
    Changer.OnMouseUp(&mOpenText, &rect, &Style.TextStyle, "");
  }
}

}  // namespace VELMOR
