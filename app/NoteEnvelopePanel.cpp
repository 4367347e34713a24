// The note envelope's panel: time knobs, the curve with its point drags and
// host gestures, the lamp, the catcher, opening and closing.
// Thread: ui.
#include "app/NoteEnvelopePanel.h"

#include <algorithm>
#include <cmath>

#include "app/NoteEnvelopeModel.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

namespace {

constexpr const char* kKnobNames[4] = {"NoteEnvelope:K_Attack", "NoteEnvelope:K_Decay", "NoteEnvelope:K_Sustain",
                                       "NoteEnvelope:K_Release"};
constexpr const char* kKnobLabels[4] = {"A", "D", "S", "R"};
constexpr IColor kEnvelopeCurve(255, 0, 250, 184);
constexpr IColor kEnvelopePanel(245, 27, 22, 56);
constexpr IColor kEnvelopeBorder(255, 96, 84, 170);
constexpr float kGrabRadius = 8.f;

int StageOf(const BezierSplinePoint* p) {
  if (p == nullptr || p->dblattri.empty() || !std::isfinite(p->dblattri[0])) return -1;
  const int stage = static_cast<int>(p->dblattri[0]);
  return stage >= 0 && stage <= 3 ? stage : -1;
}

}  // namespace

double NoteEnvelopePanel::KnobToMs(double value, double longest) {
  return std::pow(std::clamp(value / 100.0, 0.0, 1.0), kTimeExponent) * longest;
}

double NoteEnvelopePanel::MsToKnob(double ms, double longest) {
  if (!(ms > 0.0) || !(longest > 0.0)) return 0.0;
  return std::clamp(std::pow(ms / longest, 1.0 / kTimeExponent), 0.0, 1.0) * 100.0;
}

void NoteEnvelopePanel::Construct(VELMOR::Hub* hub, NoteEnvelopeModel* model, Links links) {
  Hub = hub;
  Model = model;
  Owner = std::move(links);
  Background.Construct(hub, "NoteEnvelope:PL_BG");
  Background.DrawStyle = false;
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
  Plane::Append(Curve.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    Dragged = nullptr;
    float best = kGrabRadius;
    for (const auto& p : Model->Curve.Points) {
      if (!p || StageOf(p.get()) < 0) continue;
      const float d = std::hypot(PointX(p->xperc) - x, PointY(p->yperc) - y);
      if (d <= best) {
        best = d;
        Dragged = p.get();
      }
    }
  });
  Plane::Append(Curve.RemoteMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float y, float, float, const IMouseMod&) {
                  if (Dragged == nullptr) return;
                  const IRECT a = CurveArea();
                  if (!Dragged->fixedx) Dragged->xperc = std::clamp((x - a.L) / std::max(1.f, a.W()), 0.f, 1.f);
                  if (!Dragged->fixedy) Dragged->yperc = std::clamp((a.B - y) / std::max(1.f, a.H()), 0.f, 1.f);
                  PointMoved(Dragged);
                  SyncKnobs();
                  Curve.Redraw();
                });
  Plane::Append(Curve.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    EndGesture();
    Dragged = nullptr;
    if (InsideInclusive(SwitchRect, x, y)) Owner.SetOn(!Model->IsOn());
    Curve.Redraw();
    Owner.Redraw();
  });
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
    k.Construct(hub, kKnobNames[i], -1, &settings);
    k.Changer.BoundDouble = &k.Value;
    k.Changer.Kind = VarChanger::Double;
    if (i == 2) {
      k.Changer.SetRange(0.0, 100.0, NoteEnvelopeModel::kKnobDefaults[i], 0, 200, nullptr, nullptr);
    } else {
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

void NoteEnvelopePanel::SyncKnobs() {
  for (size_t i = 0; i < Knobs.size(); ++i) {
    Knobs[i].Value = Model->Knobs[i];
    Knobs[i].Plane.Redraw();
  }
}

void NoteEnvelopePanel::UpdateBounds(const IRECT& master, const IRECT& work) {
  Background.Layout->SetRect(master, true);
  const IRECT panel(work.L + 0.3f * work.W(), work.T + 0.04f * work.H(), work.R - 0.05f * work.W(),
                    work.T + 0.62f * work.H());
  Panel.Layout->SetRect(panel, true);
  const IRECT inner = ScaleRectAboutCentre(panel, 0.94);
  const IRECT curve(inner.L, inner.T, inner.L + 0.68f * inner.W(), inner.B);
  Curve.Layout->SetRect(curve, true);
  SwitchRect = IRECT(curve.R - 0.08f * curve.W(), curve.T, curve.R, curve.T + 0.08f * curve.W());
  const IRECT knobs(curve.R + 0.02f * inner.W(), inner.T, inner.R, inner.B);
  for (size_t i = 0; i < Knobs.size(); ++i) {
    const float col = static_cast<float>(i % 2), row = static_cast<float>(i / 2);
    const IRECT cell(knobs.L + col * knobs.W() / 2.f, knobs.T + row * knobs.H() / 2.f,
                     knobs.L + (col + 1.f) * knobs.W() / 2.f, knobs.T + (row + 1.f) * knobs.H() / 2.f);
    Knobs[i].Plane.Layout->SetRect(ScaleRectAboutCentre(cell, 0.9), true);
  }
}

void NoteEnvelopePanel::OnIdle(IGfx* g, int zIndex) {
  if (OpenRequest) {
    OpenRequest = false;
    Shown = true;
    SyncKnobs();
    for (Plane* p : {&Background, &Panel, &Curve}) p->Hide(false);
    for (Knob& k : Knobs) k.Plane.Hide(false);
    if (g != nullptr) {
      for (Plane* p : {&Background, &Panel, &Curve}) p->Attach(g, zIndex < 0 ? -1 : zIndex++);
      for (Knob& k : Knobs) k.Plane.Attach(g, zIndex < 0 ? -1 : zIndex++);
    }
    Owner.Redraw();
  }
  if (CloseRequest) {
    CloseRequest = false;
    Shown = false;
    EndGesture();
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

void NoteEnvelopePanel::PointMoved(BezierSplinePoint* point) {
  const int stage = StageOf(point);
  if (stage >= 0) {
    const int param = 2 + stage;
    if (!GestureOpen || GestureParam != param) {
      if (GestureOpen) Owner.EndChange(GestureParam);
      Owner.BeginChange(param);
      GestureOpen = true;
      GestureParam = param;
    }
  }
  Model->PointMoved(point);
}

void NoteEnvelopePanel::EndGesture() {
  if (!GestureOpen) return;
  Owner.EndChange(GestureParam);
  GestureOpen = false;
  GestureParam = -1;
}

IRECT NoteEnvelopePanel::CurveArea() const { return ScaleRectAboutCentre(Curve.Rect(), 0.9); }

float NoteEnvelopePanel::PointX(double xperc) const {
  const IRECT a = CurveArea();
  return a.L + static_cast<float>(xperc) * a.W();
}

float NoteEnvelopePanel::PointY(double yperc) const {
  const IRECT a = CurveArea();
  return a.B - static_cast<float>(yperc) * a.H();
}

void NoteEnvelopePanel::DrawCurve(IGfx& g, const IRECT& r) {
  g.FillRoundRect(IColor(255, 20, 16, 42), r, 0.05f * std::min(r.W(), r.H()));
  const auto& points = Model->Curve.Points;
  const IColor ink = Model->IsOn() ? kEnvelopeCurve : IColor(255, 110, 104, 150);
  for (size_t i = 1; i < points.size(); ++i) {
    if (!points[i - 1] || !points[i]) continue;
    g.DrawLine(ink, PointX(points[i - 1]->xperc), PointY(points[i - 1]->yperc), PointX(points[i]->xperc),
               PointY(points[i]->yperc), nullptr, 2.f);
  }
  for (const auto& p : points)
    if (p && StageOf(p.get()) >= 0) g.FillCircle(ink, PointX(p->xperc), PointY(p->yperc), 4.f);
  const IRECT lamp = SquareInRect(SwitchRect);
  g.FillCircle(Model->IsOn() ? kEnvelopeCurve : IColor(255, 40, 34, 70), lamp.MW(), lamp.MH(), 0.3f * lamp.W());
  g.DrawCircle(kEnvelopeBorder, lamp.MW(), lamp.MH(), 0.3f * lamp.W());
}

}  // namespace VELMOR
