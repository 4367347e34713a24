// The output panel: its rows, texts, drawing and callbacks.
// Thread: ui.
#include "app/MasterOutPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/OutputReadout.h"
#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "host/IKitAPIBase.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/ImageManager.h"
#include "planes/PlaneGraphics.h"
#include "planes/PlaneRows.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/CursorAnimation.h"
#include "widgets/ToolTips.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;
using ikit::igfx::IText;

namespace OutputReadout {

namespace {

// Formats the gain, peak and velocity texts, and builds, draws and serves the planes of the output
// strip. Construct builds the planes from one table of rows and then hooks extra draw, drag and
// hover functions onto them, which call back into the Draw methods and edit handlers here. A gain
// edit is clamped, written to the playback, the settings and the host parameter, and only then are
// the displays redrawn. The callbacks hold this object's address and pointers to its fields, so it
// must stay in place as long as its planes can call back.
std::string Fixed2(double v) {
  char text[64];
  // A number longer than the buffer is cut to 63 characters instead of running past the end.
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string s = text;
  // A small negative such as -0.004 prints as "-0.00"; dropping the sign keeps a level next to
  // zero from showing a minus.
  if (s == "-0.00") s = "0.00";
  return s;
}

}  // namespace

// Rounds to hundredths before formatting: 1.234 gives "1.23 dB", and -0.004 rounds to negative
// zero, which Fixed2 turns into "0.00 dB".
std::string GainText(double gainDb) { return Fixed2(std::round(gainDb * 100.0) / 100.0) + " dB"; }

// renderPeak is a linear amplitude, so the gain is turned into a factor first. A peak of 2.0 at 0
// dB reads "6.02" and clips; a peak of 1.0 at -6 dB reads "-6.00" and does not. With the limiter
// on the text is "AUTO" whatever the peak, and Clipping keeps its default.
Peak PeakText(double gainDb, double renderPeak, bool limiter) {
  Peak out;
  double p = std::pow(10.0, gainDb / 20.0) * renderPeak;
  if (p == 0.0) p = 1e-16;
  const double db = 20.0 * std::log10(p);
  if (limiter) {
    out.Text = "AUTO";
    return out;
  }
  out.Text = Fixed2(db);
  // Tested on the unrounded level: 0.001 dB reads "0.00" and still counts as clipping, while
  // exactly full scale does not.
  out.Clipping = db > 0.0;
  return out;
}

// Compares text, not a number, so the caller must pass a whole number. DrawVelocity truncates
// first, so 0.7 arrives as "0" and reads "OFF".
std::string VelocityText(const std::string& display) { return display == "0" ? "OFF" : display + "%"; }

}  // namespace OutputReadout

namespace {

constexpr IColor kReadoutText(255, 0x1b, 0x0f, 0x38);
constexpr IColor kClipping(255, 0xff, 0x6c, 0x00);
constexpr IColor kResetViews(255, 0x4d, 0x3f, 0x7b);

// Changes only size and colour; everything else in the text style comes from DefaultTextStyle.
IText RobotoAt(float size, const IColor& color) {
  IText t = DefaultTextStyle();
  t.mSize = size;
  t.mFGColor = color;
  return t;
}

constexpr const char* kReadoutTip =
    "Auto Gain:<br>- AUTO: Keeps the maximum output at a specific level<br>- DIGITS: Shows the current peak output in "
    "dB";
constexpr const char* kGainTip =
    "Output Gain:<br>- Left-drag: Broad adjustment<br>- Right-drag: Fine adjustment<br>- Click: Enter a value";
constexpr const char* kVelocityTip =
    "Velocity Sensitivity:<br>- OFF: Output is not sensitive to note input velocity<br>- 100%: Output is fully "
    "sensitive to note input velocity";
constexpr const char* kStrokeFillTip =
    "Device Oscillogram Settings:<br>- Click the circle/lamp: Turns the device oscillogram on or off<br>- Click the "
    "wave/line: Switches between stroked and filled drawing<br>- Drag the wave/line: Adjusts the oscillogram "
    "transparency<br>- Double-click: Resets the oscillogram settings for this device";

// "Reset Views" while the pointer is over it.
void DrawResetViews(IGfx* g, IControl*, Plane* p, const IRECT& r) {
  // Returning early leaves the area empty unless the pointer is on the plane, which is why its
  // hover function has to request a redraw.
  if (g == nullptr || !p->Hovered) return;
  // While the button is held the frame and its text shrink to 90 percent about the centre as press
  // feedback.
  const IRECT box = p->MouseIsDown ? ScaleRectAboutCentre(r, 0.9) : r;
  const float s = p->Hub != nullptr && p->Hub->Master != nullptr ? p->Hub->Master->GetSizeUnit(0.025f) : 0.5f;
  g->DrawRoundRect(kResetViews, box, 0.2f * std::min(box.W(), box.H()), nullptr, s);
  DrawTextInRect(*g, box, "Reset Views", RobotoAt(14.f, kResetViews), nullptr, 0.8f);
}

// A drawing that runs ahead of the plane's own (value fields draw in their
// pre-draw list).
void DrawFirst(Plane& p, PlaneGfxFunc draw) {
  // Inserting at the front means that of two functions added to one plane, the one added last runs
  // first.
  p.RemotePreDrawFuncs.insert(p.RemotePreDrawFuncs.begin(), std::make_shared<PlaneGfxFunc>(std::move(draw)));
}

}  // namespace

// True only while the graphics' open text entry belongs to this plane's control. The gain and
// velocity draws ask this so they do not paint over the entry box. Without graphics or a control
// the answer is false.
bool MasterOutPanel::TextEntryOpenOn(const Plane& plane) const {
  const IGfx* g = mContext.Hub.Graphics();
  return g != nullptr && plane.Control != nullptr &&
         g->GetControlInTextEntry() == static_cast<const IControl*>(plane.Control);
}

// The links start as functions that do nothing, so this works before Construct. A link handed to
// Construct must not be empty, because it is called without a check.
void MasterOutPanel::RefreshGainDisplays() {
  GainAdjuster.Redraw();
  mLinks.UpdateGainScaling();
  Readout.Redraw();
  Panel.Redraw();
}

void MasterOutPanel::GainEdited() {
  // The clamped value goes back into the bound field, so the editor, the playback and the settings
  // all hold the same number.
  GainValue = std::clamp(GainValue, -20.0, 10.0);
  mContext.Playback().GainDb.store(GainValue);
  mContext.State().Settings.GainDb = GainValue;
  // The playback and settings keep dB, but the host gets 0 to 1: -20 dB becomes 0, -5 dB becomes
  // 0.5 and 10 dB becomes 1. The 20 and 30 follow from the limits of the clamp and of GainAdjuster
  // and must change with them.
  if (mContext.Hub.API != nullptr) mContext.Hub.API->SetParamFromUI(ThumpkinCore::kGain, (GainValue + 20.0) / 30.0);
  RefreshGainDisplays();
}

// The flipped value is worked out once and stored in both the playback and the settings, so the
// two agree. The gain displays are refreshed because the read-out changes between "AUTO" and
// digits.
void MasterOutPanel::ToggleLimiter() {
  NotePlayback& playback = mContext.Playback();
  const bool on = !playback.Limiter.load();
  playback.Limiter.store(on);
  mContext.State().Settings.Limiter = on;
  RefreshGainDisplays();
  mContext.MainChain()->UpdateAllDataDrawers();
  mContext.MainChain()->InteractionPending = true;
}

void MasterOutPanel::ResetViews() {
  // Only the chain on screen is reset; the other keeps its oscillogram settings.
  if (mLinks.DesignerShown())
    mContext.DesignerChain().ResetAllDeviceDrawAdjusters();
  else
    mContext.MainChain()->ResetAllDeviceDrawAdjusters();
  // Committed after the reset, so that the committed state holds the reset values.
  mContext.CommitState();
}

// The model is changed first, since both the redrawn switch and the commit are meant to see the
// new value; DrawEnvelopeSwitch reads the model and keeps no copy.
void MasterOutPanel::SetEnvelopeOn(bool on) {
  mContext.Envelope().SetOn(on);
  EnvelopeSwitch.Redraw();
  mContext.CommitState();
}

// The row table and the adapted styles are locals, so nothing may keep pointers to them after this
// returns. The links are moved in first. Releasing the mouse on the gain calls GainEdited only if
// the pointer moved beyond a click, so a plain click changes nothing through that handler.
void MasterOutPanel::Construct(const PlaneStyle& buttonStyle, const PlaneStyle& textButtonStyle, Links links) {
  mLinks = std::move(links);
  const EditorContext& c = mContext;
  // Every plane but Panel takes this rectangle as its parent, which ties the controls to the panel
  // in the layout.
  LayoutManager::LayoutRect* outer = Panel.Layout.get();
  PlaneStyle panel = textButtonStyle;
  panel.CornerRadius = 0.2f;
  panel.RadiusRelative = true;
  panel.BorderOn = true;
  c.LinkColor(panel.FillColor, "MasterOut.Limiter.BG");
  c.LinkColor(panel.BorderColor, "MasterOut.Limiter.Border");
  PlaneStyle gain = buttonStyle;
  c.LinkColor(gain.FillColor, "MasterOut.Gain.BG");
  c.LinkColor(gain.TextColor, "MasterOut.Gain.Color");
  PlaneStyle velocity = buttonStyle;
  c.LinkColor(velocity.FillColor, "MasterOut.Velocity.BG");
  c.LinkColor(velocity.BorderColor, "MasterOut.Velocity.Border");
  c.LinkColor(velocity.TextColor, "MasterOut.Gain.Color");
  c.LinkColor(velocity.AltFillColor, "MasterOut.Velocity.Slider");
  // The oscillogram switch and "Reset Views" take the main button style
  // with its skin colours.
  PlaneStyle plain = buttonStyle;
  c.LinkColor(plain.FillColor, "Menu.MainButton.BG");
  c.LinkColor(plain.BorderColor, "Menu.MainButton.Border");
  DrawAdjuster& master = mMasterAdjuster;
  // Adapts a DrawAdjuster member function to the mouse callback type, passing on only x and y, so
  // press and release share one adapter. The member pointer is copied, while the adjuster is held
  // by reference and must outlive the callbacks.
  const auto onMaster = [&master](void (DrawAdjuster::*step)(float, float)) -> PlaneMouseFunc {
    return
        [&master, step](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) { (master.*step)(x, y); };
  };
  // One row per plane.
  // clang-format off
  const PlaneRow rows[] = {
      {.plane = Panel, .key = "P:Limiter", .parent = nullptr, .style = &panel, .flags = PlaneRow::kIgnoreMouse},
      {.plane = Readout, .key = "P:Limiter", .parent = outer, .flags = PlaneRow::kNoStyle, .toolTip = kReadoutTip,
       .click = RunStep([this] { ToggleLimiter(); })},
      {.plane = GainAdjuster, .key = "Variable:GainAdjuster", .parent = outer, .style = &gain, .toolTip = kGainTip,
       .click = [this](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) { if (p->MovedBeyondClick) GainEdited(); }},
      {.plane = Velocity, .key = "V:Velocity", .parent = outer, .style = &velocity, .toolTip = kVelocityTip},
      {.plane = StrokeFill, .key = "B:StrokeFill", .parent = outer, .style = &plain, .flags = PlaneRow::kNoStyle,
       .toolTip = kStrokeFillTip, .draw = DrawWith([&master](IGfx& g, const IRECT& r) { master.Draw(g, r, NoRect()); }),
       .press = onMaster(&DrawAdjuster::OnMouseDown), .click = onMaster(&DrawAdjuster::OnMouseUp)},
      {.plane = ViewControl, .key = "P_ViewControl:", .parent = outer, .style = &plain, .flags = PlaneRow::kNoStyle,
       .draw = DrawResetViews, .click = RunStep([this] { ResetViews(); })},
      {.plane = EnvelopeSwitch, .key = "NENVSwitch", .parent = outer, .flags = PlaneRow::kNoStyle,
       .draw = DrawWith([this](IGfx& g, const IRECT& r) { DrawEnvelopeSwitch(g, r); }),
       .click = [this](IControl*, Plane* p, const IRECT& r, float x, float y, const IMouseMod&) { EnvelopeSwitchClicked(r, x, y); p->Redraw(); }},
  };
  // clang-format on
  BuildPlanes(&c.Hub, rows);
  WireValues();
  StrokeFill.ClickRadius = 10;
  LinkMasterAdjuster();
  WireHovers();
}

// The editors write straight into GainValue and VelocityValue through BoundDouble; the drag
// functions added here then pass the new value on. Each draw function is put in front and sets
// stop flags once it has drawn, so it replaces the later drawing.
void MasterOutPanel::WireValues() {
  // The panel: its style re-aimed, the read-out redrawn with it.
  DrawFirst(Panel, [this](IGfx* g, IControl*, Plane* p, const IRECT& r) {
    if (g == nullptr) return;
    Readout.Redraw();
    p->Style.Draw(*g, r);
    p->StopRemoteDrawFuncs = true;
  });
  GainAdjuster.Changer.BoundDouble = &GainValue;
  GainAdjuster.Changer.Kind = VarChanger::Double;
  GainAdjuster.UnitText = "dB";
  DrawFirst(GainAdjuster, [this](IGfx* g, IControl*, Plane* p, const IRECT& r) {
    // While the text entry is open nothing is drawn here and no stop flag is set, so the plane's
    // remaining draw functions still run.
    if (g != nullptr && !TextEntryOpenOn(GainAdjuster)) DrawGain(*g, *p, r);
  });
  Plane::Append(GainAdjuster.RemoteMouseDragFuncs, [this](IControl*, Plane*, const IRECT&, float, float, float, float,
                                                          const IMouseMod&) { GainEdited(); });
  DrawFirst(Readout, [this](IGfx* g, IControl*, Plane* p, const IRECT& r) {
    if (g == nullptr) return;
    DrawReadout(*g, r);
    p->StopRemoteDrawFuncs = true;
  });
  Velocity.Changer.BoundDouble = &VelocityValue;
  Velocity.Changer.Kind = VarChanger::Double;
  DrawFirst(Velocity, [this](IGfx* g, IControl*, Plane* p, const IRECT& r) {
    if (g != nullptr && !TextEntryOpenOn(Velocity)) DrawVelocity(*g, *p, r);
  });
  Plane::Append(Velocity.RemoteMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, float, float, const IMouseMod&) {
                  // Cuts the fraction off the bound value itself, so the field and the core hold
                  // the same whole percent: 63.8 becomes 63 in both.
                  VelocityValue = std::trunc(VelocityValue);
                  mContext.Core.SetVelocitySensitivity(static_cast<int>(VelocityValue));
                });
}

void MasterOutPanel::WireHovers() {
  const EditorContext& c = mContext;
  Plane::Append(Readout.RemoteMouseOverFuncs,
                [](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) { p->Redraw(); });
  Plane::Append(StrokeFill.RemoteMouseOverFuncs,
                [this](IControl*, Plane* p, const IRECT&, float x, float y, const IMouseMod&) {
                  DrawAdjuster& a = mMasterAdjuster;
                  // OnLocked keeps the weight area lit even when the pointer has left its
                  // rectangle.
                  a.HoverWeight = InsideInclusive(a.GetWeightRect(false), x, y) || a.OnLocked;
                  a.HoverToggle = InsideInclusive(a.GetToggleRect(false), x, y);
                  p->Redraw();
                });
  Plane::Append(StrokeFill.RemoteMouseDragFuncs,
                [this](IControl*, Plane* p, const IRECT&, float x, float y, float dx, float dy, const IMouseMod&) {
                  mMasterAdjuster.OnMouseDrag(*p, x, y, dx, dy);
                });
  Plane::Append(ViewControl.RemoteMouseOverFuncs,
                [&c](IControl*, Plane* p, const IRECT& r, float x, float y, const IMouseMod&) {
                  p->Redraw();
                  // The callback may be unset, and calling an empty std::function throws, hence
                  // the check.
                  if (InsideInclusive(r, x, y) && c.Hub.ToolTipCallback)
                    c.Hub.ToolTipCallback(r, "Resets all device oscillogram settings to their initial state");
                });
  Plane::Append(EnvelopeSwitch.RemoteMouseOverFuncs,
                [&c](IControl*, Plane*, const IRECT& r, float x, float y, const IMouseMod&) {
                  if (!c.Hub.ToolTipCallback) return;
                  // The left 65 percent opens the envelope. DrawEnvelopeSwitch and
                  // EnvelopeSwitchClicked compute the same split on their own, so a change has to
                  // be made in all three.
                  const IRECT open(r.L, r.T, r.L + 0.65f * r.W(), r.B);
                  // The smaller rectangle is tested first; it lies inside r, so the other order
                  // would never reach it.
                  if (InsideInclusive(open, x, y))
                    c.Hub.ToolTipCallback(open, "Opens the note envelope");
                  else if (InsideInclusive(r, x, y))
                    c.Hub.ToolTipCallback(r, "Turns the note envelope on or off");
                });
}

// Binds the adjuster to the master settings in the state, so it works on those and not on a
// private set. The icon functions capture the context by reference, so the context must outlive
// them.
void MasterOutPanel::LinkMasterAdjuster() {
  const EditorContext& c = mContext;
  DrawAdjuster& master = mMasterAdjuster;
  master.BindSettings(c.State().MasterAdjuster);
  master.Hub = &c.Hub;
  c.LinkColor(master.OnColor, "MasterOut.DrawAdj.On");
  c.LinkColor(master.OffColor, "MasterOut.DrawAdj.Off");
  c.LinkColor(master.WeightBackground, "MasterOut.DrawAdj.BG");
  c.LinkColor(master.ToggleBackground, "MasterOut.DrawAdj.OnOff");
  // Filled drawing, stroked drawing, off.
  mMasterIcons[0] = [&c](IGfx& g, const IRECT& r, const IBlend& blend) {
    // The image is looked up on each draw, and a missing one simply leaves the icon out.
    if (ImageManager::Image* image = c.Icons.Image("filledgraph.svg", false)) image->Draw(g, r, &blend, 0.9f);
  };
  mMasterIcons[1] = [&c](IGfx& g, const IRECT& r, const IBlend& blend) {
    if (ImageManager::Image* image = c.Icons.Image("linegraph.svg", false)) image->Draw(g, r, &blend, 0.9f);
  };
  mMasterIcons[2] = [&c](IGfx& g, const IRECT& r, const IBlend& blend) {
    g.DrawLine(c.Icons.Ink(1.f), r.L + 0.05f * r.W(), r.MH(), r.R - 0.05f * r.W(), r.MH(), &blend, 1.f);
  };
  // The adjuster stores pointers into mMasterIcons. The array is declared before the adjuster, so
  // it is destroyed after it and the pointers hold for the adjuster's whole life.
  master.DrawMain = &mMasterIcons[0];
  master.DrawAlt = &mMasterIcons[1];
  master.DrawOff = &mMasterIcons[2];
}

void MasterOutPanel::DrawGain(IGfx& g, Plane& p, const IRECT& r) {
  // PanelLayerOpacity is a public field, so it is limited to 0 to 1 before use as a blend weight.
  // It fades the text only; the style draws without it.
  const IBlend blend(0, std::clamp(PanelLayerOpacity, 0.f, 1.f));
  p.Style.Draw(g, r);
  DrawTextInRect(g, r, OutputReadout::GainText(GainValue),
                 RobotoAt(12.f, mContext.SkinColor("MasterOut.Gain.Color")->GetColor()), &blend);
  // Both lists are stopped, otherwise the value field's later drawing would come on top of this
  // text.
  p.StopRemotePreDrawFuncs = true;
  p.StopRemoteDrawFuncs = true;
}

// Shows the gain the playback holds, not GainValue, combined with the peak it last published. The
// three values are loaded one after another, so a single frame may mix old and new ones.
void MasterOutPanel::DrawReadout(IGfx& g, const IRECT& r) {
  const NotePlayback& playback = mContext.Playback();
  const OutputReadout::Peak peak =
      OutputReadout::PeakText(playback.GainDb.load(), playback.PublishedPeak.load(), playback.Limiter.load());
  const IColor fill = peak.Clipping ? kClipping : mContext.SkinColor("MasterOut.Gain.Color")->GetColor();
  const IBlend blend(0, std::clamp(PanelLayerOpacity, 0.f, 1.f));
  // The corner radius is about 16 percent of the shorter side: a box 40 high gets about 6.5.
  g.FillRoundRect(fill, r, std::min(r.W(), r.H()) * 0.1f * 1.618034f, &blend);
  DrawTextInRect(g, r, peak.Text, RobotoAt(12.f, kReadoutText), &blend, 0.9f);
}

void MasterOutPanel::DrawVelocity(IGfx& g, Plane& p, const IRECT& r) {
  const IBlend blend(0, std::clamp(PanelLayerOpacity, 0.f, 1.f));
  p.Style.Draw(g, r);
  IText text = RobotoAt(12.f, p.Style.TextColor.GetColor());
  const IRECT right(r.R - 0.83f * r.W(), r.T, r.R, r.B);
  // Sized for the widest text, "VEL 100%", within the right 83 percent of the plane, so the
  // letters keep their size as the value changes.
  text = FitTextToRect(g, right, "VEL 100%", &text, 1.f);
  text.mSize = std::max(1.f, text.mSize);
  // The label is measured with two spaces but drawn with one, which leaves a small gap before the
  // value. The value box is always as wide as "100%", so the label does not shift between "5%" and
  // "100%".
  IRECT label = MeasureText(g, "VEL  ", text), value = MeasureText(g, "100%", text);
  const float cy = r.MH();
  const IRECT valueBox(r.R - value.W(), cy - 0.5f * value.H(), r.R, cy + 0.5f * value.H());
  const IRECT labelBox(valueBox.L - label.W(), cy - 0.5f * label.H(), valueBox.L, cy + 0.5f * label.H());
  IText left = text;
  left.mAlign = ikit::igfx::kAlignNear;
  DrawTextInRect(g, labelBox, "VEL ", left, &blend);
  const auto shown = static_cast<int>(std::trunc(VelocityValue));
  DrawTextInRect(g, valueBox, OutputReadout::VelocityText(std::to_string(shown)), text, &blend);
  const float iconH = 0.8f * labelBox.H();
  // The icon gets whatever width is left between the plane's left edge and the label.
  DrawVelocityIcon(g, IRECT(r.L, cy - 0.5f * iconH, labelBox.L, cy + 0.5f * iconH));
  // The value as a thin strip along the bottom.
  const IRECT strip(r.L, r.B - 0.1f * r.H(), r.L + r.W() * static_cast<float>(VelocityValue / 100.0), r.B);
  // The strip covers the bottom tenth of the plane and grows with the value: at 25 percent a plane
  // 200 wide gets a strip 50 wide.
  g.FillRect(p.Style.AltFillColor.GetColor(), strip, &blend);
  p.StopRemotePreDrawFuncs = true;
  p.StopRemoteDrawFuncs = true;
}

// Fits a box three times as high as wide and puts a circle in its top third with a line below. In
// a box 20 by 60 at the origin the circle is 20 across with its centre at (10, 10), and the line
// starts at y 20. The line ends at the bottom of r, not of the fitted box.
void MasterOutPanel::DrawVelocityIcon(IGfx& g, const IRECT& r) {
  const IRECT box = FitRectInRect(r, IRECT(0.f, 0.f, 100.f, 300.f));
  const float d = std::min(box.W(), box.H() / 3.f);
  const float cx = box.MW(), cy = box.T + box.H() / 6.f;
  const IColor color = Velocity.Style.TextColor.GetColor();
  g.FillCircle(color, cx, cy, 0.5f * d);
  g.DrawLine(color, cx, cy + 0.5f * d, cx, r.B, nullptr, 1.f);
}

// Splits the plane into a curve on the left 65 percent and an on/off button on the right 30, with
// 5 percent between. Hover is judged from the pointer position stored in the plane, because a draw
// call brings none.
void MasterOutPanel::DrawEnvelopeSwitch(IGfx& g, const IRECT& r) {
  const IRECT open(r.L, r.T, r.L + 0.65f * r.W(), r.B);
  const IRECT onOff(r.L + 0.7f * r.W(), r.T, r.R, r.B);
  const IColor panel = mEnvelopePanel.CurveColor.GetColor();
  const NoteEnvelopeModel& envelope = mContext.Envelope();
  const bool on = envelope.IsOn();
  const Plane& s = EnvelopeSwitch;
  const bool overOpen = s.Hovered && InsideInclusive(open, s.X, s.Y);
  if (overOpen) g.FillRoundRect(ScaleColorBrightness(panel, 0.5f), open, 0.2f * std::min(open.W(), open.H()));
  // Without a master the unit falls back to 20, which gives a line width of 0.05 * 20 = 1, the
  // same as the minimum below.
  const float unit = mContext.Hub.Master != nullptr ? mContext.Hub.Master->GetSizeUnit() : 20.f;
  const IRECT curve = ScaleRectAboutCentre(open, 0.8);
  NoteEnvelopePanel::DrawEnvelopeLine(g, envelope, curve, panel, std::max(1.f, 0.05f * unit), on ? 1.f : 0.3f);
  const bool overButton = s.Hovered && InsideInclusive(onOff, s.X, s.Y);
  // Under the pointer the button widens from 90 to 99 percent of its area, about its own centre,
  // so it never leaves that area.
  const float w = (overButton ? 0.99f : 0.9f) * onOff.W();
  const IRECT button(onOff.MW() - w / 2.f, onOff.T, onOff.MW() + w / 2.f, onOff.B);
  NoteEnvelopePanel::DrawOnOffButton(g, button, on, panel, mEnvelopePanel.SwitchTextColor.GetColor());
}

// On the curve a click only raises a request flag on the envelope panel: to close if it is shown,
// to open if not. In a plane 100 wide, a click at 67 falls between the two areas and does nothing.
void MasterOutPanel::EnvelopeSwitchClicked(const IRECT& r, float x, float y) {
  const IRECT open(r.L, r.T, r.L + 0.65f * r.W(), r.B);
  const IRECT onOff(r.L + 0.7f * r.W(), r.T, r.R, r.B);
  if (InsideInclusive(open, x, y)) {
    if (mEnvelopePanel.Shown)
      mEnvelopePanel.CloseRequest = true;
    else
      mEnvelopePanel.OpenRequest = true;
  } else if (InsideInclusive(onOff, x, y)) {
    SetEnvelopeOn(!mContext.Envelope().IsOn());
  }
}

void MasterOutPanel::Layout(const MainLayout::OutputPanel& o) {
  Panel.Layout->SetRect(o.Panel, false);
  Velocity.Layout->SetRect(o.Velocity, false);
  EnvelopeSwitch.Layout->SetRect(o.EnvelopeSwitch, false);
  GainAdjuster.Layout->SetRect(o.Gain, false);
  Readout.Layout->SetRect(o.Readout, false);
  StrokeFill.Layout->SetRect(o.StrokeFill, false);
  ViewControl.Layout->SetRect(o.ViewControl, false);
}

// Panel goes first, so the controls are attached after the background they sit on. zIndex is
// called anew for each plane because its answer changes as planes are added.
void MasterOutPanel::Attach(IGfx* g, const std::function<int()>& zIndex) {
  // The casts are needed because a braced list in a range-for must hold a single pointer type, and
  // two of the members are Variable objects.
  for (Plane* p : {&Panel, static_cast<Plane*>(&GainAdjuster), &Readout, static_cast<Plane*>(&Velocity), &StrokeFill,
                   &ViewControl, &EnvelopeSwitch})
    p->Attach(g, zIndex());
}

}  // namespace VELMOR
