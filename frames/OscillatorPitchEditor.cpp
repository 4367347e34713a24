// The oscillator's pitch-curve editor, keyboard strip and phase-start
// handle. Thread: ui (see OscillatorPitchEditor.h).
#include "frames/OscillatorPitchEditor.h"

#include <algorithm>
#include <cmath>

#include "engine/DeviceManager.h"
#include "foundation/ColorFunctions.h"
#include "foundation/NoteColors.h"
#include "foundation/PitchText.h"
#include "foundation/StringUtils.h"
#include "frames/EffectFrameParts.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "planes/RectHelpers.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IText;

namespace {

// Lets the user edit the pitch curve by dragging points, by keys on a strip and by a phase handle,
// writing the results into the oscillator. The constructor builds the planes and installs
// callbacks; from then on pointer events drive the work, and changes raise needsUpdate on the
// oscillator. Heights are shared: curve, keys and root-note panel are laid out over one pitch
// rectangle, so a position in 0..1 means the same note in all three. The curve and strip planes
// also pass gestures on to the panel, with two flags remembering who owns the current gesture from
// press to release.
const IColor kPitchCurveColor(255, 0x6f, 0xc3, 0xff);
const IColor kPitchHandleColor(255, 0xff, 0xb3, 0x00);
// Used by the handle's gradient and by the line below it, so the two match.
const IColor kPhaseStartColor(255, 0xff, 0x9f, 0x1a);
const IColor kPhaseStartLight(255, 0xff, 0xe0, 0x6a);
// Dark, because the letter lies directly on the bright gradient when the phase is inverted.
const IColor kPhaseStartLetter(255, 0x20, 0x0f, 0x3e);

// All four edges count as inside, the right and bottom ones too.
bool InsidePitchRect(const IRECT& r, float x, float y) { return x >= r.L && x <= r.R && y >= r.T && y <= r.B; }

// Inserts a callback at the front of a list (it runs before the others).
template <class F, class Callable>
void Front(PlaneFuncList<F>& list, Callable&& callable) {
  // Of several calls on one list, the one made last runs first.
  list.insert(list.begin(), std::make_shared<F>(std::forward<Callable>(callable)));
}

}  // namespace

// The callbacks capture this, so the editor must stay at its address for as long as its planes can
// call them.
OscillatorPitchEditor::OscillatorPitchEditor(OscillatorDevice& oscillator, DeviceManager& deviceManager,
                                             OscillatorRootNotePanel& panel)
    : osc(oscillator), manager(deviceManager), rootNote(panel) {
  const IRECT view = ViewRect();
  chain.Construct(manager.Hub, osc.Name() + ":BezierChain", -1, &view);
  chain.Plane.DrawStyle = false;
  // The curve's x runs over the time axis from 0 to 1, the same axis that places the phase handle.
  chain.SetDataPixelBridge(manager.TimeBridge(), 0.f, 1.f);
  chain.CurveColor = VelmorColor(kPitchCurveColor);
  chain.HandleColor = VelmorColor(kPitchHandleColor);
  chain.NodeColor = VelmorColor(IColor(255, 0x4e, 0x89, 0xb3));  // the curve colour at 0.7
  keyboard.Construct(manager.Hub, "KeyBoard", &view);
  // The panel keeps a pointer to this member and reads it while drawing, for the root line's left
  // end and the root key's colour, so the keyboard must exist whenever the panel draws.
  rootNote.keyboard = &keyboard;
  keyboard.SetKeys(OscillatorDevice::kKeyCount, osc.keyboardStartNote);
  keyboard.Settings.Angle = 90;  // notes rise from bottom to top
  keyboard.Settings.FrequencyGrid = false;  // the keys themselves
  phaseStart.ConstructIn(manager.Hub, "Plane:PhaseStart", nullptr);
  phaseStart.DrawStyle = false;
  rootNote.plane.SetIgnoreMouse(true);  // the curve's plane hands it the presses on the panel
  // The root-note routing is installed inside the next two calls, on the curve and on the strip,
  // because the panel floats over both.
  InstallCurveHandlers();
  InstallKeyboardHandlers();
  InstallPhaseHandlers();
  chain.Labels.LabelStyle = manager.Screen.CurveLabelStyle;
  chain.Labels.PointTagsVisible = [this] { return manager.Screen.ShowFreqLabels(); };
  chain.Labels.PointTag = [this](const Point& p) { return PointLabel(p, false); };
  chain.Labels.HoverTag = [this](const Point& p) { return PointLabel(p, true); };
}

// Turns a pixel height into a fractional note: the height becomes a fraction from the bottom, then
// the visible window ViewMinY..ViewMaxY is undone. The final -0.5 puts whole notes at key centres:
// the bottom edge gives the start note minus 0.5, and the middle of the first key gives the start
// note itself. A plane without height, or a window without span, yields a fallback instead of a
// division by zero.
double OscillatorPitchEditor::NoteAt(float y) const {
  const IRECT r = chain.Plane.Rect();
  const double m = r.B != r.T ? (y - r.T) / (r.B - r.T) : 0.0;
  const double span = chain.ViewMaxY - chain.ViewMinY;
  const double v = span != 0.0 ? ((1.0 - m) - chain.ViewMinY) / span : 0.0;
  return osc.keyboardStartNote + OscillatorDevice::kKeyCount * v - 0.5;
}

// The main object's tuning wins when there is one; otherwise the oscillator's own reference is
// used.
double OscillatorPitchEditor::ReferenceA4() const {
  const OscillatorDevice::MainSettings main = osc.Host().Oscillators();
  return main.referenceA4 != nullptr ? *main.referenceA4 : osc.referenceFrequency;
}

// Notes count semitones with A4 at 69. Note 9 lies five octaves lower, hence the division by 32:
// for a reference of 440 Hz, note 9 gives 13.75 Hz and note 69 gives 13.75 * 2^5 = 440 Hz.
double OscillatorPitchEditor::FrequencyOf(double note) const {
  return ReferenceA4() / 32.0 * std::pow(2.0, (note - 9.0) / 12.0);
}

IColor OscillatorPitchEditor::PitchColor(double hz) const {
  // The colour range ends half a note beyond the first and last key, at their outer edges,
  // matching what NoteAt returns at the ends of the span.
  const double first = osc.keyboardStartNote;
  const IColor c = NoteColor(hz, ReferenceA4(), FrequencyOf(first - 0.5),
                             FrequencyOf(first + OscillatorDevice::kKeyCount - 0.5));
  HSV hsv = ColorToHSV(c);
  hsv.s *= 0.5;
  return HSVToColor(hsv);
}

// The point's coordinates are taken as pixels: y goes through NoteAt and FrequencyOf, x through
// the time axis.
BezierChain::TagSystem::Tag OscillatorPitchEditor::PointLabel(const Point& p, bool withTime) const {
  const double note = NoteAt(static_cast<float>(p.y));
  const double hz = FrequencyOf(note);
  BezierChain::TagSystem::Tag tag;
  IText style(14.f, IColor(255, 240, 240, 240), "Roboto-Regular");
  IText noteStyle = style;
  if (withTime) noteStyle.mFGColor = PitchColor(hz);  // the hovered point's note
  tag.Rows.push_back({{" " + NoteNumberToName(note, 2)}, {noteStyle}, {" F#10 +88 "}});
  tag.Rows.push_back({{" / " + ToStringFixed(hz, 1, false) + " Hz"}, {style},
                      {withTime ? " / 20000.99 Hz" : " / 20000Hz"}});
  if (withTime) {
    const DataPixelBridge* time = manager.TimeBridge();
    const double rate = manager.Chain.GetSampleRate();
    const double at = time != nullptr ? time->PixelToData(p.x) : 0.0;
    // The position is a fraction of the signal's length in samples. A length of 24000 at 48000 Hz
    // and position 0.5 gives 12000 / 48 = 250 ms. Without a time axis or a sample rate the label
    // shows 0.
    const double ms = rate > 0.0 ? osc.signalLength() * at / (rate / 1000.0) : 0.0;
    tag.Rows.push_back({{" / " + ToStringFixed(ms, 2, false) + " ms "}, {style}, {" / 20000.99 ms "}});
  }
  tag.TextSizeFactor = manager.Screen.LabelScale();
  return tag;
}

IRECT OscillatorPitchEditor::ViewRect() const {
  return manager.Screen.View.Rect;
}

// Compares the model's link state with what was last shown and acts on differences alone, so it
// can be called repeatedly at little cost.
void OscillatorPitchEditor::SyncLink() {
  // Link mode shows the points green; the linked point wears the root note's tag.
  const bool linkMode = osc.rootNote.InLinkMode();
  if (linkMode != linkModeShown) {
    if (linkMode) {
      // The colour is saved on the change into link mode, not on later calls; otherwise green
      // would be saved and come back as the normal colour.
      savedNodeColor = chain.NodeColor;
      chain.NodeColor = VelmorColor(ikit::igfx::IColor(255, 0, 255, 0));
      // Drops the selection and any edit in progress, since presses in link mode pick points
      // instead of moving them.
      chain.ResetSelection();
      chain.Mode = kCurveModeIdle;
    } else {
      chain.NodeColor = savedNodeColor;
    }
    linkModeShown = linkMode;
    chain.Redraw();
  }
  BezierSplinePoint* linked = osc.rootNote.LinkedPoint();
  // The pointers are compared, never followed, so a remembered point that has since been deleted
  // does no harm here.
  if (linked == taggedPoint) return;
  if (linked != nullptr) chain.SetTag(kRootNoteTag, linked, ikit::igfx::IColor(255, 0, 128, 255));
  else chain.RemoveTag(kRootNoteTag);
  taggedPoint = linked;
}

void OscillatorPitchEditor::Sync() { curveLink.Sync(); }

// The strip goes one level above the curve and the handle above both. Bounds are set last, once
// the planes are attached.
void OscillatorPitchEditor::Attach(IGfx* graphics, int z) {
  chain.Plane.Attach(graphics, z);
  keyboard.Plane.Attach(graphics, z + 1);
  phaseStart.Attach(graphics, z + 2);
  UpdateBounds();
}

void OscillatorPitchEditor::Detach(IGfx* graphics) {
  chain.Plane.Remove(graphics);
  keyboard.Plane.Remove(graphics);
  phaseStart.Remove(graphics);
}

IRECT OscillatorPitchEditor::KeyboardRect() const { return rootNote.StripRect(); }

DataPixelBridge* OscillatorPitchEditor::PitchAxis() const {
  return manager.Screen.View.Pitch;
}

void OscillatorPitchEditor::UpdateBounds() {
  // Curve changes are handed over first, so the redraws below show the model's current points.
  Sync();
  // The panel supplies this rectangle; taking another one would shift the curve against the keys
  // and the root line.
  chain.Plane.Layout->SetRect(rootNote.PitchRect(), true);
  keyboard.Plane.Layout->SetRect(KeyboardRect(), true);
  // The keys are set again just when the start note has moved, not at each resize.
  if (keyboard.FirstNote != osc.keyboardStartNote) keyboard.SetKeys(OscillatorDevice::kKeyCount, osc.keyboardStartNote);
  UpdatePhaseStartPlane();
  chain.Redraw();
  keyboard.Plane.Redraw();
}

void OscillatorPitchEditor::SetHidden(bool hide) {
  chain.Plane.Hide(hide);
  keyboard.Plane.Hide(hide);
  // Under global phase the handle stays hidden even when the rest of the editor is shown.
  phaseStart.Hide(hide || GlobalPhase());
}

// Only full opacity leaves the planes active; at 0.99 they are already inactive.
void OscillatorPitchEditor::SetOpacity(float opacity) {
  chain.SetActive(opacity == 1.f, opacity);
  keyboard.Plane.SetActive(opacity == 1.f, opacity, true);
  phaseStart.SetActive(opacity == 1.f, opacity, true);
}

// ---- Phase-start handle ----

bool OscillatorPitchEditor::GlobalPhase() const {
  // Asked anew at each call, so a switch of the main object's setting counts from the next event
  // or draw. Without that setting the phase is the oscillator's own.
  const OscillatorDevice::MainSettings main = osc.Host().Oscillators();
  return main.useGlobalPhase != nullptr && *main.useGlobalPhase;
}

// Used for drawing, for hit tests and for the upper end of the phase line, so all three agree.
// Without a time axis the rectangle is empty.
IRECT OscillatorPitchEditor::PhaseStartRect() const {
  const DataPixelBridge* time = manager.TimeBridge();
  if (time == nullptr) return IRECT();
  const DeviceScreen::ViewPort& view = manager.Screen.View;
  IRECT d = time->GetDataRect(false);
  // The handle's range ends at SecondLeft, even when the time axis's data area reaches further
  // right.
  d.R = std::min(d.R, view.SecondLeft);
  const DataPixelBridge* scale = view.Scale;
  const float extent = scale != nullptr ? scale->Plane.Rect().H() : view.Rect.H();
  const float margin = scale != nullptr && scale->MarginStart > 0.f ? scale->MarginStart : 0.1f;
  // The height is the margin's share of the scale's height, with 0.1 where no margin is set. An
  // extent of 400 px at 0.1 gives a handle 40 high and 20 wide.
  const float h = extent * margin, w = 0.5f * h;
  double p = osc.PhaseStartPerc;
  if (GlobalPhase()) {
    if (const double* global = osc.Host().Oscillators().globalPhaseStart) p = *global;
  }
  const float x = static_cast<float>(time->DataToPixel(p));
  const float top = time->Plane.Rect().T;
  IRECT r = KeepRectInside(d, IRECT(x - 0.5f * w, top, x + 0.5f * w, top + h));
  // Trims the top tenth and keeps the bottom in place: a 40 px handle becomes 36 px high.
  r.T = r.B - 0.9f * r.H();
  return r;
}

// Moves the plane along with the handle; call it after a change of the phase start, or hit tests
// and drawing would use a plane left at the old place.
void OscillatorPitchEditor::UpdatePhaseStartPlane() {
  if (phaseStart.Layout != nullptr) phaseStart.Layout->SetRect(PhaseStartRect(), true);
  if (!phaseStart.Hidden) phaseStart.Redraw();
}

// The inversion state picks the look: inverted is a gradient body with a dark letter, normal is a
// plain body with the outline and letter in the gradient.
void OscillatorPitchEditor::DrawPhaseStart(IGfx& g) {
  if (GlobalPhase()) return;
  const IRECT r = PhaseStartRect();
  if (r.W() <= 0.f || r.H() <= 0.f) return;
  // A handle of 20 by 36 px gets corners of 0.1618 * 20, about 3.2 px.
  const float radius = 0.1f * 1.618033988749895f * std::min(r.W(), r.H());
  // The handle's gradient runs from top to bottom over the handle.
  const ikit::igfx::IPattern gradient = TwoColorGradient(kPhaseStartColor, kPhaseStartLight, 89.f, r);
  const auto roundRect = [&g, &r, radius] {
    g.PathClear();
    g.AddRoundRectToPath(r, radius, radius, radius, radius);
  };
  IText letter(12.f, kPhaseStartLetter, "Roboto-Regular", ikit::igfx::kAlignCenter, ikit::igfx::kVAlignMiddle);
  if (osc.PhaseStartInverted) {
    roundRect();
    g.PathFill(gradient);
    g.DrawMultiLineText(letter, "P", r);
    return;
  }
  g.FillRoundRect(phaseStartBody.GetColor(), r, radius);
  roundRect();
  g.PathStroke(gradient, 1.f);  // miter limit 10
  // The letter cut out of the gradient: the gradient's layer keeps only
  // where the letter's opaque pixels are.
  g.BeginLayer(nullptr, r);
  roundRect();
  g.PathFill(gradient);
  // Only the letter's alpha matters here: the blend multiplies the gradient by it, so black never
  // shows.
  letter.mFGColor = IColor(255, 0, 0, 0);
  const ikit::igfx::IBlend keep(ikit::igfx::kBlendDestinationIn, 1.f);
  g.BeginLayer(nullptr, r);
  g.DrawMultiLineText(letter, "P", r);
  // The letter's layer must be closed before it is painted, so that it lands on the gradient's
  // layer, which is still open. The second EndLayer then closes the gradient's layer and the
  // result goes to the screen.
  ikit::igfx::ILayerPtr letterLayer = g.EndLayer();
  if (letterLayer) g.PaintLayer(letterLayer, &keep);
  ikit::igfx::ILayerPtr lettering = g.EndLayer();
  if (lettering) g.PaintLayer(lettering);
}

// ---- Keyboard ----

double OscillatorPitchEditor::KeyCentre(int keyIndex) const {
  // An index outside the keys gives -1, which KeyChosen takes as no key.
  if (keyIndex < 0 || keyIndex >= static_cast<int>(keyboard.Keys.size())) return -1.0;
  return osc.KeyPosition(keyboard.Keys[static_cast<size_t>(keyIndex)].Note);
}

void OscillatorPitchEditor::KeyChosen(int keyIndex) {
  const double y = KeyCentre(keyIndex);
  if (y < 0.0) return;
  // A selection of two or more moves as a group and takes precedence over the hovered point. A
  // single selected point does not count; then the hovered point moves. With neither, nothing is
  // marked as changed.
  if (chain.Selection.size() >= 2) {
    chain.ShiftSelectionY(y);
  } else if (chain.Hovered != nullptr) {
    chain.Hovered->yperc = y;
  } else {
    return;
  }
  chain.Changed = true;
  chain.Redraw();
  osc.needsUpdate = true;
}

void OscillatorPitchEditor::InstallKeyboardHandlers() {
  Plane& k = keyboard.Plane;
  // Behind the keys, black down the device's whole drawing area.
  Front(k.RemotePreDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    const DeviceFrame* frame = manager.FrameOf(&osc);
    if (g == nullptr || frame == nullptr || !osc.IsSelected()) return;
    const IRECT strip = keyboard.Plane.Rect();
    const IRECT area = frame->GetDrawRect(true, true, false, false);
    g->FillRect(IColor(255, 0, 0, 0), IRECT(strip.L, area.T, strip.R, area.B));
  });
  // False here means that a press on the strip in link mode picks no point; presses on the panel
  // are still handed over.
  RoutePanelEvents(k, false);
  // The right button zooms and scrolls the pitch axis (a double click resets it).
  ForwardRightButtonTo(k, [this]() -> Plane* {
    DataPixelBridge* pitch = PitchAxis();
    return pitch != nullptr ? &pitch->Plane : nullptr;
  });
  Plane::Append(k.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod& mod) {
    if (mod.L) KeyChosen(keyboard.PressedIndex);
  });
  Plane::Append(k.RemoteMouseDragFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, float, float,
                                               const IMouseMod& mod) {
    if (!mod.L) return;
    // The last hovered point may have been deleted meanwhile, so its address is looked up among
    // the current points before it is used again.
    const bool inCurve = [&] {
      for (const auto& p : chain.Points)
        if (p.get() == chain.LastHovered) return true;
      return false;
    }();
    // Hover can be lost while the pointer is on the strip; restoring it lets the drag go on moving
    // the same point.
    if (chain.Selection.size() < 2 && chain.Hovered == nullptr && inCurve) chain.Hovered = chain.LastHovered;
    KeyChosen(keyboard.KeyIndexAtPixel(x, y));
    osc.needsUpdate = true;
  });
  Plane::Append(k.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    // Coming onto the strip brings back the last hovered point, so that a following key click has
    // a point to move. Here too the address must still be among the curve's points.
    if (chain.Selection.empty() && chain.Hovered == nullptr && chain.LastHovered != nullptr) {
      for (const auto& p : chain.Points)
        if (p.get() == chain.LastHovered) chain.Hovered = chain.LastHovered;
    }
    chain.Redraw();
  });
}

// ---- The curve's plane ----

void OscillatorPitchEditor::InstallCurveHandlers() {
  Plane& c = chain.Plane;
  // The phase-start line, under the curve.
  Front(c.RemotePreDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g == nullptr || GlobalPhase()) return;
    const DataPixelBridge* time = manager.TimeBridge();
    if (time == nullptr) return;
    const float x = static_cast<float>(time->DataToPixel(osc.PhaseStartPerc));
    const DataPixelBridge* scale = manager.Screen.View.Scale;
    const float bottom = scale != nullptr ? scale->Plane.Rect().B : ViewRect().B;
    // The line is drawn at full strength for an inverted phase and at 0.2 otherwise.
    const ikit::igfx::IBlend blend(0, osc.PhaseStartInverted ? 1.f : 0.2f);
    g->DrawLine(kPhaseStartColor, x, PhaseStartRect().B, x, bottom, &blend, 1.f);
  });
  // The key of the hovered point's note shows pressed.
  Plane::Append(c.RemoteDrawFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    // The key display follows the hover state on each draw of the curve, so moving or losing the
    // hovered point needs no separate call.
    if (chain.Hovered == nullptr) {
      keyboard.ReleaseAll();
      return;
    }
    const float first = static_cast<float>(osc.keyboardStartNote);
    const float span = static_cast<float>(OscillatorDevice::kKeyCount);
    // The same mapping as NoteAt, but from the stored 0..1 position. With 60 keys from note 24, a
    // point at 0.175 gives 24 + 10.5 - 0.5 = 34, the centre of the eleventh key.
    keyboard.PressNote(std::round(first + span * static_cast<float>(chain.Hovered->yperc) - 0.5f));
  });
  RoutePanelEvents(c, true);
  // Right-button drags pan and zoom the work area (so does the wheel); a
  // right click opens the curve's menu.
  ForwardRightButtonToViewPort(c, manager, OwnRightButton::Kept);
  Front(c.RemotePreMouseWheelFuncs, [this](IControl* control, Plane*, const IRECT&, float x, float y, float d, float,
                                           const IMouseMod& mod) {
    DataPixelBridge* time = manager.TimeBridge();
    // Without a time axis the wheel is left to the curve's own handlers; otherwise they are
    // stopped, or one turn would act twice.
    if (time == nullptr) return;
    chain.Plane.StopRemoteMouseWheelFuncs = true;
    time->Plane.MouseWheel(control, time->Plane.Rect(), x, y, d, mod);
  });
  Plane::Append(c.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    keyboard.ReleaseAll();
    keyboard.Plane.Redraw();
  });
}

// Presses on the root-note panel go to it, with the rest of their gesture,
// from the curve's plane and from the keyboard strip the panel floats over.
void OscillatorPitchEditor::RoutePanelEvents(Plane& p, bool picksInLinkMode) {
  // The press decides the owner of the whole gesture. toRootNote stays set until release, so a
  // drag that leaves the panel still belongs to it. Both planes share the two flags.
  Front(p.RemotePreMouseDownFuncs, [this, pp = &p, picksInLinkMode](IControl* control, Plane*, const IRECT&, float x, float y,
                                          const IMouseMod& mod) {
    toRootNote = !mod.R && InsidePitchRect(rootNote.PanelRect(), x, y);
    if (mod.R) return;  // right gestures belong to the view port and the curve's menu
    // Lets an open panel close; in link mode the panel ignores this, so it stays open while a
    // point is being picked.
    if (!toRootNote) rootNote.PressElsewhere();
    if (!toRootNote && picksInLinkMode && osc.rootNote.InLinkMode()) {
      // Link mode: the press picks the point under it and edits nothing.
      linkPress = true;
      pp->StopRemoteMouseDownFuncs = true;
      osc.rootNote.PointClicked(chain.Hovered);
      return;
    }
    if (!toRootNote) return;
    pp->StopRemoteMouseDownFuncs = true;
    rootNote.plane.MouseDown(control, rootNote.plane.Rect(), x, y, mod);
  });
  Front(p.RemotePreMouseDragFuncs, [this, pp = &p](IControl* control, Plane*, const IRECT&, float x, float y, float dx,
                                          float dy, const IMouseMod& mod) {
    if (linkPress) pp->StopRemoteMouseDragFuncs = true;
    if (!toRootNote) return;
    pp->StopRemoteMouseDragFuncs = true;
    rootNote.plane.MouseDrag(control, rootNote.plane.Rect(), x, y, dx, dy, mod);
  });
  Front(p.RemotePreMouseUpFuncs, [this, pp = &p](IControl* control, Plane*, const IRECT&, float x, float y,
                                        const IMouseMod& mod) {
    if (linkPress) pp->StopRemoteMouseUpFuncs = true;
    // Cleared before the early return below, because a picking press never sets toRootNote.
    linkPress = false;
    if (!toRootNote) return;
    toRootNote = false;
    pp->StopRemoteMouseUpFuncs = true;
    rootNote.plane.MouseUp(control, rootNote.plane.Rect(), x, y, mod);
  });
  Front(p.RemotePreMouseDoubleFuncs, [this, pp = &p](IControl* control, Plane*, const IRECT&, float x, float y,
                                            const IMouseMod& mod) {
    // Tests the position afresh, since the release of the preceding click has already cleared
    // toRootNote.
    if (mod.R || !InsidePitchRect(rootNote.PanelRect(), x, y)) return;
    pp->StopRemoteMouseDoubleFuncs = true;
    rootNote.plane.MouseDouble(control, rootNote.plane.Rect(), x, y, mod);
  });
  Front(p.RemotePreMouseOverFuncs, [this](IControl* control, Plane*, const IRECT&, float x, float y,
                                          const IMouseMod& mod) {
    // Passed on from everywhere, not just over the panel, so that the panel notices the pointer
    // leaving. The plane's own hover handling is not stopped.
    rootNote.plane.MouseOver(control, rootNote.plane.Rect(), x, y, mod);
  });
}

void OscillatorPitchEditor::InstallPhaseHandlers() {
  Plane::Append(phaseStart.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g != nullptr) DrawPhaseStart(*g);
  });
  Plane::Append(phaseStart.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                        const IMouseMod&) {
    // Cleared first, so that a press under global phase cannot inherit an earlier drag.
    phaseDragging = false;
    if (GlobalPhase()) return;
    phaseDragging = InsidePitchRect(PhaseStartRect(), x, y);
  });
  Plane::Append(phaseStart.RemoteMouseDragFuncs, [this](IControl*, Plane*, const IRECT&, float x, float, float,
                                                        float, const IMouseMod&) {
    // Until the pointer has moved beyond a click nothing changes, so that the release can still
    // count as a click.
    if (GlobalPhase() || !phaseDragging || !phaseStart.MovedBeyondClick) return;
    const DataPixelBridge* time = manager.TimeBridge();
    if (time == nullptr) return;
    // A pointer left of the axis, say at -0.2, gives 0. While it stays out there the value does
    // not change, so no further update is requested.
    const double p = std::clamp(time->PixelToData(x), 0.0, 1.0);
    if (p != osc.PhaseStartPerc) {
      osc.PhaseStartPerc = p;
      osc.needsUpdate = true;
      UpdatePhaseStartPlane();
    }
    chain.Redraw();
  });
  Plane::Append(phaseStart.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float,
                                                      const IMouseMod&) {
    // Global phase may have been switched on during the gesture; then the release changes nothing.
    if (GlobalPhase()) {
      phaseDragging = false;
      return;
    }
    if (phaseDragging) {
      // A press without real movement toggles the inversion; after a drag the value is already in
      // place. Both count as interaction.
      if (!phaseStart.MovedBeyondClick) {
        osc.PhaseStartInverted = !osc.PhaseStartInverted;
        osc.needsUpdate = true;
      }
      osc.interacted = true;
    }
    phaseDragging = false;
    UpdatePhaseStartPlane();
    chain.Redraw();
  });
  Plane::Append(phaseStart.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float, float,
                                                        const IMouseMod&) { phaseStart.Redraw(); });
}

}  // namespace VELMOR
