// The oscillator's root-note panel. Thread: ui (see OscillatorRootNotePanel.h).
#include "frames/OscillatorRootNotePanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/DeviceManager.h"
#include "foundation/ColorFunctions.h"
#include "foundation/PitchText.h"
#include "foundation/StringUtils.h"
#include "frames/EffectFrameParts.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IFillStyle;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IText;

namespace {

// Shows the root note as a floating panel on the keyboard strip, with a line across the view, and
// turns gestures on it into calls on the oscillator's root-note model. Every rectangle is computed
// on demand from the pitch area, the strip and the root value, so drawing and hit tests agree
// without stored geometry. The panel has a narrow and a wide form; hovering opens it, and the wide
// part holds the link button and the key-offset field. Model refreshes come back through a
// callback that redraws the plane, while the idle step keeps the field's place and visibility in
// step.
IRECT SubRect(const IRECT& r, float w, float h, float cx, float cy) {
  const float width = w * (r.R - r.L), height = h * (r.B - r.T);
  const float x = r.L + cx * (r.R - r.L), y = r.T + cy * (r.B - r.T);
  return IRECT(x - 0.5f * width, y - 0.5f * height, x + 0.5f * width, y + 0.5f * height);
}

// The right and bottom edges are outside, so an empty rectangle contains no point.
bool Inside(const IRECT& r, float x, float y) { return x >= r.L && x < r.R && y >= r.T && y < r.B; }

}  // namespace

OscillatorRootNotePanel::OscillatorRootNotePanel(OscillatorDevice& oscillator, DeviceManager& deviceManager)
    : osc(oscillator), manager(deviceManager) {
  plane.Construct(manager.Hub, osc.Name() + ":RootNoteAdjuster:Plane");
  plane.DrawStyle = false;
  InstallHandlers();
  ConstructKeyOffsetField();
  osc.rootNote.onRefresh = [this] {
    // Entering link mode starts the button's blink; the plane redraws every frame meanwhile.
    if (osc.rootNote.InLinkMode() && !blinking) {
      blink.Restart(750.0);
      blinking = plane.AlwaysRedraw = true;
    }
    plane.Redraw();
  };
}

IRECT OscillatorRootNotePanel::ViewRect() const {
  return manager.Screen.View.Rect;
}

// The view's width with the height of the pitch axis's data area. The curve, the strip and the
// root line all take their height from here. Without an axis, or with a data area of no height,
// the view's own height stays.
IRECT OscillatorRootNotePanel::PitchRect() const {
  IRECT v = ViewRect();
  const DataPixelBridge* pitch = manager.Screen.View.Pitch;
  if (pitch == nullptr) return v;
  const IRECT span = pitch->GetDataRect(true);
  if (span.H() > 0.f) {
    v.T = span.T;
    v.B = span.B;
  }
  return v;
}

float OscillatorRootNotePanel::RootHeight() const {
  const IRECT v = PitchRect();
  // Root value 0 lies at the bottom and 1 at the top: in an area from 100 to 500, a value of 0.25
  // gives 400.
  return v.B - static_cast<float>(osc.rootNote.RootValue()) * (v.B - v.T);
}

IRECT OscillatorRootNotePanel::StripRect() const {
  const IRECT v = PitchRect();
  const IRECT strip = WorkAreaOverlayStrip(manager.Screen);
  return IRECT(strip.L, v.T, strip.R, v.B);
}

// expand 0 asks for the narrow form, 1 for the wide one, -1 for the form now shown. With a strip
// from 0 to 50 and the root at 300, the panel runs from 220 to 380 in height, and from 5 to 45 in
// width when narrow or to 125 when wide.
IRECT OscillatorRootNotePanel::PanelRect(int expand) const {
  // 0.8 of the strip's width wide, four times that high, centred on the
  // strip and on the root height; widened to the right.
  const IRECT strip = StripRect();
  const float bw = strip.W();
  const float y = RootHeight();
  const float left = strip.MW() - 0.4f * bw;
  const bool wide = expand == 1 || (expand == -1 && expanded);
  return IRECT(left, y - 1.6f * bw, left + (wide ? 3.f : 1.f) * 0.8f * bw, y + 1.6f * bw);
}

// Placed on the wide form whatever is shown, so callers check expanded themselves. For a wide
// panel of 5..125 by 220..380 it covers 83..119 by 244..260, right of the narrow part.
IRECT OscillatorRootNotePanel::LinkButtonRect() const { return SubRect(PanelRect(1), 0.3f, 0.1f, 0.8f, 0.2f); }

IRECT OscillatorRootNotePanel::KeyOffsetRect() const { return SubRect(PanelRect(1), 0.5f, 0.15f, 0.8f, 0.9f); }

// Centred near the panel's top edge: for a panel from 220 to 380 it covers 216 to 232. The press
// handler tests the panel first, so the part above 220 takes no press.
IRECT OscillatorRootNotePanel::UpArrow() const { return SubRect(PanelRect(0), 1.f, 0.1f, 0.5f, 0.025f); }

IRECT OscillatorRootNotePanel::DownArrow() const { return SubRect(PanelRect(0), 1.f, 0.1f, 0.5f, 0.975f); }

void OscillatorRootNotePanel::ConstructKeyOffsetField() {
  keyOffsetField.Construct(manager.Hub, osc.Name() + ":RootNoteAdjuster:V_KeyOffSet", -1, nullptr, nullptr, nullptr,
                           false);
  VarChanger& changer = keyOffsetField.Changer;
  changer.Kind = VarChanger::Double;
  // The field edits the model's value in place, so the model must outlive the field; OnChange then
  // lets the model react.
  changer.BoundDouble = &osc.rootNote.keyOffset;
  const double limit = OscillatorRootNote::kOffsetLimit;
  changer.SetRange(-limit, limit, 0.0, 0, 100, [](double v) { return v; }, [](double v) { return v; });
  changer.SnapOnDrag = false;
  changer.OnChange = [this] { osc.rootNote.Refresh(); };
  keyOffsetField.UnitText = "C";
  // The marker follows the value while it is dragged.
  Plane::Append(keyOffsetField.RemoteMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, float, float, const IMouseMod&) {
                  plane.Redraw();
                });
}

// Keeps the field at its place in the panel, which moves with the root value, and shows it only in
// the open panel of a selected oscillator.
void OscillatorRootNotePanel::OnIdle() {
  if (keyOffsetField.Layout == nullptr) return;
  const IRECT field = KeyOffsetRect();
  const IRECT& now = keyOffsetField.Layout->Rect;
  // Laid out again only after a real move, not at each idle step.
  if (field.L != now.L || field.T != now.T || field.R != now.R || field.B != now.B)
    keyOffsetField.Layout->SetRect(field, true);
  // A field in use is neither hidden nor shown, so that an edit is not cut off when the pointer
  // leaves the panel.
  if (keyOffsetField.Busy()) return;
  const bool show = expanded && !plane.Hidden && osc.IsSelected();
  // Equal values mean a mismatch: a hidden field that should show, or a visible one that should
  // not.
  if (keyOffsetField.Hidden == show) keyOffsetField.Hide(!show);
}

void OscillatorRootNotePanel::Collapse() {
  expanded = false;
  // Hidden right away rather than at the next idle step, so the field does not linger beside the
  // narrow panel.
  if (!keyOffsetField.Hidden && keyOffsetField.Layout != nullptr) keyOffsetField.Hide(true);
  plane.Redraw();
}

// Polls the hub's mouse state, so it also notices presses that no handler passes to the panel. It
// keeps the panel open in link mode, where the next press is meant for a point of the curve, and
// while the field is busy.
void OscillatorRootNotePanel::CollapseOnPressElsewhere() {
  if (!expanded || osc.rootNote.InLinkMode() || keyOffsetField.Busy() || manager.Hub == nullptr) return;
  const Hub& hub = *manager.Hub;
  if (!hub.MouseMod.L && !hub.MouseMod.R) return;
  if (Inside(PanelRect(1), hub.MouseX, hub.MouseY)) return;
  Collapse();
}

void OscillatorRootNotePanel::PointerAt(float x, float y) {
  // Tests the form now shown: entering the narrow panel opens it, and the pointer must then leave
  // the wide one to close it.
  const bool over = Inside(PanelRect(), x, y);
  pointerX = x;
  pointerY = y;
  if (over && manager.Hub != nullptr && manager.Hub->ToolTipCallback)
    manager.Hub->ToolTipCallback(PanelRect(),
                             "Pitch Adjuster:<br>Shifts the OSC keyboard, changing the pitch for all nodes. It is "
                             "affected by the main menu key snap option<br>- Drag: Shifts all pitch nodes of the "
                             "OSC<br>- Double-click: Resets the pitch offset");
  const bool was = expanded;
  // Opens only on entry. A panel collapsed under a resting pointer stays closed until the pointer
  // has left and come back.
  if (over && !hovered) expanded = true;
  if (!over && !osc.rootNote.InLinkMode() && !keyOffsetField.Busy() && osc.IsSelected()) expanded = false;
  if (over != hovered || was != expanded) plane.Redraw();
  // Updated last, because the entry test and the redraw test above need the previous state.
  hovered = over;
}

// Makes no position test; the caller has already found the press to be outside the panel.
void OscillatorRootNotePanel::PressElsewhere() {
  if (!expanded || osc.rootNote.InLinkMode() || keyOffsetField.Busy()) return;
  Collapse();
}

OscillatorRootNote::Hit OscillatorRootNotePanel::HitAt(float x, float y) const {
  if (Inside(UpArrow(), x, y)) return OscillatorRootNote::Hit::Up;
  if (Inside(DownArrow(), x, y)) return OscillatorRootNote::Hit::Down;
  return OscillatorRootNote::Hit::None;
}

void OscillatorRootNotePanel::UpdateBounds() {
  // The plane covers the whole view, not just the panel, because the root line runs far beyond it.
  // The handlers therefore test the panel's rectangle themselves.
  if (plane.Layout != nullptr) plane.Layout->SetRect(ViewRect(), true);
  plane.Redraw();
}

float OscillatorRootNotePanel::SizeUnit() const {
  // Falls back to 10 while no hub or master is there to ask.
  return manager.Hub != nullptr && manager.Hub->Master != nullptr ? manager.Hub->Master->GetSizeUnit(1.f) : 10.f;
}

void OscillatorRootNotePanel::Draw(IGfx& g) {
  if (blinking && !osc.rootNote.InLinkMode()) blinking = plane.AlwaysRedraw = false;
  // A curve of fewer than two points gets no panel.
  if (osc.pitchCurve.Points.size() < 2 || osc.rootNote.GetLinkedPoint() == nullptr) return;
  const IRECT wide = PanelRect();
  const IRECT r = PanelRect(0);
  // Taken from the narrow form, so the corners keep their radius when the panel opens.
  const float radius = 0.1f * std::min(r.W(), r.H());
  const VelmorColor& fill = *panelColor.Drawn();
  const ikit::igfx::IBlend body(0, 0.9f);
  const auto rounded = [&g, radius](const IRECT& area) {
    // Pieces that come out empty or reversed are skipped; the gap drawing below relies on that.
    if (area.W() <= 0.f || area.H() <= 0.f) return;
    PathRoundedRect(g, area, radius, radius, radius, radius);
  };
  g.PathClear();
  if (osc.rootNote.dragged) {
    // Over the keyboard strip a gap of 0.4 u stays open around the root line.
    const float y = RootHeight(), gap = 0.2f * SizeUnit();
    const float stripRight = keyboard != nullptr ? keyboard->Plane.Rect().R : wide.L;
    rounded(IRECT(wide.L, wide.T, wide.R, y - gap));
    rounded(IRECT(wide.L, y + gap, wide.R, wide.B));
    // Closes the gap again right of the strip. For a strip ending at 50 and a wide panel of 5..125
    // this piece is 50..125; a narrow panel ends at 45, so the piece is reversed and dropped. The
    // pieces form one path, so overlaps are not painted twice.
    rounded(IRECT(std::max(wide.L, stripRight), wide.T, wide.R, wide.B));
  } else {
    rounded(wide);
  }
  g.PathFill(OrientPattern(fill, wide, fill.Angle, true), IFillStyle(), &body);
  DrawContents(g);
  if (expanded) DrawLinkButton(g);
}

void OscillatorRootNotePanel::DrawContents(IGfx& g) {
  const OscillatorRootNote& root = osc.rootNote;
  const IRECT r = PanelRect(0);
  const float y = RootHeight();
  const IColor line = lineColor.GetColor(), highlight = highlightColor.GetColor();
  // The arrows light up under the pointer and shrink while pressed.
  const bool pressedNotDragged = root.pressed && !root.dragged;
  const auto arrow = [&](const IRECT& a, bool up) {
    const float scale = pressedNotDragged ? 0.9f : 1.f;
    const IRECT t = SubRect(a, 0.8f * scale, 0.9f * scale, 0.5f, 0.5f);
    const IColor c = hovered && Inside(a, pointerX, pointerY) ? highlight : line;
    if (up) g.FillTriangle(c, t.L, t.B, t.R, t.B, 0.5f * (t.L + t.R), t.T);
    else g.FillTriangle(c, t.L, t.T, t.R, t.T, 0.5f * (t.L + t.R), t.B);
  };
  arrow(UpArrow(), true);
  arrow(DownArrow(), false);

  // The root line from the keyboard strip's left edge to the time axis's end.
  const DataPixelBridge* time = manager.TimeBridge();
  const float lineEnd = time != nullptr ? time->Plane.Rect().R : ViewRect().R;
  const float lineStart = keyboard != nullptr ? keyboard->Plane.Rect().L : ViewRect().L;
  const bool lit = hovered || root.dragged;
  // Never thinner than one pixel, however small the size unit.
  g.DrawLine(lit ? highlight : line, lineStart, y, lineEnd, y, nullptr, std::max(0.1f * SizeUnit(), 1.f));

  // Name and cents above the line, the start note mirrored below it.
  const float h = r.H();
  const IRECT nameRect(r.L, r.T + 0.15f * h, r.R, r.T + 0.3f * h);
  const IRECT centsRect(r.L, r.T + 0.3f * h, r.R, r.T + 0.45f * h);
  // Mirrored about the root line. With the panel from 220 to 380 and the line at 300, the name
  // takes 244..268, the cents 268..292 and the start note 332..356.
  const IRECT startRect(r.L, 2.f * y - centsRect.T, r.R, 2.f * y - nameRect.T);
  IText style(14.f, line, "Roboto-Regular", ikit::igfx::kAlignCenter, ikit::igfx::kVAlignMiddle);
  // Fitted to a fixed sample rather than to the current name, so the text size does not jump from
  // note to note.
  style = FitTextToRect(g, nameRect, "D#1", &style, 1.f);
  style.mFGColor = line;
  const auto text = [&g](const IText& st, const std::string& s, const IRECT& area) {
    if (!s.empty()) g.DrawMultiLineText(st, s.c_str(), area);
  };
  const double note = root.RootNoteNumber();
  const std::string name = NoteNumberToName(note, 0), cents = NoteNumberToName(note, 1);
  // With key snap on and no cents to show, the name moves down into the cents' row, next to the
  // line.
  if (osc.pitchCurve.KeySnap && cents.empty()) {
    text(style, name, centsRect);
  } else {
    text(style, name, nameRect);
    text(style, cents, centsRect);
  }
  const double start = osc.keyboardStartNote;
  IText startStyle = FitTextToRect(g, startRect, "+24.00", &style, 0.95f);
  startStyle.mFGColor = line;
  // Positive values get a plus sign, while zero stays bare. Text that would come out smaller than
  // size 1 is left out.
  if (startStyle.mSize >= 1.f) text(startStyle, (start > 0.0 ? "+" : "") + ToStringFixed(start, 2, true), startRect);

  HighlightRootKey(line);
  // Narrow and linked: the link icon in the line colour below the start note.
  if (!expanded && root.Linked()) DrawChainLink(g, PadIconRect(), "ChainLinkSVGPad", line, 1.f);
}

// Marks the key at the root height and resets the others; if no key lies there, all are reset.
void OscillatorRootNotePanel::HighlightRootKey(const IColor& color) {
  if (keyboard == nullptr) return;
  const IRECT keys = keyboard->Plane.Rect();
  const int at = keyboard->KeyAtPoint(keys.L, RootHeight(), keys, keyboard->Settings.Angle);
  bool changed = false;
  for (size_t i = 0; i < keyboard->Keys.size(); ++i) {
    const IColor want = static_cast<int>(i) == at ? color : KeyBoard::kUnsetColor;
    // Unchanged keys are skipped and the strip is redrawn only after a change. This runs on each
    // draw of the panel, so an unconditional redraw would keep the strip busy.
    if (keyboard->Keys[i].Color == want) continue;
    keyboard->Keys[i].Color = want;
    changed = true;
  }
  if (changed) keyboard->Plane.Redraw();
}

void OscillatorRootNotePanel::LinkSkinColors() {
  manager.Screen.LinkSkin(panelColor, "Devices.OSC.Panel");
  manager.Screen.LinkSkin(lineColor, "Devices.OSC.RootNote");
  manager.Screen.LinkSkin(highlightColor, "Devices.OSC.RootNote.Highlight");
}

std::string OscillatorRootNotePanel::ChainLinkSvgText(const IColor& color) {
  char fill[8];
  // A hash, six digits and the end mark fill the eight characters exactly; the masks keep each
  // channel to two digits.
  std::snprintf(fill, sizeof fill, "#%02x%02x%02x", color.R & 0xff, color.G & 0xff, color.B & 0xff);
  // Each link a stadium-shaped ring (outer and inner outline, even-odd), the
  // second shifted right so that the rings cross.
  const auto link = [&fill](int dx) {
    // Walks the top edge, a half circle, the bottom edge and a half circle back. The outer call
    // gives straight edges from 340 to 740 at heights 136 and 736, the inner one the same edges at
    // 246 and 626, which leaves a ring 110 thick.
    const auto stadium = [dx](int left, int top, int right, int radius) {
      const std::string l = std::to_string(left + radius + dx), r = std::to_string(right - radius + dx);
      const std::string t = std::to_string(top), b = std::to_string(top + 2 * radius);
      const std::string a = "A" + std::to_string(radius) + "," + std::to_string(radius) + " 0 0 1 ";
      return "M" + l + "," + t + " H" + r + " " + a + r + "," + b + " H" + l + " " + a + l + "," + t + " Z";
    };
    // Both outlines run the same way round, so without the even-odd rule the hole would be filled.
    return std::string("<path fill-rule=\"evenodd\" fill=\"") + fill + "\" d=\"" + stadium(40, 136, 1040, 300) + " " +
           stadium(150, 246, 930, 190) + "\"/>";
  };
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1752\" height=\"872\" "
                     "viewBox=\"0 0 1752 872\">") +
         link(0) + link(672) + "</svg>";
}

OscillatorRootNotePanel::LinkIcon OscillatorRootNotePanel::LinkIconNow() {
  const OscillatorRootNote& root = osc.rootNote;
  if (root.InLinkMode()) {
    // Blinks between 0.3 and 0.7, turning at each 750 ms; redrawn every frame meanwhile.
    if (!blinking) {
      blink.Restart(750.0);
      blinking = plane.AlwaysRedraw = true;
    }
    // Each expiry turns the direction, so a full blink takes 1500 ms.
    if (blink.IsExpired()) {
      blink.Restart(750.0);
      blinkRising = !blinkRising;
    }
    const float t = static_cast<float>(blink.ElapsedMs()) / 750.f;
    // The clamp holds the ends: rising, 150 ms gives 0.2 and shows 0.3, 375 ms gives 0.5, and from
    // 525 ms on it stays at 0.7. The name only picks the cache slot; the colour beside it is what
    // gets drawn.
    return {"ChainLinkSVG_Blue", IColor(255, 0, 255, 0), std::clamp(blinkRising ? t : 1.f - t, 0.3f, 0.7f)};
  }
  if (root.Linked()) return {"ChainLinkSVG_Green", IColor(255, 0, 128, 255), 1.f};
  return {"ChainLinkSVG_White", IColor(255, 255, 255, 255), 0.5f};
}

void OscillatorRootNotePanel::DrawChainLink(IGfx& g, IRECT r, const char* name, const IColor& color,
                                            float opacity) {
  std::string text = ChainLinkSvgText(color);
  ParsedIcon* icon = nullptr;
  // Slots fill from the front, so the first empty one proves that the name is not stored yet. With
  // neither a match nor an empty slot, nothing is drawn.
  for (ParsedIcon& slot : icons)
    if (slot.name == name || slot.name.empty()) {
      icon = &slot;
      break;
    }
  if (icon == nullptr) return;
  // Parsed again only when the colour has changed the text. Opacity is applied while drawing, so
  // blinking causes no new parse.
  if (icon->name != name || icon->text != text) {
    icon->name = name;
    icon->svg = ikit::igfx::ISVG(kit::SVGDOM::MakeFromData(text.data(), text.size()));
    // Moved only after the parse above, which still reads the text.
    icon->text = std::move(text);
  }
  const ikit::igfx::IBlend blend(0, opacity);
  DrawSVGFitted(g, r, &icon->svg, &blend, 1.f, 0.5f, 0.5f);
}

void OscillatorRootNotePanel::DrawLinkButton(IGfx& g) {
  const LinkIcon icon = LinkIconNow();
  DrawChainLink(g, LinkButtonRect(), icon.name, icon.color, icon.opacity);
}

IRECT OscillatorRootNotePanel::PadIconRect() const {
  // Half the panel's width, half the gap between the start note's text and
  // the down arrow, centred in both.
  const IRECT r = PanelRect(0);
  const float y = RootHeight();
  const float textBottom = 2.f * y - (r.T + 0.15f * r.H());
  const float arrowTop = DownArrow().T;
  // For the panel 5..45 by 220..380 with the root at 300, the text ends at 356 and the arrow
  // starts at 368. The middle is 362 and h is 3, so the icon covers 15..35 by 359..365.
  const float middle = 0.5f * (textBottom + arrowTop), h = 0.25f * (arrowTop - textBottom);
  return IRECT(r.MW() - 0.25f * r.W(), middle - h, r.MW() + 0.25f * r.W(), middle + h);
}

void OscillatorRootNotePanel::InstallHandlers() {
  Plane::Append(plane.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g != nullptr) Draw(*g);
  });
  // The longer side of the pitch area, worked out at each event so that a resize is taken into
  // account. Drag and Release must get the same measure.
  const auto side = [this] {
    const IRECT v = PitchRect();
    return std::max(v.W(), v.H());
  };
  Plane::Append(plane.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                   const IMouseMod& mod) {
    if (!Inside(PanelRect(), x, y)) return;
    // Checked before Press, so that toggling the link does not also press the root note. The
    // button exists only while the panel is open.
    if (expanded && Inside(LinkButtonRect(), x, y)) {
      osc.rootNote.ToggleLink();
      return;
    }
    osc.rootNote.Press(y, HitAt(x, y),
                       mod.R ? OscillatorRootNote::Button::Right : OscillatorRootNote::Button::Left);
    plane.Redraw();
  });
  Plane::Append(plane.RemoteMouseDragFuncs, [this, side](IControl*, Plane*, const IRECT&, float, float y, float,
                                                         float, const IMouseMod&) {
    // No position test here: a drag begun on the panel goes on when the pointer leaves it.
    osc.rootNote.Drag(y, side());
    plane.Redraw();
  });
  Plane::Append(plane.RemoteMouseUpFuncs, [this, side](IControl*, Plane*, const IRECT&, float, float y,
                                                       const IMouseMod&) {
    osc.rootNote.Release(y, side());
    plane.Redraw();
  });
  Plane::Append(plane.RemoteMouseDoubleFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                     const IMouseMod&) {
    if (Inside(PanelRect(), x, y)) osc.rootNote.DoubleClick(HitAt(x, y));
    plane.Redraw();
  });
  Plane::Append(plane.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                   const IMouseMod&) {
    // Positions outside the panel are passed on as well, since leaving it is what closes it.
    PointerAt(x, y);
  });
}

}  // namespace VELMOR
