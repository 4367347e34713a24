// The colour editor's title-bar buttons: "Save", "Save As", "Load", "Reset",
// "Debug Red" and the close box. Save, Reset and Debug Red act at the
// release; Save As, Load and the close box raise requests for the idle step.
// Thread: ui. Owns nothing beyond the button planes' callbacks.
#include <string>

#include "colors/ColorManager.h"
#include "graphics/IGfx.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

void DrawButtonLabel(IGfx& g, const IRECT& r, const std::string& label) {
  // The text size follows the button: in a 32 px title bar the command buttons are 26 px high and
  // get size 13.
  DrawTextInRect(g, r, label, ikit::igfx::IText(0.5f * r.H(), IColor(255, 255, 255, 255), "Roboto-Regular"));
}

}  // namespace

void ColorManager::BuildButtons() {
  struct Command {
    Plane* Button;
    const char* Name;
    const char* Label;
    std::function<void()> Run;
  };
  // The table lives only during this call, so whatever a callback needs later is copied out of it
  // below. The Button pointers refer to the manager's own members and stay valid as long as it
  // does.
  const Command commands[] = {
      {&SaveButton, "SaveButton", "Save", [this] { SaveTheme(); }},
      {&SaveAsButton, "SaveAsButton", "Save As", [this] { SaveAsRequest = true; }},
      {&LoadButton, "LoadButton", "Load", [this] { LoadRequest = true; }},
      {&ResetButton, "ResetButton", "Reset", [this] { ResetTheme(); }},
      {&DebugRedButton, "DebugRedButton", "Debug Red", [this] { ToggleDebugRed(); }},
  };
  for (const Command& command : commands) {
    Plane* button = command.Button;
    button->Construct(mHub, command.Name, -1, nullptr, nullptr, nullptr, false);
    button->DrawStyle = false;
    const std::string label = command.Label;
    const bool debugRed = button == &DebugRedButton;
    // Which button this is gets settled once, here, while Hovered and the DebugRed flag are read
    // at each draw. The red fill is chosen last, so it shows even under the mouse.
    Plane::Append(button->RemoteDrawFuncs, [this, button, label, debugRed](IGfx* g, IControl*, Plane*, const IRECT& r) {
      if (g == nullptr) return;
      const float radius = 0.2f * r.H();
      IColor fill = button->Hovered ? IColor(255, 60, 60, 60) : IColor(255, 40, 40, 40);
      if (debugRed && DebugRed) fill = IColor(255, 200, 40, 40);
      g->FillRoundRect(fill, r, radius);
      g->DrawRoundRect(IColor(255, 100, 100, 100), r, radius);
      DrawButtonLabel(*g, r, label);
    });
    // Hovered only picks a colour inside the draw callback, so the button has to be redrawn for
    // the highlight to show.
    Plane::Append(button->RemoteMouseOverFuncs,
                  [button](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { button->Redraw(); });
    // Holds its own copy of the command, since the table is gone by the time the mouse is
    // released.
    Plane::Append(button->RemoteMouseUpFuncs, [run = command.Run](IControl*, Plane*, const IRECT&, float, float,
                                                                  const IMouseMod&) { run(); });
  }
  CloseButton.Construct(mHub, "CloseButton", -1, nullptr, nullptr, nullptr, false);
  CloseButton.DrawStyle = false;
  Plane::Append(CloseButton.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g == nullptr) return;
    // Without the mouse over it the fill has alpha 0 and the title bar shows through behind the
    // "X".
    g->FillRoundRect(CloseButton.Hovered ? IColor(255, 230, 20, 20) : IColor(0, 0, 0, 0), r, 0.2f * r.H());
    DrawButtonLabel(*g, r, "X");
  });
  // Redraws the whole frame and not just the button: a transparent fill can't cover the red of an
  // earlier hover, only a repainted title bar can.
  Plane::Append(CloseButton.RemoteMouseOverFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { EditorPlane.Redraw(); });
  // Only sets the flag; OnIdle hides the editor later, so this plane is not removed while its own
  // mouse callback is still running.
  Plane::Append(CloseButton.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { HideRequest = true; });
}

}  // namespace VELMOR
