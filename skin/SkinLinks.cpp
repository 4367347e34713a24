// The skin colour keys of the device frames, the tooltip and the window
// layer's own windows on screen.
// Thread: setup (links), ui (the on-screen colours). Owns nothing.
#include "skin/SkinLinks.h"

#include "widgets/ToolTips.h"

namespace VELMOR {

// Ties colour fields to skin keys and passes the popup colours on to the screen windows. The
// device frames take their links from one table of member pointers and keys, which
// LinkDeviceScreenSkin walks; the tooltip is linked field by field. ScreenPopupSkin keeps linked
// colours of its own: after Link, Colors reduces each to a single opaque value, and Update sends
// the set on when it differs from the last one sent. Before Link, Colors answers with the
// defaults.
std::span<const DeviceScreenSkinRow> DeviceScreenSkinRows() {
  using Colors = DeviceScreen::Colors;
  // Static because the returned span refers to this array and does not own it. A new colour needs
  // just a row here, as the linking loop takes the field from the member pointer.
  static constexpr DeviceScreenSkinRow kRows[] = {
      {&Colors::BGOn, "DeviceCtrl.BG.On"},
      {&Colors::BGOff, "DeviceCtrl.BG.Off"},
      {&Colors::SwitchOn, "DeviceCtrl.Switch.On"},
      {&Colors::Border, "DeviceCtrl.Border"},
      {&Colors::BorderDesigner, "DeviceCtrl.Border.WTD"},
      {&Colors::BorderSelected, "DeviceCtrl.Border.Selected"},
      {&Colors::FunctionFade, "DeviceCtrl.Function.Fade"},
      {&Colors::TableNested, "DeviceCtrl.Plus.BG"},  // nested rows; the plus row brightens it
      {&Colors::TableConnector, "DeviceCtrl.HierarchyBar"},
      {&Colors::TableSelectedConnector, "DeviceCtrl.HierarchyBar.Selected"},
      {&Colors::PlusSign, "DeviceCtrl.Plus"},
      {&Colors::OscillogramBack, "DeviceCtrl.DrawAdj.BGAdjust"},
      {&Colors::OscillogramToggle, "DeviceCtrl.DrawAdj.BGOnOff"},
      {&Colors::AdjusterOff, "DeviceCtrl.DrawAdj.OffColor"},
      {&Colors::LaneMix, "Menu.DeviceControls.DA.MixVol"},
      {&Colors::LaneGain, "Menu.DeviceControls.DA.Gain"},
      {&Colors::LanePan, "Menu.DeviceControls.DA.Pan"},
      {&Colors::LaneWidth, "Menu.DeviceControls.DA.Width"},
      {&Colors::LaneLine, "Menu.DeviceControls.DA.Line"},
      {&Colors::LaneLabel, "Menu.DeviceControls.DA.Label"},
      {&Colors::LaneValue, "Menu.DeviceControls.DA.Var.BG"},
      {&Colors::LaneValueBorder, "Menu.DeviceControls.DA.Var.Border"},
      {&Colors::LaneSlider, "Menu.DeviceControls.DA.Slider"},
      {&Colors::LaneEntryFill, "Menu.DeviceControls.DA.TE.BG"},
      {&Colors::LaneEntryText, "Menu.DeviceControls.DA.TE.FG"},
      {&Colors::LaneEntryBorder, "Menu.DeviceControls.DA.TE.Border"},
      {&Colors::MenuSeparator, "DeviceManager.Menu.Separator"},
      {&Colors::MenuBackground, "DeviceManager.Menu.BG"},
      {&Colors::MenuBorder, "DeviceManager.Menu.Border"},
      {&Colors::MenuHighlight, "DeviceManager.Menu.Highlight"},
  };
  return kRows;
}

// The SkinColor callback set at the end holds `members` by reference, so `members` must outlive
// any use of that callback.
void LinkDeviceScreenSkin(DeviceScreen& screen, SkinColors& members) {
  for (const DeviceScreenSkinRow& row : DeviceScreenSkinRows()) members.Link(screen.Skin.*row.Member, row.Key);
  // The curves' point labels ("tags"): the skin's have an outline.
  PlaneStyle& tags = screen.CurveLabelStyle;
  members.Link(tags.FillColor, "UI.Tags.BG");
  members.Link(tags.TextColor, "UI.Tags.Text");
  members.Link(tags.BorderColor, "UI.Tags.Border");
  tags.BorderOn = true;
  // The frames ask for a key's colour only to link to it.
  screen.SkinColor = [&members](std::string_view key) { return members.LinkTarget(key); };
}

// ScreenPopupSkin::Link uses the same three keys for its tip colours, so a key changed here must
// change there too.
void LinkToolTipSkin(ToolTips& tips, SkinColors& members) {
  members.Link(tips.Style.FillColor, "Plug.ToolTips.BG");
  members.Link(tips.Style.TextColor, "Plug.ToolTips.Text");
  members.Link(tips.Style.BorderColor, "Plug.ToolTips.Border");
}

namespace {

uint32_t Argb(const ikit::igfx::IColor& c) {
  // Each part is masked to 8 bits so that an out-of-range value cannot spill into its neighbour.
  // The colour's own alpha is dropped: 255, 128, 0 gives 0xFFFF8000.
  return 0xFF000000u | uint32_t(c.R & 0xFF) << 16 | uint32_t(c.G & 0xFF) << 8 | uint32_t(c.B & 0xFF);
}

// A gradient as one colour: the mean of its stops (a solid colour as is).
uint32_t MeanArgb(VelmorColor& color, uint32_t fallback) {
  const ikit::igfx::IPattern pattern = color.GetPattern();
  const int n = pattern.NStops();
  // Also keeps the divisions below from dividing by zero.
  if (n <= 0) return fallback;
  int r = 0, g = 0, b = 0;
  for (int i = 0; i < n; ++i) {
    r += pattern.GetStop(i).mColor.R;
    g += pattern.GetStop(i).mColor.G;
    b += pattern.GetStop(i).mColor.B;
  }
  // Stops count equally, whatever their position or alpha; a black and a white stop give 255 / 2 =
  // 127 per part, so 0xFF7F7F7F.
  return Argb(ikit::igfx::IColor(255, r / n, g / n, b / n));
}

uint32_t Mix(uint32_t a, uint32_t b) {
  uint32_t out = 0xFF000000u;
  // Averages red, green and blue separately; masking before the sum keeps carries out of the next
  // part, and alpha stays at 0xFF. White and 0xFF202020 give (255 + 32) / 2 = 143, so 0xFF8F8F8F.
  for (int shift = 0; shift < 24; shift += 8) out |= (((a >> shift & 0xFF) + (b >> shift & 0xFF)) / 2) << shift;
  return out;
}

}  // namespace

void ScreenPopupSkin::Link(SkinColors& members) {
  members.Link(mMenuBackground, "DeviceManager.Menu.BG");
  members.Link(mMenuBorder, "DeviceManager.Menu.Border");
  members.Link(mMenuText, "DeviceManager.Menu.Text");
  members.Link(mMenuHighlight, "DeviceManager.Menu.Highlight");
  members.Link(mMenuSeparator, "DeviceManager.Menu.Separator");
  members.Link(mTipBackground, "Plug.ToolTips.BG");
  members.Link(mTipText, "Plug.ToolTips.Text");
  members.Link(mTipBorder, "Plug.ToolTips.Border");
  // Lets Colors read the members from now on.
  mLinked = true;
}

standin::win::ScreenPopupColors ScreenPopupSkin::Colors() {
  standin::win::ScreenPopupColors c;
  if (!mLinked) return c;
  // Each field passes its own default as the fallback, so a pattern without stops leaves that
  // default in place.
  c.background = MeanArgb(mMenuBackground, c.background);
  c.border = MeanArgb(mMenuBorder, c.border);
  c.text = MeanArgb(mMenuText, c.text);
  // Derived from the two resolved colours, so it must come after the background and text lines; it
  // lies halfway between them.
  c.disabledText = Mix(c.text, c.background);
  c.hotBackground = MeanArgb(mMenuHighlight, c.hotBackground);
  c.hotText = c.text;
  c.separator = MeanArgb(mMenuSeparator, c.separator);
  c.tipBackground = MeanArgb(mTipBackground, c.tipBackground);
  c.tipText = MeanArgb(mTipText, c.tipText);
  c.tipBorder = MeanArgb(mTipBorder, c.tipBorder);
  return c;
}

void ScreenPopupSkin::Update() {
  const standin::win::ScreenPopupColors now = Colors();
  // `mSent` is unset until the first send, so the first call gets through even when the colours
  // equal the defaults.
  if (mSent && *mSent == now) return;
  standin::win::SetScreenPopupColors(now);
  mSent = now;
}

}  // namespace VELMOR
