// The editor strip's hover menu: its entries (shapes, paste, "+", edit,
// copy), their icons and tooltips, keeping it above the bar, and the idle
// step that closes it and keeps the seed field over the seeded-noise entry.
// Thread: ui (see WaveTableEditor.h).
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/Files.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/ImageManager.h"
#include "planes/TextDrawing.h"
#include "widgets/ClipboardIcons.h"
#include "widgets/ContextMenu.h"
#include "widgets/WidgetGeometry.h"
#include "wavetables/EditorToolTip.h"
#include "wavetables/WaveTableEditor.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IPattern;
using ikit::igfx::IText;

namespace {

// Fills and steers the hub's context menu on behalf of the strip. UpdateContextMenu compares
// HoveredWave with MenuWave and either moves the open menu or builds new rows and opens it. A row
// that changes the table notifies the listeners and then raises CloseMenuRequest; OnIdle does the
// closing later, so a menu is not shut from inside its own callback. The callbacks hold row
// indices and weak pointers instead of rectangles and waves, because the menu moves and waves can
// be deleted after the rows were built.
constexpr const char* kSeededNoiseName = "SeededNoise";
constexpr const char* kEditIcon = "../../../../VelmorClasses/img/b_pencilbox.svg";
constexpr const char* kMenuPasteTip = "Pastes the wave that is currently in the clipboard";
constexpr const char* kPlusTip = "Click this plus to add a new wave to the wavetable and enter Wave Designer mode";
constexpr const char* kEditTip = "Edit this wave in the Wave Designer";
constexpr const char* kMenuCopyTip = "Copies the current wave to the clipboard";

// The shape as a polyline over 90 % of the entry, one point per pixel column.
void DrawShapeIcon(IGfx& g, const IRECT& entry, int wft, uint32_t seed, const IBlend& blend) {
  const float w = entry.W() * 0.9f, h = entry.H() * 0.9f;
  const IRECT box(entry.MW() - w / 2.f, entry.MH() - h / 2.f, entry.MW() + w / 2.f, entry.MH() + h / 2.f);
  const int n = std::max(2, static_cast<int>(box.W()));
  g.PathClear();
  for (int i = 0; i <= n; ++i) {
    const double value = WaveShapes::ShapeValue(wft, static_cast<double>(i) / n, seed);
    const float x = box.L + box.W() * static_cast<float>(i) / static_cast<float>(n);
    const float y = box.MH() - static_cast<float>(std::clamp(value, -1.0, 1.0)) * box.H() * 0.5f;
    if (i == 0) g.PathMoveTo(x, y);
    else g.PathLineTo(x, y);
  }
  g.PathStroke(IPattern(IColor(255, 0, 128, 255)), 1.f, ikit::igfx::IStrokeStyle(), &blend);
}

void DrawIcon(VELMOR::Hub* hub, IGfx& g, const char* name, const IRECT& r, float scale, const IBlend& blend) {
  if (hub == nullptr || hub->Images == nullptr) return;
  if (ImageManager::Image* image = hub->Images->GetImage(name, false)) image->Draw(g, r, &blend, scale);
}

}  // namespace

// The menu belongs to the hub, so two flags are needed: MenuOpen tells that the strip opened it,
// IsOpen that it is still up.
bool WaveTableEditor::PointerOverOpenMenu(float x, float y) const {
  return Hub != nullptr && Hub->Menu != nullptr && MenuOpen && Hub->Menu->IsOpen() &&
         InsideInclusive(Hub->Menu->Current.Anchor, x, y);
}

// Tells the menu over a gap from the others by its last row, so "+" has to stay the last one
// added.
bool WaveTableEditor::MenuHasPlus() const {
  if (Hub == nullptr || Hub->Menu == nullptr || !MenuOpen) return false;
  const auto& points = Hub->Menu->Current.Points;
  return !points.empty() && points.back().Caption == "+";
}

// An index past the rows gives an empty rectangle. Hub->Menu is used without a test, so call this
// only from callbacks of a menu that is open.
IRECT WaveTableEditor::MenuRowRect(size_t index) const {
  const ContextMenu& menu = *Hub->Menu;
  return index < menu.Current.Points.size() ? menu.Current.Points[index].Rect : IRECT();
}

void WaveTableEditor::FinishMenuEdit() {
  OnEdited();
  OnTableChanged();
  CloseMenuRequest = true;
}

// Each row's index is the row count before it is added. The shapes and paste start hidden and
// appear once the pointer reaches "+".
void WaveTableEditor::AddNewWaveRows(ContextMenu::Menu& menu) {
  using Point = ContextMenu::MenuPoint;
  const std::vector<int> shapes = TransferShapes ? std::vector<int>{8, 9, 10, 11, 12, 13, 14}
                                                 : std::vector<int>{0, 1, 2, 3, 4, 7};
  for (int wft : shapes) menu.Points.push_back(ShapeRow(wft, menu.Points.size()));

  const size_t pasteIndex = menu.Points.size();
  Point paste("", [this] { PasteWave(); });
  paste.DrawFunc = [this](IGfx& g, const IRECT& r, const IBlend& blend) {
    IBlend icon = blend;
    if (!WaveTable::ClipboardHasWave()) icon.mWeight *= 0.5f;
    DrawIcon(Hub, g, kPasteImage, r, 0.7f, icon);
  };
  paste.OnMouseOver = [this, pasteIndex](float px, float py, const IMouseMod&) {
    ShowEditorToolTip(Hub, MenuRowRect(pasteIndex), kMenuPasteTip, px, py);
  };
  paste.Hidden = true;
  menu.Points.push_back(std::move(paste));

  const size_t plusIndex = menu.Points.size();
  Point plus("+", [this] {
    auto wave = std::make_shared<WaveTable::Wave>();
    // MenuX is read at the click, not when the row is built, because an open menu moves along with
    // the pointer.
    wave->Pos = XToPosition(MenuX);
    WaveTable::Wave* added = Table->AddWave(wave);
    Table->Callbacks.EditWave(Table, added);
    FinishMenuEdit();
  });
  plus.OnMouseOver = [this, plusIndex](float px, float py, const IMouseMod&) {
    for (ContextMenu::MenuPoint& point : Hub->Menu->Current.Points) point.Hidden = false;
    ShowEditorToolTip(Hub, MenuRowRect(plusIndex), kPlusTip, px, py);
  };
  menu.Points.push_back(std::move(plus));
}

// Only seeded noise gets a caption, and OnIdle searches for that text to place the seed field, so
// no other row may carry the same name.
ContextMenu::MenuPoint WaveTableEditor::ShapeRow(int wft, size_t index) {
  ContextMenu::MenuPoint entry(wft == kWaveSeededNoise ? kSeededNoiseName : "", [this, wft] {
    Table->CreateWave(XToPosition(MenuX), wft, static_cast<uint32_t>(NoiseSeed));
    FinishMenuEdit();
  });
  entry.CustomDraw = true;
  entry.DrawFunc = [this, wft, index](IGfx& g, const IRECT& r, const IBlend& blend) {
    DrawShapeIcon(g, r, wft, static_cast<uint32_t>(NoiseSeed), blend);
    // The number gives way to the seed field, which OnIdle attaches over this row while the
    // pointer is on it.
    if (wft != kWaveSeededNoise || NoiseSeedField.Control != nullptr) return;
    if (InsideInclusive(MenuRowRect(index), Hub->MouseX, Hub->MouseY)) return;
    const IText text(14.f, IColor(255, 255, 127, 0), "Roboto-Regular");
    const IRECT box(r.R - 0.7f * r.W(), r.T, r.R, r.T + 0.6f * r.H());
    g.DrawMultiLineText(text, std::to_string(NoiseSeed).c_str(), box, &blend);
  };
  entry.OnMouseOver = [this, index](float px, float py, const IMouseMod&) {
    ShowEditorToolTip(Hub, MenuRowRect(index), kShapeTip, px, py);
  };
  entry.Hidden = true;
  return entry;
}

// Needs HoveredWave to be a valid index, which UpdateContextMenu checks. The rows keep a weak
// pointer, so a click after the wave was deleted does nothing.
void WaveTableEditor::AddDesignedWaveRows(ContextMenu::Menu& menu) {
  using Point = ContextMenu::MenuPoint;
  const std::weak_ptr<WaveTable::Wave> target = Table->Waves[static_cast<size_t>(HoveredWave)];
  Point edit("", [this, target] {
    const std::shared_ptr<WaveTable::Wave> wave = target.lock();
    if (!wave) return;
    Table->Callbacks.LoadDesignerChain(wave->WaveDesignerStorage, wave.get());
    Table->Callbacks.EditWave(Table, wave.get());
    FinishMenuEdit();
  });
  edit.DrawFunc = [this](IGfx& g, const IRECT& r, const IBlend& blend) { DrawIcon(Hub, g, kEditIcon, r, 0.7f, blend); };
  edit.OnMouseOver = [this](float px, float py, const IMouseMod&) {
    ShowEditorToolTip(Hub, MenuRowRect(0), kEditTip, px, py);
  };
  menu.Points.push_back(std::move(edit));

  Point copy("", [target] {
    if (const std::shared_ptr<WaveTable::Wave> wave = target.lock()) WaveTable::CopyWaveToClipboard(*wave);
  });
  copy.DrawFunc = [this](IGfx& g, const IRECT& r, const IBlend& blend) { DrawIcon(Hub, g, kCopyImage, r, 0.6f, blend); };
  copy.OnMouseOver = [this](float px, float py, const IMouseMod&) {
    ShowEditorToolTip(Hub, MenuRowRect(1), kMenuCopyTip, px, py);
  };
  menu.Points.push_back(std::move(copy));
}

void WaveTableEditor::UpdateContextMenu(float x, float y) {
  if (Table == nullptr || Hub == nullptr || Hub->Menu == nullptr) return;
  const IRECT data = Bridge.GetDataRect(true);
  // The same quarter unit is half a marker's width, so a wave at position 0 or 1 can be reached
  // over its full width.
  const float reach = SizeUnit(0.25f);
  if (x < data.L - reach || x > data.R + reach) {
    CloseMenuRequest = true;
    return;
  }
  // kNoMenu differs from -1 and from every index, so the first hover builds a menu. A grabbed wave
  // suppresses rebuilding, and the menu only follows the drag.
  if (HoveredWave == MenuWave || !GrabbedWave.expired()) {
    RepositionMenu();
    return;
  }
  MenuWave = HoveredWave;

  ContextMenu::Menu menu;
  menu.Style = MenuStyle;
  menu.WholeWindow = false;
  ContextMenu* hubMenu = Hub->Menu;
  // A hovered wave without designer data adds no rows, and its menu opens with height 0.
  if (HoveredWave < 0) {
    AddNewWaveRows(menu);
  } else if (WaveTable::Wave* hovered = WaveAt(HoveredWave); hovered != nullptr && !hovered->WaveDesignerStorage.empty()) {
    AddDesignedWaveRows(menu);
  }

  // Opens upwards: 1.6 size units wide, 0.8 per entry, its bottom on the bar.
  const float width = SizeUnit(1.6f), height = SizeUnit(0.8f) * static_cast<float>(menu.Points.size());
  const float bottom = Bridge.Plane.Rect().T;
  // Eight rows at a size unit of 20 give 32 by 128; with the pointer at x 100 and the bar's top at
  // 300, the anchor is 84 to 116 by 172 to 300.
  menu.Anchor = IRECT(x - width / 2.f, bottom - height, x + width / 2.f, bottom);
  menu.OnDraw = [this] {
    const float px = Hub->MouseX, py = Hub->MouseY;
    const bool overSeed = !TransferShapes && NoiseSeedField.Control != nullptr &&
                          InsideInclusive(NoiseSeedField.Rect(), px, py);
    // Closes a gap menu once the pointer has left the bar's data area, the menu and the seed
    // field; a seed being edited holds it open.
    if (HoveredWave < 0 && !SeedFieldEdited() && !PointerOverOpenMenu(px, py) &&
        !InsideInclusive(Bridge.GetDataRect(true), px, py) && !overSeed)
      CloseMenuRequest = true;
    Redraw();
  };
  menu.OnClose = [this] {
    MenuOpen = false;
    MenuWave = kNoMenu;
  };
  MenuOpen = true;
  hubMenu->Open(std::move(menu));
  RepositionMenu();
  OnMenuOpened();
  Redraw();
}

void WaveTableEditor::RepositionMenu() {
  if (Hub == nullptr || Hub->Menu == nullptr || !MenuOpen || !Hub->Menu->IsOpen()) return;
  ContextMenu& menu = *Hub->Menu;
  const IRECT old = menu.Current.Anchor;
  float centre = MenuX;
  if (HoveredWave >= 0 && WaveAt(HoveredWave) != nullptr) centre = GetWaveMarkerRect(HoveredWave).MW();
  MenuX = centre;
  const float width = old.W(), height = old.H();
  const IRECT strip = Rect();
  float left = centre - width / 2.f;
  // The right limit goes first, so a menu wider than the bar lines up with its left end. Width 32
  // on a bar from 0 to 200 with centre 195 gives 179, then 168.
  left = std::min(left, strip.R - width);
  left = std::max(left, strip.L);
  const float bottom = std::min(Bridge.Plane.Rect().T, strip.T);
  menu.Current.Anchor = IRECT(left, bottom - height, left + width, bottom);
  if (!menu.Current.WholeWindow) menu.Plane.Layout->SetRect(menu.Current.Anchor, true);
  if (MenuHasPlus())
    for (size_t i = 0; i + 1 < menu.Current.Points.size(); ++i) menu.Current.Points[i].Hidden = true;
  menu.Plane.Redraw();
}

// An empty or unreadable clipboard returns before any notification and leaves the menu open. The
// pasted wave gets the menu's position before the listeners run, so a re-sort already sees it in
// its new place.
void WaveTableEditor::PasteWave() {
  if (!WaveTable::ClipboardHasWave() || Table == nullptr) return;
  const WaveTable::WavePtr wave = Table->ReadWave(ReadFileUntil(ClipboardFile()));
  if (!wave) return;
  wave->Pos = XToPosition(MenuX);
  OnEdited();
  OnTableChanged();
  CloseMenuRequest = true;
}

void WaveTableEditor::CloseMenuNow() {
  if (Hub != nullptr && Hub->Menu != nullptr && MenuOpen && Hub->Menu->IsOpen()) {
    constexpr float kAway = std::numeric_limits<float>::lowest();
    Hub->Menu->Close(kAway, kAway);
  }
  // Also runs when no menu was open, since a close can be requested by the pointer merely leaving
  // the data area.
  OnMenuClosed();
  MenuWave = kNoMenu;
  MenuOpen = false;
  Redraw();
}

void WaveTableEditor::OnIdle() {
  IGfx* g = Hub != nullptr ? Hub->Graphics() : nullptr;
  if (g != nullptr) {
    const auto takeSeedFieldOff = [&] {
      if (NoiseSeedField.Control != nullptr) NoiseSeedField.Remove(g);
    };
    const float px = Hub->MouseX, py = Hub->MouseY;
    if (!InsideInclusive(ActiveArea(), px, py) && !SeedFieldEdited()) {
      if (MenuOpen) {
        // Cleared before the close below, because a listener on OnMenuClosed may look at
        // HoveredWave to decide whether a hover is still on.
        HoveredWave = -1;
        CloseMenuRequest = true;
        MenuWave = kNoMenu;
      }
      takeSeedFieldOff();
    }
    const ContextMenu::MenuPoint* seedEntry = nullptr;
    if (MenuHasPlus())
      for (const ContextMenu::MenuPoint& point : Hub->Menu->Current.Points)
        if (point.Caption == kSeededNoiseName) seedEntry = &point;
    if (seedEntry == nullptr || seedEntry->Hidden) {
      takeSeedFieldOff();
    } else {
      NoiseSeedField.Layout->SetRect(seedEntry->Rect, true);
      const bool overEntry = InsideInclusive(seedEntry->Rect, px, py);
      const bool overField = NoiseSeedField.Control != nullptr && InsideInclusive(NoiseSeedField.Rect(), px, py);
      // The field stays while it is being edited even if the pointer has left it, so a drag can go
      // past its edge.
      if (!overEntry && !overField && !SeedFieldEdited()) takeSeedFieldOff();
      else if (NoiseSeedField.Control == nullptr) NoiseSeedField.Attach(g, -1);
    }
  }
  if (CloseMenuRequest) {
    // Lowered first, so a request raised by a callback during the close survives to the next idle
    // step.
    CloseMenuRequest = false;
    CloseMenuNow();
  }
}

}  // namespace VELMOR
