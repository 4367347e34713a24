// The option panel of one harmonic. Thread: ui (see HarmonicOptionPanel.h).
#include "frames/HarmonicOptionPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/DeviceFrame.h"
#include "engine/DeviceManager.h"
#include "frames/HarmonicsEditor.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

namespace {

// Shows and edits one harmonic through a small panel laid out from the editor's expanded view.
// SetHarmonic builds the planes on first use, loads the entry's values into the fields' bound
// doubles and places everything. A field change then goes through an Apply method into the
// oscillator's list and asks for a render, and Commit marks the edit. Adding, removing and closing
// are only requested here, by setting an index or a flag that the editor's idle step acts on.
const IColor kOptionPanelBorder(255, 120, 96, 200);

// Rounded to three decimals for display: 702 cents give 1.50004, shown as 1.5.
double FactorOfCents(double cents) { return std::round(std::pow(2.0, cents / 1200.0) * 1000.0) / 1000.0; }

bool HoldsPanelPoint(const IRECT& r, float x, float y) { return x >= r.L && x <= r.R && y >= r.T && y <= r.B; }

}  // namespace

// Only stores the reference: the editor creates the panel in its own initialiser list, so nothing
// of the editor may be read yet.
HarmonicOptionPanel::HarmonicOptionPanel(HarmonicsEditor& owner) : editor(owner) {}

// Runs its body once. The Constructed test keeps later calls from appending the handlers a second
// time.
void HarmonicOptionPanel::BindFields() {
  if (plane.Constructed) return;
  VELMOR::Hub* hub = editor.manager.Hub;
  const std::string name = editor.osc.Name() + ":OptionsPanel";
  plane.ConstructIn(hub, name, nullptr);
  plane.SetDblAsSingleClick(true);
  plane.DrawStyle = false;
  // A panel waiting to be closed is no longer drawn, although its planes stay attached until the
  // editor's next idle step.
  Plane::Append(plane.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g != nullptr && !closeRequest) Draw(*g);
  });
  // The press only notes the index. The editor's OnIdle changes the list and closes the panel, so
  // this plane is not removed from inside its own mouse handler.
  Plane::Append(plane.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                   const IMouseMod&) {
    if (!editor.Valid(selected)) return;
    if (HoldsPanelPoint(PlusRect(), x, y)) editor.pendingInsertion = selected;
    else if (HoldsPanelPoint(MinusRect(), x, y)) editor.pendingRemoval = selected;
  });
  Plane::Append(plane.RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    if (!IsInUse()) closeRequest = true;
  });
  struct FieldSetup {
    Variable& field;
    const char* suffix;
    double* value;
    double min, max, def;
    const char* unit;
    bool unitAfter;
    std::function<void()>* target;
    void (HarmonicOptionPanel::*apply)();
  };
  // These functions are members because the fields are handed pointers to them; locals would be
  // gone once BindFields returns.
  centsTarget = [this] { ApplyCents(); };
  factorTarget = [this] { ApplyFactor(); };
  ampTarget = [this] { ApplyAmplitude(); };
  for (const FieldSetup& f :
       {FieldSetup{centsField, ":V_CentOffset", &centsValue, 0.0, 12000.0, 0.0, "c", true, &centsTarget,
                   &HarmonicOptionPanel::ApplyCents},
        FieldSetup{factorField, ":V_Factor", &factorValue, 1.0, 1024.0, 1.0, "*", false, &factorTarget,
                   &HarmonicOptionPanel::ApplyFactor},
        FieldSetup{ampField, ":V_Amp", &ampValue, 0.0, 1.0, 0.0, "", true, &ampTarget,
                   &HarmonicOptionPanel::ApplyAmplitude}}) {
    f.field.Construct(hub, name + f.suffix, -1, nullptr, nullptr, nullptr, false);
    VarChanger& changer = f.field.Changer;
    changer.Kind = VarChanger::Double;
    changer.BoundDouble = f.value;
    changer.SetRange(f.min, f.max, f.def, 3, 100, [](double v) { return v; }, [](double v) { return v; });
    changer.SetClickTarget(f.target, true);
    changer.NotifyWhileDragging = true;
    // f refers to an element of a temporary list that ends with the loop, so the handler captures
    // a copy of the member pointer. It applies the value before Commit, so the entry is up to date
    // when the edit is marked.
    const auto apply = f.apply;
    changer.OnChange = [this, apply] {
      (this->*apply)();
      Commit();
    };
    f.field.UnitText = f.unit;
    f.field.UnitAfterValue = f.unitAfter;
  }
}

void HarmonicOptionPanel::SetHarmonic(int index) {
  VELMOR::Hub* hub = editor.manager.Hub;
  IGfx* graphics = hub != nullptr ? hub->Graphics() : nullptr;
  // Shown only beside the expanded view, whose columns place it.
  if (graphics == nullptr || !editor.Valid(index) || !editor.ExpandedAttached()) return;
  BindFields();
  // The panel is stacked just above the expanded view with its fields on top: a view at index 10
  // puts the panel at 11 and the fields at 12 to 14. A negative index is passed on as -1.
  const int z = editor.expandedView.GetControlIndex();
  // Must be set before the rectangles are computed, as PanelRect takes the column from it.
  selected = index;
  const Harmonic& h = editor.osc.harmonics.Entries()[static_cast<size_t>(index)];
  centsValue = h.cents;
  factorValue = FactorOfCents(h.cents);
  ampValue = h.amplitude;
  plane.Attach(graphics, z >= 0 ? z + 1 : -1);
  centsField.Attach(graphics, z >= 0 ? z + 2 : -1);
  factorField.Attach(graphics, z >= 0 ? z + 3 : -1);
  ampField.Attach(graphics, z >= 0 ? z + 4 : -1);
  plane.Layout->SetRect(PanelRect(false), true);
  centsField.Layout->SetRect(FieldRect(1), true);
  factorField.Layout->SetRect(FieldRect(2), true);
  ampField.Layout->SetRect(FieldRect(3), true);
  for (Plane* p : {&plane, static_cast<Plane*>(&centsField), static_cast<Plane*>(&factorField),
                   static_cast<Plane*>(&ampField)})
    p->Redraw();
}

// The editor's Hover asks this before moving to another harmonic, and the mouse-out handlers
// before requesting a close. A field drag counts even when the pointer has left the panel.
bool HarmonicOptionPanel::IsInUse() const {
  if (selected == -1 || !plane.Constructed) return false;
  VELMOR::Hub* hub = editor.manager.Hub;
  IGfx* graphics = hub != nullptr ? hub->Graphics() : nullptr;
  float px = -1.f, py = -1.f;
  if (graphics != nullptr) graphics->GetMouseLocation(px, py);
  if (HoldsPanelPoint(plane.Rect(), px, py)) return true;
  return centsField.Dragging || factorField.Dragging || ampField.Dragging;
}

// Without a graphics context, or before the panel was first built, only the state is reset.
// closeRequest has to be cleared, or the next panel shown would not draw.
void HarmonicOptionPanel::Close(IGfx* graphics) {
  if (graphics != nullptr && plane.Constructed) {
    plane.Remove(graphics);
    centsField.Remove(graphics);
    factorField.Remove(graphics);
    ampField.Remove(graphics);
  }
  selected = -1;
  closeRequest = false;
  editor.active = -1;
}

// The entry keeps the exact cents; only the displayed factor is rounded, so 100 cents show as
// 1.059.
void HarmonicOptionPanel::ApplyCents() {
  if (!editor.Valid(selected)) return;
  editor.osc.harmonics.Entries()[static_cast<size_t>(selected)].cents = centsValue;
  factorValue = FactorOfCents(centsValue);
  factorField.Redraw();
  editor.RedrawAndRender();
}

// The inverse of ApplyCents: factor 3 becomes 1901.955 cents and 1024 becomes 12000, the top of
// the cents field. The lower limit of 1 keeps the cents from going negative.
void HarmonicOptionPanel::ApplyFactor() {
  if (!editor.Valid(selected)) return;
  const double cents = 1200.0 * std::log2(std::max(factorValue, 1.0));
  editor.osc.harmonics.Entries()[static_cast<size_t>(selected)].cents = cents;
  centsValue = cents;
  centsField.Redraw();
  editor.RedrawAndRender();
}

void HarmonicOptionPanel::ApplyAmplitude() {
  if (!editor.Valid(selected)) return;
  editor.osc.harmonics.Entries()[static_cast<size_t>(selected)].amplitude = ampValue;
  editor.RedrawAndRender();
}

void HarmonicOptionPanel::Commit() {
  if (editor.Valid(selected)) editor.MarkInteracted();
}

// The panel opens to the side of the column with more room and starts at the column's own edge. In
// a view from 0 to 1000 with the column at 700 to 800, 200 is left on the right and 700 on the
// left, so the area is 0 to 800. A 3:2 shape is fitted into it; the strip is the fifth of its
// width next to the column. Both lose the top tenth of their height.
IRECT HarmonicOptionPanel::PanelRect(bool strip) const {
  const IRECT p = editor.expandedView.Rect();
  const int index = editor.Valid(selected) ? selected : 0;
  const IRECT c = editor.Column(index, true);
  const IRECT a = editor.BarArea(index, true);
  const bool toLeft = (p.R - c.R) < (c.L - p.L);
  const IRECT area(toLeft ? p.L : c.L, p.T, toLeft ? c.R : p.R, p.T + 0.9f * (a.T - p.T));
  const IRECT q = FitRectInRect(area, IRECT(0.f, 0.f, 3.f, 2.f), toLeft ? 1.0 : 0.0, 0.5);
  IRECT r = q;
  if (strip) r = toLeft ? IRECT(q.R - 0.2f * q.W(), q.T, q.R, q.B) : IRECT(q.L, q.T, q.L + 0.2f * q.W(), q.B);
  r.T = r.B - 0.9f * r.H();
  return r;
}

// Comparing the two centres tells which side the strip is on; the three rows share the rest of the
// width. Rows outside 1 to 3 are clamped.
IRECT HarmonicOptionPanel::FieldRect(int row) const {
  const IRECT p = PanelRect(false), s = PanelRect(true);
  const IRECT beside = p.MW() > s.MW() ? IRECT(s.R, p.T, p.R, p.B) : IRECT(p.L, p.T, s.L, p.B);
  const IRECT inner = SubRectByFraction(beside, 0.9, 0.9, 0.5, 0.5);
  return SubRectByIndex(inner, true, 3, std::clamp(row, 1, 3) - 1);
}

// The lower button, with "-" above it. In a strip 100 high this one covers 51.75 to 83.25 and "-"
// covers 16.75 to 48.25, so the two do not touch.
IRECT HarmonicOptionPanel::PlusRect() const {
  const IRECT s = PanelRect(true);
  return SubRectByFraction(IRECT(s.L, s.T + 0.5f * s.H(), s.R, s.T + 0.85f * s.H()), 0.9, 0.9, 0.5, 0.5);
}

IRECT HarmonicOptionPanel::MinusRect() const {
  const IRECT s = PanelRect(true);
  return SubRectByFraction(IRECT(s.L, s.T + 0.15f * s.H(), s.R, s.T + 0.5f * s.H()), 0.9, 0.9, 0.5, 0.5);
}

void HarmonicOptionPanel::Draw(IGfx& g) {
  const IRECT p = PanelRect(false);
  const float radius = 0.1f * std::min(p.W(), p.H());
  g.FillRoundRect(editor.colors.OptionsPanel.GetColor(), p, radius);
  g.DrawRoundRect(kOptionPanelBorder, p, radius, nullptr, std::max(0.05f * SizeUnitOf(editor.manager.Hub, 1.f), 0.5f));
  float px = 0.f, py = 0.f;
  g.GetMouseLocation(px, py);
  // The buttons light up under the pointer only while the bar is not being edited. The bars can
  // differ in number from the list until the editor rebuilds them, hence the extra size test.
  const bool idle = editor.Valid(selected) && static_cast<size_t>(selected) < editor.bars.size() &&
                    editor.bars[static_cast<size_t>(selected)].state == HarmonicsEditor::Idle;
  for (const auto& [r, text] : {std::pair{PlusRect(), "+"}, std::pair{MinusRect(), "-"}}) {
    if (idle && HoldsPanelPoint(r, px, py)) g.FillRoundRect(editor.colors.PlusMinus.GetColor(), r, 0.2f * std::min(r.W(), r.H()));
    DrawTextInRect(g, r, text, ikit::igfx::IText());
  }
}

}  // namespace VELMOR
