// The options table and the debug menu: their rows, converters and click
// targets, and the main object's steps behind them (scaling, zoom options,
// concert pitch, the wheel-zoom settings step).
// Thread: ui.
#include <cmath>

#include "app/VelmorThumpkin.h"
#include "colors/ColorManager.h"
#include "foundation/FolderPrompt.h"
#include "graphics/IGfx.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/DebugDraw.h"
#include "widgets/ToolTips.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

// The row's value plane styled as the table's rows.
void StyleRow(const VarTable::RowPtr& row, VELMOR::Hub* hub, const PlaneStyle& style) {
  // A null row, or a row without a value plane, is left alone, so callers can hand in the result
  // of an Add call directly.
  if (!row || !row->Plane) return;
  // A plane that already stands constructed is not constructed a second time; it only takes the
  // new style.
  if (!row->Plane->Constructed) row->Plane->ConstructIn(hub, row->Name, nullptr);
  row->Plane->Style = style;
  // The folder row does not pass through here and sets the same 0.7 by itself, so the two places
  // must change together to keep the rows alike.
  row->HeightScale = 0.7;
}

}  // namespace

// Fills the styles first, because the table and its rows take them as they are built, then adds
// the rows and leaves the table hidden. Rows are bound to addresses in the settings record, in the
// tuning and in Options, so those objects must outlive the table. The hub's tuning must be set
// before this runs, as its A4 becomes a row.
void VelmorThumpkin::SetupOptionsTable() {
  OptionsTables& o = Options;
  GlobalSettings& s = State.Settings;
  o.TableStyle = Styles.OptionsStyle;
  o.TableStyle.FillOn = false;
  o.TableStyle.TextStyle.mAlign = ikit::igfx::kAlignNear;
  LinkColor(o.TableStyle.FillColor, "Options.BG");
  LinkColor(o.TableStyle.BorderColor, "Options.Border");
  LinkColor(o.TableStyle.TextColor, "Options.Text");
  // The row style is copied only after the table style is complete, so it starts with the fill off
  // and the text aligned near; the links below then give it colours of its own.
  o.RowStyle = o.TableStyle;
  LinkColor(o.RowStyle.FillColor, "Options.Var.BG");
  LinkColor(o.RowStyle.Shade75, "Options.Knob");
  LinkColor(o.RowStyle.Shade150, "Options.Slider");
  LinkColor(o.RowStyle.Shade200, "Options.SwitchOn");

  VarTable& t = o.Options;
  t.Construct(&mHub, "VT:Options", -1, nullptr, &o.TableStyle, Window.OptionsConfig.Layout.get(), true);
  t.DefaultNameFraction = 0.7f;
  t.NameText.mAlign = ikit::igfx::kAlignNear;
  // Every row and one more share the table's height.
  Plane::Append(t.Plane.RemotePreDrawFuncs, [this](IGfx*, IControl*, Plane* p, const IRECT&) {
    VarTable& table = Options.Options;
    const VarTable::Rows* rows = table.GetVars();
    // A table 330 high with ten rows gets a unit of 330 / 11 = 30. A missing row list counts as
    // zero rows, which makes the divisor 1 rather than 0.
    const float unit = OptionsTables::RowHeight(p->Rect().H(), rows != nullptr ? rows->size() : 0);
    // The callback runs before each draw, so the row rectangles are worked out again only when the
    // table's height or the number of rows has changed the unit.
    if (unit != table.UnitLength) {
      table.UnitLength = unit;
      table.UpdateVarRects();
    }
  });

  o.ScalingChanged = [this] { UIScalingChanged(); };
  o.InvertZoomChanged = [this] { InvertZoomChanged(); };
  o.WheelZoomChanged = [this] { WheelZoomSettingsStep(); };
  o.PitchChanged = [this] {
    // The pitch row edits the tuning's A4 and not the settings record, so the record has to be
    // brought up to date here or it would keep the old pitch.
    State.Settings.ConcertPitch = mHub.Tune->A4;
    if (MainChain) MainChain->Chain.processor.RequestRender();
  };
  o.TooltipsChanged = [this] {
    if (mHub.Tips != nullptr) mHub.Tips->Enabled = State.Settings.ShowToolTips;
  };

  VarTable::RowPtr row = t.AddFloatVar("UI Scaling", &s.UIScaling, 1.0, 1.5, 1.25, 0);
  VarChanger& scaling = row->Variable->Changer;
  // The record holds a factor while the row shows per cent: the first function turns a shown 125
  // into 1.25, the second turns 1.25 back into 125. They must stay inverse to each other, and the
  // limits here are in shown units.
  scaling.SetRange(100.0, 150.0, 125.0, 0, 300, [](double shown) { return shown / 100.0; },
                   [](double value) { return value * 100.0; });
  scaling.SetClickTarget(&o.ScalingChanged, true);
  scaling.NotifyWhileDragging = true;
  scaling.SnapOnDrag = false;
  row->Variable->UnitText = "%";
  StyleRow(row, &mHub, o.RowStyle);

  row = t.AddBoolVar("Tooltips", &s.ShowToolTips);
  row->Variable->Changer.SetClickTarget(&o.TooltipsChanged, true);
  StyleRow(row, &mHub, o.RowStyle);
  StyleRow(t.AddBoolVar("save window size in plugin state", &s.LoadPlugWindowSizeFromPluginState), &mHub,
           o.RowStyle);
  row = t.AddBoolVar("Invert Zoom", &s.InvertZoom);
  row->Variable->Changer.SetClickTarget(&o.InvertZoomChanged, true);
  StyleRow(row, &mHub, o.RowStyle);
  row = t.AddBoolVar("MouseWheel Zoom", &s.MouseWheelZoom);
  row->Variable->Changer.SetClickTarget(&o.WheelZoomChanged, true);
  StyleRow(row, &mHub, o.RowStyle);
  row = t.AddIntVar("MouseWheel Zoom Speed", &s.MouseWheelZoomSpeed, 1.0, 100.0, 50.0, 0);
  // The speed row shares its target with the on/off row, since one step passes both values on to
  // the devices.
  row->Variable->Changer.SetClickTarget(&o.WheelZoomChanged, true);
  // Kept so that WheelZoomSettingsStep can hide the row later; the weak reference does not keep
  // the row alive.
  o.ZoomSpeedRow = row;
  StyleRow(row, &mHub, o.RowStyle);

  row = t.AddDoubleVar("Concert Pitch", &mHub.Tune->A4, 400.0, 500.0, 440.0, 2);
  VarChanger& pitch = row->Variable->Changer;
  pitch.SetClickTarget(&o.PitchChanged, true);
  pitch.SnapOnDrag = true;  // dragging moves in whole hertz; typed values keep two decimals
  pitch.SnapDecimals = 0;
  StyleRow(row, &mHub, o.RowStyle);
  StyleRow(t.AddBoolVar("Advanced Device Oscillogram handling", &s.AdvancedOscViews), &mHub, o.RowStyle);

  // The sample browser's default folder: shown as its path; a press asks
  // for another one.
  if (s.DefaultSampleBrowserPath.empty()) s.DefaultSampleBrowserPath = PathText(DocumentsFolder());
  Plane& folder = *o.DefaultFolder;
  folder.Construct(&mHub, "PL:DefaultSampleBrowserPath");
  folder.DrawStyle = false;
  Plane::Append(folder.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g == nullptr) return;
    ikit::igfx::IText text = DefaultTextStyle();
    text.mFGColor = Options.TableStyle.TextColor.GetColor();
    text.mAlign = ikit::igfx::kAlignNear;
    DrawTextInRect(*g, r, State.Settings.DefaultSampleBrowserPath, text, nullptr, 0.7f);
  });
  Plane::Append(folder.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    // Both button flags are cleared before the prompt opens, so the hub does not go on counting a
    // button as held while the prompt is up.
    mHub.MouseMod.L = mHub.MouseMod.R = false;
    IGfx* g = mHub.Graphics();
    if (g == nullptr) return;
    const Path chosen = PromptForFolder(*g);
    // An empty result leaves the stored folder as it was.
    if (!chosen.empty()) State.Settings.DefaultSampleBrowserPath = PathText(chosen);
  });
  Plane::Append(folder.RemoteMouseOverFuncs,
                [this](IControl*, Plane* p, const IRECT&, float x, float y, const IMouseMod&) {
                  if (InsideInclusive(p->Rect(), x, y) && mHub.ToolTipCallback)
                    mHub.ToolTipCallback(p->Rect(), State.Settings.DefaultSampleBrowserPath);
                });
  row = t.AddVariable("Default Sample Browser Folder", o.DefaultFolder, -1, nullptr, false);
  row->ValueRow = true;
  row->HeightScale = 0.7;

  // The sample browser's length adaption for new samplers.
  row = t.AddIntVar("Default Sample Length Adaption", &s.DefaultSampleLengthAdaption, 0.0, 2.0, 0.0, 0);
  row->Variable->Changer.CustomText = [](double v) -> std::string {
    // The position in this list is the number kept in the settings: 0 is Keep, 1 is Extend, 2 is
    // Fit. Reordering the names would change the meaning of stored values.
    static const char* const kChoices[] = {"Keep", "Extend", "Fit"};
    const int i = static_cast<int>(std::lround(v));
    // A value that rounds to something outside 0 to 2 is shown as Keep, so the list is not read
    // past its ends.
    return i >= 0 && i <= 2 ? kChoices[i] : "Keep";
  };
  row->Variable->Changer.TextEntryEnabled = false;
  StyleRow(row, &mHub, o.RowStyle);
  t.Plane.Hide(true);
  // A loaded state's zoom options reach the view ports and the table.
  State.hooks.ZoomOptionsChanged = [this] {
    // Each step covers something the other leaves out: the first sets the view ports' inversion,
    // the second their wheel zoom and the speed row. Both also pass the full zoom options to the
    // devices.
    InvertZoomChanged();
    WheelZoomSettingsStep();
  };
}

void VelmorThumpkin::ShowOptionsTable(bool shown) {
  IGfx* g = mAttached ? mHub.Graphics() : nullptr;
  Plane& table = Options.Options.Plane;
  table.Hide(!shown);
  // Without an open editor only the hidden flag changes; attaching and removing need the graphics.
  if (g == nullptr) return;
  // The control pointer tells whether the table is attached, so repeating a call with the same
  // value neither attaches nor removes it twice.
  if (shown && table.Control == nullptr) {
    table.Attach(g, ZI[ZIndexes::kOptions].Index());
    Options.Options.UpdateVarRects();
  } else if (!shown && table.Control != nullptr) {
    table.Remove(g);
  }
}

void VelmorThumpkin::SetupDebugMenu() {
  OptionsTables& o = Options;
  const IRECT content = ContentRect();
  // A small strip on the bottom edge: content of 1000 by 800 gives 800 to 850 across and 780 to
  // 800 down.
  const IRECT r(0.8f * content.W(), 0.975f * content.H(), 0.85f * content.W(), content.H());
  VarTable& d = o.DebugMenu;
  d.Construct(&mHub, "VT:DebugMenu", -1, &r, nullptr, mHub.Master->GetContentRect(), true);
  d.Bridge.Horizontal = true;
  d.AddBoolVar("D", &DebugDrawSwitch);
  o.OpenColorEditor = [this] {
    ColorManager* colors = mHub.Colors;
    if (colors == nullptr || mHub.Graphics() == nullptr) return;
    // While the colour editor is open a click asks it to refresh, and the toggle is left for
    // opening it.
    if (colors->EditorOpen())
      colors->RefreshRequest = true;
    else if (colors->ToggleEditor)
      colors->ToggleEditor();
  };
  o.ToggleLayoutControl = [this] {
    if (mHub.Layout != nullptr) mHub.Layout->ToggleControl();
    Window.LayoutControl.Redraw();
  };
  d.AddActionVar("E", &o.OpenColorEditor);
  d.AddActionVar("LM", &o.ToggleLayoutControl);
  o.DebugTable.Construct(&mHub, "VT:DebugTable", -1, nullptr, nullptr, nullptr, true);
  o.DebugTable.Plane.Hide(!DebugDrawSwitch);
}

void VelmorThumpkin::UIScalingChanged() {
  if (mHub.Tips != nullptr) mHub.Tips->TextScale = State.Settings.UIScaling;
  OnEditorResize();
}

void VelmorThumpkin::InvertZoomChanged() {
  for (ViewPort* vp : {&CDCVP, &WTDVP}) vp->Data.InvertZoom = State.Settings.InvertZoom;
  ApplyZoomOptionsToDevices();
}

void VelmorThumpkin::ApplyZoomOptionsToDevices() {
  const GlobalSettings& s = State.Settings;
  // Both chains must exist by the time this runs.
  for (DeviceManager* chain : {MainChain.get(), &DesignerChain}) {
    // The chain's options are written before its frames are told, because ApplyZoomOptions is
    // handed no values. Devices without a frame are passed over.
    chain->Screen.Zoom = {s.InvertZoom, s.MouseWheelZoom, s.MouseWheelZoomSpeed};
    for (ThumpkinDevice* device : chain->GetAllDevices())
      if (DeviceFrame* frame = chain->FrameOf(device)) frame->ApplyZoomOptions();
  }
}

void VelmorThumpkin::WheelZoomSettingsStep() {
  const GlobalSettings& s = State.Settings;
  for (ViewPort* vp : {&CDCVP, &WTDVP}) vp->Data.WheelZoom = s.MouseWheelZoom;
  ApplyZoomOptionsToDevices();
  // Once the row is gone, or before it has been added, the lock gives null and only the row's part
  // is skipped.
  if (auto row = Options.ZoomSpeedRow.lock()) {
    // The rows are laid out again only when the visibility flips, so a change of speed alone
    // leaves the layout as it is.
    if (row->Hidden != !s.MouseWheelZoom) {
      row->Hidden = !s.MouseWheelZoom;
      Options.Options.UpdateVarRects();
    }
  }
  Options.Options.Plane.Redraw();
}

}  // namespace VELMOR
