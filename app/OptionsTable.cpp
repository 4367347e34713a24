// The options page's tables: their rows, converters and click targets; and
// the main object's steps behind them (scaling, zoom options, the wheel-zoom
// settings step).
// Thread: ui.
#include "app/OptionsTable.h"

#include <cmath>

#include "app/VelmorThumpkin.h"
#include "colors/ColorManager.h"
#include "foundation/FolderPrompt.h"
#include "graphics/IGfx.h"
#include "planes/PlaneRows.h"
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
  // Rows without a plane are left alone. A plane not yet constructed is constructed under the
  // row's name first and then takes the style.
  if (!row || !row->Plane) return;
  if (!row->Plane->Constructed) row->Plane->ConstructIn(hub, row->Name, nullptr);
  row->Plane->Style = style;
  row->HeightScale = 0.7;
}

// One row of the options table: how the table adds it, the follow-up step
// a change runs (none: the row only edits its setting), what it does beyond
// its kind, whether it takes the rows' style (the folder row draws its own)
// and whether the part keeps it.
struct OptionRow {
  std::function<VarTable::RowPtr(VarTable&)> add;
  // Points at a member of the part, not at a local function: the row's changer is given this
  // address and uses it after the array of rows is gone.
  std::function<void()>* clicked = nullptr;
  std::function<void(VarTable::Var&)> tune = nullptr;
  bool styled = true;
  // The kept pointer is weak, so it does not prolong the row's life; whoever uses it must lock it
  // and handle null.
  std::weak_ptr<VarTable::Var>* kept = nullptr;  // where the part keeps the row
};

}  // namespace

void OptionsTables::Construct(LayoutManager::LayoutRect* page, Links links) {
  mLinks = std::move(links);
  // The lambdas below capture c by reference, which binds to mContext itself and not to this local
  // name, so they stay valid after Construct returns.
  const EditorContext& c = mContext;
  Hub* hub = &c.Hub;
  TableStyle = c.Styles.OptionsStyle;
  TableStyle.FillOn = false;
  TableStyle.TextStyle.mAlign = ikit::igfx::kAlignNear;
  c.LinkColor(TableStyle.FillColor, "Options.BG");
  c.LinkColor(TableStyle.BorderColor, "Options.Border");
  c.LinkColor(TableStyle.TextColor, "Options.Text");
  // Copied once the table's style is complete, so the rows begin with its settings; the links that
  // follow give them their own fill and shades.
  RowStyle = TableStyle;
  c.LinkColor(RowStyle.FillColor, "Options.Var.BG");
  c.LinkColor(RowStyle.Shade75, "Options.Knob");
  c.LinkColor(RowStyle.Shade150, "Options.Slider");
  c.LinkColor(RowStyle.Shade200, "Options.SwitchOn");

  VarTable& t = Options;
  t.Construct(hub, "VT:Options", -1, nullptr, &TableStyle, page, true);
  t.DefaultNameFraction = 0.7f;
  t.NameText.mAlign = ikit::igfx::kAlignNear;
  // Every row and one more share the table's height.
  Plane::Append(t.Plane.RemotePreDrawFuncs, [this](IGfx*, IControl*, Plane* p, const IRECT&) {
    // With ten rows the height is shared by eleven: 440 pixels give 40 each. This runs before the
    // table draws, so the rows are laid out again only when that height changes.
    const VarTable::Rows* rows = Options.GetVars();
    const float unit = RowHeight(p->Rect().H(), rows != nullptr ? rows->size() : 0);
    if (unit != Options.UnitLength) {
      Options.UnitLength = unit;
      Options.UpdateVarRects();
    }
  });

  ScalingChanged = [this] { mLinks.ScalingChanged(); };
  InvertZoomChanged = [this] { mLinks.InvertZoomChanged(); };
  WheelZoomChanged = [this] { mLinks.WheelZoomChanged(); };
  // The row edits the hub's tuning directly; this copies it into the settings, then asks the main
  // chain, if there is one, to render again.
  PitchChanged = [&c] {
    c.State().Settings.ConcertPitch = c.Hub.Tune->A4;
    if (DeviceManager* main = c.MainChain()) main->Chain.processor.RequestRender();
  };
  TooltipsChanged = [&c] {
    if (c.Hub.Tips != nullptr) c.Hub.Tips->Enabled = c.State().Settings.ShowToolTips;
  };

  // The folder plane is built first because AddOptionRows hands it to the table as a row's value.
  BuildFolder();
  AddOptionRows();
  t.Plane.Hide(true);
  // A loaded state's zoom options reach the view ports and the table.
  c.State().hooks.ZoomOptionsChanged = [this] {
    mLinks.InvertZoomChanged();
    mLinks.WheelZoomChanged();
  };
}

void OptionsTables::BuildFolder() {
  const EditorContext& c = mContext;
  Hub* hub = &c.Hub;
  // The callbacks keep a reference to the settings and read the path when they run, so the next
  // draw or tooltip shows a newly chosen folder.
  GlobalSettings& s = c.State().Settings;
  // The sample browser's default folder (the core's start: the Documents
  // folder): shown as its path; a press asks for another one.
  const PlaneRow folder[] = {
      {.plane = *DefaultFolder,
       .key = "PL:DefaultSampleBrowserPath",
       .parent = nullptr,
       .flags = PlaneRow::kNoStyle | PlaneRow::kOwnPlace,
       .draw =
           [this, &s](IGfx* g, IControl*, Plane*, const IRECT& r) {
             if (g == nullptr) return;
             ikit::igfx::IText text = DefaultTextStyle();
             text.mFGColor = TableStyle.TextColor.GetColor();
             text.mAlign = ikit::igfx::kAlignNear;
             DrawTextInRect(*g, r, s.DefaultSampleBrowserPath, text, nullptr, 0.7f);
           },
       .press =
           [&c, &s](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
             // The buttons are marked as up before the prompt opens, since a release made over the
             // dialog may not reach this plane and would leave them marked as down.
             c.Hub.MouseMod.L = c.Hub.MouseMod.R = false;
             IGfx* g = c.Hub.Graphics();
             if (g == nullptr) return;
             const Path chosen = PromptForFolder(*g);
             // An empty path means no folder was chosen, and the old setting stays.
             if (!chosen.empty()) s.DefaultSampleBrowserPath = PathText(chosen);
           }},
  };
  BuildPlanes(hub, folder);
  Plane::Append(DefaultFolder->RemoteMouseOverFuncs,
                [&c, &s](IControl*, Plane* p, const IRECT&, float x, float y, const IMouseMod&) {
                  if (InsideInclusive(p->Rect(), x, y) && c.Hub.ToolTipCallback)
                    c.Hub.ToolTipCallback(p->Rect(), s.DefaultSampleBrowserPath);
                });
}

void OptionsTables::AddOptionRows() {
  Hub* hub = &mContext.Hub;
  GlobalSettings& s = mContext.State().Settings;
  VarTable& t = Options;
  const OptionRow rows[] = {
      {.add = [&s](VarTable& t) { return t.AddFloatVar("UI Scaling", &s.UIScaling, 1.0, 1.5, 1.25, 0); },
       .clicked = &ScalingChanged,
       .tune =
           [](VarTable::Var& row) {
             // The setting is a factor but is shown in percent, so the limits are in percent and
             // the converters divide and multiply by 100: 1.25 reads as 125, and an entry of 150
             // stores 1.5.
             VarChanger& scaling = row.Variable->Changer;
             scaling.SetRange(
                 100.0, 150.0, 125.0, 0, 300, [](double shown) { return shown / 100.0; },
                 [](double value) { return value * 100.0; });
             scaling.NotifyWhileDragging = true;
             scaling.SnapOnDrag = false;
             row.Variable->UnitText = "%";
           }},
      {.add = [&s](VarTable& t) { return t.AddBoolVar("Tooltips", &s.ShowToolTips); }, .clicked = &TooltipsChanged},
      {.add =
           [&s](VarTable& t) {
             return t.AddBoolVar("save window size in plugin state", &s.LoadPlugWindowSizeFromPluginState);
           }},
      {.add = [&s](VarTable& t) { return t.AddBoolVar("Invert Zoom", &s.InvertZoom); }, .clicked = &InvertZoomChanged},
      {.add = [&s](VarTable& t) { return t.AddBoolVar("MouseWheel Zoom", &s.MouseWheelZoom); },
       .clicked = &WheelZoomChanged},
      {.add =
           [&s](VarTable& t) {
             // This row is kept so that FollowWheelZoom can hide it while wheel zoom is off.
             return t.AddIntVar("MouseWheel Zoom Speed", &s.MouseWheelZoomSpeed, 1.0, 100.0, 50.0, 0);
           },
       .clicked = &WheelZoomChanged,
       .kept = &ZoomSpeedRow},
      {.add = [hub](VarTable& t) { return t.AddDoubleVar("Concert Pitch", &hub->Tune->A4, 400.0, 500.0, 440.0, 2); },
       .clicked = &PitchChanged,
       .tune =
           [](VarTable::Var& row) {
             // Dragging moves in whole hertz; typed values keep two decimals.
             row.Variable->Changer.SnapOnDrag = true;
             row.Variable->Changer.SnapDecimals = 0;
           }},
      {.add = [&s](VarTable& t) { return t.AddBoolVar("Advanced Device Oscillogram handling", &s.AdvancedOscViews); }},
      {.add =
           [this](VarTable& t) {
             return t.AddVariable("Default Sample Browser Folder", DefaultFolder, -1, nullptr, false);
           },
       .tune =
           [](VarTable::Var& row) {
             // StyleRow is skipped for this row, so the height it gives the others is set here.
             row.ValueRow = true;
             row.HeightScale = 0.7;
           },
       .styled = false},
      // The sample browser's length adaption for new samplers.
      {.add =
           [&s](VarTable& t) {
             return t.AddIntVar("Default Sample Length Adaption", &s.DefaultSampleLengthAdaption, 0.0, 2.0, 0.0, 0);
           },
       .tune =
           [](VarTable::Var& row) {
             // A number is stored and a word is shown: 0 is Keep, 1 Extend, 2 Fit. Rounding comes
             // first, so 1.6 reads as Fit, and anything outside 0 to 2 falls back to Keep.
             row.Variable->Changer.CustomText = [](double v) -> std::string {
               static const char* const kChoices[] = {"Keep", "Extend", "Fit"};
               const int i = static_cast<int>(std::lround(v));
               return i >= 0 && i <= 2 ? kChoices[i] : "Keep";
             };
             row.Variable->Changer.TextEntryEnabled = false;
           }},
  };
  // Tuning runs before the style, so StyleRow has the last word on a styled row's height. A row
  // with a tuning step or a follow-up is dereferenced, so its add must not return null.
  for (const OptionRow& option : rows) {
    const VarTable::RowPtr row = option.add(t);
    if (option.tune) option.tune(*row);
    if (option.clicked != nullptr) row->Variable->Changer.SetClickTarget(option.clicked, true);
    if (option.styled) StyleRow(row, hub, RowStyle);
    if (option.kept != nullptr) *option.kept = row;
  }
}

// The hidden flag is set even without graphics. Control tells whether the table is attached, so
// repeated calls with the same state neither attach nor remove it twice.
void OptionsTables::Show(IGfx* g, bool shown, int zIndex) {
  Plane& table = Options.Plane;
  table.Hide(!shown);
  if (g == nullptr) return;
  if (shown && table.Control == nullptr) {
    table.Attach(g, zIndex);
    Options.UpdateVarRects();
  } else if (!shown && table.Control != nullptr) {
    table.Remove(g);
  }
}

// The hub's master must exist by now, as its content rectangle is read here.
void OptionsTables::ConstructDebugMenu(const IRECT& r) {
  const EditorContext& c = mContext;
  VarTable& d = DebugMenu;
  d.Construct(&c.Hub, "VT:DebugMenu", -1, &r, nullptr, c.Hub.Master->GetContentRect(), true);
  d.Bridge.Horizontal = true;
  d.AddBoolVar("D", &DebugDrawSwitch);
  OpenColorEditor = [&c] {
    ColorManager* colors = c.Hub.Colors;
    if (colors == nullptr || c.Hub.Graphics() == nullptr) return;
    // With the editor open this asks for a refresh; only when it is closed is the editor toggled,
    // so the button does not close an open one.
    if (colors->EditorOpen())
      colors->RefreshRequest = true;
    else if (colors->ToggleEditor)
      colors->ToggleEditor();
  };
  ToggleLayoutControl = [this] {
    if (mContext.Hub.Layout != nullptr) mContext.Hub.Layout->ToggleControl();
    mLinks.LayoutControlToggled();
  };
  d.AddActionVar("E", &OpenColorEditor);
  d.AddActionVar("LM", &ToggleLayoutControl);
  DebugTable.Construct(&c.Hub, "VT:DebugTable", -1, nullptr, nullptr, nullptr, true);
  DebugTable.Plane.Hide(!DebugDrawSwitch);
}

void OptionsTables::FollowWheelZoom() {
  const bool wheelZoom = mContext.State().Settings.MouseWheelZoom;
  // The rectangles are recomputed only when the row's state changes: with wheel zoom off and the
  // row still visible, Hidden becomes true and the table is laid out again. If the row is gone,
  // only the redraw is left.
  if (auto row = ZoomSpeedRow.lock()) {
    if (row->Hidden != !wheelZoom) {
      row->Hidden = !wheelZoom;
      Options.UpdateVarRects();
    }
  }
  Options.Plane.Redraw();
}

void VelmorThumpkin::UIScalingChanged() {
  // UIScaling is the factor, not the percent its row shows: 125 % sets a text scale of 1.25.
  if (mHub.Tips != nullptr) mHub.Tips->TextScale = Core.State.Settings.UIScaling;
  OnEditorResize();
}

void VelmorThumpkin::InvertZoomChanged() {
  for (ViewPort* vp : {&CDCVP, &WTDVP}) vp->Data.InvertZoom = Core.State.Settings.InvertZoom;
  ApplyZoomOptionsToDevices();
}

void VelmorThumpkin::ApplyZoomOptionsToDevices() {
  const GlobalSettings& s = Core.State.Settings;
  for (DeviceManager* chain : {MainChain.get(), &DesignerChain}) {
    // The chain's own copy is written before its frames are told to apply the options. A device
    // without a frame is skipped.
    chain->Screen.Zoom = {s.InvertZoom, s.MouseWheelZoom, s.MouseWheelZoomSpeed};
    for (ThumpkinDevice* device : chain->GetAllDevices())
      if (DeviceFrame* frame = chain->FrameOf(device)) frame->ApplyZoomOptions();
  }
}

void VelmorThumpkin::WheelZoomSettingsStep() {
  const GlobalSettings& s = Core.State.Settings;
  // The view ports take only the on/off option here; the wheel speed is passed on to the device
  // chains. FollowWheelZoom comes last and matches the speed row to the new setting.
  for (ViewPort* vp : {&CDCVP, &WTDVP}) vp->Data.WheelZoom = s.MouseWheelZoom;
  ApplyZoomOptionsToDevices();
  Options.FollowWheelZoom();
}

}  // namespace VELMOR
