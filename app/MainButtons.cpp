// The side menu's buttons and the options panel's tabs and configuration
// buttons: their construction, looks and callbacks (compare slots, options,
// undo and redo, preview, export, tags, key snap, grid, decibel scale, kick
// length, length mode, the default configuration).
// Thread: ui (SetupButtons on setup, from Construct).
#include <algorithm>
#include <cmath>

#include "app/VelmorThumpkin.h"
#include "colors/ColorManager.h"
#include "engine/DeviceAutomation.h"
#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/ImageManager.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/CursorAnimation.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

void VelmorThumpkin::MakeActiveFill(Button& b) {
  if (b.States.size() < 2) return;
  LinkColor(b.States[1].FillColor, "Menu.MainButton.Active.BG");
}

void VelmorThumpkin::UpdateUndoRedoButtons() {
  const std::pair<Button*, bool> buttons[] = {{&Window.Undo, State.CanUndo()}, {&Window.Redo, State.CanRedo()}};
  for (const auto& [b, can] : buttons) {
    b->Opacity = can ? 1.f : 0.2f;
    b->SetIgnoreMouse(!can);
    b->Redraw();
  }
}

void VelmorThumpkin::RefreshOscillatorDisplays() {
  for (ThumpkinDevice* device : MainChain->GetDevicesOfType<ThumpkinDevice>(ThumpkinDevice::Oscillator))
    if (DeviceFrame* frame = MainChain->FrameOf(device); frame != nullptr && !frame->deviceDraw.Hidden)
      frame->deviceDraw.Redraw();
}

void VelmorThumpkin::UndoStep(bool redo) {
  if (redo)
    State.Redo();
  else
    State.Undo();
  UpdateUndoRedoButtons();
  MainChain->UpdateBounds();
  DesignerChain.UpdateBounds();
}

void VelmorThumpkin::SaveDefaultConfig() { DefaultConfigFile.SaveToFile(); }

void VelmorThumpkin::SetupButtons() {
  MainWindow& w = Window;
  LinkColor(w.MainButtonStyle.FillColor, "Menu.MainButton.BG");
  LinkColor(w.MainButtonStyle.BorderColor, "Menu.MainButton.Border");
  LayoutManager::LayoutRect* menu = w.MenuBorder.Layout.get();
  LayoutManager::LayoutRect* options = w.Options.Layout.get();

  // The logo button and the options panel's page tabs.
  const PlaneStyle logo = Icons.Style("velmor_logo_240.png", 0.7f, true);
  w.ShowOptions.Construct(&mHub, "B:Show_VelmorOptions", -1, nullptr, &logo, menu, true);
  MakeActiveFill(w.ShowOptions);
  w.ShowOptions.SetToolTip("Opens the main menu");
  Plane::Append(w.ShowOptions.RemoteDrawFuncs, [](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g == nullptr || !Logger::IsEnabled()) return;
    DrawTextInRect(*g, IRECT(r.L, r.T, r.L + 0.2f * r.W(), r.T + 0.2f * r.H()), "logging...", DefaultTextStyle());
  });
  Plane::Append(w.ShowOptions.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    SetPresetPanelOpen(!Window.OptionsOpen);
  });
  const PlaneStyle presets = Icons.Style("b_preset.svg", 0.6f);
  w.PresetsTab.Construct(&mHub, "B:S:Presets", -1, nullptr, &presets, options, true);
  const PlaneStyle config = Icons.Style("b_settings.svg", 0.6f);
  w.ConfigTab.Construct(&mHub, "B:S:Config", -1, nullptr, &config, options, true);
  for (Button* tab : {&w.PresetsTab, &w.ConfigTab}) {
    MakeActiveFill(*tab);
    tab->Hide(true);
  }
  Plane::Append(w.PresetsTab.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { SetSidePanelButtons(true); });
  Plane::Append(w.ConfigTab.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { SetSidePanelButtons(false); });

  // The compare slots.
  PlaneStyle slots = w.MainButtonStyle;
  slots.BorderColor.SetLink(&w.PanelStyle.BorderColor);
  slots.BorderWidth = 2.f;
  w.Compare.Construct(&mHub, "StateCompare", -1, nullptr, &slots, menu);
  w.Compare.OnSelect = [this] {
    const int slot = Window.Compare.IndexOf(Window.Compare.Active);
    if (slot < 0) return;
    SlotSelectedByUser();
    State.SelectSlot(slot);
    UpdateUndoRedoButtons();
  };
  w.Compare.OnCopy = [this](StateCompare::State* slot) {
    const int index = Window.Compare.IndexOf(slot);
    if (index >= 0) State.CopyIntoSlot(index);
  };
  State.Settings.ChanSelect = 1;

  // Preview, device list area, velocity, tags, key snap, export, grid.
  const PlaneStyle speaker = Icons.Style("b_speaker.svg", 0.5f);
  w.Speaker.Construct(&mHub, "B:Speaker", -1, nullptr, &speaker, menu, true);
  w.Speaker.SetStateStyles(1, &speaker);
  w.Speaker.SetDblAsSingleClick(true);
  w.Speaker.SetToolTip("Plays the current kick");
  Plane::Append(w.Speaker.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    Playback.RestartPlayback.store(true);
  });
  w.DevicePanel.Construct(&mHub, "P:DevicePanel", -1, nullptr, nullptr, menu, true);
  w.DevicePanel.DrawStyle = false;
  w.DevicePanel.SetIgnoreMouse(true);
  SetupTagsAdjuster(menu);

  const PlaneStyle key = Icons.Style("b_keysnapvert.svg", 0.7f);
  w.KeySnap.Construct(&mHub, "B:KeySnap", -1, nullptr, &key, menu, true);
  MakeActiveFill(w.KeySnap);
  w.KeySnap.SetState(State.Settings.KeySnap ? 1 : 0);
  w.KeySnap.SetToolTip("Key Snapping:<br>- Snaps points or the Pitch Shifter to the closest full note");
  Plane::Append(w.KeySnap.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    SetKeySnap(Window.KeySnap.GetState() != 0);
  });

  SetupExportButton(menu);
  SetupGridButton(menu);
  SetupScaleButton(menu);

  const PlaneStyle undo = Icons.Style("b_undo.svg", 0.65f);
  w.Undo.Construct(&mHub, "B:Undo", -1, nullptr, &undo, menu, true);
  w.Undo.SetStateStyles(1, &undo);
  w.Undo.SetToolTip("Undo");
  const PlaneStyle redo = Icons.Style("b_redo.svg", 0.65f);
  w.Redo.Construct(&mHub, "B:Redo", -1, nullptr, &redo, menu, true);
  w.Redo.SetStateStyles(1, &redo);
  w.Redo.SetToolTip("Redo");
  for (Button* b : {&w.Undo, &w.Redo}) b->SetDblAsSingleClick(true);
  Plane::Append(w.Undo.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { UndoStep(false); });
  Plane::Append(w.Redo.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { UndoStep(true); });

  // The configuration page's two buttons.
  PlaneStyle configButton = w.TextButtonStyle;
  configButton.BorderOn = true;
  configButton.BorderWidth = 0.5f;
  LinkColor(configButton.FillColor, "Options.ConfigBtn.BG");
  LinkColor(configButton.BorderColor, "Options.ConfigBtn.Border");
  LinkColor(configButton.TextColor, "Options.ConfigBtn.Text");
  LayoutManager::LayoutRect* page = w.OptionsConfig.Layout.get();
  configButton.Text = "save as default config";
  configButton.TextSizeFactor = 0.7f;
  w.SaveGlobal.Construct(&mHub, "B:SaveGlobal", -1, nullptr, &configButton, page, true);
  w.SaveGlobal.SetStateStyles(1, &configButton);
  w.SaveGlobal.SetToolTip("Sets the current state of the plugin as the initial state for all future instances");
  configButton.Text = "load default config";
  configButton.TextSizeFactor = 0.6f;
  w.LoadGlobal.Construct(&mHub, "B:LoadGlobal", -1, nullptr, &configButton, page, true);
  w.LoadGlobal.SetStateStyles(1, &configButton);
  configButton.Text = "colour editor";
  configButton.TextSizeFactor = 0.7f;
  w.ColorEditor.Construct(&mHub, "B:ColorEditor", -1, nullptr, &configButton, page, true);
  w.ColorEditor.SetStateStyles(1, &configButton);
  w.ColorEditor.SetToolTip("Opens the colour editor over the plug-in, or closes it");
  for (Button* b : {&w.SaveGlobal, &w.LoadGlobal, &w.ColorEditor}) b->Hide(true);
  Plane::Append(w.ColorEditor.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    if (mHub.Colors != nullptr && mHub.Colors->ToggleEditor) mHub.Colors->ToggleEditor();
  });
  Plane::Append(w.SaveGlobal.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { SaveDefaultConfig(); });
  Plane::Append(w.LoadGlobal.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    ResetToInitRequested = true;
  });

  SetupKickLength(menu);
}

void VelmorThumpkin::SetupKickLength(LayoutManager::LayoutRect* menu) {
  MainWindow& w = Window;
  w.ViewLoop.Construct(2, &mHub, "ViewLoop", -1, nullptr, &w.LengthSelectorStyle, menu);
  w.ViewLoop.Plane.SetToolTip("Sets the current kick's length, either in ms or in beat fraction");
  for (auto& selector : w.ViewLoop.Selectors) {
    if (!selector) continue;
    selector->Plane.SetToolTip("Sets the current kick's length, either in ms or in beat fraction");
    LinkColor(selector->TextColor, "Menu.VL.Text");
    if (VelmorColor* text = SkinColor("Menu.VL.Text")) selector->Plane.Style.TextStyle.mFGColor = text->GetColor();
    LinkColor(selector->Plane.Style.AltTextColor, "Menu.VL.TE.BG");
    LinkColor(selector->Plane.Style.BorderColor, "Menu.VL.TE.Border");
  }
  // The first field in milliseconds, the second in bar fractions.
  for (size_t i = 0; i < w.ViewLoop.Selectors.size(); ++i) {
    if (!w.ViewLoop.Selectors[i]) continue;
    SampleLength& length = w.ViewLoop.Selectors[i]->Length;
    const bool ms = i == 0;
    length.mBarsAllowed = !ms;
    length.mMsAllowed = ms;
    length.mHzAllowed = false;
    length.mNoteAllowed = false;
    length.mUnit = ms ? SampleLength::Milliseconds : SampleLength::Bars;
    length.mMinFraction = Break{1.0, ms ? 512.0 : 32.0};
    length.mMaxFraction = Break{8.0, 1.0};
  }
  w.ViewLoop.SetLength(State.ViewLoop.mLength, SampleLength::Bars, false);
  w.ViewLoop.OnLengthCommit = [this](SampleLengthSelector& selector) {
    const double samples = std::ceil(selector.Length.mLength);
    if (samples == static_cast<double>(MainChain->Chain.SignalLength)) return;
    ViewLoopLengthChanged(selector.Length.mLength);
  };
  PlaneStyle keep = w.MainButtonStyle;
  keep.ContentScale = 1.f;
  keep.TextSizeFactor = 0.8f;
  w.KeepLength.Construct(&mHub, "B:KeepLength", -1, nullptr, &keep, menu, true);
  w.KeepLength.States[0].Text = "stretch";
  w.KeepLength.States[1].Text = "preserve";
  w.KeepLength.SetState(State.Settings.LengthMode ? 1 : 0);
  w.KeepLength.SetToolTip(
      "Length Mode:<br>- Stretch: Stretches the kick into the newly adjusted length<br>- Preserve: Keeps the kick as "
      "is and only extends the workspace length");
}

void VelmorThumpkin::ViewLoopLengthChanged(double samples) {
  const double before = static_cast<double>(MainChain->Chain.SignalLength);
  SetViewLoopLength(samples, SampleLength::Unclassified);
  State.Settings.LengthMode = Window.KeepLength.GetState() != 0;
  const double after = static_cast<double>(MainChain->Chain.SignalLength);
  const double factor = after > 0.0 ? std::trunc(before) / after : 1.0;
  // "preserve": every curve point keeps its time; "stretch": its place.
  for (ThumpkinDevice* device : MainChain->GetListedDevices()) {
    if (State.Settings.LengthMode)
      for (LaneModel* lane : device->lanes)
        if (lane != nullptr) lane->Curve().ScaleTime(factor);
    device->ScaleInTime(State.Settings.LengthMode, factor);
    device->needsUpdate = true;
  }
  MainChain->UpdateAllDataDrawers();
  GlobalPhase.Update();
  RelayoutMainPanels();
  MainChain->Chain.processor.RequestRender();
  CommitState();
}

}  // namespace VELMOR
