// The shared styles' look, in their copy order.
// Thread: ui (setup).
#include "app/SharedStyles.h"

#include <vector>

#include "foundation/ColorFunctions.h"
#include "skin/SkinTable.h"

namespace VELMOR {

namespace {

using ikit::igfx::IColor;
using ikit::igfx::IRECT;

// Builds the default look of the styles that the interface shares, then ties chosen colours to
// named skin entries. Most styles start as a copy of the button style and change a few fields, so
// the order of the statements decides what each one inherits. The automation style is filled
// separately and depends on none of the others. The device manager's style is derived on request
// from styles that Fill must already have set.
const IRECT kButtonArea(0.f, 0.f, 100.f, 100.f);
// Gradients are built over this fixed area, not over the size of the plane that shows them.
const IRECT kDesignArea(0.f, 0.f, 1200.f, 500.f);

IColor Web(const char* text) { return WebColor(text); }

}  // namespace

// Each copy takes the source's values at that moment, so moving an assignment changes every style
// copied after it. Links come after the defaults they apply to, because a later assignment would
// write over the linked field.
void SharedStyles::Fill(SkinColors& skin) {
  // Button style, and a scratch copy with the options gradient.
  const IColor button = Web("#211d67");
  // The gradient runs from 0.9 of the colour to the full colour, and the whole is then scaled by
  // 1.2, which gives about 1.08 to 1.2 times the base brightness.
  ButtonStyle.FillColor =
      ScalePatternBrightness(VelmorColor(TwoColorGradient(ScaleColorBrightness(button, 0.9f), button, 45.f, kButtonArea)),
                             1.2f);
  ButtonStyle.BorderOn = true;
  const IColor edge = Web("#5250a3");
  ButtonStyle.BorderColor = MultiColorGradient({edge, ScaleColorBrightness(edge, 0.5f), edge}, 181.f, kButtonArea);
  // Only this copy's fill is used, further down for OptionsStyle; working on a copy leaves the
  // button's own fill alone.
  PlaneStyle scratch = ButtonStyle;
  scratch.FillColor = MultiColorGradient({Web("#252177"), Web("#31259b"), Web("#252177")}, 45.f, kDesignArea);

  SampleBrowserOptionsStyle = ButtonStyle;
  SampleBrowserOptionsStyle.FillColor = ScalePatternBrightness(ButtonStyle.FillColor, 0.7f);
  SampleBrowserOptionsStyle.BorderColor = ScalePatternBrightness(ButtonStyle.BorderColor, 0.7f);
  ToolAccent = ButtonStyle.FillColor;
  PanelButtonStyle = ButtonStyle;
  PanelButtonStyle.FillColor = MultiColorGradient({Web("#191553"), Web("#241f81"), Web("#191553")}, 1.f, kDesignArea);
  SamplePanelStyle = ButtonStyle;
  SamplePanelStyle.FillColor = AdjustPatternHSV(ButtonStyle.FillColor, 1.2f, 1.f, 1.f);
  DeviceControlsStyle = PlaneStyle();
  // Builds on the sample panel's adjusted fill, so it has to follow that assignment.
  DeviceControlsStyle.FillColor = ScalePatternBrightness(SamplePanelStyle.FillColor, 0.9f);
  skin.Link(DeviceControlsStyle.FillColor, "Menu.DeviceControls.BG");
  MenuBackgroundStyle = PlaneStyle();
  MenuBackgroundStyle.FillBlend.mWeight = 0.9f;
  MenuBackgroundStyle.FillColor =
      TwoColorGradient(Web("#0f1248"), ScaleColorBrightness(Web("#181065"), 1.1f), 90.f, kDesignArea);
  SampleView = Web("#d4cfe8");

  OptionsStyle = ButtonStyle;
  OptionsStyle.BorderOn = false;
  OptionsStyle.FillColor = scratch.FillColor;
  OptionsStyle.CornerRadius = 0.1f;
  OptionsStyle.RadiusRelative = true;
  OptionsStyle.Image = nullptr;
  OptionsStyle.ImageBlend.mWeight = 1.f;
  OptionsControls.VarBackground = Web("#0a0a31");
  OptionsControls.Knob = Web("#3d37a9");
  OptionsControls.Slider = Web("#0eb4a0");
  OptionsControls.SwitchOn = Web("#61c279");
  // Copied once the options style and its control colours are complete, so the wave panel has full
  // defaults before its links are made.
  WavePanelStyle = OptionsStyle;
  WavePanelControls = OptionsControls;
  WavePanelStyle.FillColor = ScalePatternBrightness(OptionsStyle.FillColor, 0.8f);
  skin.Link(WavePanelStyle.FillColor, "Devices.OSC.WaveTable.WaveOptions.BG");
  skin.Link(WavePanelStyle.BorderColor, "Devices.OSC.WaveTable.WaveOptions.Border");
  skin.Link(WavePanelStyle.TextColor, "Devices.OSC.WaveTable.WaveOptions.Text");
  skin.Link(WavePanelControls.VarBackground, "Devices.OSC.WaveTable.WaveOptions.Var.BG");
  skin.Link(WavePanelControls.Knob, "Devices.OSC.WaveTable.WaveOptions.Knob");
  skin.Link(WavePanelControls.Slider, "Devices.OSC.WaveTable.WaveOptions.Slider");
  skin.Link(WavePanelControls.SwitchOn, "Devices.OSC.WaveTable.WaveOptions.SwitchOn");
  skin.Link(WavePanelControls.EntryBackground, "Devices.OSC.WaveTable.WaveOptions.TE.BG");
  skin.Link(WavePanelControls.EntryBorder, "Devices.OSC.WaveTable.WaveOptions.TE.Border");

  // Copied while the device list style still holds the defaults.
  LoopLengthStyle = DeviceListStyle;
  // Takes only the pattern of the button's fill and wraps it in a fresh colour.
  LoopLengthStyle.FillColor = VelmorColor(ButtonStyle.FillColor.Pattern);
  LoopLengthStyle.TextStyle = OptionsStyle.TextStyle;
  // Must follow the text style's copy, which would otherwise overwrite it.
  LoopLengthStyle.TextStyle.mTextEntryBGColor = Web("#1b153e");
  LoopLengthStyle.BorderColor = TwoColorGradient(Web("#0a657a"), Web("#08a589"), 45.f, kDesignArea);
  LoopLengthStyle.BorderWidth = 0.5f;
  DeviceListStyle = ButtonStyle;
  // Starts again from the defaults and shares nothing with the button style. Its fill and border
  // use the range selector panel's skin entries.
  NoteEnvelopeStyle = PlaneStyle();
  skin.Link(NoteEnvelopeStyle.FillColor, "UI.RangeSelector.Panel.BG");
  skin.Link(NoteEnvelopeStyle.BorderColor, "UI.RangeSelector.Panel.Border");
  NoteEnvelopeStyle.BorderOn = true;
  NoteEnvelopeStyle.CornerRadius = 0.1f;
  NoteEnvelopeStyle.RadiusRelative = true;
  NoteEnvelopeStyle.FillBlend.mWeight = 1.f;
  NoteEnvelopeStyle.BorderWidth = 3.f;
}

void SharedStyles::FillAutomation() {
  // Pure blue at 0.2 brightness is about 51 of 255, and the last factor of 0.9 brings it to about
  // 46.
  AutomationStyle.FillColor =
      AdjustPatternHSV(VelmorColor(ScaleColorBrightness(IColor(255, 0, 0, 255), 0.2f)), 1.f, 1.f, 0.9f);
  AutomationStyle.CornerRadius = 0.309017f;
  AutomationStyle.RadiusRelative = true;
  AutomationStyle.FillBlend.mWeight = 0.9f;
  AutomationStyle.BorderOn = false;
  // Has no visible effect while BorderOn is false, but is ready if the border is switched on.
  AutomationStyle.BorderColor = ScaleColorBrightness(IColor(255, 0, 255, 128), 1.5f);
}

// Returns a changed copy, so the shared device list style stays as it is. Before Fill has run, it
// would be built from default values.
PlaneStyle SharedStyles::DeviceManagerStyle() const {
  PlaneStyle style = DeviceListStyle;
  style.FillColor = OptionsControls.VarBackground.Pattern;
  style.TextStyle.mAlign = ikit::igfx::kAlignNear;
  return style;
}

}  // namespace VELMOR
