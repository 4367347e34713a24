// The conversion's settings panel and status overlay.
// Thread: ui (see SampleToDevicesPanels.h).
#include "convert/SampleToDevicesPanels.h"

#include <algorithm>
#include <cmath>

#include "convert/SampleToDevices.h"
#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/TextDrawing.h"
#include "planes/Variable.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IPattern;

namespace {

// Semitone number of a frequency, twelve per octave, counted so that the reference A is 69: at 440
// Hz the base is 440 / 32 = 13.75 Hz, and 440 Hz gives 12 * log2(32) + 9 = 69. The frequency must
// be above zero for the logarithm to be finite.
double SplitKey(double hz, double referenceA4) { return 12.0 * std::log2(hz / (referenceA4 / 32.0)) + 9.0; }

const IColor kStatusBoxFill(255, 0x1b, 0x0f, 0x38);
constexpr const char* kFinishIcon = "../../../../VelmorClasses/img/b_finish.svg";

// The row's caption share (0: the table's) and height.
void ShapeRow(const VarTable::RowPtr& row, float caption, double height) {
  // A null row is accepted, so callers can pass on whatever the table returned without testing it
  // first.
  if (!row) return;
  if (caption > 0.f) {
    // The share and its flag are set together. With a caption of 0 both stay untouched and the row
    // follows the table's default share.
    row->NameFraction = caption;
    row->OwnNameFraction = true;
  }
  row->Length = height;
}

// The handler is held by pointer and tested at the moment of the change, so it may be assigned,
// replaced or emptied after the rows are built. The function object itself must outlive the row.
void NotifyOnChange(const VarTable::RowPtr& row, std::function<void()>* call) {
  if (row && row->Variable)
    row->Variable->Changer.OnChange = [call] {
      if (*call) (*call)();
    };
}

// A curve setting refits the new curves while it is dragged: every step
// asks for it (the idle tick refits once, however many steps came since),
// and the end of the drag asks again.
void NotifyWhileDragging(const VarTable::RowPtr& row, std::function<void()>* call) {
  if (!row || !row->Variable) return;
  VarChanger& c = row->Variable->Changer;
  c.NotifyWhileDragging = true;
  c.SetClickTarget(call, true);
}

}  // namespace

// Maps a frequency to a slider position that is linear in semitones. Each semitone owns a cell of
// width 1 / (hi - lo) and its position is the middle of that cell, hence the extra 1.0 on the
// upper key and the half cell added at the end. The lowest frequency lands at 0.5 / (hi - lo), the
// highest at 1 - 0.5 / (hi - lo), and a tone two octaves above the lowest at 24.5 / (hi - lo).
double SplitFrequencyToPosition(double hz, double referenceA4) {
  const double lo = SplitKey(SampleToDevicesSettingsGUI::kSplitLowHz, referenceA4);
  const double hi = SplitKey(SampleToDevicesSettingsGUI::kSplitHighHz, referenceA4) + 1.0;
  return (SplitKey(hz, referenceA4) - lo) / (hi - lo) + 0.5 / std::fabs(hi - lo);
}

// Exact inverse of SplitFrequencyToPosition: it scales the position back to a key, takes off the
// half cell, then undoes the 9 and the logarithm of SplitKey. A change to the offsets or limits in
// one function has to be made in the other, or a value shifts on every round trip.
double SplitPositionToFrequency(double position, double referenceA4) {
  const double lo = SplitKey(SampleToDevicesSettingsGUI::kSplitLowHz, referenceA4);
  const double hi = SplitKey(SampleToDevicesSettingsGUI::kSplitHighHz, referenceA4) + 1.0;
  return referenceA4 / 32.0 * std::pow(2.0, ((hi - lo) * position + lo - 0.5 - 9.0) / 12.0);
}

// ---- Settings panel -------------------------------------------------------------

void SampleToDevicesSettingsGUI::Construct(VELMOR::Hub* hub, SampleToDevices* owner) {
  // Hub and Owner have to be set before the rows are built: the Add functions dereference Owner
  // without a test, and the finish row constructs its button with Hub.
  Hub = hub;
  Owner = owner;
  Background.Construct(hub, "SampleToDevicesGUI");
  Background.SetIgnoreMouse(true);
  Background.Style.CornerRadius = 0.1f;
  Background.Style.FillBlend.mWeight = 0.7f;
  Background.Style.FillColor = VelmorColor(IColor(255, 0x18, 0x14, 0x33));  // "UI.STD.Panel.BG"
  // Fills the panel's rounded shape with Backing ahead of the plane's own drawing, whose fill has
  // a weight of only 0.7. The radius comes from the same style, so both shapes share their
  // corners.
  Plane::Append(Background.RemotePreDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g == nullptr) return;
    const float radius = Background.Style.RadiusFor(r);
    g->PathClear();
    PathRoundedRect(*g, r, radius, radius, radius, radius);
    g->PathFill(OrientedColor(Backing, r));
  });
  Table.Construct(hub, "SampleToDevices:VT_Settings", -1, nullptr, &Background.Style, nullptr, false);
  ConstructSettings();
  Plane::Append(Background.RemoteOnResizeFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) { Layout(); });
}

// SplitFrequency holds a slider position once the rows exist, so code that needs hertz goes
// through this pair of accessors. Without an owner the reference falls back to 440 Hz.
double SampleToDevicesSettingsGUI::SplitHz() const {
  return SplitPositionToFrequency(SplitFrequency, Owner != nullptr ? Owner->Main.ReferenceA4() : 440.0);
}

void SampleToDevicesSettingsGUI::SetSplitHz(double hz) {
  SplitFrequency = SplitFrequencyToPosition(hz, Owner != nullptr ? Owner->Main.ReferenceA4() : 440.0);
}

// Builds the rows in the order they appear in the panel, then styles them. The finish row is left
// out of the style loop and keeps the button's own styles.
void SampleToDevicesSettingsGUI::ConstructSettings() {
  Table.Plane.Style.FillOn = false;
  Table.DefaultNameFraction = 2.f / 3.f;
  AddSampleRows();
  AddSmoothingRows();
  AddWaveTableRows();
  AddFinishRow();
  // Every value row starts from a copy of the table's style.
  for (const VarTable::RowPtr& row : {AddSampleRow, SplitFrequencyRow, SmoothPitchRow, PitchPrecisionRow,
                                      SmoothEnvelopeRow, EnvelopePrecisionRow, BuildWaveTableRow, MaxWavesRow}) {
    if (!row || !row->Variable) continue;
    if (!row->Variable->Constructed) row->Variable->ConstructIn(Hub, row->Name, nullptr);
    row->Variable->Style = Table.Plane.Style;
  }
  // Has to follow the style loop: the dimming lives in each row's Style, and copying the table's
  // style afterwards would wipe it out.
  UpdateEnabledRows();
}

void SampleToDevicesSettingsGUI::AddSpacer(double height) {
  if (VarTable::RowPtr row = Table.AddEmptyVar(1.f, 1.f)) row->Length = height;
}

void SampleToDevicesSettingsGUI::AddSampleRows() {
  SampleToDevices& o = *Owner;
  AddSampleRow = Table.AddBoolVar("Sample", &o.AddSample);
  ShapeRow(AddSampleRow, 0.f, 0.72);
  NotifyOnChange(AddSampleRow, &o.OnAddSampleChanged);
  if (AddSampleRow && AddSampleRow->Variable)
    AddSampleRow->Variable->SetToolTip(
        "Use Sample:<br>- On: Recreates the audio using an OSC + SAMPLE<br>- Off: Recreates the audio using an OSC");

  const double a4 = o.Main.ReferenceA4();
  // The member changes its unit here, from hertz to slider position. The function may therefore
  // run only once per panel; a second pass would take the position for a frequency.
  const double splitHz = SplitFrequency;  // the constructor's value, in Hz
  SplitFrequency = SplitFrequencyToPosition(splitHz, a4);
  SplitFrequencyRow = Table.AddDoubleVar("Split Freq", &SplitFrequency, kSplitLowHz, kSplitHighHz, 0.5, 2);
  if (SplitFrequencyRow && SplitFrequencyRow->Variable) {
    VarChanger& c = SplitFrequencyRow->Variable->Changer;
    // The row's own default is 0.5 Hz, which the range raises to 50 Hz (the
    // conversion's reset value, 200 Hz, is set apart from it).
    c.SetRange(kSplitLowHz, kSplitHighHz, 0.5, 2, 300,
               [a4](double hz) { return SplitFrequencyToPosition(hz, a4); },
               [a4](double p) { return SplitPositionToFrequency(p, a4); });
    c.SnapOnDrag = false;
    // Sets the starting frequency while OnChange is still unassigned, so building the panel
    // neither reports a split change nor marks the source sampler as changed.
    c.SetValue(splitHz, true);
    // Every drag step asks the EQs to follow (the idle tick retunes them
    // once, however many steps came since); a finished drag or a typed
    // value also marks the source sampler changed (a render and an undo
    // step).
    c.NotifyWhileDragging = true;
    c.SetClickTarget(&o.OnSplitFrequencyChanged, true);
    // Capturing the owner by reference relies on the settings panel being a member of that owner,
    // which cannot be copied.
    c.OnChange = [&o] {
      if (o.OnSplitFrequencyChanged) o.OnSplitFrequencyChanged();
      o.MarkSourceChanged();
    };
    SplitFrequencyRow->Variable->SetToolTip("Split Freq:<br>Sets the cutoff frequency for the OSC and Sample");
  }
  ShapeRow(SplitFrequencyRow, 0.5f, 0.6);
  AddSpacer(0.5);
}

void SampleToDevicesSettingsGUI::AddSmoothingRows() {
  SampleToDevices& o = *Owner;
  SmoothPitchRow = Table.AddBoolVar("Smooth PITCH", &o.SmoothPitch);
  ShapeRow(SmoothPitchRow, 0.7f, 0.6);
  NotifyOnChange(SmoothPitchRow, &o.OnSmoothingChanged);
  // The current value doubles as the row's default, so the default is whatever PitchPrecision
  // holds when the panel is built (0.002 from the initializer). The envelope amount below works
  // the same way, with 0.005.
  PitchPrecisionRow = Table.AddFloatVar("Amount", &o.PitchPrecision, 0.001, 0.02, o.PitchPrecision, 3);
  ShapeRow(PitchPrecisionRow, 0.5f, 0.6);
  NotifyOnChange(PitchPrecisionRow, &o.OnCurveSettingChanged);
  NotifyWhileDragging(PitchPrecisionRow, &o.OnCurveSettingChanged);
  if (PitchPrecisionRow && PitchPrecisionRow->Variable) PitchPrecisionRow->Variable->Changer.SnapOnDrag = false;
  AddSpacer(0.125);

  SmoothEnvelopeRow = Table.AddBoolVar("Smooth ENV", &o.SmoothEnvelope);
  ShapeRow(SmoothEnvelopeRow, 0.7f, 0.6);
  NotifyOnChange(SmoothEnvelopeRow, &o.OnSmoothingChanged);
  EnvelopePrecisionRow = Table.AddFloatVar("Amount", &o.EnvelopePrecision, 0.001, 0.1, o.EnvelopePrecision, 3);
  ShapeRow(EnvelopePrecisionRow, 0.5f, 0.6);
  NotifyOnChange(EnvelopePrecisionRow, &o.OnCurveSettingChanged);
  NotifyWhileDragging(EnvelopePrecisionRow, &o.OnCurveSettingChanged);
  if (EnvelopePrecisionRow && EnvelopePrecisionRow->Variable)
    EnvelopePrecisionRow->Variable->Changer.SnapOnDrag = false;
  // A press on an "Amount" row selects the curve's device in the chain.
  const auto selectOnPress = [](const VarTable::RowPtr& row, std::function<void()> select) {
    if (!row || !row->Variable) return;
    // Appended to the row's mouse-down handlers, not assigned, so handlers already there keep
    // working. Before a run has made the device, the press selects nothing, because SelectCreated
    // checks that it is alive.
    Plane::Append(row->Variable->RemoteMouseDownFuncs,
                  [select](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { select(); });
  };
  selectOnPress(PitchPrecisionRow, [&o] { o.SelectCreated(true); });
  selectOnPress(EnvelopePrecisionRow, [&o] { o.SelectCreated(false); });
  AddSpacer(0.5);
}

void SampleToDevicesSettingsGUI::AddWaveTableRows() {
  SampleToDevices& o = *Owner;
  BuildWaveTableRow = Table.AddBoolVar("Wavetable", &o.BuildWaveTable);
  ShapeRow(BuildWaveTableRow, 0.f, 0.6);
  NotifyOnChange(BuildWaveTableRow, &o.OnBuildWaveTableChanged);
  if (BuildWaveTableRow && BuildWaveTableRow->Variable)
    BuildWaveTableRow->Variable->SetToolTip(
        "On: copies the trimbres to the wavetable<br>Off: uses sine wave function");
  // The row's own default is 128 (the conversion's value when the rows are
  // built); every reset of the conversion sets 64.
  MaxWavesRow = Table.AddIntVar("Max Waves", &o.MaxWaves, 1, 128, o.MaxWaves, 1);
  ShapeRow(MaxWavesRow, 0.5f, 0.6);
  NotifyOnChange(MaxWavesRow, &o.OnMaxWavesChanged);
  if (MaxWavesRow && MaxWavesRow->Variable)
    MaxWavesRow->Variable->SetToolTip("Sets the maximum number of waves in the generated wavetable.");
  AddSpacer(0.5);
}

void SampleToDevicesSettingsGUI::AddFinishRow() {
  // Reset(true) also forgets the source sampler, while the created devices stay in the tree. The
  // close is only requested, so the panel is not taken down from inside its own button's mouse
  // handler, and the flag is set last so that nothing in Reset can clear it.
  finishAction = [this] {
    if (Owner == nullptr) return;
    Owner->Reset(true);
    Owner->CloseRequested = true;
  };
  FinishButton = std::make_shared<Button>();
  Button& finish = *FinishButton;
  finish.Construct(Hub, "AnalyseButton");
  finish.SetStateStyles(1, nullptr);
  Plane::Append(finish.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    if (finishAction) finishAction();
  });
  Plane::Append(finish.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    // Until the hub has its images the button draws no icon, but it can still be pressed.
    if (g == nullptr || Hub == nullptr || Hub->Images == nullptr) return;
    Hub->Images->GetImage(kFinishIcon, false)->Draw(*g, r, nullptr, 0.5f);
  });
  finish.SetToolTip("Finishes the analyzation process");
  FinishRow = Table.AddVariable("AnalyseButton", FinishButton, -1, nullptr, false);
  ShapeRow(FinishRow, 0.f, 0.6);
}

// Looks rows up by fixed identifiers, not by caption, since both precision rows are captioned
// "Amount". An unknown name gives null.
VarTable::RowPtr SampleToDevicesSettingsGUI::RowOf(const std::string& name) const {
  if (name == "AddSampleVar") return AddSampleRow;
  if (name == "SplitFrequencyVar") return SplitFrequencyRow;
  if (name == "SmoothPitchVar") return SmoothPitchRow;
  if (name == "PitchPrecisionVar") return PitchPrecisionRow;
  if (name == "SmoothEnvelopeVar") return SmoothEnvelopeRow;
  if (name == "EnvelopePrecisionVar") return EnvelopePrecisionRow;
  if (name == "BuildWaveTableVar") return BuildWaveTableRow;
  if (name == "MaxWavesVar") return MaxWavesRow;
  if (name == "AnalyseButton") return FinishRow;
  return nullptr;
}

// The enabled state is not stored separately: it is read back from the mouse flag that
// UpdateEnabledRows sets. An unknown name or a missing row counts as disabled.
bool SampleToDevicesSettingsGUI::RowEnabled(const std::string& name) const {
  const VarTable::RowPtr row = RowOf(name);
  return row && row->Plane && !row->Plane->IgnoreMouse;
}

// Derives the usable rows from the owner's switches, so it must run again whenever one of them
// changes. Disabled rows ignore the mouse and fade to 0.4, but their values are kept: with
// AddSample off, BuildWaveTable may still be true while both wave table rows are locked.
void SampleToDevicesSettingsGUI::UpdateEnabledRows() {
  if (Owner == nullptr) return;
  const SampleToDevices& o = *Owner;
  const auto enable = [](const VarTable::RowPtr& row, bool on) {
    if (!row || !row->Variable) return;
    row->Variable->SetIgnoreMouse(!on);
    row->Variable->Style.FillBlend.mWeight = on ? 1.f : 0.4f;
    row->Variable->Style.TextBlend.mWeight = on ? 1.f : 0.4f;
    row->Variable->Redraw();
  };
  enable(SplitFrequencyRow, o.AddSample);
  enable(BuildWaveTableRow, o.AddSample);
  enable(MaxWavesRow, o.AddSample && o.BuildWaveTable);
  enable(PitchPrecisionRow, o.SmoothPitch);
  enable(EnvelopePrecisionRow, o.SmoothEnvelope);
  Table.Plane.Redraw();
}

// Gives the background the whole device work area and the table the middle 80 percent of its width
// at full height: an area from 0 to 1000 puts the table at 100 to 900. The rows are placed last
// because they depend on the table's new rectangle.
void SampleToDevicesSettingsGUI::Layout() {
  if (Owner == nullptr) return;
  const IRECT area = Owner->Main.DeviceWorkArea();
  if (Background.Layout != nullptr) Background.Layout->SetRect(area, true);
  const IRECT table(area.MW() - 0.4f * area.W(), area.T, area.MW() + 0.4f * area.W(), area.B);
  if (Table.Plane.Layout != nullptr) Table.Plane.Layout->SetRect(table, true);
  Table.UpdateVarRects();
}

// ---- Status overlay --------------------------------------------------------------

void SampleToDevicesStatusGUI::Construct(VELMOR::Hub* hub, SampleToDevices* owner) {
  Hub = hub;
  Owner = owner;
  Overlay.Construct(hub, "SampleToDevicesGUI");
  // The plane's own style drawing is off, so the overlay shows just the box that Draw paints.
  Overlay.DrawStyle = false;
  Plane::Append(Overlay.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g != nullptr) Draw(*g);
  });
  Plane::Append(Overlay.RemoteOnResizeFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    if (Owner != nullptr && Overlay.Layout != nullptr) Overlay.Layout->SetRect(Owner->Main.ContentRect(), true);
  });
  Plane::Append(Overlay.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                     const IMouseMod&) {
    // The pointer is remembered because Draw chooses the caption from it; the redraw makes the
    // caption switch as the pointer enters or leaves the box.
    pointerX = x;
    pointerY = y;
    Overlay.Redraw();
  });
  Plane::Append(Overlay.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                     const IMouseMod&) {
    pointerX = x;
    pointerY = y;
    const IRECT box = BoxIn(Overlay.Rect());
    // A press inside the box only raises the atomic flag that the worker reads; a press elsewhere
    // on the overlay cancels nothing. The run itself ends later, through the idle step.
    if (x >= box.L && x <= box.R && y >= box.T && y <= box.B && Owner != nullptr) Owner->CancelRequest = true;
    Overlay.Redraw();
  });
}

// Centres a 4:1 box within the middle 30 percent of the rectangle, limited by width first and then
// by height. For 1200 x 500 the inner area is 360 x 150 and the box 360 x 90; for 1200 x 200 it is
// 360 x 60, so the height limits it to 240 x 60.
IRECT SampleToDevicesStatusGUI::BoxIn(const IRECT& r) {
  const IRECT inner(r.MW() - 0.15f * r.W(), r.MH() - 0.15f * r.H(), r.MW() + 0.15f * r.W(), r.MH() + 0.15f * r.H());
  float w = inner.W(), h = w / 4.f;
  if (h > inner.H()) {
    h = inner.H();
    w = 4.f * h;
  }
  return IRECT(inner.MW() - 0.5f * w, inner.MH() - 0.5f * h, inner.MW() + 0.5f * w, inner.MH() + 0.5f * h);
}

// Runs on the ui thread while the worker may be reporting, so text and progress are fetched
// through the owner's Status and CurrentProgress.
void SampleToDevicesStatusGUI::Draw(IGfx& g) {
  if (Owner == nullptr) return;
  const IRECT box = BoxIn(Overlay.Rect());
  const float m = std::min(box.W(), box.H());
  // The outline never gets thinner than one unit: a SizeUnit of 10 gives 0.5, raised to 1, and the
  // line grows only above 20.
  const float u = std::max(0.05f * Owner->Main.SizeUnit(), 1.f);
  const ikit::igfx::IBlend faint(0, 0.4f);
  g.FillRoundRect(kStatusBoxFill, box, 0.2f * m, &faint);
  const IPattern line = OrientPattern(*BoxColor.Drawn(), box, 45.f, true);
  ikit::igfx::IStrokeStyle stroke;
  const auto rounded = [&g](const IRECT& r, float radius) { PathRoundedRect(g, r, radius, radius, radius, radius); };
  rounded(box, 0.2f * m);
  g.PathStroke(line, u, stroke);
  // Must stay the same test as in the mouse-down handler, so that the cancel caption appears
  // exactly where a press cancels.
  const bool over = pointerX >= box.L && pointerX <= box.R && pointerY >= box.T && pointerY <= box.B;
  const IRECT text(box.L, box.T + 0.15f * box.H(), box.R, box.T + 0.35f * box.H());
  DrawTextInRect(g, text, over ? "click to cancel ..." : Owner->Status(),
                 ikit::igfx::IText(14.f, IColor(255, 240, 240, 240), "Roboto-Regular"));
  // The lower band holds the progress bar, inset to 80 percent both ways: a 360 x 90 box has a 360
  // x 36 band and a 288 x 28.8 bar.
  const IRECT band(box.L, box.T + 0.5f * box.H(), box.R, box.T + 0.9f * box.H());
  const IRECT bar(band.MW() - 0.4f * band.W(), band.MH() - 0.4f * band.H(), band.MW() + 0.4f * band.W(),
                  band.MH() + 0.4f * band.H());
  const float radius = 0.2f * std::min(bar.W(), bar.H());
  rounded(bar, radius);
  g.PathStroke(line, u, stroke);
  // At least one percent is filled, so the bar has a visible start at progress 0 and its path
  // never has zero width.
  const float p = std::clamp(Owner->CurrentProgress(), 0.01f, 1.f);
  const IRECT fill(bar.L, bar.T, bar.L + p * bar.W(), bar.B);
  // A short fill needs a smaller radius than the bar: at one percent of a 288 wide bar it is 2.88
  // wide, so its radius is 0.576 instead of 5.76.
  rounded(fill, std::min(radius, 0.2f * std::min(fill.W(), fill.H())));
  g.PathFill(line);
}

}  // namespace VELMOR
