// One sample length selector: drag steps, the text entry, the hover
// animation and the drawing (see the header).
// Thread: ui. Owns nothing beyond the selector's members.
#include "widgets/SampleLengthSelector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "planes/TextEntryHelper.h"
#include "widgets/CursorAnimation.h"
#include "widgets/WidgetGeometry.h"
#include "widgets/PlaneNoOps.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

// Turns the gestures on one plane into changes of a single SampleLength and draws it.
// RemoteFunctions binds the plane's events to the handlers. A press stores the starting length and
// the step size, a drag recomputes the length from those two, and a release either commits or
// opens a text entry that ends in OnTextEntered. The handlers report only by raising Committed and
// Changed. Length is declared before StartLength, so it is already built when the constructor
// copies it.
SampleLengthSelector::SampleLengthSelector() : StartLength(Length) {}

// Looked up at each use, so a changed tuning applies from the next step or typed text; without a
// hub or tuning it is 440.
double SampleLengthSelector::A4() const { return Hub != nullptr && Hub->Tune != nullptr ? Hub->Tune->A4 : 440.0; }

void SampleLengthSelector::RemoteFunctions() {
  Plane::Append(Plane.RemoteDrawFuncs, [this](IGfx* g, IControl*, VELMOR::Plane*, const IRECT& r) {
    if (g != nullptr) Draw(*g, r);
  });
  Plane::Append(Plane.RemoteMouseDownFuncs,
                [this](IControl*, VELMOR::Plane*, const IRECT&, float, float, const IMouseMod&) { OnPress(); });
  Plane::Append(Plane.RemoteMouseDragFuncs, [this](IControl*, VELMOR::Plane*, const IRECT&, float, float y, float,
                                                   float, const IMouseMod& mod) { OnDrag(y, mod); });
  Plane::Append(Plane.RemoteMouseUpFuncs,
                [this](IControl*, VELMOR::Plane*, const IRECT&, float, float, const IMouseMod&) { OnRelease(); });
  AppendNoOps(Plane, {PlaneEvent::MouseDouble, PlaneEvent::MouseOver});
  Plane::Append(Plane.RemoteMouseOverOnceFuncs,
                [this](IControl*, VELMOR::Plane*, const IRECT&, float, float, const IMouseMod&) { OnHover(); });
  Plane::Append(Plane.RemoteOnResizeFuncs, [this](IGfx*, IControl*, VELMOR::Plane*, const IRECT&) { UpdateArrows(); });
  AppendNoOps(Plane, {PlaneEvent::MouseOut});
}

void SampleLengthSelector::UpdateArrows() {
  if (!UpArrow || !DownArrow) return;
  const IRECT& r = Plane.Layout->Rect;
  // The arrows use the middle fifth of the width and quarters of the height. For a rectangle 100
  // wide and 40 high at the origin, w is 20 and h is 10: the up arrow runs from y 8..18 to 0..10,
  // the down arrow from 22..32 to 30..40, both at x 40..60. The fifth value of each list is the
  // blend weight.
  const double w = (static_cast<double>(r.R) - r.L) / 5.0;
  const double h = (static_cast<double>(r.B) - r.T) / 4.0;
  const double l = r.L + 2.0 * w, rr = r.L + 3.0 * w;
  UpArrow->From = {l, r.T + h - 2.0, rr, r.T + 2.0 * h - 2.0, 0.2};
  UpArrow->To = {l, static_cast<double>(r.T), rr, r.T + h, 0.0};
  UpArrow->Duration = 400;
  UpArrow->Mode = ValueTween::OnceHold;
  UpArrow->Loops = 2;
  *DownArrow = *UpArrow;
  // The copy has taken over duration, mode and loops; only the end points differ.
  DownArrow->From = {l, r.T + 2.0 * h + 2.0, rr, r.T + 3.0 * h + 2.0, 0.2};
  DownArrow->To = {l, r.T + 3.0 * h, rr, r.T + 4.0 * h, 0.0};
}

void SampleLengthSelector::OnPress() {
  Steps = 0;
  StartLength = Length;
  // A size unit below 1 (a tiny editor) still gives steps of one unit.
  StepPixels = std::max(1, static_cast<int32_t>(SizeUnitOf(Hub, 1.f)));
}

void SampleLengthSelector::OnDrag(float y, const IMouseMod& mod) {
  // Until the pointer leaves the click radius the length stays untouched, so a slightly shaky
  // click still opens the text entry.
  if (!Plane.MovedBeyondClick) return;
  const double dy = static_cast<double>(y) - Plane.DownY;
  // Rounds to the nearest step, halves away from zero: with 20 pixels a step, 50 pixels upwards is
  // -2.5 and becomes -3, three steps up.
  Steps = static_cast<int32_t>(std::round(dy / StepPixels));
  // Each event starts again from the pressed length, so steps do not pile up and dragging back to
  // the start restores it.
  Length = StartLength;
  // Upward travel gives negative steps; the direction says which way.
  Length.Nudge(dy < 0.0, std::abs(Steps), mod, A4());
}

void SampleLengthSelector::OnRelease() {
  if (Plane.MovedBeyondClick) {
    Committed = true;
    // A drag that ends back at step 0 is committed but not marked as changed.
    if (Steps != 0) Changed = true;
    return;
  }
  TextRect = Plane.Style.GetContentRect(Plane.Rect(), true);
  Plane.Style.TextStyle.mTextEntryBGColor = Plane.Style.AltTextColor.GetColor();
  Plane.Style.TextStyle.mTextEntryFGColor = TextColor.GetColor();
  if (Hub != nullptr && Hub->TextEntry != nullptr && Plane.Control != nullptr) {
    Hub->TextEntry->OpenTextEntry(
        Plane.Control, TextRect, Length.mText, Plane.Style.TextStyle,
        [this](const char* typed) { OnTextEntered(typed != nullptr ? typed : ""); }, 0.2f, 0.05f,
        ikit::igfx::IPattern(ikit::igfx::IColor(255, 0, 0, 0)));
  }
  Plane.Redraw();
}

void SampleLengthSelector::OnTextEntered(const std::string& typed) {
  if (Length.Classify(typed) == Length.mUnit) {
    const double before = Length.mLength;
    // SetFromText is given only the tuning, so the typed text has to be in mText first.
    Length.mText = typed;
    Length.SetFromText(A4());
    // Compares lengths, not texts: another spelling of the same length, or one clamped back to it,
    // raises no flag.
    if (Length.mLength != before) {
      Committed = true;
      Changed = true;
    }
  }
  Plane.Redraw();
}

void SampleLengthSelector::OnHover() {
  if (Hub != nullptr && Hub->Cursor != nullptr) Hub->Cursor->Play(Plane.Rect());
  Plane.AlwaysRedraw = true;
  HoverPending = true;
}

// The text entry is shared through the hub, so its owner decides whose it is. A null control is
// ruled out first, as it would match an entry without an owner.
bool SampleLengthSelector::EntryIsOurs() const {
  return Hub != nullptr && Hub->TextEntry != nullptr && Plane.Control != nullptr &&
         Hub->TextEntry->Owner == Plane.Control;
}

void SampleLengthSelector::Draw(IGfx& g, const IRECT& r) {
  const bool entryOpen = EntryIsOurs();
  if (entryOpen) g.FillRect(Plane.Style.FillColor.GetColor(), r);

  std::vector<double> up = UpArrow ? UpArrow->GetValues() : std::vector<double>();
  // Ends the constant redrawing that OnHover asked for, at the first draw that finds the tween at
  // rest.
  if (UpArrow && !UpArrow->Running && HoverPending) {
    Plane.AlwaysRedraw = false;
    HoverPending = false;
  }
  // Five values are needed: four edges and the weight read from index 4.
  if (Plane.Hovered && up.size() >= 5 && DownArrow) {
    const std::vector<double> down = DownArrow->GetValues();
    ArrowBlend.mWeight = static_cast<float>(up[4]);
    auto square = [](const std::vector<double>& v) {
      return SquareInRect(IRECT(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                                static_cast<float>(v[3])),
                          0.5, 0.5);
    };
    const IRECT upper = SubRectByFraction(square(up), 1.0, 0.5, 0.5, 0.0);
    DrawTriangleOutlineInRect(g, ScaleRectAboutCentre(upper, 1.5), &ArrowBlend, 2.f, 0.5f, 0.f, 0.f, 1.f, 1.f, 1.f);
    if (down.size() >= 4) {
      const IRECT lower = SubRectByFraction(square(down), 1.0, 0.5, 0.5, 1.0);
      DrawTriangleOutlineInRect(g, ScaleRectAboutCentre(lower, 1.5), &ArrowBlend, 2.f, 0.f, 0.f, 0.5f, 1.f, 1.f,
                                0.f);
    }
  }
  TextRect = Plane.Style.GetContentRect(r, true);
  if (!entryOpen) {
    // A copy, so that the colour of an unselected selector does not stay in the plane's style.
    ikit::igfx::IText style = Plane.Style.TextStyle;
    if (!IsSelected) style.mFGColor = TextColor.GetColor();
    DrawTextInRect(g, TextRect, Length.mText, style);
  }
  if (IsSelected) {
    Plane.Style.BorderWidth = 1.f;
    Plane.Style.DrawBorder(g, Plane.Layout->Rect);
  }
}

}  // namespace VELMOR
