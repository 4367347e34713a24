// The colour selector of the colour editor: construction, layout, stop
// selection, the write-back of HSV, hue and hex edits, drawing and gestures.
// Thread: ui. Owns its planes and fields.
#include "colors/ColorSelector.h"

#include <algorithm>

#include "colors/EditorFields.h"
#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IColorStop;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IPattern;
using ikit::igfx::IRECT;

namespace {

// Holds the edited colour as hue, saturation, inverted value and alpha, and turns gestures and
// field edits into a new colour for one gradient stop. A press raises a flag for the part it hits,
// drags follow that flag, and the release clears it. Edits end in ApplyHSV, SetHue or
// ApplyHexText, which write the stop, evaluate the manager's outputs and request redraws. The
// gradient is held weakly and locked again for each edit. SelectStop has to run before an edit
// takes effect, since StopIndex starts at -1.
constexpr const char* kSelectorName = "ColorSelectorPlane";

// The row keeps the pointer `value`, so the number must live at a fixed address for as long as the
// row does; here both are members of the panel.
void SetupRow(Variable& row, Hub* hub, const char* suffix, const char* label, double min, double max, double def,
              double* value, std::function<void()> changed) {
  SetupNumberField(row, hub, std::string(kSelectorName) + suffix, label, min, max, def, value, std::move(changed));
}

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

}  // namespace

// The callbacks capture `this` and the rows point at members, so the panel must stay at one
// address after construction.
ColorManager::ColorSelectorPlane::ColorSelectorPlane(VELMOR::Hub* hub, ColorManager* manager) : Manager(manager) {
  ConstructIn(hub, kSelectorName, nullptr);
  DrawStyle = false;
  for (Plane* part : {&Map, &Cursor}) {
    part->ConstructIn(hub, std::string(kSelectorName) + (part == &Map ? ":ColorMap" : ":MapCursor"), nullptr);
    part->DrawStyle = false;
    // Map and cursor let the mouse through, so the panel itself gets the press and tests it
    // against the map's rectangle in Press.
    part->SetIgnoreMouse(true);
  }
  HexChanged = [this] { ApplyHexText(); };
  HexVar.Construct(hub, std::string(kSelectorName) + ":HexVar", -1, nullptr, nullptr, nullptr, false);
  HexVar.Changer.Kind = VarChanger::Text;
  // The entry edits HexText in place, which is why ApplyHexText needs no argument.
  HexVar.Changer.BoundText = &HexText;
  HexVar.DrawStyle = false;
  HexVar.Changer.OnChange = HexChanged;
  // The row's -100 to 100 becomes a fraction from 0 to 1: 50 gives (50 + 100) / 200 = 0.75.
  SetupRow(SaturationVar, hub, ":V_Sat", "Sat", -100.0, 100.0, 0.0, &SaturationNumber, [this] {
    Saturation = static_cast<float>((SaturationNumber + 100.0) / 200.0);
    ApplyHSV();
    Redraw();
  });
  // MapY runs downwards, so the fraction is inverted: 50 gives 1 - 0.75 = 0.25, a quarter of the
  // way down the map.
  SetupRow(BrightnessVar, hub, ":V_Bri", "Bri", -100.0, 100.0, 0.0, &BrightnessNumber, [this] {
    MapY = static_cast<float>(1.0 - (BrightnessNumber + 100.0) / 200.0);
    ApplyHSV();
    Redraw();
  });
  SetupRow(AlphaVar, hub, ":V_Alpha", "A", 0.0, 255.0, 255.0, &AlphaNumber, [this] {
    // The cast drops the fraction, so 127.9 becomes 127.
    Alpha = static_cast<int32_t>(AlphaNumber);
    ApplyHSV();
    Redraw();
  });
  SetupRemotes();
}

// Returns a strong pointer, so the gradient stays alive while the caller works on it. The upper
// bound of StopIndex is not tested here; callers that read the stop compare it with NStops
// themselves.
std::shared_ptr<VelmorColor> ColorManager::ColorSelectorPlane::Edited() const {
  std::shared_ptr<VelmorColor> colour = Colour.lock();
  return colour && StopIndex >= 0 ? colour : nullptr;
}

// The rows "Sat", "Bri" and "A" are not attached, because DrawPanel and the gesture handlers run
// their callback lists through DrawField, PressField, DragField and ReleaseField.
void ColorManager::ColorSelectorPlane::AttachPlanes(IGfx* g) {
  for (Plane* plane : {static_cast<Plane*>(this), &Map, &Cursor, static_cast<Plane*>(&HexVar)}) plane->Attach(g, -1);
}

void ColorManager::ColorSelectorPlane::Detach(IGfx* g) {
  for (Plane* plane : {static_cast<Plane*>(this), &Map, &Cursor, static_cast<Plane*>(&HexVar)}) plane->Remove(g);
}

// Measures everything in b, 7.5% of the width. The upper parts hang from the top edge and the bars
// and rows from the bottom edge, so the map takes up what height is left. A panel 400 wide has b =
// 30: the map starts 82.5 below the top and ends 135 above the bottom.
void ColorManager::ColorSelectorPlane::UpdateLayout() {
  const IRECT q = Rect();
  const float L = q.L, T = q.T, R = q.R, B = q.B;
  const float b = 0.075f * (R - L);
  TitleBar = IRECT(L + 0.5f * b, T + 0.5f * b, R - 0.5f * b, T + 1.5f * b);
  CloseBox = IRECT(R - 1.35f * b, T + 0.65f * b, R - 0.65f * b, T + 1.35f * b);
  HexRow = IRECT(L + 0.6f * b, T + 1.6f * b, R - 0.6f * b, T + 2.4f * b);
  const float cx = (L + R) / 2.f;
  const float w = R - L - 1.2f * b;
  HexVar.Layout->SetRect(IRECT(cx - 0.2f * w, T + 1.6f * b, cx + 0.2f * w, T + 2.4f * b), true);
  const IRECT map(L + 0.5f * b, T + 2.75f * b, R - 0.5f * b, B - 4.5f * b);
  Map.Layout->SetRect(map, true);
  // The cursor plane covers the same rectangle as the map, so Saturation and MapY serve directly
  // as fractions of its width and height.
  Cursor.Layout->SetRect(map, true);
  HueBar = IRECT(L + 0.6f * b, B - 4.4f * b, R - 0.6f * b, B - 3.6f * b);
  BrightnessRow = IRECT(L + 0.6f * b, B - 3.4f * b, R - 0.6f * b, B - 2.6f * b);
  SaturationRow = IRECT(L + 0.6f * b, B - 2.4f * b, R - 0.6f * b, B - 1.6f * b);
  AlphaRow = IRECT(L + 0.6f * b, B - 1.4f * b, R - 0.6f * b, B - 0.6f * b);
}

// Takes over the stop's colour, places the panel if it has no place yet, and refreshes layout and
// planes. With an empty colour or an index out of range, the hue, saturation, value, alpha and hex
// text stay as they were.
void ColorManager::ColorSelectorPlane::SelectStop(const std::shared_ptr<VelmorColor>& colour, int stop,
                                                  const IRECT& anchor) {
  Colour = colour;
  StopIndex = stop;
  // Ends a drag begun on the previous stop, which would otherwise go on writing into the new one.
  MapDrag = HueDrag = SaturationPress = BrightnessPress = AlphaPress = false;
  if (colour && stop >= 0 && stop < colour->Pattern.NStops()) {
    const IColor k = colour->Pattern.GetStop(stop).mColor;
    Alpha = k.A;
    const HSV hsv = ColorToHSV(k);
    Saturation = static_cast<float>(hsv.s);
    MapY = static_cast<float>(1.0 - hsv.v);
    Hue = static_cast<float>(hsv.h);
    HexText = ColorToHex(k);
  }
  const float u = Manager->UnitSize();
  const float W = 4.05f * u, H = 5.1f * u;
  // While Placed is set, choosing another stop leaves the panel where the user has moved it.
  if (!Placed) {
    const IRECT e = Manager->EditorPlane.Rect();
    float left = Manager->BaseList.Plane.Rect().R;
    float top = (anchor.T + anchor.B) / 2.f - H / 2.f;
    float right = left + W, bottom = top + H;
    auto shift = [&](float dx, float dy) {
      left += dx;
      right += dx;
      top += dy;
      bottom += dy;
    };
    // Right and bottom are corrected before left and top, so a panel larger than the editor keeps
    // its title bar's left end in view. With an editor from 0 to 300 and a panel from 100 to 500,
    // the first shift gives -100 to 300 and the third 0 to 400.
    if (right > e.R) shift(-(right - e.R), 0.f);
    if (bottom > e.B) shift(0.f, -(bottom - e.B));
    if (left < e.L) shift(e.L - left, 0.f);
    if (top < e.T) shift(0.f, e.T - top);
    Layout->SetRect(IRECT(left, top, right, bottom), true);
    Visible = true;
    SetIgnoreMouse(false);
    Placed = true;
  }
  // Has to follow the placement, because the parts are derived from the panel's current rectangle.
  UpdateLayout();
  for (Plane* plane : {&Map, &Cursor, static_cast<Plane*>(&HexVar), static_cast<Plane*>(this)}) plane->Redraw();
}

IColor ColorManager::ColorSelectorPlane::CurrentColor() const {
  IColor k = HSVToColor(Hue, Clamp01(Saturation), Clamp01(1.f - MapY));
  // Alpha is kept apart from the HSV values and has to be put in after the conversion.
  k.A = Alpha;
  return k;
}

// Builds a whole new pattern and hands it over in one call. An index beyond the last stop matches
// nothing, so the colours are then written back unchanged.
void ColorManager::ColorSelectorPlane::WriteStop(const IColor& k) {
  const std::shared_ptr<VelmorColor> colour = Edited();
  if (!colour) return;
  IPattern p = IPattern::MakeLinear(0.f, 0.f, 100.f, 0.f, {});
  // A reference into the live gradient, so the new pattern must be complete before SetPattern
  // replaces it.
  const IPattern& old = colour->Pattern;
  for (int j = 0; j < std::clamp(old.NStops(), 0, ikit::igfx::kMaxPatternStops); ++j)
    if (p.NStops() < ikit::igfx::kMaxPatternStops) p.AddStop(j == StopIndex ? k : old.GetStop(j).mColor, old.GetStop(j).mOffset);
  colour->SetPattern(p);
}

// Colour flows from the HSV fields to the stop and the hex text, and is not read back from the
// stop. The hue therefore survives when saturation or value reaches 0, where the colour itself
// carries none. The map needs no redraw, since it depends on the hue alone.
void ColorManager::ColorSelectorPlane::ApplyHSV() {
  if (!Edited()) return;
  const IColor k = CurrentColor();
  WriteStop(k);
  Manager->EvaluateOutputs();
  Manager->BaseList.Plane.Redraw();
  HexText = ColorToHex(k);
  HexVar.Redraw();
  Cursor.Redraw();
}

void ColorManager::ColorSelectorPlane::SetHue(float position) {
  if (!Edited()) return;
  // Position 0.5 gives 180 degrees. Position 1 is kept as 360 and not wrapped to 0, so the marker
  // stays at the right end of the bar.
  Hue = 360.f * position;
  const IColor k = CurrentColor();
  WriteStop(k);
  Manager->EvaluateOutputs();
  Manager->BaseList.Plane.Redraw();
  Cursor.Redraw();
  HexText = ColorToHex(k);
  HexVar.Redraw();
  // The map's right edge shows the pure hue, so unlike in ApplyHSV the map has to be drawn again.
  Map.Redraw();
}

// Works the other way round from ApplyHSV: the parsed colour goes into the stop directly, and the
// HSV fields are derived from it. The stop thus gets the colour as parsed, without rounding
// through HSV.
void ColorManager::ColorSelectorPlane::ApplyHexText() {
  if (!Edited()) return;
  const IColor k = WebColor(HexText);
  WriteStop(k);
  const HSV hsv = ColorToHSV(k);
  Saturation = static_cast<float>(hsv.s);
  MapY = static_cast<float>(1.0 - hsv.v);
  Hue = static_cast<float>(hsv.h);
  Alpha = k.A;
  Manager->EvaluateOutputs();
  for (Plane* plane : {&Manager->BaseList.Plane, static_cast<Plane*>(this), &Map, &Cursor}) plane->Redraw();
}

// Appends to the callback lists, so a second call would draw and handle everything twice; the
// constructor makes the one call.
void ColorManager::ColorSelectorPlane::SetupRemotes() {
  Append(Map.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& m) {
    if (g == nullptr) return;
    const IColor k = HSVToColor(Hue, 1.0, 1.0);
    g->PathClear();
    g->AddRectToPath(m);
    g->PathFill(IPattern::MakeLinear(m.L, 0.f, m.R, 0.f, {IColorStop(IColor(255, 255, 255, 255), 0.f), IColorStop(k, 1.f)}));
    g->PathClear();
    g->AddRectToPath(m);
    // Black laid over the white-to-hue gradient scales it by the value, so this fill must come
    // second. For a red hue, halfway across is about (255, 128, 128), and halfway down from there
    // about half of that.
    g->PathFill(IPattern::MakeLinear(0.f, m.T, 0.f, m.B,
                                     {IColorStop(IColor(0, 0, 0, 0), 0.f), IColorStop(IColor(255, 0, 0, 0), 1.f)}));
  });
  Append(Cursor.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& c) {
    if (g == nullptr) return;
    const float cx = c.L + (c.R - c.L) * Saturation;
    const float cy = c.T + (c.B - c.T) * MapY;
    // A white ring with a black one inside it stays visible on light and dark parts of the map.
    g->DrawCircle(IColor(255, 255, 255, 255), cx, cy, 5.f, nullptr, 2.f);
    g->DrawCircle(IColor(255, 0, 0, 0), cx, cy, 4.f, nullptr, 1.f);
  });
  Append(RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g != nullptr) DrawPanel(*g, Rect());
  });
  Append(RemoteMouseDownFuncs,
         [this](IControl* c, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) { Press(c, x, y, mod); });
  Append(RemoteMouseDragFuncs, [this](IControl* c, Plane*, const IRECT&, float x, float y, float dx, float dy,
                                      const IMouseMod& mod) { Drag(c, x, y, dx, dy, mod); });
  Append(RemoteMouseUpFuncs,
         [this](IControl* c, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) { Release(c, x, y, mod); });
  Append(RemoteMouseDoubleFuncs,
         [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) { DoubleClick(x, y); });
}

void ColorManager::ColorSelectorPlane::DrawPanel(IGfx& g, const IRECT& q) {
  // Drag moves only the panel's own rectangle, so the parts are placed again before they are
  // drawn.
  UpdateLayout();
  const float b = 0.075f * (q.R - q.L);
  const float r = 0.2f * b;
  g.FillRoundRect(IColor(255, 30, 30, 30), q, r);
  g.DrawRoundRect(IColor(255, 127, 127, 127), q, r);
  g.FillRoundRect(IColor(255, 50, 50, 50), TitleBar, r, r, 0.f, 0.f);
  DrawTextInRect(g, CloseBox, "X", ikit::igfx::IText(0.8f * CloseBox.H(), IColor(255, 255, 255, 255), "Roboto-Regular"));
  const std::shared_ptr<VelmorColor> colour = Edited();
  if (colour && StopIndex < colour->Pattern.NStops()) {
    const IRECT s(HexRow.R - 1.4f * b, HexRow.T + 0.1f * b, HexRow.R - 0.1f * b, HexRow.B - 0.1f * b);
    // Drawn before the swatch so that it shows through a translucent colour.
    DrawCheckerboard(g, IRECT(s.L + 0.1f * b, s.T + 0.1f * b, s.R - 0.1f * b, s.B - 0.1f * b), r);
    g.FillRoundRect(colour->Pattern.GetStop(StopIndex).mColor, s, r);
    g.DrawRoundRect(IColor(255, 255, 255, 255), s, r);
  }
  // The rows display these bound numbers, so they are refreshed from the fractions first;
  // otherwise edits made on the map or in the hex entry would not show. This inverts the row
  // callbacks: a saturation of 0.75 gives 50, and a MapY of 0.25 gives 50.
  SaturationNumber = 200.0 * (static_cast<double>(Saturation) - 0.5);
  BrightnessNumber = 200.0 * ((1.0 - static_cast<double>(MapY)) - 0.5);
  AlphaNumber = Alpha;
  DrawField(SaturationVar, &g, Control, SaturationRow);
  DrawField(BrightnessVar, &g, Control, BrightnessRow);
  DrawField(AlphaVar, &g, Control, AlphaRow);
  IPattern hues = IPattern::MakeLinear(HueBar.L, 0.f, HueBar.R, 0.f, {});
  // Seven stops, 60 degrees apart, suffice because between them RGB changes linearly with the hue;
  // i = 2 gives 120 degrees at offset 1/3.
  for (int i = 0; i <= 6; ++i) hues.AddStop(HSVToColor(360.0 * i / 6.0, 1.0, 1.0), static_cast<float>(i) / 6.f);
  FillRectPath(g, HueBar, hues);
  if (colour) {
    const float x = HueBar.L + (HueBar.R - HueBar.L) * Hue / 360.f;
    g.FillRect(IColor(255, 255, 255, 255), IRECT(x - 2.f, HueBar.T, x + 2.f, HueBar.B));
  }
}

void ColorManager::ColorSelectorPlane::Press(IControl* c, float x, float y, const IMouseMod& mod) {
  UpdateLayout();
  const IRECT m = Map.Rect();
  // The close box lies inside the title bar, so it has to be tested first.
  if (CloseBox.Contains(x, y)) {
    // Only raises a request, so the panel is not taken down while its own press handler is
    // running.
    Manager->SelectorCloseRequest = true;
  } else if (TitleBar.Contains(x, y)) {
    PanelMove = true;
  } else if (m.Contains(x, y)) {
    MapDrag = true;
    // The flag must be set before this call, since Drag chooses its part by it. Calling it with no
    // movement lets a plain click pick a colour.
    Drag(c, x, y, 0.f, 0.f, mod);
    Redraw();
  } else if (HueBar.Contains(x, y)) {
    HueDrag = true;
    Drag(c, x, y, 0.f, 0.f, mod);
    Redraw();
  } else if (SaturationRow.Contains(x, y)) {
    SaturationPress = true;
    // The control is passed a second time as the owner of the row's text entry.
    PressField(SaturationVar, c, SaturationRow, x, y, mod, c);
    Redraw();
  } else if (BrightnessRow.Contains(x, y)) {
    BrightnessPress = true;
    PressField(BrightnessVar, c, BrightnessRow, x, y, mod, c);
    Redraw();
  } else if (AlphaRow.Contains(x, y)) {
    AlphaPress = true;
    PressField(AlphaVar, c, AlphaRow, x, y, mod, c);
    Redraw();
  } else {
    PanelMove = true;
  }
}

// Map and hue bar use the pointer's absolute position, while moving the panel uses the deltas.
void ColorManager::ColorSelectorPlane::Drag(IControl* c, float x, float y, float dx, float dy, const IMouseMod& mod) {
  if (MapDrag) {
    const IRECT m = Map.Rect();
    // Clamping lets the pointer leave the map during a drag: with a map from 100 to 300, x = 350
    // gives 1.25, which becomes 1.
    Saturation = Clamp01((x - m.L) / (m.R - m.L));
    MapY = Clamp01((y - m.T) / (m.B - m.T));
    ApplyHSV();
  } else if (HueDrag) {
    SetHue(Clamp01((x - HueBar.L) / (HueBar.R - HueBar.L)));
  } else if (SaturationPress || BrightnessPress || AlphaPress) {
    Variable& row = SaturationPress ? SaturationVar : BrightnessPress ? BrightnessVar : AlphaVar;
    DragField(row, c, SaturationPress ? SaturationRow : BrightnessPress ? BrightnessRow : AlphaRow, x, y, dx, dy, mod);
    Redraw();
  } else if (PanelMove) {
    const IRECT q = Rect();
    Layout->SetRect(IRECT(q.L + dx, q.T + dy, q.R + dx, q.B + dy), true);
  }
}

// A row gets a release only if it got the press, so the flags are cleared after the rows have been
// served.
void ColorManager::ColorSelectorPlane::Release(IControl* c, float x, float y, const IMouseMod& mod) {
  if (SaturationPress) ReleaseField(SaturationVar, c, SaturationRow, x, y, mod);
  if (BrightnessPress) ReleaseField(BrightnessVar, c, BrightnessRow, x, y, mod);
  if (AlphaPress) ReleaseField(AlphaVar, c, AlphaRow, x, y, mod);
  MapDrag = HueDrag = SaturationPress = BrightnessPress = AlphaPress = PanelMove = false;
}

void ColorManager::ColorSelectorPlane::DoubleClick(float x, float y) {
  bool applied = true;
  if (SaturationRow.Contains(x, y))
    Saturation = 0.5f;
  else if (BrightnessRow.Contains(x, y))
    MapY = 0.5f;
  else if (AlphaRow.Contains(x, y))
    Alpha = 255;
  else
    applied = false;
  if (!applied) return;
  ApplyHSV();
  // ApplyHSV does not redraw the panel itself, and the row numbers are refreshed only in
  // DrawPanel.
  Redraw();
}

void ColorManager::OpenSelector(IGfx* g, BaseColor& base, int stop, const IRECT& around) {
  if (g == nullptr || !base.Color) return;
  if (!Selector->Attached()) Selector->AttachPlanes(g);
  Selector->SelectStop(base.Color, stop, around);
  // SelectStop shows the panel only while placing it, so a panel that already has its place is
  // made visible and clickable here.
  Selector->Visible = true;
  Selector->SetIgnoreMouse(false);
  if (Resizer.Control != nullptr) Resizer.Attach(g, -1);
}

}  // namespace VELMOR
