// The output panel in the top right corner: the panel plane, the gain value,
// the peak read-out that switches the limiter, the velocity sensitivity,
// the master oscillogram switch and "Reset Views"; their texts, drawing and
// callbacks, and the refresh of everything that follows the gain.
// Thread: ui.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/OutputReadout.h"
#include "app/VelmorThumpkin.h"
#include "graphics/IGfx.h"
#include "host/IKitAPIBase.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/ImageManager.h"
#include "planes/PlaneGraphics.h"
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

// Two decimals without a negative zero: -0.004 prints as "-0.00" and is returned as "0.00".
std::string Fixed2(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string s = text;
  if (s == "-0.00") s = "0.00";
  return s;
}

}  // namespace

// Rounding to hundredths comes before printing, so halves go away from zero: 0.125 becomes 12.5,
// then 13, and reads "0.13 dB".
std::string GainText(double gainDb) { return Fixed2(std::round(gainDb * 100.0) / 100.0) + " dB"; }

// Turns the gain into a linear factor, multiplies it by the rendered peak and goes back to
// decibels. A gain of 6 dB on a peak of 0.8 gives about 1.995 * 0.8 = 1.596, which reads "4.06"
// and counts as clipping.
Peak PeakText(double gainDb, double renderPeak, bool limiter) {
  Peak out;
  double p = std::pow(10.0, gainDb / 20.0) * renderPeak;
  // The logarithm of zero is minus infinity, so silence is replaced by a tiny level that reads
  // "-320.00".
  if (p == 0.0) p = 1e-16;
  const double db = 20.0 * std::log10(p);
  // With the limiter on, the level is not shown and Clipping keeps its default, however high the
  // peak is.
  if (limiter) {
    out.Text = "AUTO";
    return out;
  }
  out.Text = Fixed2(db);
  // The test uses the unrounded level: exactly 0 dB does not clip, while 0.004 dB does, although
  // its text is "0.00".
  out.Clipping = db > 0.0;
  return out;
}

// Only the exact text "0" becomes OFF. The velocity control passes a truncated whole number, so a
// value of 0.7 arrives as "0" and reads OFF too.
std::string VelocityText(const std::string& display) { return display == "0" ? "OFF" : display + "%"; }

}  // namespace OutputReadout

namespace {

constexpr IColor kReadoutText(255, 0x1b, 0x0f, 0x38);
constexpr IColor kClipping(255, 0xff, 0x6c, 0x00);
constexpr IColor kResetViews(255, 0x4d, 0x3f, 0x7b);
constexpr const char* kFilledIcon = "../../../../VelmorClasses/img/filledgraph.svg";
constexpr const char* kLineIcon = "../../../../VelmorClasses/img/linegraph.svg";

// Sets size and colour only; everything else about the text comes from the default style.
IText RobotoAt(float size, const IColor& color) {
  IText t = DefaultTextStyle();
  t.mSize = size;
  t.mFGColor = color;
  return t;
}

}  // namespace

bool VelmorThumpkin::TextEntryOpenOn(const Plane& plane) const {
  const IGfx* g = mHub.Graphics();
  // The plane's own control is tested first, because an unattached plane would otherwise match
  // whenever the graphics report a null control, null being equal to null.
  return g != nullptr && plane.Control != nullptr &&
         g->GetControlInTextEntry() == static_cast<const IControl*>(plane.Control);
}

// The shared last step of a gain edit and a limiter switch. Callers store the new values first,
// since the planes read them when they draw.
void VelmorThumpkin::RefreshGainDisplays() {
  Window.GainAdjuster.Redraw();
  UpdateGainScaling();
  Window.Readout.Redraw();
  Window.OutputPanel.Redraw();
}

// The changer has already written the new number into Window.GainValue. This step limits it and
// then copies it to playback, the settings and the host parameter, so that all of them hold the
// same gain.
void VelmorThumpkin::GainEdited() {
  // Limiting comes first, so no copy below can receive a value outside -20 to 10 dB.
  Window.GainValue = std::clamp(Window.GainValue, -20.0, 10.0);
  Playback.GainDb.store(Window.GainValue);
  State.Settings.GainDb = Window.GainValue;
  // The parameter takes the gain as a share of its 30 dB range: -20 dB is 0, 0 dB is about 0.667
  // and 10 dB is 1. These numbers must change together with the limits above.
  if (mHub.API != nullptr) mHub.API->SetParamFromUI(kGain, (Window.GainValue + 20.0) / 30.0);
  RefreshGainDisplays();
}

// Flips the limiter in playback, stores the same state in the settings, and then brings the gain
// displays and the main chain's data drawers into line with it. The main chain must exist.
void VelmorThumpkin::ToggleLimiter() {
  const bool on = !Playback.Limiter.load();
  Playback.Limiter.store(on);
  State.Settings.Limiter = on;
  RefreshGainDisplays();
  MainChain->UpdateAllDataDrawers();
  MainChain->InteractionPending = true;
}

// Builds the panel, the gain value and the read-out. The layout root must exist already, and
// SetupOutputButtons has to come after this, because it hangs its controls on the panel's layout.
void VelmorThumpkin::SetupOutputPanel() {
  MainWindow& w = Window;
  LayoutManager::LayoutRect* root = mHub.Layout->Root.get();
  // The peak read-out first, then the panel that holds it.
  w.Readout.Construct(&mHub, "P:Limiter", -1, nullptr, nullptr, root, true);
  PlaneStyle panel = w.TextButtonStyle;
  panel.CornerRadius = 0.2f;
  panel.RadiusRelative = true;
  panel.BorderOn = true;
  LinkColor(panel.FillColor, "MasterOut.Limiter.BG");
  LinkColor(panel.BorderColor, "MasterOut.Limiter.Border");
  w.OutputPanel.Construct(&mHub, "P:Limiter", -1, nullptr, &panel, root, true);
  LayoutManager::LayoutRect* outer = w.OutputPanel.Layout.get();
  // The read-out was constructed under the root because the panel did not exist yet. It is taken
  // out of there before it joins the panel, so that its layout has one parent.
  w.Readout.Layout->RemoveFromParent();
  outer->AddChild(w.Readout.Layout.get());
  w.Readout.DrawStyle = false;
  // The panel lies under its controls and only draws; the mouse is left to them.
  w.OutputPanel.SetIgnoreMouse(true);

  PlaneStyle gain = w.MainButtonStyle;
  LinkColor(gain.FillColor, "MasterOut.Gain.BG");
  LinkColor(gain.TextColor, "MasterOut.Gain.Color");
  w.GainAdjuster.Construct(&mHub, "Variable:GainAdjuster", -1, nullptr, &gain, outer, true);
  // The changer edits this member directly, which is why the callbacks below carry no value and
  // GainEdited reads it from the window.
  w.GainAdjuster.Changer.BoundDouble = &w.GainValue;
  w.GainAdjuster.Changer.Kind = VarChanger::Double;
  w.GainAdjuster.UnitText = "dB";
  w.GainAdjuster.SetToolTip(
      "Output Gain:<br>- Left-drag: Broad adjustment<br>- Right-drag: Fine adjustment<br>- Click: Enter a value");
  w.Readout.SetToolTip(
      "Auto Gain:<br>- AUTO: Keeps the maximum output at a specific level<br>- DIGITS: Shows the current peak output in "
      "dB");

  // The panel: its style re-aimed, the read-out redrawn with it.
  w.OutputPanel.RemotePreDrawFuncs.insert(
      w.OutputPanel.RemotePreDrawFuncs.begin(),
      std::make_shared<PlaneGfxFunc>([this](IGfx* g, IControl*, Plane* p, const IRECT& r) {
        if (g == nullptr) return;
        // A redraw of the panel asks for one of the read-out as well, so that the two stay in
        // step.
        Window.Readout.Redraw();
        p->Style.Draw(*g, r);
        p->StopRemoteDrawFuncs = true;
      }));
  w.GainAdjuster.RemotePreDrawFuncs.insert(
      w.GainAdjuster.RemotePreDrawFuncs.begin(),
      std::make_shared<PlaneGfxFunc>([this](IGfx* g, IControl*, Plane* p, const IRECT& r) {
        // While a value is being typed the callback leaves before it sets the stop flags, so it
        // neither paints over the entry nor suppresses the other drawing.
        if (g == nullptr || TextEntryOpenOn(Window.GainAdjuster)) return;
        // The opacity is limited to 0 to 1. It fades the text below; the style is drawn without
        // it.
        const IBlend blend(0, std::clamp(Window.PanelLayerOpacity, 0.f, 1.f));
        p->Style.Draw(*g, r);
        DrawTextInRect(*g, r, OutputReadout::GainText(Window.GainValue),
                       RobotoAt(12.f, SkinColor("MasterOut.Gain.Color")->GetColor()), &blend);
        p->StopRemotePreDrawFuncs = true;
        p->StopRemoteDrawFuncs = true;
      }));
  Plane::Append(w.GainAdjuster.RemoteMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, float, float, const IMouseMod&) { GainEdited(); });
  Plane::Append(w.GainAdjuster.RemoteMouseUpFuncs, [this](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) {
    // The release after a drag applies the final value once more. A plain click changes no gain
    // here, as it is the way to enter a value.
    if (p->MovedBeyondClick) GainEdited();
  });

  w.Readout.RemotePreDrawFuncs.insert(
      w.Readout.RemotePreDrawFuncs.begin(),
      std::make_shared<PlaneGfxFunc>([this](IGfx* g, IControl*, Plane* p, const IRECT& r) {
        if (g == nullptr) return;
        // Gain, peak and limiter state are read from playback at the moment of drawing, so the
        // read-out is only as recent as its last redraw.
        const OutputReadout::Peak peak =
            OutputReadout::PeakText(Playback.GainDb.load(), Playback.PublishedPeak.load(), Playback.Limiter.load());
        // The signal colour appears only when PeakText reports clipping, which it does not work
        // out while the limiter is on.
        const IColor fill = peak.Clipping ? kClipping : SkinColor("MasterOut.Gain.Color")->GetColor();
        const IBlend blend(0, std::clamp(Window.PanelLayerOpacity, 0.f, 1.f));
        // The corner radius follows the shorter side: a read-out 20 high gets 20 * 0.1 * 1.618,
        // about 3.2.
        g->FillRoundRect(fill, r, std::min(r.W(), r.H()) * 0.1f * 1.618034f, &blend);
        DrawTextInRect(*g, r, peak.Text, RobotoAt(12.f, kReadoutText), &blend, 0.9f);
        p->StopRemoteDrawFuncs = true;
      }));
  Plane::Append(w.Readout.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { ToggleLimiter(); });
  // Moving the pointer over the read-out redraws it, which brings in the latest published peak.
  Plane::Append(w.Readout.RemoteMouseOverFuncs,
                [](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) { p->Redraw(); });
}

// Builds the velocity control, the oscillogram switch and "Reset Views" as children of the output
// panel's layout, so SetupOutputPanel must have run before.
void VelmorThumpkin::SetupOutputButtons() {
  MainWindow& w = Window;
  LayoutManager::LayoutRect* outer = w.OutputPanel.Layout.get();
  PlaneStyle velocity = w.MainButtonStyle;
  LinkColor(velocity.FillColor, "MasterOut.Velocity.BG");
  LinkColor(velocity.BorderColor, "MasterOut.Velocity.Border");
  LinkColor(velocity.TextColor, "MasterOut.Gain.Color");
  // The alternative fill is the colour of the value strip drawn along the bottom edge.
  LinkColor(velocity.AltFillColor, "MasterOut.Velocity.Slider");
  w.Velocity.Construct(&mHub, "V:Velocity", -1, nullptr, &velocity, outer, true);
  w.Velocity.Changer.BoundDouble = &w.VelocityValue;
  w.Velocity.Changer.Kind = VarChanger::Double;
  w.Velocity.SetToolTip(
      "Velocity Sensitivity:<br>- OFF: Output is not sensitive to note input velocity<br>- 100%: Output is fully "
      "sensitive to note input velocity");
  w.Velocity.RemotePreDrawFuncs.insert(
      w.Velocity.RemotePreDrawFuncs.begin(),
      std::make_shared<PlaneGfxFunc>([this](IGfx* g, IControl*, Plane* p, const IRECT& r) {
        if (g == nullptr || TextEntryOpenOn(Window.Velocity)) return;
        const IBlend blend(0, std::clamp(Window.PanelLayerOpacity, 0.f, 1.f));
        p->Style.Draw(*g, r);
        IText text = RobotoAt(12.f, p->Style.TextColor.GetColor());
        // The text gets the right 83 per cent of the width; in a control 100 wide it starts at 17,
        // and the part before it is left to the icon.
        const IRECT right(r.R - 0.83f * r.W(), r.T, r.R, r.B);
        // The size is fitted to the longest text, so it stays the same whatever value is shown,
        // and the next line keeps it from falling below 1.
        text = FitTextToRect(*g, right, "VEL 100%", &text, 1.f);
        text.mSize = std::max(1.f, text.mSize);
        // The label is measured with two spaces but drawn with one, which leaves a little air
        // before the value. The value box is measured for "100%", so the label does not move when
        // the number gets shorter.
        IRECT label = MeasureText(*g, "VEL  ", text), value = MeasureText(*g, "100%", text);
        const float cy = r.MH();
        const IRECT valueBox(r.R - value.W(), cy - 0.5f * value.H(), r.R, cy + 0.5f * value.H());
        const IRECT labelBox(valueBox.L - label.W(), cy - 0.5f * label.H(), valueBox.L, cy + 0.5f * label.H());
        IText left = text;
        left.mAlign = ikit::igfx::kAlignNear;
        DrawTextInRect(*g, labelBox, "VEL ", left, &blend);
        // The fraction is cut off, not rounded: 63.9 is shown as 63%.
        const auto shown = static_cast<int>(std::trunc(Window.VelocityValue));
        DrawTextInRect(*g, valueBox, OutputReadout::VelocityText(std::to_string(shown)), text, &blend);
        const float iconH = 0.8f * labelBox.H();
        DrawVelocityIcon(*g, IRECT(r.L, cy - 0.5f * iconH, labelBox.L, cy + 0.5f * iconH));
        // The value as a thin strip along the bottom.
        const IRECT strip(r.L, r.B - 0.1f * r.H(), r.L + r.W() * static_cast<float>(Window.VelocityValue / 100.0), r.B);
        // The strip's width is the value's share of 100: at 50 a control 80 wide gets a strip of
        // 40, and at 0 it has no width.
        g->FillRect(p->Style.AltFillColor.GetColor(), strip, &blend);
        p->StopRemotePreDrawFuncs = true;
        p->StopRemoteDrawFuncs = true;
      }));
  Plane::Append(w.Velocity.RemoteMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, float, float, const IMouseMod&) {
                  // The bound value itself is cut to a whole number, so the text, the strip and
                  // the sensitivity passed on agree.
                  Window.VelocityValue = std::trunc(Window.VelocityValue);
                  SetVelocitySensitivity(static_cast<int>(Window.VelocityValue));
                });

  PlaneStyle plain = w.MainButtonStyle;
  w.StrokeFill.Construct(&mHub, "B:StrokeFill", -1, nullptr, &plain, outer, true);
  // The plane's own style stays off because the master draw adjuster paints the whole control.
  w.StrokeFill.DrawStyle = false;
  w.StrokeFill.ClickRadius = 10;
  w.StrokeFill.SetToolTip(
      "Device Oscillogram Settings:<br>- Click the circle/lamp: Turns the device oscillogram on or off<br>- Click the "
      "wave/line: Switches between stroked and filled drawing<br>- Drag the wave/line: Adjusts the oscillogram "
      "transparency<br>- Double-click: Resets the oscillogram settings for this device");
  // The adjuster lives in the state, not in the window, so the plane's callbacks fetch it from
  // there on each event.
  DrawAdjuster& master = State.MasterAdjuster;
  master.Hub = &mHub;
  master.ModeA = true;
  master.OnWeight = 1.f;
  LinkColor(master.OnColor, "MasterOut.DrawAdj.On");
  LinkColor(master.OffColor, "MasterOut.DrawAdj.Off");
  LinkColor(master.WeightBackground, "MasterOut.DrawAdj.BG");
  LinkColor(master.ToggleBackground, "MasterOut.DrawAdj.OnOff");
  // Filled drawing, stroked drawing, off.
  mMasterIcons[0] = [this](IGfx& g, const IRECT& r, const IBlend& blend) {
    // An icon that cannot be found simply leaves the area empty.
    if (ImageManager::Image* image = IconImage("filledgraph.svg", false)) image->Draw(g, r, &blend, 0.9f);
  };
  mMasterIcons[1] = [this](IGfx& g, const IRECT& r, const IBlend& blend) {
    if (ImageManager::Image* image = IconImage("linegraph.svg", false)) image->Draw(g, r, &blend, 0.9f);
  };
  mMasterIcons[2] = [this](IGfx& g, const IRECT& r, const IBlend& blend) {
    g.DrawLine(IconColor(1.f), r.L + 0.05f * r.W(), r.MH(), r.R - 0.05f * r.W(), r.MH(), &blend, 1.f);
  };
  // The adjuster receives the addresses of these functions, so the array must stay in place for as
  // long as the adjuster can draw.
  master.DrawMain = &mMasterIcons[0];
  master.DrawAlt = &mMasterIcons[1];
  master.DrawOff = &mMasterIcons[2];
  Plane::Append(w.StrokeFill.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g != nullptr) State.MasterAdjuster.Draw(*g, r, NoRect());
  });
  Plane::Append(w.StrokeFill.RemoteMouseOverFuncs, [this](IControl*, Plane* p, const IRECT&, float x, float y, const IMouseMod&) {
    DrawAdjuster& a = State.MasterAdjuster;
    // The weight part stays highlighted while OnLocked is set, even when the pointer has left it;
    // the toggle part depends on the position alone.
    a.HoverWeight = InsideInclusive(a.GetWeightRect(false), x, y) || a.OnLocked;
    a.HoverToggle = InsideInclusive(a.GetToggleRect(false), x, y);
    p->Redraw();
  });
  Plane::Append(w.StrokeFill.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    State.MasterAdjuster.OnMouseDown(x, y);
  });
  Plane::Append(w.StrokeFill.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    State.MasterAdjuster.OnMouseUp(x, y);
  });
  Plane::Append(w.StrokeFill.RemoteMouseDragFuncs,
                [this](IControl*, Plane* p, const IRECT&, float x, float y, float dx, float dy, const IMouseMod&) {
                  State.MasterAdjuster.OnMouseDrag(*p, x, y, dx, dy);
                });

  w.ViewControl.Construct(&mHub, "P_ViewControl:", -1, nullptr, &plain, outer, true);
  w.ViewControl.DrawStyle = false;
  Plane::Append(w.ViewControl.RemoteDrawFuncs, [](IGfx* g, IControl*, Plane* p, const IRECT& r) {
    // The button is invisible until the pointer is on it.
    if (g == nullptr || !p->Hovered) return;
    // While pressed, the frame and its text shrink to nine tenths about the centre.
    const IRECT box = p->MouseIsDown ? ScaleRectAboutCentre(r, 0.9) : r;
    // The line width follows the master plane's size unit and falls back to 0.5 when there is no
    // hub or master.
    const float s = p->Hub != nullptr && p->Hub->Master != nullptr ? p->Hub->Master->GetSizeUnit(0.025f) : 0.5f;
    g->DrawRoundRect(kResetViews, box, 0.2f * std::min(box.W(), box.H()), nullptr, s);
    DrawTextInRect(*g, box, "Reset Views", RobotoAt(14.f, kResetViews), nullptr, 0.8f);
  });
  Plane::Append(w.ViewControl.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    // Only the chain picked by the table switch is reset: the designer chain for any state but 0,
    // otherwise the main chain.
    if (TableSwitch.WTSwitch.GetState() != 0)
      DesignerChain.ResetAllDeviceDrawAdjusters();
    else
      MainChain->ResetAllDeviceDrawAdjusters();
    // The commit follows the reset, so the committed state already holds the reset adjusters.
    CommitState();
  });
  Plane::Append(w.ViewControl.RemoteMouseOverFuncs, [this](IControl*, Plane* p, const IRECT& r, float x, float y, const IMouseMod&) {
    // The frame depends on the hover state, so it needs a redraw to appear or vanish.
    p->Redraw();
    if (InsideInclusive(r, x, y) && mHub.ToolTipCallback)
      mHub.ToolTipCallback(r, "Resets all device oscillogram settings to their initial state");
  });
}

// Draws a dot with a stem in a box one wide to three high. For a box of 10 by 30 the dot is 10
// across with its centre 5 below the top, and the stem starts at its lower edge, 10 below the top.
void VelmorThumpkin::DrawVelocityIcon(IGfx& g, const IRECT& r) {
  const IRECT box = FitRectInRect(r, IRECT(0.f, 0.f, 100.f, 300.f));
  const float d = std::min(box.W(), box.H() / 3.f);
  const float cx = box.MW(), cy = box.T + box.H() / 6.f;
  const IColor color = Window.Velocity.Style.TextColor.GetColor();
  g.FillCircle(color, cx, cy, 0.5f * d);
  // The stem ends at the bottom of the given rectangle, not at that of the fitted box.
  g.DrawLine(color, cx, cy + 0.5f * d, cx, r.B, nullptr, 1.f);
}

void VelmorThumpkin::AttachOutputPanel(IGfx* g) {
  MainWindow& w = Window;
  // The casts give all entries the one type Plane*, which the braced list needs because some
  // controls are of derived types. The envelope switch is built by neither setup step above and
  // must be constructed before this runs.
  for (Plane* p : {&w.OutputPanel, static_cast<Plane*>(&w.GainAdjuster), &w.Readout, static_cast<Plane*>(&w.Velocity),
                   &w.StrokeFill, &w.ViewControl, &EnvelopeSwitch})
    p->Attach(g, ZI[ZIndexes::kMasterOut].Index());
}

}  // namespace VELMOR
