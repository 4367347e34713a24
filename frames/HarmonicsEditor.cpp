// The oscillator's harmonics editor. Thread: ui (see HarmonicsEditor.h).
#include "frames/HarmonicsEditor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/DeviceFrame.h"
#include "engine/DeviceManager.h"
#include "foundation/StringUtils.h"
#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/ClipboardIcons.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IText;

namespace {

// Lets the user draw an oscillator's harmonic amplitudes as bars, in a small view and in an
// expanded one that share the same geometry and gesture code. Press, DragBy and Hover turn pointer
// positions into an active index, write amplitudes straight into the oscillator's list and hand
// the index to the option panel; Release then marks changed bars as a user edit. The bars hold
// gesture state parallel to the list, so CheckRevision has to run before they are indexed.
// Insertions and removals wait as pending indices for OnIdle, which also closes the panel.
IColor Brighter(const IColor& c) {
  const auto up = [](int v) { return std::min(255, static_cast<int>(std::lround(v * 1.2))); };
  return IColor(c.A, up(c.R), up(c.G), up(c.B));
}

// The edges count as inside, so two areas sharing an edge both hold a point on it; the callers'
// loops take the first match.
bool HoldsPoint(const IRECT& r, float x, float y) { return x >= r.L && x <= r.R && y >= r.T && y <= r.B; }

}  // namespace

HarmonicsEditor::HarmonicsEditor(OscillatorDevice& oscillator, DeviceManager& deviceManager)
    : panel(*this), osc(oscillator), manager(deviceManager) {
  VELMOR::Hub* hub = manager.Hub;
  const std::string name = osc.Name();
  mini = std::make_shared<Plane>();
  mini->Construct(hub, name + ":OSC-Harmonics", -1, nullptr, nullptr, nullptr, false);
  mini->DrawStyle = false;
  expandedView.ConstructIn(hub, name + ":OSC-Harmonics_Expanded", nullptr);
  expandedView.DrawStyle = false;
  expandedView.SetDblAsSingleClick(true);
  PlaneStyle style(0.1f, colors.OptionsPanel.GetColor());
  style.FillColor.SetLink(&colors.OptionsPanel);
  style.ImageScale = 0.6f;
  for (auto [button, suffix, image] : {std::tuple{&copyButton, ":B_Copy", kCopyImage},
                                       std::tuple{&pasteButton, ":B_Paste", kPasteImage}}) {
    // Each button gets its own copy of the style, as the two differ in their image.
    PlaneStyle own = style;
    if (hub != nullptr && hub->Images != nullptr) own.Image = hub->Images->GetImage(image, false);
    button->Construct(hub, name + suffix, -1, nullptr, &own, nullptr, false);
    button->SetStateStyles(1, &own);
  }
  // Recorded before the first Rebuild, so that the first CheckRevision does not take the initial
  // list for a replaced one.
  seenRevision = osc.harmonics.Revision();
  Rebuild();
  InstallHandlers();
}

HarmonicsEditor::~HarmonicsEditor() = default;

// Puts a default bar in place of every old one, which drops gesture states and change flags, and
// forgets an active index that the list no longer holds.
void HarmonicsEditor::Rebuild() {
  bars.assign(static_cast<size_t>(Count()), Bar{});
  if (!Valid(active)) active = -1;
}

// For a list that changed as a whole, by a paste or from outside the editor. Active and pending
// indices refer to the old entries and are dropped, and the panel closes at once because its
// fields still show an old entry.
void HarmonicsEditor::ListReplaced() {
  seenRevision = osc.harmonics.Revision();
  active = -1;
  pendingInsertion = pendingRemoval = -1;
  Rebuild();
  IGfx* graphics = manager.Hub != nullptr ? manager.Hub->Graphics() : nullptr;
  panel.Close(graphics);
  mini->Redraw();
  expandedView.Redraw();
}

// The revision reveals a list replaced elsewhere, the size a mismatch with the bars. The draw
// methods, the gestures and the idle step call this first, since they index bars and entries with
// the same number.
void HarmonicsEditor::CheckRevision() {
  if (osc.harmonics.Revision() != seenRevision || bars.size() != osc.harmonics.Entries().size()) ListReplaced();
}

// ---- Geometry ----

IRECT HarmonicsEditor::ViewRect(bool expanded) const { return expanded ? expandedView.Rect() : mini->Rect(); }

// The columns share the middle 90 % of the width equally. With a view from 0 to 1000 and 9
// harmonics each is 100 wide and the first spans 50 to 150. An empty list counts as one column, so
// there is no division by zero.
IRECT HarmonicsEditor::Column(int index, bool expanded) const {
  const IRECT v = ViewRect(expanded);
  const IRECT area = SubRectByFraction(v, 0.9, expanded ? 0.8 : 0.9, 0.5, 0.5);
  return SubRectByIndex(area, false, std::max(Count(), 1), index);
}

// In the expanded view the bars take the lower 70 % of the column, leaving the top for the labels
// and the option panel. A view 500 high has columns from 50 to 450 and bars from 170 to 450.
IRECT HarmonicsEditor::BarArea(int index, bool expanded) const {
  const IRECT c = Column(index, expanded);
  return expanded ? SubRectByFraction(c, 1.0, 0.7, 0.5, 1.0) : c;
}

void HarmonicsEditor::UpdateBounds() {
  const IRECT r = expandedRect();
  if (expandedView.Layout != nullptr) expandedView.Layout->SetRect(r, true);
  // The buttons sit below the columns, which end at 90 % of the height, while these start at 91.5
  // %. In a view 1000 wide, copy spans 45 to 155 and paste 166 to 276.
  const IRECT copy(r.L + 0.045f * r.W(), r.B - 0.085f * r.H(), r.L + 0.155f * r.W(), r.B - 0.015f * r.H());
  copyButton.Layout->SetRect(copy, true);
  const float shift = 1.1f * copy.W();
  pasteButton.Layout->SetRect(IRECT(copy.L + shift, copy.T, copy.R + shift, copy.B), true);
  expandedView.Redraw();
}

// ---- Drawing ----

bool HarmonicsEditor::Lit(IGfx& g, int index, bool expanded) const {
  float px = 0.f, py = 0.f;
  g.GetMouseLocation(px, py);
  const bool hovered = HoldsPoint(BarArea(index, expanded), px, py);
  // With an active bar only that one is lit, so a drag does not light up other bars on its way;
  // without one, the bar under the pointer is.
  return (hovered && active == -1) || active == index;
}

// The bar grows from the bottom of its track: amplitude 0.25 fills the lowest quarter. The clamp
// keeps a stored value outside 0 to 1 within the track, and an amplitude of 0 leaves just the
// track.
void HarmonicsEditor::DrawBar(IGfx& g, int index, bool expanded) {
  if (!Valid(index)) return;
  const IRECT track = SubRectByFraction(BarArea(index, expanded), 0.9, 1.0, 0.5, 0.5);
  const bool lit = Lit(g, index, expanded);
  const IColor trackColor = colors.Background.GetColor();
  g.FillRect(lit ? Brighter(trackColor) : trackColor, track);
  const double amplitude = std::clamp(osc.harmonics.Entries()[static_cast<size_t>(index)].amplitude, 0.0, 1.0);
  const IColor barColor = (bars[static_cast<size_t>(index)].state == Fine ? colors.FineTune : colors.Bar).GetColor();
  const float top = track.B - static_cast<float>(amplitude) * track.H();
  if (top < track.B) g.FillRect(lit ? Brighter(barColor) : barColor, IRECT(track.L, top, track.R, track.B));
}

void HarmonicsEditor::DrawBars(IGfx& g, const IRECT& r, bool expanded) {
  const IRECT view = ViewRect(expanded);
  if (Count() == 0 || view.W() <= 0.f || view.H() <= 0.f) return;
  // Every bar's mask is the same rounded rectangle (r at 90 % about its
  // centre, from the bar areas' top down): one mask over all the tracks and
  // bars cuts each of them as its own would, so the outer bars get rounded
  // outer corners.
  IRECT shape = SubRectByFraction(r, 0.9, 0.9, 0.5, 0.5);
  shape.T = BarArea(0, expanded).T;
  // All of it in a layer cut to the view's rounded outline.
  g.BeginLayer(nullptr, view, false);
  if (shape.B > shape.T) {
    // This inner layer has to be ended and painted before the outer one ends, so that the bars,
    // once cut to their own shape, are cut again by the view's outline.
    g.BeginLayer(nullptr, r, false);
    for (int i = 0; i < Count(); ++i) DrawBar(g, i, expanded);
    ikit::igfx::ILayerPtr tracks = g.EndLayer();
    PaintRoundedClip(g, tracks, r, shape, 0.1f * std::min(shape.W(), shape.H()));
  }
  if (expanded)
    for (int i = 0; i < Count(); ++i) {
      const IRECT area = BarArea(i, true);
      // The lit column goes without labels: the option panel opens over this band and shows the
      // same three values.
      if (!Lit(g, i, true)) DrawLabels(g, i, IRECT(area.L, r.T, area.R, area.T));
    }
  ikit::igfx::ILayerPtr all = g.EndLayer();
  PaintRoundedClip(g, all, view, 0.1f * std::min(view.W(), view.H()));
}

// Writes cents, factor and amplitude one below the other in the band above a bar. Up to 9
// harmonics the texts lie flat; from 10 on the columns are too narrow for that and the texts are
// turned.
void HarmonicsEditor::DrawLabels(IGfx& g, int index, const IRECT& band) {
  const Harmonic& h = osc.harmonics.Entries()[static_cast<size_t>(index)];
  const double factor = std::round(std::pow(2.0, h.cents / 1200.0) * 1000.0) / 1000.0;
  const std::string cents = ToStringFixed(static_cast<float>(h.cents), 1, false);
  const std::string star = "*" + ToStringFixed(factor, 1, false);
  const std::string amp = ToStringFixed(static_cast<float>(h.amplitude), 3, false);
  const float height = band.H();
  const IText plain;
  IText barText;
  barText.mFGColor = colors.Bar.GetColor();
  const ikit::igfx::IBlend dim(0, 0.8f);
  const auto row = [&](float from, float to) { return IRECT(band.L, band.T + from * height, band.R, band.T + to * height); };
  if (Count() < 10) {
    DrawTextInRect(g, row(0.3f, 0.4f), cents, plain);
    DrawTextInRect(g, row(0.45f, 0.55f), star, plain, &dim);
    DrawTextInRect(g, row(0.6f, 0.7f), amp, barText);
    return;
  }
  // Many bars: each text turned to read from bottom to top along its row.
  const auto turned = [&](const IRECT& r, const std::string& text, const std::string& sizing, const IText& style,
                          const ikit::igfx::IBlend* blend) {
    DrawRotated(
        g, r,
        [&](IGfx& gg, const IRECT&) {
          // The text is laid out in a rectangle with width and height swapped about the same
          // centre, which the quarter turn brings back onto r: a row 20 wide and 60 high gives a
          // flat one of 60 by 20.
          const IRECT flat(r.MW() - 0.5f * r.H(), r.MH() - 0.5f * r.W(), r.MW() + 0.5f * r.H(), r.MH() + 0.5f * r.W());
          // The size is fitted to the sizing text rather than to the text drawn, so cents and
          // factors keep one size across equal columns however many digits they have.
          const IText fitted = FitTextToRect(gg, flat, sizing, &style, 0.9f);
          DrawTextInRect(gg, flat, text, fitted, blend, 1.f, false, "", std::numeric_limits<double>::lowest(),
                         std::numeric_limits<double>::max());
        },
        270.f);
  };
  turned(row(0.f, 0.38f), cents, "12000.0", plain, nullptr);
  turned(row(0.41f, 0.72f), star, "*1024.0", plain, &dim);
  turned(row(0.76f, 1.f), amp, amp, barText, nullptr);
}

// While the expanded view is attached the small view shows a triangle instead of bars, and a press
// on it closes the side panel (see InstallHandlers).
void HarmonicsEditor::DrawMini(IGfx& g, const IRECT& r) {
  CheckRevision();
  if (ExpandedAttached()) {
    const IRECT icon = SubRectByFraction(r, 0.5, 0.5, 0.5, 0.5);
    float px = 0.f, py = 0.f;
    g.GetMouseLocation(px, py);
    const IColor color = (HoldsPoint(icon, px, py) ? colors.MiniIconHighlight : colors.MiniIcon).GetColor();
    DrawTriangleInRectV2(g, icon, ikit::igfx::IPattern(color), nullptr, 270.f, 0.f);
    return;
  }
  DrawBars(g, r, false);
}

void HarmonicsEditor::DrawExpanded(IGfx& g, const IRECT& r) {
  CheckRevision();
  g.FillRoundRect(colors.Expanded.GetColor(), r, 0.1f * std::min(r.W(), r.H()));
  IRECT bars = r;
  // DrawBars clips to 90 % of this rectangle about its centre. In a view 500 high the clip then
  // ends at 451.25, just below the bars' end at 450, so the rounded corners meet the bars. At full
  // height it would end at 475 and the corners would fall below them.
  bars.B -= 0.05f * r.H();
  DrawBars(g, bars, true);
}

void HarmonicsEditor::LinkSkinColors() {
  manager.Screen.LinkSkin("Devices.OSC.Harmonics.", {{&colors.Background, "Background"},
                                                     {&colors.Bar, "Bar"},
                                                     {&colors.OptionsPanel, "OptionsPanel"},
                                                     {&colors.FineTune, "FineTune"},
                                                     {&colors.CopyPaste, "CopyPaste.BG"},
                                                     {&colors.MiniIcon, "MiniIcon"},
                                                     {&colors.MiniIconHighlight, "MiniIcon.Highlight"},
                                                     {&colors.Expanded, "Expanded.BG"},
                                                     {&colors.PlusMinus, "PlusMinus"}});
}

// The option panel is not attached here; SetHarmonic does that once a column is pointed at. A
// negative z is passed on as -1.
void HarmonicsEditor::Attach(IGfx* graphics, int z) {
  if (graphics == nullptr) return;
  expandedView.Attach(graphics, z);
  copyButton.Attach(graphics, z >= 0 ? z + 1 : -1);
  pasteButton.Attach(graphics, z >= 0 ? z + 2 : -1);
  // Hidden at first; OnIdle shows it when it finds harmonics on the clipboard.
  pasteButton.Hide(true);
  UpdateBounds();
  mini->Redraw();
}

// The small view is redrawn because it changes back from the triangle to the bars.
void HarmonicsEditor::Detach(IGfx* graphics) {
  if (graphics == nullptr) return;
  expandedView.Remove(graphics);
  copyButton.Remove(graphics);
  pasteButton.Remove(graphics);
  panel.Close(graphics);
  mini->Redraw();
}

// ---- Gestures ----

void HarmonicsEditor::RedrawAndRender() {
  expandedView.Redraw();
  mini->Redraw();
  // Asks for a render without marking a user edit, so it can be called at each step of a drag;
  // MarkInteracted does the marking.
  osc.needsUpdate = true;
}

void HarmonicsEditor::MarkInteracted() {
  expandedView.Redraw();
  mini->Redraw();
  osc.interacted = true;
}

// The top of the bar area is 1 and the bottom 0: in an area from 170 to 450 a pointer at 240 gives
// 1 - 70 / 280 = 0.75. Positions above or below are clamped. The index must be valid.
void HarmonicsEditor::SetFromHeight(int index, float y, bool expanded) {
  const IRECT a = BarArea(index, expanded);
  if (a.H() <= 0.f) return;
  osc.harmonics.Entries()[static_cast<size_t>(index)].amplitude = std::clamp(1.0 - (y - a.T) / a.H(), 0.0, 1.0);
}

// Starts a gesture from a clean state. Only the bar area reacts, not the label band above it, and
// a press elsewhere leaves no bar active. The right button just selects fine tuning, where the
// value moves with the drag; the left button sets the amplitude to the pointer's height at once.
void HarmonicsEditor::Press(float x, float y, const IMouseMod& mod, bool expanded) {
  CheckRevision();
  for (Bar& bar : bars) bar.state = Idle;
  active = -1;
  for (int i = 0; i < Count(); ++i) {
    const IRECT a = BarArea(i, expanded);
    if (!HoldsPoint(a, x, y)) continue;
    active = i;
    panel.SetHarmonic(i);
    Bar& bar = bars[static_cast<size_t>(i)];
    if (mod.R) {
      bar.state = Fine;
    } else if (mod.L) {
      bar.state = Direct;
      SetFromHeight(i, y, expanded);
      RedrawAndRender();
    }
    return;
  }
}

void HarmonicsEditor::DragBy(float x, float y, float, float dy, const IMouseMod& mod, bool expanded) {
  CheckRevision();
  if (mod.R && Valid(active)) {
    Bar& bar = bars[static_cast<size_t>(active)];
    bar.state = Fine;
    double& amplitude = osc.harmonics.Entries()[static_cast<size_t>(active)].amplitude;
    // Fine tuning is relative and independent of the view's height: 100 pixels upwards (dy = -100)
    // add 0.1.
    amplitude = std::clamp(amplitude - dy / 1000.0, 0.0, 1.0);
    RedrawAndRender();
    bar.changed = true;
    // Reloads the panel's fields from the entry just changed.
    panel.SetHarmonic(active);
  }
  if (mod.L) {
    for (int i = 0; i < Count(); ++i) {
      const IRECT c = Column(i, expanded);
      // Only x is tested, so a left drag paints across the columns even when the pointer is above
      // or below them. The strict comparison leaves a shared edge to neither neighbour, so one
      // step changes at most one bar.
      if (!(x > c.L && x < c.R)) continue;
      active = i;
      Bar& bar = bars[static_cast<size_t>(i)];
      bar.state = Direct;
      SetFromHeight(i, y, expanded);
      RedrawAndRender();
      bar.changed = true;
      panel.SetHarmonic(i);
    }
  }
}

// A left drag may have crossed several columns, so all bars are settled; a right drag stays with
// the active one. Only bars changed by a drag mark an edit, and their flag is cleared so that the
// next release does not mark them again.
void HarmonicsEditor::Release(const IMouseMod& mod) {
  CheckRevision();
  const auto settle = [this](Bar& bar) {
    bar.state = Idle;
    if (bar.changed) {
      bar.changed = false;
      MarkInteracted();
    }
  };
  if (mod.R && Valid(active)) settle(bars[static_cast<size_t>(active)]);
  if (mod.L)
    for (Bar& bar : bars) settle(bar);
  active = -1;
  for (Bar& bar : bars) bar.state = Idle;
}

// Tests the whole column, label band included, unlike Press. While the panel is in use nothing
// changes, as it lies over other columns and would otherwise jump to them on the way to its
// fields. A pointer beside the columns keeps the last active harmonic.
void HarmonicsEditor::Hover(float x, float y, bool expanded) {
  CheckRevision();
  if (panel.IsInUse()) return;
  for (int i = 0; i < Count(); ++i) {
    if (!HoldsPoint(Column(i, expanded), x, y)) continue;
    active = i;
    panel.SetHarmonic(i);
    return;
  }
}

// Carries out the list changes requested by the panel's buttons, then closes the panel in the same
// step. An index that became invalid in the meantime is dropped without an edit.
void HarmonicsEditor::OnIdle() {
  CheckRevision();
  if (pendingInsertion != -1) {
    if (Valid(pendingInsertion)) {
      active = -1;
      auto& entries = osc.harmonics.Entries();
      // The copy goes in at the same index, and the original and everything after it move up by
      // one.
      entries.insert(entries.begin() + pendingInsertion, entries[static_cast<size_t>(pendingInsertion)]);
      MarkInteracted();
      RedrawAndRender();
      // Brings the bars to the new count at once; otherwise the next CheckRevision would see
      // different sizes and treat the list as replaced.
      Rebuild();
      panel.closeRequest = true;
    }
    pendingInsertion = -1;
  }
  if (pendingRemoval != -1) {
    // At least two harmonics are needed, so that one remains.
    if (Valid(pendingRemoval) && Count() >= 2) {
      active = -1;
      auto& entries = osc.harmonics.Entries();
      entries.erase(entries.begin() + pendingRemoval);
      MarkInteracted();
      RedrawAndRender();
      Rebuild();
      panel.closeRequest = true;
    }
    pendingRemoval = -1;
  }
  if (panel.closeRequest) panel.Close(manager.Hub != nullptr ? manager.Hub->Graphics() : nullptr);
  // The clipboard is looked at on every 26th call rather than at each idle step, and only while
  // the paste button is attached.
  if (++idleCounter > 25) {
    idleCounter = 0;
    if (ExpandedAttached()) {
      // Redrawn only when it comes or goes: an idle editor draws nothing.
      if (const bool hide = !HarmonicList::ClipboardHasHarmonics(); hide != pasteButton.Hidden) pasteButton.Hide(hide);
    }
  }
}

// Routes the events of both views to the shared gesture methods. The small view edits bars only
// while the expanded one is not attached, so just one of them handles a gesture at a time.
void HarmonicsEditor::InstallHandlers() {
  Plane& m = *mini;
  Plane::Append(m.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g != nullptr) DrawMini(*g, mini->Rect());
  });
  Plane::Append(m.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
                  if (ExpandedAttached()) {
                    // No frame may exist for the oscillator, hence the test.
                    if (DeviceFrame* frame = manager.FrameOf(&osc)) frame->SetSidePanel(false, -1.f);
                  } else
                    Press(x, y, mod, false);
                });
  Plane::Append(m.RemoteMouseDragFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, float dx, float dy,
                                               const IMouseMod& mod) {
    if (!ExpandedAttached()) DragBy(x, y, dx, dy, mod, false);
  });
  Plane::Append(m.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod& mod) {
    if (!ExpandedAttached()) Release(mod);
  });
  Plane::Append(m.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    if (!ExpandedAttached()) Hover(x, y, false);
    mini->Redraw();
  });

  Plane& e = expandedView;
  Plane::Append(e.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g != nullptr) DrawExpanded(*g, expandedView.Rect());
  });
  Plane::Append(e.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                               const IMouseMod& mod) { Press(x, y, mod, true); });
  Plane::Append(e.RemoteMouseDragFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, float dx, float dy,
                                               const IMouseMod& mod) {
    DragBy(x, y, dx, dy, mod, true);
    expandedView.Redraw();
  });
  Plane::Append(e.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod& mod) {
    Release(mod);
  });
  Plane::Append(e.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    Hover(x, y, true);
    expandedView.Redraw();
  });
  // A resize while the oscillator is not selected ends a running gesture and asks for the panel to
  // close; for a selected one the state is kept.
  Plane::Append(e.RemoteOnResizeFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    if (osc.IsSelected()) return;
    for (Bar& bar : bars) bar.state = Idle;
    panel.closeRequest = true;
  });
  // Moving onto the panel also takes the pointer off this view, so the close is requested only if
  // the panel is not in use.
  Plane::Append(e.RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    if (!panel.IsInUse()) panel.closeRequest = true;
  });
  Plane::Append(copyButton.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float, float,
                                                        const IMouseMod&) { (void)osc.harmonics.CopyToClipboard(); });
  Plane::Append(pasteButton.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float, float,
                                                         const IMouseMod&) {
    // A failed paste ends here without marking an edit. After a successful one ListReplaced comes
    // first, so that bars and revision match the new list before the redraw.
    if (!osc.harmonics.PasteFromClipboard()) return;
    ListReplaced();
    MarkInteracted();
    RedrawAndRender();
  });
}

}  // namespace VELMOR
