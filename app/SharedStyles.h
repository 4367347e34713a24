// VELMOR::SharedStyles: the plane styles the main object shares with the
// planes, panels and devices that copy them when they are built, and the
// few single colours that go with them. Fill gives them their look in the
// fixed order in which later styles copy earlier ones (a copy is a snapshot:
// it does not follow later changes of its source); some colours are linked
// to skin colours so that theme edits reach them, the others are fixed
// values from web colours. The control colours that widgets on a styled
// panel take (value editors' background, knob, slider, switch-on, the text
// entry's background and border) are kept beside the styles that set them.
// Thread: ui (setup while the main object is built). Owns its styles; the
// skin colours linked to are the main object's.
#pragma once

#include "foundation/VelmorColor.h"
#include "planes/PlaneStyle.h"

namespace VELMOR {

class SkinColors;

// The colours of the controls on a panel of a style.
struct ControlColors {
  VelmorColor VarBackground;
  VelmorColor Knob;
  VelmorColor Slider;
  VelmorColor SwitchOn;
  VelmorColor EntryBackground;
  VelmorColor EntryBorder;
};

class SharedStyles {
 public:
  // Every style but the automation style, in the copy order.
  void Fill(SkinColors& skin);
  // The automation style (built after the state holders).
  void FillAutomation();
  // A device manager's own copy: the device list style on the options
  // style's value background, aligned left.
  PlaneStyle DeviceManagerStyle() const;

  PlaneStyle ButtonStyle;
  PlaneStyle SampleBrowserOptionsStyle;
  PlaneStyle PanelButtonStyle;
  PlaneStyle SamplePanelStyle;
  PlaneStyle DeviceControlsStyle;
  PlaneStyle MenuBackgroundStyle;
  PlaneStyle OptionsStyle;
  PlaneStyle WavePanelStyle;
  PlaneStyle LoopLengthStyle;
  PlaneStyle DeviceListStyle;
  PlaneStyle NoteEnvelopeStyle;
  PlaneStyle AutomationStyle;
  ControlColors OptionsControls;    // those of OptionsStyle
  ControlColors WavePanelControls;  // those of WavePanelStyle (linked to the theme)
  VelmorColor ToolAccent;  // the tool device's accent
  VelmorColor SampleView;  // the sampler's and the tool device's sample view
};

}  // namespace VELMOR
