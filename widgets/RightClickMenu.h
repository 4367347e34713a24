// VELMOR::RightClickMenu: what a plane needs to open the hub's context menu
// from a right click and hand it the mouse, shared by the curve editor and
// the note envelope's curve: the menu's look from an accent colour, rows
// that show their tooltip while the pointer is on them, rows drawn as a
// word in the accent, the anchor beside the release point, and the gesture
// around an open menu (it ignores the mouse until the pointer has moved
// 4 pixels from the press that opened it; a left press made before that is
// handed to it, with its drag and release).
// Thread: ui. Owns the press position and whether a press went to the menu;
// the hub and its menu are observed.
#pragma once

#include <functional>
#include <string>

#include "foundation/VelmorColor.h"
#include "widgets/ContextMenu.h"

namespace VELMOR {

class Hub;

class RightClickMenu {
 public:
  // Pixels the pointer moves from the press before the menu takes the mouse.
  static constexpr float kTakeMouseDistance = 4.f;

  // The menu's look for an accent: a translucent dark red rounded box with
  // the accent as its border and, brightened and faint, its row highlight.
  static PlaneStyle Style(VelmorColor& accent);
  // The menu's rectangle for `rows` rows opened at (x, y): 3 size units
  // wide, 1.5 units a row, its left 0.6 units right of x and its top 0.75
  // units above y, moved to lie inside `inside`.
  static ikit::igfx::IRECT Anchor(float x, float y, float unit, size_t rows, const ikit::igfx::IRECT& inside);
  // Appends `row` without caption: its own draw callback draws it, then the
  // hub's tooltip takes `tooltip` while the pointer lies on the row.
  static void AddRow(Hub* hub, ContextMenu::Menu& menu, ContextMenu::MenuPoint row, std::string tooltip);
  // Appends a row that draws `word` in the accent and runs `action`.
  static void AddWordRow(Hub* hub, ContextMenu::Menu& menu, VelmorColor* accent, std::string word,
                         std::function<void()> action, std::string tooltip);
  // The two selection rows, "select all" and "deselect", with their tooltips.
  static void AddSelectionRows(Hub* hub, ContextMenu::Menu& menu, VelmorColor* accent,
                               std::function<void()> selectAll, std::function<void()> deselect);
  // `word` centred in r: Roboto-Regular 14 in `color`, at size factor 0.9.
  static void DrawWord(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, const std::string& word,
                       const ikit::igfx::IColor& color);

  // Shows `menu` in the hub's context menu in its own style, not taking the
  // mouse yet. False (nothing shown) without a hub menu.
  bool Open(Hub* hub, ContextMenu::Menu menu);
  // A press on the owner's plane: remembered, and nothing goes to the menu
  // until PassPress says so.
  void Press(float x, float y);
  // While the hub's menu is open, a left press belongs to it: the menu gets
  // it (and then the drag and release) and the result is true.
  bool PassPress(Hub* hub, float x, float y, const ikit::igfx::IMouseMod& mod);
  // The drag and release of a press the menu got: handed on, true.
  bool Drag(Hub* hub, float x, float y, float dx, float dy, const ikit::igfx::IMouseMod& mod);
  bool Release(Hub* hub, float x, float y, const ikit::igfx::IMouseMod& mod);
  // The pointer over the owner's plane while `open` (the menu this owner
  // opened): once it is 4 pixels or more from the press, the menu takes
  // the mouse.
  void Hover(Hub* hub, bool open, float x, float y) const;
  // Closes the hub's menu when it is open, from a point outside any menu.
  static void Close(Hub* hub);

  float PressX = 0.f;  // the last press, in the plane's pixels
  float PressY = 0.f;
  bool Forwarding = false;  // a press went to the open menu: its drag and release follow
};

}  // namespace VELMOR
