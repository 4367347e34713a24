// VELMOR::ContextMenu: the editor's own pop-up menu, one per plug-in
// instance, held by the hub. Screens build a Menu (entries, the anchor the
// rows are laid out in, a style, callbacks) and hand a copy to Open; the
// menu's plane then covers the content rectangle (or only the anchor), so a
// click anywhere outside the rows closes it.
//
// One gesture on the open menu, as the plane's callbacks see it:
//   press    the entry under the pointer (rows of equal height from the top
//            of the anchor, edges inclusive) becomes the pressed one. With
//            its own OnMouseDown that runs and the menu stays open; else its
//            Action runs and the menu closes, unless the action itself
//            opened or closed a menu (then that menu is left as it is).
//   drag     goes to the pressed entry's OnMouseDrag.
//   release  the pressed entry's OnMouseUp, then the menu closes (OnClose
//            runs), unless that callback opened another menu.
//   hover    OnMouseOver of the entries under the pointer, no button held.
// While no entry is pressed the row under the pointer is highlighted; once
// one is pressed, that row stays highlighted until the menu closes.
// Thread: ui. Owns the open menu (a copy) and its plane; the hub is observed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/IGraphicsTypes.h"
#include "planes/Plane.h"
#include "planes/PlaneStyle.h"

namespace VELMOR {

class Hub;

class ContextMenu {
 public:
  using PointerFunc = std::function<void(float x, float y, const ikit::igfx::IMouseMod&)>;
  using DragFunc = std::function<void(float x, float y, float dX, float dY, const ikit::igfx::IMouseMod&)>;
  using EntryDrawFunc = std::function<void(ikit::igfx::IGfx&, const ikit::igfx::IRECT&, const ikit::igfx::IBlend&)>;

  // One entry. Empty callables are absent (an empty Action or DrawFunc does
  // nothing where it would run).
  struct MenuPoint {
    explicit MenuPoint(std::string caption = "", std::function<void()> action = {}, EntryDrawFunc drawFunc = {},
                       ikit::igfx::IBlend blend = ikit::igfx::IBlend(0, 1.f), bool hideWhileHeld = false,
                       PointerFunc onMouseDown = {}, DragFunc onMouseDrag = {}, PointerFunc onMouseUp = {},
                       PointerFunc onMouseOver = {}, bool customDraw = false);

    ikit::igfx::IRECT Rect;  // the row, written by every draw of the open menu
    std::string Caption;
    bool CustomDraw = false;  // drawn by DrawFunc (as is an entry without caption)
    std::function<void()> Action;
    PointerFunc OnMouseDown;  // replaces Action and keeps the menu open until the release
    DragFunc OnMouseDrag;
    PointerFunc OnMouseUp;
    PointerFunc OnMouseOver;
    EntryDrawFunc DrawFunc;
    ikit::igfx::IBlend Blend{0, 1.f};
    bool HideWhileHeld = false;  // pressed and held: the whole menu is not drawn
    bool KeepOpen = false;       // pressing it switches keep-open mode on
    bool Hidden = false;         // neither drawn nor pressed, but keeps its row
  };

  struct Menu {
    std::vector<MenuPoint> Points;  // top to bottom
    ikit::igfx::IRECT Anchor;       // the rows are laid out in it
    PlaneStyle Style;               // corner radius 0.1, opaque grey 50
    bool WholeWindow = true;        // the plane covers the content rectangle, else only Anchor
    std::function<void()> OnDraw;   // at the start of every drawing of the open menu
    std::function<void()> OnClose;  // once, when Close closes the menu
  };

  // Builds the hidden plane under the master plane's rectangle.
  ContextMenu(VELMOR::Hub* hub, const std::string& name);
  ContextMenu(const ContextMenu&) = delete;
  ContextMenu& operator=(const ContextMenu&) = delete;

  // Copies the menu in (replacing an open one without its OnClose), shows
  // the plane over the content rectangle or the anchor and lets it take the
  // mouse. PressedEntry and KeepOpen are left as they are.
  void Open(Menu menu);
  // Closes, unless keep-open mode is on and (x, y) lies in the open menu's
  // anchor: runs OnClose, hides the plane, restores the default menu. A
  // point outside the anchor always closes.
  void Close(float x, float y);
  void RemoteFunctions();
  bool IsOpen() const { return !Plane.Hidden; }

  VELMOR::Hub* Hub = nullptr;
  VELMOR::Plane Plane;
  Menu Current;
  int32_t PressedEntry = -1;
  bool KeepOpen = false;

 private:
  void OnPress(float x, float y, const ikit::igfx::IMouseMod& mod);
  void OnDrag(float x, float y, float dx, float dy, const ikit::igfx::IMouseMod& mod);
  void OnRelease(float x, float y, const ikit::igfx::IMouseMod& mod);
  void OnHover(float x, float y, const ikit::igfx::IMouseMod& mod);
  void OnResized();
  void DrawMenu(ikit::igfx::IGfx& g);
  // The pressed entry, or null when none (or the index is out of range).
  MenuPoint* Pressed();

  // Counts every Open and Close, so that a callback that opened or closed a
  // menu while the entries were being scanned can be told apart.
  uint64_t mMenuSerial = 0;
};

}  // namespace VELMOR
