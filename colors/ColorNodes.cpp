// The base colour nodes of the colour editor: geometry, drawing and gestures.
// Thread: ui. Owns its angle field.
#include "colors/ColorNodes.h"

#include <algorithm>
#include <cmath>

#include "colors/ColorSelector.h"
#include "colors/EditorFields.h"
#include "colors/GraphLayer.h"
#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IColorStop;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IPattern;
using ikit::igfx::IRECT;
using ikit::igfx::IText;

namespace {

const IColor kNodeWhite(255, 255, 255, 255);

void NodeText(IGfx& g, const IRECT& r, const std::string& text, float size, const IColor& color) {
  DrawTextInRect(g, r, text, IText(size, color, "Roboto-Regular"));
}

// A copy to edit freely: the pattern itself changes only when a caller hands the result back
// through SetPattern. The clamp keeps the index within the stop array.
std::vector<IColorStop> StopsOf(const IPattern& pattern) {
  std::vector<IColorStop> stops;
  for (int i = 0; i < std::clamp(pattern.NStops(), 0, ikit::igfx::kMaxPatternStops); ++i)
    stops.push_back(pattern.GetStop(i));
  return stops;
}

// Built along the x axis without an angle, which lives in the colour record and is applied when
// the swatch is drawn. Stops go in by the order of the vector, so the caller sorts them first.
IPattern HorizontalPattern(const std::vector<IColorStop>& stops) {
  IPattern pattern = IPattern::MakeLinear(0.f, 0.f, 100.f, 0.f, {});
  for (const IColorStop& stop : stops) pattern.AddStop(stop.mColor, stop.mOffset);
  return pattern;
}

// The red-to-green look of debug red at the given angle.
VelmorColor NodeDebugRed(float angle) {
  return VelmorColor("Red",
                     IPattern::MakeLinear(0.f, 0.f, 100.f, 100.f,
                                          {IColorStop(IColor(255, 255, 0, 0), 0.f), IColorStop(IColor(255, 0, 255, 0), 1.f)}),
                     0, 1.f, angle);
}

// Offset to screen position; Drag and DoubleClick compute the inverse. With L = 10 and a width of
// 200, offset 0.25 lies at x = 60.
float StopX(const IRECT& swatch, float offset) { return swatch.L + offset * swatch.W(); }

}  // namespace

void RepairStopOrder(std::vector<IColorStop>& stops, bool dragging) {
  // Stable, so stops with equal offsets keep their order and their colours don't swap places.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const IColorStop& a, const IColorStop& b) { return a.mOffset < b.mOffset; });
  for (size_t j = 1; j < stops.size(); ++j) {
    // Pushes the right stop up, but not past 1: 0.5 and 0.5 become 0.5 and 0.501.
    if (stops[j - 1].mOffset >= stops[j].mOffset) stops[j].mOffset = std::min(stops[j - 1].mOffset + 0.001f, 1.f);
    // Still true only when the cap at 1 left no room on the right; then the left stop gives way: 1
    // and 1 become 0.999 and 1.
    if (stops[j - 1].mOffset >= stops[j].mOffset) {
      stops[j - 1].mOffset -= 0.001f;
      if (dragging && stops[j - 1].mOffset < 0.f) stops[j - 1].mOffset = 0.f;
    }
  }
}

void DrawNodeButton(IGfx& g, const IRECT& r, const std::string& label, const IColor& fill) {
  g.FillRoundRect(fill, r, 2.f);
  g.DrawRoundRect(IColor(255, 127, 127, 127), r, 2.f);
  NodeText(g, r, label, 0.8f * r.H(), kNodeWhite);
}

ColorManager::ColorNodePlane::ColorNodePlane(VELMOR::Hub* hub, ColorManager* manager, const std::string& baseName)
    : Manager(manager), BaseName(baseName) {
  ConstructIn(hub, "ColorNodePlane", nullptr);
  AngleVar.Changer.SetRange(0.0, 360.0, 90.0, 0, 200, nullptr, nullptr);
  AngleVar.Construct(hub, "V_Angle_" + baseName, -1, nullptr, nullptr, nullptr, false);
  AngleVar.Changer.Kind = VarChanger::Double;
  // The field edits AngleValue through this pointer, so the node must stay at its address as long
  // as the field is in use.
  AngleVar.Changer.BoundDouble = &AngleValue;
  AngleVar.UnitText.clear();
  // The angle is kept twice: nodes are drawn from the record's angle, while a theme is exported
  // from the gradient. Both are written here so that they agree. The record is looked up at each
  // change, as it may be gone by then.
  AngleVar.Changer.OnChange = [this] {
    if (BaseColor* b = FindBaseColor()) {
      b->Angle = static_cast<float>(AngleValue);
      if (b->Color) b->Color->Angle = static_cast<float>(AngleValue);
      Redraw();
      Manager->EvaluateOutputs();
    }
  };
  SetupRemotes();
}

// Drawing and gestures both take their areas from here, so what is seen and what is hit stay the
// same. Margins and the right column scale with the row height, the title's split with the width.
// A row of 400 x 100 at the origin has a margin of 5, a title from y 5 to 27.5 and a swatch from
// (10, 32.5) to (361, 90).
ColorManager::ColorNodePlane::SubRects ColorManager::ColorNodePlane::GetSubRects(const IRECT& r) {
  const float H = r.B - r.T;
  const float p = 0.05f * H;
  const float l = r.L + p, t = r.T + p, rr = r.R - p, b = r.B - p;
  const float w = rr - l, h = b - t;
  const float y1 = t + 0.25f * h;
  // The middle of the area below the title: that area is 0.75 h high, half of it is 0.375 h. In
  // the 400 x 100 row this is 61.25.
  const float cy = y1 + 0.375f * h;
  SubRects s;
  s.Inner = IRECT(l, t, rr, b);
  s.Title = IRECT(l, t, rr, y1);
  // The title is split by width: 60 % name, 10 % toggle, 30 % angle, with 2 pixels of air around
  // the last two.
  s.AngleField = IRECT(rr - 0.3f * w + 2.f, t + 2.f, rr - 2.f, y1 - 2.f);
  s.DebugToggle = IRECT(rr - 0.4f * w + 2.f, t + 2.f, rr - 0.3f * w - 2.f, y1 - 2.f);
  s.NameArea = IRECT(l, t, rr - 0.4f * w, y1);
  s.Swatch = IRECT(l + p, y1 + p, rr - 0.34f * H, b - p);
  s.Connector = IRECT(rr - 0.24f * H, cy - 0.12f * H, rr, cy + 0.12f * H);
  const float copyTop = cy + 0.14f * H;
  // Copy and paste are both 0.1775 H high; the max keeps them at least 1 high in rows below about
  // 5.6, where the rectangle would get too thin.
  s.CopyButton = IRECT(rr - 0.24f * H, copyTop, rr, std::max(b - 0.02f * H, copyTop + 1.f));
  const float pasteTop = y1 + 0.02f * H;
  s.PasteButton = IRECT(rr - 0.24f * H, pasteTop, rr, std::max(cy - 0.14f * H, pasteTop + 1.f));
  return s;
}

// Null without a manager or a record of that name. The result is for the current event only:
// clearing the base colours drops the records it points into.
ColorManager::BaseColor* ColorManager::ColorNodePlane::FindBaseColor() const {
  return Manager != nullptr ? Manager->FindBaseColor(BaseName) : nullptr;
}

void ColorManager::ColorNodePlane::SetupRemotes() {
  Append(RemoteDrawFuncs, [this](IGfx* g, IControl* c, Plane*, const IRECT& r) {
    if (g != nullptr) DrawNode(*g, c, r);
  });
  Append(RemoteMouseDownFuncs,
         [this](IControl* c, Plane*, const IRECT& r, float x, float y, const IMouseMod& mod) { Press(c, r, x, y, mod); });
  Append(RemoteMouseDoubleFuncs,
         [this](IControl*, Plane*, const IRECT& r, float x, float y, const IMouseMod&) { DoubleClick(r, x, y); });
  Append(RemoteMouseDragFuncs,
         [this](IControl* c, Plane*, const IRECT& r, float x, float y, float dx, float dy, const IMouseMod& mod) {
           Drag(c, r, x, y, dx, dy, mod);
         });
  Append(RemoteMouseUpFuncs,
         [this](IControl* c, Plane*, const IRECT& r, float x, float y, const IMouseMod& mod) { Release(c, r, x, y, mod); });
}

void ColorManager::ColorNodePlane::DrawNode(IGfx& g, IControl* control, const IRECT& r) {
  g.FillRoundRect(IColor(255, 30, 30, 30), r, 5.f);
  BaseColor* b = FindBaseColor();
  if (b == nullptr || !b->Color) return;
  const SubRects s = GetSubRects(r);
  const bool selectedBase = Manager->SelectedBase == BaseName;
  NodeText(g, s.NameArea, BaseName, 0.6f * s.Title.H(), selectedBase ? kNodeWhite : IColor(255, 160, 160, 160));

  g.FillRoundRect(b->DebugRed ? IColor(255, 50, 200, 50) : IColor(255, 60, 60, 60), s.DebugToggle, 3.f);
  g.DrawRoundRect(IColor(255, 127, 127, 127), s.DebugToggle, 3.f);
  NodeText(g, s.DebugToggle, "TC", 0.7f * s.DebugToggle.H(), kNodeWhite);

  // Refreshed before the field draws, because a loaded theme can change the record's angle without
  // going through the field.
  AngleValue = b->Angle;
  VELMOR::DrawField(AngleVar, &g, control, s.AngleField);

  const IRECT& sw = s.Swatch;
  DrawPatternSwatch(g, sw, OrientPattern(*b->Color, sw, b->Angle, false));

  // Markers scale with the swatch: at a height of 50 the radius is 7.5, and 13.5 for the selected
  // stop.
  const float r0 = 0.15f * sw.H();
  const IPattern& stops = b->Color->Pattern;
  for (int i = 0; i < std::clamp(stops.NStops(), 0, ikit::igfx::kMaxPatternStops); ++i) {
    const IColorStop& stop = stops.GetStop(i);
    const float x = StopX(sw, stop.mOffset);
    const float y = sw.MH();
    const bool selected = selectedBase && Manager->SelectedStop == i;
    const float radius = selected ? 1.8f * r0 : r0;
    // Three discs, largest first, so that each leaves a ring of one pixel: black outside, white or
    // orange inside it, then the stop's colour.
    g.FillCircle(IColor(255, 0, 0, 0), x, y, radius + 2.f);
    g.FillCircle(selected ? IColor(255, 255, 165, 0) : kNodeWhite, x, y, radius + 1.f);
    g.FillCircle(stop.mColor, x, y, radius);
  }

  const bool linking = Manager->PendingLink && Manager->PendingLinkBase == BaseName;
  const float cr = s.Connector.W() / 2.f;
  g.FillCircle(linking ? IColor(255, 255, 0, 255) : IColor(255, 127, 127, 127), s.Connector.MW(), s.Connector.MH(), cr);
  g.DrawCircle(IColor(255, 0, 0, 0), s.Connector.MW(), s.Connector.MH(), cr);
  DrawNodeButton(g, s.CopyButton, "C", IColor(255, 60, 60, 60));
  // The darker fill shows that there is no copied colour to paste.
  DrawNodeButton(g, s.PasteButton, "P", Manager->HasClipboardColor ? IColor(255, 60, 60, 60) : IColor(255, 30, 30, 30));
}

// The caller has checked that the gradient exists. It is overwritten in place, not replaced, so
// the shared object stays the same one.
void ColorManager::ColorNodePlane::ToggleDebugRed(BaseColor& b) {
  b.DebugRed = !b.DebugRed;
  if (b.DebugRed) {
    // Must come before the overwrite, as this is the only copy that switching off restores.
    b.SavedColor = *b.Color;
    *b.Color = NodeDebugRed(b.Angle);
  } else {
    *b.Color = b.SavedColor;
    // The angle may have changed meanwhile: the gradient follows the record.
    b.Color->Angle = b.Angle;
  }
  Manager->EvaluateOutputs();
  Redraw();
}

void ColorManager::ColorNodePlane::Press(IControl* control, const IRECT& r, float x, float y, const IMouseMod& mod) {
  BaseColor* b = FindBaseColor();
  if (b == nullptr || !b->Color) return;
  const SubRects s = GetSubRects(r);
  if (s.AngleField.Contains(x, y)) {
    // Keeps the gesture with the field: Drag and Release test this flag, not the position, so the
    // pointer may leave the field.
    AngleActive = true;
    PressField(AngleVar, control, s.AngleField, x, y, mod, Manager->BaseList.Plane.Control);
    Redraw();
  } else if (s.DebugToggle.Contains(x, y)) {
    ToggleDebugRed(*b);
  } else if (s.Connector.Contains(x, y)) {
    Manager->PendingLink = true;
    Manager->PendingLinkBase = BaseName;
    Manager->Graph->Redraw();
  } else if (s.CopyButton.Contains(x, y)) {
    Manager->CopyColor(*b);
    Redraw();
  } else if (s.PasteButton.Contains(x, y)) {
    Manager->PasteColor(*b);
    Redraw();
  } else {
    // The search starts at the tolerance, so only a strictly closer stop counts, and of two
    // equally close ones the lower index wins. With a swatch 50 high the reach is 15: a press at x
    // = 68 between stops at 60 and 80 picks the first, 8 away against 12.
    const float tolerance = 0.3f * s.Swatch.H();
    int picked = -1;
    float best = tolerance;
    const IPattern& stops = b->Color->Pattern;
    for (int i = 0; i < std::clamp(stops.NStops(), 0, ikit::igfx::kMaxPatternStops); ++i) {
      const float d = std::fabs(x - StopX(s.Swatch, stops.GetStop(i).mOffset));
      if (d < best) {
        best = d;
        picked = i;
      }
    }
    if (picked >= 0) {
      Manager->SelectedBase = BaseName;
      Manager->SelectedStop = picked;
      // The whole list is redrawn, since the stop selected before may belong to another node.
      Manager->BaseList.Plane.Redraw();
      Manager->Graph->Redraw();
      DraggedStop = picked;
      StopDragActive = true;
      Redraw();
    } else {
      Moving = true;
    }
  }
}

void ColorManager::ColorNodePlane::DoubleClick(const IRECT& r, float x, float y) {
  BaseColor* b = FindBaseColor();
  if (b == nullptr || !b->Color) return;
  const SubRects s = GetSubRects(r);
  const float tolerance = 0.3f * s.Swatch.H();
  std::vector<IColorStop> stops = StopsOf(b->Color->Pattern);
  const auto hit = std::find_if(stops.begin(), stops.end(), [&](const IColorStop& stop) {
    return std::fabs(x - StopX(s.Swatch, stop.mOffset)) < tolerance;
  });
  if (hit != stops.end()) {
    if (stops.size() == 1) return;
    // Removal shifts the indices of later stops, so a selector open on a stop must not go on using
    // its old one.
    Manager->SelectorCloseRequest = true;
    stops.erase(hit);
    b->Color->SetPattern(HorizontalPattern(stops));
    // Dropped for the same shift: the old number could now name a different stop.
    DraggedStop = -1;
    if (Manager->SelectedBase == BaseName) Manager->SelectedStop = -1;
    Redraw();
    Manager->EvaluateOutputs();
    return;
  }
  const bool inSwatch = s.Swatch.Contains(x, y);
  if (inSwatch) {
    if (stops.size() >= static_cast<size_t>(ikit::igfx::kMaxPatternStops)) return;
    // The inverse of StopX: with L = 10 and a width of 200, x = 60 gives 0.25.
    const float t = std::clamp((x - s.Swatch.L) / s.Swatch.W(), 0.f, 1.f);
    stops.push_back(IColorStop(IColor(255, 255, 255, 255), t));
    // The new stop was appended at the end and may share an offset with another, so it has to be
    // sorted in and moved apart.
    RepairStopOrder(stops, false);
    b->Color->SetPattern(HorizontalPattern(stops));
    Manager->EvaluateOutputs();
    Redraw();
  }
  if (!inSwatch) Moving = true;
}

void ColorManager::ColorNodePlane::Drag(IControl* control, const IRECT& r, float x, float y, float dx, float dy,
                                        const IMouseMod& mod) {
  if (Manager == nullptr) return;
  if (Manager->PendingLink) Manager->Graph->Redraw();
  const SubRects s = GetSubRects(r);
  if (AngleActive) {
    DragField(AngleVar, control, s.AngleField, x, y, dx, dy, mod);
    Redraw();
  }
  BaseColor* b = FindBaseColor();
  // The index is checked again because the stops may have changed since the press.
  if (StopDragActive && b != nullptr && b->Color && DraggedStop >= 0 && DraggedStop < b->Color->Pattern.NStops()) {
    // Guards the division below against an empty or nearly empty swatch.
    if (s.Swatch.W() > 1.f) {
      const float t = std::clamp((x - s.Swatch.L) / s.Swatch.W(), 0.f, 1.f);
      std::vector<IColorStop> stops = StopsOf(b->Color->Pattern);
      stops[static_cast<size_t>(DraggedStop)].mOffset = t;
      RepairStopOrder(stops, true);
      b->Color->SetPattern(HorizontalPattern(stops));
      // Sorting may have moved the stop, so its index is found again by the offset just set. With
      // stops at 0.2, 0.5 and 0.8, dragging the first to 0.6 gives 0.5, 0.6, 0.8, and DraggedStop
      // goes from 0 to 1. The selection follows it.
      for (size_t i = 0; i < stops.size(); ++i) {
        if (std::fabs(stops[i].mOffset - t) <= 0.0001f) {
          DraggedStop = static_cast<int32_t>(i);
          if (Manager->SelectedBase == BaseName) Manager->SelectedStop = DraggedStop;
          break;
        }
      }
    }
    Redraw();
    Manager->EvaluateOutputs();
  }
  if (Moving) Manager->MoveEditor(dx, dy, 0.4f * Manager->UnitSize());
}

void ColorManager::ColorNodePlane::Release(IControl* control, const IRECT& r, float x, float y, const IMouseMod& mod) {
  // Cleared before any lookup, so the move ends even if the record has vanished meanwhile.
  Moving = false;
  BaseColor* b = FindBaseColor();
  IGfx* g = Manager != nullptr && Manager->mHub != nullptr ? Manager->mHub->Graphics() : nullptr;
  // Runs before StopDragActive is cleared, as that flag tells that the press landed on a stop.
  if (StopDragActive && !MovedBeyondClick && b != nullptr && b->Color && DraggedStop >= 0 && g != nullptr) {
    const float u = Manager->UnitSize();
    // The anchor is a square of 0.4 units centred on the pointer.
    Manager->OpenSelector(g, *b, DraggedStop, IRECT(x - 0.2f * u, y - 0.2f * u, x + 0.2f * u, y + 0.2f * u));
  }
  StopDragActive = false;
  if (AngleActive) {
    const SubRects s = GetSubRects(r);
    ReleaseField(AngleVar, control, s.AngleField, x, y, mod);
    AngleActive = false;
  }
}

}  // namespace VELMOR
