// The editor strip: construction, drawing and the gestures on the bar.
// Thread: ui (see WaveTableEditor.h).
#include "wavetables/WaveTableEditor.h"

#include <algorithm>
#include <cmath>

#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/TextEntryHelper.h"
#include "wavetables/EditorToolTip.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

// Draws a table's waves as lines on a bar and turns pointer gestures into edits of that table.
// Dragging with the left button moves a wave; a right press or drag marks waves, and releasing
// inside the strip deletes them. The handlers share MenuX, HoveredWave, MarkedWaves and
// GrabbedWave: press and drag fill them, drawing reads them, and the release acts on them before
// clearing the marks and the grab. MenuX has to be set before RefreshHoveredWave, which looks for
// a marker at that place.
WaveTableEditor::WaveTableEditor() = default;

float WaveTableEditor::SizeUnit(float factor) const { return SizeUnitOf(Hub, factor); }

void WaveTableEditor::Construct(VELMOR::Hub* hub, WaveTable* table, const std::string& name) {
  Table = table;
  Plane::Construct(hub, name + ":WaveTableEditor", -1, nullptr, nullptr, nullptr, false);
  DrawStyle = false;
  Bridge.Construct(hub, name + ":DPB", -1, nullptr, nullptr, nullptr, false);
  // The frame drawn 1.1 times as wide as the data area fits the plane.
  Bridge.SetMargins(0.05f);
  Bridge.ResetView(false, false);

  NoiseSeedField.Construct(hub, name + ":V_NoiseSeed", -1, nullptr, nullptr, nullptr, false);
  NoiseSeedField.Changer.Kind = VarChanger::Int;
  // Binds the field to the member's address, and the callbacks capture this, so the editor must
  // stay where it was constructed.
  NoiseSeedField.Changer.BoundInt = &NoiseSeed;
  NoiseSeedField.Changer.SetRange(0.0, 1000.0, 888.0, 0, 200, nullptr, nullptr);
  InitCallbacks();
}

// Accepts any index, including the -1 that HoveredWave uses for none. An empty slot gives null
// just like an index out of range.
WaveTable::Wave* WaveTableEditor::WaveAt(int index) const {
  if (Table == nullptr || index < 0 || static_cast<size_t>(index) >= Table->Waves.size()) return nullptr;
  return Table->Waves[static_cast<size_t>(index)].get();
}

// The area that counts as hitting a wave, centred on the line DrawStrip draws; an empty rectangle
// when there is no such wave.
IRECT WaveTableEditor::GetWaveMarkerRect(int index) const {
  const WaveTable::Wave* wave = WaveAt(index);
  if (wave == nullptr) return IRECT();
  const float x = static_cast<float>(PositionToX(wave->Pos));
  const float half = SizeUnit(0.25f);
  const IRECT bar = Bridge.Plane.Rect();
  return IRECT(x - half, bar.T, x + half, bar.B);
}

// Does nothing while a wave is grabbed, so the hover stays on it during a drag. Where markers
// overlap, the lowest index wins.
void WaveTableEditor::RefreshHoveredWave() {
  if (!GrabbedWave.expired() || Table == nullptr) return;
  HoveredWave = -1;
  // The strip's middle stands in for the pointer's height, so only the horizontal place decides.
  const float y = Rect().MH();
  for (size_t i = 0; i < Table->Waves.size(); ++i) {
    if (!Table->Waves[i]) continue;
    if (InsideInclusive(GetWaveMarkerRect(static_cast<int>(i)), MenuX, y)) {
      HoveredWave = static_cast<int32_t>(i);
      return;
    }
  }
}

bool WaveTableEditor::SeedFieldEdited() const {
  if (NoiseSeedField.MouseIsDown) return true;
  // The field's control is tested for null so that it cannot match an entry without an owner.
  return Hub != nullptr && Hub->TextEntry != nullptr && NoiseSeedField.Control != nullptr &&
         Hub->TextEntry->IsOpen() && Hub->TextEntry->Owner == NoiseSeedField.Control;
}

void WaveTableEditor::InitCallbacks() {
  Append(RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g != nullptr) DrawStrip(*g);
  });
  Append(RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
    OnStripMouseDown(x, y, mod);
  });
  Append(RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod& mod) {
    OnStripMouseUp(mod);
  });
  Append(RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
    OnStripMouseOver(x, y, mod);
  });
  Append(RemoteMouseDragFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, float, float,
                                      const IMouseMod& mod) { OnStripMouseDrag(x, y, mod); });
  Append(RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) { OnStripMouseOut(); });
}

void WaveTableEditor::DrawStrip(IGfx& g) {
  const IRECT strip = Rect();
  const IRECT data = Bridge.GetDataRect(true);
  // A data area 200 wide gives a frame 220 wide, reaching 10 past each end.
  const float half = data.W() * 1.1f * 0.5f;
  const IRECT frame(data.MW() - half, strip.T, data.MW() + half, strip.B);
  g.DrawRoundRect(FrameColor.GetColor(), frame, 0.2f * strip.H(), nullptr, SizeUnit(0.02f));

  if (MenuOpen && HoveredWave < 0) g.DrawLine(CursorColor.GetColor(), MenuX, strip.T, MenuX, strip.B, nullptr, 1.f);

  if (Table == nullptr) return;
  const IRECT bar = Bridge.Plane.Rect();
  const std::shared_ptr<WaveTable::Wave> grabbed = GrabbedWave.lock();
  for (size_t i = 0; i < Table->Waves.size(); ++i) {
    const WaveTable::Wave* wave = Table->Waves[i].get();
    if (wave == nullptr) continue;
    const float x = static_cast<float>(PositionToX(wave->Pos));
    const int index = static_cast<int>(i);
    const bool marked = std::find(MarkedWaves.begin(), MarkedWaves.end(), index) != MarkedWaves.end();
    // A grabbed wave is matched by pointer, which stays right even if its index changes. Without
    // one, or once it is gone, the hovered index decides.
    const bool highlighted = grabbed ? grabbed.get() == wave : HoveredWave == index;
    IColor color;
    float width = 3.f;
    // Marking wins over highlighting, so a wave about to be deleted shows red even under the
    // pointer.
    if (marked) {
      color = IColor(255, 255, 0, 0);
    } else if (highlighted) {
      color = HoverColor.GetColor();
    } else {
      color = wave->WFT == kWaveCustom ? CustomWaveColor.GetColor() : ShapeWaveColor.GetColor();
      width = 1.f;
    }
    g.DrawLine(color, x, bar.T, x, bar.B, nullptr, width);
  }
}

void WaveTableEditor::OnStripMouseOver(float x, float y, const IMouseMod& mod) {
  // Moves with a button held are left to the drag handler.
  if (mod.L || mod.R) return;
  MenuX = x;
  if (InsideInclusive(Bridge.GetDataRect(true), x, Rect().MH())) OnHover();
  if (GrabbedWave.expired()) {
    RefreshHoveredWave();
    UpdateContextMenu(x, y);
  }
  ShowEditorToolTip(Hub, Rect(), kBarTip, x, y);
  Redraw();
}

void WaveTableEditor::OnStripMouseDown(float x, float y, const IMouseMod& mod) {
  MenuX = x;
  RefreshHoveredWave();
  // Marks are for one gesture only. A right press marks the wave under it at once, so releasing
  // without a drag deletes that wave; a left press grabs nothing yet, which waits for the first
  // drag step.
  MarkedWaves.clear();
  if (HoveredWave < 0) return;
  if (mod.R) {
    MarkedWaves.push_back(HoveredWave);
  } else if (mod.L && y >= Rect().T && y <= Rect().B) {
    CloseMenuRequest = true;
  }
}

void WaveTableEditor::OnStripMouseDrag(float x, float y, const IMouseMod& mod) {
  // The wave under the press is taken before the pointer's new place is
  // looked at, so a first drag step that leaves the marker still moves it.
  if (Table != nullptr && mod.L && !mod.R && GrabbedWave.expired() && WaveAt(HoveredWave) != nullptr)
    GrabbedWave = Table->Waves[static_cast<size_t>(HoveredWave)];
  MenuX = x;
  RefreshHoveredWave();
  if (Table == nullptr) return;
  if (mod.R) {
    // The marks are rebuilt on each step, so pulling back unmarks waves, and leaving the strip
    // upwards or downwards unmarks them all.
    MarkedWaves.clear();
    if (y >= Rect().T && y <= Rect().B) {
      // Works in both directions: pressed at 50 and now at 20 gives 20 to 50, which marks a wave
      // centred at 35.
      const double lo = std::min<double>(DownX, x), hi = std::max<double>(DownX, x);
      for (size_t i = 0; i < Table->Waves.size(); ++i) {
        if (!Table->Waves[i]) continue;
        const double centre = GetWaveMarkerRect(static_cast<int>(i)).MW();
        if (centre >= lo && centre <= hi) MarkedWaves.push_back(static_cast<int32_t>(i));
      }
    }
    Redraw();
    return;
  }
  if (!mod.L) return;
  const std::shared_ptr<WaveTable::Wave> grabbed = GrabbedWave.lock();
  if (!grabbed) return;
  // NaN compares false with both bounds and so passes the clamp; the next line turns it into 0.
  const double pos = std::clamp(XToPosition(x), 0.0, 1.0);
  grabbed->Pos = static_cast<double>(static_cast<float>(std::isnan(pos) ? 0.0 : pos));
  if (InsideInclusive(Bridge.GetDataRect(true), x, Rect().MH())) OnHover();
  Table->Update();
  // Reported on each step of the drag, while OnEdited waits for the release.
  OnTableChanged();
  Redraw();
}

// Needs a table; the caller has tested for it.
void WaveTableEditor::DeleteMarkedWaves() {
  std::vector<int32_t> marked = MarkedWaves;
  // Highest index first, so an erase does not shift the ones still to come: marks 1 and 3 erase 3,
  // then 1. Duplicates go as well, or the wave that moved into the freed slot would be erased
  // next.
  std::sort(marked.begin(), marked.end(), std::greater<>());
  marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
  for (int32_t index : marked) {
    if (index < 0 || static_cast<size_t>(index) >= Table->Waves.size()) continue;
    Table->Waves.erase(Table->Waves.begin() + index);
    Table->SortWaves();
    Table->Update();
  }
  // The indices have shifted, so the hover is looked up again before the callbacks run.
  RefreshHoveredWave();
  OnEdited();
  OnTableChanged();
}

void WaveTableEditor::OnStripMouseUp(const IMouseMod& mod) {
  if (Table != nullptr) {
    // Releasing outside the strip cancels the deletion.
    if (!MarkedWaves.empty() && InsideInclusive(Rect(), X, Y)) {
      DeleteMarkedWaves();
    } else if (MarkedWaves.empty() && MovedBeyondClick && HoveredWave >= 0) {
      OnEdited();
      OnTableChanged();
    }
  }
  MarkedWaves.clear();
  // Ends the freeze on the hover, which RefreshHoveredWave keeps while a wave is grabbed.
  GrabbedWave.reset();
  Redraw();
}

void WaveTableEditor::OnStripMouseOut() {
  if (Hub == nullptr || Hub->Graphics() == nullptr) return;
  // This event carries no position, so the hub's last one is used.
  const float x = Hub->MouseX, y = Hub->MouseY;
  // The menu stays open while the pointer is on it or still over the data area.
  if (PointerOverOpenMenu(x, y) || InsideInclusive(Bridge.GetDataRect(true), x, y)) return;
  OnMenuClosed();
  Redraw();
}

}  // namespace VELMOR
