// The note envelope's panel: time knobs, the curve with its point drags
// (one point or the selection) and host gestures, its line bends, the
// lamp, the catcher, opening and closing.
// Thread: ui.
#include "app/NoteEnvelopePanel.h"

#include <algorithm>
#include <cmath>

#include "core/NoteEnvelopeModel.h"
#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "render/BezierEvaluation.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

namespace {

constexpr const char* kKnobNames[4] = {"NoteEnvelope:K_Attack", "NoteEnvelope:K_Decay", "NoteEnvelope:K_Sustain",
                                       "NoteEnvelope:K_Release"};
constexpr const char* kKnobLabels[4] = {"A", "D", "S", "R"};
constexpr IColor kEnvelopeCurve(255, 0, 250, 184);  // the knobs' arc
constexpr IColor kEnvelopePanel(245, 27, 22, 56);
constexpr IColor kEnvelopeBorder(255, 96, 84, 170);
constexpr float kGrabRadius = 8.f;
constexpr float kDotRadius = 4.f;       // a point's dot
constexpr float kSelectedRadius = 7.f;  // the ring around a selected point

// The stage is the first entry of dblattri, cut to a whole number; a null point, an empty list or
// a value outside 0 to 3 gives -1. The finite test has to come before the cast, because converting
// NaN or infinity to int is undefined.
int StageOf(const BezierSplinePoint* p) {
  if (p == nullptr || p->dblattri.empty() || !std::isfinite(p->dblattri[0])) return -1;
  const int stage = static_cast<int>(p->dblattri[0]);
  return stage >= 0 && stage <= 3 ? stage : -1;
}

}  // namespace

// A power curve that gives short times more of the knob's travel: value 50 gives 0.5^2.66, about
// 0.158, so about 633 ms of 4000. Values outside 0 to 100 are clamped first.
double NoteEnvelopePanel::KnobToMs(double value, double longest) {
  return std::pow(std::clamp(value / 100.0, 0.0, 1.0), kTimeExponent) * longest;
}

// Inverse of KnobToMs: 633 ms of 4000 comes back as about 50. The negated comparisons also send
// NaN to 0, and times above the longest stop at 100.
double NoteEnvelopePanel::MsToKnob(double ms, double longest) {
  if (!(ms > 0.0) || !(longest > 0.0)) return 0.0;
  return std::clamp(std::pow(ms / longest, 1.0 / kTimeExponent), 0.0, 1.0) * 100.0;
}

NoteEnvelopePanel::~NoteEnvelopePanel() {
  if (MenuOpen) RightClickMenu::Close(Hub);
}

void NoteEnvelopePanel::Construct(VELMOR::Hub* hub, NoteEnvelopeModel* model, Links links) {
  Hub = hub;
  Model = model;
  Owner = std::move(links);
  Background.Construct(hub, "NoteEnvelope:PL_BG");
  Background.DrawStyle = false;
  // The press only raises the flag; OnIdle does the removing, so the catcher is not taken off the
  // graphics inside its own mouse callback.
  Plane::Append(Background.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { CloseRequest = true; });
  Panel.Construct(hub, "NoteEnvelope:PL");
  Panel.Style = PlaneStyle(0.08f, kEnvelopePanel);
  Panel.Style.BorderOn = true;
  Panel.Style.BorderColor = VelmorColor(kEnvelopeBorder);
  Panel.SetIgnoreMouse(true);

  Curve.Construct(hub, "NoteEnvelope:BPC");
  Curve.DrawStyle = false;
  Plane::Append(Curve.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g != nullptr) DrawCurve(*g, r);
  });
  Plane::Append(Curve.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) { Press(x, y, mod); });
  Plane::Append(Curve.RemoteMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float y, float dx, float dy, const IMouseMod& mod) {
                  if (!mMenu.Drag(Hub, x, y, dx, dy, mod)) Drag(x, y, dx, dy);
                });
  // The menu a right click opened takes the mouse once the pointer moved.
  Plane::Append(Curve.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    mMenu.Hover(Hub, MenuOpen, x, y);
  });
  Plane::Append(Curve.RemoteOnKeyDownFuncs,
                [this](IGfx*, IControl*, Plane* plane, float, float, const ikit::igfx::IKeyPress& key) {
                  plane->KeyHandled = Key(key);
                });
  Plane::Append(Curve.RemoteMouseDoubleFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
    // A right double click closes the menu the first click opened.
    if (mod.R) {
      RightClickMenu::Close(Hub);
      return;
    }
    // A double click on a bent line makes it straight again.
    if (BezierSplinePoint* p = SegmentAt(x, y); p != nullptr && (p->bxp != 0.5 || p->byp != 0.5)) {
      // Handles at 0.5 in both directions are the straight line. A line already there skips this
      // block, so double-clicking it reports no edit.
      p->bxp = p->byp = 0.5;
      Model->HandlesChanged();
      Owner.Edited();
      Curve.Redraw();
      Owner.Redraw();
    }
  });
  Plane::Append(Curve.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) { Release(x, y, mod); });
  // Only the host gestures end here. Dragged and the group stay set, so if drag calls keep coming,
  // PointMoved begins the gestures afresh.
  Plane::Append(Curve.RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    EndGesture();
    Owner.Redraw();
  });

  for (size_t i = 0; i < Knobs.size(); ++i) {
    Knob& k = Knobs[i];
    struct Knob::Settings settings;
    settings.TextPosition = 2;
    settings.Precision = i == 2 ? 0 : 1;
    settings.Suffix = i == 2 ? " %" : " ms";
    settings.ArcColor = VelmorColor(kEnvelopeCurve);
    settings.BodyColor = VelmorColor(IColor(255, 52, 46, 98));
    k.Settings = settings;  // the knob keeps its own copy
    k.Construct(hub, kKnobNames[i], -1, &settings);
    k.Changer.BoundDouble = &k.Value;
    k.Changer.Kind = VarChanger::Double;
    if (i == 2) {
      k.Changer.SetRange(0.0, 100.0, NoteEnvelopeModel::kKnobDefaults[i], 0, 200, nullptr, nullptr);
    } else {
      // Limits and default are given in shown milliseconds, while Value stays on the model's 0 to
      // 100 scale; the two converters translate between them. A Value of 50 therefore reads about
      // 633 ms.
      k.Changer.SetRange(0.0, kLongestMs, KnobToMs(NoteEnvelopeModel::kKnobDefaults[i]), 1, 200,
                         [](double ms) { return MsToKnob(ms); }, [](double v) { return KnobToMs(v); });
    }
    k.Value = NoteEnvelopeModel::kKnobDefaults[i];
    k.Plane.SetToolTip(kKnobLabels[i]);
    const int stage = static_cast<int>(i);
    k.Settings.ChangeCallback = [this, stage](Knob* knob) {
      if (knob == nullptr) return;
      Model->SetKnob(stage, knob->Value);
      Curve.Redraw();
    };
  }
  for (Plane* p : {&Background, &Panel, &Curve}) p->Hide(true);
  for (Knob& k : Knobs) k.Plane.Hide(true);
}

// Writes Value directly, so ChangeCallback does not run and SetKnob is not called with numbers the
// model just supplied.
void NoteEnvelopePanel::SyncKnobs() {
  for (size_t i = 0; i < Knobs.size(); ++i) {
    Knobs[i].Value = Model->Knobs[i];
    Knobs[i].Plane.Redraw();
  }
}

// Everything is a proportion of master. For 800 by 600 at the origin, the panel is 200 to 600 by
// 150 to 450, the curve 220 to 580 by 150 to 390, the button about 522 to 558 by 172 to 196, and
// the knobs share the strip below the curve in cells 100 wide.
void NoteEnvelopePanel::UpdateBounds(const IRECT& master) {
  Background.Layout->SetRect(master, true);
  const IRECT panel(master.L + master.W() / 4.f, master.T + master.H() / 4.f, master.L + 0.75f * master.W(),
                    master.T + 0.75f * master.H());
  Panel.Layout->SetRect(panel, true);
  const IRECT curve(panel.L + 0.05f * panel.W(), panel.T, panel.R - 0.05f * panel.W(), panel.T + 0.8f * panel.H());
  Curve.Layout->SetRect(curve, true);
  // The button's distance to the right edge equals its distance to the top.
  const float gap = 0.09f * curve.H();
  SwitchRect = IRECT(curve.R - gap - 0.1f * curve.W(), curve.T + gap, curve.R - gap, curve.T + gap + 0.1f * curve.H());
  const IRECT knobs(panel.L, curve.B, panel.R, panel.B);
  for (size_t i = 0; i < Knobs.size(); ++i) {
    const float w = knobs.W() / 4.f;
    const IRECT cell(knobs.L + static_cast<float>(i) * w, knobs.T, knobs.L + static_cast<float>(i + 1) * w, knobs.B);
    Knobs[i].Plane.Layout->SetRect(ScaleRectAboutCentre(cell, 0.9), true);
  }
}

// Callbacks set the request flags and this step carries them out. Opening is handled before
// closing, so when both are set in one call the panel ends up closed. Without graphics only the
// hidden state changes.
void NoteEnvelopePanel::OnIdle(IGfx* g, int zIndex) {
  if (OpenRequest) {
    OpenRequest = false;
    Shown = true;
    SyncKnobs();
    for (Plane* p : {&Background, &Panel, &Curve}) p->Hide(false);
    for (Knob& k : Knobs) k.Plane.Hide(false);
    if (g != nullptr) {
      // The list order sets the z-order, with the catcher lowest: from 10, the catcher gets 10,
      // the panel 11, the curve 12 and the knobs 13 to 16. A negative index passes -1 for each
      // plane.
      for (Plane* p : {&Background, &Panel, &Curve}) p->Attach(g, zIndex < 0 ? -1 : zIndex++);
      for (Knob& k : Knobs) k.Plane.Attach(g, zIndex < 0 ? -1 : zIndex++);
    }
    Owner.Redraw();
  }
  if (CloseRequest) {
    CloseRequest = false;
    Shown = false;
    // Settled before the curve is removed: a removed curve gets no mouse release, and the host
    // would be left with a parameter change that has no end.
    EndGesture();
    if (MenuOpen) RightClickMenu::Close(Hub);
    ClearSelection();
    for (Plane* p : {&Background, &Panel, &Curve}) {
      p->Hide(true);
      if (g != nullptr) p->Remove(g);
    }
    for (Knob& k : Knobs) {
      k.Plane.Hide(true);
      if (g != nullptr) k.Plane.Remove(g);
    }
    Owner.Redraw();
  }
}

// The stage parameters are 2 to 5, so the sustain point (stage 2) is parameter 4. BeginChange
// comes before the model is told, so the host hears of the gesture ahead of the new value. A point
// without a stage opens no gesture but still goes through the model.
void NoteEnvelopePanel::PointMoved(BezierSplinePoint* point) {
  if (const int stage = StageOf(point); stage >= 0) {
    const int param = 2 + stage;
    if (std::find(mGestures.begin(), mGestures.end(), param) == mGestures.end()) {
      Owner.BeginChange(param);
      mGestures.push_back(param);
    }
  }
  Model->PointMoved(point);
}

// Clears what an earlier press left before asking the menu, so a press the menu takes starts no
// drag or bend. mMenu keeps the press position, which DragGroup measures from.
void NoteEnvelopePanel::Press(float x, float y, const IMouseMod& mod) {
  mMenu.Press(x, y);
  Dragged = nullptr;
  Bent = nullptr;
  BendMoved = false;
  PointsMoved = false;
  mGroup.clear();
  if (mMenu.PassPress(Hub, x, y, mod)) return;
  // The radius shrinks with each closer hit, so the nearest point wins; at equal distance the
  // later one in the curve does, which decides between points on top of each other. Points without
  // a stage cannot be grabbed.
  float best = kGrabRadius;
  for (const auto& p : Model->Curve.Points) {
    if (!p || StageOf(p.get()) < 0) continue;
    const float d = std::hypot(PointX(p->xperc) - x, PointY(p->yperc) - y);
    if (d <= best) {
      best = d;
      Dragged = p.get();
    }
  }
  // Beside every point, a press on the attack, decay or release line bends it.
  if (Dragged == nullptr) Bent = SegmentAt(x, y);
  // A group drag needs the grabbed point to be selected along with at least one other; otherwise
  // it moves alone. The positions are stored now because the group moves relative to them, and the
  // shared pointers keep the points alive meanwhile.
  if (Dragged != nullptr && IsSelected(Dragged) && SelectedCount() >= 2) {
    for (const auto& p : Model->Curve.Points)
      if (p && IsSelected(p.get())) mGroup.push_back({p, p->xperc, p->yperc});
  } else if (mod.L && !InsideInclusive(SwitchRect, x, y) && !mSelection.empty()) {
    // A left press anywhere but on the selection drops it.
    ClearSelection();
    Curve.Redraw();
  }
}

void NoteEnvelopePanel::Drag(float x, float y, float dx, float dy) {
  if (Bent != nullptr) {
    Bend(*Bent, dx, dy);
    Curve.Redraw();
    Owner.Redraw();
    return;
  }
  if (Dragged == nullptr) return;
  if (!mGroup.empty()) {
    DragGroup(x, y);
  } else {
    const IRECT a = CurveArea();
    // A single point jumps to the pointer, with y counted up from the bottom: in an area of 238 to
    // 562 by 174 to 366, the pointer at 400, 270 gives 0.5 and 0.5. The minimum size of 1 prevents
    // a division by zero.
    if (!Dragged->fixedx) Dragged->xperc = std::clamp((x - a.L) / std::max(1.f, a.W()), 0.f, 1.f);
    if (!Dragged->fixedy) Dragged->yperc = std::clamp((a.B - y) / std::max(1.f, a.H()), 0.f, 1.f);
    PointMoved(Dragged);
  }
  PointsMoved = PointsMoved || dx != 0.f || dy != 0.f;
  SyncKnobs();
  Curve.Redraw();
}

void NoteEnvelopePanel::DragGroup(float x, float y) {
  // Every point goes where it was at the press plus the pointer's offset, in
  // curve order: the attack peak first, whose move carries the later points
  // along, then each later selected point to its own place.
  const IRECT a = CurveArea();
  // Measured from the press, not from the last step, so a point stopped by the clamp returns to
  // its place when the pointer comes back. In an area 324 wide, 32.4 pixels to the right add 0.1:
  // a point held at 0.3 goes to 0.4.
  const double ox = (x - mMenu.PressX) / std::max(1.f, a.W());
  const double oy = (mMenu.PressY - y) / std::max(1.f, a.H());
  for (const Held& held : mGroup) {
    BezierSplinePoint& p = *held.Point;
    if (!p.fixedx) p.xperc = std::clamp(held.X + ox, 0.0, 1.0);
    if (!p.fixedy) p.yperc = std::clamp(held.Y + oy, 0.0, 1.0);
    PointMoved(&p);
  }
}

void NoteEnvelopePanel::Release(float x, float y, const IMouseMod& mod) {
  if (mMenu.Release(Hub, x, y, mod)) {
    Curve.Redraw();
    Owner.Redraw();
    return;
  }
  // The gestures end before Edited reports the undo step, and the drag state is cleared before the
  // lamp or the menu acts.
  EndGesture();
  // A drag that moved points, or a bend, is one undo step.
  if (PointsMoved || (Bent != nullptr && BendMoved)) Owner.Edited();
  Dragged = nullptr;
  mGroup.clear();
  PointsMoved = false;
  Bent = nullptr;
  BendMoved = false;
  if (InsideInclusive(SwitchRect, x, y))
    Owner.SetOn(!Model->IsOn());
  else if (mod.R && !Curve.MovedBeyondClick)
    OpenContextMenu(x, y);
  Curve.Redraw();
  Owner.Redraw();
}

// Finds the line by the address of its first point. The last point, or one not in the list, starts
// no line and gives an empty box, so callers test the size before they use it.
IRECT NoteEnvelopePanel::SegmentBox(const BezierSplinePoint& p) const {
  const SplinePointList& points = Model->Curve.Points;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    if (points[i].get() != &p) continue;
    const float x0 = PointX(p.xperc), y0 = PointY(p.yperc);
    const float x1 = PointX(points[i + 1]->xperc), y1 = PointY(points[i + 1]->yperc);
    return IRECT(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
  }
  return IRECT();
}

BezierSplinePoint* NoteEnvelopePanel::SegmentAt(float x, float y) const {
  const SplinePointList& points = Model->Curve.Points;
  if (points.empty()) return nullptr;
  // The three bendable lines start at the start point, the attack peak and
  // the sustain end (the sustain plateau stays flat).
  BezierSplinePoint* starts[] = {points.front().get(), Model->PointOfTag(NoteEnvelopeModel::kAttack),
                                 Model->PointOfTag(NoteEnvelopeModel::kSustain)};
  const IRECT a = CurveArea();
  if (a.W() <= 0.f) return nullptr;
  // The same evaluation and clamp as in DrawEnvelopeLine, so the test follows the line as it is
  // drawn, bends included.
  const double at = std::clamp((x - a.L) / static_cast<double>(a.W()), 0.0, 1.0);
  const float curveY = PointY(std::clamp(BezierEvaluation::GetValueAt(at, &points, false), 0.0, 1.0));
  for (BezierSplinePoint* p : starts) {
    if (p == nullptr) continue;
    const IRECT box = SegmentBox(*p);
    // The distance is vertical, not to the nearest spot on the line. Lines of no width are passed
    // over, and between the ends of the sustain plateau no box matches, so the result is null.
    if (box.W() <= 0.f || x < box.L || x > box.R) continue;
    if (std::abs(y - curveY) <= kGrabRadius) return p;
  }
  return nullptr;
}

void NoteEnvelopePanel::Bend(BezierSplinePoint& p, float dx, float dy) {
  // The handle moves with the pointer inside the line's box, as a curve
  // editor bends a segment.
  const IRECT box = SegmentBox(p);
  // The step is added in pixels and divided back: in a box 100 wide, bxp 0.5 and a step of 10 give
  // 0.6. byp grows downwards with the screen, unlike yperc. A flat box skips its axis, which
  // avoids dividing by zero. No host gesture is opened; Release reports the bend through Edited.
  if (box.W() > 0.f) p.bxp = std::clamp((box.W() * p.bxp + dx) / box.W(), 0.0, 1.0);
  if (box.H() > 0.f) p.byp = std::clamp((box.H() * p.byp + dy) / box.H(), 0.0, 1.0);
  BendMoved = BendMoved || dx != 0.f || dy != 0.f;
  Model->HandlesChanged();
}

// Emptying the list lets release, mouse out and closing all call this: the host still gets one
// EndChange for each BeginChange.
void NoteEnvelopePanel::EndGesture() {
  for (const int param : mGestures) Owner.EndChange(param);
  mGestures.clear();
}

// Drawing, hit tests and drags all convert through this rectangle, so they agree on where a point
// lies.
IRECT NoteEnvelopePanel::CurveArea() const {
  const IRECT c = Curve.Rect();
  return IRECT(c.L + 0.05f * c.W(), c.T + 0.1f * c.H(), c.R - 0.05f * c.W(), c.B - 0.1f * c.H());
}

float NoteEnvelopePanel::PointX(double xperc) const {
  const IRECT a = CurveArea();
  return a.L + static_cast<float>(xperc) * a.W();
}

float NoteEnvelopePanel::PointY(double yperc) const {
  const IRECT a = CurveArea();
  return a.B - static_cast<float>(yperc) * a.H();
}

void NoteEnvelopePanel::DrawEnvelopeLine(IGfx& g, const NoteEnvelopeModel& model, const IRECT& area,
                                         const IColor& color, float width, float opacity) {
  const SplinePointList& points = model.Curve.Points;
  if (points.empty() || area.W() <= 0.f) return;
  // One sample per pixel of width, but at least two so that n - 1 is not zero. The first falls on
  // x = 0 and the last on x = 1, so the line reaches both edges.
  const int n = std::max(2, static_cast<int>(area.W()));
  g.PathClear();
  for (int i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / (n - 1);
    const double y = std::clamp(BezierEvaluation::GetValueAt(x, &points, false), 0.0, 1.0);
    const float px = area.L + static_cast<float>(x) * area.W();
    const float py = area.B - static_cast<float>(y) * area.H();
    if (i == 0)
      g.PathMoveTo(px, py);
    else
      g.PathLineTo(px, py);
  }
  const ikit::igfx::IBlend blend(ikit::igfx::kBlendDefault, opacity);
  g.PathStroke(ikit::igfx::IPattern(color), width, ikit::igfx::IStrokeStyle(), &blend);
}

void NoteEnvelopePanel::DrawOnOffButton(IGfx& g, const IRECT& r, bool on, const IColor& fill, const IColor& text) {
  const ikit::igfx::IBlend weight(ikit::igfx::kBlendDefault, on ? 1.f : 0.3f);
  g.FillRoundRect(fill, r, 0.2f * std::min(r.W(), r.H()), &weight);
  const ikit::igfx::IText style(14.f, text, "Roboto-Regular");
  DrawTextInRect(g, r, on ? "ON" : "OFF", style);
}

void NoteEnvelopePanel::DrawCurve(IGfx& g, const IRECT& r) {
  g.FillRoundRect(IColor(255, 20, 16, 42), r, 0.05f * std::min(r.W(), r.H()));
  const IColor panel = CurveColor.GetColor();
  const bool on = Model->IsOn();
  const float unit = Hub != nullptr && Hub->Master != nullptr ? Hub->Master->GetSizeUnit() : 20.f;
  // Where the release starts: a dashed line at the sustain end.
  const IRECT a = CurveArea();
  if (const BezierSplinePoint* sustainEnd = Model->PointOfTag(2)) {
    const float x = PointX(sustainEnd->xperc), dash = std::max(2.f, 0.4f * unit);
    const IColor marker = ScaleColorBrightness(panel, 0.8f);
    // Dash and gap are equally long: with a unit of 20 a dash is 8 pixels and the next begins 16
    // further on. The min cuts the last dash at the bottom of the area.
    for (float y = a.T; y < a.B; y += 2.f * dash)
      g.DrawLine(marker, x, y, x, std::min(a.B, y + dash), nullptr, std::max(1.f, 0.05f * unit));
  }
  DrawEnvelopeLine(g, *Model, a, panel, 2.f, on ? 1.f : 0.3f);
  const ikit::igfx::IBlend weight(ikit::igfx::kBlendDefault, on ? 1.f : 0.3f);
  for (const auto& p : Model->Curve.Points)
    if (p && StageOf(p.get()) >= 0) g.FillCircle(panel, PointX(p->xperc), PointY(p->yperc), kDotRadius, &weight);
  // Selected points carry a ring in the accent, as the curve editor marks them.
  const float ring = std::max(1.f, 0.08f * unit);
  // Unlike the dots, rings do not ask for a stage, so a selected point without one shows a ring
  // alone.
  for (const auto& p : Model->Curve.Points)
    if (p && IsSelected(p.get()))
      g.DrawCircle(panel, PointX(p->xperc), PointY(p->yperc), kSelectedRadius, &weight, ring);
  DrawOnOffButton(g, SwitchRect, on, panel, SwitchTextColor.GetColor());
}

}  // namespace VELMOR
