// VELMOR::WaveTableEditor: the editor strip of a wave table, a horizontal
// bar on which every wave stands as a vertical marker at its position (0 at
// the left end of the data area, 1 at the right). A small menu opens above
// the bar while the pointer hovers it: shapes, paste and "+" over empty bar
// space, edit and copy over a designed wave.
//
// Gestures on the bar:
//   hover        (no button) the menu follows the pointer; moving onto
//                another wave (or off all waves) rebuilds it.
//   left drag    the wave under the press follows the pointer, clamped to
//                0..1 and stored in single precision; the table re-sorts.
//   right click  on a wave deletes it at the release.
//   right drag   marks every wave between the press and the pointer; the
//                release inside the bar deletes them, leaving the bar's
//                height cancels.
//   release      after a drag or a deletion: OnEdited, then OnTableChanged.
// The menu closes through CloseMenuRequest, carried out by OnIdle.
// Thread: ui. Owns its plane part, bridge, seed field and callbacks; the hub,
// the table and the hub's context menu are observed.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/VelmorColor.h"
#include "graphics/IGraphicsTypes.h"
#include "planes/DataPixelBridge.h"
#include "planes/Plane.h"
#include "planes/PlaneStyle.h"
#include "planes/Variable.h"
#include "render/WaveTable.h"
#include "widgets/ContextMenu.h"

namespace VELMOR {

class Hub;

class WaveTableEditor : public Plane {
 public:
  static constexpr int32_t kNoMenu = INT_MIN;
  static constexpr const char* kShapeTip = "blue waves are based on actual c++ functions rather then sampled waves";
  static constexpr const char* kBarTip =
      "Wavetable Edit Bar:<br>- Left-drag: Moves a wave.<br>- Right-click on a wave: Deletes the wave.<br>"
      "- Right-drag over multiple waves: Deletes multiple waves.";

  WaveTableEditor();
  // Its callbacks point at it: a strip stays where it was built.
  WaveTableEditor(const WaveTableEditor&) = delete;
  WaveTableEditor& operator=(const WaveTableEditor&) = delete;

  // The bar (name + ":WaveTableEditor"), its bridge (name + ":DPB") and the
  // seed field (name + ":V_NoiseSeed", 0..1000), then InitCallbacks.
  void Construct(VELMOR::Hub* hub, WaveTable* table, const std::string& name);
  void InitCallbacks();
  // Opens, rebuilds or moves the hover menu for the pointer at x.
  void UpdateContextMenu(float x, float y);
  // Closes the menu on request and keeps the seed field over its entry.
  void OnIdle();
  // The wave under (MenuX, the bar's middle), unless one is being dragged.
  void RefreshHoveredWave();
  // A quarter size unit each side of the wave's x, the bridge plane's height.
  IRECT GetWaveMarkerRect(int index) const;
  // Keeps the open menu above the bar and centred on the hovered wave (or
  // the pointer), inside the bar's horizontal extent.
  void RepositionMenu();

  // The x of a table position, and the position under a pixel.
  double PositionToX(double pos) const { return Bridge.DataToPixel(pos); }
  double XToPosition(double x) const { return Bridge.PixelToData(x); }
  // Whether the seed field is taking a drag or a typed value.
  bool SeedFieldEdited() const;
  // The wave at an index of the table's list, or null.
  WaveTable::Wave* WaveAt(int index) const;

  WaveTable* Table = nullptr;
  bool TransferShapes = false;  // offer WFT 8..14 instead of 0..4 and 7
  DataPixelBridge Bridge;
  float MenuX = 0.f;
  int32_t HoveredWave = -1;
  int32_t NoiseSeed = static_cast<int32_t>(kDefaultNoiseSeed);
  Variable NoiseSeedField;
  std::function<void()> OnTableChanged = [] {};
  std::function<void()> OnEdited = [] {};
  std::function<void()> OnHover = [] {};
  std::function<void()> OnMenuClosed = [] {};
  std::function<void()> OnMenuOpened = [] {};
  std::vector<int32_t> MarkedWaves;
  bool CloseMenuRequest = false;
  bool MenuOpen = false;
  VelmorColor FrameColor{ikit::igfx::IColor(255, 255, 255, 255)};
  VelmorColor CursorColor{ikit::igfx::IColor(255, 255, 255, 255)};
  VelmorColor WaveLineColor{ikit::igfx::IColor(255, 0, 186, 186)};
  VelmorColor WaveCopiesColor{ikit::igfx::IColor(255, 0, 186, 186)};
  VelmorColor HoverColor{ikit::igfx::IColor(255, 255, 127, 0)};
  VelmorColor ShapeWaveColor{ikit::igfx::IColor(255, 0, 0, 255)};
  VelmorColor CustomWaveColor{ikit::igfx::IColor(255, 0, 255, 0)};
  // The hover menu's look (its Shade50 the hovered row); the owner may link
  // its colours.
  PlaneStyle MenuStyle{0.1f, ikit::igfx::IColor(255, 50, 50, 50)};
  std::function<IRECT()> ActiveArea = [] { return IRECT(); };
  int32_t MenuWave = kNoMenu;
  std::weak_ptr<WaveTable::Wave> GrabbedWave;

 private:
  void DrawStrip(ikit::igfx::IGfx& g);
  void OnStripMouseOver(float x, float y, const ikit::igfx::IMouseMod& mod);
  void OnStripMouseDown(float x, float y, const ikit::igfx::IMouseMod& mod);
  void OnStripMouseDrag(float x, float y, const ikit::igfx::IMouseMod& mod);
  void OnStripMouseUp(const ikit::igfx::IMouseMod& mod);
  void OnStripMouseOut();
  void DeleteMarkedWaves();
  bool PointerOverOpenMenu(float x, float y) const;
  bool MenuHasPlus() const;
  // The context menu's rows: over a gap the new-wave shapes, paste and "+";
  // over a designed wave edit and copy. A row's rectangle is looked up in
  // the open menu when its callbacks run.
  void AddNewWaveRows(ContextMenu::Menu& menu);
  ContextMenu::MenuPoint ShapeRow(int wft, size_t index);
  void AddDesignedWaveRows(ContextMenu::Menu& menu);
  ikit::igfx::IRECT MenuRowRect(size_t index) const;
  // After a menu command changed the table: notify and close the menu.
  void FinishMenuEdit();
  void CloseMenuNow();
  void PasteWave();
  float SizeUnit(float factor = 1.f) const;
};

}  // namespace VELMOR
