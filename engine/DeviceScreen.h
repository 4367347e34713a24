// DeviceScreen: what the device frames, their header bars and lane rows and
// the device manager's layout read of the main window: the z-indices of the
// layer planes, the layout values of the work area, the view port that shows
// the chain, the main menu's state, a few actions of the main window, and
// the skin colours of the frame. The main object fills it (and links the
// colours to its skin keys); the defaults serve a manager without a main
// window, as in tests.
// Thread: ui. Owns its colours and hooks; the bridges are observed and must
// outlive the manager's use of them.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "foundation/IRECT.h"
#include "foundation/VelmorColor.h"
#include "planes/PlaneStyle.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

class DataPixelBridge;

struct DeviceScreen {
  // ---- Layer planes: the z-index of their controls, -1 when not attached ----
  // ("ZI_WORKAREA", where devices and open curve editors go, is the manager's Links.WorkAreaZIndex.)
  std::function<int()> MasterOutZ = [] { return -1; };     // "ZI_MASTEROUT": device table, colour popups
  std::function<int()> SidePanelZ = [] { return -1; };     // "ZI_SIDEPANEL": the side panel background
  std::function<int()> ControlsPanelZ = [] { return -1; }; // the device-controls panel

  // ---- Layout values of the main window ----
  ikit::igfx::IRECT SplitRect{0.f, 0.f, 1200.f, 500.f};
  bool SplitLaidOut = false;  // a main window lays the split out (wave-selector handles follow it)
  float SplitFraction = 0.5f;
  bool SplitAlongX = false;  // the split position is measured along x
  float TableHeightFactor = 1.f;
  float HeightShare = 0.2f;  // of the content height that the device table takes
  ikit::igfx::IRECT TableBorder{1200.f, 0.f, 1200.f, 500.f};  // its left edge bounds the table on the right
  float RowFactor = 1.f;     // row height over the table's height
  float UIScaling = 1.f;
  bool Resizing = false;     // the main window is being resized
  ikit::igfx::IRECT DeviceControls{0.f, 0.f, 200.f, 250.f};  // the device-controls panel
  float SidePanelWidth = 0.f;  // handed over by a device opening its side panel: the split's width factor
  float SidePanelEdge = 0.f;  // x of the side panel's right edge
  // Where the selected device shows its side content while the main
  // window's layout is split; no width otherwise (the side panel then
  // reaches from the content's left edge to SidePanelEdge).
  ikit::igfx::IRECT DeviceArea;
  bool SidePanelBlocked = false;
  bool MainMenuOpen = false;  // devices dim to 0.1, colour popups stay hidden
  std::function<bool()> ShowFreqLabels = [] { return false; };  // the curves' point labels show
  std::function<float()> LabelScale = [] { return 1.f; };       // "UIScaling" x "LabelSize"
  std::function<bool()> KeySnap = [] { return false; };         // the "B:KeySnap" button is on
  // The level in dB at a pixel height of the view port, from its decibel
  // scale; empty: a decibel scale over the view port's rectangle (centre
  // line silent, amplitude 1 at twice half its height).
  std::function<float(float)> PixelToDecibel;

  // ---- The view port that shows this chain ----
  struct ViewPort {
    DataPixelBridge* Time = nullptr;   // horizontal data bridge; null: the manager's ViewBridge
    DataPixelBridge* Scale = nullptr;  // vertical scale bridge
    // The vertical pitch axis beside the view (its plane is the keyboard
    // strip's place); null: pitches span the view's height, the strip at its left edge.
    DataPixelBridge* Pitch = nullptr;
    ikit::igfx::IRECT DrawRect{0.f, 0.f, 1200.f, 500.f};  // its drawing rectangle
    ikit::igfx::IRECT Rect{0.f, 0.f, 1200.f, 500.f};      // its layout rectangle
    bool SplitAlongX = false;
    float SplitFraction = 0.f;
    float SecondLeft = 1200.f;  // left edge of the rectangle that bounds the drawing on the right
    double DisplayScale = -1.0;
  } View;

  // The main window's split line: the split rectangle's span along y (along
  // x with SplitAlongX) at the split fraction.
  float SplitLine() const {
    return SplitAlongX ? SplitRect.L + SplitFraction * (SplitRect.R - SplitRect.L)
                       : SplitRect.T + SplitFraction * (SplitRect.B - SplitRect.T);
  }

  // ---- Actions of the main window ----
  std::function<void(bool)> SyncViewPortRanges = [](bool) {};  // argument: the side panel is open
  // A device edits in the view (true) or stopped (false): the view port
  // holds its interaction flag meanwhile, as for a drag of its own.
  std::function<void(bool)> SetViewInteraction = [](bool) {};
  // A device's own view was shown or hidden: the global phase marker is
  // placed again and the state committed to the undo history.
  std::function<void()> DeviceViewShown = [] {};
  std::function<void()> RedrawDeviceDrawings = [] {};          // the display plane of device drawings
  std::function<void()> RedrawPanel = [] {};                   // after the attach order changed
  std::function<void()> ApplyControlDrawWeight = [] {};        // to every device of both chains
  // Fills the area with a style of the main window (graphics, area, style flag, opacity factor).
  std::function<void(ikit::igfx::IGfx&, const ikit::igfx::IRECT&, bool, float)> DrawStyledBackground;

  // The main object's skin colour of a key, for the device frames to link
  // their colours to (null: no such key, or no main object; the frame's
  // fixed colour stays). Frames link when their planes are attached.
  std::function<VelmorColor*(std::string_view)> SkinColor = [](std::string_view) -> VelmorColor* {
    return nullptr;
  };
  // Links `color` to the skin colour of `key` when there is one.
  void LinkSkin(VelmorColor& color, std::string_view key) const {
    if (VelmorColor* skin = SkinColor(key)) color.SetLink(skin);
  }
  // The same for each row: the colour and the key's part after `prefix`.
  struct SkinRow {
    VelmorColor* Color;
    const char* Key;
  };
  void LinkSkin(const std::string& prefix, std::initializer_list<SkinRow> rows) const {
    for (const SkinRow& row : rows) LinkSkin(*row.Color, prefix + row.Key);
  }
  // The lanes' value style (fill and text follow the lane skin colours), as
  // the device editors' own panels copy it.
  PlaneStyle LaneStyle();

  // ---- The work area's zoom options, for devices with a zoomable view ----
  struct ZoomOptions {
    bool Invert = false;     // "Invert Zoom": gestures zoom the other way
    bool Wheel = false;      // "MouseWheel Zoom": the wheel zooms (Shift scrolls)
    int32_t WheelStep = 50;  // "MouseWheel Zoom Speed", 1..100
  } Zoom;

  // ---- Styles and skin colours (defaults until the main object links them) ----
  PlaneStyle ControlsPanelStyle{0.1f, ikit::igfx::IColor(255, 36, 34, 58)};
  PlaneStyle IconButtonStyle{0.2f, ikit::igfx::IColor(255, 48, 46, 80)};
  PlaneStyle CurveLabelStyle{0.2f, ikit::igfx::IColor(220, 30, 28, 48)};  // the curves' labels
  struct Colors {
    VelmorColor BGOn{ikit::igfx::IColor(255, 62, 58, 104)};          // "DeviceCtrl.BG.On"
    VelmorColor BGOff{ikit::igfx::IColor(255, 44, 42, 58)};          // "DeviceCtrl.BG.Off"
    VelmorColor SwitchOn{ikit::igfx::IColor(255, 22, 210, 188)};     // "DeviceCtrl.Switch.On"
    VelmorColor Border{ikit::igfx::IColor(255, 120, 96, 200)};       // "DeviceCtrl.Border"
    VelmorColor BorderDesigner{ikit::igfx::IColor(255, 230, 150, 40)};  // "DeviceCtrl.Border.WTD"
    VelmorColor BorderSelected{ikit::igfx::IColor(255, 22, 210, 188)};  // "DeviceCtrl.Border.Selected"
    VelmorColor FunctionFade{ikit::igfx::IColor(255, 130, 126, 170)};   // "DeviceCtrl.Function.Fade"
    VelmorColor PinOutline{ikit::igfx::IColor(255, 22, 210, 188)};
    VelmorColor HeaderText{ikit::igfx::IColor(255, 236, 234, 246)};  // the device's name
    VelmorColor LaneMix{ikit::igfx::IColor(255, 0, 200, 160)};
    VelmorColor LaneGain{ikit::igfx::IColor(255, 240, 170, 0)};
    VelmorColor LanePan{ikit::igfx::IColor(255, 60, 150, 255)};
    VelmorColor LaneWidth{ikit::igfx::IColor(255, 200, 80, 230)};
    // A device's own lane whose device gives it no colour key of its own.
    VelmorColor LaneLine{ikit::igfx::IColor(255, 128, 0, 255)};
    VelmorColor LaneLabel{ikit::igfx::IColor(255, 240, 240, 240)};
    VelmorColor LaneValue{ikit::igfx::IColor(255, 52, 56, 90)};      // the value editors' fill
    // The value editors' border, value bar and text entry.
    VelmorColor LaneValueBorder{ikit::igfx::IColor(0, 0, 0, 0)};
    VelmorColor LaneSlider{ikit::igfx::IColor(255, 13, 176, 157)};
    VelmorColor LaneEntryFill{ikit::igfx::IColor(255, 34, 24, 74)};
    VelmorColor LaneEntryText{ikit::igfx::IColor(255, 233, 233, 233)};
    VelmorColor LaneEntryBorder{ikit::igfx::IColor(0, 0, 0, 0)};
    // The adjusters' marker while off (oscillogram and lanes).
    VelmorColor AdjusterOff{ikit::igfx::IColor(255, 52, 50, 79)};
    VelmorColor ControlsBorder{ikit::igfx::IColor(255, 90, 80, 150)};
    VelmorColor PopupBackground{ikit::igfx::IColor(255, 30, 28, 48)};
    VelmorColor OscillogramOn{ikit::igfx::IColor(255, 97, 194, 121)};     // the oscillogram adjusters
    VelmorColor OscillogramBack{ikit::igfx::IColor(255, 31, 21, 81)};
    VelmorColor OscillogramToggle{ikit::igfx::IColor(255, 73, 69, 135)};
    VelmorColor TableNested{ikit::igfx::IColor(255, 40, 36, 70)};         // the device table's three colours
    VelmorColor TableConnector{ikit::igfx::IColor(255, 120, 96, 200)};
    VelmorColor TableSelectedConnector{ikit::igfx::IColor(255, 22, 210, 188)};
    VelmorColor PlusSign{ikit::igfx::IColor(255, 150, 146, 190)};
    VelmorColor MenuSeparator{ikit::igfx::IColor(255, 110, 106, 150)};  // "DeviceManager.Menu.Separator"
    VelmorColor MenuBackground{ikit::igfx::IColor(255, 34, 32, 54)};    // "DeviceManager.Menu.BG"
    VelmorColor MenuBorder{ikit::igfx::IColor(255, 90, 80, 150)};       // "DeviceManager.Menu.Border"
    VelmorColor MenuHighlight{ikit::igfx::IColor(255, 70, 64, 120)};    // "DeviceManager.Menu.Highlight"
    // The curves over the work area: the level curves' colour (envelope,
    // sampler), and the accent (grips, guides, the menu's border), segment
    // highlight and context-menu fill that the device curves link to.
    VelmorColor LevelCurve{ikit::igfx::IColor(255, 0x00, 0x75, 0xEC)};
    VelmorColor CurveAccent{ikit::igfx::IColor(255, 255, 127, 0)};
    VelmorColor CurveSegmentHover{ikit::igfx::IColor(255, 255, 0, 255)};
    VelmorColor CurveMenu{ikit::igfx::IColor(255, 0x56, 0x2c, 0x2f)};
  } Skin;
};

}  // namespace VELMOR
