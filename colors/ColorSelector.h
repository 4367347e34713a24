// ColorManager::ColorSelectorPlane: the floating panel in which the user
// edits the colour of one stop of one base colour's gradient: a title bar
// with a close box, a hex entry with a swatch, a saturation-value map with
// its cursor, a hue bar and the rows "Bri", "Sat" and "A". Every change is
// written into the gradient at once (offsets, stop count and angle stay) and
// the outputs are evaluated again.
//
// Gestures on the panel (the first part that holds the press decides):
//   close box    asks the idle step to close the panel
//   title bar    moves the panel
//   map          saturation and value from the pointer (clamped)
//   hue bar      the hue from the pointer (clamped)
//   rows         press/drag/release go to the row's Variable
//   elsewhere    moves the panel
//   double click on a row: back to its middle (alpha: 255)
// The gradient is held weakly: base colours cleared by Reset or a theme
// load leave the panel writing nothing, and the manager then closes it.
// Thread: ui. Owns its planes and fields; the manager is observed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "colors/ColorManager.h"

namespace VELMOR {

class ColorManager::ColorSelectorPlane : public Plane {
 public:
  ColorSelectorPlane(VELMOR::Hub* hub, ColorManager* manager);
  void SetupRemotes();
  // Loads stop `stop` of the colour; when the panel is not placed, places it
  // right of the base column, centred on the anchor, inside the editor.
  void SelectStop(const std::shared_ptr<VelmorColor>& colour, int stop, const ikit::igfx::IRECT& anchor);
  void UpdateLayout();
  void ApplyHSV();
  void SetHue(float position);
  void ApplyHexText();
  // The panel and its three planes on top of the graphics context.
  void AttachPlanes(ikit::igfx::IGfx* g);
  void Detach(ikit::igfx::IGfx* g);
  bool Attached() const { return Control != nullptr; }
  // The edited gradient while it still exists and the stop index is set.
  std::shared_ptr<VelmorColor> Edited() const;

  // The steps behind the callbacks.
  void DrawPanel(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& q);
  void Press(ikit::igfx::IControl* control, float x, float y, const ikit::igfx::IMouseMod& mod);
  void Drag(ikit::igfx::IControl* control, float x, float y, float dx, float dy, const ikit::igfx::IMouseMod& mod);
  void Release(ikit::igfx::IControl* control, float x, float y, const ikit::igfx::IMouseMod& mod);
  void DoubleClick(float x, float y);

  std::weak_ptr<VelmorColor> Colour;
  int32_t StopIndex = -1;
  ColorManager* Manager = nullptr;
  float Saturation = 0.f;
  float MapY = 0.f;  // 1 - value
  float Hue = 0.f;   // degrees
  bool MapDrag = false, HueDrag = false, SaturationPress = false, BrightnessPress = false, AlphaPress = false,
       PanelMove = false;
  bool Placed = false;
  bool Visible = false;  // open: presses on the editor outside the panel ask for its close
  Plane Map;     // ":ColorMap"
  Plane Cursor;  // ":MapCursor"
  ikit::igfx::IRECT HueBar, SaturationRow, BrightnessRow, AlphaRow, TitleBar, CloseBox;
  int32_t Alpha = 255;
  ikit::igfx::IRECT HexRow;
  Variable HexVar;  // ":HexVar"
  std::string HexText = "#FFFFFF";
  std::function<void()> HexChanged;
  Variable SaturationVar;  // ":V_Sat"
  Variable BrightnessVar;  // ":V_Bri"
  Variable AlphaVar;       // ":V_Alpha"
  double SaturationNumber = 0.0;
  double BrightnessNumber = 0.0;
  double AlphaNumber = 255.0;

 private:
  // Writes k into the edited stop, keeping every other stop.
  void WriteStop(const ikit::igfx::IColor& k);
  ikit::igfx::IColor CurrentColor() const;
};

}  // namespace VELMOR
