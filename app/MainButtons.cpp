// The side menu's buttons and the options panel's tabs and configuration
// buttons: their rows, looks and callbacks.
// Thread: ui (Construct on setup, from the main object's).
#include "app/MainButtons.h"

#include <algorithm>
#include <cmath>

#include "colors/ColorManager.h"
#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/PlaneRows.h"
#include "planes/PlugMaster.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;
using Row = PlaneRow;

namespace {

constexpr const char* kTagsTip =
    "Tags:<br>- Drag: Sets the tag size<br>- Click: Turns tags on or off<br>- Double-click: Resets the tag size";
constexpr const char* kKeySnapTip = "Key Snapping:<br>- Snaps points or the Pitch Shifter to the closest full note";
constexpr const char* kExportTip =
    "WAV Export:<br>- Click: Copies the current kick as a .wav file to the clipboard<br>- Drag: Drags and drops the "
    "current kick as a .wav file";
constexpr const char* kGridTip = "Grid:<br>- Click: Turns the grid on or off<br>- Drag: Adjusts the grid spacing";
constexpr const char* kAdaptiveGridTip =
    "Grid, Adaptive/Static:<br>- 'A' On: Grid is adaptive to zoom<br>- 'A' Off: Grid is static and does not change "
    "on zoom";
constexpr const char* kSaveConfigTip =
    "Sets the current state of the plugin as the initial state for all future instances";
constexpr const char* kLengthModeTip =
    "Length Mode:<br>- Stretch: Stretches the kick into the newly adjusted length<br>- Preserve: Keeps the kick as "
    "is and only extends the workspace length";

// Does nothing when the hub has no colour manager or when the manager's ToggleEditor callback is
// unset.
void ToggleColorEditor(Hub& hub) {
  if (hub.Colors != nullptr && hub.Colors->ToggleEditor) hub.Colors->ToggleEditor();
}

// "logging..." in the logo's corner while the log file is on.
void DrawLogging(IGfx& g, const IRECT& r) {
  if (!Logger::IsEnabled()) return;
  DrawTextInRect(g, IRECT(r.L, r.T, r.L + 0.2f * r.W(), r.T + 0.2f * r.H()), "logging...", DefaultTextStyle());
}

}  // namespace

// States[1] is the look of a switched-on button. A button with fewer than two states is left as it
// is, which keeps the index in range.
void MainButtons::MakeActiveFill(Button& b) {
  if (b.States.size() < 2) return;
  mContext.LinkColor(b.States[1].FillColor, "Menu.MainButton.Active.BG");
}

// Reads both answers afresh from the state, so it has to run after anything that moves the undo
// history. In this class UndoStep and the compare slots' selection call it.
void MainButtons::UpdateUndoRedo() {
  const PlugState& state = mContext.State();
  const std::pair<Button*, bool> buttons[] = {{&Undo, state.CanUndo()}, {&Redo, state.CanRedo()}};
  for (const auto& [b, can] : buttons) {
    b->Opacity = can ? 1.f : 0.2f;
    b->SetIgnoreMouse(!can);
    b->Redraw();
  }
}

// Walks the main chain's oscillator devices and skips those without a frame or with a hidden one.
// The chain itself is dereferenced unchecked, so it must exist before this is called.
void MainButtons::RefreshOscillatorDisplays() {
  DeviceManager& main = *mContext.MainChain();
  for (ThumpkinDevice* device : main.GetDevicesOfType<ThumpkinDevice>(ThumpkinDevice::Oscillator))
    if (DeviceFrame* frame = main.FrameOf(device); frame != nullptr && !frame->deviceDraw.Hidden)
      frame->deviceDraw.Redraw();
}

// One step back or forward in the history. The state changes first, because the button looks and
// the bounds of both chains are then taken from the restored values.
void MainButtons::UndoStep(bool redo) {
  PlugState& state = mContext.State();
  if (redo)
    state.Redo();
  else
    state.Undo();
  UpdateUndoRedo();
  mContext.MainChain()->UpdateBounds();
  mContext.DesignerChain().UpdateBounds();
}

// The links are stored before anything is built, because WireGrid already calls one of them during
// construction. Links the caller leaves unset keep their empty default functions and can be
// called. The two colours are linked before the builders run, since these copy MainButtonStyle or
// pass on its address.
void MainButtons::Construct(Links links) {
  mLinks = std::move(links);
  mContext.LinkColor(mWindow.MainButtonStyle.FillColor, "Menu.MainButton.BG");
  mContext.LinkColor(mWindow.MainButtonStyle.BorderColor, "Menu.MainButton.Border");
  BuildMenuButtons();
  BuildConfigButtons();
  BuildKickLength();
}

// Builds the logo button and the page tabs, then the compare slots and the rest of the side menu.
// The tabs start hidden. The rows only point at the local styles, so these have to live until
// BuildPlanes returns.
void MainButtons::BuildMenuButtons() {
  const EditorContext& c = mContext;
  MainWindow& w = mWindow;
  LayoutManager::LayoutRect* menu = w.MenuBorder.Layout.get();
  LayoutManager::LayoutRect* options = w.Options.Layout.get();
  // The logo button and the options panel's page tabs.
  const PlaneStyle logo = c.Icons.Style("velmor_logo_240.png", 0.7f, true);
  const PlaneStyle presets = c.Icons.Style("b_preset.svg", 0.6f);
  const PlaneStyle config = c.Icons.Style("b_settings.svg", 0.6f);
  // One row per plane.
  // clang-format off
  const PlaneRow tabs[] = {
      {.plane = ShowOptions, .key = "B:Show_VelmorOptions", .parent = menu, .style = &logo,
       .toolTip = "Opens the main menu", .draw = DrawWith(DrawLogging),
       .click = RunStep([this] { mLinks.SetOptionsOpen(!mWindow.OptionsOpen); })},
      {.plane = PresetsTab, .key = "B:S:Presets", .parent = options, .style = &presets, .flags = Row::kHidden,
       .click = RunStep([this] { mLinks.ShowPresetsPage(true); })},
      {.plane = ConfigTab, .key = "B:S:Config", .parent = options, .style = &config, .flags = Row::kHidden,
       .click = RunStep([this] { mLinks.ShowPresetsPage(false); })},
  };
  // clang-format on
  BuildPlanes(&c.Hub, tabs);
  // Runs after BuildPlanes so that the colour link goes onto the built buttons' active state.
  for (Button* b : {&ShowOptions, &PresetsTab, &ConfigTab}) MakeActiveFill(*b);
  BuildCompareSlots();
  BuildMenuRows();
}

// Builds the compare slots and ties them to the state by index: a slot's position in Compare is
// the slot number that PlugState is given.
void MainButtons::BuildCompareSlots() {
  MainWindow& w = mWindow;
  PlaneStyle slots = w.MainButtonStyle;
  // The slots take the panel's border colour in place of the one that Construct linked into
  // MainButtonStyle. The copy in slots keeps this change away from the other buttons.
  slots.BorderColor.SetLink(&w.PanelStyle.BorderColor);
  slots.BorderWidth = 2.f;
  Compare.Construct(&mContext.Hub, "StateCompare", -1, nullptr, &slots, w.MenuBorder.Layout.get());
  Compare.OnSelect = [this] {
    const int slot = Compare.IndexOf(Compare.Active);
    // A negative index means that the active entry is not one of the slots; neither the editor nor
    // the state hears of it then.
    if (slot < 0) return;
    // The editor is told before the state switches, so its step still sees the slot that is being
    // left.
    mLinks.SlotSelectedByUser();
    mContext.State().SelectSlot(slot);
    // Whether undo and redo are possible is asked again here, as the selected slot may give other
    // answers than the last one.
    UpdateUndoRedo();
  };
  Compare.OnCopy = [this](StateCompare::State* slot) {
    const int index = Compare.IndexOf(slot);
    if (index >= 0) mContext.State().CopyIntoSlot(index);
  };
}

// Builds the remaining menu planes in one table and then adds the behaviour that a row cannot
// express. LabelAdjuster and GridAutomaticScaling sit inside other planes of the same table. Their
// parent pointers are read while the table is filled, before BuildPlanes runs, so the layouts of
// LabelPanel and ShowGrid must exist by then.
void MainButtons::BuildMenuRows() {
  const EditorContext& c = mContext;
  MainWindow& w = mWindow;
  LayoutManager::LayoutRect* menu = w.MenuBorder.Layout.get();
  // Preview, device list area, tags, key snap, export, grid, decibel scale,
  // undo and redo.
  const PlaneStyle speaker = c.Icons.Style("b_speaker.svg", 0.5f);
  const PlaneStyle key = c.Icons.Style("b_keysnapvert.svg", 0.7f);
  const PlaneStyle icon = c.Icons.Style("b_export.svg", 0.7f);
  // A copy, so that the "A" does not appear on other planes using the window's corner style.
  PlaneStyle corner = w.CornerButtonStyle;
  corner.Text = "A";
  const PlaneStyle undo = c.Icons.Style("b_undo.svg", 0.65f);
  const PlaneStyle redo = c.Icons.Style("b_redo.svg", 0.65f);
  const PlaneStyle* plain = &w.MainButtonStyle;
  // One row per plane.
  // clang-format off
  const PlaneRow rows[] = {
      {.plane = Speaker, .key = "B:Speaker", .parent = menu, .style = &speaker, .flags = Row::kDoubleAsClick,
       .toolTip = "Plays the current kick", .press = RunStep([&c] { c.Playback().RestartPlayback.store(true); })},
      {.plane = DevicePanel, .key = "P:DevicePanel", .parent = menu, .flags = Row::kNoStyle | Row::kIgnoreMouse},
      {.plane = LabelPanel, .key = "P_LabelAdjuster", .parent = menu, .style = plain, .flags = Row::kIgnoreMouse},
      {.plane = LabelAdjuster, .key = "V_LabelAdjuster", .parent = LabelPanel.Layout.get(), .style = plain,
       .toolTip = kTagsTip},
      {.plane = KeySnap, .key = "B:KeySnap", .parent = menu, .style = &key, .toolTip = kKeySnapTip,
       .click = RunStep([this] { mLinks.SetKeySnap(KeySnap.GetState() != 0); })},
      {.plane = Export, .key = "B:Export", .parent = menu, .style = &icon, .toolTip = kExportTip,
       .click = RunStep([this] { Export.SetState(0); })},
      {.plane = ShowGrid, .key = "B:ShowGrid", .parent = menu, .style = plain, .toolTip = kGridTip,
       .draw = DrawWith([this](IGfx& g, const IRECT& r) { DrawGridButton(g, r); }),
       .press = [this](IControl*, Plane*, const IRECT&, float x, float y,
                       const IMouseMod& mod) { GridPressed(x, y, mod); },
       .click = [this](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) { GridClicked(*p); }},
      {.plane = GridAutomaticScaling, .key = "B:GridAutomaticScaling", .parent = ShowGrid.Layout.get(),
       .style = &corner, .toolTip = kAdaptiveGridTip,
       .click = RunStep([this] { mLinks.SetAutomaticScaling(GridAutomaticScaling.GetState() != 0); })},
      {.plane = DecibelScale, .key = "B:DecibelScale", .parent = menu, .style = plain,
       .toolTip = "Turns the decibel scale on or off",
       .draw = DrawWith([this](IGfx& g, const IRECT& r) { DrawScaleButton(g, r); }),
       .click = [this](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) { ScaleClicked(*p); }},
      {.plane = Undo, .key = "B:Undo", .parent = menu, .style = &undo, .flags = Row::kDoubleAsClick,
       .toolTip = "Undo", .click = RunStep([this] { UndoStep(false); })},
      {.plane = Redo, .key = "B:Redo", .parent = menu, .style = &redo, .flags = Row::kDoubleAsClick,
       .toolTip = "Redo", .click = RunStep([this] { UndoStep(true); })},
  };
  // clang-format on
  BuildPlanes(&c.Hub, rows);
  // Preview, undo and redo are actions and not switches. Giving state 1 the same style as the row
  // keeps their look unchanged whichever state the button is in.
  Speaker.SetStateStyles(1, &speaker);
  Undo.SetStateStyles(1, &undo);
  Redo.SetStateStyles(1, &redo);
  MakeActiveFill(KeySnap);
  // Brings the button in line with the stored setting; later clicks go the other way, from the
  // button's state to the SetKeySnap link.
  KeySnap.SetState(c.State().Settings.KeySnap ? 1 : 0);
  // The wiring functions change states and add to callback lists of planes in the table above, so
  // they follow BuildPlanes.
  WireTags();
  WireExport();
  WireGrid();
  WireScale();
}

// Passes the press on the grid button to the spacing editor's changer, which gives the drag
// handler in WireGrid its starting point. Without it a drag would continue from an earlier press.
void MainButtons::GridPressed(float x, float y, const IMouseMod& mod) {
  GridSpacingEditor.Changer.OnMouseDown(mContext.Hub.Graphics(), x, y, mod);
}

// Tells a click from the end of a drag. A plain click flips the grid, so on becomes off, while a
// drag leaves it on, because the user has just adjusted the spacing and should see it.
void MainButtons::GridClicked(const Plane& p) {
  GlobalSettings& settings = mContext.State().Settings;
  settings.ShowGrid = p.MovedBeyondClick ? true : !settings.ShowGrid;
  // The state is set from the setting and not left to the button's own toggling, so the two agree
  // after a drag as well.
  ShowGrid.SetState(settings.ShowGrid ? 1 : 0);
  // The adaptive setting is not changed here, only applied again to the grid as it now stands.
  mLinks.SetAutomaticScaling(settings.AutomaticScaling);
  // Asks for the lines without a recomputation; the drag handler in WireGrid passes true because
  // the spacing has changed there.
  mLinks.UpdateGridLines(false);
  mLinks.UpdateWorkAreaBounds();
}

// Follows the same rule as the grid button: a click flips the scale, a press that moved beyond a
// click turns it on. The waveform's scaling is updated before the decibel scale, as in the
// double-click handler of WireScale.
void MainButtons::ScaleClicked(const Plane& p) {
  GlobalSettings& settings = mContext.State().Settings;
  settings.ShowScale = p.MovedBeyondClick ? true : !settings.ShowScale;
  DecibelScale.SetState(settings.ShowScale ? 1 : 0);
  mLinks.UpdateGainScaling();
  mLinks.UpdateDecibelScale();
}

// Builds the configuration page's three buttons, hidden at first. Saving writes the default
// configuration file at once, but loading only raises ResetToInitRequested; the reset itself does
// not happen inside the click.
void MainButtons::BuildConfigButtons() {
  const EditorContext& c = mContext;
  MainWindow& w = mWindow;
  // The configuration page's buttons: one style, each with its own text.
  PlaneStyle configButton = w.TextButtonStyle;
  configButton.BorderOn = true;
  configButton.BorderWidth = 0.5f;
  c.LinkColor(configButton.FillColor, "Options.ConfigBtn.BG");
  c.LinkColor(configButton.BorderColor, "Options.ConfigBtn.Border");
  c.LinkColor(configButton.TextColor, "Options.ConfigBtn.Text");
  // Each call copies configButton as it is at that moment, so the border and colour links have to
  // be set before the first call. Text and size go into the copy only.
  const auto titled = [&configButton](const char* text, float size) {
    PlaneStyle s = configButton;
    s.Text = text;
    s.TextSizeFactor = size;
    return s;
  };
  const PlaneStyle save = titled("save as default config", 0.7f);
  const PlaneStyle load = titled("load default config", 0.6f);
  const PlaneStyle colors = titled("colour editor", 0.7f);
  LayoutManager::LayoutRect* page = w.OptionsConfig.Layout.get();
  // One row per plane.
  // clang-format off
  const PlaneRow rows[] = {
      {.plane = SaveGlobal, .key = "B:SaveGlobal", .parent = page, .style = &save, .flags = Row::kHidden,
       .toolTip = kSaveConfigTip, .click = RunStep([&c] { c.Core.DefaultConfigFile.SaveToFile(); })},
      {.plane = LoadGlobal, .key = "B:LoadGlobal", .parent = page, .style = &load, .flags = Row::kHidden,
       .click = RunStep([&c] { c.Core.ResetToInitRequested = true; })},
      {.plane = ColorEditor, .key = "B:ColorEditor", .parent = page, .style = &colors, .flags = Row::kHidden,
       .toolTip = "Opens the colour editor over the plug-in, or closes it",
       .click = RunStep([&c] { ToggleColorEditor(c.Hub); })},
  };
  // clang-format on
  BuildPlanes(&c.Hub, rows);
  // Both states look alike, since these buttons start an action and have no lasting on state to
  // show.
  SaveGlobal.SetStateStyles(1, &save);
  LoadGlobal.SetStateStyles(1, &load);
  ColorEditor.SetStateStyles(1, &colors);
}

// Builds the two length fields, which show one kick length in different units, and the button that
// picks the length mode.
void MainButtons::BuildKickLength() {
  const EditorContext& c = mContext;
  MainWindow& w = mWindow;
  LayoutManager::LayoutRect* menu = w.MenuBorder.Layout.get();
  ViewLoop.Construct(2, &c.Hub, "ViewLoop", -1, nullptr, &w.LengthSelectorStyle, menu);
  ViewLoop.Plane.SetToolTip("Sets the current kick's length, either in ms or in beat fraction");
  for (auto& selector : ViewLoop.Selectors) {
    // The selector list may hold empty entries, which both loops pass over.
    if (!selector) continue;
    selector->Plane.SetToolTip("Sets the current kick's length, either in ms or in beat fraction");
    c.LinkColor(selector->TextColor, "Menu.VL.Text");
    // Besides linking the colour, copies its present value into the text style. When the skin has
    // no such colour, the style keeps the one it had.
    if (VelmorColor* text = c.SkinColor("Menu.VL.Text")) selector->Plane.Style.TextStyle.mFGColor = text->GetColor();
    c.LinkColor(selector->Plane.Style.AltTextColor, "Menu.VL.TE.BG");
    c.LinkColor(selector->Plane.Style.BorderColor, "Menu.VL.TE.Border");
  }
  // The first field in milliseconds, the second in bar fractions.
  for (size_t i = 0; i < ViewLoop.Selectors.size(); ++i) {
    if (!ViewLoop.Selectors[i]) continue;
    SampleLength& length = ViewLoop.Selectors[i]->Length;
    // The index decides the unit: field 0 takes milliseconds only, the other takes bars only.
    // Hertz and notes are refused in both.
    const bool ms = i == 0;
    length.mBarsAllowed = !ms;
    length.mMsAllowed = ms;
    length.mHzAllowed = false;
    length.mNoteAllowed = false;
    length.mUnit = ms ? SampleLength::Milliseconds : SampleLength::Bars;
    // The lower limit is 1 over 512 for the millisecond field and 1 over 32 for the bar field;
    // both share the upper limit of 8 over 1.
    length.mMinFraction = Break{1.0, ms ? 512.0 : 32.0};
    length.mMaxFraction = Break{8.0, 1.0};
  }
  // Sets the stored length before OnLengthCommit is assigned, so filling the fields cannot come
  // back as a change by the user.
  ViewLoop.SetLength(c.State().ViewLoop.mLength, SampleLength::Bars, false);
  ViewLoop.OnLengthCommit = [this](SampleLengthSelector& selector) {
    // Rounds up before comparing with the chain's whole number of samples. With a signal of 22050
    // samples, a committed 22049.4 counts as unchanged and is dropped, while 22050.3 becomes 22051
    // and goes on.
    const double samples = std::ceil(selector.Length.mLength);
    if (samples == static_cast<double>(mContext.MainChain()->Chain.SignalLength)) return;
    // The link receives the unrounded length; the rounding above serves the comparison only.
    mLinks.KickLengthChanged(selector.Length.mLength);
  };
  PlaneStyle keep = w.MainButtonStyle;
  keep.ContentScale = 1.f;
  keep.TextSizeFactor = 0.8f;
  // One row per plane.
  // clang-format off
  const PlaneRow rows[] = {
      {.plane = KeepLength, .key = "B:KeepLength", .parent = menu, .style = &keep, .toolTip = kLengthModeTip},
  };
  // clang-format on
  BuildPlanes(&c.Hub, rows);
  // Both states start from the same text-free style, so the words are set after the build. State 0
  // stands for LengthMode off and state 1 for on.
  KeepLength.States[0].Text = "stretch";
  KeepLength.States[1].Text = "preserve";
  KeepLength.SetState(c.State().Settings.LengthMode ? 1 : 0);
}

}  // namespace VELMOR
