// Thread: ui. The EQ editor's construction, band model calls, layout, gain
// view and state text; see EQGUI.h.
#include "eq/EQGUI.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Tuning.h"
#include "foundation/Storage.h"
#include "foundation/StringUtils.h"
#include "foundation/TransportRates.h"
#include "planes/Hub.h"
#include "planes/ImageManager.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"

namespace VELMOR {

using EQMath::GainAtY;
using EQMath::YForGain;

namespace {

// Joins the parts of the EQ editor: a frequency view, a gain view, a keyboard and a curve whose
// inner points are the bands. The frequency bridge's plane receives the pointer and hands
// left-button gestures to the curve; the curve's hooks pass point changes on to Model, which
// computes the response. SyncModel has to run before Model is used, since it brings in the key
// axis and the sample rate. Gain changes go from FitView through SetGainRange to UpdateGainAxis,
// which places the planes that must share one decibel scale.
constexpr const char* kTypeIcons[7] = {
  "../../../../VelmorClasses/img/eq_lowpass.svg",  "../../../../VelmorClasses/img/eq_lowshelf.svg",
  "../../../../VelmorClasses/img/eq_bandpass.svg", "../../../../VelmorClasses/img/eq_bell.svg",
  "../../../../VelmorClasses/img/eq_notch.svg",    "../../../../VelmorClasses/img/eq_highshelf.svg",
  "../../../../VelmorClasses/img/eq_highpass.svg",
};
constexpr const char* kFitViewIcon = "../../../../VelmorClasses/img/b_fitview.svg";
constexpr const char* kLemniskate = "../../../../VelmorClasses/img/lemniskate.svg";

}  // namespace

// ---- FilterMod holders ------------------------------------------------------------

void EQGUI::FilterMod::SetupQ(double q)
{
  QValue = std::clamp(q, EQMath::kMinQ, EQMath::kMaxQ);
  // The holder edits QValue through this pointer, so the two must stay together in memory; the
  // value is clamped before it is bound.
  QHolder.BoundDouble = &QValue;
  QHolder.Kind = VarChanger::Double;
  // The range runs in octaves of Q, so equal steps multiply Q by equal factors: position 1 is Q 2,
  // position -1 is Q 0.5. The first converter leads from position to value, the second back.
  QHolder.SetRange(std::log2(EQMath::kMinQ), std::log2(EQMath::kMaxQ), std::log2(EQMath::kDefaultQ), 2, 400,
                   [](double d) { return std::pow(2.0, d); }, [](double v) { return std::log2(v); });
  QHolder.FixedResolution = true;
}

void EQGUI::FilterMod::SetupGain(double gainDb, int resolution)
{
  GainValue = std::clamp(gainDb, -EQMath::kMaxGainDb, EQMath::kMaxGainDb);
  GainHolder.BoundDouble = &GainValue;
  GainHolder.Kind = VarChanger::Double;
  // A resolution of zero or less counts as 1.
  GainHolder.SetRange(-EQMath::kMaxGainDb, EQMath::kMaxGainDb, 0.0, 2, std::max(resolution, 1), nullptr, nullptr);
  GainHolder.FixedResolution = true;
}

void EQGUI::FilterMod::SetupOrder(int order)
{
  OrderValue = std::clamp(order, EQMath::kMinOrder, EQMath::kMaxOrder);
  OrderHolder.BoundInt = &OrderValue;
  OrderHolder.Kind = VarChanger::Int;
  OrderHolder.SetRange(1, 16, 1, 0, 200, nullptr, nullptr);
  OrderHolder.FixedResolution = true;
  OrderHolder.ListKind = VarChanger::IntListKind;
  // The orders that can be chosen; the gaps widen, so the plain range from 1 to 16 alone would
  // also offer values such as 3 or 5.
  OrderHolder.IntList = {1, 2, 4, 6, 8, 12, 16};
}

void EQGUI::FilterMod::SetupFreq(const EQMath::KeyAxis& axis, double hz, int resolution)
{
  // The limits come from the keyboard's axis, so a frequency outside the keys is pulled to the
  // nearer end before it is bound.
  const double low = axis.LowEdge();
  const double high = axis.NoteFrequency(axis.last);
  FreqValue = std::clamp(hz, low, high);
  FreqHolder.BoundDouble = &FreqValue;
  FreqHolder.Kind = VarChanger::Double;
  // Positions are places on the key axis, not hertz. The converters hold their own copy of the
  // axis, so after a change of keys or tuning the holder has to be set up again to follow it.
  FreqHolder.SetRange(axis.PositionOf(low), axis.PositionOf(high), 0.0, 2, std::max(resolution, 1),
                      [axis](double p) { return axis.FrequencyAt(p); }, [axis](double f) { return axis.PositionOf(f); });
  FreqHolder.FixedResolution = true;
}

void EQGUI::FilterMod::SetupFreqText(const EQMath::KeyAxis& axis, double hz)
{
  const double low = axis.LowEdge();
  const double high = axis.NoteFrequency(axis.last);
  FreqValue = std::clamp(hz, low, high);
  FreqHolder.BoundDouble = &FreqValue;
  FreqHolder.Kind = VarChanger::Double;
  // For typed values the range is in hertz itself, without converters; this binds the same
  // FreqValue and FreqHolder as SetupFreq, so the later of the two calls decides.
  FreqHolder.SetRange(low, high, 1000.0, 2, 100, nullptr, nullptr);
}

// ---- Construction -------------------------------------------------------------------

EQGUI::EQGUI()
{
  VisibilityHook = [this] {
    FreqBridge.Plane.Hide(!Visible);
    Chain.Changed = true;
  };
  GainAxis.TickColor = ikit::igfx::IColor(255, 127, 127, 127);
  GainAxis.LabelWidth = 200.f;
  // The model creates its band filters through this, which is what makes the static_cast in ModOf
  // valid. Another type here would break that cast.
  Model.MakeBandFilter = [] { return std::make_shared<FilterMod>(); };
}

double EQGUI::A4() const { return Hub && Hub->Tune ? Hub->Tune->A4 : 440.0; }

// Without a hub or master a unit is 10 pixels, so a factor of 2 gives 20.
float EQGUI::Unit(float factor) const
{
  return Hub && Hub->Master ? Hub->Master->GetSizeUnit(factor) : 10.f * factor;
}

void EQGUI::SyncModel()
{
  EQMath::KeyAxis axis;
  // An empty keyboard gives an axis of a single note, FirstNote at both ends, instead of reading
  // keys that are not there.
  axis.first = KeyBoard.Keys.empty() ? KeyBoard.FirstNote : KeyBoard.Keys.front().Note;
  axis.last = KeyBoard.Keys.empty() ? KeyBoard.FirstNote : KeyBoard.Keys.back().Note;
  axis.a4 = A4();
  Model.Axis = axis;
  // Only the number itself is needed, so a relaxed load is enough. A rate of zero, a negative one
  // or one that is not finite is passed over and the model keeps the rate it had.
  const double fs = TransportRates::SampleRate.load(std::memory_order_relaxed);
  if (fs > 0.0 && std::isfinite(fs))
    Model.SampleRate = fs;
}

void EQGUI::Construct(VELMOR::Hub* hub, std::string name, int, const IRECT* rect, const PlaneStyle*,
                      LayoutManager::LayoutRect* parent, bool, bool)
{
  Hub = hub;
  Name = std::move(name);
  Style.LineOpacity = 0.7f;
  if (hub && hub->Images) {
    for (size_t i = 0; i < TypeIcons.size(); ++i)
      TypeIcons[i] = hub->Images->GetImage(kTypeIcons[i], false);
    FitViewIcon = hub->Images->GetImage(kFitViewIcon, false);
    GainAxis.Icon = hub->Images->GetImage(kLemniskate, false);
  }

  // The frequency bridge comes first, because its layout is the parent of the planes built below.
  FreqBridge.Construct(hub, Name + ":DPB", -1, rect, nullptr, parent, false);
  SetUpBridge(FreqBridge);
  LayoutManager::LayoutRect* area = FreqBridge.Plane.Layout.get();

  Chain.Construct(hub, Name + ":BezierChain", -1, rect, nullptr, area, false);
  KeyBoard.Construct(hub, Name + ":KeyBoard", rect, area);
  KeyBoard.SetKeys(132, 0.0);

  GainBridge.Construct(hub, Name + ":GDPB", -1, rect, nullptr, area, false);
  GainBridge.Horizontal = false;
  GainBridge.Inverted = true;
  SetUpBridge(GainBridge);
  // A reset of the gain view means fitting it to the curve; it has no effect while FitViewOn is
  // false.
  GainBridge.OnReset = [this] { FitView(); };

  GainAxis.Range = 30.f;
  GainAxis.CenterFraction = 0.5f;

  // These four names join the editor's name without a colon ("EQ:EQPlane:Spectrum"),
  // as the default layout table spells them.
  DecibelScale.Construct(hub, Name + "Plane:DecibelScale", -1, rect, nullptr, area, false);
  DecibelScale.DrawStyle = false;
  DecibelScale.IgnoreMouse = true;
  SpectrumButton.Construct(hub, Name + "B:Spectrum", -1, rect, nullptr, area, false);
  PlaneStyle buttonStyle(0.1f, ikit::igfx::IColor(255, 50, 50, 50));
  SpectrumButton.SetStateStyles(2, &buttonStyle);
  SpectrumButton.DrawStyle = false;
  SpectrumButton.SetState(1);
  SpectrumPlane.Construct(hub, Name + "Plane:Spectrum", -1, rect, nullptr, area, false);
  SpectrumPlane.DrawStyle = false;
  SpectrumPlane.IgnoreMouse = true;
  FitViewPlane.Construct(hub, Name + "Plane:FitView", -1, rect, nullptr, area, false);
  FitViewPlane.DrawStyle = false;

  KeyBoard.View = &FreqBridge;
  KeyBoard.Settings.Angle = 180;
  KeyBoard.Settings.FrequencyGrid = false;
  // The two end points are added before the hooks are installed, so they do not reach the model as
  // new bands.
  SetUpCurve();

  SyncModel();
  InstallChainHooks();
  InstallCallbacks();
  // This first range also places the curve's plane through UpdateGainAxis. FitView reads that
  // plane's rect, so the order of the two calls matters.
  SetGainRange(7.0);
  FitView();
}

void EQGUI::SetUpBridge(DataPixelBridge& bridge)
{
  bridge.MinVisible = 0.005f;
  bridge.MinZoom = 0.5f;
  bridge.MarginStart = 0.f;
  bridge.MarginEnd = 0.f;
  // Shared by both bridges: scrolling or zooming either one moves the curve's plane, so the axis
  // is recomputed before the redraws.
  bridge.OnViewChanged = [this] {
    UpdateGainAxis();
    Chain.Redraw();
    KeyBoard.Plane.Redraw();
  };
}

void EQGUI::SetUpCurve()
{
  Chain.Points.clear();
  Chain.ForgetAllPoints();
  // The fixed ends of the curve at x 0 and 1, in the middle of the height. They only carry the
  // chain and are not bands, hence the IsBand test in the move hook.
  Chain.AddPoint(0.0, 0.5, 0.5, 0.5, true, true, false, {}, {}, false);
  Chain.AddPoint(1.0, 0.5, 0.5, 0.5, true, true, false, {}, {}, true);
  Chain.Hovered = Chain.LastHovered = nullptr;
  Chain.MenuEnabled = false;
  Chain.SetDataPixelBridge(&FreqBridge, 0.f, 1.f);
  // The curve gets its pointer events from the frequency bridge's callbacks, so its plane must not
  // take them directly as well.
  Chain.Plane.IgnoreMouse = true;
  Chain.Plane.DrawStyle = false;
  // The curve shows its nodes only: the summed response is drawn by the
  // spectrum plane, and the segments between bands mean nothing here.
  Chain.DrawCurve = false;
  Chain.HandleMarkers = false;
  Chain.EdgeGrips = false;
  Chain.InsertPreview = false;
  Chain.CurveColor = Style.Curve;
}

void EQGUI::InstallChainHooks()
{
  Chain.OnPointAdded = [this](SplinePoint* p) {
    SyncModel();
    Model.PointAdded(p);
    return p;
  };
  Chain.OnPointMoved = [this](SplinePoint* p) {
    // The end points can be moved too, but only bands have a filter to follow them.
    if (p && EQMath::IsBand(*p)) {
      SyncModel();
      BandEditing = true;
      // The listener hears of the edit before the model takes over the new position.
      if (BandEdited)
        BandEdited();
      Model.PointMoved(p);
    }
    return p;
  };
  Chain.OnPointDeleted = [this](SplinePoint* p) {
    // The point is about to go, so the press must not keep a pointer to it. Loading a new list
    // drops the pointer for the same reason.
    if (mPressedBand == p)
      mPressedBand = nullptr;
    Model.PointDeleted(p);
    return p;
  };
  Chain.OnPointsLoaded = [this](SplinePointList* points) {
    SyncModel();
    mPressedBand = nullptr;
    Model.PointsLoaded(points);
    return points;
  };
}

// ---- Band model ------------------------------------------------------------------------

EQGUI::FilterMod* EQGUI::ModOf(const SplinePoint* p) const
{
  return p ? static_cast<FilterMod*>(EQMath::BandFilterOf(*p)) : nullptr;
}

void EQGUI::UpdateFilterMod(SplinePoint* point, bool gainToPoint, bool frequencyToPoint, bool qToPoint)
{
  SyncModel();
  Model.UpdateFilterMod(point, gainToPoint, frequencyToPoint, qToPoint);
}

double EQGUI::GetResponseAt(double hz, bool fitMode) { return Model.GetResponseAt(hz, fitMode); }

void EQGUI::UpdateResponse()
{
  SyncModel();
  Model.UpdateResponse();
}

EQGUI::SplinePoint* EQGUI::AddFilter(double hz, int type, double q, double gainDb)
{
  SyncModel();
  SplinePoint* p = Model.AddFilter(hz, type, q, gainDb);
  // A new band ends whatever the keyboard still shows as held; then all planes that draw bands or
  // their sum are redrawn.
  KeyBoard.ReleaseAll();
  KeyBoard.Plane.Redraw();
  FreqBridge.Plane.Redraw();
  Chain.Redraw();
  SpectrumPlane.Redraw();
  DecibelScale.Redraw();
  return p;
}

void EQGUI::TransposeFilters(double semitones)
{
  SyncModel();
  Model.TransposeFilters(semitones);
  KeyBoard.Plane.Redraw();
  FreqBridge.Plane.Redraw();
}

// ---- Layout ------------------------------------------------------------------------------

void EQGUI::UpdateBounds(IRECT rect, float keyboardHeight, float gainStripWidth)
{
  GainStripWidth = gainStripWidth;
  FreqBridge.Plane.Layout->Rect = rect;
  // The gain strip is kept free as a share of the width: 40 of 400 pixels give 0.1. A rect without
  // width gives 0 instead of a division by zero.
  FreqBridge.MarginEnd = rect.W() > 0.f ? gainStripWidth / rect.W() : 0.f;
  // A view close to the default follows the new size, and so does one too narrow to fill the data
  // area: with margins of 0 and 0.1 the limit is 0.9. Other zooms of the user are left alone.
  if (FreqBridge.IsDefaultView(0.1f) || FreqBridge.Current.Z < 1.0 - FreqBridge.MarginStart - FreqBridge.MarginEnd)
    FreqBridge.ResetView(false, false);
  // Must follow the margin and the reset, since both change where the data area ends; the keyboard
  // and the strip are placed by it.
  const IRECT data = FreqBridge.GetDataRect(false);

  KeyBoard.Plane.Layout->Rect = IRECT(data.L, rect.B - keyboardHeight, data.R, rect.B);
  // The minimum keeps the strip inside the rect when the data area reaches further right.
  const float stripLeft = std::min(data.R, rect.R - gainStripWidth);
  GainBridge.Plane.Layout->Rect = IRECT(stripLeft, rect.T, stripLeft + gainStripWidth, rect.B);
  // Read before MarginStart changes, because ShownGainRange uses that margin. SetGainRange below
  // puts the same range back, so resizing does not zoom the gain.
  const double shown = ShownGainRange();
  GainBridge.MarginStart = rect.H() > 0.f ? keyboardHeight / rect.H() : 0.f;
  GainBridge.MarginEnd = 0.f;
  GainBridge.MinZoom = 0.5f;

  // Fit-view button: one unit by two at the right end of the keyboard's top
  // edge (a quarter unit in from both), moved into the gain strip above the
  // keyboard, then narrowed toward its right side and lowered about its
  // middle. The spectrum button takes the strip's corner right of it, from
  // the keyboard's top edge down.
  const float u = Unit();
  const float keyboardTop = rect.B - keyboardHeight;
  const IRECT stripAbove(stripLeft, rect.T, stripLeft + gainStripWidth, keyboardTop);
  IRECT fit = KeepRectInside(stripAbove, IRECT(data.R - 1.25f * u, keyboardTop - 2.25f * u, data.R - 0.25f * u,
                                               keyboardTop - 0.25f * u));
  // With a unit of 10 the button starts 10 wide and 20 high. It becomes 6 wide, with 3.2 of the
  // freed 4 pixels on its left, and 16 high with 2 pixels off at top and bottom.
  const float w = fit.W() * 0.6f;
  const float left = fit.L + (fit.W() - w) * 0.8f;
  const float h = fit.H() * 0.8f;
  fit = IRECT(left, fit.MH() - h / 2.f, left + w, fit.MH() + h / 2.f);
  FitViewPlane.Layout->Rect = fit;
  SpectrumButton.Layout->Rect = IRECT(fit.R, keyboardTop, rect.R, rect.B);

  SetGainRange(shown);
  UpdateGainAxis();
  KeyBoard.Plane.Redraw();
  DecibelScale.Redraw();
  GainBridge.Plane.Redraw();
  SpectrumPlane.Redraw();
  Chain.Redraw();
}

void EQGUI::UpdateGainAxis()
{
  const IRECT all = FreqBridge.Plane.Rect();
  DecibelScale.Layout->Rect = all;
  SpectrumPlane.Layout->Rect = FreqBridge.GetDataRect(false);
  const IRECT gainData = GainBridge.GetDataRect(true);
  // The curve spans the gain bridge's data in y: its point heights are the
  // fixed +-30 dB span, so the gain axis maps exactly as the curve does.
  const IRECT freqData = FreqBridge.GetDataRect(true);
  Chain.Plane.Layout->Rect = IRECT(freqData.L, gainData.T, freqData.R, gainData.B);
  const IRECT visible = GainBridge.Plane.Rect();
  // The keyboard covers the lower end of the strip: from 0 to 400 with a margin of 0.1, the
  // decibel area ends at 360.
  const float visibleBottom = visible.B - GainBridge.MarginStart * visible.H();
  GainAxis.Rect = IRECT(all.L, visible.T, all.R, visibleBottom);
  GainAxis.LabelWidth = GainBridge.Plane.Rect().W();
  const float zeroPixel = GainToPixel(0.0);
  // The place of 0 dB as a share of the axis height: at pixel 180 of an axis from 0 to 360 it is
  // 0.5. An axis without height counts as centred.
  GainAxis.CenterFraction = GainAxis.Rect.H() > 0.f ? (zeroPixel - GainAxis.Rect.T) / GainAxis.Rect.H() : 0.5f;
  GainAxis.Range = 30.f;
  // Visible height over the height of the whole gain data: 360 pixels of 1440 give 0.25.
  GainAxis.Zoom = gainData.H() > 0.f ? GainAxis.Rect.H() / gainData.H() : 1.f;
  // The plot ends above the keyboard, unlike the spectrum plane's rect, which is the data rect of
  // the frequency bridge.
  PlotRect = IRECT(FreqBridge.GetDataRect(false).L, visible.T, FreqBridge.GetDataRect(false).R, visibleBottom);
  DecibelScale.Redraw();
}

float EQGUI::GainToPixel(double gainDb) const
{
  const IRECT d = GainBridge.GetDataRect(true);
  // Pixels grow downwards and gains upwards, so the height is taken off the bottom edge: a gain at
  // 0.75 of data from 0 to 400 lies at pixel 100.
  return static_cast<float>(d.B - YForGain(gainDb) * d.H());
}

double EQGUI::PixelToGain(float y) const
{
  const IRECT d = GainBridge.GetDataRect(true);
  // Written as a negation so that a height that is not a number is caught too; the gain is then 0
  // dB.
  if (!(d.H() > 0.f))
    return 0.0;
  return GainAtY((d.B - y) / d.H());
}

double EQGUI::ShownGainRange() const
{
  const IRECT visible = GainBridge.Plane.Rect();
  const float top = visible.T;
  const float bottom = visible.B - GainBridge.MarginStart * visible.H();
  // Half the visible span, whatever its centre: from -7 to 7 it is 7, and from -4 to 10 it is 7 as
  // well. Setting this range again therefore centres the view on 0 dB.
  return (PixelToGain(top) - PixelToGain(bottom)) / 2.0;
}

void EQGUI::SetGainRange(double rangeDb)
{
  // The view is set directly, without notification: a reset that notifies
  // would run FitView, which sets the range again.
  const double range = std::clamp(std::isfinite(rangeDb) ? rangeDb : 7.0, 0.5, 60.0);
  // The range must fill the part of the strip that the margins leave free. With a start margin of
  // 0.1 and a range covering data heights 0.25 to 0.75, Z is 0.9 / 0.5 = 1.8, PSP is 0.1 - 0.45 =
  // -0.35 and PEP is 1.45.
  const double bottom = GainBridge.MarginStart;
  const double top = 1.0 - GainBridge.MarginEnd;
  const double uLow = YForGain(-range);
  const double uHigh = YForGain(range);
  DataPixelBridge::View v;
  v.Z = (top - bottom) / (uHigh - uLow);
  v.PSP = bottom - uLow * v.Z;
  v.PEP = v.PSP + v.Z;
  // The data heights at the two ends of the strip: in the same example DS is 0.35 / 1.8, about
  // 0.19, which lies behind the keyboard, and DE is 1.35 / 1.8 = 0.75.
  v.DS = -v.PSP / v.Z;
  v.DE = (1.0 - v.PSP) / v.Z;
  // Ends a scroll that is still gliding, which could otherwise carry the view away from the range
  // set here.
  GainBridge.InertiaActive = false;
  GainBridge.Current = v;
  UpdateGainAxis();
  DecibelScale.Redraw();
}

void EQGUI::FitView()
{
  // After a drag on the gain strip the user's own view stands until fitting is switched on again.
  if (!FitViewOn)
    return;
  SyncModel();
  const IRECT r = Chain.Plane.Rect();
  float maxV = -std::numeric_limits<float>::max();
  float minV = std::numeric_limits<float>::max();
  // Only the part of the curve inside the visible frequency view counts, so the fit changes with
  // scrolling and zooming.
  const float left = std::max(r.L, FreqBridge.Plane.Rect().L);
  const float right = std::min(r.R, FreqBridge.Plane.Rect().R);
  // One sample of the response per pixel column; the extremes are linear factors and become
  // decibels further down.
  for (float px = left; px < right; px += 1.f) {
    const double x = Chain.PixelToXPerc(px);
    const float v = static_cast<float>(Model.GetResponseAt(FrequencyAt(x), true));
    maxV = std::max(maxV, v);
    minV = std::min(minV, v);
  }
  // Without a single column the extremes would still hold their start values; a factor of 1 stands
  // for a flat response at 0 dB.
  if (!(left < right))
    maxV = minV = 1.f;
  FitMax = maxV;
  FitMin = minV;
  double highest = -std::numeric_limits<double>::max();
  double lowest = std::numeric_limits<double>::max();
  // The nodes count beside the response, so a band's handle stays in view even where the summed
  // curve does not reach it.
  for (const auto& p : Chain.Points) {
    highest = std::max(highest, GainAtY(p->yperc));
    lowest = std::min(lowest, GainAtY(p->yperc));
  }
  // A factor of 0 has no logarithm, so it is read as 1e-16, which is -320 dB; a factor of 2 gives
  // about 6 dB.
  const auto db = [](double v) { return 20.0 * std::log10(v == 0.0 ? v + 1e-16 : v); };
  const double top = std::max(highest, db(maxV));
  const double bottom = std::min(lowest, db(minV));
  // The view is symmetric about 0 dB with 1.1 dB of room: a top of 12 and a bottom of -3 give
  // 13.1. A flat curve gets 7, and deep notches stop at 30.
  const double range = std::clamp(std::max(std::abs(top), std::abs(bottom)) + 1.1, 7.0, 30.0);
  SetGainRange(range);
  // The view fits now, so the button that offers fitting goes away.
  FitViewPlane.Hide(true);
  FitViewPlane.Redraw();
}

void EQGUI::SetOpacity(bool active, float alpha)
{
  for (VELMOR::Plane* p : {&FreqBridge.Plane, &GainBridge.Plane, &SpectrumPlane}) {
    // An inactive editor can stay visible as a faint picture: with alpha 0.3 these planes are
    // drawn but disabled, with alpha 0 they are hidden.
    p->Opacity = active ? 1.f : alpha;
    p->Hide(!active && alpha <= 0.f);
    p->Disabled = !active;
  }
  Chain.SetActive(active, alpha);
  DecibelScale.Opacity = active ? 1.f : 0.f;
  DecibelScale.Hide(!active);
  SpectrumButton.Hide(!active);
  KeyBoard.SetActive(active);
  // The button shows only in an active editor whose gain view was set by hand.
  FitViewPlane.Hide(!active || FitViewOn);
}

// ---- State text --------------------------------------------------------------------------

std::string EQGUI::StateToString() const
{
  return Tag("EQ", Tag("EQ-Chain", Chain.ChainToString()) + Tag("DPB", FreqBridge.GetViewState()) +
                       Tag("GDPB", GainBridge.GetViewState()));
}

bool EQGUI::StringToState(const std::string& text)
{
  const StorageItem root = StorageProcessor::Process(text);
  const StorageItem* eq = root.Find("EQ", true);
  if (!eq)
    return false;
  // The parsed items are read together with the text they came from, so both must be the same
  // string. A missing element keeps what the editor has. A chain that cannot be read ends the call
  // before the two views are touched.
  if (const StorageItem* chain = eq->Find("EQ-Chain")) {
    if (!Chain.StringToChain(chain->GetContent(text), true, false))
      return false;
  }
  if (const StorageItem* dpb = eq->Find("DPB"))
    FreqBridge.SetViewState(*dpb, text);
  if (const StorageItem* gdpb = eq->Find("GDPB"))
    GainBridge.SetViewState(*gdpb, text);
  UpdateGainAxis();
  // The next draw of the curve then runs the fit; while FitViewOn is set, that fit replaces the
  // gain view just read.
  Model.ResponseDirty = true;
  return true;
}

}  // namespace VELMOR

namespace VELMOR {

// Turns a drawing method into a callback for a plane. The callback holds the editor's pointer, so
// it must not outlive the editor; without graphics it draws nothing.
PlaneGfxFunc EQGUI::DrawingWith(void (EQGUI::*draw)(IGfx&))
{
  return [this, draw](IGfx* g, ikit::igfx::IControl*, Plane*, const IRECT&) {
    if (g)
      (this->*draw)(*g);
  };
}

void EQGUI::InstallCallbacks()
{
  InstallBridgeCallbacks();
  InstallCurveCallbacks();
  InstallStripCallbacks();
}

void EQGUI::InstallBridgeCallbacks()
{
  using ikit::igfx::IControl;
  Plane& bridge = FreqBridge.Plane;
  Plane& curve = Chain.Plane;

  // The frequency bridge takes the pointer; the left button edits the curve,
  // the other buttons scroll and zoom the frequency view.
  const auto toCurve = [this, &bridge, &curve](auto handler, bool& stop) {
    // Builds the handler that passes a left-button event to the curve's method and raises the
    // bridge's stop flag, so that the bridge does not scroll with the same gesture. The flag is
    // held by reference, as it belongs to the bridge's plane.
    return [this, &bridge, &curve, handler, &stop](IControl* c, Plane*, const IRECT& r, float x, float y,
                                                   const IMouseMod& mod) {
      if (!mod.L)
        return;
      (curve.*handler)(c, r, x, y, mod);
      stop = true;
      (void)bridge;
      (void)this;
    };
  };
  Plane::Append(bridge.RemotePreMouseDownFuncs, toCurve(&Plane::MouseDown, bridge.StopRemoteMouseDownFuncs));
  Plane::Append(bridge.RemotePreMouseUpFuncs, toCurve(&Plane::MouseUp, bridge.StopRemoteMouseUpFuncs));
  Plane::Append(bridge.RemotePreMouseDoubleFuncs, toCurve(&Plane::MouseDouble, bridge.StopRemoteMouseDoubleFuncs));
  Plane::Append(bridge.RemotePreMouseDragFuncs,
                [&bridge, &curve](IControl* c, Plane*, const IRECT& r, float x, float y, float dx, float dy,
                                  const IMouseMod& mod) {
                  if (!mod.L)
                    return;
                  curve.MouseDrag(c, r, x, y, dx, dy, mod);
                  bridge.StopRemoteMouseDragFuncs = true;
                });
  Plane::Append(bridge.RemotePreMouseOverFuncs,
                [&bridge, &curve](IControl* c, Plane*, const IRECT& r, float x, float y, const IMouseMod& mod) {
                  // Pointer moves go to the curve whatever the buttons, since its hover decides
                  // which band the readout and the wheel act on.
                  curve.MouseOver(c, r, x, y, mod);
                  bridge.Redraw();
                  bridge.StopRemoteMouseOverFuncs = true;
                });
  Plane::Append(bridge.RemotePreMouseWheelFuncs,
                [this, &bridge, &curve](IControl* c, Plane*, const IRECT& r, float x, float y, float d, float,
                                        const IMouseMod& mod) {
                  // The wheel belongs to the curve only while a band is focused or selected;
                  // otherwise the bridge keeps it for the frequency view.
                  if (!FocusedBand() && Chain.Selection.empty())
                    return;
                  curve.MouseWheel(c, r, x, y, d, mod);
                  bridge.StopRemoteMouseWheelFuncs = true;
                });
  Plane::Append(bridge.RemoteDrawFuncs, DrawingWith(&EQGUI::DrawReadout));
  Plane::Append(bridge.RemoteOnResizeFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) { UpdateGainAxis(); });
  Plane::Append(bridge.RemoteMouseOutFuncs, [this, &curve](IGfx* g, IControl* c, Plane*, const IRECT& r) {
    HeldBand.reset();
    curve.OnMouseOut(g, c, r);
    // With a band still focused or selected, the keys stay as they are when the pointer leaves.
    if (!FocusedBand() && Chain.Selection.empty())
      KeyBoard.ReleaseAll();
    KeyBoard.Plane.Redraw();
    Chain.Redraw();
  });
}

// The curve: readout gestures first, the spectrum plane follows its redraws.
void EQGUI::InstallCurveCallbacks()
{
  using ikit::igfx::IControl;
  Plane& curve = Chain.Plane;
  // The summed response is drawn by the spectrum plane, so it has to be redrawn along with the
  // curve and take over the current data rect.
  Chain.Plane.RedrawHook = [this] {
    SpectrumPlane.Layout->Rect = FreqBridge.GetDataRect(false);
    SpectrumPlane.Redraw();
  };
  // Placed before the other pre-draw functions, so that they already see the fitted view. The
  // readout is placed after the fit, which can move the bands on screen.
  curve.RemotePreDrawFuncs.insert(curve.RemotePreDrawFuncs.begin(),
                                  std::make_shared<PlaneGfxFunc>([this](IGfx*, IControl*, Plane*, const IRECT&) {
                                    if (Model.ResponseDirty) {
                                      // Cleared before the fit, so a change that marks the
                                      // response during the fit is kept for the next draw.
                                      Model.ResponseDirty = false;
                                      FitView();
                                    }
                                    UpdateReadoutRect();
                                  }));
  Plane::Append(curve.RemotePreMouseDownFuncs,
                [this, &curve](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
                  // The readout lies over the curve and is asked first; what it takes must not
                  // also grab or move a band beneath it. Drag and release follow the same rule.
                  if (OnReadoutDown(x, y, mod))
                    curve.StopRemoteMouseDownFuncs = true;
                });
  Plane::Append(curve.RemotePreMouseDragFuncs, [this, &curve](IControl*, Plane*, const IRECT&, float x, float y,
                                                              float dx, float dy, const IMouseMod& mod) {
    if (OnReadoutDrag(x, y, dx, dy, mod))
      curve.StopRemoteMouseDragFuncs = true;
  });
  Plane::Append(curve.RemotePreMouseUpFuncs,
                [this, &curve](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
                  if (OnReadoutUp(x, y, mod))
                    curve.StopRemoteMouseUpFuncs = true;
                });
  Plane::Append(curve.RemoteMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, float, float, const IMouseMod&) { FitView(); });
  Plane::Append(curve.RemoteMouseWheelFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float y, float d, float, const IMouseMod&) {
                  if (d != 0.f)
                    OnReadoutWheel(x, y, d);
                });
  // The pointer over the readout: the curve's own hover handling stops and
  // its hover goes (no node shows hovered under the panel), while the panel
  // holds the band it shows, so that it stays where it is to be used.
  Plane::Append(curve.RemotePreMouseOverFuncs,
                [this, &curve](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
                  // A readout without width counts as not shown, so the band is let go and the
                  // curve's own hover goes on.
                  if (!(ReadoutRect.W() > 0.f && ReadoutRect.Contains(x, y))) {
                    HeldBand.reset();
                    return;
                  }
                  curve.StopRemoteMouseOverFuncs = true;
                  // FocusedBand gives a plain pointer, so the list is searched for the entry that
                  // owns it. This must happen before Hovered is cleared, which may be what focuses
                  // the band.
                  if (SplinePoint* shown = FocusedBand())
                    for (const auto& point : Chain.Points)
                      if (point.get() == shown) HeldBand = point;
                  Chain.Hovered = nullptr;
                  Chain.SegmentPoint = nullptr;
                  Chain.Mode = kCurveModeIdle;
                  if (curve.RedrawHook) curve.RedrawHook();
                  Chain.Redraw();
                });
  Plane::Append(curve.RemotePreMouseDoubleFuncs,
                [this, &curve](IControl* c, Plane*, const IRECT& r, float x, float y, const IMouseMod& mod) {
                  // A right double click goes back to the frequency bridge, whose forwarding
                  // handler lets it pass without the left button. One on the readout stops here,
                  // so the curve does not act on it.
                  if (mod.R) {
                    FreqBridge.Plane.MouseDouble(c, r, x, y, mod);
                    curve.StopRemoteMouseDoubleFuncs = true;
                  } else if (ReadoutRect.W() > 0.f && ReadoutRect.Contains(x, y)) {
                    curve.StopRemoteMouseDoubleFuncs = true;
                  }
                });
}

// The keyboard strip, the drawn planes and the gain strip.
void EQGUI::InstallStripCallbacks()
{
  using ikit::igfx::IControl;
  Plane::Append(KeyBoard.Plane.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
                  OnKeyboardDown(x, y, mod);
                });
  Plane::Append(KeyBoard.Plane.RemoteMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float y, float dx, float dy, const IMouseMod& mod) {
                  // A right drag on the keys scrolls the frequency view; with other buttons every
                  // step counts as a new press, so the pointer can glide over the keys.
                  if (mod.R)
                    FreqBridge.HandleMouseDrag(x, y, dx, dy, mod);
                  else
                    OnKeyboardDown(x, y, mod);
                });
  Plane::Append(KeyBoard.Plane.RemoteMouseUpFuncs,
                [this](IControl* c, Plane*, const IRECT& r, float x, float y, const IMouseMod& mod) {
                  if (mod.R)
                    FreqBridge.Plane.MouseUp(c, r, x, y, mod);
                  FreqBridge.Plane.Redraw();
                });

  Plane::Append(DecibelScale.RemoteDrawFuncs, DrawingWith(&EQGUI::DrawDecibelScale));
  Plane::Append(SpectrumPlane.RemoteDrawFuncs, DrawingWith(&EQGUI::DrawSpectrumPlane));
  Plane::Append(SpectrumButton.RemoteDrawFuncs, DrawingWith(&EQGUI::DrawSpectrumButton));
  Plane::Append(SpectrumButton.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { SpectrumPlane.Redraw(); });
  Plane::Append(FitViewPlane.RemoteDrawFuncs, DrawingWith(&EQGUI::DrawFitViewButton));
  // The button gives way under the press and comes back on the release.
  Plane::Append(FitViewPlane.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
                  FitViewPlane.Layout->SetRect(ScaleRectAboutCentre(FitViewPlane.Layout->Rect, 0.8), true);
                });
  Plane::Append(FitViewPlane.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    // 1.25 undoes the 0.8 of the press exactly: a width of 10 goes to 8 and back to 10. Fitting is
    // switched on first, as FitView otherwise returns at once.
    FitViewPlane.Layout->SetRect(ScaleRectAboutCentre(FitViewPlane.Layout->Rect, 1.25), true);
    FitViewOn = true;
    FitView();
  });
  Plane::Append(GainBridge.Plane.RemoteMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, float, float, const IMouseMod&) {
                  UpdateGainAxis();
                  // Dragging the strip hands the gain view to the user: later fits do nothing, and
                  // the button appears as the way back, besides a double click on the strip.
                  FitViewOn = false;
                  FitViewPlane.Hide(false);
                });
  Plane::Append(GainBridge.Plane.RemoteMouseDoubleFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
                  FitViewOn = true;
                  FitView();
                });
}

}  // namespace VELMOR
