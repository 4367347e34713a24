// The main window's view port: bridges, grid and decibel lines, the view
// clamp and the callbacks that keep the work area in step with the view.
// Thread: ui.
#include "app/ViewPort.h"

#include <algorithm>

#include "core/ViewPortState.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

void ViewPort::ClampView(double& start, double& end, float startLimit, float endLimit) {
  ViewPortState::ClampTime(start, end, startLimit, endLimit);
}

// The work area comes first because the grid is given a pointer to Data. The resolution and
// timelineOffset pointers are passed on, not read here, so what they point to must outlive the
// view port. Callbacks look Owner up when they run.
void ViewPort::Construct(VELMOR::Hub* hub, const std::string& prefix, int32_t* resolution,
                         const double* timelineOffset, Links links) {
  Hub = hub;
  Owner = std::move(links);
  ConstructWorkArea(hub, prefix, resolution);
  ConstructScale(hub, prefix);
  Grid.Construct(&Data, timelineOffset, hub, "Plane:GridLines");
  Grid.LineColor = ikit::igfx::IColor(255, 0x33, 0x2f, 0x5d);
  Grid.LabelColor = ikit::igfx::IColor(255, 0x6B, 0x67, 0x95);
  // This runs before the grid plane's draw functions and stops them while the designer is shown,
  // so the grid disappears without being detached or hidden.
  Plane::Append(Grid.GridPlane.RemotePreDrawFuncs, [this](IGfx*, IControl*, Plane* p, const IRECT&) {
    if (Owner.DesignerShown()) p->StopRemoteDrawFuncs = true;
  });

  ConstructDecibels(hub);
  // The views are reset last, once margins, clamp and callbacks are in place.
  Data.ResetView(false, false);
  Scale.ResetView(false, false);
}

void ViewPort::ConstructWorkArea(VELMOR::Hub* hub, const std::string& prefix, int32_t* resolution) {
  Data.Construct(hub, "DataPixelBridge", -1, nullptr, nullptr, nullptr, true);
  Data.Plane.Layout->Name = prefix + "DataPixelBridge";
  Data.Resolution = resolution;
  Data.Inverted = false;
  // The margins are copies taken now, while AdjustView reads the limits at each call. Changing
  // StartLimit or EndLimit later must also update these two, or the scale strip and the clamp
  // disagree.
  Data.MarginStart = StartLimit;
  Data.MarginEnd = EndLimit;
  Data.DragLeft = false;
  Data.DragRight = true;
  Data.WheelZoomAllowed = true;
  Data.WheelZoom = false;
  Data.WheelScroll = false;
  Data.SnapBack = true;
  Data.Plane.DrawStyle = true;
  Data.AdjustView = [this](DataPixelBridge::View* view) {
    if (view != nullptr) ClampView(view->PSP, view->PEP, StartLimit, EndLimit);
  };
  Data.OnViewChanged = [this] { Owner.UpdateWorkAreaBounds(); };
  Data.OnViewEdited = [this] { Owner.CommitState(); };
  Plane& work = Data.Plane;
  Waveform.Bind(hub, work.Rect());
  // The drawer keeps pointers to members and the callbacks capture this, so a constructed view
  // port must stay at its address.
  Waveform.Bridge = &Data;
  Waveform.Data = &WaveformData;
  Waveform.WaveColor = VelmorColor(ikit::igfx::IColor(128, 14, 180, 160));
  Waveform.Kept.OwnerDrawn = true;
  // Rectangle and gain are refreshed at every draw, so a new layout or WaveformScale needs no
  // separate notice to the drawer. With no samples nothing is drawn.
  Plane::Append(work.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane* p, const IRECT&) {
    if (g == nullptr || WaveformData.empty()) return;
    Waveform.Rect = p->Rect();
    Waveform.Gain = WaveformScale;
    Waveform.CheckChanged();
    Waveform.Redraw = true;
    Waveform.Render(*g);
  });
  Plane::Append(work.RemoteMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, float, float, const IMouseMod&) {
                  Interaction = 1;
                  Owner.UpdateWorkAreaBounds();
                });
  Plane::Append(work.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { Interaction = 0; });
  Plane::Append(work.RemoteMouseDoubleFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { Owner.RelayoutMainPanels(); });
  // PanelLayout goes first because the strip is then placed from the work area's current
  // rectangle.
  Plane::Append(work.RemoteMouseOverOnceFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    Owner.PanelLayout();
    SyncScalePlanes();
  });
}

void ViewPort::ConstructScale(VELMOR::Hub* hub, const std::string& prefix) {
  Scale.Construct(hub, "ScalePixelBridge", -1, nullptr, nullptr, nullptr, true);
  Scale.Plane.Layout->Name = prefix + "ScalePixelBridge";
  Scale.Horizontal = false;
  Scale.MarginStart = Scale.MarginEnd = ViewPortState::kAmplitudeMargin;
  Scale.Plane.DrawStyle = false;
  // A changed amplitude view moves the strip and the gain but does not call UpdateWorkAreaBounds;
  // the double click below does that itself.
  Scale.OnViewChanged = [this] {
    SyncScalePlanes();
    Owner.ScaleChanged();
  };
  Plane& strip = Scale.Plane;
  Plane::Append(strip.RemotePreMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, float, float, const IMouseMod&) { Interaction = 1; });
  Plane::Append(strip.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { Interaction = 0; });
  // A double click on the scale resets its own view only.
  Plane::Append(strip.RemotePreMouseDoubleFuncs, [this](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) {
    Scale.ResetView(true, false);
    SyncScalePlanes();
    Owner.ScaleChanged();
    Owner.UpdateWorkAreaBounds();
    p->StopRemoteMouseDoubleFuncs = true;
  });
}

// One Decibels object serves two planes: lines over the work area, labels in the strip. Each
// callback therefore sets Rect and CenterFraction again before drawing, since the other may have
// left its own values there.
void ViewPort::ConstructDecibels(VELMOR::Hub* hub) {
  DecibelLines.Construct(hub, "Plane:DecibelScale:Lines", -1, nullptr, nullptr, nullptr, true);
  DecibelLines.DrawStyle = false;
  DecibelLines.SetIgnoreMouse(true);
  Decibels.Init(hub);
  // As the grid's: the lines in the view port's line colour, the labels in
  // its label colour. (The darker line colour a view port starts with,
  // #14113A, would vanish on the work area's #13103d: it never shows.)
  Decibels.TickColor = ikit::igfx::IColor(255, 0x33, 0x2f, 0x5d);
  Decibels.Text.mFGColor = ikit::igfx::IColor(255, 0x6B, 0x67, 0x95);
  Decibels.Text.mSize = 11.f;
  Plane::Append(DecibelLines.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g == nullptr || !Owner.ScaleShown() || Owner.DesignerShown() || !Owner.DecibelLinesWanted()) return;
    Decibels.Rect = Data.Plane.Rect();
    // The lines begin where the data begins, held inside the work area. With a plane from 100 to
    // 900, a start pixel of 180 gives 180, 40 gives 100, and 1000 gives 900, an empty width.
    Decibels.Rect.L = static_cast<float>(std::clamp(Data.GetClampedStartPixel(), static_cast<double>(Decibels.Rect.L),
                                                    static_cast<double>(Decibels.Rect.R)));
    // The fraction is measured in the strip but fits the work area too, as SyncScalePlanes gives
    // both the same top and bottom.
    Decibels.CenterFraction = ZeroLine();
    Decibels.Draw(*g, false, true);
  });
  Plane::Append(Scale.Plane.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane* p, const IRECT&) {
    if (g == nullptr || !Owner.ScaleShown() || !Owner.DecibelLabelsWanted()) return;
    Decibels.Rect = p->Rect();
    Decibels.CenterFraction = ZeroLine();
    Decibels.LabelWidth = 0.9f * p->Rect().W();
    Decibels.Draw(*g, true, false);
  });
}

void ViewPort::Attach(IGfx* g, const std::function<int()>& underWorkArea, const std::function<int()>& scaleLayer) {
  if (g == nullptr) return;
  // Each plane goes in just below the layer's marker, above the ones before.
  Data.Plane.Attach(g, underWorkArea());
  if (!GridOff) Grid.GridPlane.Attach(g, underWorkArea());
  DecibelLines.Attach(g, underWorkArea());
  Scale.Plane.Attach(g, scaleLayer());
  // Applies the remembered state to the planes just attached, so a view port hidden before the
  // editor opened stays hidden.
  Show(Hidden);
}

void ViewPort::Detach(IGfx* g) {
  if (g == nullptr) return;
  for (Plane* p : {&Data.Plane, &Grid.GridPlane, &Grid.FlyLabel, &DecibelLines, &Scale.Plane}) p->Remove(g);
}

// True hides and false shows, despite the method's name. The grid also stays hidden while GridOff
// is set.
void ViewPort::Show(bool hide) {
  Hidden = hide;
  Data.Plane.Hide(hide);
  Scale.Plane.Hide(hide);
  DecibelLines.Hide(hide);
  Grid.GridPlane.Hide(hide || GridOff);
}

// Data value 0.5 is the middle of the amplitude axis, the zero line. With a strip top of 50 and
// height of 400, pixel 250 gives 0.5 and pixel 350 gives 0.75. A strip without height returns the
// centre, avoiding a division by zero.
float ViewPort::ZeroLine() const {
  const IRECT r = Scale.Plane.Rect();
  if (r.H() <= 0.f) return 0.5f;
  return static_cast<float>((Scale.DataToPixel(0.5) - r.T) / r.H());
}

void ViewPort::SetWaveform(const std::vector<double>& samples) {
  WaveformData = samples;
  // Passes the member, not the argument, because the drawer goes on reading it after the caller's
  // vector is gone.
  Waveform.SetData(WaveformData);
  Waveform.Redraw = true;
  Data.Plane.Redraw();
}

std::string ViewPort::StateText() const { return ViewPortState::Text(Data.Current, Scale.Current); }

void ViewPort::ReadState(const StorageItem& item, std::string_view text) {
  bool taken = false;
  if (const StorageItem* dpb = item.Find("DPB")) taken = Data.SetViewState(*dpb, text) || taken;
  // The call stands left of the ||, so the amplitude view is read even when the time view was
  // already taken.
  if (const StorageItem* spb = item.Find("SPB")) taken = Scale.SetViewState(*spb, text) || taken;
  if (!taken) return;
  // The views were set without notification: the strip, the gain scaling,
  // the decibel scale and the devices' drawings follow them now.
  SyncScalePlanes();
  Owner.ScaleChanged();
  Owner.UpdateWorkAreaBounds();
}

// Writing Current directly bypasses AdjustView and OnViewChanged, so the followers are called by
// hand. CommitState is left out, as this is no edit by the user.
void ViewPort::TakeViews(const ViewPortState& state) {
  if (!state.Time && !state.Amplitude) return;
  if (state.Time) Data.Current = *state.Time;
  if (state.Amplitude) Scale.Current = *state.Amplitude;
  SyncScalePlanes();
  Owner.ScaleChanged();
  Owner.UpdateWorkAreaBounds();
}

// The strip covers the end margin: with a right edge of 1000, an extent of 800 and a MarginEnd of
// 0.05, it starts at 960. The rectangle is a snapshot, so call this again whenever the work area
// moves.
void ViewPort::SyncScalePlanes() {
  const IRECT w = Data.Plane.Rect();
  const float extent = static_cast<float>(Data.Extent());
  Scale.Plane.Layout->SetRect(IRECT(w.R - Data.MarginEnd * extent, w.T, w.R, w.B), true);
}

}  // namespace VELMOR
