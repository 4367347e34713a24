// The root-note panel of the oscillator's frame: a small panel beside the
// keyboard strip at the left edge of the work area, centred on the height of the root note (the curve
// value mapped over the view's height, bottom 0, top 1), with the up and
// down arrows of the pitch adjuster, the root note's name and cents, the
// keyboard start note mirrored below the root line, and the root line
// across the view. The pointer goes to the oscillator's OscillatorRootNote:
//   press on an arrow        one semitone up or down
//   drag                     moves the start note (right button: a tenth)
//   double click             on an arrow two semitones, elsewhere the reset
//   press on the chain link  link mode (the next clicked curve point is
//                            linked), out of it, or unlinks
// The panel widens to three times its width while the pointer is over it
// (the chain-link button and the key-offset field, cents added to the shown
// root note only, lie in the widened part) and narrows when the pointer
// leaves it or a button goes down elsewhere, unless link mode is on or the
// field is being edited.
// Thread: ui. Owns its plane; the root note is the model's.
#pragma once

#include "devices/models/OscillatorDevice.h"
#include <string>

#include "graphics/IGraphicsTypes.h"
#include "graphics/ISVG.h"
#include "planes/Plane.h"
#include "planes/Timeout.h"
#include "planes/Variable.h"
#include "widgets/KeyBoard.h"

namespace VELMOR {

class DeviceManager;

class OscillatorRootNotePanel {
 public:
  OscillatorRootNotePanel(OscillatorDevice& oscillator, DeviceManager& manager);

  // The view's rectangle the panel and its line are laid out in.
  IRECT ViewRect() const;
  // The view with the pitch axis's span of 0..1 (bottom to top) as its height.
  IRECT PitchRect() const;
  float RootHeight() const;
  // The keyboard strip: the pitch axis's plane over the pitch span, else a
  // strip at the view's left edge.
  IRECT StripRect() const;
  // expand: 1 widened, 0 narrow, -1 as the panel is now.
  IRECT PanelRect(int expand = -1) const;
  IRECT LinkButtonRect() const;
  IRECT KeyOffsetRect() const;
  bool Expanded() const { return expanded; }
  // The pointer is over the panel at (x, y), or it left it.
  void PointerAt(float x, float y);
  // A press away from the panel: narrows it unless link mode is on or the
  // key-offset field is busy.
  void PressElsewhere();
  // The idle step before the link step: lays out the key-offset field and,
  // unless it is busy, shows it exactly while the panel is widened.
  void OnIdle();
  // The idle step after the link step: a button held down with the pointer
  // away from the widened panel (a press anywhere else) narrows it, unless
  // link mode is on or the field is busy.
  void CollapseOnPressElsewhere();
  IRECT UpArrow() const;
  IRECT DownArrow() const;
  OscillatorRootNote::Hit HitAt(float x, float y) const;

  void UpdateBounds();
  void Draw(ikit::igfx::IGfx& g);
  // Arrows, root line, texts, the root key's highlight and the small link icon.
  void DrawContents(ikit::igfx::IGfx& g);
  // Every key loses its colour; the key at the root height takes `color`.
  void HighlightRootKey(const ikit::igfx::IColor& color);
  // The panel, line and highlight colours follow the skin (when there is one).
  void LinkSkinColors();

  // The chain-link icon: two links in a 1752 x 872 view box, both filled
  // with `color` ("#rrggbb").
  static std::string ChainLinkSvgText(const ikit::igfx::IColor& color);
  // The chain-link button's look in the current link state.
  struct LinkIcon {
    const char* name;
    ikit::igfx::IColor color;
    float opacity;  // link mode: the blink's current value
  };
  LinkIcon LinkIconNow();
  // Where the small link icon of a collapsed, linked panel goes.
  IRECT PadIconRect() const;

  Plane plane;  // "OSC:RootNoteAdjuster:Plane"
  Variable keyOffsetField;  // "OSC:RootNoteAdjuster:V_KeyOffSet", attached just above the plane
  KeyBoard* keyboard = nullptr;  // the pitch editor's strip, when there is one
  // The oscillator's first three colours: panel, line and highlight.
  VelmorColor panelColor{ikit::igfx::IColor(255, 0x16, 0x11, 0x4c)};
  VelmorColor lineColor{ikit::igfx::IColor(255, 0x00, 0x3e, 0x7c)};
  VelmorColor highlightColor{ikit::igfx::IColor(255, 0x00, 0x7d, 0xf9)};

 private:
  void InstallHandlers();
  void ConstructKeyOffsetField();
  void Collapse();
  void DrawLinkButton(ikit::igfx::IGfx& g);
  // Draws the icon fitted into r; the parsed document is kept while the text stays the same.
  void DrawChainLink(ikit::igfx::IGfx& g, IRECT r, const char* name, const ikit::igfx::IColor& color,
                     float opacity);

  OscillatorDevice& osc;
  DeviceManager& manager;
  // The plug-in master's size unit (10 without one).
  float SizeUnit() const;

  bool hovered = false;
  float pointerX = -1.f, pointerY = -1.f;  // the last pointer position over the work area
  bool expanded = false;
  Timeout blink;             // the link-mode blink's half period
  bool blinkRising = false;  // kept from one link mode to the next
  bool blinking = false;
  struct ParsedIcon {
    std::string name, text;
    ikit::igfx::ISVG svg;
  };
  ParsedIcon icons[4];  // the three button states and the pad
};

}  // namespace VELMOR
