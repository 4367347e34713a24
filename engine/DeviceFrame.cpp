// A device's frame on screen: its construction (colours, popup, buttons,
// oscillogram, controls panel, side panel), putting it into the editor and
// taking it out, its layout, showing and hiding the controls, the side panel
// and the drawing area in the view port.
// Thread: ui.
#include <algorithm>
#include <cmath>

#include "engine/DeviceAutomation.h"
#include "engine/DeviceManager.h"
#include "engine/ScreenHelpers.h"
#include "foundation/ColorFunctions.h"
#include "foundation/Files.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "planes/Hub.h"
#include "planes/PlaneRows.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"
#include "render/ThumpkinDevice.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

constexpr const char* kTrashImage = "../../../../VelmorClasses/img/b_trashbin.svg";
// Common reference rectangle for the 45-degree gradients built here: header colour, border colour
// and the popup's five choices. They are made during construction, before the frame has been laid
// out, so no real plane size goes into them.
const IRECT kGradientArea(0.f, 0.f, 1200.f, 500.f);

VelmorColor Gradient(const char* first, const char* second) {
  return VelmorColor(TwoColorGradient(WebColor(first), WebColor(second), 45.f, kGradientArea));
}

// A decaying wave across the rectangle, filled down to its centre line or stroked.
void DrawWaveIcon(IGfx& g, const IRECT& rect, const ikit::igfx::IBlend& blend, bool filled) {
  // Leaves a margin around the wave; the samples below use this smaller rectangle's centre line
  // and height.
  const IRECT r = SubRectByFraction(rect, 0.8, 0.7, 0.5, 0.5);
  constexpr int kSteps = 24;
  g.PathClear();
  if (filled) g.PathMoveTo(r.L, r.MH());
  for (int i = 0; i <= kSteps; ++i) {
    const float t = static_cast<float>(i) / kSteps;
    // Two full sine periods under a decay that leaves about 8 % at the right edge. With 24 steps a
    // period gets 12 segments. The first crest is sampled at i = 3: t = 0.125, the sine is 1 and
    // the decay about 0.73, so y lies about 0.37 of the height above the centre line.
    const float y = r.MH() - 0.5f * r.H() * std::exp(-2.5f * t) * std::sin(2.f * 3.14159265f * 2.f * t);
    // A stroked path has no starting point yet, so its first sample has to move there. A filled
    // path already began on the centre line, where the first sample lies too because the sine is 0
    // at t = 0.
    if (i == 0 && !filled) g.PathMoveTo(r.L, y);
    else g.PathLineTo(r.L + t * r.W(), y);
  }
  const ikit::igfx::IPattern white(IColor(255, 240, 240, 240));
  if (filled) {
    // Returns to the centre line before closing, so that the closing edge runs along it and the
    // fill lies between wave and centre line.
    g.PathLineTo(r.R, r.MH());
    g.PathClose();
    g.PathFill(white, ikit::igfx::IFillStyle(), &blend);
  } else {
    // The stroke is 8 % of the icon's height but at least 1 wide; the lower limit applies below a
    // height of 12.5.
    g.PathStroke(white, std::max(1.f, 0.08f * r.H()), ikit::igfx::IStrokeStyle(), &blend);
  }
}

}  // namespace

// Copies the lock state of the device's views to the adjuster's marker: round while no lock is
// shown. BindOscillogram calls it once for the starting state.
void DeviceFrame::ViewsLockChanged() { oscillogramControl.RoundMarker = !device.views.ShowsLock(); }

// The frame's own plane and the lane table are constructed first, because the lane rows are added
// to that table and ConstructFrame takes the table's layout as parent for the popup and the
// buttons.
DeviceFrame::DeviceFrame(ThumpkinDevice& model, DeviceManager& managerIn) : device(model), manager(managerIn) {
  Plane::Construct(manager.Hub, device.Name(), -1, nullptr, nullptr, nullptr, false);
  laneTable.Construct(manager.Hub, device.Name() + ":VT_Controls", -1, nullptr, nullptr, nullptr, false);
  laneTable.Config.Spacing = 1.1f;
  // The layout's order is the order of the rows on screen; a null entry stands for a gap between
  // them.
  for (LaneModel* lane : device.LaneLayout()) {
    if (lane != nullptr)
      AddLaneRow(*lane);
    else
      AddLaneSpacerRow();
  }
  // The starting drawing is a black area. With these arguments GetDrawRect returns exactly the
  // split line as top and the view's bottom as bottom, and may widen the area sideways.
  drawDevice = [this](IGfx& g, const IRECT&) {
    g.FillRect(IColor(255, 0, 0, 0), GetDrawRect(true, true, false, false));
  };
  ConstructFrame();
}

// The frame holds its device by reference, so the device has to be alive here; it is told to stop
// showing in this frame before the frame's members go.
DeviceFrame::~DeviceFrame() { device.StopShowingIn(*this); }

// Finds the row by the lane's address, not by its key. The result is null for a null lane and for
// a lane that has no row in this frame.
DeviceAutomation* DeviceFrame::RowOf(const LaneModel* lane) const {
  if (lane == nullptr) return nullptr;
  for (DeviceAutomation* row : laneRows)
    if (&row->lane == lane) return row;
  return nullptr;
}

// Picks the first match: one of the device's four common lanes, then the skin colour named by the
// lane's colour key, then the general lane colour. An unknown key falls through to the last.
// AddLaneRow links the row's colour to the returned reference, so it must refer to a colour that
// lives in the screen or its skin, not to a temporary.
VelmorColor& DeviceFrame::LaneColorOf(const LaneModel& lane) const {
  DeviceScreen& screen = manager.Screen;
  const std::pair<const LaneModel*, VelmorColor*> common[] = {{device.mixLane, &screen.Skin.LaneMix},
                                                              {device.gainLane, &screen.Skin.LaneGain},
                                                              {device.panLane, &screen.Skin.LanePan},
                                                              {device.widthLane, &screen.Skin.LaneWidth}};
  // Compares addresses; a common lane the device does not have is null here and so can never
  // match.
  for (const auto& [commonLane, color] : common)
    if (commonLane == &lane) return *color;
  if (!lane.Options.colorKey.empty())
    if (VelmorColor* keyed = screen.SkinColor(lane.Options.colorKey)) return *keyed;
  return screen.Skin.LaneLine;
}

DeviceAutomation& DeviceFrame::AddLaneRow(LaneModel& lane) {
  // The shared pointer goes to the lane table, which keeps the row alive. The pointer put into
  // laneRows is a plain one, so a row removed from the table must leave laneRows too.
  auto row = std::make_shared<DeviceAutomation>(*this, lane);
  row->Construct(laneTable.AddVariable(lane.Key, row, -1, nullptr, false));
  row->LaneColor.SetLink(&LaneColorOf(lane));
  laneRows.push_back(row.get());
  return *row;
}

void DeviceFrame::AddLaneSpacerRow() { laneTable.AddEmptyVar(1.f, 1.f); }

void DeviceFrame::ConstructFrame() {
  RemoteFunctions();
  // The device's plane is drawn by the device table.
  RedrawHook = [this] {
    manager.Table.Plane.Redraw();
  };
  DrawStyle = false;  // the header bar draws the whole row
  laneTable.Plane.Style.FillOn = false;  // the controls background shows through
  const std::string name = Name();
  DeviceScreen& screen = manager.Screen;

  // Both colours are needed for a gradient; otherwise deviceColor keeps its previous value. This
  // has to come before BindOscillogram, which takes deviceColor as the wave's first colour.
  if (device.kind != nullptr && device.kind->headerColors[0] != nullptr && device.kind->headerColors[1] != nullptr)
    deviceColor = Gradient(device.kind->headerColors[0], device.kind->headerColors[1]);
  Style.Text = name;
  Style.BorderColor = VelmorColor(TwoColorGradient(WebColor("#b82e8a"), ScaleColorBrightness(WebColor("#b82e8a"), 0.75f),
                                                   45.f, kGradientArea));
  if (manager.Hub != nullptr && manager.Hub->Images != nullptr) trashImage = manager.Hub->Images->GetImage(kTrashImage, false);
  Append(laneTable.Plane.RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    laneTable.Plane.Redraw();
  });

  // The oscillogram's colour popup (it starts hidden: its timer ran out 500
  // ms ago), and copy and paste, clipped to the controls panel's rounded
  // border.
  colorOptions = {Gradient("#007d8f", "#00fab8"), Gradient("#00b408", "#09fd3d"), Gradient("#fa9700", "#f9ff00"),
                  Gradient("#0976fd", "#00d7ff"), Gradient("#6c00b7", "#df00fb")};
  colorPopupTimer.Restart(static_cast<double>(kColorPopupMs));
  // Moves the start back by the timer's own length, in nanoseconds (500 ms are 500,000,000), so
  // the timer has run out from the beginning. The start never goes below 1.
  colorPopupTimer.StartTime = std::max<int64_t>(1, colorPopupTimer.StartTime - kColorPopupMs * 1'000'000);
  PlaneStyle copyStyle = screen.IconButtonStyle, pasteStyle = screen.IconButtonStyle;
  // Both styles are copies of the screen's icon button style, so the scale and image set here do
  // not reach other buttons. Without a hub or its images the copied image stays.
  for (auto [style, image] : {std::pair{&copyStyle, kCopyImage}, std::pair{&pasteStyle, kPasteImage}}) {
    style->ImageScale = 0.5f;
    if (manager.Hub != nullptr && manager.Hub->Images != nullptr)
      style->Image = manager.Hub->Images->GetImage(image, false);
  }
  LayoutManager::LayoutRect* lanes = laneTable.Plane.Layout.get();
  using Row = PlaneRow;
  // One row per plane.
  // clang-format off
  const PlaneRow buttons[] = {
      {.plane = colorPopup, .key = name + ":P_Color", .parent = lanes, .flags = Row::kNoStyle | Row::kOwnPlace,
       .draw = DrawWith([this](IGfx& g, const IRECT& r) { DrawColorOptions(g, r); }),
       .press = [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) { PickColorOption(x, y); }},
      {.plane = copyButton, .key = name + ":B_Copy", .parent = lanes, .style = &copyStyle, .flags = Row::kOwnPlace,
       .toolTip = "Copy Device<br>(Copies this Device including it's Sub-Devices to the Clipboard)",
       .press = RunStep([this] { manager.CopyDeviceToClipBoard(&device); })},
      {.plane = pasteButton, .key = name + ":B_Paste", .parent = lanes, .style = &pasteStyle, .flags = Row::kOwnPlace,
       .toolTip = "Paste Device<br>(Replaces this Device with the Device in Clipboard)",
       .press = RunStep([this] { manager.RequestPaste(&device, -1, true); })},
  };
  // clang-format on
  BuildPlanes(manager.Hub, buttons);
  // DrawColorOptions decides at each draw whether the popup stays, restarts its timer and enlarges
  // the dot under the pointer, so moving the mouse has to cause a draw.
  Append(colorPopup.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    colorPopup.Redraw();
  });
  Append(colorPopup.RemoteMouseDoubleFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    device.OSCColorIndex = 0;
    RefreshOscillogram();
  });
  // The mask for the two buttons' layers: an opaque rounded rectangle, smaller than the border
  // plane by one border width. It reads the border's style and rectangle when it is drawn, which
  // matters because BuildPanels sets that style only after this function has been created.
  const auto clip = [this](IGfx& g, const IRECT&) {
    const float half = controlsBorder.Style.BorderWidth / 2.f;
    const IRECT r = SubRectBySize(controlsBorder.Rect(), -2.0 * half, -2.0 * half, 0.5, 0.5);
    g.FillRoundRect(IColor(255, 0, 0, 0), r, 0.95f * controlsBorder.Style.CornerRadius * std::min(r.W(), r.H()));
  };
  copyButton.SetStateStyles(1, &copyStyle);
  pasteButton.SetStateStyles(1, &pasteStyle);
  for (Button* b : {&copyButton, &pasteButton}) b->SetLayerFunction(clip);

  BindOscillogram();
  BuildPanels();
}

void DeviceFrame::BindOscillogram() {
  DeviceScreen& screen = manager.Screen;
  // The oscillogram: adjuster (over the device's settings), drawer and its
  // plane over the view port.
  oscillogramControl.BindSettings(device.oscillogramAdjuster);
  ViewsLockChanged();
  oscillogramControl.Hub = manager.Hub;
  oscillogramControl.OnColor.SetLink(&screen.Skin.OscillogramOn);
  oscillogramControl.WeightBackground.SetLink(&screen.Skin.OscillogramBack);
  oscillogramControl.ToggleBackground.SetLink(&screen.Skin.OscillogramToggle);
  oscillogramControl.OffColor.SetLink(&screen.Skin.AdjusterOff);
  // Brings the drawing in line with the adjuster's settings. The drawing plane is hidden only when
  // the oscillogram is neither on nor locked on; the colour is applied again only when it is
  // visible. RefreshOscillogram calls this directly after changes made outside the adjuster.
  oscillogramControl.OnChange = [this] {
    oscillogram.OutlineMode = !device.oscillogramAdjuster.ModeA;
    if (!device.oscillogramAdjuster.IsOn && !device.oscillogramAdjuster.OnLocked) {
      deviceDraw.Hide(true);
    } else {
      deviceDraw.Hide(false);
      ApplyOscillogramColor();
    }
  };
  oscillogramIcon = [this](IGfx& g, const IRECT& r, const ikit::igfx::IBlend& blend) {
    DrawWaveIcon(g, r, blend, device.oscillogramAdjuster.ModeA);
  };
  // The adjuster gets the address of the icon function, which is why that function is a member of
  // the frame and not a local.
  oscillogramControl.DrawMain = &oscillogramIcon;
  const IRECT drawRect = screen.View.DrawRect;
  oscillogram.Bind(manager.Hub, drawRect);
  oscillogram.Bridge = manager.TimeBridge();
  // Points into the device's signal processor, whose display buffer the oscillogram reads; null
  // when the device has none.
  oscillogram.Data = device.dsp ? &device.dsp->displayBuffer : nullptr;
  oscillogram.WaveColor = deviceColor;
  oscillogram.Kept.OwnerDrawn = true;
}

void DeviceFrame::BuildPanels() {
  DeviceScreen& screen = manager.Screen;
  const std::string name = Name();
  const IRECT drawRect = screen.View.DrawRect;
  using Row = PlaneRow;
  // A copy, so that the corner radius changed below stays with this frame's panel. The border gets
  // the same 0.1, which keeps both outlines together.
  PlaneStyle controls = screen.ControlsPanelStyle;
  controls.CornerRadius = 0.1f;
  // One row per plane.
  // clang-format off
  const PlaneRow panels[] = {
      {.plane = deviceDraw, .key = name + ":DeviceDraw", .parent = nullptr, .rect = &drawRect,
       .flags = Row::kNoStyle | Row::kIgnoreMouse | Row::kOwnPlace | Row::kHidden,
       .draw = DrawWith([this](IGfx& g, const IRECT&) { DrawOscillogram(g); })},
      {.plane = controlsBackground, .key = name + ":P_ControlsBackGround", .parent = nullptr, .style = &controls,
       .flags = Row::kIgnoreMouse | Row::kOwnPlace},
      {.plane = controlsBorder, .key = name + ":P_ControlsBorder", .parent = nullptr,
       .flags = Row::kIgnoreMouse | Row::kOwnPlace},
      {.plane = sidePanelBackground, .key = name + "P_SidePanelBG", .parent = nullptr,
       .flags = Row::kNoStyle | Row::kOwnPlace,
       .draw = DrawWith([this](IGfx& g, const IRECT&) { DrawSidePanelBackground(g); })},
  };
  // clang-format on
  BuildPlanes(manager.Hub, panels);
  // Attach puts the border above the lane table and the buttons, so a filled border plane would
  // cover them.
  controlsBorder.Style.FillOn = false;
  controlsBorder.Style.BorderOn = true;
  controlsBorder.Style.BorderColor.SetLink(&screen.Skin.ControlsBorder);
  controlsBorder.Style.CornerRadius = 0.1f;
  controlsBorder.Style.BorderWidth = 2.f;
  controlsBorder.Style.BorderRelative = false;
  sidePanelBackground.Opacity = 0.9f;
}

void DeviceFrame::DrawOscillogram(IGfx& g) {
  // The same test as in the adjuster's OnChange, repeated here because the settings belong to the
  // device and can change between two draws.
  if (!device.oscillogramAdjuster.IsOn && !device.oscillogramAdjuster.OnLocked) return;
  // While a solo is active in the chain, devices that are not solo themselves draw no oscillogram.
  if (!device.DeviceIsSolo && manager.Chain.SoloActive) return;
  oscillogram.OutlineMode = !device.oscillogramAdjuster.ModeA;
  oscillogram.LayerBlend.mWeight = std::clamp(device.oscillogramAdjuster.OnWeight, 0.f, 1.f);
  oscillogram.CheckChanged();
  oscillogram.Redraw = true;  // the plane's own cache decides when to draw
  oscillogram.Render(g);
}

void DeviceFrame::DrawSidePanelBackground(IGfx& g) {
  // Uses the whole window instead of the panel's rectangle, so a styled background keeps its
  // position relative to the window whatever the panel's width.
  const IRECT whole(0.f, 0.f, static_cast<float>(g.Width()), static_cast<float>(g.Height()));
  if (manager.Screen.DrawStyledBackground) {
    manager.Screen.DrawStyledBackground(g, whole, true, 1.f);
  } else {
    g.FillRect(manager.Screen.ControlsPanelStyle.FillColor.GetColor(), whole);
  }
}

void DeviceFrame::RefreshOscillogram() {
  oscillogramControl.OnChange();
  manager.Screen.RedrawDeviceDrawings();
}

void DeviceFrame::SetControlsOpacity(float opacity) {
  // controlsOpacity holds the requested value, not the one shown: with the main menu open the
  // plane gets 0.1 while the request is remembered. Repeating a request therefore does nothing.
  if (controlsOpacity == opacity) return;
  controlsOpacity = opacity;
  const bool menuOpen = manager.Screen.MainMenuOpen;
  SetOpacity(menuOpen ? 0.1f : opacity);
}

void DeviceFrame::Idle() {
  IGfx* graphics = manager.Hub != nullptr ? manager.Hub->Graphics() : nullptr;
  // Without an open editor the request stays set and is carried out by a later idle call.
  if (graphics != nullptr && colorPopupCloseRequest) {
    colorPopupCloseRequest = false;
    colorPopup.Remove(graphics);
  }
  for (DeviceAutomation* lane : laneRows)
    if (lane != nullptr) lane->curve.OnIdle();
  // The paste button takes the mouse only while the clipboard holds a device of this type.
  if (++clipboardCheckCounter > 10) {
    // Counting from 0, ten idle calls pass and the eleventh looks at the clipboard, which keeps
    // file system access out of the other calls.
    clipboardCheckCounter = 0;
    if (device.IsSelected()) {
      // CopyDeviceToClipBoard names the exchange file after the device's tag, so comparing the
      // file name is enough and the content need not be read. The clipboard is asked for its file
      // again only if the first test found a known device.
      const bool same = manager.DeviceInClipBoard() && ClipboardFile().stem().string() == device.TypeToTag();
      if (same != pasteButton.Enabled) {
        pasteButton.SetEnabled(same);
        pasteButton.Redraw();
      }
    }
  }
  OnIdleGui();
}

// ---- Attach, detach, layout ------------------------------------------------------

void DeviceFrame::Attach(IGfx* graphics, int z) {
  if (graphics == nullptr) return;
  // An index below 0 means that the device table is not in the editor. The frame then goes in only
  // if the drawing plane of at least one listed device is already there; otherwise nothing is
  // attached.
  if (manager.Table.Plane.GetControlIndex() < 0) {
    manager.Table.UpdateVarRects();
    bool anyAttached = false;
    for (ThumpkinDevice* device : manager.GetListedDevices()) {
      const DeviceFrame* frame = manager.FrameOf(device);
      anyAttached = anyAttached || (frame != nullptr && frame->deviceDraw.GetControlIndex() >= 0);
    }
    if (!anyAttached) return;
  }
  // From here z is the next free place for the drawing, the lanes whose editor is closed, and
  // finally the frame's own planes.
  deviceDraw.Attach(graphics, z++);
  int b = manager.Screen.ControlsPanelZ();
  // With 40 controls present b becomes 38, so the background goes to index 40, directly behind the
  // last one, and the planes after it up to 45.
  if (b < 0) b = graphics->NControls() - 2;  // no panel: on top
  controlsBackground.Attach(graphics, b + 2);
  laneTable.Bridge.Plane.Attach(graphics, b + 3);
  laneTable.Plane.Attach(graphics, b + 4);
  laneTable.Bridge.ResetView(false, false);
  copyButton.Attach(graphics, b + 5);
  pasteButton.Attach(graphics, b + 6);
  controlsBorder.Attach(graphics, b + 7);
  // An editor counts as open only in automation mode; a lane that shows its static value is
  // treated as closed even if its adjuster is on.
  const auto editorOpen = [](const DeviceAutomation* lane) { return !lane->lane.UseValue && lane->adjuster.IsOn; };
  for (DeviceAutomation* lane : laneRows)
    if (lane != nullptr && !editorOpen(lane)) lane->Attach(graphics, z++);
  AttachPlanes(graphics, z);
  // Lanes with an open editor come last and go in at the work area's index, or at z when there is
  // no work area.
  const int workArea = manager.Links.WorkAreaZIndex();
  for (DeviceAutomation* lane : laneRows)
    if (lane != nullptr && editorOpen(lane)) lane->Attach(graphics, workArea >= 0 ? workArea : z);
  // Layout follows once the planes are in the editor; the view reset marked after it is withdrawn
  // by Detach if the editor closes first.
  UpdateBaseBounds();
  laneTable.ViewResetPending = true;
}

void DeviceFrame::Detach(IGfx* graphics) {
  if (graphics == nullptr) return;
  deviceDraw.Remove(graphics);
  controlsBackground.Remove(graphics);
  controlsBorder.Remove(graphics);
  laneTable.Plane.Remove(graphics);
  laneTable.ViewResetPending = false;
  laneTable.Bridge.Plane.Remove(graphics);
  colorPopup.Remove(graphics);
  sidePanelBackground.Remove(graphics);
  copyButton.Remove(graphics);
  pasteButton.Remove(graphics);
  for (DeviceAutomation* lane : laneRows)
    if (lane != nullptr) lane->Detach(graphics);
  // Called on every detach with an editor, even if the side panel was not open, so the handler has
  // to accept a close without an open before it.
  onSidePanelClosed();
  DetachPlanes(graphics);
}

namespace {

// The side panel: from the content's left edge to the main window's side
// panel edge, from the device table's bottom to the content's bottom.
IRECT SidePanelRect(const DeviceManager& manager) {
  // A device area with a positive width takes precedence over the rectangle computed from the
  // window, the device table and the side panel's edge.
  if (manager.Screen.DeviceArea.W() > 0.f) return manager.Screen.DeviceArea;
  const IRECT content = ContentRectOf(manager.Hub);
  const float top = manager.Table.Plane.Rect().B;
  const float edge = manager.Screen.SidePanelEdge;
  return IRECT(content.L, top, edge, content.B);
}

}  // namespace

void DeviceFrame::UpdateBaseBounds() {
  const DeviceScreen& screen = manager.Screen;
  const IRECT drawRect = screen.View.DrawRect;
  deviceDraw.Layout->SetRect(drawRect, true);
  oscillogram.Rect = drawRect;
  // The height is the divisor below, so an empty drawing area keeps the previous centre.
  if (screen.View.Scale != nullptr && drawRect.B != drawRect.T) {
    const double y = screen.View.Scale->DataToPixel(0.5);
    // Where the data value 0.5 lies, as a fraction of the drawing's height from the top: with top
    // 100, bottom 500 and y = 300 it is 0.5.
    oscillogram.CenterFraction = static_cast<float>((y - drawRect.T) / (drawRect.B - drawRect.T));
  }
  ApplyOscillogramColor();

  const IRECT a = manager.Screen.DeviceControls;
  const double w = a.W();
  controlsBackground.Layout->SetRect(a, true);
  controlsBorder.Layout->SetRect(a, true);
  // The margins depend on the panel's width in both directions. At w = 200 the table loses 20 in
  // width and height and then 25 more at the bottom, making room for the 35 high strip of copy and
  // paste.
  IRECT table = SubRectBySize(a, -0.1 * w, -0.1 * w, 0.5, 0.4);
  table.B -= static_cast<float>(0.125 * w);
  laneTable.Plane.Layout->SetRect(table, true);

  laneTable.UnitLength = 0.9f * SizeUnitOf(manager.Hub, 1.f);
  laneTable.UpdateVarRects();
  if (VarTable::Rows* rows = laneTable.GetVars())
    for (const auto& row : *rows)
      if (row) row->HeightScale = 0.9;
  // The row heights have just been scaled, so the rectangles are computed again; the lanes'
  // UpdateLayout below places its planes by these rows.
  laneTable.UpdateVarRects();
  laneTable.Plane.Redraw();
  for (DeviceAutomation* lane : laneRows)
    if (lane != nullptr) lane->UpdateLayout();

  // Copy and paste share a strip of 0.175 w at the panel's bottom.
  const float strip = static_cast<float>(0.175 * w);
  copyButton.Layout->SetRect(IRECT(a.L, a.B - strip, a.MW(), a.B), true);
  pasteButton.Layout->SetRect(IRECT(a.MW(), a.B - strip, a.R, a.B), true);
  sidePanelBackground.Layout->SetRect(SidePanelRect(manager), true);
  UpdateBounds();
}

// Shows or hides the controls, then applies the selection, pin and lane modes again, so it also
// serves to refresh a frame whose state has changed.
void DeviceFrame::HideControls(bool hide) {
  RefreshOscillogram();
  // The casts give the list a single element type; Button pointers mixed with Plane pointers would
  // not compile.
  for (Plane* plane : {&controlsBackground, &controlsBorder, &laneTable.Plane, &laneTable.Bridge.Plane,
                       static_cast<Plane*>(&copyButton), static_cast<Plane*>(&pasteButton)})
    plane->Hide(hide);
  SetHidden(hide);
  for (DeviceAutomation* lane : laneRows) {
    if (lane == nullptr) continue;
    lane->controls.Hide(hide);
    lane->variable.Hide(hide);
    if (!hide) lane->ApplyValueEditorVisibility();  // static lanes only
    // Passing the current setting changes no choice of the user; it makes the lane apply its
    // activation rule again.
    lane->SetActive(lane->adjuster.IsOn);
  }
  // Selection wins over the pin: a pinned device with an inactive weight of 0.4 gets 0.4, and 1
  // once selected. Neither selected nor pinned gives 0.
  float opacity = device.IsPinned ? device.viewState.DeviceInactiveWeight : 0.f;
  if (device.IsSelected()) opacity = 1.f;
  // Written directly instead of through SetControlsOpacity, whose test for an equal value would
  // skip the plane when only the menu's state has changed.
  controlsOpacity = opacity;
  const bool menuOpen = manager.Screen.MainMenuOpen;
  SetOpacity(menuOpen ? 0.1f : opacity);
}

void DeviceFrame::SetSidePanel(bool open, float width) {
  // While the side panel is blocked the call has no effect, not even on the stored width and open
  // state.
  if (manager.Screen.SidePanelBlocked) return;
  DeviceScreen& screen = manager.Screen;
  // A width of -1 means keep the device's stored one.
  if (width != -1.f) device.viewState.SidePanelWidthPerc = width;
  screen.SidePanelWidth = device.viewState.SidePanelWidthPerc;
  device.viewState.SidePanelIsOpen = open;
  screen.SyncViewPortRanges(open);
  // Taken after the screen's width and view port ranges are updated, because SidePanelRect reads
  // the screen's area and edge.
  sidePanelBackground.Layout->SetRect(SidePanelRect(manager), true);
  IGfx* graphics = manager.Hub != nullptr ? manager.Hub->Graphics() : nullptr;
  if (open) {
    // Without an editor only the stored state and the opened or closed handler take effect.
    if (graphics != nullptr) sidePanelBackground.Attach(graphics, screen.SidePanelZ());
    onSidePanelOpened();
  } else {
    if (graphics != nullptr) sidePanelBackground.Remove(graphics);
    onSidePanelClosed();
  }
}

IRECT DeviceFrame::GetDrawRect(bool limitTop, bool limitBottom, bool keepHorizontal, bool noExtension) const {
    const DeviceScreen& screen = manager.Screen;
  const DeviceScreen::ViewPort& view = screen.View;
  const DataPixelBridge* time = manager.TimeBridge();
  // The horizontal limits come from the time axis and the vertical ones from the value scale; each
  // falls back to the plain drawing rectangle when its bridge is missing.
  const IRECT a = time != nullptr ? time->GetDataRect(true) : view.DrawRect;
  const IRECT b = view.Scale != nullptr ? view.Scale->GetDataRect(true) : view.DrawRect;
  IRECT r(a.L, b.T, a.R, b.B);
  const IRECT& q = view.Rect;
  const float pos = view.SplitAlongX ? q.L + view.SplitFraction * (q.R - q.L) : q.T + view.SplitFraction * (q.B - q.T);
  const float u = screen.SplitLine();
  const float v = q.B;
  // The limits only pull the edges inwards, to the split line at the top and the view's bottom.
  if (limitTop) r.T = std::max(r.T, u);
  if (limitBottom) r.B = std::min(r.B, v);
  if (!keepHorizontal) {
    // Only ever widens: the left edge moves out to the split position and the right edge to the
    // second part's left.
    r.L = std::min(r.L, pos);
    r.R = std::max(r.R, view.SecondLeft);
  }
  if (!noExtension) {
    // Only pushes the edges outwards, after the limits, so the two together fix an edge. With the
    // split line at 120, a top of 90 is limited to 120 and a top of 150 is extended to 120.
    r.T = std::min(r.T, u);
    r.B = std::max(r.B, v);
  }
  return r;
}

}  // namespace VELMOR
