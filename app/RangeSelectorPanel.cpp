// The range selector on screen: its planes and their callbacks, the
// selection gestures, the layout of the panel and the play control, and
// their drawing.
// Thread: ui.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/RangeSelector.h"
#include "core/AudioStreamer.h"
#include "graphics/IGfx.h"
#include "graphics/ISVG.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "presets/BrowserIcons.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

// Turns mouse gestures on a waveform view into a start and end position in samples, and draws the
// result with a play strip below it. Hovering decides which part of the selection is grabbed, a
// press and drag act on that choice, and the release puts the two ends in order and requests the
// selection. The finish, close and conversion buttons only raise request flags. Layout derives
// every rectangle from the work area, and both drawing and hit tests read those rectangles.
// Construct has to run first, because it stores the links that the callbacks use.
constexpr IColor kRangePanel(245, 27, 22, 56);
constexpr IColor kRangeBorder(255, 96, 84, 170);

// A loop arrow: two arcs with arrow heads, drawn in the icon colour.
constexpr const char* kLoopSVG =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
    "<path d='M4 12a7 7 0 0 1 12-5l2 2' fill='none' stroke='#fff' stroke-width='2'/>"
    "<path d='M20 12a7 7 0 0 1-12 5l-2-2' fill='none' stroke='#fff' stroke-width='2'/>"
    "<path d='M19 4v6h-6z' fill='#fff'/><path d='M5 20v-6h6z' fill='#fff'/></svg>";

// Shrunk to `f` of its width and height about its centre.
IRECT Shrunk(const IRECT& r, float f) {
  // Half of the removed share comes off each side: with f = 0.8, a cell 100 wide loses 10 on the
  // left and 10 on the right.
  const float dx = 0.5f * (1.f - f) * r.W(), dy = 0.5f * (1.f - f) * r.H();
  return IRECT(r.L + dx, r.T + dy, r.R - dx, r.B - dy);
}

}  // namespace

// The members are stored before BuildPlanes because it hands Hub to every plane it constructs. The
// callbacks capture `this`, so the selector must stay at one address for as long as they can run.
void RangeSelector::Construct(VELMOR::Hub* hub, AudioStreamer::Player* player, SampleLibrary* library, Links links) {
  Hub = hub;
  Player = player;
  Library = library;
  Owner = std::move(links);
  BuildPlanes();
}

void RangeSelector::BuildPlanes() {
  // Layout later reads this style's CornerRadius to inset the waveform, so a change here also
  // moves the time axis.
  PanelStyle = PlaneStyle(0.05f, kRangePanel);
  PanelStyle.BorderOn = true;
  PanelStyle.BorderColor = VelmorColor(kRangeBorder);
  Main.Construct(Hub, "RangeSelector");
  Main.Style = PanelStyle;
  Plane::Append(Main.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g != nullptr) DrawMain(*g, r);
  });
  Plane::Append(Main.RemoteMouseOverFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) { Over(x, y); });
  // The press passes on no y: the vertical test was already made by Over, which left its answer in
  // the grab flags.
  Plane::Append(Main.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float, const IMouseMod& mod) { Press(x, mod); });
  Plane::Append(Main.RemoteMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float, float dx, float, const IMouseMod& mod) {
                  Drag(x, dx, mod);
                });
  Plane::Append(Main.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float, const IMouseMod&) { Release(x); });
  Plane::Append(Main.RemoteMouseDoubleFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod& mod) { Double(mod); });
  // The new rectangle is ignored; the whole panel is laid out again from the work area.
  Plane::Append(Main.RemoteOnResizeFuncs,
                [this](IGfx*, IControl*, Plane*, const IRECT&) { Layout(Owner.WorkAreaBounds()); });

  // The time axis in samples; the main plane takes the gestures.
  View.Construct(Hub, "RangeSelector:DPB", -1, nullptr, nullptr, nullptr, false);
  // The view holds a pointer to Length, so a newly loaded sample's length is seen without binding
  // it again.
  View.Resolution = &Length;
  View.Inverted = false;
  View.MarginStart = 0.125f;
  View.MarginEnd = 0.05f;
  View.DragLeft = false;
  View.DragRight = true;
  View.WheelZoomAllowed = true;
  View.WheelZoom = false;  // never turned on
  View.WheelScroll = false;
  View.SnapBack = true;
  View.Plane.DrawStyle = false;
  View.Plane.SetIgnoreMouse(true);
  // The empty rectangle is only a start value: Layout and DrawMain both set the real one. Bridge
  // and Data point at members, so Display may be refilled without another bind.
  Waveform.Bind(Hub, IRECT());
  Waveform.Bridge = &View;
  Waveform.Data = &Display;

  PlayControl.Construct(Hub, "RangeSelector:PL_PlayControl");
  PlayControl.DrawStyle = false;
  Plane::Append(PlayControl.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g != nullptr) DrawPlayControl(*g, r);
  });
  Plane::Append(PlayControl.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
                  // Set before PlayControlPress, which ends with a redraw, so the triangle already
                  // counts as pressed when it is drawn again.
                  PlayPressed = InsideInclusive(PlayRect, x, y);
                  PlayControlPress(x, y, mod);
                });
  Plane::Append(PlayControl.RemoteMouseUpFuncs,
                [this](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) {
                  PlayPressed = false;
                  p->Redraw();
                });
  Plane::Append(PlayControl.RemoteMouseOverFuncs,
                [this](IControl*, Plane* p, const IRECT&, float x, float y, const IMouseMod&) {
                  // A redraw is asked for only when the pointer crosses the edge of the play cell,
                  // not on every move inside the strip.
                  const bool hovered = InsideInclusive(PlayRect, x, y);
                  if (hovered != PlayHovered) p->Redraw();
                  PlayHovered = hovered;
                });
  Plane::Append(PlayControl.RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane* p, const IRECT&) {
    // Leaving the strip also drops the pressed state, so the small triangle doesn't remain if the
    // button is let go elsewhere.
    PlayHovered = PlayPressed = false;
    p->Redraw();
  });

  // The lambda keeps the bare text pointer, so the text must outlive the planes; string literals
  // do.
  const auto tip = [this](Plane& plane, const char* text) {
    Plane::Append(plane.RemoteMouseOverFuncs,
                  [this, text](IControl*, Plane* p, const IRECT&, float x, float y, const IMouseMod&) {
                    if (InsideInclusive(p->Rect(), x, y)) Owner.ToolTip(p->Rect(), text);
                  });
  };
  Finisher.Construct(Hub, "RangeSelector:FinishButton");
  // Only a flag is raised here, so the selector isn't torn down from inside its own button's
  // callback.
  Plane::Append(Finisher.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { FinishRequest = true; });
  tip(Finisher, "Finishes the selection process");
  Closer.Construct(Hub, "RangeSelector:CloseButton");
  Plane::Append(Closer.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { CloseRequest = true; });
  tip(Closer, "Closes the selection process");
  SampleToDevices.Construct(Hub, "B:SampleToDevices");
  Plane::Append(SampleToDevices.RemoteMouseUpFuncs,
                [this](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) {
                  // While the preset browser is shown the click does nothing. Otherwise both flags
                  // are set, since the conversion also ends the selection.
                  if (Owner.PresetBrowserShown()) return;
                  SampleToDevicesRequest = true;
                  FinishRequest = true;
                  p->Redraw();
                });
  tip(SampleToDevices,
      "Sample to Devices:<br>Analyzes the audio of this sampler and attempts to create a matching device chain that "
      "replicates the sound");
  // The casts give the list one element type, as the buttons are of a derived class. Everything
  // starts hidden until the selector is opened.
  for (Plane* p : {&Main, &View.Plane, &PlayControl, static_cast<Plane*>(&Finisher), static_cast<Plane*>(&Closer),
                   static_cast<Plane*>(&SampleToDevices)})
    p->Hide(true);
}

void RangeSelector::Redraw() {
  for (Plane* p : {&Main, &View.Plane, &PlayControl}) p->Redraw();
}

// Keeps both ends within 0 and Length but doesn't order them; Release does that. A negative Length
// counts as 0, which also keeps the bounds valid for std::clamp, so both ends then become 0.
void RangeSelector::ClampSelection() {
  const double length = static_cast<double>(std::max(Length, 0));
  SelStart = std::clamp(SelStart, 0.0, length);
  SelEnd = std::clamp(SelEnd, 0.0, length);
}

// The view works in fractions of the sample: at 0.25 of 48000 samples the result is 12000. It
// isn't clamped here, so callers that store it run ClampSelection afterwards.
double RangeSelector::DataAt(float x) const { return View.PixelToData(x) * static_cast<double>(Length); }

// The inverse of DataAt. Without a sample it answers the view's left edge, which avoids dividing
// by zero.
double RangeSelector::PixelAt(double samples) const {
  return Length > 0 ? View.DataToPixel(samples / static_cast<double>(Length)) : View.Plane.Rect().L;
}

// The handle covers the lower half of the main plane and reaches w to either side of the start. w
// is a tenth of the selection's width, capped at one size unit: for 50 pixels and a unit of 8 it
// is 5, so the handle is 10 wide. The tenth keeps the two handles apart on short selections.
IRECT RangeSelector::StartHandle() const {
  const IRECT r = Main.Rect();
  const auto xs = static_cast<float>(PixelAt(SelStart)), xe = static_cast<float>(PixelAt(SelEnd));
  const float w = std::min(0.1f * (xe - xs), Owner.SizeUnit());
  return IRECT(xs - w, r.MH(), xs + w, r.B);
}

// Uses the same w as StartHandle, centred on the selection's end.
IRECT RangeSelector::EndHandle() const {
  const IRECT r = Main.Rect();
  const auto xs = static_cast<float>(PixelAt(SelStart)), xe = static_cast<float>(PixelAt(SelEnd));
  const float w = std::min(0.1f * (xe - xs), Owner.SizeUnit());
  return IRECT(xe - w, r.MH(), xe + w, r.B);
}

// Fills the gap between the inner edges of the two handles: a 50 pixel selection with w = 5 leaves
// 40. The bottom fifth of the lower half is left out. An empty or crossed selection gives an empty
// rectangle, which Over and DrawMain both test for.
IRECT RangeSelector::MoveHandle() const {
  const IRECT r = Main.Rect();
  const auto xs = static_cast<float>(PixelAt(SelStart)), xe = static_cast<float>(PixelAt(SelEnd));
  const float w = std::min(0.1f * (xe - xs), Owner.SizeUnit());
  const IRECT move(xs + w, r.MH(), xe - w, r.B - 0.2f * (r.B - r.MH()));
  return move.W() > 0.f && move.H() > 0.f ? move : IRECT();
}

// Chooses what the next press will grab. The handles touch the move area and the hit test includes
// edges, so the order matters: start wins over end, and both win over move.
void RangeSelector::Over(float x, float y) {
  const bool before[] = {GrabStart, GrabEnd, GrabMove};
  GrabNew = GrabStart = GrabEnd = GrabMove = false;
  const IRECT move = MoveHandle();
  if (InsideInclusive(StartHandle(), x, y))
    GrabStart = true;
  else if (InsideInclusive(EndHandle(), x, y))
    GrabEnd = true;
  else if (move.W() > 0.f && InsideInclusive(move, x, y))
    GrabMove = true;
  // The flags decide which outline DrawMain shows, so the plane is redrawn only when one of them
  // changed.
  if (before[0] != GrabStart || before[1] != GrabEnd || before[2] != GrabMove) Main.Redraw();
}

// Relies on the flags from the last Over. With no handle grabbed, a new selection of zero length
// begins at the pointer, and the drag then pulls out its end.
void RangeSelector::Press(float x, const IMouseMod& mod) {
  if (!mod.L) return;
  mLastDragX = x;
  if (!GrabStart && !GrabEnd && !GrabMove) {
    GrabNew = true;
    SelStart = SelEnd = DataAt(x);
  }
  // The main plane is wider than the waveform view, so a press beside the waveform can map outside
  // the sample.
  ClampSelection();
  Main.Redraw();
}

// Follows the grabbed part while the left button is held. The ends may cross here: a new selection
// dragged to the left has SelEnd below SelStart until Release swaps them.
void RangeSelector::Drag(float x, float dx, const IMouseMod& mod) {
  if (mod.R) RightButton = true;
  if (!mod.L) return;
  if (GrabNew || GrabEnd) {
    SelEnd = DataAt(x);
  } else if (GrabStart) {
    SelStart = DataAt(x);
  } else if (GrabMove) {
    // The step is the difference of two positions in samples, so it follows the view's current
    // zoom. If dx covers 0.01 of a 48000 sample length, both ends move by 480.
    const double moved = DataAt(x) - DataAt(x - dx);
    SelStart += moved;
    SelEnd += moved;
  }
  mLastDragX = x;
  ClampSelection();
  Main.Redraw();
  // The play strip shows the selection's length, so it has to follow each step of the drag.
  PlayControl.Redraw();
}

// Settles the gesture with the final pointer position. A move takes no new position, as Drag has
// already applied its steps.
void RangeSelector::Release(float x) {
  RightButton = false;
  // Read before the flags are cleared below, because it decides whether the selection is
  // requested.
  const bool changing = GrabNew || GrabStart || GrabEnd || GrabMove;
  if (GrabNew || GrabEnd)
    SelEnd = DataAt(x);
  else if (GrabStart)
    SelStart = DataAt(x);
  // After a press at sample 9000 and a release at 4000 the range becomes 4000 to 9000. From here
  // on, SelStart is not above SelEnd.
  if (SelStart > SelEnd) std::swap(SelStart, SelEnd);
  ClampSelection();
  GrabNew = GrabStart = GrabEnd = false;
  if (changing) RequestSelection();
  Main.Redraw();
}

// Selects the whole sample and requests it at once.
void RangeSelector::Double(const IMouseMod& mod) {
  if (!mod.L) return;
  SelStart = 0.0;
  SelEnd = static_cast<double>(Length);
  RequestSelection();
}

// The selection is requested before StartRequest is raised, whichever part of the strip was
// pressed. Loop and StartRequest are read and written with load and store, so the player can watch
// them from another thread.
void RangeSelector::PlayControlPress(float x, float y, const IMouseMod& mod) {
  RequestSelection();
  if (Player != nullptr) {
    if (InsideInclusive(LoopRect, x, y)) Player->Loop.store(!Player->Loop.load());
    if (InsideInclusive(PlayRect, x, y)) Player->StartRequest.store(true);
  }
  // A shown sampler panel receives every press on the strip with the strip's rectangle, including
  // presses on the play and loop cells.
  if (ThumpkinDevice* shown = ShownPanelSampler()) Owner.PressSampler(shown, x, y, mod, PlayControl.Rect());
  PlayControl.Redraw();
}

// The rate divided by 1000 is samples per millisecond: 4800 samples at 48000 give "100.000 ms".
// The absolute value keeps the text positive while a drag has the ends crossed, and an unknown
// rate gives 0.
std::string RangeSelector::LengthText() const {
  const double rate = Owner.SampleRate();
  const double ms = rate > 0.0 ? std::fabs(SelEnd - SelStart) / (rate / 1000.0) : 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.3f ms", ms);
  return text;
}

// Empty bounds leave the previous layout in place. The steps build on each other: main plane, view
// inside it, play strip below, then the buttons.
void RangeSelector::Layout(const IRECT& bounds) {
  if (bounds.W() <= 0.f || bounds.H() <= 0.f) return;
  // A 400 x 250 box fitted into the bounds, centred horizontally, at 0.2
  // of the free height from the top.
  const float scale = std::min(bounds.W() / 400.f, bounds.H() / 250.f);
  // For bounds of 1000 x 1000 the scale is min(2.5, 4) = 2.5, the box is 1000 x 625, and its top
  // lies 0.2 * 375 = 75 down.
  const float bw = 400.f * scale, bh = 250.f * scale;
  const float left = bounds.L + 0.5f * (bounds.W() - bw);
  const float top = bounds.T + 0.2f * (bounds.H() - bh);
  const IRECT box(left, top, left + bw, top + bh);
  const IRECT main(box.L + 0.1f * bw, box.T + 0.04f * bh, box.R - 0.1f * bw, box.T + 0.84f * bh);
  Main.Layout->SetRect(main, false);
  // The inset grows with the rounded corners, so the waveform stays clear of them at the sides.
  const float pad = PanelStyle.CornerRadius * std::min(main.W(), main.H()) * 0.5f;
  const IRECT bridge(main.L + pad, main.T + 0.1f * main.H(), main.R - pad, main.B - 0.1f * main.H());
  View.Plane.Layout->SetRect(bridge, false);
  // Comes after the plane's new rectangle is set, since the view maps samples to pixels across it.
  View.HandleResize();
  Waveform.Rect = bridge;

  // The play control spans the main plane's width below it.
  const IRECT play(main.L, main.B, main.R, std::min(box.B, main.B + 0.12f * bh));
  PlayControl.Layout->SetRect(play, false);
  const float w = play.W();
  // The strip is cut by width: 5% play, 5% loop, 15% read-out, the rest for the sampler. At a
  // width of 640 the play cell is 32 wide, and 25.6 after shrinking.
  PlayRect = Shrunk(IRECT(play.L, play.T, play.L + 0.05f * w, play.B), 0.8f);
  LoopRect = Shrunk(IRECT(play.L + 0.05f * w, play.T, play.L + 0.1f * w, play.B), 0.8f);
  ReadoutRect = Shrunk(IRECT(play.L + 0.1f * w, play.T, play.L + 0.25f * w, play.B), 0.8f);
  SamplerRangeRect =
      Shrunk(IRECT(play.L + 0.25f * w, play.T + 0.1f * play.H(), play.R, play.B - 0.1f * play.H()), 0.8f);
  // Close, sample-to-devices and finish: the thirds of the middle half,
  // from the bridge's bottom to the main plane's.
  const float l = play.L + 0.25f * w, span = 0.5f * w;
  const float cuts[] = {0.f, 0.333f, 0.666f, 1.f};
  // Listed from left to right, matching the cuts: button i lies between cuts[i] and cuts[i + 1].
  Button* buttons[] = {&Closer, &SampleToDevices, &Finisher};
  for (int i = 0; i < 3; ++i) {
    const IRECT cell(l + cuts[i] * span, bridge.B, l + cuts[i + 1] * span, main.B);
    buttons[i]->Layout->SetRect(Shrunk(cell, 0.8f), false);
  }
  ShowSamplerPanel();
  Redraw();
}

// Draws in layers: background, whole waveform, selection band, then the waveform again in the
// highlight colour, because the band would otherwise cover it.
void RangeSelector::DrawMain(IGfx& g, const IRECT& r) {
  const IRECT data = View.Plane.Rect();
  if (data.W() > 0.f) g.FillRect(WaveformBack.GetColor(), data);
  if (!Display.empty() && data.W() > 0.f) {
    Waveform.Rect = data;
    Waveform.WaveColor = VelmorColor(WaveColor.GetPattern());
    Waveform.DrawWaveform(g, data, true);
    // Zooming can put an end outside the plane, so the band is cut to the drawn area. An empty or
    // crossed selection draws no band.
    const float xs = std::max(r.L, static_cast<float>(PixelAt(SelStart)));
    const float xe = std::min(r.R, static_cast<float>(PixelAt(SelEnd)));
    if (xe > xs) {
      const IRECT band(xs, r.T, xe, r.B);
      g.FillRect(SelectionColor.GetColor(), band);
      Waveform.WaveColor = VelmorColor(HighlightColor);
      Waveform.DrawWaveform(g, IRECT(xs, data.T, xe, data.B), true);
    }
  }
  // Stays empty when nothing is grabbed or a new selection is being drawn, and then no outline
  // appears.
  IRECT grabbed;
  if (GrabStart) grabbed = StartHandle();
  if (GrabEnd) grabbed = EndHandle();
  if (GrabMove) grabbed = MoveHandle();
  if (grabbed.W() > 0.f) g.DrawRect(SelectionColor.GetColor(), grabbed);
}

void RangeSelector::DrawPlayControl(IGfx& g, const IRECT& r) {
  g.FillRoundRect(PlayAreaColor.GetColor(), r, 0.2f * std::min(r.W(), r.H()));
  // The loop icon: opaque while looping.
  const ikit::igfx::ISVG loop = LoadColoredSvg(g, "LoopSVG", kLoopSVG, IconColor.GetColor());
  // Without a player the icon is drawn dim, as when looping is off.
  const ikit::igfx::IBlend blend(ikit::igfx::kBlendDefault,
                                 Player != nullptr && Player->Loop.load() ? 1.f : 0.3f);
  g.DrawSVG(loop, LoopRect, &blend);
  // The play symbol: a triangle in a square of 0.6 (0.5 while pressed) of the cell's smaller side.
  const float side = (PlayPressed ? 0.5f : 0.6f) * std::min(PlayRect.W(), PlayRect.H());
  const float cx = PlayRect.MW(), cy = PlayRect.MH();
  const IColor play = PlayHovered ? HighlightColor : IconColor.GetColor();
  g.FillTriangle(play, cx - 0.5f * side, cy - 0.5f * side, cx + 0.5f * side, cy,
                 cx - 0.5f * side, cy + 0.5f * side);
  // The length read-out, in the second colour beyond the kick's length.
  ikit::igfx::IText text = DefaultTextStyle();
  // A selection of exactly the kick's length keeps the normal colour.
  const bool longer = std::fabs(SelEnd - SelStart) > Owner.KickLength();
  text.mFGColor = longer ? LongColor : TextColor.GetColor();
  DrawTextInRect(g, ReadoutRect, LengthText(), text);
}

}  // namespace VELMOR
