// The oscillator's harmonics editor: its harmonic list as a row of vertical
// bars (one per harmonic, height = amplitude) in two views, the mini view (a
// row three rows high in the controls table) and the expanded view (the lower
// part of the side panel), which adds value labels over the bars, copy and
// paste buttons and the option panel of one harmonic.
//
// Gestures on the bars (either view):
//   left press    sets the bar's amplitude from the pointer height
//   left drag     every bar whose column the pointer crosses takes the
//                 pointer height (draws a profile)
//   right drag    the pressed bar moves by 0.001 per unit (fine)
//   release       each bar a drag changed marks the edit once
//   hover         shows the option panel for the harmonic under the pointer
// While the expanded view is attached the mini view shows an icon instead,
// and a press on it closes the side panel.
//
// The list can be replaced behind the editor's back (state text, paste): the
// editor sees it from the list's revision and then rebuilds its bars, drops
// pending insertions and removals and closes the option panel; every index
// it keeps is checked against the list before use.
// Thread: ui. Owns its planes, bars and option panel; the oscillator (and
// its list) is observed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "devices/models/OscillatorDevice.h"
#include "foundation/VelmorColor.h"
#include "frames/HarmonicOptionPanel.h"
#include "graphics/IGraphicsTypes.h"
#include "planes/Plane.h"
#include "widgets/Button.h"

namespace VELMOR {

class DeviceManager;

class HarmonicsEditor {
 public:
  enum BarState : int { Idle = 0, Fine = 1, Direct = 2 };
  struct Bar {
    int state = Idle;
    bool changed = false;  // a drag changed the amplitude; reported at mouse up
  };

  HarmonicsEditor(OscillatorDevice& oscillator, DeviceManager& manager);
  ~HarmonicsEditor();

  HarmonicList& List() { return osc.harmonics; }
  int Count() const { return static_cast<int>(osc.harmonics.Entries().size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }

  // ---- Geometry ----
  IRECT ViewRect(bool expanded) const;
  // Bar i's column: 90 % of the view's width, 80 % (expanded) or 90 % (mini)
  // of its height, cut into equal columns.
  IRECT Column(int index, bool expanded) const;
  // The column's lower 70 % (expanded) or all of it (mini).
  IRECT BarArea(int index, bool expanded) const;
  // The expanded view from the rectangle provider, the buttons under it.
  void UpdateBounds();

  // ---- Views ----
  void DrawMini(ikit::igfx::IGfx& g, const IRECT& r);
  void DrawExpanded(ikit::igfx::IGfx& g, const IRECT& r);
  bool ExpandedAttached() const { return expandedView.GetControlIndex() >= 0; }
  // The expanded view and the two buttons at z, z + 1, z + 2 (the paste
  // button starts hidden); Detach also removes the option panel.
  void Attach(ikit::igfx::IGfx* graphics, int z);
  void Detach(ikit::igfx::IGfx* graphics);

  // ---- Gestures over all bars ----
  void Press(float x, float y, const ikit::igfx::IMouseMod& mod, bool expanded);
  void DragBy(float x, float y, float dx, float dy, const ikit::igfx::IMouseMod& mod, bool expanded);
  void Release(const ikit::igfx::IMouseMod& mod);
  void Hover(float x, float y, bool expanded);

  // The oscillator's idle step: a replaced list, a pending insertion or
  // removal, a requested close, and every 26th call the paste button's look.
  void OnIdle();
  // Redraws the expanded view and asks for a render.
  void RedrawAndRender();
  // Redraws the expanded view and marks the oscillator edited (undo, render).
  void MarkInteracted();
  // The list was replaced: bars rebuilt, pending edits dropped, panel closed.
  void ListReplaced();
  void Rebuild();

  std::shared_ptr<Plane> mini;  // "OSC:OSC-Harmonics", a row of the controls table
  Plane expandedView;           // "OSC:OSC-Harmonics_Expanded"
  Button copyButton, pasteButton;
  std::function<IRECT()> expandedRect = [] { return IRECT(0.f, 0.f, 100.f, 100.f); };
  // The nine colours, in the skin's order ("Devices.OSC.Harmonics.*"):
  // track, bars and amplitude labels, option panel and the buttons' fill,
  // a bar in a fine drag, the copy and paste fill the skin keeps (nothing
  // draws it), the mini view's icon and its hovered look, the expanded
  // view, and the option panel's hovered "+" and "-".
  struct Colors {
    VelmorColor Background{ikit::igfx::IColor(255, 44, 40, 74)};
    VelmorColor Bar{ikit::igfx::IColor(255, 0x61, 0xc2, 0x79)};
    VelmorColor OptionsPanel{ikit::igfx::IColor(255, 58, 54, 96)};
    VelmorColor FineTune{ikit::igfx::IColor(255, 255, 179, 0)};
    VelmorColor CopyPaste{ikit::igfx::IColor(255, 58, 54, 96)};
    VelmorColor MiniIcon{ikit::igfx::IColor(255, 150, 146, 190)};
    VelmorColor MiniIconHighlight{ikit::igfx::IColor(255, 230, 228, 246)};
    VelmorColor Expanded{ikit::igfx::IColor(255, 26, 24, 44)};
    VelmorColor PlusMinus{ikit::igfx::IColor(255, 90, 84, 150)};
  } colors;
  // Links the nine colours to their skin keys.
  void LinkSkinColors();

  std::vector<Bar> bars;
  int active = -1;
  int pendingInsertion = -1;
  int pendingRemoval = -1;
  HarmonicOptionPanel panel;
  OscillatorDevice& osc;
  DeviceManager& manager;  // the oscillator's frame's

 private:
  void InstallHandlers();
  // The bar is lit: under the pointer while none is active, or the active one.
  bool Lit(ikit::igfx::IGfx& g, int index, bool expanded) const;
  // One bar's track and amplitude.
  void DrawBar(ikit::igfx::IGfx& g, int index, bool expanded);
  // Every bar (r: the rectangle the view hands over) cut to the bars'
  // rounded mask, the labels of the unlit ones (expanded), all of it cut to
  // the view's rounded outline.
  void DrawBars(ikit::igfx::IGfx& g, const IRECT& r, bool expanded);
  void DrawLabels(ikit::igfx::IGfx& g, int index, const IRECT& r);
  void SetFromHeight(int index, float y, bool expanded);
  // Catches a replacement that the idle step has not seen yet.
  void CheckRevision();

  unsigned seenRevision = 0;
  int idleCounter = 0;
};

}  // namespace VELMOR
